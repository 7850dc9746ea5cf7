#pragma once
// A "gobo" light filter read into the ray caster's slide: its placement on the cone's square,
// wraps, density and filter mode, and its "slidemap", a constant colour or the network linked
// into it compiled to run at the slide's coordinates.
#include "ox/types.h"
#include "raycast/raycast.h"
#include "shading/render_shading_compiler.h"

namespace ox::render {

// `power` is the light's intensity x 2^exposure, what the slide's colour is projected with.
// False, with one warning, when the slide's network cannot be compiled.
bool ReadGobo(const OtNode* gobo, float power, ShadingContext& context, raycast::Gobo& out);

}  // namespace ox::render
