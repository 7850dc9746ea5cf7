// The sampler records of viewport shading: one per node of a sampled network, filled once
// when the viewport shader initialises and only read while it samples. An input holds the
// node connected to its port, or (unconnected) the parameter's value.
#pragma once
#include <array>
#include <memory>
#include <set>

#include "c4d.h"
#include "plugin/util/ids/RendererIds.h"

class GvNode;

struct ViewportSampler {
  virtual ~ViewportSampler() = default;
};

struct ViewportEvaluation;
// A node type's formula over its record (chosen once per node when the shader initialises).
using ViewportFormula = Vector (*)(ViewportEvaluation& ev, const ViewportSampler& record);

struct ColorInput {  // a colour kept in 64 bits
  GvNode* link = nullptr;
  Vector value;
};
struct Color32Input {  // a colour kept in 32 bits
  GvNode* link = nullptr;
  Vector32 value;
};
struct Float2Input {
  GvNode* link = nullptr;
  Float32 x = 0.0f, y = 0.0f;
};
struct FloatInput {
  GvNode* link = nullptr;
  Float32 value = 0.0f;
};
struct IntInput {
  GvNode* link = nullptr;
  Int32 value = 0;
};
struct LinkInput {
  GvNode* link = nullptr;
};

struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};
using OwnedBitmap = std::unique_ptr<BaseBitmap, BitmapDeleter>;

struct ImageSampler : ViewportSampler {
  OwnedBitmap bitmap;  // 24-bit copy of the texture, or the red fallback
  bool linear = false;
  // A channel's value by its 8-bit level, with the gamma step when the texture is not linear
  // (pixels are read as 8-bit levels: 256 values, worked out once instead of per sample).
  std::array<Float32, 256> levels{};
  bool singleChannel = false;
  Int32 startChannel = 0;
  Int32 swrap = 0, twrap = 0;
  Float32 sscale = 0.0f, tscale = 0.0f;
  bool sflip = false, tflip = false;
  Float32 soffset = 0.0f, toffset = 0.0f;
  Int32 swapSt = 0;
  ColorInput multiply, offset;
};

struct UvTransformSampler : ViewportSampler {
  Float32 unitFactor = 0.0f;
  Int32 wrapFrameU = 0, wrapFrameV = 0;
  bool mirrorU = false, mirrorV = false, flipU = false, flipV = false, swapUv = false, stagger = false;
  Float2Input scaleFrame, translateFrame;
  FloatInput rotateFrame;  // radians
  Float2Input pivotFrame, repeat, offset;
  FloatInput rotate;  // radians
  Float2Input pivot;
  ColorInput wrapFrameColor, passthrough;
};

inline constexpr int kViewportLayers = 8;

struct LayerRgbaSampler : ViewportSampler {
  std::array<Color32Input, kViewportLayers> input;
  std::array<FloatInput, kViewportLayers> mix;
  std::array<Int32, kViewportLayers> operation{};
  std::array<Int32, kViewportLayers> alphaOperation{};
  std::array<bool, kViewportLayers> enable{};
};

struct LayerShaderSampler : ViewportSampler {
  std::array<Color32Input, kViewportLayers> input;
  std::array<FloatInput, kViewportLayers> mix;
  std::array<bool, kViewportLayers> enable{};
};

struct MixRgbaSampler : ViewportSampler {
  FloatInput mix;
  ColorInput input1, input2;
};

struct MixShaderSampler : ViewportSampler {
  FloatInput mix;
  LinkInput shader1, shader2;
  Int32 mode = 0;
};

struct GradientDataDeleter {
  void operator()(GradientRenderData* data) const { Gradient::FreeRenderData(data); }
};

struct RampRgbSampler : ViewportSampler {
  const Gradient* gradient = nullptr;  // the node's, not owned
  std::unique_ptr<GradientRenderData, GradientDataDeleter> renderData;
  Int32 type = 0;
  FloatInput input;
};

struct RampFloatSampler : ViewportSampler {
  const SplineData* spline = nullptr;  // the node's, not owned
  Int32 type = 0;
  FloatInput input;
};

struct ColorCorrectSampler : ViewportSampler {
  Color32Input input;
  FloatInput mask, hueShift, saturation;
  Color32Input add;
  FloatInput contrast, exposure;
  Color32Input multiply;
  FloatInput gamma, contrastPivot;
  Float32 exposureScale = 1.0f;  // 2^exposure, for an exposure that is not linked
};

struct SurfaceSampler : ViewportSampler {
  ColorInput diffuseColor;
  FloatInput diffuseWeight;
  ColorInput specularColor;
  FloatInput specularWeight;
  ColorInput emissionColor;
  FloatInput emissionWeight;
};

struct ColorSampler : ViewportSampler {
  ColorInput color;
};

struct RangeSampler : ViewportSampler {
  bool smoothstep = false;
  Color32Input input;
  FloatInput inputMin, inputMax, outputMin, outputMax;
};

struct ClampSampler : ViewportSampler {
  Color32Input input;
  FloatInput min, max;
};

struct FloatSampler : ViewportSampler {
  FloatInput value;
};

struct IntSampler : ViewportSampler {
  IntInput value;
};

struct UtilitySampler : ViewportSampler {
  Int32 shadeMode = 0;
  Int32 colorMode = 0;
  ColorInput color;
};

struct BinaryColorSampler : ViewportSampler {
  ColorInput input1, input2;
};

inline constexpr int kViewportSwitchInputs = 20;

struct SwitchSampler : ViewportSampler {
  IntInput index;
  std::array<ColorInput, kViewportSwitchInputs> input;
};

struct ColorConvertSampler : ViewportSampler {
  Int32 from = 0, to = 0;
  Color32Input input;
};

struct CheckerboardSampler : ViewportSampler {
  Color32Input color1, color2;
  FloatInput uFrequency, vFrequency, uOffset, vOffset, contrast;
};

struct MatteSampler : ViewportSampler {
  ColorInput color;
  LinkInput passthrough;
};

struct RandomSampler : ViewportSampler {
  Int32 mode = 0;  // 2 x input type, plus 1 for grayscale
  IntInput seed, inputInt;
  FloatInput inputFloat;
  Color32Input inputColor;
};

struct AlLayerSampler : ViewportSampler {
  FloatInput mix;
  Color32Input layer1, layer2;
};

struct AlLayerColorSampler : ViewportSampler {
  std::array<Color32Input, kViewportLayers> layer;
  std::array<FloatInput, kViewportLayers> alpha;
  std::array<IntInput, kViewportLayers> blend;
};

struct ComplexIorSampler : ViewportSampler {
  Vector color;
};

// A reference node: the referenced material's "shader" root node and its network's nodes.
struct ReferenceSampler : ViewportSampler {
  GvNode* root = nullptr;
  std::set<GvNode*> nodes;
};
