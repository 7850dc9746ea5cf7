// A host particle group of 1,000,000 particles with a "radius" and an "age" attribute (both
// switched on in the object tag) translated into a fresh "points" node per iteration:
// EnsureNode, PrepareMotionKeys(1), Export(0).
//
// Baselines in the same run, over the bytes the node's "points", "radius" and "age" arrays
// then hold: CopyWarm copies them between buffers made and touched outside the timing;
// CopyFresh allocates new buffers of the three arrays' sizes and copies into them, paying the
// system for the first touch of new pages as every export's new arrays do. The export (mean
// over its iterations) is held to the fresh copy:
// Goal: BM_ParticlePointsExport <= 3 x CopyFresh
// Counters: "time_ratio" is the median export over the median warm copy of the same run,
// "cold_ratio" the first export of the process over that copy.
#include <benchmark/benchmark.h>

#include "FreshCopy.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "c4d.h"
#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "c4d_memory.h"
#include "c4d_nodedata.h"
#include "c4d_registry.h"
#include "c4d_particles.h"
#include "plugin/display/RenderContext.h"
#include "plugin/objects/PointShapes.h"
#include "plugin/translators/particles/C4DParticleGroupTranslator.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/core/RendererSession.h"

namespace {

constexpr Int32 kParticles = 1000000;

// The renderer object tag, bare: only its settings matter here.
struct SettingsTag : TagData {
  static NodeData* Alloc() { return NewObjClear<SettingsTag>(); }
};

void Attribute(BaseObject* group, const char* name, Float32 scale) {
  auto* tag = static_cast<VariableTag*>(group->MakeTag(Tvertexmap, group->GetLastTag()));
  tag->SetName(String(name));
  tag->Resize(kParticles);
  auto* values = static_cast<Float32*>(tag->GetLowlevelDataAddressW());
  for (Int32 i = 0; i < kParticles; ++i) values[i] = scale * static_cast<Float32>(i % 97 + 1);
}

struct Job {
  Job() {
    if (!FindPlugin(kOstrelObjectTagId))
      RegisterTagPlugin(kOstrelObjectTagId, String("Ostrel Tag"), TAG_VISIBLE, &SettingsTag::Alloc, String(), nullptr, 0);
    BeginRendererSession(0, false, false, nullptr);
    universe = OxUniverse();
    doc = BaseDocument::Alloc();
    group = BaseObject::Alloc(Oparticlegroup);
    auto* points = static_cast<ParticleGroupObject*>(group);
    points->ResizePoints(kParticles);
    std::vector<Int32> ids(kParticles);
    for (Int32 i = 0; i < kParticles; ++i) {
      points->GetPointW()[i] = Vector(i % 1000, i / 1000, (i * 7) % 13);
      ids[static_cast<size_t>(i)] = i;
    }
    points->SetParticleIds(ids);
    Attribute(group, "radius", 0.01f);
    Attribute(group, "age", 0.1f);
    BaseTag* tag = group->MakeTag(kOstrelObjectTagId);
    BaseContainer* settings = tag->GetDataInstance();
    settings->SetInt32(POINT_SHAPE, 1);
    settings->SetBool(static_cast<Int32>(HashName("pgroup_tag.export_radius")), true);
    settings->SetBool(static_cast<Int32>(HashName("pgroup_tag.export_age")), true);
    doc->InsertObject(group, nullptr, nullptr);
    context.SetDocument(doc);
    context.SetUniverse(universe);
    context.SetTranslationGraph(&graph);
    context.SetMotionKeyCount(1);
  }
  ~Job() {
    graph.Clear(true);
    BaseDocument::Free(doc);
    OxUniverseDestroy(universe);
    EndRendererSession();
  }
  // One export into a fresh node; the node is left for the caller to read and destroy.
  OtNode* Export() {
    C4DParticleGroupTranslator translator(group, &context);
    translator.EnsureNode();
    if (!translator.GetNode()) translator.CreateNode();
    translator.PrepareMotionKeys(1);
    translator.Export(0);
    return translator.GetNode();
  }
  static std::vector<size_t> ArraySizes(OtNode* node) {
    std::vector<size_t> sizes;
    for (const char* name : {"points", "radius", "age"})
      if (const OtArray* array = OxNodeGetArray(node, name)) sizes.push_back(OxArrayGetDataSize(array));
    return sizes;
  }
  static size_t ArrayBytes(OtNode* node) {
    size_t bytes = 0;
    for (size_t size : ArraySizes(node)) bytes += size;
    return bytes;
  }

  OtUniverse* universe = nullptr;
  BaseDocument* doc = nullptr;
  BaseObject* group = nullptr;
  TranslationGraph graph;
  RenderContext context;
};

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_ParticlePointsExport(benchmark::State& state) {
  Job job;
  auto start = std::chrono::steady_clock::now();
  OtNode* first = job.Export();
  const double coldSeconds = Seconds(start);
  const size_t arrayBytes = Job::ArrayBytes(first);
  OxNodeDestroy(first);

  // Baseline: the same bytes copied.
  std::vector<unsigned char> source(arrayBytes, 1), target(arrayBytes, 2);
  for (int i = 0; i < 5; ++i) OxNodeDestroy(job.Export());  // warm up
  std::vector<double> copies;
  for (int i = 0; i < 15; ++i) {
    start = std::chrono::steady_clock::now();
    std::memcpy(target.data(), source.data(), arrayBytes);
    benchmark::DoNotOptimize(target.data());
    copies.push_back(Seconds(start));
  }
  const double copySeconds = Median(copies);

  std::vector<double> exports;
  for (auto _ : state) {
    start = std::chrono::steady_clock::now();
    OtNode* node = job.Export();
    const double seconds = Seconds(start);
    state.SetIterationTime(seconds);
    exports.push_back(seconds);
    state.PauseTiming();
    OxNodeDestroy(node);
    state.ResumeTiming();
  }
  state.counters["array_mb"] = static_cast<double>(arrayBytes) / 1e6;
  state.counters["time_ratio"] = Median(exports) / copySeconds;
  state.counters["cold_ratio"] = coldSeconds / copySeconds;
}
BENCHMARK(BM_ParticlePointsExport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

// The sizes of the three arrays one export writes, from an export of their own.
const std::vector<size_t>& ExportedArraySizes() {
  static const std::vector<size_t> sizes = [] {
    Job job;
    OtNode* node = job.Export();
    std::vector<size_t> out = Job::ArraySizes(node);
    OxNodeDestroy(node);
    return out;
  }();
  return sizes;
}

size_t ExportedArrayBytes() {
  size_t bytes = 0;
  for (size_t size : ExportedArraySizes()) bytes += size;
  return bytes;
}

void CopyWarm(benchmark::State& state) {
  const size_t bytes = ExportedArrayBytes();
  std::vector<unsigned char> source(bytes, 1), target(bytes, 2);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), bytes);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(CopyWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

// The arrays' bytes copied into new buffers of their sizes, as an export's new arrays are.
void CopyFresh(benchmark::State& state) { CopyIntoFreshBuffers(state, ExportedArraySizes()); }
BENCHMARK(CopyFresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
