// A polygon object of about one million triangles (phong, UVW and per-polygon-vertex colour
// tags) translated into a fresh "polymesh" node per iteration: EnsureNode,
// PrepareMotionKeys(1), Export(0).
//
// Baseline in the same run: a memcpy of the bytes the node's arrays then hold, between two
// buffers made and touched outside the timing.
// Goals, as counters of the same run: "time_ratio" (one export over the copy) at most 3;
// "memory_ratio" (peak extra memory during one export: the most bytes allocated above the
// level before it, output included, over every allocation of the process, over the arrays'
// bytes) at most 2.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "c4d.h"
#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "plugin/render/RenderContext.h"
#include "plugin/translators/geometry/GeometryTranslator.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/util/RendererSession.h"

// ---- Process-wide allocation count: every malloc of the process goes through here. ----
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);
extern "C" void* __libc_memalign(size_t, size_t);

namespace {
std::atomic<long long> gInUse{0};
std::atomic<long long> gPeak{0};
void Count(long long delta) {
  const long long now = gInUse.fetch_add(delta, std::memory_order_relaxed) + delta;
  long long peak = gPeak.load(std::memory_order_relaxed);
  while (now > peak && !gPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}
void* Counted(void* p) {
  if (p) Count(static_cast<long long>(malloc_usable_size(p)));
  return p;
}
}  // namespace

extern "C" {
void* malloc(size_t size) { return Counted(__libc_malloc(size)); }
void* calloc(size_t n, size_t size) { return Counted(__libc_calloc(n, size)); }
void free(void* p) {
  if (p) Count(-static_cast<long long>(malloc_usable_size(p)));
  __libc_free(p);
}
void* realloc(void* p, size_t size) {
  if (p) Count(-static_cast<long long>(malloc_usable_size(p)));
  return Counted(__libc_realloc(p, size));
}
void* memalign(size_t alignment, size_t size) { return Counted(__libc_memalign(alignment, size)); }
void* aligned_alloc(size_t alignment, size_t size) { return Counted(__libc_memalign(alignment, size)); }
int posix_memalign(void** out, size_t alignment, size_t size) {
  *out = Counted(__libc_memalign(alignment, size));
  return *out ? 0 : 12;
}
}

namespace {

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
  static size_t ArrayBytes(OtNode* node) {
    size_t bytes = 0;
    for (const char* name :
         {"vlist", "nlist", "nsides", "vidxs", "nidxs", "uvidxs", "uvlist", "shidxs", "matrix", "vmap_paint", "vmap_paintidxs"})
      if (const OtArray* array = OxNodeGetArray(node, name)) bytes += OxArrayGetDataSize(array);
    return bytes;
  }

  OtUniverse* universe = nullptr;
  BaseDocument* doc = nullptr;
  PolygonObject* mesh = nullptr;
  TranslationGraph graph;
  RenderContext context;
};

void BM_PolymeshExport(benchmark::State& state) {
  Job job;
  // Memory: one export measured alone.
  gPeak.store(gInUse.load());
  const long long before = gInUse.load();
  OtNode* first = job.Export();
  const long long peakExtra = gPeak.load() - before;
  const size_t arrayBytes = Job::ArrayBytes(first);
  OxNodeDestroy(first);

  // Baseline: the same bytes copied once.
  std::vector<unsigned char> source(arrayBytes, 1), target(arrayBytes, 2);
  double copySeconds = 1e30;
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(target.data(), source.data(), arrayBytes);
    benchmark::DoNotOptimize(target.data());
    copySeconds = std::min(copySeconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }

  double exportSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    OtNode* node = job.Export();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    exportSeconds += seconds;
    state.PauseTiming();
    OxNodeDestroy(node);
    state.ResumeTiming();
  }
  const double perExport = exportSeconds / static_cast<double>(state.iterations());
  state.counters["array_mb"] = static_cast<double>(arrayBytes) / 1e6;
  state.counters["time_ratio"] = perExport / copySeconds;
  state.counters["memory_ratio"] = static_cast<double>(peakExtra) / static_cast<double>(arrayBytes);
}
BENCHMARK(BM_PolymeshExport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
