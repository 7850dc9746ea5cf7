// The viewport shader filling a 1024 x 1024 float RGB buffer at pixel centres through host
// shader sampling, rows in bands over 1 thread and over the hardware threads (at most 8).
// The network, on the "viewport" root of a material in a linear-workflow document:
// "image" (a 512 x 512 8-bit PNG written at start, "sRGB" so the gamma step runs, scales 2,
// periodic) -> "color_correct" (saturation 0.8, contrast 1.2 about 0.18, exposure 0.5) ->
// "layer_rgba" (layer 1 the correction, operation 0, mix 1; layer 2 the colour
// (0.9, 0.6, 0.3), operation 27, mix 0.5). The shader is initialised outside the timing.
//
// Baseline in the same run, on the same threads: a plain loop over an identical 24-bit copy of
// the PNG with the same host pixel call and the same arithmetic written inline. Both report
// pixels per second per core; a run fails unless both buffers agree within 1e-5 and the
// sampling allocated nothing.
// Goal: BM_ViewportShader/1 <= 3 x BM_PlainLoop/1
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "c4d.h"
#include "c4d_graphview.h"
#include "host_testing.h"
#include "host_testing_nodes.h"
#include "plugin/datatypes/OstrelVColorData.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/viewport/HostShaderSampling.h"
#include "plugin/viewport/OstrelViewportShader.h"

extern "C" Int32 c4d_main(Int32 action, void* p1, void* p2, void* p3);

// Allocations made by sampling threads while they sample.
namespace {
thread_local bool t_counting = false;
std::atomic<long> g_samplingAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
  if (t_counting) ++g_samplingAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The replacement pair allocates with malloc and frees with free; an optimised build that
// inlines the standard library's own operator new beside them takes the pair for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr int kSize = 1024;
constexpr int kTexture = 512;

Int32 Id(const std::string& name) { return static_cast<Int32>(HashName(name.c_str())); }

struct Scene {
  BaseDocument* doc = nullptr;
  BaseShader* shader = nullptr;
  BaseBitmap* copy = nullptr;  // the baseline's 24-bit copy of the texture
  bool ready = false;
};

Scene& GetScene() {
  static Scene scene = [] {
    Scene s;
    Int32 version = 2024400;
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    if (c4d_main(C4DPL_INIT_SYS, const_cast<char*>(TAMRIK_PLUGIN_DIR), nullptr, &version) != 1) return s;
    c4d_main(C4DPL_MESSAGE, reinterpret_cast<void*>(static_cast<std::intptr_t>(C4DPL_INIT_SYS_MSG)), nullptr, nullptr);
    if (!host_testing::RunModuleInitializations() || c4d_main(C4DPL_INIT, nullptr, nullptr, nullptr) != 1 ||
        !PluginStarted)
      return s;

    // A texture of smooth colour ramps with a few sharp steps.
    const std::string file = (std::filesystem::temp_directory_path() / "bench_viewport_shader.png").string();
    BaseBitmap* picture = BaseBitmap::Alloc();
    picture->Init(kTexture, kTexture, 24);
    for (Int32 y = 0; y < kTexture; ++y)
      for (Int32 x = 0; x < kTexture; ++x)
        picture->SetPixel(x, y, x / 2, y / 2, ((x / 64 + y / 64) % 2) * 200 + 20);
    picture->Save(Filename(String(file)), FILTER_PNG);
    BaseBitmap::Free(picture);
    BaseBitmap* loaded = BaseBitmap::Alloc();
    loaded->InitFromFile(Filename(String(file)));
    s.copy = BaseBitmap::Alloc();
    s.copy->Init(loaded->GetBw(), loaded->GetBh(), 24);
    loaded->CopyTo(s.copy);
    BaseBitmap::Free(loaded);

    s.doc = BaseDocument::Alloc();
    InsertBaseDocument(s.doc);
    SetActiveDocument(s.doc);
    s.doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetInt32(DOCUMENT_LINEARWORKFLOW, 1);
    BaseMaterial* material = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
    material->GetDataInstance()->SetBool(kMaterialViewportPreviewOption, true);
    s.doc->InsertMaterial(material);
    GvNodeMaster* master = OstrelShaderNetwork::GetNodeMaster(material);
    auto add = [&](const char* type) {
      return OstrelShaderNetwork::CreateGvShaderNode(master, kOstrelShaderNodeId, Id(type), 0, 0, nullptr);
    };
    GvNode* image = add("image");
    GvNode* correct = add("color_correct");
    GvNode* layers = add("layer_rgba");
    if (!image || !correct || !layers) return s;
    BaseContainer& i = *image->GetOpContainerInstance();
    i.SetFilename(Id("image.filename"), Filename(String(file)));
    i.SetString(Id("image.color_space"), String("sRGB"));
    i.SetFloat(Id("image.sscale"), 2);
    i.SetFloat(Id("image.tscale"), 2);
    i.SetInt32(Id("image.swrap"), 0);
    i.SetInt32(Id("image.twrap"), 0);
    i.SetVector(Id("image.multiply"), Vector(1, 1, 1));
    i.SetVector(Id("image.offset"), Vector(0, 0, 0));
    BaseContainer& c = *correct->GetOpContainerInstance();
    OstrelVColorData one, zero;
    one.color = Vector(1, 1, 1);
    zero.color = Vector(0, 0, 0);
    c.SetData(Id("color_correct.multiply"), GeData(kVertexColorDataTypeId, one));
    c.SetData(Id("color_correct.add"), GeData(kVertexColorDataTypeId, zero));
    c.SetFloat(Id("color_correct.mask"), 1);
    c.SetFloat(Id("color_correct.hue_shift"), 0);
    c.SetFloat(Id("color_correct.saturation"), 0.8);
    c.SetFloat(Id("color_correct.contrast"), 1.2);
    c.SetFloat(Id("color_correct.contrast_pivot"), 0.18);
    c.SetFloat(Id("color_correct.exposure"), 0.5);
    c.SetFloat(Id("color_correct.gamma"), 1);
    BaseContainer& l = *layers->GetOpContainerInstance();
    l.SetBool(Id("layer_rgba.enable1"), true);
    l.SetFloat(Id("layer_rgba.mix1"), 1);
    l.SetInt32(Id("layer_rgba.operation1"), 0);
    l.SetBool(Id("layer_rgba.enable2"), true);
    l.SetVector(Id("layer_rgba.input2"), Vector(0.9, 0.6, 0.3));
    l.SetFloat(Id("layer_rgba.mix2"), 0.5);
    l.SetInt32(Id("layer_rgba.operation2"), 27);
    for (int n = 3; n <= 8; ++n) l.SetBool(Id("layer_rgba.enable" + std::to_string(n)), false);
    OstrelShaderNetwork::ConnectGvNodes(image, 0, correct, Id("color_correct.input"));
    OstrelShaderNetwork::ConnectGvNodes(correct, 0, layers, Id("layer_rgba.input1"));
    OstrelShaderNetwork::ConnectToGvRoot(layers, 0, OSTREL_ROOT_PORT_VIEWPORT);

    s.shader = BaseShader::Alloc(kOstrelViewportShaderId);
    s.shader->GetDataInstance()->SetLink(VIEWPORT_SHADER_MATERIAL, material);
    s.shader->GetDataInstance()->SetInt32(VIEWPORT_SHADER_CHANNEL, 0);
    InitHostShaderSampling(master, s.shader);
    s.ready = true;
    return s;
  }();
  // Once the benchmarks are done the host ends the plug-in and frees its module, as it does
  // before it quits, so that the plug-in's process-wide objects go before the program's own
  // statics do (made after the scene, this goes before it).
  struct End {
    Scene& scene;
    ~End() {
      if (scene.shader) {
        FreeHostShaderSampling(scene.shader);
        BaseShader::Free(scene.shader);
      }
      if (scene.copy) BaseBitmap::Free(scene.copy);
      c4d_main(C4DPL_MESSAGE, reinterpret_cast<void*>(static_cast<std::intptr_t>(C4DPL_ENDACTIVITY)), nullptr, nullptr);
      c4d_main(C4DPL_END, nullptr, nullptr, nullptr);
      host_testing::FreeModuleInitializations();
    }
  };
  static End end{scene};
  return scene;
}

// ---- the baseline's arithmetic, written out

struct Hsl {
  Float32 h, s, l;
};

Hsl ToHsl(Float32 r, Float32 g, Float32 b) {
  const Float32 max = std::max({r, g, b}), min = std::min({r, g, b}), d = max - min;
  Float32 h = 0.0f;
  if (d != 0.0f) {
    if (max == r) h = (g - b) / d;
    else if (max == g) h = (b - r) / d + 2.0f;
    else h = (r - g) / d + 4.0f;
    h *= 0.16666667f;
    if (h < 0.0f) h += 1.0f;
  }
  const Float32 l = (max + min) / 2.0f;
  return {h, d == 0.0f ? 0.0f : d / (1.0f - std::fabs(2.0f * l - 1.0f)), l};
}

void FromHsl(const Hsl& c, Float32& r, Float32& g, Float32& b) {
  const Float32 s = std::clamp(c.s, 0.0f, 1.0f);
  const Float32 chroma = (1.0f - std::fabs(2.0f * c.l - 1.0f)) * s, m = c.l - chroma / 2.0f;
  const Float32 h6 = std::fmod(c.h, 1.0f) * 6.0f;
  const Float32 hp = h6 > 4.0f ? h6 - 4.0f : h6 > 2.0f ? h6 - 2.0f : h6;
  const Float32 x = chroma * (1.0f - std::fabs(hp - 1.0f));
  if (h6 < 1.0f) r = chroma, g = x, b = 0.0f;
  else if (h6 < 2.0f) r = x, g = chroma, b = 0.0f;
  else if (h6 < 3.0f) r = 0.0f, g = chroma, b = x;
  else if (h6 < 4.0f) r = 0.0f, g = x, b = chroma;
  else if (h6 < 5.0f) r = x, g = 0.0f, b = chroma;
  else r = chroma, g = 0.0f, b = x;
  r += m, g += m, b += m;
}

void PlainPixel(const BaseBitmap& bitmap, Float64 u64, Float64 v64, float* out) {
  // image
  const Float32 u = static_cast<Float32>(u64), w = 1.0f - static_cast<Float32>(v64);
  Float32 s = u * 2.0f, t = w * 2.0f;
  if (s < 0.0f || s > 1.0f) s -= std::floor(s);
  if (t < 0.0f || t > 1.0f) t -= std::floor(t);
  const Int32 x = static_cast<Int32>(s * static_cast<Float32>(bitmap.GetBw() - 1));
  const Int32 y = static_cast<Int32>((1.0f - t) * static_cast<Float32>(bitmap.GetBh() - 1));
  std::uint16_t pr, pg, pb;
  bitmap.GetPixel(x, y, &pr, &pg, &pb);
  Float32 c[3] = {std::pow(pr / 255.0f, 1.0f / 0.45454544f), std::pow(pg / 255.0f, 1.0f / 0.45454544f),
                  std::pow(pb / 255.0f, 1.0f / 0.45454544f)};
  // color_correct
  Hsl hsl = ToHsl(c[0], c[1], c[2]);
  hsl.h = hsl.h - std::floor(hsl.h);
  hsl.s *= 0.8f;
  FromHsl(hsl, c[0], c[1], c[2]);
  const Float32 exposure = std::pow(2.0f, 0.5f);
  const Float32 pivot = static_cast<Float32>(0.18), contrast = static_cast<Float32>(1.2);
  for (Float32& v : c) v = ((v - pivot) * contrast + pivot) * exposure;
  // layer_rgba: layer 1 as it is, then the overlay of the colour at half strength
  const Float32 top[3] = {static_cast<Float32>(0.9), static_cast<Float32>(0.6), static_cast<Float32>(0.3)};
  for (int i = 0; i < 3; ++i) {
    const Float32 a = top[i], b = c[i] * 0.0f + c[i] * 1.0f;
    const Float32 f = b < 0.5f ? 2.0f * a * b : 1.0f - 2.0f * (1.0f - a) * (1.0f - b);
    out[i] = b * (1.0f - 0.5f) + f * 0.5f;
  }
}

template <class Pixel>
void Fill(std::vector<float>& buffer, int threads, Pixel pixel) {
  std::vector<std::thread> workers;
  const int band = (kSize + threads - 1) / threads;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      t_counting = true;
      for (int y = t * band; y < std::min(kSize, (t + 1) * band); ++y)
        for (int x = 0; x < kSize; ++x) pixel((x + 0.5) / kSize, (y + 0.5) / kSize, &buffer[(y * kSize + x) * 3]);
      t_counting = false;
    });
  for (std::thread& worker : workers) worker.join();
}

int Threads(const benchmark::State& state) {
  return state.range(0) == 0 ? static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u))
                             : static_cast<int>(state.range(0));
}

std::vector<float> g_viewport, g_plain;

void Check(benchmark::State& state) {
  if (g_viewport.empty() || g_plain.empty()) return;
  float worst = 0.0f;
  for (size_t i = 0; i < g_viewport.size(); ++i) worst = std::max(worst, std::fabs(g_viewport[i] - g_plain[i]));
  if (worst > 1e-5f) state.SkipWithError(("buffers differ by " + std::to_string(worst)).c_str());
}

void BM_ViewportShader(benchmark::State& state) {
  Scene& scene = GetScene();
  if (!scene.ready) return state.SkipWithError("the viewport shader could not be set up");
  const int threads = Threads(state);
  std::vector<float> buffer(kSize * kSize * 3);
  g_samplingAllocations = 0;
  for (auto _ : state) {
    Fill(buffer, threads, [&](Float64 u, Float64 v, float* out) {
      const Vector c = SampleHostShader(scene.shader, u, v);
      out[0] = static_cast<float>(c.x), out[1] = static_cast<float>(c.y), out[2] = static_cast<float>(c.z);
    });
    benchmark::DoNotOptimize(buffer.data());
  }
  if (g_samplingAllocations != 0) state.SkipWithError("sampling allocated memory");
  g_viewport = buffer;
  Check(state);
  state.counters["pixels_per_core_s"] =
      benchmark::Counter(static_cast<double>(kSize) * kSize * state.iterations() / threads, benchmark::Counter::kIsRate);
  state.counters["threads"] = threads;
}

void BM_PlainLoop(benchmark::State& state) {
  Scene& scene = GetScene();
  if (!scene.ready) return state.SkipWithError("the texture could not be set up");
  const int threads = Threads(state);
  std::vector<float> buffer(kSize * kSize * 3);
  for (auto _ : state) {
    Fill(buffer, threads, [&](Float64 u, Float64 v, float* out) { PlainPixel(*scene.copy, u, v, out); });
    benchmark::DoNotOptimize(buffer.data());
  }
  g_plain = buffer;
  Check(state);
  state.counters["pixels_per_core_s"] =
      benchmark::Counter(static_cast<double>(kSize) * kSize * state.iterations() / threads, benchmark::Counter::kIsRate);
  state.counters["threads"] = threads;
}

// Argument 0: the hardware threads (at most 8).
BENCHMARK(BM_PlainLoop)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ViewportShader)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
