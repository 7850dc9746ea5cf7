#pragma once
// The Embree side of the ray caster: one Embree scene per geometry of the caster's scene,
// one top scene instancing them at every placement, and one scene of the light surfaces
// that camera rays see. Queries are safe on any number of threads once built.
#include <memory>
#include <vector>

#include "raycast.h"

struct RTCDeviceTy;
struct RTCSceneTy;

namespace ox::raycast {

// The nearest surface of a placed geometry: the placement, the primitive, Embree's (u, v)
// on it and the geometry normal in the geometry's object space.
struct PlacedHit {
  float t = 0;
  int placement = -1;
  unsigned primitive = 0;
  float u = 0, v = 0;
  Vec3 object_normal;
};

class EmbreeScene {
 public:
  explicit EmbreeScene(const Scene& scene);
  ~EmbreeScene();
  EmbreeScene(const EmbreeScene&) = delete;
  EmbreeScene& operator=(const EmbreeScene&) = delete;

  using SurfaceHit = PlacedHit;
  // Rays meet only the placements whose visibility has a bit of `rays` (RayKind bits).
  // `time` in the shutter (0 to 1) places what moves.
  bool Intersect(Vec3 origin, Vec3 direction, float t_near, float t_far, SurfaceHit& hit,
                 unsigned rays = kCameraRay, float time = 0.5f) const;
  bool Occluded(Vec3 origin, Vec3 direction, float t_near, float t_far, unsigned rays = kShadowRay, float time = 0.5f) const;
  // The nearest light surface (an index into Scene::emitters).
  bool IntersectEmitters(Vec3 origin, Vec3 direction, float t_near, float t_far, float& t, int& emitter) const;

  // World to object space of each placement (for normals and sphere coordinates).
  const Mat4& ToObject(int placement) const { return to_object_[static_cast<std::size_t>(placement)]; }

 private:
  RTCDeviceTy* device_ = nullptr;
  RTCSceneTy* top_ = nullptr;
  RTCSceneTy* emitters_ = nullptr;
  std::vector<RTCSceneTy*> geometries_;
  std::vector<Mat4> to_object_;
  std::vector<int> placement_of_instance_;  // Embree instance id -> placement
};

}  // namespace ox::raycast
