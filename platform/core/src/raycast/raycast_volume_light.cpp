// The light of volumes along camera rays: each volume lets through what its density leaves
// and sends on, at every step of its march, what it emits and what it scatters of the
// lights (single scattering: the light reaching a point inside is shadowed by shapes, not
// by the volumes themselves). Volumes along one ray are laid over each other in the order
// the ray enters them.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "raycast.h"
#include "raycast_sky.h"
#include "raycast_volume.h"

namespace ox::raycast {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kEpsilon = 1e-4f;

// The Henyey-Greenstein phase of light turned by an angle of cosine `cosine` (per unit of
// solid angle).
float Phase(float anisotropy, float cosine) {
  const float g = std::clamp(anisotropy, -0.99f, 0.99f);
  const float denominator = 1.0f + g * g - 2.0f * g * cosine;
  return (1.0f - g * g) / (4.0f * kPi * denominator * std::sqrt(denominator));
}

bool Scatters(const VolumeShading& shading) {
  return shading.scatter > 0.0f && std::max({shading.scatter_color.x, shading.scatter_color.y, shading.scatter_color.z}) > 0.0f;
}

}  // namespace

void Raycaster::InScatter(Vec3 point, Vec3 direction, float anisotropy, float time, Vec3 weight,
                          std::array<Vec3, kMaxLightGroups>& by_group) const {
  for (const Light& light : scene_.lights) {
    if (static_cast<std::size_t>(light.group) >= light_groups_) continue;
    Vec3& group = by_group[static_cast<std::size_t>(light.group)];
    switch (light.kind) {
      case Light::Kind::Sky:
        // A uniform dome all round: the phase sums to one over it; a picture's light comes
        // from the dome's directions.
        if (light.dome.empty()) {
          group += light.radiance * weight;
        } else {
          const std::vector<Vec3>& directions = DomeDirections();
          const float solid_angle = 4.0f * kPi / static_cast<float>(directions.size());
          for (std::size_t i = 0; i < directions.size() && i < light.dome.size(); ++i)
            group += light.dome[i] * weight * (solid_angle * Phase(anisotropy, Dot(directions[i], direction)));
        }
        break;
      case Light::Kind::Distant: {
        const Vec3 to_light = Normalize(-light.direction);
        group += light.radiance * LightPassing(light, point, to_light, std::numeric_limits<float>::max(), time) * weight *
                 Phase(anisotropy, Dot(to_light, direction));
        break;
      }
      case Light::Kind::Point:
      case Light::Kind::Spot: {
        const Vec3 offset = light.position - point;
        const float distance = Length(offset);
        if (distance <= 0.0f) break;
        const Vec3 to_light = offset * (1.0f / distance);
        const float cone = light.SpotCone(to_light);
        if (cone <= 0.0f) break;
        Vec3 radiance = light.radiance;
        for (const Gobo& gobo : light.gobos) radiance = ThroughGobo(gobo, light.slide_frame, radiance, point, to_light);
        group += radiance * LightPassing(light, point, to_light, distance, time) * weight *
                 (cone * Phase(anisotropy, Dot(to_light, direction)) / (distance * distance));
        break;
      }
      case Light::Kind::Area:
        for (const LightSample& sample : light.samples) {
          const Vec3 offset = sample.position - point;
          const float squared = Dot(offset, offset);
          if (squared <= 0.0f) continue;
          const float distance = std::sqrt(squared);
          const Vec3 to_light = offset * (1.0f / distance);
          float emitted = 1.0f;
          if (Dot(sample.normal, sample.normal) > 0.0f) {
            emitted = Dot(sample.normal, -to_light);
            if (light.two_sided) emitted = std::fabs(emitted);
            if (emitted <= 0.0f) continue;
          }
          const Vec3 start = sample.position + to_light * (-kEpsilon * std::max(1.0f, Length(sample.position)));
          const Vec3 path = point - start;
          const float length = Length(path);
          if (!(length > kEpsilon)) continue;
          group += light.radiance * LightPassing(light, start, path * (1.0f / length), length - kEpsilon, time) * weight *
                   (emitted * light.sample_area * Phase(anisotropy, Dot(to_light, direction)) / squared);
        }
        break;
    }
  }
}

void Raycaster::VolumesAlong(Vec3 origin, Vec3 direction, float t_max, float time, VolumeLight& light) const {
  light = VolumeLight{};
  if (scene_.volumes.empty()) return;
  // Each volume's own light, where the ray enters it.
  struct Seen {
    float entry = 0.0f;
    VolumeLight light;
  };
  std::vector<Seen> seen;
  for (const Volume& volume : scene_.volumes) {
    Seen own;
    own.entry = std::numeric_limits<float>::max();
    const VolumeShading& shading = volume.shading;
    const bool scatters = Scatters(shading);
    const Vec3 albedo = shading.scatter_color * shading.scatter;
    double depth = 0.0;
    MarchVolume(volume, origin, direction, t_max, [&](const VolumePoint& point, float t, float length) {
      own.entry = std::min(own.entry, t);
      const float extinction = point.density * shading.density;
      const Vec3 emitted = VolumeEmission(shading, point);
      // What leaves the step towards the origin: its emission and scattering over its
      // length, less what its own extinction takes of them on the way out.
      const float passes = static_cast<float>(std::exp(-depth));
      const float along = extinction > 1e-6f ? -std::expm1(-extinction * length) / extinction : length;
      own.light.emission += emitted * (passes * along);
      if (scatters && extinction > 0.0f)
        InScatter(point.position, direction, shading.anisotropy, time, albedo * point.scatter_color * (extinction * passes * along),
                  own.light.scattered);
      depth += static_cast<double>(extinction) * length;
      return depth < 30.0;  // nothing behind shows any more
    });
    own.light.transmittance = static_cast<float>(std::exp(-depth));
    if (own.entry < std::numeric_limits<float>::max()) seen.push_back(own);
  }
  std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.entry < b.entry; });
  for (const Seen& own : seen) {
    const float front = light.transmittance;
    light.emission += own.light.emission * front;
    for (std::size_t g = 0; g < light_groups_; ++g) light.scattered[g] += own.light.scattered[g] * front;
    light.transmittance *= own.light.transmittance;
  }
}

void Raycaster::AddVolumeLight(const VolumeLight& light, Sample& sample) const {
  sample.color += light.emission;
  sample.parts.emission += light.emission;
  sample.parts.group_emission[0] += light.emission;
  for (std::size_t g = 0; g < light_groups_; ++g) {
    sample.color += light.scattered[g];
    sample.parts.diffuse += light.scattered[g];
    sample.parts.group_diffuse[g] += light.scattered[g];
  }
}

}  // namespace ox::raycast
