#pragma once
// Gobos: a slide in front of a spot light. The direction from the light to a point, in the
// light's own space, falls into the slide's (s, t) square over the cone; the slide's colour
// there filters the light that reaches the point.
#include <cstdint>
#include <memory>

#include "raycast_math.h"
#include "render_shading_program.h"

namespace ox::raycast {

// The slide's square over a spot light's cone: the light's place, the direction it shines,
// its own x axis in the world (the slide's s; t is up from it as the light sees it) and the
// tangent of half its cone (the square's half width at distance 1).
struct SlideFrame {
  Vec3 origin;
  Vec3 forward{0, 0, -1};
  Vec3 right{1, 0, 0};
  float tan_half = 1.0f;
};

struct Gobo {
  // Outside the slide's square: repeated, black (no light), held at the edge, mirrored,
  // handed to the slide's own network as it is (its image wraps it as its file says), or
  // no slide there (the light passes unfiltered).
  enum class Wrap { Periodic, Black, Clamp, Mirror, File, Missing };
  // How the slide's colour F acts on the light's colour L, d the density (0 to 1), power the
  // light's intensity x 2^exposure:
  //   replace  F x power                  the slide's colour in place of the light's
  //   blend    L x (F (1 - d) + d)         the slide filters the light; d passes unfiltered
  //   add      L + F x power x (1 - d)
  //   sub      L - F x power x (1 - d)     (no less than black)
  //   mix      F x power (1 - d) + L x d
  enum class Mode { Replace, Blend, Add, Sub, Mix };

  // The slide: a linked network run at (s, t) (its result in register `result`), else the
  // constant `color`.
  std::shared_ptr<const shading::Program> slide;
  uint16_t result = 0;
  Vec3 color{1, 1, 1};
  float rotate = 0.0f;  // degrees, turning the slide counter-clockwise as the light sees it
  float offset_s = 0.0f, offset_t = 0.0f;
  float scale_s = 1.0f, scale_t = 1.0f;
  Wrap wrap_s = Wrap::Clamp, wrap_t = Wrap::Clamp;
  float density = 0.0f;
  Mode mode = Mode::Blend;
  float power = 1.0f;
};

// Where a point falls on the slide: at (s, t), where a black wrap leaves no slide, or off it
// (behind the light, or where a missing wrap leaves no slide).
enum class SlidePlace { On, Black, Off };

// The slide coordinates of `point`: 0 to 1 across the cone's square, (0, 0) at its
// bottom-left as the light sees it; turned, scaled about the square's middle and offset,
// then wrapped as the gobo says.
SlidePlace SlideCoordinates(const Gobo& gobo, const SlideFrame& frame, Vec3 point, float& s, float& t);

// The light's colour `light` past the gobo at the shading point `point` (with its normal).
Vec3 ThroughGobo(const Gobo& gobo, const SlideFrame& frame, Vec3 light, Vec3 point, Vec3 normal);

}  // namespace ox::raycast
