// A scatter object on a closed sphere of 100,000 triangles: surface mode, a fixed count, and
// overlap removal by radius with r = 0.25 · sqrt(area / N), so that both sizes drop about
// the same share of their points (the radii are printed). The samplers are built outside
// the timing; each iteration is request 1901 (a fresh point set) and freeing its record.
// Points per second are reported as items per second for both sizes.
//
// Baseline in the same run: the 100,000-point request. Both sizes include making the new
// record's arrays and the removal's grid and refill batch, which the object keeps from request
// to request. The allocator hands the 100,000-point record the pages the previous one freed;
// the million-point record's largest arrays are too large for that and come fresh from the
// system, first touched in the timing (on large pages, where the system has them): the page
// faults per request are reported. Ten times the points may take at most
// twelve times as long: generation and the overlap grid must stay near-linear (a dense grid
// of up to 1000 cells per axis would hold 10^9 lists on a sphere).
// Goal: BM_ScatterPoints/1000000 <= 12 x BM_ScatterPoints/100000
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include <sys/resource.h>

#include "c4d.h"
#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_registry.h"
#include "plugin/scatter/OstrelScatter.h"
#include "plugin/scatter/ScatterParameters.h"
#include "plugin/scatter/ScatterPointData.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

constexpr Int32 kSegments = 250;
constexpr Int32 kRings = 201;  // 2 × 250 × 200 = 100,000 triangles
constexpr Float kRadius = 100.0;

// A closed latitude-longitude sphere of triangles: a fan at each pole, two triangles per quad
// between the rings.
PolygonObject* Sphere() {
  const Int32 points = kSegments * (kRings - 1) + 2;
  const Int32 triangles = 2 * kSegments * (kRings - 1);
  PolygonObject* sphere = PolygonObject::Alloc(points, triangles);
  Vector* p = sphere->GetPointW();
  const Float pi = 3.14159265358979323846;
  for (Int32 r = 1; r < kRings; ++r)
    for (Int32 s = 0; s < kSegments; ++s) {
      const Float theta = pi * r / kRings, phi = 2.0 * pi * s / kSegments;
      p[(r - 1) * kSegments + s] =
          Vector(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)) * kRadius;
    }
  const Int32 top = points - 2, bottom = points - 1;
  p[top] = Vector(0, kRadius, 0);
  p[bottom] = Vector(0, -kRadius, 0);
  CPolygon* polygons = sphere->GetPolygonW();
  Int32 t = 0;
  auto at = [](Int32 ring, Int32 s) { return (ring - 1) * kSegments + (s % kSegments); };
  for (Int32 s = 0; s < kSegments; ++s) {
    polygons[t++] = CPolygon(top, at(1, s + 1), at(1, s));
    polygons[t++] = CPolygon(bottom, at(kRings - 1, s), at(kRings - 1, s + 1));
  }
  for (Int32 r = 1; r + 1 < kRings; ++r)
    for (Int32 s = 0; s < kSegments; ++s) {
      polygons[t++] = CPolygon(at(r, s), at(r, s + 1), at(r + 1, s + 1));
      polygons[t++] = CPolygon(at(r, s), at(r + 1, s + 1), at(r + 1, s));
    }
  return sphere;
}

struct DocumentDeleter {
  void operator()(BaseDocument* doc) const { BaseDocument::Free(doc); }
};

void BM_ScatterPoints(benchmark::State& state) {
  if (!FindPlugin(kOstrelScatterObjectId))
    RegisterObjectPlugin(kOstrelScatterObjectId, String("Scatter"), OBJECT_GENERATOR | OBJECT_INPUT,
                         &OstrelScatter::Alloc, String(), nullptr, 0);
  std::unique_ptr<BaseDocument, DocumentDeleter> doc(BaseDocument::Alloc());
  PolygonObject* sphere = Sphere();
  doc->InsertObject(sphere, nullptr, nullptr);
  BaseObject* scatter = BaseObject::Alloc(kOstrelScatterObjectId);
  doc->InsertObject(scatter, nullptr, nullptr);
  const Int32 n = static_cast<Int32>(state.range(0));
  Float area = 0.0;
  for (Int32 i = 0; i < sphere->GetPolygonCount(); ++i) {
    const CPolygon& q = sphere->GetPolygonR()[i];
    const Vector* p = sphere->GetPointR();
    area += 0.5 * Cross(p[q.b] - p[q.a], p[q.c] - p[q.a]).GetLength();
  }
  const Float radius = 0.25 * std::sqrt(area / n);
  std::fprintf(stderr, "N = %d: overlap radius %.5f (sphere area %.1f)\n", n, radius, area);
  BaseContainer* bc = scatter->GetDataInstance();
  bc->SetLink(SCATTER_SURFACE, sphere);
  bc->SetInt32(SCATTER_MODE, 3);
  bc->SetInt32(SCATTER_COUNT_MODE, 1);
  bc->SetInt32(SCATTER_COUNT, n);
  bc->SetInt32(SCATTER_OVERLAP_MODE, 1);
  bc->SetFloat(SCATTER_OVERLAP_RADIUS, radius);
  // The samplers are built by the first generation, outside the timing.
  {
    ScatterPointData warm;
    scatter->GetNodeData<OstrelScatter>()->GeneratePoints(scatter, warm, Vector(), 1.0);
  }
  UInt32 made = 0;
  const auto minorFaults = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
  };
  const long faultsBefore = minorFaults();
  for (auto _ : state) {
    OstrelRequest request(1901);
    request.Send(scatter);
    auto* points = static_cast<ScatterPointData*>(request.Data().GetVoid(OSTREL_REQUEST_ANSWER1));
    made = points ? points->count : 0;
    delete points;
  }
  state.counters["points"] = made;
  state.counters["faults_per_request"] = double(minorFaults() - faultsBefore) / double(state.iterations());
  state.SetItemsProcessed(state.iterations() * static_cast<Int64>(n));
}

BENCHMARK(BM_ScatterPoints)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
