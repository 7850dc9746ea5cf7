/*
 * Reduces a surface uv to one lookup coordinate and turns such a coordinate into a colour
 * interpolated between the ramp's knots.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "raycast.h"

namespace ox::raycast {

float RampCoordinate(const Ramp& ramp, Uv uv, float input) {
  const float du = uv.u - 0.5f, dv = uv.v - 0.5f;
  switch (ramp.type) {
    case Ramp::Type::V: return uv.v;
    case Ramp::Type::U: return uv.u;
    case Ramp::Type::Diagonal: return 0.5f * (uv.u + uv.v);
    // The angle around the centre, moved from -0.5..0.5 to 0..1; the direction of growing u gives
    // 0.5.
    case Ramp::Type::Radial: return std::atan2(dv, du) / (2.0f * std::numbers::pi_v<float>) + 0.5f;
    // Reaches 1 at the middle of an edge and about 1.41 in the corners, while the box form is 1
    // along the whole border.
    case Ramp::Type::Circular: return 2.0f * std::sqrt(du * du + dv * dv);
    case Ramp::Type::Box: return 2.0f * std::max(std::fabs(du), std::fabs(dv));
    case Ramp::Type::Custom: break;
  }
  return input;
}

namespace {

// Uniform Catmull-Rom through p1 (t = 0) and p2 (t = 1).
Vec3 CatmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 + (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
         0.5f;
}

// Outside the knots the end colours hold. Past these checks x lies strictly between the first and
// last positions, so both i and i + 1 are valid. With knots at 0, 0.5 and 1, x = 0.75 gives i = 1
// and t = 0.5.
Vec3 Interpolate(const Ramp& ramp, float x) {
  const std::size_t count = ramp.positions.size();
  if (count == 0 || ramp.colors.size() != count) return {};
  if (!(x > ramp.positions.front())) return ramp.colors.front();  // also NaN
  if (x >= ramp.positions.back()) return ramp.colors.back();
  // The knot interval [i, i + 1] holding x; positions are sorted.
  const std::size_t i = static_cast<std::size_t>(std::upper_bound(ramp.positions.begin(), ramp.positions.end(), x) -
                                                  ramp.positions.begin()) - 1;
  const float span = ramp.positions[i + 1] - ramp.positions[i];
  const float t = span > 0.0f ? (x - ramp.positions[i]) / span : 1.0f;
  const Vec3 a = ramp.colors[i], b = ramp.colors[i + 1];
  switch (i < ramp.interpolations.size() ? ramp.interpolations[i] : Ramp::kLinear) {
    case Ramp::kConstant: return a;  // the knot's value holds up to the next knot
    // At either end the missing neighbour is replaced by the end knot itself.
    case Ramp::kCatmullRom: return CatmullRom(ramp.colors[i > 0 ? i - 1 : i], a, b, ramp.colors[std::min(i + 2, count - 1)], t);
    case Ramp::kSmooth: {
      const float s = t * t * (3.0f - 2.0f * t);  // flat at both knots
      return a + (b - a) * s;
    }
    default: return a + (b - a) * t;  // linear, and any unknown code
  }
}

}  // namespace

// A component from 0 to 2 spreads that channel as grey; other values return the full colour.
Vec3 EvaluateRampAt(const Ramp& ramp, float x) {
  const Vec3 color = Interpolate(ramp, x);
  if (ramp.component < 0 || ramp.component > 2) return color;
  const float grey = ramp.component == 0 ? color.x : ramp.component == 1 ? color.y : color.z;
  return {grey, grey, grey};
}

}  // namespace ox::raycast
