// Shadow rays: what of a light reaches a point past the shapes that shadow rays see, as the
// light's shadow settings and the shapes' opacity say.
#include <algorithm>
#include <cmath>

#include "raycast.h"
#include "raycast_embree.h"

namespace ox::raycast {
namespace {

constexpr float kEpsilon = 1e-4f;
// A shadow ray passes at most this many non-opaque surfaces; what lies beyond is dark.
constexpr int kMaxLayers = 64;

float Largest(Vec3 v) { return std::max({v.x, v.y, v.z}); }

}  // namespace

Vec3 Raycaster::ShadowTransmission(Vec3 origin, Vec3 direction, float t_max, float time) const {
  Vec3 kept{1, 1, 1};
  // A shape passes what its opacity leaves (nothing when it is opaque) and, of the rest,
  // what its transmission lets through (at `hit`, where its network varies).
  const auto tint = [&](int material, bool opaque, const Hit* hit) {
    const auto index = static_cast<std::size_t>(material);
    const Material& m = index < scene_.materials.size() ? scene_.materials[index] : scene_.materials[0];
    const Vec3 through = opaque ? Vec3{} : m.shadow_transmission;
    if (!m.transmissive) {
      kept = kept * through;
      return;
    }
    Surface surface;
    if (hit) EvaluateMaterial(m, *hit, surface);
    const Vec3 transmission = hit ? surface.transmission : m.transmission;
    kept = kept * (through + (Vec3{1, 1, 1} - through) * transmission);
  };
  for (const Plane& plane : scene_.planes) {
    if ((plane.visibility & kShadowRay) == 0) continue;
    const float facing = Dot(direction, plane.normal);
    if (std::fabs(facing) < 1e-12f) continue;
    const float t = Dot(plane.point - origin, plane.normal) / facing;
    if (!(t > kEpsilon && t < t_max)) continue;
    const auto index = static_cast<std::size_t>(plane.material);
    if (plane.opaque && !(index < scene_.materials.size() && scene_.materials[index].transmissive)) return {};
    tint(plane.material, plane.opaque, nullptr);
  }
  if (!any_transmissive_) return embree_->Occluded(origin, direction, kEpsilon, t_max, kShadowRay, time) ? Vec3{} : kept;
  float t_near = kEpsilon;
  for (int layer = 0; layer < kMaxLayers; ++layer) {
    EmbreeScene::SurfaceHit hit;
    if (!embree_->Intersect(origin, direction, t_near, t_max, hit, kShadowRay, time)) return kept;
    const Placement& placement = scene_.placements[static_cast<std::size_t>(hit.placement)];
    const int material = scene_.geometries[static_cast<std::size_t>(placement.geometry)].material;
    const auto index = static_cast<std::size_t>(material);
    const bool transmissive = index < scene_.materials.size() && scene_.materials[index].transmissive;
    if (placement.opaque && !transmissive) return {};
    if (transmissive) {
      Hit point;
      point.time = time;
      DescribeHit(origin, direction, hit, point);
      tint(material, placement.opaque, &point);
    } else {
      tint(material, placement.opaque, nullptr);
    }
    if (Largest(kept) <= 0.0f) return {};
    t_near = hit.t + kEpsilon * std::max(1.0f, hit.t);
  }
  return {};
}

Vec3 Raycaster::LightPassing(const Light& light, Vec3 origin, Vec3 direction, float t_max, float time) const {
  // A light without blockers (most lights) passes what its shadow ray keeps, unfiltered.
  if (light.blockers.empty()) return ShadowPassing(light, origin, direction, t_max, time);
  Vec3 filtered{1, 1, 1};
  for (const LightBlocker& blocker : light.blockers) filtered = filtered * BlockerPasses(blocker, origin, direction, t_max);
  return ShadowPassing(light, origin, direction, t_max, time) * filtered;
}

Vec3 Raycaster::ShadowPassing(const Light& light, Vec3 origin, Vec3 direction, float t_max, float time) const {
  if (!light.cast_shadows) return {1, 1, 1};
  const Vec3 kept = ShadowTransmission(origin, direction, t_max, time);
  if (kept.x >= 1.0f && kept.y >= 1.0f && kept.z >= 1.0f) return kept;
  // The blocked part passes as the shadow's colour by its density.
  const float density = std::clamp(light.shadow_density, 0.0f, 1.0f);
  const Vec3 blocked_passes = Vec3{1, 1, 1} * (1.0f - density) + light.shadow_color * density;
  return kept + (Vec3{1, 1, 1} - kept) * blocked_passes;
}

}  // namespace ox::raycast
