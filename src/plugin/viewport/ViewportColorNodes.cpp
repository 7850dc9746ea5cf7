// The colour operators: colour correction, conversion between colour models and the random
// colour. Computed in 32-bit floats.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "plugin/viewport/OstrelViewportShader.h"
#include "plugin/viewport/ViewportEvaluation.h"

namespace {

// ConvertColorModel falls through to its default cases for any other value, so an unlisted model
// number is treated as RGB.
enum ColorModel : Int32 { kRgb = 0, kXyz = 1, kXyY = 2, kHsl = 3, kHsv = 4 };

// Hue (in turns) and the chroma terms shared by HSL and HSV.
inline void HueOf(const Vector32& c, Float32& hue, Float32& max, Float32& min) {
  max = std::max({c.x, c.y, c.z});
  min = std::min({c.x, c.y, c.z});
  const Float32 d = max - min;
  hue = 0.0f;
  // Grey has no hue: it stays 0, and leaving here keeps the divisions below from dividing by zero.
  if (d == 0.0f) return;
  // When two channels tie for the maximum the first test wins: (1, 1, 0) takes this branch and
  // gives 1, a sixth of a turn.
  if (max == c.x) hue = (c.y - c.z) / d;
  else if (max == c.y) hue = (c.z - c.x) / d + 2.0f;
  else hue = (c.x - c.y) / d + 4.0f;
  hue *= 0.16666667f;
  // The red branch goes negative when blue exceeds green: (1, 0, 0.5) gives -0.5, then -0.083, and
  // ends at 0.917.
  if (hue < 0.0f) hue += 1.0f;
}

inline Vector32 RgbToHsl(const Vector32& c) {
  Float32 h, max, min;
  HueOf(c, h, max, min);
  const Float32 d = max - min;
  const Float32 l = (max + min) / 2.0f;
  // The saturation is the chroma divided by the largest chroma this lightness allows. (0.8, 0.4,
  // 0.4) has l = 0.6 and d = 0.4, so s = 0.4 / 0.8 = 0.5. Testing d first also covers black and
  // white, where the divisor is 0.
  return Vector32(h, d == 0.0f ? 0.0f : d / (1.0f - std::fabs(2.0f * l - 1.0f)), l);
}

Vector32 RgbToHsv(const Vector32& c) {
  Float32 h, max, min;
  HueOf(c, h, max, min);
  const Float32 d = max - min;
  // Black has d = 0 as well, so the test prevents 0 / 0.
  return Vector32(h, d == 0.0f ? 0.0f : d / max, max);
}

// Shared by HSL and HSV: chroma is the span between the smallest and the largest channel, and m is
// the smallest one, added to all three at the end.
inline Vector32 HueToRgb(Float32 hue, Float32 chroma, Float32 m) {
  const Float32 h6 = std::fmod(hue, 1.0f) * 6.0f;
  // Folds the six sectors into pairs so that x rises and falls once per pair. Hue 0.25 gives h6 =
  // 1.5 and x = chroma / 2, so the second sector returns (x, chroma, 0) plus m.
  const Float32 hp = h6 > 4.0f ? h6 - 4.0f : h6 > 2.0f ? h6 - 2.0f : h6;
  const Float32 x = chroma * (1.0f - std::fabs(hp - 1.0f));
  Vector32 c;
  if (h6 < 1.0f) c = Vector32(chroma, x, 0.0f);
  else if (h6 < 2.0f) c = Vector32(x, chroma, 0.0f);
  else if (h6 < 3.0f) c = Vector32(0.0f, chroma, x);
  else if (h6 < 4.0f) c = Vector32(0.0f, x, chroma);
  else if (h6 < 5.0f) c = Vector32(x, 0.0f, chroma);
  else c = Vector32(chroma, 0.0f, x);
  return c + Vector32(m, m, m);
}

inline Vector32 HslToRgb(const Vector32& hsl) {
  // EvaluateColorCorrect multiplies the saturation without a limit, so the limit is applied here:
  // 0.6 doubled to 1.2 counts as 1.
  const Float32 s = std::clamp(hsl.y, 0.0f, 1.0f);
  const Float32 chroma = (1.0f - std::fabs(2.0f * hsl.z - 1.0f)) * s;
  // Half the chroma lies on each side of the lightness: l = 0.6 and s = 0.5 give chroma 0.4 and m
  // = 0.4, so the channels run from 0.4 to 0.8.
  return HueToRgb(hsl.x, chroma, hsl.z - chroma / 2.0f);
}

Vector32 HsvToRgb(const Vector32& hsv) {
  const Float32 s = std::clamp(hsv.y, 0.0f, 1.0f);
  const Float32 chroma = hsv.z * s;
  // Here the value is the largest channel, so the whole chroma is taken off to find the smallest.
  return HueToRgb(hsv.x, chroma, hsv.z - chroma);
}

Vector32 RgbToXyz(const Vector32& c) {
  return Vector32((0.49f * c.x + 0.31f * c.y + 0.2f * c.z) / 0.17697f,
                  (0.17697f * c.x + 0.8124f * c.y + 0.01063f * c.z) / 0.17697f, (0.01f * c.y + 0.99f * c.z) / 0.17697f);
}

Vector32 XyzToRgb(const Vector32& c) {
  return Vector32(2.2878387f * c.x - 0.83336776f * c.y - 0.45447084f * c.z,
                  -0.51395196f * c.x + 1.4246124f * c.y + 0.08933955f * c.z,
                  0.0071611116f * c.x - 0.016422877f * c.y + 1.0092618f * c.z);
}

Vector32 XyzToXyY(const Vector32& c) {
  const Float32 sum = c.x + c.y + c.z;
  // The test keeps a black or negative sum out of the division; such a colour gives the zero
  // vector.
  return sum > 0.00001f ? Vector32(c.x / sum, c.y / sum, c.y) : Vector32();
}

Vector32 XyYToXyz(const Vector32& c) {
  return Vector32(c.x * c.z / c.y, c.z, (1.0f - c.x - c.y) * c.z / c.y);
}

Vector Wide(const Vector32& c) { return Vector(c.x, c.y, c.z); }

// The random generator's operations on 32-bit unsigned integers.
std::uint32_t Mix(std::uint32_t n) { return (n * 0xA5A573A5u) ^ 0x5A5A5A5Au; }
// Unsigned arithmetic wraps modulo 2^32, which the generator relies on; signed overflow would be
// undefined.
std::uint32_t Step(std::uint32_t n) { return n * 1664525u + 1013904223u; }
// Puts the low 23 bits into the mantissa of a float in [1, 2) and subtracts 1, which gives [0, 1).
// The upper nine bits are dropped: 0x00400000 becomes 1.5 and returns 0.5.
Float32 Unit(std::uint32_t n) {
  const std::uint32_t bits = (n & 0x007FFFFFu) | 0x3F800000u;
  Float32 f;
  std::memcpy(&f, &bits, sizeof f);
  return f - 1.0f;
}
// Copies the bit pattern rather than converting the value, so floats that differ by the smallest
// step still give different integers.
std::uint32_t Bits(Float32 f) {
  std::uint32_t n;
  std::memcpy(&n, &f, sizeof n);
  return n;
}

}  // namespace

// XYZ and xyY convert into each other directly; other pairs meet in RGB, which the first switch
// enters and the second leaves. Equal models return the colour untouched, with no rounding.
Vector32 ConvertColorModel(const Vector32& color, Int32 from, Int32 to) {
  if (from == to) return color;
  if (from == kXyz && to == kXyY) return XyzToXyY(color);
  if (from == kXyY && to == kXyz) return XyYToXyz(color);
  Vector32 rgb = color;
  switch (from) {
    case kHsl: rgb = HslToRgb(color); break;
    case kHsv: rgb = HsvToRgb(color); break;
    case kXyY: rgb = XyzToRgb(XyYToXyz(color)); break;
    case kXyz: rgb = XyzToRgb(color); break;
    default: break;
  }
  switch (to) {
    case kHsl: return RgbToHsl(rgb);
    case kHsv: return RgbToHsv(rgb);
    case kXyz: return RgbToXyz(rgb);
    case kXyY: return XyzToXyY(RgbToXyz(rgb));
    default: return rgb;
  }
}

Vector EvaluateColorConvert(ViewportEvaluation& ev, const ColorConvertSampler& record) {
  if (ev.shader.GetChannel() == -1) return Vector();
  return Wide(ConvertColorModel(EvaluateColorInputFloat3(ev, record.input), record.from, record.to));
}

// The steps run in a fixed order, each on the result of the one before: gamma, hue and saturation,
// contrast, exposure, multiply, add, mask. Reordering them changes the picture. A step at its
// neutral value is skipped.
Vector EvaluateColorCorrect(ViewportEvaluation& ev, const ColorCorrectSampler& record) {
  const Vector32 input = EvaluateColorInputFloat3(ev, record.input);
  const Float32 mask = EvaluateFloatInput(ev, record.mask);
  // Tested before the other inputs are read, so a masked-out point does not evaluate the networks
  // linked to them.
  if (mask <= 0.0f) return Wide(input);
  const Float32 hueShift = EvaluateFloatInput(ev, record.hueShift);
  const Float32 saturation = EvaluateFloatInput(ev, record.saturation);
  const Vector32 add = EvaluateColorInputFloat3(ev, record.add);
  const Float32 contrast = EvaluateFloatInput(ev, record.contrast);
  const Float32 exposure = EvaluateFloatInput(ev, record.exposure);
  const Vector32 multiply = EvaluateColorInputFloat3(ev, record.multiply);
  const Float32 gamma = EvaluateFloatInput(ev, record.gamma);
  Vector32 c = input;
  if (gamma != 1.0f) c = Vector32(std::pow(c.x, 1.0f / gamma), std::pow(c.y, 1.0f / gamma), std::pow(c.z, 1.0f / gamma));
  if (hueShift != 0.0f || saturation != 1.0f) {
    Vector32 hsl = RgbToHsl(c);
    const Float32 h = hsl.x + hueShift;
    // Wraps into one turn for shifts of either sign: 0.1 - 0.3 = -0.2 becomes 0.8. The fmod in
    // HueToRgb would keep the minus sign.
    hsl.x = h - std::floor(h);
    hsl.y *= saturation;
    c = HslToRgb(hsl);
  }
  if (contrast != 1.0f) {
    const Float32 pivot = EvaluateFloatInput(ev, record.contrastPivot);
    // Values move away from the pivot or towards it: 0.7 with pivot 0.5 and contrast 2 gives 0.9.
    c = (c - Vector32(pivot, pivot, pivot)) * contrast + Vector32(pivot, pivot, pivot);
  }
  // Only a linked exposure needs a pow for each sample; an unlinked one uses the factor stored in
  // the record.
  if (exposure != 0.0f) c = c * (record.exposure.link ? std::pow(2.0f, exposure) : record.exposureScale);
  if (multiply != Vector32(1.0f, 1.0f, 1.0f)) c = c * multiply;
  if (add != Vector32(0.0f, 0.0f, 0.0f)) c = c + add;
  // Fades towards the uncorrected input; a mask above 1 acts as 1.
  if (mask < 1.0f) c = c * mask + input * (1.0f - mask);
  return Wide(c);
}

Vector EvaluateRandom(ViewportEvaluation& ev, const RandomSampler& record) {
  if (ev.shader.GetChannel() == -1) return Vector();
  const std::uint32_t seed = static_cast<std::uint32_t>(EvaluateIntInput(ev, record.seed));
  std::uint32_t n = 0;
  switch (record.mode) {
    case 0:
    case 1: n = static_cast<std::uint32_t>(EvaluateIntInput(ev, record.inputInt)) + seed; break;
    case 2:
    case 3: n = Bits(EvaluateFloatInput(ev, record.inputFloat) * 0.4567f) + seed; break;
    case 4:
    case 5: {
      const Vector32 c = EvaluateColorInputFloat3(ev, record.inputColor);
      // Each component is hashed together with the result of the previous one, so swapping two
      // components generally changes the outcome.
      const Float32 e1 = Unit(Step(Mix(Bits(0.4567f * c.x)))) + 1.5678f * c.y;
      const Float32 e2 = Unit(Step(Mix(Bits(e1)))) + 2.1234f * c.z;
      const Float32 e3 = Unit(Step(Mix(Bits(e2))));
      n = Bits(e3) + seed;
      break;
    }
    default: return Vector();
  }
  const std::uint32_t a = Step(Mix(n));
  // Odd modes repeat one number as grey; even modes take three successive numbers of the
  // generator. Modes outside 0 to 5 have already returned black.
  if (record.mode % 2 == 1) return Vector(Unit(a), Unit(a), Unit(a));
  return Vector(Unit(a), Unit(Step(a)), Unit(Step(Step(a))));
}
