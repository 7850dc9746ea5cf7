// The core stand-in's shading of a procedural network: a sphere filling a 640 x 480 picture
// under one point light, shaded by a ten-node network (two noises, a cell noise, a ramp
// driven by the point's u, maths, a colour correction, a layer and a switch) into the
// surface's colour, against the same render with a constant colour. One render thread, one
// sample per pixel. The network is compiled once per render into a flat program; each hit
// runs it without looking anything up by name.
// The baseline (ConstantMaterial) is that whole render with a constant colour: the scene
// build, the rays, shading by the light and the pixels handed to the driver; the ratio is
// what the network's evaluation at every hit adds to it.
// Goal: ProceduralNetwork <= 3 x ConstantMaterial
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "ox/ox.h"
#include "ox/render.h"

namespace {

std::atomic<double> g_sink{0};

void SumBucket(OtNode*, OtOutputIterator* outputs, OtSampleIterator*, int, int, int w, int h, uint16_t) {
  OtString name;
  int type = 0;
  const void* values = nullptr;
  double sum = 0;
  while (OxOutputIteratorGetNext(outputs, &name, &type, &values))
    sum += static_cast<const float*>(values)[static_cast<size_t>(w * h - 1) * 4];
  g_sink = g_sink + sum;
}

OtUniverse* Scene() {
  static const OxCommonMethods common = [] {
    OxCommonMethods m;
    m.Initialize = [](OtNode* node) { OxDriverInitialize(node, true); };
    return m;
  }();
  static const OxDriverMethods driver = [] {
    OxDriverMethods m;
    m.ProcessBucket = SumBucket;
    return m;
  }();
  static const OtNodeMethods methods{&common, &driver};
  OxNodeEntryInstall(OX_NODE_DRIVER, OX_TYPE_UNDEFINED, "bench_sum_driver", nullptr, &methods, "7.3.4.1");
  OtUniverse* universe = OxUniverse();
  OtNode* options = OxUniverseGetOptions(universe);
  OxNodeSetInt(options, "xres", 640);
  OxNodeSetInt(options, "yres", 480);
  OxNodeSetInt(options, "AA_samples", 1);
  OxNodeSetInt(options, "threads", 1);
  OtArray* outputs = OxArrayAllocate(1, 1, OX_TYPE_STRING);
  OxArraySetStr(outputs, 0, "RGBA RGBA filter sum");
  OxNodeSetArray(options, "outputs", outputs);
  OxNode(universe, "bench_sum_driver", "sum");
  OxNode(universe, "gaussian_filter", "filter");
  OtNode* camera = OxNode(universe, "persp_camera", "cam");
  OxNodeSetVec(camera, "position", 0, 0, 2.2f);
  OxNodeSetPtr(options, "camera", camera);
  OtNode* ball = OxNode(universe, "sphere", "ball");
  OxNodeSetFlt(ball, "radius", 1.0f);
  OtNode* light = OxNode(universe, "point_light", "lamp");
  OxNodeSetVec(light, "position", 3, 3, 3);
  OxNodeSetFlt(light, "intensity", 30.0f);
  OtNode* surface = OxNode(universe, "standard_surface", "surface");
  OxNodeSetRGB(surface, "base_color", 0.8f, 0.3f, 0.2f);
  OxNodeSetPtr(ball, "shader", surface);
  return universe;
}

// noise, c4d_noise, cell_noise, state_float, ramp_float, multiply, color_correct,
// mix_rgba, layer_rgba, switch_rgba.
void AddNetwork(OtUniverse* universe) {
  OtNode* noise = OxNode(universe, "noise", "n1");
  OxNodeSetInt(noise, "octaves", 3);
  OxNodeSetVec(noise, "scale", 4, 4, 4);
  OtNode* host_noise = OxNode(universe, "c4d_noise", "n2");
  OxNodeSetFlt(host_noise, "global_scale", 0.3f);
  OxNodeSetFlt(host_noise, "octaves", 3);
  OtNode* cells = OxNode(universe, "cell_noise", "cells");
  OxNodeSetVec(cells, "scale", 6, 6, 6);
  OtNode* u = OxNode(universe, "state_float", "u");
  OxNodeSetStr(u, "variable", "u");
  OtNode* ramp = OxNode(universe, "ramp_float", "ramp");
  OtArray* positions = OxArrayAllocate(2, 1, OX_TYPE_FLOAT);
  OxArraySetFlt(positions, 0, 0.0f);
  OxArraySetFlt(positions, 1, 1.0f);
  OtArray* values = OxArrayAllocate(2, 1, OX_TYPE_FLOAT);
  OxArraySetFlt(values, 0, 0.2f);
  OxArraySetFlt(values, 1, 0.9f);
  OxNodeSetArray(ramp, "position", positions);
  OxNodeSetArray(ramp, "value", values);
  OxNodeLink(u, "input", ramp);
  OtNode* product = OxNode(universe, "multiply", "product");
  OxNodeLink(noise, "input1", product);
  OxNodeLink(ramp, "input2", product);
  OtNode* correct = OxNode(universe, "color_correct", "correct");
  OxNodeLink(host_noise, "input", correct);
  OxNodeSetFlt(correct, "saturation", 0.5f);
  OxNodeSetFlt(correct, "exposure", 0.5f);
  OtNode* mix = OxNode(universe, "mix_rgba", "mix");
  OxNodeLink(product, "input1", mix);
  OxNodeLink(correct, "input2", mix);
  OxNodeLink(ramp, "mix", mix);
  OtNode* layers = OxNode(universe, "layer_rgba", "layers");
  OxNodeLink(mix, "input1", layers);
  OxNodeLink(cells, "input2", layers);
  OxNodeSetFlt(layers, "mix2", 0.3f);
  OtNode* choose = OxNode(universe, "switch_rgba", "choose");
  OxNodeLink(layers, "input0", choose);
  OxNodeLink(choose, "base_color", OxNodeLookUpByName(universe, "surface"));
}

void Render(benchmark::State& state, bool network) {
  OxBegin();
  OtUniverse* universe = Scene();
  if (network) AddNetwork(universe);
  OtRenderSession* session = OxRenderSession(universe);
  for (auto _ : state) {
    OxRenderBegin(session, OX_RENDER_MODE_CAMERA, nullptr, nullptr);
    while (OxRenderGetStatus(session) == OX_RENDER_STATUS_RENDERING) std::this_thread::yield();
    OxRenderEnd(session);
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
  OxRenderSessionDestroy(session);
  OxUniverseDestroy(universe);
  OxEnd();
}

void ConstantMaterial(benchmark::State& state) { Render(state, false); }
void ProceduralNetwork(benchmark::State& state) { Render(state, true); }
BENCHMARK(ConstantMaterial)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ProceduralNetwork)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
