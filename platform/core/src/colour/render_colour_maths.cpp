/*
 * Converts single colours between models with small functions that keep no state and can be called
 * in any order. HueRotate goes through HSV and back, and Blackbody sums a spectrum in XYZ before
 * turning it into RGB. Hue is a fraction of a full turn, and divisions that could meet zero have a
 * fallback value.
 */
#include "render_colour_maths.h"

#include <algorithm>
#include <cmath>

namespace ox::render::colour {

Vec3 RgbToHsv(Vec3 c) {
  const float hi = std::max({c.x, c.y, c.z}), lo = std::min({c.x, c.y, c.z}), d = hi - lo;
  float h = 0;
  if (d > 0) {
    // Adding 6 before fmod keeps the hue positive: (1, 0, 0.5) gives -0.5 + 6 = 5.5, a hue of
    // about 0.917.
    if (hi == c.x) h = std::fmod((c.y - c.z) / d + 6.0f, 6.0f);
    else if (hi == c.y) h = (c.z - c.x) / d + 2.0f;
    else h = (c.x - c.y) / d + 4.0f;
  }
  return {h / 6.0f, hi > 0 ? d / hi : 0.0f, hi};
}
Vec3 HsvToRgb(Vec3 hsv) {
  // Only the fraction of the hue counts, so HueRotate may pass values outside 0 to 1: -0.25 acts
  // as 0.75.
  const float h = (hsv.x - std::floor(hsv.x)) * 6.0f, s = hsv.y, v = hsv.z;
  const float f = h - std::floor(h), p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  // A tiny negative hue can round up to exactly 6 here; the remainder sends it back to the red
  // sector.
  switch (static_cast<int>(h) % 6) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
  }
}
Vec3 HueRotate(Vec3 rgb, float turns) {
  Vec3 hsv = RgbToHsv(rgb);
  hsv.x += turns;
  return HsvToRgb(hsv);
}
Vec3 HsvToHsl(Vec3 c) {
  const float l = c.z * (1 - c.y / 2);
  // At lightness 0 or 1 the divisor would be zero, so the saturation is set to 0.
  return {c.x, (l > 0 && l < 1) ? (c.z - l) / std::min(l, 1 - l) : 0.0f, l};
}
Vec3 HslToHsv(Vec3 c) {
  const float v = c.z + c.y * std::min(c.z, 1 - c.z);
  return {c.x, v > 0 ? 2 * (1 - c.z / v) : 0.0f, v};
}
Vec3 RgbToXyz(Vec3 c) {
  return {0.4124f * c.x + 0.3576f * c.y + 0.1805f * c.z, 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z,
          0.0193f * c.x + 0.1192f * c.y + 0.9505f * c.z};
}
Vec3 XyzToXyy(Vec3 c) {
  const float sum = c.x + c.y + c.z;
  // Black has no chromaticity; it gets that of the D65 white, with luminance 0.
  return sum > 0 ? Vec3{c.x / sum, c.y / sum, c.y} : Vec3{0.3127f, 0.3290f, 0};
}
Vec3 XyyToXyz(Vec3 c) { return c.y > 0 ? Vec3{c.x * c.z / c.y, c.z, (1 - c.x - c.y) * c.z / c.y} : Vec3{}; }

// The colour of a black body at `kelvin`, from Planck's law over the visible range seen
// through the CIE colour matching functions (their usual Gaussian fit).
Vec3 Blackbody(float kelvin) {
  kelvin = std::clamp(kelvin, 500.0f, 40000.0f);
  Vec3 xyz;
  // Samples 81 wavelengths, 5 nm apart.
  for (float nm = 380.0f; nm <= 780.0f; nm += 5.0f) {
    const double lambda = nm * 1e-9;
    const double planck = 3.74183e-16 / (std::pow(lambda, 5) * (std::exp(1.4388e-2 / (lambda * kelvin)) - 1.0));
    const auto g = [nm](float mu, float s1, float s2) {
      const float t = (nm - mu) / (nm < mu ? s1 : s2);
      return std::exp(-0.5f * t * t);
    };
    const float x = 1.056f * g(599.8f, 37.9f, 31.0f) + 0.362f * g(442.0f, 16.0f, 26.7f) - 0.065f * g(501.1f, 20.4f, 26.2f);
    const float y = 0.821f * g(568.8f, 46.9f, 40.5f) + 0.286f * g(530.9f, 16.3f, 31.1f);
    const float z = 1.217f * g(437.0f, 11.8f, 36.0f) + 0.681f * g(459.0f, 26.0f, 13.8f);
    xyz += Vec3{x, y, z} * static_cast<float>(planck);
  }
  return XyzToRgb(xyz);
}
}  // namespace ox::render::colour
