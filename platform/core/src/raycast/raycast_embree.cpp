/*
 * Turns a scene description into Embree scenes and answers ray queries against them. The
 * constructor builds a scene per geometry, instances those in a top scene at their placements, and
 * copies the light surfaces into a separate scene; the queries then only read the result. Hits in
 * the top scene are translated back to placements through a table, while a light surface carries
 * its emitter index as its geometry id. Geometry arrays are shared with Embree, so the source
 * scene's arrays must stay alive and in place as long as the object is queried.
 */
#include "raycast_embree.h"

#include <embree3/rtcore.h>
#if defined(TAMRIK_THREAD_SANITIZER)
#include <tbb/global_control.h>
#endif

#include "ox/message.h"

namespace ox::raycast {
namespace {

void ReportDeviceError(void*, RTCError code, const char* text) {
  OxMsgError("[render] ray casting: Embree error %d: %s", static_cast<int>(code), text ? text : "");
}

// Linear, and a value outside the enum, fall out of the switch to the linear types at the end.
RTCGeometryType CurveType(Geometry::Basis basis, bool flat) {
  switch (basis) {
    case Geometry::Basis::Bezier: return flat ? RTC_GEOMETRY_TYPE_FLAT_BEZIER_CURVE : RTC_GEOMETRY_TYPE_ROUND_BEZIER_CURVE;
    case Geometry::Basis::BSpline: return flat ? RTC_GEOMETRY_TYPE_FLAT_BSPLINE_CURVE : RTC_GEOMETRY_TYPE_ROUND_BSPLINE_CURVE;
    case Geometry::Basis::CatmullRom:
      return flat ? RTC_GEOMETRY_TYPE_FLAT_CATMULL_ROM_CURVE : RTC_GEOMETRY_TYPE_ROUND_CATMULL_ROM_CURVE;
    case Geometry::Basis::Linear: break;
  }
  return flat ? RTC_GEOMETRY_TYPE_FLAT_LINEAR_CURVE : RTC_GEOMETRY_TYPE_ROUND_LINEAR_CURVE;
}

// The geometry's own scene; its arrays are shared with Embree, not copied.
RTCScene BuildGeometryScene(RTCDevice device, const Geometry& geometry) {
  // The caller stores this null in the geometry's slot, so later indices do not shift, and skips
  // placements that refer to it.
  if (geometry.PrimitiveCount() == 0) return nullptr;
  RTCGeometry built = nullptr;
  switch (geometry.kind) {
    case Geometry::Kind::Triangles:
      built = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
      if (geometry.vertex_steps.empty()) {
        // The count leaves out the last element of `vertices`: Embree may load a FLOAT3 vertex
        // with a 16-byte read, so one spare element must follow the last real one.
        rtcSetSharedGeometryBuffer(built, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, geometry.vertices.data(), 0,
                                   sizeof(Vec3), geometry.vertices.size() - 1);
      } else {
        // A deforming mesh: one vertex buffer per step, evenly over the rays' times.
        rtcSetGeometryTimeStepCount(built, static_cast<unsigned>(geometry.vertex_steps.size()));
        // Step j goes into vertex buffer slot j. The count comes from `vertices`, so each step
        // needs as many elements as that array, the spare one included; the index buffer below
        // serves all steps.
        for (std::size_t j = 0; j < geometry.vertex_steps.size(); ++j)
          rtcSetSharedGeometryBuffer(built, RTC_BUFFER_TYPE_VERTEX, static_cast<unsigned>(j), RTC_FORMAT_FLOAT3,
                                     geometry.vertex_steps[j].data(), 0, sizeof(Vec3), geometry.vertices.size() - 1);
      }
      rtcSetSharedGeometryBuffer(built, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, geometry.indices.data(), 0,
                                 3 * sizeof(uint32_t), geometry.indices.size() / 3);
      break;
    case Geometry::Kind::Spheres:
      built = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_SPHERE_POINT);
      if (geometry.point_steps.empty()) {
        // Four floats per sphere, the centre and then the radius, so 8 floats make 2 spheres.
        rtcSetSharedGeometryBuffer(built, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT4, geometry.points.data(), 0,
                                   4 * sizeof(float), geometry.points.size() / 4);
      } else {
        rtcSetGeometryTimeStepCount(built, static_cast<unsigned>(geometry.point_steps.size()));
        for (std::size_t j = 0; j < geometry.point_steps.size(); ++j)
          rtcSetSharedGeometryBuffer(built, RTC_BUFFER_TYPE_VERTEX, static_cast<unsigned>(j), RTC_FORMAT_FLOAT4,
                                     geometry.point_steps[j].data(), 0, 4 * sizeof(float), geometry.points.size() / 4);
      }
      break;
    case Geometry::Kind::Curves:
      built = rtcNewGeometry(device, CurveType(geometry.basis, geometry.flat));
      rtcSetSharedGeometryBuffer(built, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT4, geometry.points.data(), 0,
                                 4 * sizeof(float), geometry.points.size() / 4);
      // One index per curve segment, naming its first control point; Embree takes the following
      // ones from consecutive vertices.
      rtcSetSharedGeometryBuffer(built, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT, geometry.segments.data(), 0,
                                 sizeof(uint32_t), geometry.segments.size());
      break;
  }
  if (!built) return nullptr;
  rtcCommitGeometry(built);
  RTCScene scene = rtcNewScene(device);
  rtcAttachGeometry(scene, built);
  // The scene holds its own reference from the attach, so dropping this one leaves the scene as
  // the geometry's owner.
  rtcReleaseGeometry(built);
  rtcCommitScene(scene);
  return scene;
}

// The defaults, all mask bits and the middle of the shutter, serve the light surface query, which
// has no ray kind or time of its own.
RTCRay MakeRay(Vec3 origin, Vec3 direction, float t_near, float t_far, unsigned mask = 0xFFFFFFFFu, float time = 0.5f) {
  RTCRay ray{};
  ray.time = time;
  ray.org_x = origin.x;
  ray.org_y = origin.y;
  ray.org_z = origin.z;
  ray.dir_x = direction.x;
  ray.dir_y = direction.y;
  ray.dir_z = direction.z;
  ray.tnear = t_near;
  ray.tfar = t_far;
  ray.mask = mask;
  return ray;
}

}  // namespace

// Counts whole primitives: 7 triangle indices give 2. A mesh with a single vertex counts as empty
// because its last element is the spare one, which also keeps the `size() - 1` of the vertex count
// from wrapping below zero.
std::size_t Geometry::PrimitiveCount() const {
  switch (kind) {
    case Kind::Triangles: return vertices.size() > 1 ? indices.size() / 3 : 0;
    case Kind::Spheres: return points.size() / 4;
    case Kind::Curves: return segments.size();
  }
  return 0;
}

namespace {

#if defined(TAMRIK_THREAD_SANITIZER)
// Embree builds its scenes through oneTBB's worker threads, whose synchronisation
// ThreadSanitizer cannot see (oneTBB is not instrumented): under it a render's scenes are
// built and freed on the render's own thread alone, so that no object the render thread
// made is reported as touched on a worker unsynchronised.
class SceneBuildTasks {
 public:
  // The limit to one thread lasts as long as this object, so it has to be a named local that
  // outlives the builds or releases it covers.
  SceneBuildTasks() : control_(tbb::global_control::max_allowed_parallelism, 1) {}

 private:
  tbb::global_control control_;
};
#else
// Elsewhere Embree builds in parallel on oneTBB's workers: the build of a large mesh is most
// of a render's set-up.
struct SceneBuildTasks {};
#endif

}  // namespace

EmbreeScene::EmbreeScene(const Scene& scene) {
  [[maybe_unused]] const SceneBuildTasks tasks;
  device_ = rtcNewDevice(nullptr);
  // On this return the scene pointers are still null, which is what the queries test before they
  // report no hit.
  if (!device_) {
    OxMsgError("[render] ray casting: Embree cannot start (error %d); nothing is drawn", static_cast<int>(rtcGetDeviceError(nullptr)));
    return;
  }
  rtcSetDeviceErrorFunction(device_, ReportDeviceError, nullptr);
  geometries_.reserve(scene.geometries.size());
  for (const Geometry& geometry : scene.geometries) geometries_.push_back(BuildGeometryScene(device_, geometry));

  top_ = rtcNewScene(device_);
  // Sized by placements, not instances, so a skipped placement keeps an identity matrix and the
  // others stay at their own index.
  to_object_.resize(scene.placements.size());
  for (std::size_t p = 0; p < scene.placements.size(); ++p) {
    const Placement& placement = scene.placements[p];
    // A negative index becomes a huge unsigned value here and fails the bound check below.
    const auto index = static_cast<std::size_t>(placement.geometry);
    // The order matters: the bound is checked before the slot is read, and the inverse, written
    // straight into to_object_, is computed last. A singular matrix therefore drops the placement.
    if (index >= geometries_.size() || !geometries_[index] || !Invert(placement.to_world, to_object_[p])) continue;
    RTCGeometry instance = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_INSTANCE);
    rtcSetGeometryInstancedScene(instance, geometries_[index]);
    // Row-vector matrices: the first three entries of each row are Embree's columns.
    const auto set_transform = [instance](unsigned step, const Mat4& matrix) {
      const auto& m = matrix.m;
      // The translation sits in the last matrix row, so a move by (5, 0, 0) ends up in columns[9]
      // to columns[11], Embree's fourth column.
      const float columns[12] = {m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2],
                                 m[2][0], m[2][1], m[2][2], m[3][0], m[3][1], m[3][2]};
      rtcSetGeometryTransform(instance, step, RTC_FORMAT_FLOAT3X4_COLUMN_MAJOR, columns);
    };
    if (placement.to_world_steps.empty()) {
      set_transform(0, placement.to_world);
    } else {
      // A moving placement: its matrices over the rays' times, blended between steps.
      rtcSetGeometryTimeStepCount(instance, static_cast<unsigned>(placement.to_world_steps.size()));
      for (std::size_t j = 0; j < placement.to_world_steps.size(); ++j)
        set_transform(static_cast<unsigned>(j), placement.to_world_steps[j]);
    }
    rtcSetGeometryMask(instance, placement.visibility);
    rtcCommitGeometry(instance);
    // Ids are handed out in sequence to attached instances, so they drift from placement indices
    // once one is skipped: with placement 1 of 0, 1, 2 dropped, ids 0 and 1 map to 0 and 2.
    const unsigned id = rtcAttachGeometry(top_, instance);
    rtcReleaseGeometry(instance);
    if (placement_of_instance_.size() <= id) placement_of_instance_.resize(id + 1, -1);
    placement_of_instance_[id] = static_cast<int>(p);
  }
  // Embree needs the commit after the last attach and before the first query; it builds the
  // structure the rays traverse.
  rtcCommitScene(top_);

  emitters_ = rtcNewScene(device_);
  for (std::size_t e = 0; e < scene.emitters.size(); ++e) {
    const std::vector<Vec3>& corners = scene.emitters[e].triangles;
    // Three corners make a triangle; 5 corners give one and the last two are ignored.
    const std::size_t triangles = corners.size() / 3;
    if (triangles == 0) continue;
    RTCGeometry mesh = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_TRIANGLE);
    // These buffers are allocated and owned by Embree, unlike the shared geometry arrays, so the
    // emitters' corners are not needed after the loop below.
    auto* vertices = static_cast<float*>(
        rtcSetNewGeometryBuffer(mesh, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, sizeof(Vec3), triangles * 3));
    auto* indices = static_cast<uint32_t*>(
        rtcSetNewGeometryBuffer(mesh, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(uint32_t), triangles));
    for (std::size_t i = 0; i < triangles * 3; ++i) {
      vertices[3 * i] = corners[i].x;
      vertices[3 * i + 1] = corners[i].y;
      vertices[3 * i + 2] = corners[i].z;
      // Corners are not shared between triangles, so the indices simply count up: 0, 1, 2, then 3,
      // 4, 5.
      indices[i] = static_cast<uint32_t>(i);
    }
    rtcCommitGeometry(mesh);
    // Attaching under the emitter's own index lets a hit's geometry id be returned as the emitter;
    // skipped empty emitters just leave gaps.
    rtcAttachGeometryByID(emitters_, mesh, static_cast<unsigned>(e));
    rtcReleaseGeometry(mesh);
  }
  rtcCommitScene(emitters_);
}

// The null checks cover a device that never started and geometries without primitives. The device
// goes last, after the scenes made from it.
EmbreeScene::~EmbreeScene() {
  [[maybe_unused]] const SceneBuildTasks tasks;
  if (emitters_) rtcReleaseScene(emitters_);
  if (top_) rtcReleaseScene(top_);
  for (RTCScene scene : geometries_)
    if (scene) rtcReleaseScene(scene);
  if (device_) rtcReleaseDevice(device_);
}

// Finds the nearest hit. The distance is in multiples of the length of `direction`, which is not
// normalised here.
bool EmbreeScene::Intersect(Vec3 origin, Vec3 direction, float t_near, float t_far, SurfaceHit& hit,
                            unsigned rays, float time) const {
  if (!top_) return false;
  RTCIntersectContext context;
  rtcInitIntersectContext(&context);
  RTCRayHit query{};
  query.ray = MakeRay(origin, direction, t_near, t_far, rays, time);
  // Embree writes the ids only on a hit, so they must start out invalid for the miss test below to
  // work.
  query.hit.geomID = RTC_INVALID_GEOMETRY_ID;
  query.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
  rtcIntersect1(top_, &context, &query);
  if (query.hit.geomID == RTC_INVALID_GEOMETRY_ID || query.hit.instID[0] >= placement_of_instance_.size()) return false;
  // Embree has shortened tfar to the hit distance. On a miss this point is not reached and `hit`
  // keeps its old contents.
  hit.t = query.ray.tfar;
  hit.placement = placement_of_instance_[query.hit.instID[0]];
  hit.primitive = query.hit.primID;
  hit.u = query.hit.u;
  hit.v = query.hit.v;
  // Embree's normal is not of unit length; callers that need one must normalise it after taking it
  // to world space.
  hit.object_normal = {query.hit.Ng_x, query.hit.Ng_y, query.hit.Ng_z};
  return hit.placement >= 0;
}

// Embree may stop at the first blocker it meets, so this is cheaper than Intersect but gives no
// distance or surface.
bool EmbreeScene::Occluded(Vec3 origin, Vec3 direction, float t_near, float t_far, unsigned rays, float time) const {
  if (!top_) return false;
  RTCIntersectContext context;
  rtcInitIntersectContext(&context);
  RTCRay ray = MakeRay(origin, direction, t_near, t_far, rays, time);
  rtcOccluded1(top_, &context, &ray);
  return ray.tfar < 0.0f;  // Embree marks a blocked ray with -inf
}

// The light surfaces are attached directly, without instances, so no placement lookup is needed.
// `t` and `emitter` are written only when the result is true.
bool EmbreeScene::IntersectEmitters(Vec3 origin, Vec3 direction, float t_near, float t_far, float& t,
                                    int& emitter) const {
  if (!emitters_) return false;
  RTCIntersectContext context;
  rtcInitIntersectContext(&context);
  RTCRayHit query{};
  query.ray = MakeRay(origin, direction, t_near, t_far);
  query.hit.geomID = RTC_INVALID_GEOMETRY_ID;
  rtcIntersect1(emitters_, &context, &query);
  if (query.hit.geomID == RTC_INVALID_GEOMETRY_ID) return false;
  t = query.ray.tfar;
  emitter = static_cast<int>(query.hit.geomID);
  return true;
}

}  // namespace ox::raycast
