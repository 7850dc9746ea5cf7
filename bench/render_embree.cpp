// The core stand-in's render of a large scene against a plain Embree loop over the same
// rays: a polygon mesh of one million triangles and 1,000 instances of a 10,000-triangle
// mesh at 640 x 480, one camera ray per pixel and a shadow ray towards the light from the
// hits, on one render thread. Both sides build their Embree scene inside the measured time (the
// core builds one per render); the core's scene build alone is measured as a 1 x 1 render.
//
// The render (CoreRender) includes: reading the nodes into the caster's scene (the mesh
// arrays copied), the Embree build, the render thread and the driver's open and close, and
// for every pixel the camera ray, the shadow ray (only from hits whose surface faces the
// light), shading, the pixel's AOV record and its RGBA value handed to a driver that only
// reads it, and the scene freed at the render's end (the benchmark's thread waits for the
// render's end on the core's update callback). The baseline (EmbreeLoop) includes: a
// new Embree device, the build of both meshes' scenes and the top scene of their 1,001
// instances (Embree's default build, in parallel on its task threads as the core's), the same
// camera rays and a shadow ray from every hit (also those facing away from the light) with a
// hit count, and the scenes and device released; no shading, no pixels and no driver.
// Goal: CoreRender <= 1.5 x EmbreeLoop
#include <benchmark/benchmark.h>

#include <embree3/rtcore.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

#include "ox/ox.h"
#include "ox/render.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kInstanceColumns = 40, kInstanceRows = 25;  // 1,000 instances
constexpr float kCameraZ = 10.0f;
constexpr float kLight[3] = {-4.0f, 6.0f, 8.0f};

std::atomic<double> g_sink{0};

// A W x H grid of quads (two triangles each) over [x0, x1] x [y0, y1] with a gentle bump.
struct Grid {
  int columns, rows;
  float x0, x1, y0, y1;
  std::vector<float> points;       // x, y, z per vertex, and one more unused one (Embree reads past the last)
  uint32_t vertex_count = 0;
  std::vector<uint32_t> triangles;  // three vertex indices each
  Grid(int c, int r, float ax, float bx, float ay, float by) : columns(c), rows(r), x0(ax), x1(bx), y0(ay), y1(by) {
    for (int j = 0; j <= rows; ++j)
      for (int i = 0; i <= columns; ++i) {
        const float x = x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(columns);
        const float y = y0 + (y1 - y0) * static_cast<float>(j) / static_cast<float>(rows);
        points.insert(points.end(), {x, y, 0.05f * std::sin(3.0f * x) * std::cos(2.0f * y)});
      }
    vertex_count = static_cast<uint32_t>(points.size() / 3);
    points.insert(points.end(), {0.0f, 0.0f, 0.0f});
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < columns; ++i) {
        const auto a = static_cast<uint32_t>(j * (columns + 1) + i), b = a + 1;
        const auto d = static_cast<uint32_t>(a + columns + 1), c2 = d + 1;
        triangles.insert(triangles.end(), {a, b, c2, a, c2, d});
      }
  }
  uint32_t VertexCount() const { return vertex_count; }
};

const Grid& BigMesh() {
  static const Grid grid(1000, 500, -12.0f, 12.0f, -9.0f, 9.0f);  // 1,000,000 triangles
  return grid;
}
const Grid& SmallMesh() {
  static const Grid grid(100, 50, -0.2f, 0.2f, -0.2f, 0.2f);  // 10,000 triangles
  return grid;
}

// Where instance k sits: a 40 x 25 grid in front of the big mesh.
void InstanceOffset(int k, float& x, float& y) {
  x = -7.8f + 0.4f * static_cast<float>(k % kInstanceColumns);
  y = -4.8f + 0.4f * static_cast<float>(k / kInstanceColumns);
}

// ---- The core's render ----

void SumBucket(OtNode*, OtOutputIterator* outputs, OtSampleIterator*, int, int, int w, int h, uint16_t) {
  OtString name;
  int type = 0;
  const void* values = nullptr;
  double sum = 0;
  while (OxOutputIteratorGetNext(outputs, &name, &type, &values))
    sum += static_cast<const float*>(values)[static_cast<size_t>(w * h - 1) * 4];
  g_sink = g_sink + sum;
}

OtNode* MeshNode(OtUniverse* universe, const char* name, const Grid& grid) {
  OtNode* mesh = OxNode(universe, "polymesh", name);
  OtArray* vlist = OxArrayAllocate(grid.VertexCount(), 1, OX_TYPE_VECTOR);
  for (uint32_t i = 0; i < grid.VertexCount(); ++i)
    OxArraySetVec(vlist, i, OtVector{grid.points[3 * i], grid.points[3 * i + 1], grid.points[3 * i + 2]});
  OtArray* vidxs = OxArrayAllocate(static_cast<uint32_t>(grid.triangles.size()), 1, OX_TYPE_UINT);
  for (uint32_t i = 0; i < grid.triangles.size(); ++i) OxArraySetUInt(vidxs, i, grid.triangles[i]);
  OxNodeSetArray(mesh, "vlist", vlist);
  OxNodeSetArray(mesh, "vidxs", vidxs);  // no "nsides": triangles
  return mesh;
}

// Tells the benchmark's thread that a render has ended (finished or failed), as the core's
// update callback reports it: the thread waits on it instead of polling the render's status.
class RenderEnd {
 public:
  void Arm() {
    std::lock_guard lock(mutex_);
    ended_ = false;
  }
  // Also returns when the render stopped without saying so (its status no longer rendering).
  void Wait(const OtRenderSession* session) {
    std::unique_lock lock(mutex_);
    while (!ended_cv_.wait_for(lock, std::chrono::milliseconds(100), [this] { return ended_; }))
      if (OxRenderGetStatus(session) != OX_RENDER_STATUS_RENDERING) return;
  }
  static int Update(void* self, int update, const OxRenderUpdateInfo*) {
    if (update == OX_RENDER_UPDATE_FINISHED || update == OX_RENDER_UPDATE_ERROR) {
      auto* end = static_cast<RenderEnd*>(self);
      std::lock_guard lock(end->mutex_);
      end->ended_ = true;
      end->ended_cv_.notify_one();
    }
    return OX_RENDER_STATUS_RENDERING;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_cv_;
  bool ended_ = false;
};

OtMatrix Translation(float x, float y, float z) {
  OtMatrix m;
  for (int i = 0; i < 4; ++i) m.data[i][i] = 1.0f;
  m.data[3][0] = x;
  m.data[3][1] = y;
  m.data[3][2] = z;
  return m;
}

void CoreRenderAt(benchmark::State& state, int width, int height) {
  OxBegin();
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
  const OtNodeMethods methods{&common, &driver};
  OxNodeEntryInstall(OX_NODE_DRIVER, OX_TYPE_UNDEFINED, "bench_sum_driver", nullptr, &methods, "7.3.4.1");
  OtUniverse* universe = OxUniverse();
  OtNode* options = OxUniverseGetOptions(universe);
  OxNodeSetInt(options, "xres", width);
  OxNodeSetInt(options, "yres", height);
  OxNodeSetInt(options, "AA_samples", 1);
  OxNodeSetInt(options, "bucket_size", 64);
  OxNodeSetInt(options, "threads", 1);
  OtArray* outputs = OxArrayAllocate(1, 1, OX_TYPE_STRING);
  OxArraySetStr(outputs, 0, "RGBA RGBA filter sum");
  OxNodeSetArray(options, "outputs", outputs);
  OxNode(universe, "bench_sum_driver", "sum");
  OxNode(universe, "gaussian_filter", "filter");
  OtNode* camera = OxNode(universe, "persp_camera", "cam");
  OxNodeSetMatrix(camera, "matrix", Translation(0, 0, kCameraZ));
  OxNodeSetPtr(options, "camera", camera);
  OtNode* wall = MeshNode(universe, "wall", BigMesh());
  OxNodeSetMatrix(wall, "matrix", Translation(0, 0, -2));
  OtNode* patch = MeshNode(universe, "patch", SmallMesh());
  OxNodeSetByte(patch, "visibility", 0);  // drawn through its instances only
  for (int k = 0; k < kInstanceColumns * kInstanceRows; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "i%d", k);
    OtNode* instance = OxNode(universe, "ginstance", name);
    OxNodeSetPtr(instance, "node", patch);
    float x = 0, y = 0;
    InstanceOffset(k, x, y);
    OxNodeSetMatrix(instance, "matrix", Translation(x, y, 0));
  }
  OtNode* light = OxNode(universe, "point_light", "lamp");
  OxNodeSetMatrix(light, "matrix", Translation(kLight[0], kLight[1], kLight[2]));
  OxNodeSetFlt(light, "intensity", 100.0f);

  OtRenderSession* session = OxRenderSession(universe);
  RenderEnd ended;
  for (auto _ : state) {
    ended.Arm();
    OxRenderBegin(session, OX_RENDER_MODE_CAMERA, &RenderEnd::Update, &ended);
    ended.Wait(session);
    OxRenderEnd(session);
  }
  OxRenderSessionDestroy(session);
  OxUniverseDestroy(universe);
  OxEnd();
}

void CoreRender(benchmark::State& state) { CoreRenderAt(state, kWidth, kHeight); }
// The scene build of a render: reading the nodes and building the Embree scene, with one pixel.
void CoreSceneBuild(benchmark::State& state) { CoreRenderAt(state, 1, 1); }

// ---- The baseline: the same scene and rays straight through Embree ----

RTCScene GridScene(RTCDevice device, const Grid& grid) {
  RTCGeometry mesh = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
  rtcSetSharedGeometryBuffer(mesh, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, grid.points.data(), 0,
                             3 * sizeof(float), grid.VertexCount());
  rtcSetSharedGeometryBuffer(mesh, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, grid.triangles.data(), 0,
                             3 * sizeof(uint32_t), grid.triangles.size() / 3);
  rtcCommitGeometry(mesh);
  RTCScene scene = rtcNewScene(device);
  rtcAttachGeometry(scene, mesh);
  rtcReleaseGeometry(mesh);
  rtcCommitScene(scene);
  return scene;
}

void AddInstance(RTCDevice device, RTCScene top, RTCScene scene, float x, float y, float z) {
  RTCGeometry instance = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_INSTANCE);
  rtcSetGeometryInstancedScene(instance, scene);
  const float transform[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z};
  rtcSetGeometryTransform(instance, 0, RTC_FORMAT_FLOAT3X4_COLUMN_MAJOR, transform);
  rtcCommitGeometry(instance);
  rtcAttachGeometry(top, instance);
  rtcReleaseGeometry(instance);
}

void EmbreeLoop(benchmark::State& state) {
  const float tan_half = std::tan(54.43f * 3.14159265f / 360.0f);
  for (auto _ : state) {
    RTCDevice device = rtcNewDevice(nullptr);
    RTCScene top = rtcNewScene(device);
    RTCScene big = GridScene(device, BigMesh());
    RTCScene small = GridScene(device, SmallMesh());
    AddInstance(device, top, big, 0, 0, -2);
    for (int k = 0; k < kInstanceColumns * kInstanceRows; ++k) {
      float x = 0, y = 0;
      InstanceOffset(k, x, y);
      AddInstance(device, top, small, x, y, 0);
    }
    rtcCommitScene(top);
    double lit = 0;
    RTCIntersectContext context;
    for (int py = 0; py < kHeight; ++py)
      for (int px = 0; px < kWidth; ++px) {
        const float u = 2.0f * (static_cast<float>(px) + 0.5f) / kWidth - 1.0f;
        const float v = (1.0f - 2.0f * (static_cast<float>(py) + 0.5f) / kHeight) * (static_cast<float>(kHeight) / kWidth);
        float d[3] = {u * tan_half, v * tan_half, -1.0f};
        const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        RTCRayHit query{};
        query.ray = {0, 0, kCameraZ, 1e-4f, d[0] / len, d[1] / len, d[2] / len, 0, 1e30f, 0xFFFFFFFFu, 0, 0};
        query.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rtcInitIntersectContext(&context);
        rtcIntersect1(top, &context, &query);
        if (query.hit.geomID == RTC_INVALID_GEOMETRY_ID) continue;
        const float t = query.ray.tfar;
        const float p[3] = {query.ray.dir_x * t, query.ray.dir_y * t, kCameraZ + query.ray.dir_z * t};
        float l[3] = {kLight[0] - p[0], kLight[1] - p[1], kLight[2] - p[2]};
        const float distance = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
        RTCRay shadow{p[0], p[1], p[2], 1e-3f, l[0] / distance, l[1] / distance, l[2] / distance, 0, distance,
                      0xFFFFFFFFu, 0, 0};
        rtcInitIntersectContext(&context);
        rtcOccluded1(top, &context, &shadow);
        if (shadow.tfar >= 0.0f) lit += 1.0;
      }
    g_sink = g_sink + lit;
    rtcReleaseScene(top);
    rtcReleaseScene(big);
    rtcReleaseScene(small);
    rtcReleaseDevice(device);
  }
}

BENCHMARK(CoreRender)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(EmbreeLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(CoreSceneBuild)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
