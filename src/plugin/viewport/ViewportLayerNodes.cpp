// The layer nodes: layer_rgba (38 operations with an alpha channel), layer_shader (weights
// only) and alLayerColor (25 blend modes). Blending is done in 32-bit floats.
#include <algorithm>
#include <cmath>

#include "plugin/viewport/OstrelViewportShader.h"
#include "plugin/viewport/ViewportEvaluation.h"

namespace {

// In these functions a is the layer and b what lies below it. The zero test avoids the division; a
// = 0.5 and b = 0.8 give 1 - 0.2 / 0.5 = 0.6.
Float32 Burn(Float32 a, Float32 b) { return a == 0.0f ? 0.0f : std::max(0.0f, 1.0f - (1.0f - b) / a); }
// A layer value of 1 would divide by zero, so it returns 1 directly; a = 0.5 and b = 0.3 give 0.6.
Float32 Dodge(Float32 a, Float32 b) { return a == 1.0f ? 1.0f : std::min(1.0f, b / (1.0f - a)); }
// Same two formulas as HardLight, but chosen by the value below instead of the layer. They meet
// without a step: at b = 0.5 both give a.
Float32 Overlay(Float32 a, Float32 b) { return b < 0.5f ? 2.0f * a * b : 1.0f - 2.0f * (1.0f - a) * (1.0f - b); }
Float32 HardLight(Float32 a, Float32 b) { return a < 0.5f ? 2.0f * a * b : 1.0f - 2.0f * (1.0f - a) * (1.0f - b); }
Float32 LinearLight(Float32 a, Float32 b) {
  // Both halves compute b + 2a - 1. They differ in the limit: the dark half can only fall below 0,
  // the bright half only rise above 1, for inputs in [0, 1].
  return a < 0.5f ? std::max(0.0f, b + 2.0f * a - 1.0f) : std::min(1.0f, b + 2.0f * (a - 0.5f));
}
Float32 VividLight(Float32 a, Float32 b) {
  // The dark half is Burn with 2a, the bright half Dodge with 2a - 1, each with its own test
  // against a zero divisor. a = 0.25 and b = 0.8 give 1 - 0.2 / 0.5 = 0.6.
  if (a < 0.5f) return a == 0.0f ? 0.0f : std::max(0.0f, 1.0f - (1.0f - b) / (2.0f * a));
  return a == 1.0f ? 1.0f : std::min(1.0f, b / (2.0f - 2.0f * a));
}
// The layer only darkens below 0.5 and only brightens from there on: a = 0.3 and b = 0.9 give 0.6,
// while a = 0.3 and b = 0.4 leave 0.4.
Float32 PinLight(Float32 a, Float32 b) { return a < 0.5f ? std::min(2.0f * a, b) : std::max(2.0f * (a - 0.5f), b); }
Float32 HardMix(Float32 a, Float32 b) { return VividLight(a, b) < 0.5f ? 0.0f : 1.0f; }
Float32 SoftLight(Float32 a, Float32 b) {
  // Both halves give exactly b at a = 0.5, so a mid-grey layer changes nothing and there is no
  // step between them.
  return a < 0.5f ? 2.0f * b * a + (1.0f - 2.0f * a) * b * b : (2.0f * a - 1.0f) * std::sqrt(b) + 2.0f * b * (1.0f - a);
}
Float32 Reflect(Float32 a, Float32 b) { return b == 1.0f ? 1.0f : std::min(1.0f, a * a / (1.0f - b)); }
// Reflect with its arguments exchanged, so the test for 1 is on the layer here and on the value
// below there.
Float32 Glow(Float32 a, Float32 b) { return a == 1.0f ? 1.0f : std::min(1.0f, b * b / (1.0f - a)); }
// Equals 1 minus the distance between the two: 0.2 and 0.7 give 0.5.
Float32 Phoenix(Float32 a, Float32 b) { return std::min(a, b) - std::max(a, b) + 1.0f; }

// An operation applied alike to every channel.
template <class Op>
void Each(const Rgba32& a, const Rgba32& b, Op op, Rgba32& f) {
  // The layer is always the first argument; operations such as Burn are not symmetric, so
  // exchanging the two changes the picture.
  f.r = op(a.r, b.r);
  f.g = op(a.g, b.g);
  f.b = op(a.b, b.b);
  f.a = op(a.a, b.a);
}

// f by layer_rgba operation for the operations alike on every channel (layer a, below b):
// the operation is chosen once per layer, not once per channel.
void EachChannel(Int32 operation, const Rgba32& A, const Rgba32& B, Rgba32& f) {
  switch (operation) {
    case 2: return Each(A, B, [](Float32 a, Float32 b) { return (a + b) / 2.0f; }, f);
    case 4: return Each(A, B, Burn, f);
    case 5: return Each(A, B, Dodge, f);
    case 6: return Each(A, B, [](Float32 a, Float32 b) { return std::fabs(b - a); }, f);
    case 9: return Each(A, B, [](Float32 a, Float32 b) { return a + b - 2.0f * a * b; }, f);
    case 12: return Each(A, B, Reflect, f);
    case 13: return Each(A, B, HardLight, f);
    case 14: return Each(A, B, HardMix, f);
    case 17: return Each(A, B, LinearLight, f);
    case 20: return Each(A, B, [](Float32 a, Float32 b) { return std::max(a, b); }, f);
    case 21: return Each(A, B, [](Float32 a, Float32 b) { return std::min(a, b); }, f);
    case 23: return Each(A, B, [](Float32 a, Float32 b) { return a * b; }, f);
    // a = 0.3 and b = 0.9 give 1 - |-0.2| = 0.8.
    case 24: return Each(A, B, [](Float32 a, Float32 b) { return 1.0f - std::fabs(1.0f - a - b); }, f);
    case 27: return Each(A, B, Overlay, f);
    case 28: return Each(A, B, Phoenix, f);
    case 29: return Each(A, B, PinLight, f);
    case 30: return Each(A, B, [](Float32 a, Float32 b) { return std::min(a + b, 1.0f); }, f);
    case 31: return Each(A, B, Glow, f);
    case 32: return Each(A, B, [](Float32 a, Float32 b) { return 1.0f - (1.0f - a) * (1.0f - b); }, f);
    case 33: return Each(A, B, SoftLight, f);
    case 37: return Each(A, B, VividLight, f);
    // An operation number without a case, 0 included, shows the layer itself.
    default: f = A; return;
  }
}

// BlendLayer in place: the result stays in memory as four floats between layers (an Rgba32
// returned by value comes back in two registers, whose halves the next layer reloads with
// a stall).
void BlendInto(Rgba32& below, const Rgba32& layer, Int32 operation, Int32 alphaOperation, Float32 k) {
  const Rgba32& A = layer;
  const Rgba32 B = below;
  Rgba32 f;
  // The operations handled here use alpha in the colour channels or treat alpha differently from
  // colour, so they cannot go through EachChannel.
  switch (operation) {
    case 22:
      f = {std::max(B.r - A.r, 0.0f), std::max(B.g - A.g, 0.0f), std::max(B.b - A.b, 0.0f), std::max(B.a - A.a, 1.0f)};
      break;
    case 25: {
      // What lies below survives only where the layer is transparent. EvaluateLayerRgba passes a
      // layer alpha of 1, so there f is black.
      const Float32 keep = 1.0f - A.a;
      f = {keep * B.r, keep * B.g, keep * B.b, keep * B.a};
      break;
    }
    case 26: {
      // The layer adds only where the result so far is transparent: over the initial alpha of 0 it
      // shows in full, over an alpha of 1 not at all.
      const Float32 through = 1.0f - B.a;
      f = {B.r + A.r * through, B.g + A.g * through, B.b + A.b * through, B.a + A.a * through};
      break;
    }
    case 35:
      f = {std::max(A.r + B.r - 1.0f, 0.0f), std::max(A.g + B.g - 1.0f, 0.0f), std::max(A.b + B.b - 1.0f, 0.0f),
           std::max(A.a + B.a - 1.0f, 1.0f)};
      break;
    default: EachChannel(operation, A, B, f); break;
  }
  // The alpha operation replaces only the alpha of f and leaves its colour alone. Operation 1
  // joins the coverages, so 0.5 and 0.5 give 0.75; an unlisted number keeps the alpha computed
  // above.
  Float32 m = f.a;
  switch (alphaOperation) {
    case 1: m = A.a + B.a - A.a * B.a; break;
    case 2: m = B.a; break;
    case 3: m = A.a; break;
    default: break;
  }
  // k fades from the old value to f, alpha included: 0.2 below and f = 0.8 with k = 0.25 give
  // 0.35.
  const Float32 keep = 1.0f - k;
  below.r = B.r * keep + f.r * k;
  below.g = B.g * keep + f.g * k;
  below.b = B.b * keep + f.b * k;
  below.a = B.a * keep + m * k;
}

Vector Wide(Float32 r, Float32 g, Float32 b) { return Vector(r, g, b); }

}  // namespace

// For callers that want a new value: the blend works on a copy, so below stays unchanged.
Rgba32 BlendLayer(const Rgba32& below, const Rgba32& layer, Int32 operation, Int32 alphaOperation, Float32 k) {
  Rgba32 result = below;
  BlendInto(result, layer, operation, alphaOperation, k);
  return result;
}

Float32 AlBlend(Float32 a, Float32 b, Int32 mode) {
  // These mode numbers are not those of layer_rgba: the product is 3 here and 23 in EachChannel.
  // The formulas are shared, so a change to Burn or SoftLight affects both nodes. Mode 0 and
  // unknown modes return the layer.
  switch (mode) {
    case 1: return std::max(a, b);
    case 2: return std::min(a, b);
    case 3: return a * b;
    case 4: return (a + b) / 2.0f;
    case 5:
    case 16: return std::min(a + b, 1.0f);
    case 6: return std::max(b - a, 0.0f);
    case 7: return std::fabs(b - a);
    case 8: return 1.0f - std::fabs(1.0f - a - b);
    case 9: return a + b - 2.0f * a * b;
    case 10: return 1.0f - (1.0f - a) * (1.0f - b);
    case 11: return Overlay(a, b);
    case 12: return SoftLight(a, b);
    case 13: return HardLight(a, b);
    case 14: return Dodge(a, b);
    case 15: return Burn(a, b);
    case 17: return std::max(a + b - 1.0f, 0.0f);
    case 18: return LinearLight(a, b);
    case 19: return VividLight(a, b);
    case 20: return PinLight(a, b);
    case 21: return HardMix(a, b);
    case 22: return Glow(a, b);
    case 23: return Reflect(a, b);
    case 24: return Phoenix(a, b);
    default: return a;
  }
}

Vector EvaluateLayerRgba(ViewportEvaluation& ev, const LayerRgbaSampler& record) {
  // Starts as transparent black, and layers are applied in index order, each over the result of
  // the ones before.
  Rgba32 result;
  for (int i = 0; i < kViewportLayers; ++i) {
    if (!record.enable[i]) continue;
    const Float32 k = EvaluateFloatInput(ev, record.mix[i]);
    // Written as a negated test so that NaN is skipped along with negative weights, before the
    // layer's colour is evaluated.
    if (!(k >= 0.0f)) continue;
    const Vector32 c = EvaluateColorInputFloat3(ev, record.input[i]);
    // The layer's own alpha is fixed at 1, so the alpha operations work on an opaque layer.
    BlendInto(result, Rgba32{c.x, c.y, c.z, 1.0f}, record.operation[i], record.alphaOperation[i], k);
  }
  return Wide(result.r, result.g, result.b);
}

Vector EvaluateLayerShader(ViewportEvaluation& ev, const LayerShaderSampler& record) {
  Float32 weight[kViewportLayers];
  // Every weight is needed before the first colour, because the search below decides which colours
  // are evaluated at all.
  for (int i = 0; i < kViewportLayers; ++i) weight[i] = record.enable[i] ? EvaluateFloatInput(ev, record.mix[i]) : 0.0f;
  int start = 0;
  // Finds the topmost layer that covers everything under it, so hidden layers are not evaluated.
  // Weights 0.5, 1, 0.3 followed by zeros start at index 1. Index 0 needs no test, as it is the
  // start anyway.
  for (int i = kViewportLayers - 1; i >= 1; --i)
    if (weight[i] >= 1.0f) {
      start = i;
      break;
    }
  Vector32 result;
  for (int i = start; i < kViewportLayers; ++i) {
    // Skips disabled layers, whose weight was set to 0, as well as negative and NaN weights.
    if (!(weight[i] > 0.0f)) continue;
    const Vector32 input = EvaluateColorInputFloat3(ev, record.input[i]);
    // A weight of 1 or more replaces the result, so larger weights do not overshoot.
    result = weight[i] >= 1.0f ? input : result * (1.0f - weight[i]) + input * weight[i];
  }
  return Wide(result.x, result.y, result.z);
}

Vector EvaluateAlLayerColor(ViewportEvaluation& ev, const AlLayerColorSampler& record) {
  Vector32 result;
  for (int i = 0; i < kViewportLayers; ++i) {
    const Float32 k = EvaluateFloatInput(ev, record.alpha[i]);
    // This node reads no enable flags: only a negative or NaN alpha skips a layer. An alpha of 0
    // still evaluates the colour and the mode.
    if (!(k >= 0.0f)) continue;
    const Vector32 a = EvaluateColorInputFloat3(ev, record.layer[i]);
    const Int32 mode = EvaluateIntInput(ev, record.blend[i]);
    // The result so far is the lower value and begins as black, so a first layer in mode 3
    // multiplies with 0 and stays black.
    const Vector32 f(AlBlend(a.x, result.x, mode), AlBlend(a.y, result.y, mode), AlBlend(a.z, result.z, mode));
    result = result * (1.0f - k) + f * k;
  }
  return Wide(result.x, result.y, result.z);
}
