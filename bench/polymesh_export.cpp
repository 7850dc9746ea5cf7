// A polygon object of about one million triangles (phong, UVW and per-polygon-vertex colour
// tags) translated into a fresh "polymesh" node per iteration: EnsureNode,
// PrepareMotionKeys(1), Export(0).
//
// Baselines in the same run, over the bytes the node's arrays then hold, split as they are:
// CopyWarm copies them between buffers made and touched outside the timing; CopyFresh
// allocates new buffers of the arrays' sizes and copies into them, paying the system for the
// first touch of new pages as every export's new arrays do. The export is held to the fresh
// copy of every array it writes, the normals ("nlist") and their indices ("nidxs") included:
// it may take half as long again as that copy, for reading the host's polygons, tags and
// Phong normals (the warm ratio is reported as the counter "warm_ratio"):
// Both are timed in the CPU time of the process (ProcessCpuTime.h), which holds on a loaded
// machine as on a quiet one, where the workers wait for cores (the export's wall time is
// reported as the counter "wall_ms"). The export writes its per-corner normals and colours on
// the host's workers, a few writers at once (PolygonBlocks.h), and new pages touched by several
// threads at once cost more processor time than by one (they wait on each other in the
// system's page allocation, the more the busier the machine). So the goal's baseline,
// CopyFreshOnWriters, is the fresh copy with each array copied on the threads the export
// writes it on: those arrays by as many writers on the host's workers, a run each, the others
// on the calling thread. CopyFresh, every array on one thread, is reported beside it.
// Goal: BM_PolymeshExport <= 1.5 x CopyFreshOnWriters
// Both sides allocate under one fixed policy of the C library's allocator, set for the whole
// program before any benchmark runs: every block of a megabyte or more is new pages from the
// system each time it is allocated (and pays for their first touch), as a renderer's arrays
// of a big mesh are in a process that has not just freed blocks of their sizes; smaller ones
// come from the heap and are used again. Left to itself the allocator moves that limit as
// blocks are freed, and with a higher fixed one, whether the arrays below it come back as
// warm or new pages depends on the heap's layout: a side's cost would then depend on which
// benchmark ran before it and on a few bytes of other allocations.
// Memory, as a counter: "memory_ratio" (peak extra memory during one export: the most bytes
// allocated above the level before it, output included, over every allocation of the
// process, over the arrays' bytes) at most 2. It is measured as a render's first mesh is
// exported: the UV set's build works in the buffers the last build left on its thread (as
// every mesh after the first does), and these are given back before the measured export, so
// that the figure counts them whichever benchmark ran before.
#include <benchmark/benchmark.h>

#include "FreshCopy.h"
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "c4d.h"
#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "c4d_thread.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/geometry/GeometryTranslator.h"
#include "plugin/translators/geometry/PolygonBlocks.h"
#include "plugin/translators/geometry/UvSetBuilder.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/util/core/RendererSession.h"

#include "AllocationCount.h"

namespace {

// The allocator's policy, set before any benchmark runs.
const bool kAllocatorPolicy = [] {
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  return true;
}();

constexpr int kGrid = 708;  // 708 × 708 quads, two triangles each: 1,002,528 triangles

PolygonObject* MakeMesh() {
  const int side = kGrid + 1;
  PolygonObject* mesh = PolygonObject::Alloc(side * side, kGrid * kGrid * 2);
  Vector* points = mesh->GetPointW();
  for (int z = 0; z < side; ++z)
    for (int x = 0; x < side; ++x) points[z * side + x] = Vector(x, 0.1 * ((x * 7 + z * 3) % 5), z);
  CPolygon* polygons = mesh->GetPolygonW();
  UVWTag* uvw = UVWTag::Alloc(kGrid * kGrid * 2);
  int at = 0;
  for (int z = 0; z < kGrid; ++z)
    for (int x = 0; x < kGrid; ++x) {
      const int a = z * side + x, b = a + 1, c = a + side + 1, d = a + side;
      const Vector ua(x / double(kGrid), z / double(kGrid), 0), ub((x + 1) / double(kGrid), z / double(kGrid), 0),
          uc((x + 1) / double(kGrid), (z + 1) / double(kGrid), 0), ud(x / double(kGrid), (z + 1) / double(kGrid), 0);
      uvw->SetSlow(at, {ua, ub, uc, uc});
      polygons[at++] = CPolygon(a, b, c);
      uvw->SetSlow(at, {ua, uc, ud, ud});
      polygons[at++] = CPolygon(a, c, d);
    }
  mesh->InsertTag(uvw);
  mesh->MakeTag(Tphong);
  // Colours per polygon corner (as painted): a gradient over the grid.
  auto* colors = static_cast<VertexColorTag*>(mesh->MakeTag(Tvertexcolor, mesh->GetLastTag()));
  colors->SetName(String("Paint"));
  colors->SetPerPointMode(false, kGrid * kGrid * 2);
  for (int polygon = 0; polygon < kGrid * kGrid * 2; ++polygon)
    for (int corner = 0; corner < 4; ++corner)
      colors->SetPolygonColor(polygon, corner, ColorA32(polygon % 7 / 7.0f, corner / 4.0f, 0.5f, 1.0f));
  return mesh;
}

struct Job {
  Job() {
    BeginRendererSession(0, false, false, nullptr);
    universe = OxUniverse();
    doc = BaseDocument::Alloc();
    mesh = MakeMesh();
    doc->InsertObject(mesh, nullptr, nullptr);
    context.SetDocument(doc);
    context.SetUniverse(universe);
    context.SetTranslationGraph(&graph);
  }
  ~Job() {
    graph.Clear(true);
    BaseDocument::Free(doc);
    OxUniverseDestroy(universe);
    EndRendererSession();
  }
  // One export into a fresh node; the node is left for the caller to read and destroy.
  OtNode* Export() {
    GeometryTranslator translator(mesh, &context);
    translator.EnsureNode();
    translator.PrepareMotionKeys(1);
    translator.Export(0);
    return translator.GetNode();
  }
  // The arrays an export writes, in order; with `onWriters` for each whether the export writes
  // it on the host's workers.
  static std::vector<size_t> ArraySizes(OtNode* node, std::vector<bool>* onWriters = nullptr) {
    // The per-corner normals and colours are written by PolygonBlocks' writers.
    static constexpr std::pair<const char*, bool> kArrays[] = {
        {"vlist", false},  {"nlist", true},   {"nsides", false}, {"vidxs", false},
        {"nidxs", false},  {"uvidxs", false}, {"uvlist", false}, {"shidxs", false},
        {"matrix", false}, {"vmap_paint", true}, {"vmap_paintidxs", true}};
    std::vector<size_t> sizes;
    for (const auto& [name, writers] : kArrays)
      if (const OtArray* array = OxNodeGetArray(node, name)) {
        sizes.push_back(OxArrayGetDataSize(array));
        if (onWriters) onWriters->push_back(writers);
      }
    return sizes;
  }

  OtUniverse* universe = nullptr;
  BaseDocument* doc = nullptr;
  PolygonObject* mesh = nullptr;
  TranslationGraph graph;
  RenderContext context;
};

// The sizes of the arrays one export writes, from an export of their own, and whether it
// writes each on the host's workers.
struct ExportedArrays {
  std::vector<size_t> all;
  std::vector<bool> onWriters;
};
const ExportedArrays& ExportedArraySizes() {
  static const ExportedArrays sizes = [] {
    Job job;
    OtNode* node = job.Export();
    ExportedArrays out;
    out.all = Job::ArraySizes(node, &out.onWriters);
    OxNodeDestroy(node);
    return out;
  }();
  return sizes;
}

size_t Total(const std::vector<size_t>& sizes) {
  size_t total = 0;
  for (size_t size : sizes) total += size;
  return total;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The warm copy's best time, for the ratio counter.
double WarmCopySeconds(size_t bytes) {
  std::vector<unsigned char> source(bytes, 1), target(bytes, 2);
  double best = 1e30;
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(target.data(), source.data(), bytes);
    benchmark::DoNotOptimize(target.data());
    best = std::min(best, Seconds(start));
  }
  return best;
}

void BM_PolymeshExport(benchmark::State& state) {
  Job job;
  // Memory: one export measured alone, with none before it on this thread.
  UvSetBuilder::ReleaseKeptBuffers();
  gPeak.store(gInUse.load());
  const long long before = gInUse.load();
  OtNode* first = job.Export();
  const long long peakExtra = gPeak.load() - before;
  const size_t arrayBytes = Total(Job::ArraySizes(first));
  OxNodeDestroy(first);
  const double copySeconds = WarmCopySeconds(arrayBytes);

  double exportSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ProcessCpuSeconds();
    OtNode* node = job.Export();
    state.SetIterationTime(ProcessCpuSeconds() - cpu);
    exportSeconds += Seconds(start);
    state.PauseTiming();
    OxNodeDestroy(node);
    state.ResumeTiming();
  }
  const double perExport = exportSeconds / static_cast<double>(state.iterations());
  state.counters["array_mb"] = static_cast<double>(arrayBytes) / 1e6;
  state.counters["wall_ms"] = perExport * 1e3;
  state.counters["warm_ratio"] = perExport / copySeconds;
  state.counters["memory_ratio"] = static_cast<double>(peakExtra) / static_cast<double>(arrayBytes);
}
BENCHMARK(BM_PolymeshExport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The arrays' bytes copied between buffers that stay, touched before the timing.
void CopyWarm(benchmark::State& state) {
  const size_t bytes = Total(ExportedArraySizes().all);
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
void CopyFresh(benchmark::State& state) { CopyIntoFreshBuffers(state, ExportedArraySizes().all, true); }
BENCHMARK(CopyFresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The same, each array on the threads the export writes it on: the arrays it writes on the
// host's workers by PolygonBlocks' writers, each a run of the array in order, the rest on the
// calling thread.
void CopyFreshOnWriters(benchmark::State& state) {
  const ExportedArrays& sizes = ExportedArraySizes();
  std::vector<unsigned char> source(Total(sizes.all), 1);
  ParallelForDynamic(0, PolygonBlocks::kWriters, [](Int) {});  // the workers started, as the export's are
  for (auto _ : state) {
    const double cpu = ProcessCpuSeconds();
    std::vector<std::unique_ptr<unsigned char[]>> targets;
    targets.reserve(sizes.all.size());
    size_t at = 0;
    for (size_t i = 0; i < sizes.all.size(); ++i) {
      const size_t size = sizes.all[i];
      targets.push_back(std::make_unique_for_overwrite<unsigned char[]>(size));
      unsigned char* target = targets.back().get();
      const unsigned char* from = source.data() + at;
      if (!sizes.onWriters[i]) {
        std::memcpy(target, from, size);
      } else {
        const Int writers = PolygonBlocks::kWriters;
        ParallelForDynamic(0, writers, [&](Int writer) {
          const size_t begin = size * static_cast<size_t>(writer) / static_cast<size_t>(writers);
          const size_t end = size * static_cast<size_t>(writer + 1) / static_cast<size_t>(writers);
          std::memcpy(target + begin, from + begin, end - begin);
        });
      }
      benchmark::DoNotOptimize(target);
      at += size;
    }
    benchmark::ClobberMemory();
    state.SetIterationTime(ProcessCpuSeconds() - cpu);
    state.PauseTiming();
    targets.clear();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(source.size()) * state.iterations());
}
BENCHMARK(CopyFreshOnWriters)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
