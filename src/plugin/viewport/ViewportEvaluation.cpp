/*
 * Chooses a formula for each node type once and then runs it for every sample.
 * ResolveNodeEvaluation stores the kind and formula in the node's ViewportNodeInfo and must run
 * before the node is sampled, because the formula pointer is called without a null test.
 * EvaluateNode guards the path, then EvaluateKnownNode looks up that info and acts on its kind.
 * Formulas read their inputs through helpers that call EvaluateNode again for linked nodes, so
 * control recurses towards the sources. The recursion shares one ViewportEvaluation, whose depth
 * must be the same after a call as before it.
 */
#include "plugin/viewport/ViewportEvaluation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "c4d_graphview.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/viewport/OstrelViewportShader.h"

namespace {

// Stands in for a node that is not there: a null node or a reference without a root.
const Vector kNullNodeColor(0.8, 0.8, 0.8);

template <class Record>
const Record& As(const ViewportSampler* record) {
  return *static_cast<const Record*>(record);
}

// These are the types FormulaOf sends to Surface. Keep the two lists equal, since
// ResolveNodeEvaluation uses this one to turn surfaces black in channels they do not serve.
bool IsSurface(Int32 type) {
  return type == EntryIds::kStandard || type == EntryIds::kStandardSurface || type == EntryIds::kOpenPbrSurface ||
         type == EntryIds::kAlSurface;
}

// Types that give black in channel -1 without reading their inputs.
bool BlackInNoChannel(Int32 type) {
  // A type with a formula that is not listed, such as kMixRgba or kColorCorrect, is still
  // evaluated in channel -1. Surfaces need no entry, because ResolveNodeEvaluation has a channel
  // test of its own for them.
  switch (type) {
    case EntryIds::kImage:
    case EntryIds::kCheckerboard:
    case EntryIds::kRampRgb:
    case EntryIds::kRampFloat:
    case EntryIds::kColorConvert:
    case EntryIds::kRandom:
    case EntryIds::kUtility:
    case EntryIds::kMatte:
    case EntryIds::kAdd:
    case EntryIds::kMultiply:
    case EntryIds::kSubtract:
    case EntryIds::kNegate:
    case EntryIds::kComplement:
    case EntryIds::kClamp:
    case EntryIds::kRange:
    case EntryIds::kSwitchRgba:
    case EntryIds::kSwitchShader:
    case EntryIds::kFlat:
    case EntryIds::kUserDataRgb:
    case EntryIds::kUserDataRgba:
    case EntryIds::kUserDataFloat:
    case EntryIds::kUserDataInt: return true;
    default: return false;
  }
}

Vector Grey(Float value) { return Vector(value, value, value); }

// Picks the colour and weight of the current channel before evaluating anything, so networks
// linked to the other channels' inputs are not run. The channel numbers must match the surface
// test in ResolveNodeEvaluation.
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
  // Modes 5 to 7 show the coordinates themselves and do not read the colour input.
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
    // Input 0.5 in the range 0 to 2 gives t = 0.25, which an output range of 10 to 20 maps to
    // 12.5.
    Float32 t = (c - inMin) / (inMax - inMin);
    // Only smoothstep limits t. Without it, input 3 in the range 0 to 2 gives t = 1.5 and lands
    // beyond the output range; with it, t = 0.25 becomes 0.15625.
    if (s.smoothstep) t = t >= 1.0f ? 1.0f : t < 0.0f ? 0.0f : t * t * (3.0f - 2.0f * t);
    return t * (outMax - outMin) + outMin;
  };
  return Vector(map(input.x), map(input.y), map(input.z));
}

Vector Clamp(ViewportEvaluation& ev, const ClampSampler& s) {
  const Vector32 input = EvaluateColorInputFloat3(ev, s.input);
  const Float32 lo = EvaluateFloatInput(ev, s.min);
  const Float32 hi = EvaluateFloatInput(ev, s.max);
  // Defined even when lo exceeds hi, unlike std::clamp; lo then wins, so limits 0.8 and 0.2 give
  // 0.8.
  auto clamp = [&](Float32 c) { return std::max(lo, std::min(c, hi)); };
  return Vector(clamp(input.x), clamp(input.y), clamp(input.z));
}

Vector Switch(ViewportEvaluation& ev, const SwitchSampler& s) {
  // Keeps the array access in range: -3 selects the first input and too large an index the last.
  // Only the selected input is evaluated.
  const Int32 index = std::clamp(EvaluateIntInput(ev, s.index), 0, kViewportSwitchInputs - 1);
  return EvaluateColorInput(ev, s.input[index]);
}

Vector MixRgba(ViewportEvaluation& ev, const MixRgbaSampler& s) {
  const Float32 m = EvaluateFloatInput(ev, s.mix);
  // At either end one input is enough, so the other network is not evaluated; a mix outside [0, 1]
  // acts as the nearer end.
  if (m <= 0.0f) return EvaluateColorInput(ev, s.input1);
  if (m >= 1.0f) return EvaluateColorInput(ev, s.input2);
  const Vector a = EvaluateColorInput(ev, s.input1);
  const Vector b = EvaluateColorInput(ev, s.input2);
  return a * (1.0 - m) + b * static_cast<Float>(m);
}

// An unlinked shader input is black. Passing its null link to EvaluateNode would give
// kNullNodeColor instead.
Vector LinkColor(ViewportEvaluation& ev, const LinkInput& input) {
  return input.link ? EvaluateNode(ev, input.link) : Vector();
}

Vector MixShader(ViewportEvaluation& ev, const MixShaderSampler& s) {
  const Float32 m = EvaluateFloatInput(ev, s.mix);
  if (m <= 0.0f) return LinkColor(ev, s.shader1);
  if (m >= 1.0f) return LinkColor(ev, s.shader2);
  const Vector a = LinkColor(ev, s.shader1);
  const Vector b = LinkColor(ev, s.shader2);
  // In the other modes both shaders count in full and m does not scale them; it matters only at
  // the ends, where the tests above have already returned a single shader.
  return s.mode == 0 ? a * (1.0 - m) + b * static_cast<Float>(m) : a + b;
}

Vector AlLayer(ViewportEvaluation& ev, const AlLayerSampler& s) {
  const Float32 m = EvaluateFloatInput(ev, s.mix);
  auto wide = [](const Vector32& c) { return Vector(c.x, c.y, c.z); };
  // Goes through 32 bits even at the ends, so a linked colour is rounded the same way whatever the
  // mix.
  if (m <= 0.0f) return wide(EvaluateColorInputFloat3(ev, s.layer1));
  if (m >= 1.0f) return wide(EvaluateColorInputFloat3(ev, s.layer2));
  const Vector32 a = EvaluateColorInputFloat3(ev, s.layer1);
  const Vector32 b = EvaluateColorInputFloat3(ev, s.layer2);
  return wide(a * (1.0f - m) + b * m);
}

Vector Matte(ViewportEvaluation& ev, const MatteSampler& s) {
  const Int32 channel = ev.shader.GetChannel();
  // The colour serves channels 0 and 1; other channels see what is linked to the passthrough, or
  // black. Channel -1 does not get here by way of EvaluateKnownNode, since ResolveNodeEvaluation
  // marks this type black there.
  return channel == 0 || channel == 1 ? EvaluateColorInput(ev, s.color) : LinkColor(ev, s.passthrough);
}

// A formula over a record of its own type.
template <class Record, Vector (*Evaluate)(ViewportEvaluation&, const Record&)>
Vector Over(ViewportEvaluation& ev, const ViewportSampler& record) {
  // The cast is unchecked: the Record named in FormulaOf must be the type the node's sampler was
  // really built as, or the formula reads foreign memory.
  return Evaluate(ev, static_cast<const Record&>(record));
}

Vector FlatColor(ViewportEvaluation& ev, const ColorSampler& s) { return EvaluateColorInput(ev, s.color); }
Vector UserDataFloat(ViewportEvaluation& ev, const FloatSampler& s) { return Grey(EvaluateFloatInput(ev, s.value)); }
Vector UserDataInt(ViewportEvaluation& ev, const IntSampler& s) {
  // Passes through a 32-bit float, so integers beyond 2^24 are rounded: 16777217 shows as
  // 16777216.
  return Grey(static_cast<Float32>(EvaluateIntInput(ev, s.value)));
}
Vector Complement(ViewportEvaluation& ev, const ColorSampler& s) {
  // Not limited: an input of 1.5 gives -0.5.
  return Vector(1.0, 1.0, 1.0) - EvaluateColorInput(ev, s.color);
}
Vector Negate(ViewportEvaluation& ev, const ColorSampler& s) { return -EvaluateColorInput(ev, s.color); }
Vector Add(ViewportEvaluation& ev, const BinaryColorSampler& s) {
  const Vector a = EvaluateColorInput(ev, s.input1);
  const Vector b = EvaluateColorInput(ev, s.input2);
  return a + b;
}
Vector Subtract(ViewportEvaluation& ev, const BinaryColorSampler& s) {
  const Vector a = EvaluateColorInput(ev, s.input1);
  const Vector b = EvaluateColorInput(ev, s.input2);
  return a - b;
}
Vector Multiply(ViewportEvaluation& ev, const BinaryColorSampler& s) {
  const Vector a = EvaluateColorInput(ev, s.input1);
  const Vector b = EvaluateColorInput(ev, s.input2);
  return Vector(a.x * b.x, a.y * b.y, a.z * b.z);
}
// The record already holds the final colour, so neither the point nor any input is read.
Vector ComplexIor(ViewportEvaluation&, const ComplexIorSampler& s) { return s.color; }

// The formula of a node type; null for a type without one.
ViewportFormula FormulaOf(Int32 type) {
  // A new type needs a case here with its matching record, and an entry in BlackInNoChannel if it
  // is to be black in channel -1. A type without a case passes its input through.
  switch (type) {
    case EntryIds::kStandard:
    case EntryIds::kStandardSurface:
    case EntryIds::kOpenPbrSurface:
    case EntryIds::kAlSurface: return Over<SurfaceSampler, Surface>;
    case EntryIds::kMatte: return Over<MatteSampler, Matte>;
    case EntryIds::kUtility: return Over<UtilitySampler, Utility>;
    case EntryIds::kFlat:
    case EntryIds::kUserDataRgb:
    case EntryIds::kUserDataRgba: return Over<ColorSampler, FlatColor>;
    case EntryIds::kUserDataFloat: return Over<FloatSampler, UserDataFloat>;
    case EntryIds::kUserDataInt: return Over<IntSampler, UserDataInt>;
    case EntryIds::kComplement: return Over<ColorSampler, Complement>;
    case EntryIds::kNegate: return Over<ColorSampler, Negate>;
    case EntryIds::kAdd: return Over<BinaryColorSampler, Add>;
    case EntryIds::kMultiply: return Over<BinaryColorSampler, Multiply>;
    case EntryIds::kSubtract: return Over<BinaryColorSampler, Subtract>;
    case EntryIds::kClamp: return Over<ClampSampler, Clamp>;
    case EntryIds::kRange: return Over<RangeSampler, Range>;
    case EntryIds::kSwitchRgba:
    case EntryIds::kSwitchShader: return Over<SwitchSampler, Switch>;
    case EntryIds::kMixRgba: return Over<MixRgbaSampler, MixRgba>;
    case EntryIds::kMixShader: return Over<MixShaderSampler, MixShader>;
    case EntryIds::kAlLayer: return Over<AlLayerSampler, AlLayer>;
    case EntryIds::kComplexIor: return Over<ComplexIorSampler, ComplexIor>;
    case EntryIds::kImage: return Over<ImageSampler, EvaluateImage>;
    case EntryIds::kUvTransform: return Over<UvTransformSampler, EvaluateUvTransform>;
    case EntryIds::kCheckerboard: return Over<CheckerboardSampler, EvaluateCheckerboard>;
    case EntryIds::kRampRgb: return Over<RampRgbSampler, EvaluateRampRgb>;
    case EntryIds::kRampFloat: return Over<RampFloatSampler, EvaluateRampFloat>;
    case EntryIds::kColorCorrect: return Over<ColorCorrectSampler, EvaluateColorCorrect>;
    case EntryIds::kColorConvert: return Over<ColorConvertSampler, EvaluateColorConvert>;
    case EntryIds::kRandom: return Over<RandomSampler, EvaluateRandom>;
    case EntryIds::kLayerRgba: return Over<LayerRgbaSampler, EvaluateLayerRgba>;
    case EntryIds::kLayerShader: return Over<LayerShaderSampler, EvaluateLayerShader>;
    case EntryIds::kAlLayerColor: return Over<AlLayerColorSampler, EvaluateAlLayerColor>;
    default: return nullptr;
  }
}

Vector EvaluateKnownNode(ViewportEvaluation& ev, GvNode* node) {
  const ViewportNodeInfo* info = ev.shader.FindNodeInfo(node);
  // A node the shader has no info for is not an error: it shows what its input shows.
  if (!info) return EvaluatePassThrough(ev, node);
  switch (info->kind) {
    // A node whose sampler is missing gives black. The formula itself is not tested, since
    // ResolveNodeEvaluation sets this kind only with a formula present.
    case ViewportNodeKind::kFormula: return info->sampler ? info->formula(ev, *info->sampler) : Vector();
    case ViewportNodeKind::kBlack: return Vector();
    case ViewportNodeKind::kReference: {
      const auto* reference = static_cast<const ReferenceSampler*>(info->sampler);
      // Continues through EvaluateNode rather than directly, so a reference that leads back to
      // itself is caught by the path test.
      return reference && reference->root ? EvaluateNode(ev, reference->root) : kNullNodeColor;
    }
    case ViewportNodeKind::kHostShader:
      // The host shader samples at the point currently in ev.cd, including any change an enclosing
      // node has made to it.
      return info->hostShader ? info->hostShader->Sample(ev.cd) : EvaluatePassThrough(ev, node);
    case ViewportNodeKind::kPassThrough: break;
  }
  return EvaluatePassThrough(ev, node);
}

}  // namespace

void ResolveNodeEvaluation(ViewportNodeInfo& info, Int32 channel) {
  // Cleared first because the two operator cases below return without setting it; a node resolved
  // again must not keep an old formula.
  info.formula = nullptr;
  switch (info.operatorId) {
    case kReferenceGvOperatorId: info.kind = ViewportNodeKind::kReference; return;
    case ID_C4D_SHADER_GV_OPERATOR: info.kind = ViewportNodeKind::kHostShader; return;
    default: break;
  }
  const Int32 type = info.nodeType;
  info.formula = FormulaOf(type);
  // The order of the tests matters. A type without a formula passes through in every channel, even
  // -1. Next come the black cases: a surface in channel 5 becomes kBlack, in channel 8 it keeps
  // its formula.
  if (!info.formula) info.kind = ViewportNodeKind::kPassThrough;
  else if (channel == -1 && BlackInNoChannel(type)) info.kind = ViewportNodeKind::kBlack;
  else if (IsSurface(type) && channel != 0 && channel != 1 && channel != 8) info.kind = ViewportNodeKind::kBlack;
  else info.kind = ViewportNodeKind::kFormula;
}

// A plain cast of NaN or of a mean outside the Int32 range is undefined: a crash or any value.
Int32 SaturatingInt32(Float value) {
  // NaN must be caught first: it fails both comparisons below and would reach the cast.
  if (std::isnan(value)) return 0;
  if (value >= static_cast<Float>(std::numeric_limits<Int32>::max())) return std::numeric_limits<Int32>::max();
  if (value <= static_cast<Float>(std::numeric_limits<Int32>::min())) return std::numeric_limits<Int32>::min();
  // Rounds towards zero: 2.9 gives 2 and -2.9 gives -2.
  return static_cast<Int32>(value);
}

Vector EvaluateNode(ViewportEvaluation& ev, GvNode* node) {
  if (!node) return kNullNodeColor;
  // Must come before the write to path, whose last valid index is kMaxDepth - 1.
  if (ev.depth >= ViewportEvaluation::kMaxDepth) return Vector();
  // Searches only the nodes now being evaluated. A node reached over two separate branches is not
  // a cycle and is evaluated for each of them.
  for (int i = 0; i < ev.depth; ++i)
    if (ev.path[i] == node) return Vector();
  // The push and the pop below must stay paired. The early returns above come before the push, and
  // a return added between the two would leave a stale entry that turns later visits to this node
  // black.
  ev.path[ev.depth++] = node;
  const Vector color = EvaluateKnownNode(ev, node);
  --ev.depth;
  return color;
}

Vector EvaluatePassThrough(ViewportEvaluation& ev, GvNode* node) {
  if (!node || node->GetInPortCount() == 0) return Vector();
  const ViewportNodeInfo* info = ev.shader.FindNodeInfo(node);
  // A defaultInputId of 0 means no preferred input. That case, and an id whose port the node
  // lacks, fall back to the first port.
  GvPort* port = info && info->defaultInputId != 0 ? node->GetInPortFirstMainID(info->defaultInputId) : nullptr;
  if (!port) port = node->GetInPort(0);
  GvNode* source = nullptr;
  GvPort* sourcePort = nullptr;
  // An unconnected port gives black; the value set on the port itself is not read.
  if (!port || !port->GetIncomingSource(source, sourcePort) || !source) return Vector();
  return EvaluateNode(ev, source);
}
