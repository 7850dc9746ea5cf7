#include "raycast_sky.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ox::raycast {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kRings = 16, kSegments = 32;

}  // namespace

const std::vector<Vec3>& DomeDirections() {
  static const std::vector<Vec3> directions = [] {
    std::vector<Vec3> out;
    out.reserve(kRings * kSegments);
    for (int ring = 0; ring < kRings; ++ring) {
      // Equal steps of height cut the sphere into rings of equal area.
      const float y = 1.0f - 2.0f * (static_cast<float>(ring) + 0.5f) / kRings;
      const float radius = std::sqrt(std::max(0.0f, 1.0f - y * y));
      for (int segment = 0; segment < kSegments; ++segment) {
        const float angle = 2.0f * kPi * (static_cast<float>(segment) + 0.5f * static_cast<float>(ring % 2 + 1)) / kSegments;
        out.push_back({radius * std::sin(angle), y, -radius * std::cos(angle)});
      }
    }
    return out;
  }();
  return directions;
}

SkyFormat SkyFormatNamed(const std::string& name) {
  if (name == "angular") return SkyFormat::Angular;
  if (name == "mirrored_ball") return SkyFormat::MirroredBall;
  return SkyFormat::LatLong;
}

Uv SkyUv(SkyFormat format, Vec3 d) {
  if (format == SkyFormat::LatLong)
    return {0.5f + std::atan2(d.x, -d.z) / (2.0f * kPi), 0.5f + std::asin(std::clamp(d.y, -1.0f, 1.0f)) / kPi};
  const float across = std::sqrt(d.x * d.x + d.y * d.y);
  if (!(across > 1e-6f)) return {0.5f, 0.5f};  // straight ahead (behind: the rim, any point of it)
  const float angle = std::acos(std::clamp(-d.z, -1.0f, 1.0f));  // from the view axis
  // The distance from the middle, 0 to 1 at the rim: linear in the angle for an angular map,
  // the sine of half of it for a ball's reflection.
  const float r = format == SkyFormat::Angular ? angle / kPi : std::sin(0.5f * angle);
  return {0.5f + 0.5f * r * d.x / across, 0.5f + 0.5f * r * d.y / across};
}

}  // namespace ox::raycast
