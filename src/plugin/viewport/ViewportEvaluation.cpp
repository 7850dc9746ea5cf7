#include "plugin/viewport/ViewportEvaluation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "c4d_graphview.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/viewport/OstrelViewportShader.h"

namespace {

const Vector kNullNodeColor(0.8, 0.8, 0.8);

template <class Record>
const Record& As(const ViewportSampler* record) {
  return *static_cast<const Record*>(record);
}

bool IsSurface(Int32 type) {
  return type == kViewportStandard || type == kViewportStandardSurface || type == kViewportOpenPbrSurface ||
         type == kViewportAlSurface;
}

// Types that give black in channel -1 without reading their inputs.
bool BlackInNoChannel(Int32 type) {
  switch (type) {
    case kViewportImage:
    case kViewportCheckerboard:
    case kViewportRampRgb:
    case kViewportRampFloat:
    case kViewportColorConvert:
    case kViewportRandom:
    case kViewportUtility:
    case kViewportMatte:
    case kViewportAdd:
    case kViewportMultiply:
    case kViewportSubtract:
    case kViewportNegate:
    case kViewportComplement:
    case kViewportClamp:
    case kViewportRange:
    case kViewportSwitchRgba:
    case kViewportSwitchShader:
    case kViewportFlat:
    case kViewportUserDataRgb:
    case kViewportUserDataRgba:
    case kViewportUserDataFloat:
    case kViewportUserDataInt: return true;
    default: return false;
  }
}

Vector Grey(Float value) { return Vector(value, value, value); }

Vector Surface(ViewportEvaluation& ev, const SurfaceSampler& s) {
  const ColorInput* color = nullptr;
  const FloatInput* weight = nullptr;
  switch (ev.shader.GetChannel()) {
    case 0: color = &s.diffuseColor, weight = &s.diffuseWeight; break;
    case 8: color = &s.specularColor, weight = &s.specularWeight; break;
    case 1: color = &s.emissionColor, weight = &s.emissionWeight; break;
    default: return Vector();
  }
  const Vector c = EvaluateColorInput(ev, *color);
  return c * static_cast<Float>(EvaluateFloatInput(ev, *weight));
}

Vector Utility(ViewportEvaluation& ev, const UtilitySampler& s) {
  if (s.shadeMode == 1 && ev.shader.GetChannel() == 1) return Vector();
  const Float32 u = static_cast<Float32>(ev.cd->p.x);
  const Float32 w = 1.0f - static_cast<Float32>(ev.cd->p.y);
  switch (s.colorMode) {
    case 5: return Vector(u, w, ev.cd->p.z);
    case 6: return Grey(u);
    case 7: return Grey(w);
    default: return EvaluateColorInput(ev, s.color);
  }
}

Vector Range(ViewportEvaluation& ev, const RangeSampler& s) {
  const Vector32 input = EvaluateColorInputFloat3(ev, s.input);
  const Float32 inMin = EvaluateFloatInput(ev, s.inputMin);
  const Float32 inMax = EvaluateFloatInput(ev, s.inputMax);
  const Float32 outMin = EvaluateFloatInput(ev, s.outputMin);
  const Float32 outMax = EvaluateFloatInput(ev, s.outputMax);
  auto map = [&](Float32 c) {
    Float32 t = (c - inMin) / (inMax - inMin);
    if (s.smoothstep) t = t >= 1.0f ? 1.0f : t < 0.0f ? 0.0f : t * t * (3.0f - 2.0f * t);
    return t * (outMax - outMin) + outMin;
  };
  return Vector(map(input.x), map(input.y), map(input.z));
}

Vector Clamp(ViewportEvaluation& ev, const ClampSampler& s) {
  const Vector32 input = EvaluateColorInputFloat3(ev, s.input);
  const Float32 lo = EvaluateFloatInput(ev, s.min);
  const Float32 hi = EvaluateFloatInput(ev, s.max);
  auto clamp = [&](Float32 c) { return std::max(lo, std::min(c, hi)); };
  return Vector(clamp(input.x), clamp(input.y), clamp(input.z));
}

Vector Switch(ViewportEvaluation& ev, const SwitchSampler& s) {
  const Int32 index = std::clamp(EvaluateIntInput(ev, s.index), 0, kViewportSwitchInputs - 1);
  return EvaluateColorInput(ev, s.input[index]);
}

Vector MixRgba(ViewportEvaluation& ev, const MixRgbaSampler& s) {
  const Float32 m = EvaluateFloatInput(ev, s.mix);
  if (m <= 0.0f) return EvaluateColorInput(ev, s.input1);
  if (m >= 1.0f) return EvaluateColorInput(ev, s.input2);
  const Vector a = EvaluateColorInput(ev, s.input1);
  const Vector b = EvaluateColorInput(ev, s.input2);
  return a * (1.0 - m) + b * static_cast<Float>(m);
}

Vector LinkColor(ViewportEvaluation& ev, const LinkInput& input) {
  return input.link ? EvaluateNode(ev, input.link) : Vector();
}

Vector MixShader(ViewportEvaluation& ev, const MixShaderSampler& s) {
  const Float32 m = EvaluateFloatInput(ev, s.mix);
  if (m <= 0.0f) return LinkColor(ev, s.shader1);
  if (m >= 1.0f) return LinkColor(ev, s.shader2);
  const Vector a = LinkColor(ev, s.shader1);
  const Vector b = LinkColor(ev, s.shader2);
  return s.mode == 0 ? a * (1.0 - m) + b * static_cast<Float>(m) : a + b;
}

Vector AlLayer(ViewportEvaluation& ev, const AlLayerSampler& s) {
  const Float32 m = EvaluateFloatInput(ev, s.mix);
  auto wide = [](const Vector32& c) { return Vector(c.x, c.y, c.z); };
  if (m <= 0.0f) return wide(EvaluateColorInputFloat3(ev, s.layer1));
  if (m >= 1.0f) return wide(EvaluateColorInputFloat3(ev, s.layer2));
  const Vector32 a = EvaluateColorInputFloat3(ev, s.layer1);
  const Vector32 b = EvaluateColorInputFloat3(ev, s.layer2);
  return wide(a * (1.0f - m) + b * m);
}

Vector Matte(ViewportEvaluation& ev, const MatteSampler& s) {
  const Int32 channel = ev.shader.GetChannel();
  return channel == 0 || channel == 1 ? EvaluateColorInput(ev, s.color) : LinkColor(ev, s.passthrough);
}

Vector EvaluateRecord(ViewportEvaluation& ev, const ViewportSampler* record, Int32 type) {
  if (!record) return Vector();
  switch (type) {
    case kViewportStandard:
    case kViewportStandardSurface:
    case kViewportOpenPbrSurface:
    case kViewportAlSurface: return Surface(ev, As<SurfaceSampler>(record));
    case kViewportMatte: return Matte(ev, As<MatteSampler>(record));
    case kViewportUtility: return Utility(ev, As<UtilitySampler>(record));
    case kViewportFlat:
    case kViewportUserDataRgb:
    case kViewportUserDataRgba: return EvaluateColorInput(ev, As<ColorSampler>(record).color);
    case kViewportUserDataFloat: return Grey(EvaluateFloatInput(ev, As<FloatSampler>(record).value));
    case kViewportUserDataInt:
      return Grey(static_cast<Float32>(EvaluateIntInput(ev, As<IntSampler>(record).value)));
    case kViewportComplement: return Vector(1.0, 1.0, 1.0) - EvaluateColorInput(ev, As<ColorSampler>(record).color);
    case kViewportNegate: return -EvaluateColorInput(ev, As<ColorSampler>(record).color);
    case kViewportAdd:
    case kViewportMultiply:
    case kViewportSubtract: {
      const auto& s = As<BinaryColorSampler>(record);
      const Vector a = EvaluateColorInput(ev, s.input1);
      const Vector b = EvaluateColorInput(ev, s.input2);
      if (type == kViewportAdd) return a + b;
      if (type == kViewportSubtract) return a - b;
      return Vector(a.x * b.x, a.y * b.y, a.z * b.z);
    }
    case kViewportClamp: return Clamp(ev, As<ClampSampler>(record));
    case kViewportRange: return Range(ev, As<RangeSampler>(record));
    case kViewportSwitchRgba:
    case kViewportSwitchShader: return Switch(ev, As<SwitchSampler>(record));
    case kViewportMixRgba: return MixRgba(ev, As<MixRgbaSampler>(record));
    case kViewportMixShader: return MixShader(ev, As<MixShaderSampler>(record));
    case kViewportAlLayer: return AlLayer(ev, As<AlLayerSampler>(record));
    case kViewportComplexIor: return As<ComplexIorSampler>(record).color;
    case kViewportImage: return EvaluateImage(ev, As<ImageSampler>(record));
    case kViewportUvTransform: return EvaluateUvTransform(ev, As<UvTransformSampler>(record));
    case kViewportCheckerboard: return EvaluateCheckerboard(ev, As<CheckerboardSampler>(record));
    case kViewportRampRgb: return EvaluateRampRgb(ev, As<RampRgbSampler>(record));
    case kViewportRampFloat: return EvaluateRampFloat(ev, As<RampFloatSampler>(record));
    case kViewportColorCorrect: return EvaluateColorCorrect(ev, As<ColorCorrectSampler>(record));
    case kViewportColorConvert: return EvaluateColorConvert(ev, As<ColorConvertSampler>(record));
    case kViewportRandom: return EvaluateRandom(ev, As<RandomSampler>(record));
    case kViewportLayerRgba: return EvaluateLayerRgba(ev, As<LayerRgbaSampler>(record));
    case kViewportLayerShader: return EvaluateLayerShader(ev, As<LayerShaderSampler>(record));
    case kViewportAlLayerColor: return EvaluateAlLayerColor(ev, As<AlLayerColorSampler>(record));
    default: return Vector();
  }
}

bool HasFormula(Int32 type) {
  switch (type) {
    case kViewportImage:
    case kViewportUvTransform:
    case kViewportLayerRgba:
    case kViewportLayerShader:
    case kViewportMixRgba:
    case kViewportMixShader:
    case kViewportRampRgb:
    case kViewportRampFloat:
    case kViewportColorCorrect:
    case kViewportStandard:
    case kViewportStandardSurface:
    case kViewportOpenPbrSurface:
    case kViewportAlSurface:
    case kViewportFlat:
    case kViewportComplement:
    case kViewportNegate:
    case kViewportUserDataRgb:
    case kViewportUserDataRgba:
    case kViewportRange:
    case kViewportClamp:
    case kViewportUserDataFloat:
    case kViewportUserDataInt:
    case kViewportUtility:
    case kViewportAdd:
    case kViewportMultiply:
    case kViewportSubtract:
    case kViewportSwitchRgba:
    case kViewportSwitchShader:
    case kViewportColorConvert:
    case kViewportCheckerboard:
    case kViewportMatte:
    case kViewportRandom:
    case kViewportAlLayer:
    case kViewportAlLayerColor:
    case kViewportComplexIor: return true;
    default: return false;
  }
}

Vector EvaluateKnownNode(ViewportEvaluation& ev, GvNode* node) {
  const ViewportNodeInfo* info = ev.shader.FindNodeInfo(node);
  if (!info) return EvaluatePassThrough(ev, node);
  switch (info->operatorId) {
    case ID_REFERENCE_GV_OPERATOR: {
      const auto* reference = static_cast<const ReferenceSampler*>(info->sampler);
      return reference && reference->root ? EvaluateNode(ev, reference->root) : kNullNodeColor;
    }
    case ID_C4D_SHADER_GV_OPERATOR:
      return info->hostShader ? info->hostShader->Sample(ev.cd) : EvaluatePassThrough(ev, node);
    default: break;
  }
  const Int32 type = info->nodeType;
  if (!HasFormula(type)) return EvaluatePassThrough(ev, node);
  const Int32 channel = ev.shader.GetChannel();
  if (channel == -1 && BlackInNoChannel(type)) return Vector();
  if (IsSurface(type) && channel != 0 && channel != 1 && channel != 8) return Vector();
  return EvaluateRecord(ev, info->sampler, type);
}

}  // namespace

Int32 SaturatingInt32(Float value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<Float>(std::numeric_limits<Int32>::max())) return std::numeric_limits<Int32>::max();
  if (value <= static_cast<Float>(std::numeric_limits<Int32>::min())) return std::numeric_limits<Int32>::min();
  return static_cast<Int32>(value);
}

Vector EvaluateNode(ViewportEvaluation& ev, GvNode* node) {
  if (!node) return kNullNodeColor;
  if (ev.depth >= ViewportEvaluation::kMaxDepth) return Vector();
  for (int i = 0; i < ev.depth; ++i)
    if (ev.path[i] == node) return Vector();
  ev.path[ev.depth++] = node;
  const Vector color = EvaluateKnownNode(ev, node);
  --ev.depth;
  return color;
}

Vector EvaluatePassThrough(ViewportEvaluation& ev, GvNode* node) {
  if (!node || node->GetInPortCount() == 0) return Vector();
  const ViewportNodeInfo* info = ev.shader.FindNodeInfo(node);
  GvPort* port = info && info->defaultInputId != 0 ? node->GetInPortFirstMainID(info->defaultInputId) : nullptr;
  if (!port) port = node->GetInPort(0);
  GvNode* source = nullptr;
  GvPort* sourcePort = nullptr;
  if (!port || !port->GetIncomingSource(source, sourcePort) || !source) return Vector();
  return EvaluateNode(ev, source);
}

Vector EvaluateColorInput(ViewportEvaluation& ev, const ColorInput& input) {
  return input.link ? EvaluateNode(ev, input.link) : input.value;
}

Vector32 EvaluateColorInputFloat3(ViewportEvaluation& ev, const Color32Input& input) {
  if (!input.link) return input.value;
  const Vector c = EvaluateNode(ev, input.link);
  return Vector32(static_cast<Float32>(c.x), static_cast<Float32>(c.y), static_cast<Float32>(c.z));
}

Float32 EvaluateFloatInput(ViewportEvaluation& ev, const FloatInput& input) {
  if (!input.link) return input.value;
  const Vector c = EvaluateNode(ev, input.link);
  return static_cast<Float32>((c.x + c.y + c.z) / 3.0);
}

Int32 EvaluateIntInput(ViewportEvaluation& ev, const IntInput& input) {
  if (!input.link) return input.value;
  const Vector c = EvaluateNode(ev, input.link);
  return SaturatingInt32((c.x + c.y + c.z) / 3.0);
}

void EvaluateFloat2Input(ViewportEvaluation& ev, const Float2Input& input, Float32& x, Float32& y) {
  if (!input.link) {
    x = input.x;
    y = input.y;
    return;
  }
  const Vector c = EvaluateNode(ev, input.link);
  x = static_cast<Float32>(c.x);
  y = static_cast<Float32>(c.y);
}
