// The node types that depend on the texture coordinates: image, uv_transform, checkerboard
// and the ramps. Coordinates are computed in 32-bit floats.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/viewport/OstrelViewportShader.h"
#include "plugin/viewport/ViewportEvaluation.h"

namespace {

// Built on floor rather than truncation, so negative values wrap upwards: -0.25 gives 0.75.
Float32 Frac(Float32 x) { return x - std::floor(x); }

Float32 Mirror(Float32 x) {
  const Float32 b = x - 2.0f * std::floor(x / 2.0f);
  return b < 1.0f ? b : 2.0f - b;
}

// Both ends count as inside, so exactly 1 is not wrapped to 0. NaN fails both comparisons and also
// counts as inside; ReadPixel turns it away later.
bool Outside(Float32 x) { return x < 0.0f || x > 1.0f; }

void Rotate(Float32& a, Float32& b, Float32 angle, Float32 pivotA, Float32 pivotB) {
  // Both differences are taken before a is overwritten, because b needs the old a. The angle is in
  // radians: a quarter turn about (0.5, 0.5) takes (1, 0.5) to (0.5, 1).
  const Float32 da = a - pivotA, db = b - pivotB;
  const Float32 c = std::cos(angle), s = std::sin(angle);
  a = da * c + pivotA - db * s;
  b = db * c + pivotB + da * s;
}

// The pixel at (s, t) of the record's bitmap, each channel's 8-bit level as `levels` gives
// it; false when it lies outside the bitmap or a coordinate is not finite.
bool ReadPixel(const BaseBitmap& bitmap, const std::array<Float32, 256>& levels, Float32 s, Float32 t,
               Float32 rgb[3]) {
  if (!std::isfinite(s) || !std::isfinite(t)) return false;
  const Int32 width = bitmap.GetBw(), height = bitmap.GetBh();
  // Scaled by width - 1, so s = 1 lands on the last column: with 256 columns 1 gives 255 and 0.5
  // gives 127.5, read as 127.
  const Float32 fx = s * static_cast<Float32>(width - 1);
  // Row 0 is the top of the bitmap while t grows upwards, hence the reversal: t = 1 reads row 0.
  const Float32 fy = (1.0f - t) * static_cast<Float32>(height - 1);
  // Truncation toward zero: anything in (-1, 0) still reads column or row 0.
  if (!(fx > -1.0f && fy > -1.0f && fx < static_cast<Float32>(width) && fy < static_cast<Float32>(height))) return false;
  // The range test above has to come first, since converting a float that does not fit an Int32 is
  // undefined.
  const Int32 x = static_cast<Int32>(fx), y = static_cast<Int32>(fy);
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
  std::uint16_t r = 0, g = 0, b = 0;
  bitmap.GetPixel(x, y, &r, &g, &b);
  // The channels arrive as 16-bit values, and the clamp keeps the index within the 256 entries.
  rgb[0] = levels[std::min<std::uint16_t>(r, 255)];
  rgb[1] = levels[std::min<std::uint16_t>(g, 255)];
  rgb[2] = levels[std::min<std::uint16_t>(b, 255)];
  return true;
}

// WrapCoordinate, inlined where samples are taken.
bool Wrap(Float32& x, Int32 mode) {
  if (!Outside(x)) return true;
  switch (mode) {
    case 0: x = Frac(x); return true;
    // The only mode that reports a miss; the caller decides which colour stands in for it.
    case 1: return false;
    case 2: x = x < 0.0f ? 0.0f : 1.0f; return true;
    case 3: x = Mirror(x); return true;
    // An unknown mode leaves the coordinate out of range and lets the caller go on with it.
    default: return true;
  }
}

}  // namespace

bool WrapCoordinate(Float32& x, Int32 mode) { return Wrap(x, mode); }

Vector EvaluateImage(ViewportEvaluation& ev, const ImageSampler& record) {
  if (ev.shader.GetChannel() == -1 || !record.bitmap) return Vector();
  const Float32 u = static_cast<Float32>(ev.cd->p.x);
  const Float32 w = 1.0f - static_cast<Float32>(ev.cd->p.y);
  // The order is offset, swap, flip, scale, then wrap. With u = 0.2, offset 0.1, a flip and scale
  // 2, s runs 0.3, 0.7, 1.4, and wrap mode 0 makes it 0.4. Since the swap follows the offsets,
  // soffset then acts on t.
  Float32 s = u + record.soffset;
  Float32 t = w + record.toffset;
  if (record.swapSt) std::swap(s, t);
  if (record.sflip) s = 1.0f - s;
  if (record.tflip) t = 1.0f - t;
  s *= record.sscale;
  t *= record.tscale;
  // A miss is plain black: multiply and offset are not evaluated, so offset does not tint the area
  // outside the image.
  if (!Wrap(s, record.swrap) || !Wrap(t, record.twrap)) return Vector();
  Float32 rgb[3];
  if (!ReadPixel(*record.bitmap, record.levels, s, t, rgb)) return Vector();
  Float32 picked[3];
  for (int i = 0; i < 3; ++i) {
    const int channel = record.startChannel + i;
    // Channels past blue read as 1: a start channel of 1 picks green, blue, 1. A start outside 0
    // to 2 gives 1 three times, and the test precedes the index so rgb is not read out of bounds.
    picked[i] = record.startChannel >= 0 && record.startChannel <= 2 && channel <= 2 ? rgb[channel] : 1.0f;
  }
  if (record.singleChannel) picked[1] = picked[2] = picked[0];
  const Vector multiply = EvaluateColorInput(ev, record.multiply);
  const Vector offset = EvaluateColorInput(ev, record.offset);
  return Vector(picked[0] * multiply.x + offset.x, picked[1] * multiply.y + offset.y, picked[2] * multiply.z + offset.z);
}

Vector EvaluateUvTransform(ViewportEvaluation& ev, const UvTransformSampler& record) {
  Float32 su, sv, tu, tv, pfu, pfv, ru, rv, ou, ov, pu, pv;
  // The inputs are evaluated before the sample point is moved, so textures plugged into them see
  // the incoming coordinates.
  EvaluateFloat2Input(ev, record.scaleFrame, su, sv);
  EvaluateFloat2Input(ev, record.translateFrame, tu, tv);
  const Float32 rf = EvaluateFloatInput(ev, record.rotateFrame);
  EvaluateFloat2Input(ev, record.pivotFrame, pfu, pfv);
  EvaluateFloat2Input(ev, record.repeat, ru, rv);
  EvaluateFloat2Input(ev, record.offset, ou, ov);
  const Float32 r = EvaluateFloatInput(ev, record.rotate);
  EvaluateFloat2Input(ev, record.pivot, pu, pv);

  // The scale is a divisor below, so zero is replaced by a tiny value. In wrap mode 1 the frame
  // colour is returned at once; the point is still untouched then and needs no restoring.
  if (su == 0.0f) {
    su = 0.0001f;
    if (record.wrapFrameU == 1) return EvaluateColorInput(ev, record.wrapFrameColor);
  }
  if (sv == 0.0f) {
    sv = 0.0001f;
    if (record.wrapFrameV == 1) return EvaluateColorInput(ev, record.wrapFrameColor);
  }
  const Float32 u = static_cast<Float32>(ev.cd->p.x);
  const Float32 w = 1.0f - static_cast<Float32>(ev.cd->p.y);
  // The sample point as the transform read it, in 32 bits: what the point is left at.
  const auto putPointBack = [&] {
    ev.cd->p.x = u;
    ev.cd->p.y = static_cast<Float32>(1.0f - w);
  };
  Float32 s = u;
  Float32 t = w;
  if (rf <= -0.0001f || rf >= 0.0001f) Rotate(s, t, rf, pfu, pfv);
  // Scales about the frame pivot by dividing: with pivot 0.5, scale 0.5 and no translation, 0.75
  // becomes 1.0. A larger scale therefore enlarges the picture.
  s = (s - tu - pfu) / su + pfu;
  t = (t - tv - pfv) / sv + pfv;
  if ((Outside(s) && record.wrapFrameU == 1) || (Outside(t) && record.wrapFrameV == 1)) {
    // The point has not moved yet, but this narrows it to 32 bits before the frame colour is
    // evaluated, as on the normal way out.
    putPointBack();
    return EvaluateColorInput(ev, record.wrapFrameColor);
  }
  // The results can be ignored: mode 1 is the one that returns false, and it has already returned
  // above for coordinates outside the frame.
  Wrap(s, record.wrapFrameU);
  Wrap(t, record.wrapFrameV);
  s = (s - pu) * ru + pu + ou;
  t = (t - pv) * rv + pv + ov;
  if (r <= -0.0001f || r >= 0.0001f) Rotate(s, t, r, pu, pv);
  // Shifts every second row by half a tile: t = 1.3 is shifted, t = 2.3 is not. This and the
  // mirroring need the whole part of the coordinate, so they must precede Frac.
  if (record.stagger && t - 2.0f * std::floor(t / 2.0f) >= 1.0f) s += 0.5f;
  if (record.mirrorU) s = Mirror(s);
  if (record.mirrorV) t = Mirror(t);
  s = Frac(s);
  t = Frac(t);
  if (record.swapUv) std::swap(s, t);
  if (record.flipU) s = 1.0f - s;
  if (record.flipV) t = 1.0f - t;

  // The passthrough input reads its coordinates from this shared point, so it is moved for that
  // one evaluation and put back for whatever is evaluated next.
  ev.cd->p.x = s;
  ev.cd->p.y = 1.0 - static_cast<Float>(t);
  const Vector color = EvaluateColorInput(ev, record.passthrough);
  putPointBack();
  return color;
}

Vector EvaluateCheckerboard(ViewportEvaluation& ev, const CheckerboardSampler& record) {
  if (ev.shader.GetChannel() == -1) return Vector();
  const Vector32 color1 = EvaluateColorInputFloat3(ev, record.color1);
  const Vector32 color2 = EvaluateColorInputFloat3(ev, record.color2);
  const Float32 uFrequency = EvaluateFloatInput(ev, record.uFrequency);
  const Float32 vFrequency = EvaluateFloatInput(ev, record.vFrequency);
  const Float32 uOffset = EvaluateFloatInput(ev, record.uOffset);
  const Float32 vOffset = EvaluateFloatInput(ev, record.vOffset);
  const Float32 contrast = EvaluateFloatInput(ev, record.contrast);
  const Float32 u = static_cast<Float32>(ev.cd->p.x);
  const Float32 v = static_cast<Float32>(ev.cd->p.y);
  // The factor 2 puts two squares into each period. At u = 0.3, v = 0.6 with frequency 1 and no
  // offset, a is 0 and b is 1; the odd sum picks color2.
  const Float32 a = std::floor(2.0f * (u * uFrequency + uOffset));
  const Float32 b = std::floor(2.0f * (v * vFrequency + vOffset));
  const Float32 sum = a + b;
  // The floor form keeps the parity right for negative sums: -1 gives 1 and so color2.
  Vector32 c = sum - 2.0f * std::floor(sum / 2.0f) < 1.0f ? color1 : color2;
  if (contrast != 1.0f) {
    // Contrast spreads both colours about their mean: for 1 and 0 a contrast of 0.5 gives 0.75 and
    // 0.25, and 0 gives the mean everywhere.
    const Vector32 mean = (color1 + color2) * 0.5f;
    c = (c - mean) * contrast + mean;
  }
  return Vector(c.x, c.y, c.z);
}

namespace {

// The ramp position of the point by the ramp's type.
Float32 RampPosition(ViewportEvaluation& ev, Int32 type, const FloatInput& input) {
  const Float32 u = static_cast<Float32>(ev.cd->p.x);
  const Float32 w = 1.0f - static_cast<Float32>(ev.cd->p.y);
  switch (type) {
    case 1: return u;
    case 2: return w;
    case 3: return (u + w) / 2.0f;
    case 4: {
      // The factor turns the angle into a fraction of a full turn. The position is 0 straight
      // below the centre, 0.25 to the left, 0.5 above and 0.75 to the right; negative results are
      // moved up by one turn.
      Float32 t = -(std::atan2(w - 0.5f, u - 0.5f) * 0.15915494f) - 0.25f;
      return t < 0.0f ? t + 1.0f : t;
    }
    case 5: {
      const Float32 du = u - 0.5f, dw = w - 0.5f;
      // Scaled so that the corners, about 0.7071 from the centre, reach 1; the middle of an edge
      // gives about 0.707.
      return static_cast<Float32>(static_cast<Float>(std::sqrt(du * du + dw * dw)) * 1.4142135623730951);
    }
    // The larger of the two distances makes square rings that reach 1 along the whole border.
    case 6: return 2.0f * std::max(std::fabs(u - 0.5f), std::fabs(w - 0.5f));
    default: return EvaluateFloatInput(ev, input);
  }
}

}  // namespace

Vector EvaluateRampRgb(ViewportEvaluation& ev, const RampRgbSampler& record) {
  if (ev.shader.GetChannel() == -1 || !record.gradient || !record.renderData) return Vector();
  const Float32 t = RampPosition(ev, record.type, record.input);
  const Vector color = record.renderData->CalcGradientPixel(t);
  const ColorProfileConvert* converter = ev.shader.GetColorConverter();
  // Without a converter the gradient's colour is passed on unchanged.
  return converter ? ConvertColor(color, converter) : color;
}

Vector EvaluateRampFloat(ViewportEvaluation& ev, const RampFloatSampler& record) {
  if (ev.shader.GetChannel() == -1 || !record.spline) return Vector();
  // The curve's height at the ramp position becomes a grey value.
  const Float g = record.spline->GetPoint(RampPosition(ev, record.type, record.input)).y;
  return Vector(g, g, g);
}
