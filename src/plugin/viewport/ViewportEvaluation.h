// The CPU evaluation of a viewport shader's records at one UV point: every node type is a
// closed formula over its inputs; linked inputs are evaluated anew at the current point.
// u is the point's x, w = 1 - y the renderer's vertical texture coordinate. Reads the
// shader's records only; the one write is uv_transform's temporary change of the caller's
// point, restored before it returns. Allocates nothing.
#pragma once
#include <array>

#include "c4d.h"
#include "plugin/viewport/ViewportSamplers.h"

class GvNode;
class OstrelViewportShader;
struct ViewportNodeInfo;

// One evaluation: the request and the path of nodes being evaluated. A node met again on
// its own path (a connection or reference cycle) and a path deeper than the limit give
// black, so no network can exhaust the sampling thread's stack.
struct ViewportEvaluation {
  static constexpr int kMaxDepth = 128;
  ViewportEvaluation(const OstrelViewportShader& s, ChannelData* c) : shader(s), cd(c) {}
  const OstrelViewportShader& shader;
  ChannelData* cd;
  std::array<const GvNode*, kMaxDepth> path;  // entries below depth only: not cleared per sample
  int depth = 0;
};

// Decides once how sampling evaluates a built node in the shader's channel (its kind and
// formula).
void ResolveNodeEvaluation(ViewportNodeInfo& info, Int32 channel);

Vector EvaluateNode(ViewportEvaluation& ev, GvNode* node);
Vector EvaluatePassThrough(ViewportEvaluation& ev, GvNode* node);

// Float to Int32, saturating; NaN gives 0.
Int32 SaturatingInt32(Float value);

// An input's value: its parameter, or the linked node evaluated at the point (inline, so
// that an unlinked input costs a test and a load).
inline Vector EvaluateColorInput(ViewportEvaluation& ev, const ColorInput& input) {
  return input.link ? EvaluateNode(ev, input.link) : input.value;
}

inline Vector32 EvaluateColorInputFloat3(ViewportEvaluation& ev, const Color32Input& input) {
  if (!input.link) return input.value;
  const Vector c = EvaluateNode(ev, input.link);
  return Vector32(static_cast<Float32>(c.x), static_cast<Float32>(c.y), static_cast<Float32>(c.z));
}

inline Float32 EvaluateFloatInput(ViewportEvaluation& ev, const FloatInput& input) {
  if (!input.link) return input.value;
  const Vector c = EvaluateNode(ev, input.link);
  return static_cast<Float32>((c.x + c.y + c.z) / 3.0);
}

inline Int32 EvaluateIntInput(ViewportEvaluation& ev, const IntInput& input) {
  if (!input.link) return input.value;
  const Vector c = EvaluateNode(ev, input.link);
  return SaturatingInt32((c.x + c.y + c.z) / 3.0);
}

inline void EvaluateFloat2Input(ViewportEvaluation& ev, const Float2Input& input, Float32& x, Float32& y) {
  if (!input.link) {
    x = input.x;
    y = input.y;
    return;
  }
  const Vector c = EvaluateNode(ev, input.link);
  x = static_cast<Float32>(c.x);
  y = static_cast<Float32>(c.y);
}

// Texture and UV nodes.
Vector EvaluateImage(ViewportEvaluation& ev, const ImageSampler& record);
Vector EvaluateUvTransform(ViewportEvaluation& ev, const UvTransformSampler& record);
Vector EvaluateCheckerboard(ViewportEvaluation& ev, const CheckerboardSampler& record);
Vector EvaluateRampRgb(ViewportEvaluation& ev, const RampRgbSampler& record);
Vector EvaluateRampFloat(ViewportEvaluation& ev, const RampFloatSampler& record);
// A coordinate outside [0, 1] by wrap mode (0 periodic, 1 none, 2 clamp, 3 mirror; others
// leave it); false when mode 1 puts the sample outside.
bool WrapCoordinate(Float32& x, Int32 mode);

// Colour operators.
Vector EvaluateColorCorrect(ViewportEvaluation& ev, const ColorCorrectSampler& record);
Vector EvaluateColorConvert(ViewportEvaluation& ev, const ColorConvertSampler& record);
Vector EvaluateRandom(ViewportEvaluation& ev, const RandomSampler& record);
Vector32 ConvertColorModel(const Vector32& color, Int32 from, Int32 to);

// Layer nodes.
struct Rgba32 {
  Float32 r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};
Rgba32 BlendLayer(const Rgba32& below, const Rgba32& layer, Int32 operation, Int32 alphaOperation, Float32 k);
Float32 AlBlend(Float32 a, Float32 b, Int32 mode);
Vector EvaluateLayerRgba(ViewportEvaluation& ev, const LayerRgbaSampler& record);
Vector EvaluateLayerShader(ViewportEvaluation& ev, const LayerShaderSampler& record);
Vector EvaluateAlLayerColor(ViewportEvaluation& ev, const AlLayerColorSampler& record);
