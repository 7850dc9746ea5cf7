#pragma once
// Colour maths shared by the shading rules and the imagers: colour models, linear sRGB to
// CIE XYZ and back, and the colour of a black body.
#include "raycast/raycast_math.h"

namespace ox::render::colour {

using raycast::Vec3;
using raycast::XyzToRgb;

Vec3 RgbToHsv(Vec3 c);
Vec3 HsvToRgb(Vec3 hsv);
// Turns the hue by `turns` (1: a full turn).
Vec3 HueRotate(Vec3 rgb, float turns);
Vec3 HsvToHsl(Vec3 c);
Vec3 HslToHsv(Vec3 c);
// Linear sRGB primaries and D65 white (back: raycast's XyzToRgb).
Vec3 RgbToXyz(Vec3 c);
Vec3 XyzToXyy(Vec3 c);
Vec3 XyyToXyz(Vec3 c);
// The linear colour of a black body at `kelvin` (500 to 40000), unnormalised.
Vec3 Blackbody(float kelvin);

}  // namespace ox::render::colour
