#include "raycast_light_filter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ox::raycast {
namespace {

constexpr float kHalfSize = 0.5f;

float Smooth(float x) { return x * x * (3.0f - 2.0f * x); }

float Component(Vec3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The part [t0, t1] of the line o + d t inside the unit shape; false when it misses.
bool Inside(LightBlocker::Shape shape, Vec3 o, Vec3 d, float& t0, float& t1) {
  t0 = -std::numeric_limits<float>::infinity();
  t1 = std::numeric_limits<float>::infinity();
  const auto slab = [&](float origin, float step) {
    if (std::fabs(step) < 1e-12f) return origin >= -1.0f && origin <= 1.0f;
    float a = (-1.0f - origin) / step, b = (1.0f - origin) / step;
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    return t0 <= t1;
  };
  // Within the quadric x^2 + y^2 + z^2 (or x^2 + z^2) <= 1.
  const auto round = [&](Vec3 oo, Vec3 dd) {
    const float a = Dot(dd, dd), b = 2.0f * Dot(oo, dd), c = Dot(oo, oo) - 1.0f;
    if (a < 1e-12f) return c <= 0.0f;
    const float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f) return false;
    const float root = std::sqrt(disc);
    t0 = std::max(t0, (-b - root) / (2.0f * a));
    t1 = std::min(t1, (-b + root) / (2.0f * a));
    return t0 <= t1;
  };
  switch (shape) {
    case LightBlocker::Shape::Box: return slab(o.x, d.x) && slab(o.y, d.y) && slab(o.z, d.z);
    case LightBlocker::Shape::Sphere: return round(o, d);
    case LightBlocker::Shape::Cylinder: return slab(o.y, d.y) && round({o.x, 0, o.z}, {d.x, 0, d.z});
    case LightBlocker::Shape::Plane: {
      if (std::fabs(d.z) < 1e-12f) return false;
      t0 = t1 = -o.z / d.z;
      const Vec3 p = o + d * t0;
      return std::fabs(p.x) <= 1.0f && std::fabs(p.y) <= 1.0f;
    }
  }
  return false;
}

// 0 at the shape's edge (|x| = 1), 1 from `share` of the half size inwards.
float Edge(float x, float share) {
  if (share <= 0.0f) return 1.0f;
  return Smooth(std::clamp((1.0f - std::fabs(x)) / share, 0.0f, 1.0f));
}

}  // namespace

Vec3 BlockerPasses(const LightBlocker& blocker, Vec3 from, Vec3 direction, float t_max) {
  const Vec3 all{1, 1, 1};
  if (blocker.density <= 0.0f) return all;
  // The path in the shape's space, scaled so that the shape spans -1 .. 1.
  const Vec3 o = TransformPoint(blocker.to_shape, from) * (1.0f / kHalfSize);
  const Vec3 d = TransformVector(blocker.to_shape, direction) * (1.0f / kHalfSize);
  float t0 = 0, t1 = 0;
  if (!Inside(blocker.shape, o, d, t0, t1)) return all;
  t0 = std::max(t0, 0.0f);
  t1 = std::min(t1, t_max);
  if (t0 > t1) return all;
  // The blocker acts by the middle of the path's passage through it.
  const Vec3 m = o + d * (0.5f * (t0 + t1));
  float strength = std::min(blocker.density, 1.0f) * Edge(m.x, blocker.width_edge) * Edge(m.y, blocker.height_edge);
  if (blocker.ramp > 0.0f)
    strength *= std::clamp((Component(m, blocker.axis) + 1.0f) / (2.0f * blocker.ramp), 0.0f, 1.0f);
  return all * (1.0f - strength) + blocker.color * strength;
}

}  // namespace ox::raycast
