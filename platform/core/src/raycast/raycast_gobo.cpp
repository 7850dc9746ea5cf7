/*
 * Projects a point through a spot light's cone onto a slide and combines the slide's colour with
 * the light's. ThroughGobo asks SlideCoordinates where the point falls, evaluates the slide's
 * network or constant colour there, and then applies the gobo's mode.
 */
#include "raycast_gobo.h"

#include <algorithm>
#include <cmath>

namespace ox::raycast {
namespace {

// One coordinate wrapped into the slide; Black or Off where the wrap leaves no slide.
SlidePlace WrapInto(Gobo::Wrap wrap, float& x) {
  const bool outside = x < 0.0f || x > 1.0f;
  switch (wrap) {
    // Keeps the fractional part: 1.25 becomes 0.25 and -0.25 becomes 0.75.
    case Gobo::Wrap::Periodic: x -= std::floor(x); break;
    case Gobo::Wrap::Black: if (outside) return SlidePlace::Black; break;
    case Gobo::Wrap::Clamp: x = std::clamp(x, 0.0f, 1.0f); break;
    case Gobo::Wrap::Mirror: {
      // The pattern repeats every 2 units and its second half runs backwards: 1.25 becomes 0.75,
      // and -0.25 becomes 0.25.
      const float m = std::fmod(std::fabs(x), 2.0f);
      x = m > 1.0f ? 2.0f - m : m;
      break;
    }
    case Gobo::Wrap::File: break;
    case Gobo::Wrap::Missing: if (outside) return SlidePlace::Off; break;
  }
  return SlidePlace::On;
}

}  // namespace

SlidePlace SlideCoordinates(const Gobo& gobo, const SlideFrame& frame, Vec3 point, float& s, float& t) {
  const Vec3 to_point = point - frame.origin;
  const float depth = Dot(to_point, frame.forward);
  // Written as negated comparisons so that NaN is turned away too, before the divisions below.
  if (!(depth > 0.0f) || !(frame.tan_half > 0.0f)) return SlidePlace::Off;
  const Vec3 up = Cross(frame.right, frame.forward);
  // -1 to 1 across the square the cone fits in.
  const float x = Dot(to_point, frame.right) / (depth * frame.tan_half);
  const float y = Dot(to_point, up) / (depth * frame.tan_half);
  // The slide turns one way, so the point is looked up turned the other.
  const float angle = Radians(gobo.rotate);
  const float c = std::cos(angle), n = std::sin(angle);
  // Maps -1..1 to 0..1 about the middle: x = 0.5 unturned gives 0.75 at scale 1 and 1.0 at scale
  // 2.
  s = 0.5f + 0.5f * (x * c + y * n) * gobo.scale_s + gobo.offset_s;
  t = 0.5f + 0.5f * (y * c - x * n) * gobo.scale_t + gobo.offset_t;
  const SlidePlace across = WrapInto(gobo.wrap_s, s);
  // The result for s decides first; t is then left unwrapped.
  if (across != SlidePlace::On) return across;
  return WrapInto(gobo.wrap_t, t);
}

Vec3 ThroughGobo(const Gobo& gobo, const SlideFrame& frame, Vec3 light, Vec3 point, Vec3 normal) {
  float s = 0, t = 0;
  Vec3 slide;  // black where the wrap leaves none
  switch (SlideCoordinates(gobo, frame, point, s, t)) {
    // Off skips the mode altogether, while Black goes on with a zero slide: Replace then gives
    // black, Add leaves the light as it was.
    case SlidePlace::Off: return light;
    case SlidePlace::Black: break;
    case SlidePlace::On:
      if (gobo.slide) {
        shading::Point at;
        at.P = at.Po = point;
        at.N = normal;
        at.u = s;
        at.v = t;
        at.has_uv = true;
        slide = gobo.slide->Evaluate(at, gobo.result).Rgb();
      } else {
        slide = gobo.color;
      }
      break;
  }
  const float d = std::clamp(gobo.density, 0.0f, 1.0f);
  const Vec3 projected = slide * gobo.power;
  switch (gobo.mode) {
    case Gobo::Mode::Replace: return projected;
    // With light 2, slide 0.5 and d = 0.2 this gives 2 x (0.4 + 0.2) = 1.2.
    case Gobo::Mode::Blend: return light * (slide * (1.0f - d) + Vec3{d, d, d});
    case Gobo::Mode::Add: return light + projected * (1.0f - d);
    case Gobo::Mode::Sub: {
      const Vec3 left = light - projected * (1.0f - d);
      return {std::max(left.x, 0.0f), std::max(left.y, 0.0f), std::max(left.z, 0.0f)};
    }
    case Gobo::Mode::Mix: return projected * (1.0f - d) + light * d;
  }
  return light;
}

}  // namespace ox::raycast
