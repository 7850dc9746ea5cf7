// The shading rules: for every shader entry that gives a colour or a value, the steps that
// compute it at a shading point, and for every surface entry, where its closure takes its
// reflectance, emission and opacity from. Each rule is small and follows the meaning of the
// entry's own parameters; this renderer has no global illumination and no refraction.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/core_internal.h"
#include "base/layer_entries.h"
#include "ox/array.h"
#include "ox/node.h"
#include "raycast/raycast.h"
#include "render_node_values.h"
#include "colour/render_colour_maths.h"
#include "render_shading_compiler.h"
#include "render_shading_noise.h"
#include "render_shading_osl.h"

namespace ox::render {
namespace {

using namespace colour;

using raycast::Vec3;
using shading::ClosureRegisters;
using shading::Point;
using shading::Step;
using shading::StepData;
using shading::Value;
using Compiler = NetworkCompiler;

constexpr float kPi = std::numbers::pi_v<float>;
// The numbered inputs of the switch entries ("input0" to "input19") and the layers of
// "alLayerColor" ("layer1" to "layer8"); the layer entries' count is kLayerEntryLayers.
constexpr int kSwitchInputs = 20;
// Two registers per layer, colour and alpha, take sixteen of a step's inputs.
constexpr int kLayerColorLayers = 8;

// ---- Value arithmetic ----

Value Map(Value a, float (*f)(float)) { return {f(a.r), f(a.g), f(a.b), f(a.a)}; }
// These work on all four slots, so alpha goes through the same arithmetic as the colour; rules
// that want an opaque result set alpha to 1 themselves.
Value Add(Value a, Value b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
Value Sub(Value a, Value b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
Value Mul(Value a, Value b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Value Scale(Value a, float s) { return {a.r * s, a.g * s, a.b * s, a.a * s}; }
// Tests for an exact zero; a tiny divisor still gives a huge quotient.
float SafeDiv(float a, float b) { return b != 0.0f ? a / b : 0.0f; }
Value Div(Value a, Value b) { return {SafeDiv(a.r, b.r), SafeDiv(a.g, b.g), SafeDiv(a.b, b.b), SafeDiv(a.a, b.a)}; }
// t is not clamped: 0 gives a, 1 gives b, and 1.5 goes half as far again beyond b. Alpha is
// blended too, so callers with an alpha rule of their own set it afterwards.
Value Lerp(Value a, Value b, float t) { return Add(a, Scale(Sub(b, a), t)); }
Value Rgb(Vec3 c, float alpha = 1.0f) { return Value::Colour(c, alpha); }
Vec3 Vec(Value v) { return {v.r, v.g, v.b}; }
float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

// The string value of a parameter, "" when it has none.
std::string Str(const OtNode* node, const char* param) {
  return HasParam(node, param) ? OxNodeGetStr(node, param).str() : std::string();
}
// Read once while compiling, so it takes the value set on the node, not what a link would give at
// a point. The value passes through a float and is cut towards zero.
int Int(const OtNode* node, const char* param) { return static_cast<int>(ParamValue(node, param).r); }
// An enumeration's value name.
std::string EnumName(const OtNode* node, const char* param) {
  const OtParamEntry* entry = node->entry ? node->entry->FindParam(param) : nullptr;
  if (!entry) return {};
  // The parameter holds the index of the chosen name. An index outside the entry's list gives an
  // empty name, as a missing entry does, and IndexOf then turns that into 0.
  const int index = Int(node, param);
  return index >= 0 && index < static_cast<int>(entry->enum_values.size()) ? entry->enum_values[index].str() : std::string();
}
// The position found here becomes a setting that a step switches on or indexes with, so the order
// of a name list has to match the cases or the table in its lambda. An unknown name gives 0, which
// makes the first name the fallback.
int IndexOf(std::string_view name, std::initializer_list<std::string_view> names) {
  int i = 0;
  for (const std::string_view n : names) {
    if (n == name) return i;
    ++i;
  }
  return 0;
}

// ---- Coordinates ----

// The point a 3D pattern reads: world, object (also for a reference-position space, which
// this renderer does not keep) or uv.
enum Space { kWorld = 0, kObject = 1, kUv = 2 };
Vec3 SpacePoint(const Point& p, int space) {
  switch (space) {
    case kWorld: return p.P;
    case kUv: return {p.u, p.v, 0};
    default: return p.Po;
  }
}
int SpaceOf(const OtNode* node) {
  const std::string name = EnumName(node, "coord_space");
  // A node without the parameter yields an empty name here and so reads object space.
  return name == "world" ? kWorld : name == "uv" ? kUv : kObject;
}

// ---- Maths ----

void MultiplyRule(Compiler& c, const OtNode* n, uint16_t out) {
  // The pattern most rules follow: c.Input returns the register that feeds an input, compiling the
  // linked node if need be, and since arguments are evaluated before the call, those steps come
  // earlier in the program than this one. The lambda captures nothing and finds its inputs by
  // their place in the list, so the list and the s.in indices must change together.
  c.Emit(out, [](const Step& s, const Point&, Value* r) { r[s.out] = Mul(r[s.in[0]], r[s.in[1]]); },
         {c.Input(n, "input1"), c.Input(n, "input2")});
}
void AddRule(Compiler& c, const OtNode* n, uint16_t out) {
  c.Emit(out, [](const Step& s, const Point&, Value* r) { r[s.out] = Add(r[s.in[0]], r[s.in[1]]); },
         {c.Input(n, "input1"), c.Input(n, "input2")});
}
void SubtractRule(Compiler& c, const OtNode* n, uint16_t out) {
  c.Emit(out, [](const Step& s, const Point&, Value* r) { r[s.out] = Sub(r[s.in[0]], r[s.in[1]]); },
         {c.Input(n, "input1"), c.Input(n, "input2")});
}
// Division by zero gives 0 rather than infinities that would spread through the image.
void DivideRule(Compiler& c, const OtNode* n, uint16_t out) {
  c.Emit(out, [](const Step& s, const Point&, Value* r) { r[s.out] = Div(r[s.in[0]], r[s.in[1]]); },
         {c.Input(n, "input1"), c.Input(n, "input2")});
}
void ComplementRule(Compiler& c, const OtNode* n, uint16_t out) {
  c.Emit(out, [](const Step& s, const Point&, Value* r) {
    const Value v = r[s.in[0]];
    // Alpha is set to 1 rather than complemented; otherwise an opaque colour would turn
    // transparent when inverted.
    r[s.out] = {1 - v.r, 1 - v.g, 1 - v.b, 1};
  }, {c.Input(n, "input")});
}
void NegateRule(Compiler& c, const OtNode* n, uint16_t out) {
  c.Emit(out, [](const Step& s, const Point&, Value* r) {
    const Value v = r[s.in[0]];
    r[s.out] = {-v.r, -v.g, -v.b, 1};
  }, {c.Input(n, "input")});
}
void ClampRule(Compiler& c, const OtNode* n, uint16_t out) {
  const bool colour = EnumName(n, "mode") == "color";
  c.Emit(out, [](const Step& s, const Point&, Value* r) {
    // Registers 1 and 2 are the scalar limits, 3 and 4 the colour limits. All are compiled, and
    // the setting picks one pair at the point.
    const Value v = r[s.in[0]], lo = s.ints[0] ? r[s.in[3]] : r[s.in[1]], hi = s.ints[0] ? r[s.in[4]] : r[s.in[2]];
    // std::clamp requires a low bound that is not above the high one, so the high bound is raised
    // where needed: with min 0.8 and max 0.2 every input gives 0.8.
    r[s.out] = {std::clamp(v.r, lo.r, std::max(lo.r, hi.r)), std::clamp(v.g, lo.g, std::max(lo.g, hi.g)),
                std::clamp(v.b, lo.b, std::max(lo.b, hi.b)), 1};
  }, {c.Input(n, "input"), c.Input(n, "min"), c.Input(n, "max"), c.Input(n, "min_color"), c.Input(n, "max_color")},
         {colour ? 1 : 0, 0, 0, 0});
}
// Maps input_min..input_max onto output_min..output_max, with an optional smooth step and
// a contrast around its pivot.
void RangeRule(Compiler& c, const OtNode* n, uint16_t out) {
  c.Emit(out, [](const Step& s, const Point&, Value* r) {
    const float in0 = r[s.in[1]].r, in1 = r[s.in[2]].r, out0 = r[s.in[3]].r, out1 = r[s.in[4]].r;
    const float contrast = r[s.in[5]].r, pivot = r[s.in[6]].r;
    Value v = r[s.in[0]];
    for (float* x : {&v.r, &v.g, &v.b}) {
      // Equal input limits give t = 0 instead of an infinity. For limits 2 and 6, an input of 3
      // gives t = 0.25.
      float t = SafeDiv(*x - in0, in1 - in0);
      // Clamping belongs to the smooth step alone; without it, inputs outside the limits
      // extrapolate past the output range.
      if (s.ints[0]) t = Clamp01(t), t = t * t * (3 - 2 * t);
      // Contrast stretches t about the pivot: with contrast 2 and pivot 0.5, t = 0.75 becomes 1
      // and t = 1 becomes 1.5, which is not clamped afterwards.
      t = (t - pivot) * contrast + pivot;
      *x = out0 + t * (out1 - out0);
    }
    v.a = 1;
    r[s.out] = v;
  }, {c.Input(n, "input"), c.Input(n, "input_min"), c.Input(n, "input_max"), c.Input(n, "output_min"),
      c.Input(n, "output_max"), c.Input(n, "contrast"), c.Input(n, "contrast_pivot")},
         {OxNodeGetBool(n, "smoothstep") ? 1 : 0, 0, 0, 0});
}
void TrigoRule(Compiler& c, const OtNode* n, uint16_t out) {
  const int function = IndexOf(EnumName(n, "function"),
                               {"acos", "asin", "atan", "acosh", "asinh", "atanh", "cos", "sin", "tan", "cosh", "sinh", "tanh"});
  c.Emit(out, [](const Step& s, const Point&, Value* r) {
    // The table keeps the order of the name list above. acos, asin, acosh and atanh first pull
    // their argument into their domain, since rounding to 1.0001 would make acos return NaN; atanh
    // stops short of 1, where it is infinite.
    static float (*const kFunctions[])(float) = {
        [](float x) { return std::acos(std::clamp(x, -1.f, 1.f)); }, [](float x) { return std::asin(std::clamp(x, -1.f, 1.f)); },
        [](float x) { return std::atan(x); },  [](float x) { return std::acosh(std::max(x, 1.f)); },
        [](float x) { return std::asinh(x); }, [](float x) { return std::atanh(std::clamp(x, -0.999999f, 0.999999f)); },
        [](float x) { return std::cos(x); },   [](float x) { return std::sin(x); },
        [](float x) { return std::tan(x); },   [](float x) { return std::cosh(x); },
        [](float x) { return std::sinh(x); },  [](float x) { return std::tanh(x); }};
    const float unit = s.ints[1] ? kPi / 180.0f : 1.0f;
    const float frequency = r[s.in[1]].r, phase = r[s.in[2]].r;
    Value v = r[s.in[0]];
    // The unit and the frequency scale the input, and the phase is added after that without
    // conversion. In degrees, an input of 45 at frequency 2 and phase 0 makes sin return 1.
    for (float* x : {&v.r, &v.g, &v.b}) *x = kFunctions[s.ints[0]](*x * unit * frequency + phase);
    v.a = 1;
    r[s.out] = v;
  }, {c.Input(n, "input"), c.Input(n, "frequency"), c.Input(n, "phase")},
         {function, EnumName(n, "units") == "degrees" ? 1 : 0, 0, 0});
}
void CompareRule(Compiler& c, const OtNode* n, uint16_t out) {
  const int test = IndexOf(EnumName(n, "test"), {"==", "!=", ">", ">=", "<", "<="});
  c.Emit(out, [](const Step& s, const Point&, Value* r) {
    // Just the first slot takes part, so a colour linked here is compared by its red.
    const float a = r[s.in[0]].r, b = r[s.in[1]].r;
    bool result = false;
    switch (s.ints[0]) {
      // Equality is exact, without a tolerance, so computed values that differ in the last bit
      // count as different.
      case 0: result = a == b; break;
      case 1: result = a != b; break;
      case 2: result = a > b; break;
      case 3: result = a >= b; break;
      case 4: result = a < b; break;
      default: result = a <= b; break;
    }
    r[s.out] = Value::Scalar(result ? 1.0f : 0.0f);
  }, {c.Input(n, "input1"), c.Input(n, "input2")}, {test, 0, 0, 0});
}

// ---- Conversions ----

void FloatToRgbRule(Compiler& c, const OtNode* n, uint16_t out) {
  // Takes slot r of each input. A scalar fills every slot, so the choice matters when a colour is
  // linked here.
  c.Emit(out, [](const Step& s, const Point&, Value* r) { r[s.out] = {r[s.in[0]].r, r[s.in[1]].r, r[s.in[2]].r, 1}; },
         {c.Input(n, "r"), c.Input(n, "g"), c.Input(n, "b")});
}
void FloatToRgbaRule(Compiler& c, const OtNode* n, uint16_t out) {
  c.Emit(out, [](const Step& s, const Point&, Value* r) {
    r[s.out] = {r[s.in[0]].r, r[s.in[1]].r, r[s.in[2]].r, r[s.in[3]].r};
  }, {c.Input(n, "r"), c.Input(n, "g"), c.Input(n, "b"), c.Input(n, "a")});
}
// average, sum, min, max, r, g, b, a
void ToFloatRule(Compiler& c, const OtNode* n, uint16_t out) {
  const int mode = IndexOf(EnumName(n, "mode"), {"average", "sum", "min", "max", "r", "g", "b", "a"});
  // One rule serves two entries, and the name decides whether alpha counts as a channel. The
  // average of (0.2, 0.4, 0.6, 1.0) is 0.4 without alpha and 0.55 with it.
  const bool rgba = n->entry->name.str() == "rgba_to_float";
  c.Emit(out, [](const Step& s, const Point&, Value* r) {
    const Value v = r[s.in[0]];
    float f = 0;
    const int channels = s.ints[1] ? 4 : 3;
    switch (s.ints[0]) {
      case 0: f = (v.r + v.g + v.b + (channels == 4 ? v.a : 0.0f)) / static_cast<float>(channels); break;
      case 1: f = v.r + v.g + v.b + (channels == 4 ? v.a : 0.0f); break;
      // Without an alpha channel v.r fills its place, because repeating a value changes neither
      // the minimum nor the maximum.
      case 2: f = std::min({v.r, v.g, v.b, channels == 4 ? v.a : v.r}); break;
      case 3: f = std::max({v.r, v.g, v.b, channels == 4 ? v.a : v.r}); break;
      // Modes 4 to 7 name a single channel, so taking off 4 gives its slot: "b" is mode 6 and
      // reads slot 2.
      default: f = v[s.ints[0] - 4]; break;
    }
    r[s.out] = Value::Scalar(f);
  }, {c.Input(n, "input")}, {mode, rgba ? 1 : 0, 0, 0});
}
// mode 0: as it is; 1: colours 0..1 to signed -1..1.
void RgbToVectorRule(Compiler& c, const OtNode* n, uint16_t out) {
  c.Emit(out, [](const Step& s, const Point&, Value* r) {
    const Value v = r[s.in[0]];
    // Vectors carry 0 in the fourth slot where colours carry alpha. In mode 1 a channel of 0.5
    // becomes 0 and a channel of 0 becomes -1.
    r[s.out] = s.ints[0] == 1 ? Value{v.r * 2 - 1, v.g * 2 - 1, v.b * 2 - 1, 0} : Value{v.r, v.g, v.b, 0};
  }, {c.Input(n, "input")}, {Int(n, "mode"), 0, 0, 0});
}
// raw, normalized (unit length), canonical (-1..1 to 0..1).
void VectorToRgbRule(Compiler& c, const OtNode* n, uint16_t out) {
  const int mode = IndexOf(EnumName(n, "mode"), {"raw", "normalized", "canonical"});
  c.Emit(out, [](const Step& s, const Point&, Value* r) {
    Vec3 v = Vec(r[s.in[0]]);
    if (s.ints[0] == 1) v = raycast::Normalize(v);
    // The reverse of the signed mapping in RgbToVectorRule: -1 goes to 0 and 0 to 0.5.
    if (s.ints[0] == 2) v = v * 0.5f + Vec3{0.5f, 0.5f, 0.5f};
    r[s.out] = Rgb(v);
  }, {c.Input(n, "input")}, {mode, 0, 0, 0});
}

// ---- Mixes, layers and switches ----

void MixRgbaRule(Compiler& c, const OtNode* n, uint16_t out) {
  // One weight, slot r of the mix, blends colour and alpha alike. It is used as it comes, so a mix
  // above 1 overshoots input2.
  c.Emit(out, [](const Step& s, const Point&, Value* r) { r[s.out] = Lerp(r[s.in[0]], r[s.in[1]], r[s.in[2]].r); },
         {c.Input(n, "input1"), c.Input(n, "input2"), c.Input(n, "mix")});
}
void AlLayerRule(Compiler& c, const OtNode* n, uint16_t out) {
  // The same blend as in MixRgbaRule under other parameter names, with layer1 below and layer2 on
  // top.
  c.Emit(out, [](const Step& s, const Point&, Value* r) { r[s.out] = Lerp(r[s.in[0]], r[s.in[1]], r[s.in[2]].r); },
         {c.Input(n, "layer1"), c.Input(n, "layer2"), c.Input(n, "mix")});
}

// Operations of "layer_rgba" as the plug-in writes them: 0 overwrite, 22 subtract, 23
// multiply, 30 add; other codes overwrite. Alpha operation 2 keeps the alpha below.
constexpr int kOverwrite = 0, kSubtract = 22, kMultiplyLayer = 23, kAdd = 30, kAlphaKeep = 2;
// Works on one channel and gives the fully applied operation; LayerRgbaRule then decides by its
// weight how much of it shows.
float LayerBlend(int operation, float below, float layer) {
  switch (operation) {
    case kSubtract: return below - layer;
    case kMultiplyLayer: return below * layer;
    case kAdd: return below + layer;
    default: return layer;
  }
}

// Blend modes of "alLayerColor": 0 normal, 1 lighten, 2 darken, 3 multiply, 4 average,
// 5 add, 6 subtract, 7 difference, 8 screen; other codes are normal.
float Blend(int mode, float below, float layer) {
  switch (mode) {
    case 1: return std::max(below, layer);
    case 2: return std::min(below, layer);
    case 3: return below * layer;
    case 4: return 0.5f * (below + layer);
    case 5: return below + layer;
    case 6: return below - layer;
    case 7: return std::fabs(below - layer);
    // Screen multiplies what is left to white: 0.5 over 0.5 gives 1 - 0.5 x 0.5 = 0.75.
    case 8: return 1.0f - (1.0f - below) * (1.0f - layer);
    default: return layer;
  }
}

// Settings of the layers that take part, packed without gaps: when layers 1 and 3 are the ones
// kept, count is 2 and index 1 describes layer 3. The step's registers are packed the same way.
struct LayerSettings : StepData {
  int count = 0;
  std::array<int, kLayerEntryLayers> operation{}, alpha_operation{};
  bool clamp = false;
};

// "layer_rgba": the enabled layers from the first, each blended over the result so far by
// its operation and by mix x its alpha.
void LayerRgbaRule(Compiler& c, const OtNode* n, uint16_t out) {
  auto settings = std::make_unique<LayerSettings>();
  std::vector<uint16_t> inputs;
  for (int i = 1; i <= kLayerEntryLayers; ++i) {
    const std::string k = std::to_string(i);
    if (!OxNodeGetBool(n, ("enable" + k).c_str())) continue;
    if (!n->links.count("input" + k) && ParamValue(n, "input" + k).a == 0 && !n->links.count("mix" + k)) continue;
    settings->operation[settings->count] = Int(n, ("operation" + k).c_str());
    settings->alpha_operation[settings->count] = Int(n, ("alpha_operation" + k).c_str());
    // Colour and mix go in as a pair, since the step reads layer i from registers 2i and 2i + 1.
    inputs.push_back(c.Input(n, "input" + k));
    inputs.push_back(c.Input(n, "mix" + k));
    ++settings->count;
  }
  settings->clamp = OxNodeGetBool(n, "clamp");
  // Ownership passes to the program and `settings` is empty afterwards, so every setting has to be
  // filled in before this line.
  const StepData* data = c.Keep(std::move(settings));
  c.Emit(out, [](const Step& s, const Point&, Value* r) {
    const auto& d = static_cast<const LayerSettings&>(*s.data);
    // Starts as transparent black, so the first layer blends over nothing.
    Value result{0, 0, 0, 0};
    for (int i = 0; i < d.count; ++i) {
      const Value layer = r[s.in[2 * i]];
      const float mix = r[s.in[2 * i + 1]].r;
      const int op = d.operation[i];
      // Overwriting blends by the layer's coverage (mix x alpha); the others by mix.
      const float weight = op == kOverwrite ? mix * layer.a : mix;
      // The 0 in the last slot is a placeholder; alpha is worked out separately on the next line.
      const Value blended{LayerBlend(op, result.r, layer.r), LayerBlend(op, result.g, layer.g),
                          LayerBlend(op, result.b, layer.b), 0};
      // Alpha moves towards the layer's by mix: 0.5 below, 1 in the layer and mix 0.5 give 0.75.
      // The first layer has no alpha below it to keep, so i > 0 makes it bring its own even under
      // the keeping operation.
      const float alpha = d.alpha_operation[i] == kAlphaKeep && i > 0 ? result.a : result.a + (layer.a - result.a) * mix;
      result = Lerp(result, blended, weight);
      // Set after the blend, because Lerp has also mixed the placeholder into the alpha slot.
      result.a = alpha;
    }
    if (d.clamp) result = Map(result, Clamp01);
    r[s.out] = result;
  }, {}, {}, data);
  // The number of inputs varies, so they cannot stand in Emit's list and are written into the step
  // it has just added. They must be compiled before Emit; compiling one in between could add steps
  // and make Last() return the wrong one.
  std::copy(inputs.begin(), inputs.begin() + std::min<std::size_t>(inputs.size(), 16), c.Last().in.begin());
}

// "layer_float": each enabled layer replaces the result by its mix.
void LayerFloatRule(Compiler& c, const OtNode* n, uint16_t out) {
  std::vector<uint16_t> inputs;
  for (int i = 1; i <= kLayerEntryLayers; ++i) {
    const std::string k = std::to_string(i);
    if (!OxNodeGetBool(n, ("enable" + k).c_str())) continue;
    inputs.push_back(c.Input(n, "input" + k));
    inputs.push_back(c.Input(n, "mix" + k));
  }
  c.Emit(out, [](const Step& s, const Point&, Value* r) {
    float result = 0;
    // Moves from 0 towards each layer by its mix: a layer of 1 with mix 1 gives 1, and a layer of
    // 0 with mix 0.25 on top brings that down to 0.75.
    for (int i = 0; i < s.ints[0]; ++i) result += (r[s.in[2 * i]].r - result) * r[s.in[2 * i + 1]].r;
    r[s.out] = Value::Scalar(result);
  }, {}, {static_cast<int>(inputs.size() / 2), 0, 0, 0});
  std::copy(inputs.begin(), inputs.end(), c.Last().in.begin());
}

// "alLayerColor": eight colour layers over each other, each by its alpha and blend mode.
void AlLayerColorRule(Compiler& c, const OtNode* n, uint16_t out) {
  std::vector<uint16_t> inputs;
  std::array<int, 4> modes{};  // four bits per layer
  for (int i = 1; i <= kLayerColorLayers; ++i) {
    const std::string k = "layer" + std::to_string(i);
    inputs.push_back(c.Input(n, k));
    inputs.push_back(c.Input(n, k + "a"));
    // Four layers share one integer. For layer 6 with mode 3, i - 1 is 5, so 3 goes into modes[1]
    // shifted by 4 bits; the step finds it again with its own zero-based i = 5. The mask stops a
    // larger code from spilling into the next layer's bits.
    modes[(i - 1) / 4] |= (Int(n, (k + "blend").c_str()) & 0xF) << (((i - 1) % 4) * 4);
  }
  c.Emit(out, [](const Step& s, const Point&, Value* r) {
    Value result = r[s.in[0]];
    // The lowest layer has nothing beneath it, so its alpha scales it as if it lay over black, and
    // its blend mode is not read.
    result = Scale(result, r[s.in[1]].r);
    for (int i = 1; i < kLayerColorLayers; ++i) {
      const int mode = (s.ints[i / 4] >> ((i % 4) * 4)) & 0xF;
      const Value layer = r[s.in[2 * i]];
      const Value blended{Blend(mode, result.r, layer.r), Blend(mode, result.g, layer.g), Blend(mode, result.b, layer.b), 1};
      // The layer's alpha comes from its separate "a" input, not from the alpha slot of its
      // colour.
      result = Lerp(result, blended, r[s.in[2 * i + 1]].r);
    }
    result.a = 1;
    r[s.out] = result;
  }, {}, modes);
  std::copy(inputs.begin(), inputs.end(), c.Last().in.begin());
}

// "switch_rgba": the input of the index, clamped to the inputs.
void SwitchRgbaRule(Compiler& c, const OtNode* n, uint16_t out) {
  // Every input is compiled, as the index may change from point to point. The step then holds 21
  // registers, the index first, which its input array must have room for.
  std::vector<uint16_t> inputs{c.Input(n, "index")};
  for (int i = 0; i < kSwitchInputs; ++i) inputs.push_back(c.Input(n, "input" + std::to_string(i)));
  c.Emit(out, [](const Step& s, const Point&, Value* r) {
    // The index is cut towards zero before the clamp: 2.9 picks input2, -4 picks input0 and 50
    // picks input19.
    const int index = std::clamp(static_cast<int>(r[s.in[0]].r), 0, kSwitchInputs - 1);
    r[s.out] = r[s.in[1 + index]];
  }, {});
  std::copy(inputs.begin(), inputs.end(), c.Last().in.begin());
}

// ---- Colour ----

// "color_correct": exposure, gamma, hue, saturation, contrast about its pivot, multiply and
// add, invert, then the alpha settings; the result blends with the input by the mask.
void ColorCorrectRule(Compiler& c, const OtNode* n, uint16_t out) {
  // Three switches share one setting as bits 1, 2 and 4; the step tests them with the same values.
  const int flags = (OxNodeGetBool(n, "invert") ? 1 : 0) | (OxNodeGetBool(n, "invert_alpha") ? 2 : 0) |
                    (OxNodeGetBool(n, "alpha_is_luminance") ? 4 : 0);
  c.Emit(out, [](const Step& s, const Point&, Value* r) {
    const Value in = r[s.in[0]];
    const float gamma = r[s.in[1]].r, hue = r[s.in[2]].r, saturation = r[s.in[3]].r, contrast = r[s.in[4]].r;
    const float pivot = r[s.in[5]].r, exposure = r[s.in[6]].r;
    const Value multiply = r[s.in[7]], add = r[s.in[8]];
    const float alpha_multiply = r[s.in[9]].r, alpha_add = r[s.in[10]].r, mask = r[s.in[11]].r;
    // Exposure counts in stops: 1 doubles the colour and -1 halves it.
    Vec3 v = Vec(in) * std::exp2(exposure);
    // A gamma of zero or less is ignored, as 1 / gamma would be infinite or would invert the
    // curve. Channels at or below zero stay as they are, because a fractional power of a negative
    // number is NaN.
    if (gamma > 0.0f && gamma != 1.0f)
      for (float* x : {&v.x, &v.y, &v.z}) *x = *x > 0.0f ? std::pow(*x, 1.0f / gamma) : *x;
    if (hue != 0.0f) v = HueRotate(v, hue);
    const float luma = raycast::Luminance(v);
    // Saturation moves each channel away from or towards the luminance: 0 leaves grey, 1 changes
    // nothing, and 2 doubles the distance.
    v = Vec3{luma, luma, luma} + (v - Vec3{luma, luma, luma}) * saturation;
    // Contrast 0 flattens all channels to the pivot, and 1 changes nothing.
    for (float* x : {&v.x, &v.y, &v.z}) *x = (*x - pivot) * contrast + pivot;
    v = v * Vec(multiply) + Vec(add);
    if (s.ints[0] & 1) v = Vec3{1, 1, 1} - v;
    // Runs after the inversion, so an alpha taken from luminance describes the finished colour,
    // not the input.
    float alpha = (s.ints[0] & 4) ? raycast::Luminance(v) : in.a;
    alpha = alpha * alpha_multiply + alpha_add;
    if (s.ints[0] & 2) alpha = 1.0f - alpha;
    // Mask 0 returns the input untouched, alpha included, and 1 the full correction.
    r[s.out] = Lerp(in, Rgb(v, alpha), mask);
  }, {c.Input(n, "input"), c.Input(n, "gamma"), c.Input(n, "hue_shift"), c.Input(n, "saturation"), c.Input(n, "contrast"),
      c.Input(n, "contrast_pivot"), c.Input(n, "exposure"), c.Input(n, "multiply"), c.Input(n, "add"),
      c.Input(n, "alpha_multiply"), c.Input(n, "alpha_add"), c.Input(n, "mask")},
         {flags, 0, 0, 0});
}

// The codes follow the `models` list in ColorConvertRule; 0 is RGB and falls to the default, as it
// needs no conversion.
Vec3 ToRgb(Vec3 c, int from) {
  switch (from) {
    case 1: return XyzToRgb(c);
    case 2: return XyzToRgb(XyyToXyz(c));
    // HSL has no direct path to RGB here, so it goes by way of HSV; FromRgb takes the same two
    // steps in reverse.
    case 3: return HsvToRgb(HslToHsv(c));
    case 4: return HsvToRgb(c);
    default: return c;
  }
}
Vec3 FromRgb(Vec3 c, int to) {
  switch (to) {
    case 1: return RgbToXyz(c);
    case 2: return XyzToXyy(RgbToXyz(c));
    case 3: return HsvToHsl(RgbToHsv(c));
    case 4: return RgbToHsv(c);
    default: return c;
  }
}
void ColorConvertRule(Compiler& c, const OtNode* n, uint16_t out) {
  const std::initializer_list<std::string_view> models = {"RGB", "XYZ", "xyY", "HSL", "HSV"};
  // Conversions meet in RGB, so a new model needs one case in ToRgb and one in FromRgb rather than
  // a pair for each other model.
  c.Emit(out, [](const Step& s, const Point&, Value* r) { r[s.out] = Rgb(FromRgb(ToRgb(Vec(r[s.in[0]]), s.ints[0]), s.ints[1])); },
         {c.Input(n, "input")}, {IndexOf(EnumName(n, "from"), models), IndexOf(EnumName(n, "to"), models), 0, 0});
}

void BlackbodyRule(Compiler& c, const OtNode* n, uint16_t out) {
  c.Emit(out, [](const Step& s, const Point&, Value* r) {
    Vec3 colour = Blackbody(r[s.in[0]].r);
    const float peak = std::max({colour.x, colour.y, colour.z});
    // The test on the peak avoids dividing by zero when the colour is black.
    if (s.ints[0] && peak > 0) colour = colour * (1.0f / peak);  // normalised: brightest channel 1
    r[s.out] = Rgb(colour * r[s.in[1]].r);
  }, {c.Input(n, "temperature"), c.Input(n, "intensity")}, {OxNodeGetBool(n, "normalize") ? 1 : 0, 0, 0, 0});
}

// ---- Textures and patterns ----

struct TextureData : StepData {
  raycast::Texture texture;
};
void ImageRule(Compiler& c, const OtNode* n, uint16_t out) {
  auto data = std::make_unique<TextureData>();
  // Read once while compiling and kept in the step's data, so that a point costs a lookup and no
  // file access.
  data->texture = ReadImageTexture(n, c.context());
  c.Emit(out, [](const Step& s, const Point& p, Value* r) {
    r[s.out] = Rgb(raycast::SampleTexture(static_cast<const TextureData&>(*s.data).texture, {p.u, p.v}));
  }, {}, {}, c.Keep(std::move(data)));
}

struct RampData : StepData {
  raycast::Ramp ramp;
};
void RampRule(Compiler& c, const OtNode* n, uint16_t out) {
  auto data = std::make_unique<RampData>();
  raycast::Ramp& ramp = data->ramp;
  // "ramp_float" shares this rule: its values come from "value" instead of "color" and are stored
  // as greys.
  const bool colour = n->entry->name.str() == "ramp_rgb";
  static const std::pair<std::string_view, raycast::Ramp::Type> kTypes[] = {
      {"v", raycast::Ramp::Type::V},          {"u", raycast::Ramp::Type::U},
      {"diagonal", raycast::Ramp::Type::Diagonal}, {"radial", raycast::Ramp::Type::Radial},
      {"circular", raycast::Ramp::Type::Circular}, {"box", raycast::Ramp::Type::Box}};
  const std::string type = EnumName(n, "type");
  // A type that matches none of the names leaves the ramp's own default in place.
  for (const auto& [name, value] : kTypes)
    if (type == name) ramp.type = value;
  const OtArray* positions = OxNodeGetArray(n, "position");
  const OtArray* values = OxNodeGetArray(n, colour ? "color" : "value");
  const OtArray* interpolations = OxNodeGetArray(n, "interpolation");
  // The shorter of the two arrays sets the number of knots, so none lacks a position or a value;
  // with either array missing the ramp stays empty.
  const uint32_t count = positions && values ? std::min(OxArrayGetNumElements(positions), OxArrayGetNumElements(values)) : 0;
  // Knots in position order; equal positions keep their array order.
  std::vector<uint32_t> order(count);
  for (uint32_t i = 0; i < count; ++i) order[i] = i;
  // Sorts indices instead of the arrays, so position, value and interpolation stay together:
  // positions 0.8, 0, 0.3 give the order 1, 2, 0. The stable sort matters for hard steps, where
  // two knots share a position.
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return OxArrayGetFlt(positions, a) < OxArrayGetFlt(positions, b); });
  for (const uint32_t i : order) {
    ramp.positions.push_back(OxArrayGetFlt(positions, i));
    if (colour) {
      ramp.colors.push_back(ToVec3(OxArrayGetRGB(values, i)));
    } else {
      const float grey = OxArrayGetFlt(values, i);
      ramp.colors.push_back({grey, grey, grey});
    }
    // The index is the knot's place in the node's arrays, not in the sorted ramp. A knot beyond a
    // short or missing interpolation array becomes linear.
    ramp.interpolations.push_back(interpolations && i < OxArrayGetNumElements(interpolations) ? OxArrayGetInt(interpolations, i) : raycast::Ramp::kLinear);
  }
  c.Emit(out, [](const Step& s, const Point& p, Value* r) {
    const raycast::Ramp& ramp = static_cast<const RampData&>(*s.data).ramp;
    // The input register is read at every point, but whether it, u or v drives the ramp is left to
    // RampCoordinate and the ramp's type.
    r[s.out] = Rgb(raycast::EvaluateRampAt(ramp, raycast::RampCoordinate(ramp, {p.u, p.v}, r[s.in[0]].r)));
  }, {c.Input(n, "input")}, {}, c.Keep(std::move(data)));
}

void CheckerboardRule(Compiler& c, const OtNode* n, uint16_t out) {
  c.Emit(out, [](const Step& s, const Point& p, Value* r) {
    // Frequency scales before the offset is added, so the offset counts in units of the scaled
    // pattern, not of uv.
    const float u = p.u * r[s.in[2]].r + r[s.in[4]].r, v = p.v * r[s.in[3]].r + r[s.in[5]].r;
    // Doubling makes one unit hold two squares. At u = 0.3 and v = 0.6 the floors are 0 and 1, the
    // sum is odd and color2 shows. Using floor rather than a bare cast keeps the squares
    // alternating across zero.
    const bool odd = (static_cast<int>(std::floor(u * 2)) + static_cast<int>(std::floor(v * 2))) & 1;
    const Value a = r[s.in[0]], b = r[s.in[1]];
    const Value mid = Lerp(a, b, 0.5f);
    r[s.out] = Lerp(mid, odd ? b : a, r[s.in[6]].r);  // contrast 0: the two colours' average
  }, {c.Input(n, "color1"), c.Input(n, "color2"), c.Input(n, "u_frequency"), c.Input(n, "v_frequency"),
      c.Input(n, "u_offset"), c.Input(n, "v_offset"), c.Input(n, "contrast")});
}

// "c4d_noise": a fractal noise of the point (uv when the space is 0 and the shape has uv,
// else object space) between color1 (low) and color2 (high), clipped, brightened and
// contrasted as its parameters say.
void C4dNoiseRule(Compiler& c, const OtNode* n, uint16_t out) {
  const int flags = (OxNodeGetBool(n, "absolute") ? 1 : 0);
  c.Emit(out, [](const Step& s, const Point& p, Value* r) {
    const float global = r[s.in[2]].r;
    const Vec3 relative = Vec(r[s.in[3]]);
    // Space 3 reads the world position, and other values the object position. The factor 4 applies
    // to uv alone, so that one uv unit spans four noise cells at scale 1.
    const Vec3 at = (s.ints[1] == 0 && p.has_uv) ? Vec3{p.u, p.v, 0} * 4.0f : (s.ints[1] == 3 ? p.P : p.Po);
    // Scale divides, so a larger value gives larger features. The lower limit keeps zero or
    // negative scales from dividing by zero or mirroring the pattern.
    const Vec3 scaled{at.x / std::max(global * relative.x, 1e-6f), at.y / std::max(global * relative.y, 1e-6f),
                      at.z / std::max(global * relative.z, 1e-6f)};
    const bool absolute = s.ints[0] & 1;
    float v = shading::FractalNoise(scaled, std::max(r[s.in[4]].r, 1.0f), 2.0f, 0.5f, absolute, s.ints[2]);
    // The signed noise is brought from -1..1 to 0..1; the absolute one lies there already.
    if (!absolute) v = v * 0.5f + 0.5f;
    const float cycles = r[s.in[5]].r;
    // Cycles replaces the value by a sine of it, which turns the smooth noise into bands; 0 leaves
    // it alone.
    if (cycles > 0) v = 0.5f + 0.5f * std::sin(v * cycles * 2 * kPi);
    const float low = r[s.in[6]].r, high = r[s.in[7]].r;
    // Stretches low..high to 0..1: with clips 0.2 and 0.6, a value of 0.3 becomes 0.25. Equal
    // clips give 0 and so color1 everywhere.
    v = Clamp01(SafeDiv(v - low, high - low));
    // Contrast 0 changes nothing here, as 1 is added to it. With contrast 1 and brightness 0, a
    // value of 0.6 becomes 0.7.
    v = Clamp01((v - 0.5f) * (1.0f + r[s.in[9]].r) + 0.5f + r[s.in[8]].r);
    r[s.out] = Lerp(r[s.in[0]], r[s.in[1]], v);
  }, {c.Input(n, "color1"), c.Input(n, "color2"), c.Input(n, "global_scale"), c.Input(n, "relative_scale"),
      c.Input(n, "octaves"), c.Input(n, "cycles"), c.Input(n, "low_clip"), c.Input(n, "high_clip"),
      c.Input(n, "brightness"), c.Input(n, "contrast")},
         {flags, Int(n, "space"), Int(n, "seed"), 0});
}

// "noise": a fractal noise of the point in its space, scaled and offset, with distortion;
// scalar mode blends color1 to color2, colour mode gives three noises.
void NoiseRule(Compiler& c, const OtNode* n, uint16_t out) {
  const bool colour = EnumName(n, "mode") == "color";
  c.Emit(out, [](const Step& s, const Point& p, Value* r) {
    Vec3 at = SpacePoint(p, s.ints[0]) * Vec(r[s.in[0]]) + Vec(r[s.in[1]]);
    const float distortion = r[s.in[3]].r;
    if (distortion != 0.0f)
      at += Vec3{shading::GradientNoise(at, 7), shading::GradientNoise(at, 11), shading::GradientNoise(at, 13)} * distortion;
    const float octaves = std::max(r[s.in[2]].r, 1.0f), lacunarity = r[s.in[4]].r, amplitude = r[s.in[5]].r;
    // Amplitude acts on the signed noise before the move to 0..1, so it widens the range about
    // 0.5, and the clamp cuts what goes beyond. A noise of 0.4 gives 0.7 at amplitude 1 and 0.9 at
    // amplitude 2.
    const auto noise = [&](int seed) { return Clamp01(shading::FractalNoise(at, octaves, lacunarity, 0.5f, false, seed) * amplitude * 0.5f + 0.5f); };
    // Colour mode calls the noise with three seeds, one per channel, and leaves color1 and color2
    // unused.
    if (s.ints[1]) r[s.out] = {noise(0), noise(1), noise(2), 1};
    else r[s.out] = Lerp(r[s.in[6]], r[s.in[7]], noise(0));
  }, {c.Input(n, "scale"), c.Input(n, "offset"), c.Input(n, "octaves"), c.Input(n, "distortion"), c.Input(n, "lacunarity"),
      c.Input(n, "amplitude"), c.Input(n, "color1"), c.Input(n, "color2")},
         {SpaceOf(n), colour ? 1 : 0, 0, 0});
}

// "cell_noise": cellular patterns of the point. noise1/noise2 and cell1/cell2 give each
// cell a value (cell2: its own colour); worley1 the distance to the nearest feature,
// worley2 the gap to the second. The value times "color" (a colour cell times the colour).
void CellNoiseRule(Compiler& c, const OtNode* n, uint16_t out) {
  const int pattern = IndexOf(EnumName(n, "pattern"), {"noise1", "noise2", "cell1", "cell2", "worley1", "worley2"});
  c.Emit(out, [](const Step& s, const Point& p, Value* r) {
    const Vec3 at = SpacePoint(p, s.ints[0]) * Vec(r[s.in[0]]) + Vec(r[s.in[1]]);
    const float octaves = std::max(r[s.in[2]].r, 1.0f), lacunarity = r[s.in[4]].r, amplitude = r[s.in[5]].r;
    Vec3 value;
    float total = 0, weight = 1, frequency = 1;
    // Each layer searches 27 cells, so the count stops at 8. A fractional count adds a whole
    // layer: 2.5 octaves run three.
    for (int o = 0; static_cast<float>(o) < octaves && o < 8; ++o) {
      // Seeds 17 apart keep the layers independent, also from the offsets 3 to 6 that CellNoise
      // adds for its value and colour.
      const shading::CellSample cell = shading::CellNoise(at * frequency, r[s.in[3]].r, o * 17);
      Vec3 v;
      switch (s.ints[1]) {
        case 3: v = cell.cell_colour; break;
        case 4: v = Vec3{1, 1, 1} * Clamp01(cell.f1); break;
        // The gap is 0 on the border between two cells and grows towards a feature point, so
        // borders come out dark.
        case 5: v = Vec3{1, 1, 1} * Clamp01(cell.f2 - cell.f1); break;
        default: v = Vec3{1, 1, 1} * cell.cell_value; break;
      }
      value += v * weight;
      total += weight;
      weight *= amplitude > 0 ? 0.5f : 0.0f;
      frequency *= lacunarity;
    }
    // Dividing by the total weight first makes the result a weighted average, so more octaves do
    // not brighten it; amplitude then scales the whole.
    value = value * (total > 0 ? amplitude / total : 0.0f);
    r[s.out] = Rgb(value * Vec(r[s.in[6]]));
  }, {c.Input(n, "scale"), c.Input(n, "offset"), c.Input(n, "octaves"), c.Input(n, "randomness"),
      c.Input(n, "lacunarity"), c.Input(n, "amplitude"), c.Input(n, "color")},
         {SpaceOf(n), pattern, 0, 0});
}

// A step that evaluates one input at another shading point, through a program of its own.
struct NestedData : StepData {
  shading::Program program;
  // The register of `program`, not of the outer one, that holds the result after a run.
  uint16_t result = 0;
  Value Evaluate(const Point& p) const { return program.Evaluate(p, result); }
};

// "triplanar": the input projected along the three axes of the (scaled, rotated, offset)
// point, blended by how much the normal faces each axis.
void TriplanarRule(Compiler& c, const OtNode* n, uint16_t out) {
  auto data = std::make_unique<NestedData>();
  // The nested program is filled in place inside `data`. That object stays at the same address
  // when its pointer is moved to Keep, so nothing refers to a place that has gone.
  data->result = c.NestedInput(n, "input", data->program);
  // A uv space makes no sense for a projection from three sides, so it is treated as object space.
  const int space = SpaceOf(n) == kWorld ? kWorld : kObject;
  c.Emit(out, [](const Step& s, const Point& p, Value* r) {
    const auto& d = static_cast<const NestedData&>(*s.data);
    const Vec3 at = SpacePoint(p, s.ints[0]) * Vec(r[s.in[0]]) + Vec(r[s.in[1]]);
    const float blend = std::clamp(r[s.in[2]].r, 0.0f, 1.0f);
    Vec3 w{std::fabs(p.N.x), std::fabs(p.N.y), std::fabs(p.N.z)};
    const float hi = std::max({w.x, w.y, w.z});
    const float edge = hi * (1.0f - blend);
    w = {std::max(w.x - edge, 0.0f), std::max(w.y - edge, 0.0f), std::max(w.z - edge, 0.0f)};
    const float sum = w.x + w.y + w.z;
    Value result;
    // Leaving out one coordinate projects along that axis: x reads (y, z), y reads (x, z) and z
    // reads (x, y).
    const std::array<std::pair<float, float>, 3> uvs{{{at.y, at.z}, {at.x, at.z}, {at.x, at.y}}};
    const std::array<float, 3> weights{w.x, w.y, w.z};
    for (int axis = 0; axis < 3; ++axis) {
      // An axis without weight is skipped, which saves a full run of the nested network.
      if (weights[axis] <= 0.0f) continue;
      Point q = p;
      // Keeps the fractional part, so the input repeats with every unit of the scaled point: 2.25
      // and -0.75 both read 0.25.
      q.u = uvs[axis].first - std::floor(uvs[axis].first);
      q.v = uvs[axis].second - std::floor(uvs[axis].second);
      // The projected coordinates count as real uv even on a shape that has none; without this, a
      // nested "c4d_noise" in uv space would fall back to the object position.
      q.has_uv = true;
      result = Add(result, Scale(d.Evaluate(q), weights[axis] / sum));
    }
    r[s.out] = result;
  }, {c.Input(n, "scale"), c.Input(n, "offset"), c.Input(n, "blend")}, {space, 0, 0, 0}, c.Keep(std::move(data)));
}

// "uv_transform": the passthrough input read at the transformed uv: the frame is
// translated, rotated about its pivot and scaled; the texture repeats, is offset and
// rotated within it. Outside the coverage the offscreen colour shows.
void UvTransformRule(Compiler& c, const OtNode* n, uint16_t out) {
  auto data = std::make_unique<NestedData>();
  data->result = c.NestedInput(n, "passthrough", data->program);
  c.Emit(out, [](const Step& s, const Point& p, Value* r) {
    const auto& d = static_cast<const NestedData&>(*s.data);
    const Value translate = r[s.in[0]], scale = r[s.in[2]], pivot = r[s.in[3]], repeat = r[s.in[4]], offset = r[s.in[5]];
    const Value coverage = r[s.in[7]];
    // Turns the coordinates backwards by the angle, which makes the picture read through them
    // appear turned forwards.
    const auto rotate = [](float& u, float& v, float degrees, float pu, float pv) {
      const float a = raycast::Radians(degrees), cu = u - pu, cv = v - pv;
      u = pu + cu * std::cos(a) + cv * std::sin(a);
      v = pv - cu * std::sin(a) + cv * std::cos(a);
    };
    // The point is taken back through the frame's placement: translation undone first, then
    // rotation, then scale. A frame moved by 0.25 therefore reads u = 0 at the point where u is
    // 0.25.
    float u = p.u - translate.r, v = p.v - translate.g;
    rotate(u, v, r[s.in[1]].r, pivot.r, pivot.g);
    // Dividing enlarges: at scale 2 and pivot 0.5, the point u = 1 reads 0.75. A scale of zero
    // reads the pivot everywhere.
    u = pivot.r + SafeDiv(u - pivot.r, scale.r);
    v = pivot.g + SafeDiv(v - pivot.g, scale.g);
    // Tested in frame coordinates, before the repeat, so coverage limits the frame and not the
    // single tile. Returning here also spares the nested run.
    if (u < 0 || v < 0 || u > coverage.r || v > coverage.g) {
      r[s.out] = r[s.in[8]];
      return;
    }
    // Repeat 2 spreads u over 0 to 2; nothing is wrapped here, so the step that reads q decides
    // what lies past 1.
    u = u * repeat.r + offset.r;
    v = v * repeat.g + offset.g;
    // The inner rotation turns about the fixed centre 0.5, whatever the frame's pivot is.
    rotate(u, v, r[s.in[6]].r, 0.5f, 0.5f);
    Point q = p;
    q.u = u;
    q.v = v;
    r[s.out] = d.Evaluate(q);
  }, {c.Input(n, "translate_frame"), c.Input(n, "rotate_frame"), c.Input(n, "scale_frame"), c.Input(n, "pivot_frame"),
      c.Input(n, "repeat"), c.Input(n, "offset"), c.Input(n, "rotate"), c.Input(n, "coverage"), c.Input(n, "offscreen_color")},
         {}, c.Keep(std::move(data)));
}

// A host texture tag's placement of its colour: the shape's uv tiled and offset (the
// other projections place by uv as well).
void TextureTagRule(Compiler& c, const OtNode* n, uint16_t out) {
  auto data = std::make_unique<NestedData>();
  data->result = c.NestedInput(n, "color", data->program);
  c.Emit(out, [](const Step& s, const Point& p, Value* r) {
    const auto& d = static_cast<const NestedData&>(*s.data);
    Point q = p;
    // The offset is taken off before tiling, so it counts in units of the shape's uv: with ox 0.5
    // and tilex 2, u = 0.75 reads 0.5.
    q.u = (p.u - r[s.in[0]].r) * r[s.in[2]].r;
    q.v = (p.v - r[s.in[1]].r) * r[s.in[3]].r;
    r[s.out] = d.Evaluate(q);
  }, {c.Input(n, "ox"), c.Input(n, "oy"), c.Input(n, "tilex"), c.Input(n, "tiley")}, {}, c.Keep(std::move(data)));
}

// "curvature": the caster sees no neighbourhood of a point; every point is flat (0).
void CurvatureRule(Compiler& c, const OtNode*, uint16_t out) {
  c.Emit(out, [](const Step& s, const Point&, Value* r) { r[s.out] = Value{0, 0, 0, 1}; }, {});
}

// ---- State and user data ----

void StateFloatRule(Compiler& c, const OtNode* n, uint16_t out) {
  // The name is a plain string here, not an enumeration; an unknown one gives 0 and so reads sx.
  const int variable = IndexOf(Str(n, "variable"), {"sx", "sy", "u", "v", "Rl", "x", "y"});
  c.Emit(out, [](const Step& s, const Point& p, Value* r) {
    float f = 0;
    switch (s.ints[0]) {
      case 0: f = p.sx; break;
      case 1: f = p.sy; break;
      case 2: f = p.u; break;
      case 3: f = p.v; break;
      case 4: f = raycast::Length(p.P - p.Ro); break;
      case 5: f = static_cast<float>(p.x); break;
      default: f = static_cast<float>(p.y); break;
    }
    r[s.out] = Value::Scalar(f);
  }, {}, {variable, 0, 0, 0});
}
void StateVectorRule(Compiler& c, const OtNode* n, uint16_t out) {
  const int variable = IndexOf(Str(n, "variable"), {"Ro", "Rd", "P", "Po", "N", "Nf", "Ng", "Ns"});
  c.Emit(out, [](const Step& s, const Point& p, Value* r) {
    // Entries stand in the order of the name list above. The last four names share one vector, as
    // the point carries a single normal.
    const Vec3 values[] = {p.Ro, p.Rd, p.P, p.Po, p.N, p.N, p.N, p.N};
    const Vec3 v = values[s.ints[0]];
    r[s.out] = {v.x, v.y, v.z, 0};
  }, {}, {variable, 0, 0, 0});
}
void StateIntRule(Compiler& c, const OtNode* n, uint16_t out) {
  const int variable = IndexOf(Str(n, "variable"), {"x", "y", "id", "shape_id", "sc"});
  c.Emit(out, [](const Step& s, const Point& p, Value* r) {
    // "id" and "shape_id" give the same number. Registers hold floats, so integers above 2^24 lose
    // their lowest digits.
    const int values[] = {p.x, p.y, static_cast<int>(p.id), static_cast<int>(p.id), p.sc};
    r[s.out] = Value::Scalar(static_cast<float>(values[s.ints[0]]));
  }, {}, {variable, 0, 0, 0});
}
// The screen position of the point, 0 to 1 across the image.
void BackgroundUvRule(Compiler& c, const OtNode*, uint16_t out) {
  // Maps -1..1 to 0..1: the middle of the image, 0, becomes 0.5.
  c.Emit(out, [](const Step& s, const Point& p, Value* r) { r[s.out] = {p.sx * 0.5f + 0.5f, p.sy * 0.5f + 0.5f, 0, 0}; }, {});
}
// "shading_state": its "color" output shows the point's uv as a colour, "position" its
// position in the chosen space.
void ShadingStateRule(Compiler& c, const OtNode* n, uint16_t out) {
  c.Emit(out, [](const Step& s, const Point& p, Value* r) {
    // Writes three registers in a row: the main output, then "color", then "position". The count 3
    // in the rule table reserves them, so the two must change together.
    r[s.out] = r[s.out + 1] = Value{p.u, p.v, 0, 1};
    const Vec3 at = s.ints[0] ? p.Po : p.P;
    r[s.out + 2] = {at.x, at.y, at.z, 0};
  }, {}, {EnumName(n, "space") == "object" ? 1 : 0, 0, 0, 0});
}
// User data of the shape by the attribute's name, else the node's default.
void UserDataRule(Compiler& c, const OtNode* n, uint16_t out) {
  // The name is turned into a slot number while compiling, so a point needs an array access and no
  // string search.
  const int slot = c.UserSlot(Str(n, "attribute"));
  c.Emit(out, [](const Step& s, const Point& p, Value* r) {
    const std::size_t slot = static_cast<std::size_t>(s.ints[0]);
    // A slot beyond the point's data, or one whose alpha is negative, counts as absent, and the
    // default input is used.
    const bool present = slot < p.user_count && p.user[slot].a >= 0.0f;
    r[s.out] = present ? p.user[slot] : r[s.in[0]];
    // An RGB attribute has no alpha of its own, so its fourth slot is overwritten once the
    // presence test has read it.
    if (present && s.ints[1]) r[s.out].a = 1.0f;
  }, {c.Input(n, "default")}, {slot, n->entry->output_type == OX_TYPE_RGB ? 1 : 0, 0, 0});
}

// ---- Colours of their own ----

// "flat" and "sky": their colour (the sky's times its intensity).
void ColourRule(Compiler& c, const OtNode* n, uint16_t out) {
  const bool intensity = HasParam(n, "intensity");
  // Alpha is scaled along with the colour. Where the entry has no intensity, the constant 1 fills
  // the second place and the factor comes from the setting.
  c.Emit(out, [](const Step& s, const Point&, Value* r) { r[s.out] = Scale(r[s.in[0]], s.ints[0] ? r[s.in[1]].r : 1.0f); },
         {c.Input(n, "color"), intensity ? c.Input(n, "intensity") : c.Constant(Value::Scalar(1))}, {intensity ? 1 : 0, 0, 0, 0});
}
// "utility": the colour, or a property of the point by its colour mode.
void UtilityRule(Compiler& c, const OtNode* n, uint16_t out) {
  const int mode = IndexOf(EnumName(n, "color_mode"), {"color", "n", "uv", "u", "v", "p", "id", "obj"});
  c.Emit(out, [](const Step& s, const Point& p, Value* r) {
    switch (s.ints[0]) {
      // Normal components run from -1 to 1, so they are halved and shifted to be visible: (0, 0,
      // 1) shows as (0.5, 0.5, 1).
      case 1: r[s.out] = Rgb(p.N * 0.5f + Vec3{0.5f, 0.5f, 0.5f}); break;
      case 2: r[s.out] = {p.u, p.v, 0, 1}; break;
      case 3: r[s.out] = {p.u, p.u, p.u, 1}; break;
      case 4: r[s.out] = {p.v, p.v, p.v, 1}; break;
      case 5: r[s.out] = Rgb(p.P); break;
      case 6:
      case 7: {
        const int id = static_cast<int>(p.id);
        // Seeds 1, 2 and 3 give three independent channels from one id, so a shape keeps its
        // colour at all its points and from render to render while its id stays the same.
        r[s.out] = {shading::HashToUnit(id, 0, 0, 1), shading::HashToUnit(id, 0, 0, 2), shading::HashToUnit(id, 0, 0, 3), 1};
        break;
      }
      default: r[s.out] = r[s.in[0]]; break;
    }
  }, {c.Input(n, "color")}, {mode, 0, 0, 0});
}
// "random": a colour from a hash of the input and the seed.
void RandomRule(Compiler& c, const OtNode* n, uint16_t out) {
  const int type = IndexOf(EnumName(n, "input_type"), {"int", "float", "rgb"});
  c.Emit(out, [](const Step& s, const Point&, Value* r) {
    // The three inputs are listed in the order of the type names, so the type is also the index of
    // the register to read.
    const Value in = r[s.in[s.ints[0]]];
    const auto bits = [](float f) {
      int i = 0;
      // Hashes the float's bit pattern, because a cast to int would make 0.1 and 0.9 the same
      // value. memcpy is the defined way to read those bits.
      std::memcpy(&i, &f, sizeof i);
      return i;
    };
    const int a = s.ints[0] == 0 ? static_cast<int>(in.r) : bits(in.r);
    const int b = s.ints[0] == 2 ? bits(in.g) : 0, c2 = s.ints[0] == 2 ? bits(in.b) : 0;
    const float x = shading::HashToUnit(a, b, c2, s.ints[1]);
    // Grey repeats the first hash in all channels, so it matches the red of colour mode for the
    // same input and seed.
    r[s.out] = s.ints[2] ? Value{x, x, x, 1}
                         : Value{x, shading::HashToUnit(a, b, c2, s.ints[1] + 1), shading::HashToUnit(a, b, c2, s.ints[1] + 2), 1};
  }, {c.Input(n, "input_int"), c.Input(n, "input_float"), c.Input(n, "input_color")},
         {type, Int(n, "seed"), OxNodeGetBool(n, "grayscale") ? 1 : 0, 0});
}
// "complex_ior": the conductor's colour at normal incidence: its reflectivity (mode 1), or
// the Fresnel reflectance of n + ik.
void ComplexIorRule(Compiler& c, const OtNode* n, uint16_t out) {
  c.Emit(out, [](const Step& s, const Point&, Value* r) {
    if (s.ints[0] == 1) {
      r[s.out] = r[s.in[0]];
      return;
    }
    const Value eta = r[s.in[1]], k = r[s.in[2]];
    // Reflectance at normal incidence for one channel: n = 1.5 with k = 0 gives 0.25 / 6.25 =
    // 0.04. A larger k brings it closer to 1.
    const auto f0 = [](float n, float kk) { return ((n - 1) * (n - 1) + kk * kk) / ((n + 1) * (n + 1) + kk * kk); };
    r[s.out] = {f0(eta.r, k.r), f0(eta.g, k.g), f0(eta.b, k.b), 1};
  }, {c.Input(n, "reflectivity"), c.Input(n, "n"), c.Input(n, "k")}, {Int(n, "mode"), 0, 0, 0});
}

// ---- Vectors ----

// Normal and bump maps: the caster shades with the geometric normal; they give it.
void NormalRule(Compiler& c, const OtNode*, uint16_t out) {
  c.Emit(out, [](const Step& s, const Point& p, Value* r) { r[s.out] = {p.N.x, p.N.y, p.N.z, 0}; }, {});
}
// "displacement": along the normal by (input - zero value) x scale (mode 0), else the
// vector input x scale.
void DisplacementRule(Compiler& c, const OtNode* n, uint16_t out) {
  c.Emit(out, [](const Step& s, const Point& p, Value* r) {
    if (s.ints[0] == 0) {
      // An input equal to the zero value leaves the surface where it is: (0.75 - 0.5) x 2 moves a
      // point 0.5 outwards, while 0.25 would move it 0.5 inwards.
      const float amount = (r[s.in[0]].r - r[s.in[2]].r) * r[s.in[1]].r;
      r[s.out] = {p.N.x * amount, p.N.y * amount, p.N.z * amount, 0};
      return;
    }
    Vec3 v = Vec(r[s.in[3]]);
    // Colours store a signed vector in 0..1, so mid grey means no movement. This has to happen
    // before the scale.
    if (s.ints[1]) v = v * 2.0f - Vec3{1, 1, 1};
    v = v * r[s.in[4]].r;
    r[s.out] = {v.x, v.y, v.z, 0};
  }, {c.Input(n, "normal_displacement_input"), c.Input(n, "normal_displacement_scale"),
      c.Input(n, "normal_displacement_zero_value"), c.Input(n, "vector_displacement_input"),
      c.Input(n, "vector_displacement_scale")},
         {Int(n, "mode"), OxNodeGetBool(n, "vector_displacement_color_to_signed") ? 1 : 0, 0, 0});
}
// "vector_map": the input (colours to signed when asked) times the scale.
void VectorMapRule(Compiler& c, const OtNode* n, uint16_t out) {
  c.Emit(out, [](const Step& s, const Point&, Value* r) {
    Vec3 v = Vec(r[s.in[0]]);
    // Expanding about zero comes first; after the scale, the subtraction of 1 would no longer
    // match the stored range.
    if (s.ints[0]) v = v * 2.0f - Vec3{1, 1, 1};
    v = v * r[s.in[1]].r;
    r[s.out] = {v.x, v.y, v.z, 0};
  }, {c.Input(n, "input"), c.Input(n, "scale")}, {OxNodeGetBool(n, "color_to_signed") ? 1 : 0, 0, 0, 0});
}
// "space_transform": this renderer keeps points in world space only; the input passes,
// normalised and scaled as asked.
void SpaceTransformRule(Compiler& c, const OtNode* n, uint16_t out) {
  c.Emit(out, [](const Step& s, const Point&, Value* r) {
    Vec3 v = Vec(r[s.in[0]]);
    // Normalising before the scale makes the scale the length of the result.
    if (s.ints[0]) v = raycast::Normalize(v);
    v = v * r[s.in[1]].r;
    r[s.out] = {v.x, v.y, v.z, 0};
  }, {c.Input(n, "input"), c.Input(n, "scale")}, {OxNodeGetBool(n, "normalize") ? 1 : 0, 0, 0, 0});
}

// ---- Closures ----

// What of a surface's light passes into it: "transmission" x its colour, refracted by the
// index of refraction.
struct TransmissionInputs {
  // These are parameter names to look up on the node, not values; Surface compiles them as inputs.
  const char* weight;
  const char* colour;
  const char* ior;
};

// A diffuse surface: reflectance = colour x weight (less what transmission takes),
// emission = colour x amount, opacity, transmission.
void Surface(Compiler& c, const OtNode* n, ClosureRegisters out, const char* weight, const char* colour,
             const char* emission, const char* emission_colour, const char* opacity,
             const TransmissionInputs* transmission = nullptr) {
  const auto product = [](const Step& s, const Point&, Value* r) { r[s.out] = Scale(r[s.in[1]], r[s.in[0]].r); };
  if (transmission) {
    // Compiled once and read by both steps below, so the share taken from the reflectance and the
    // share let through come from the same value.
    const uint16_t passing = c.Input(n, transmission->weight);
    c.Emit(out.albedo, [](const Step& s, const Point&, Value* r) {
      // The clamp keeps the factor within 0..1: base 0.8 with transmission 0.25 leaves 0.6, and a
      // transmission of 1 or more leaves no diffuse light.
      r[s.out] = Scale(r[s.in[1]], r[s.in[0]].r * (1.0f - std::clamp(r[s.in[2]].r, 0.0f, 1.0f)));
    }, {c.Input(n, weight), c.Input(n, colour), passing});
    c.Emit(out.transmission, [](const Step& s, const Point&, Value* r) {
      const Value tint = Scale(r[s.in[1]], std::clamp(r[s.in[0]].r, 0.0f, 1.0f));
      // The fourth slot carries the index of refraction instead of an alpha, so code that blends
      // this register must treat it apart, as BlendClosures does.
      r[s.out] = {tint.r, tint.g, tint.b, r[s.in[2]].r};
    }, {passing, c.Input(n, transmission->colour), c.Input(n, transmission->ior)});
  } else {
    c.Emit(out.albedo, product, {c.Input(n, weight), c.Input(n, colour)});
    c.Emit(out.transmission, [](const Step& s, const Point&, Value* r) { r[s.out] = r[s.in[0]]; }, {c.NoTransmission()});
  }
  // Without an emission name no step writes the register, which keeps the value it was created
  // with.
  if (emission) c.Emit(out.emission, product, {c.Input(n, emission), c.Input(n, emission_colour)});
  if (opacity) {
    c.Emit(out.opacity, [](const Step& s, const Point&, Value* r) {
      const Value o = r[s.in[0]];
      // A scalar opacity fills all four slots. A colour keeps its channels and gets their average
      // as alpha: (1, 0.5, 0) gives 0.5.
      r[s.out] = s.ints[0] ? Value::Scalar(o.r) : Value{o.r, o.g, o.b, (o.r + o.g + o.b) / 3.0f};
    }, {c.Input(n, opacity)}, {n->entry->FindParam(opacity) && n->entry->FindParam(opacity)->type == OX_TYPE_FLOAT ? 1 : 0, 0, 0, 0});
  } else {
    // A shader that names no opacity parameter is fully opaque.
    c.Emit(out.opacity, [](const Step& s, const Point&, Value* r) { r[s.out] = Value::Scalar(1); }, {});
  }
}

void StandardSurfaceClosure(Compiler& c, const OtNode* n, ClosureRegisters out) {
  static constexpr TransmissionInputs kTransmission{"transmission", "transmission_color", "specular_IOR"};
  Surface(c, n, out, "base", "base_color", "emission", "emission_color", "opacity", &kTransmission);
}
void OpenPbrClosure(Compiler& c, const OtNode* n, ClosureRegisters out) {
  static constexpr TransmissionInputs kTransmission{"transmission_weight", "transmission_color", "specular_ior"};
  Surface(c, n, out, "base_weight", "base_color", "emission_luminance", "emission_color", "geometry_opacity", &kTransmission);
}
void LambertClosure(Compiler& c, const OtNode* n, ClosureRegisters out) {
  // Serves both "lambert" and "standard"; it names no emission and no transmission.
  Surface(c, n, out, "Kd", "Kd_color", nullptr, nullptr, "opacity");
}
void ToonClosure(Compiler& c, const OtNode* n, ClosureRegisters out) {
  // Names no opacity parameter, so toon surfaces come out opaque.
  Surface(c, n, out, "base", "base_color", "emission", "emission_color", nullptr);
}
void HairClosure(Compiler& c, const OtNode* n, ClosureRegisters out) {
  Surface(c, n, out, "base", "base_color", nullptr, nullptr, "opacity");
}
void CarPaintClosure(Compiler& c, const OtNode* n, ClosureRegisters out) {
  Surface(c, n, out, "base", "base_color", nullptr, nullptr, nullptr);
}
void AlSurfaceClosure(Compiler& c, const OtNode* n, ClosureRegisters out) {
  Surface(c, n, out, "diffuseStrength", "diffuseColor", "emissionStrength", "emissionColor", nullptr);
}

// "flat": unlit, its colour shows as it is.
void FlatClosure(Compiler& c, const OtNode* n, ClosureRegisters out) {
  // A black reflectance leaves nothing for lights to act on, so the emission below is all that
  // shows.
  c.Emit(out.albedo, [](const Step& s, const Point&, Value* r) { r[s.out] = Value{0, 0, 0, 1}; }, {});
  c.Emit(out.emission, [](const Step& s, const Point&, Value* r) { r[s.out] = r[s.in[0]]; }, {c.Input(n, "color")});
  c.Emit(out.opacity, [](const Step& s, const Point&, Value* r) { r[s.out] = Value::Scalar(1); }, {});
  c.Emit(out.transmission, [](const Step& s, const Point&, Value* r) { r[s.out] = r[s.in[0]]; }, {c.NoTransmission()});
}

void CopyClosure(Compiler& c, ClosureRegisters from, ClosureRegisters to) {
  // A closure rule has to fill the registers it was given, while a linked closure already lies in
  // registers of its own; copy steps bridge the two.
  const auto copy = [](const Step& s, const Point&, Value* r) { r[s.out] = r[s.in[0]]; };
  c.Emit(to.albedo, copy, {from.albedo});
  c.Emit(to.emission, copy, {from.emission});
  c.Emit(to.opacity, copy, {from.opacity});
  c.Emit(to.transmission, copy, {from.transmission});
}

// Blends closure b over a by weight t, each of its registers.
void BlendClosures(Compiler& c, ClosureRegisters a, ClosureRegisters b, uint16_t t, ClosureRegisters out, bool add = false) {
  const auto blend = [](const Step& s, const Point&, Value* r) {
    // The setting chooses between a + b x t and a blend from a to b. With a = 0.4, b = 0.8 and t =
    // 0.5, adding gives 0.8 and blending 0.6.
    r[s.out] = s.ints[0] ? Add(r[s.in[0]], Scale(r[s.in[1]], r[s.in[2]].r)) : Lerp(r[s.in[0]], r[s.in[1]], r[s.in[2]].r);
  };
  c.Emit(out.albedo, blend, {a.albedo, b.albedo, t}, {add ? 1 : 0, 0, 0, 0});
  c.Emit(out.emission, blend, {a.emission, b.emission, t}, {add ? 1 : 0, 0, 0, 0});
  // Opacity blends even when the rest adds, as two opaque surfaces together must not exceed full
  // opacity.
  c.Emit(out.opacity, blend, {a.opacity, b.opacity, t}, {0, 0, 0, 0});
  // Transmitted colours blend (or add) as the reflectances do; the index of refraction blends.
  c.Emit(out.transmission, [](const Step& s, const Point&, Value* r) {
    const Value a = r[s.in[0]], b = r[s.in[1]];
    const float t = r[s.in[2]].r;
    Value v = s.ints[0] ? Add(a, Scale(b, t)) : Lerp(a, b, t);
    // Replaces the alpha slot after the colour arithmetic, since adding two indices of refraction
    // would be meaningless. Indices 1.5 and 1.3 at t = 0.5 give 1.4, and the clamp keeps the
    // result between the two.
    v.a = a.a + (b.a - a.a) * std::clamp(t, 0.0f, 1.0f);
    r[s.out] = v;
  }, {a.transmission, b.transmission, t}, {add ? 1 : 0, 0, 0, 0});
}

// "layer_shader": the enabled, linked layers from the first, each over the ones below by
// its mix (a linked mix varies over the surface); the first layer stands alone.
void LayerShaderClosure(Compiler& c, const OtNode* n, ClosureRegisters out) {
  bool any = false;
  ClosureRegisters result{};
  for (int i = 1; i <= kLayerEntryLayers; ++i) {
    const std::string k = std::to_string(i);
    // An enabled layer without a link is passed over, so it does not put a default closure over
    // the layers below.
    if (!OxNodeGetBool(n, ("enable" + k).c_str()) || !n->links.count("input" + k)) continue;
    const ClosureRegisters layer = c.ClosureInput(n, "input" + k);
    const uint16_t mix = c.Input(n, "mix" + k);
    if (!any) {
      result = layer;
      any = true;
      // A fixed mix of 1 or more covers completely, so the layer is taken as it is and four blend
      // steps are saved. A linked mix is unknown until a point is shaded and needs the blend.
      if (!n->links.count("mix" + k) && ParamValue(n, "mix" + k).r >= 1.0f) continue;
      // A first layer that partly covers lies over black.
      const ClosureRegisters black{c.Constant({}), c.Constant({}), c.Constant(Value::Scalar(1)), c.NoTransmission()};
      const ClosureRegisters blended{c.Block(1), c.Block(1), c.Block(1), c.Block(1)};
      BlendClosures(c, black, layer, mix, blended);
      result = blended;
      continue;
    }
    // Takes new registers for every layer, because the blend reads the previous result and the
    // layer, and neither may be overwritten.
    const ClosureRegisters blended{c.Block(1), c.Block(1), c.Block(1), c.Block(1)};
    BlendClosures(c, result, layer, mix, blended);
    result = blended;
  }
  // With no layer to show, the result is an opaque diffuse grey of 0.7 without emission.
  if (!any)
    result = {c.Constant(Value::Colour({0.7f, 0.7f, 0.7f})), c.Constant({}), c.Constant(Value::Scalar(1)), c.NoTransmission()};
  CopyClosure(c, result, out);
}

// "mix_shader": blend by mix, or the sum weighted by mix (mode add).
void MixShaderClosure(Compiler& c, const OtNode* n, ClosureRegisters out) {
  // In add mode this is shader1 plus mix times shader2, so mix 0 gives shader1 alone in either
  // mode.
  BlendClosures(c, c.ClosureInput(n, "shader1"), c.ClosureInput(n, "shader2"), c.Input(n, "mix"), out,
                EnumName(n, "mode") == "add");
}

// "switch_shader": the input of the index; an index known when compiling picks one input.
void SwitchShaderClosure(Compiler& c, const OtNode* n, ClosureRegisters out) {
  if (!n->links.count("index")) {
    // Just the chosen input is compiled; the other networks add no steps, and AOV writes inside
    // them are not recorded.
    CopyClosure(c, c.ClosureInput(n, "input" + std::to_string(std::clamp(Int(n, "index"), 0, kSwitchInputs - 1))), out);
    return;
  }
  std::vector<ClosureRegisters> inputs;
  // With a linked index any input may be needed, so all twenty are compiled and their steps stand
  // in the program whichever one a point picks.
  for (int i = 0; i < kSwitchInputs; ++i) inputs.push_back(c.ClosureInput(n, "input" + std::to_string(i)));
  const uint16_t index = c.Input(n, "index");
  const auto pick = [](const Step& s, const Point&, Value* r) {
    // Register 0 holds the index, so input i sits at 1 + i; the clamp keeps the access inside the
    // twenty inputs.
    r[s.out] = r[s.in[1 + std::clamp(static_cast<int>(r[s.in[0]].r), 0, kSwitchInputs - 1)]];
  };
  // One step per closure register, all with the same function and index, so the four parts of a
  // point come from the same input.
  for (const auto member : {&ClosureRegisters::albedo, &ClosureRegisters::emission, &ClosureRegisters::opacity,
                            &ClosureRegisters::transmission}) {
    c.Emit(out.*member, pick, {index});
    // Last() is the step emitted on the line above. That holds because the inputs were compiled
    // before the loop and nothing is emitted in between.
    for (int i = 0; i < kSwitchInputs; ++i) c.Last().in[1 + i] = inputs[static_cast<std::size_t>(i)].*member;
  }
}

// Closures that pass one input on: camera rays see "camera", front faces "front", ...
template <const char* kInput>
void PassClosureRule(Compiler& c, const OtNode* n, ClosureRegisters out) {
  CopyClosure(c, c.ClosureInput(n, kInput), out);
}
// A named array with static storage, because a string literal cannot be a template argument.
constexpr char kPassthrough[] = "passthrough";

// "aov_write_float", "_int", "_rgb", "_rgba", "_vector": the surface passed through, and its
// "aov_input" (a value or a linked network) written into the AOV "aov_name" where it is seen,
// blended by the surface's opacity when "blend_opacity" says so (an entry without it, a whole
// number's, writes its value whole).
void AovWriteClosure(Compiler& c, const OtNode* n, ClosureRegisters out) {
  // Compiling the passed surface first records the writes of any AOV shader inside it before this
  // one's, which gives the inner-first order AovWrites() promises.
  CopyClosure(c, c.ClosureInput(n, kPassthrough), out);
  const std::string name = OxNodeGetStr(n, "aov_name").str();
  // HasParam is asked first, so an entry that lacks the parameter counts as not blending.
  const bool blend = HasParam(n, "blend_opacity") && OxNodeGetBool(n, "blend_opacity");
  // Without a name there is nothing to write to, and the input network is not compiled either.
  if (!name.empty()) c.WriteAov(name, c.Input(n, "aov_input"), blend);
}
constexpr char kFront[] = "front";
constexpr char kCamera[] = "camera";
constexpr char kIntersection[] = "intersection";

// Maps entry names to rules and is built on first use. An entry takes one output register unless
// it says otherwise, so a rule that writes named outputs must give its count here. "flat" stands
// in this table and in ClosureRules, as it can feed a colour input or act as a surface.
const std::unordered_map<std::string, ValueRule>& ValueRules() {
  static const std::unordered_map<std::string, ValueRule> kRules = {
      {"multiply", {MultiplyRule}},
      {"add", {AddRule}},
      {"subtract", {SubtractRule}},
      {"divide", {DivideRule}},
      {"complement", {ComplementRule}},
      {"negate", {NegateRule}},
      {"clamp", {ClampRule}},
      {"range", {RangeRule}},
      {"trigo", {TrigoRule}},
      {"compare", {CompareRule}},
      {"float_to_rgb", {FloatToRgbRule}},
      {"float_to_rgba", {FloatToRgbaRule}},
      {"rgb_to_float", {ToFloatRule}},
      {"rgba_to_float", {ToFloatRule}},
      {"rgb_to_vector", {RgbToVectorRule}},
      {"vector_to_rgb", {VectorToRgbRule}},
      {"mix_rgba", {MixRgbaRule}},
      {"alLayer", {AlLayerRule}},
      {"alLayerColor", {AlLayerColorRule}},
      {"layer_rgba", {LayerRgbaRule}},
      {"layer_float", {LayerFloatRule}},
      {"switch_rgba", {SwitchRgbaRule}},
      {"color_correct", {ColorCorrectRule}},
      {"color_convert", {ColorConvertRule}},
      {"blackbody", {BlackbodyRule}},
      {"image", {ImageRule}},
      {"ramp_rgb", {RampRule}},
      {"ramp_float", {RampRule}},
      {"checkerboard", {CheckerboardRule}},
      {"c4d_noise", {C4dNoiseRule}},
      {"noise", {NoiseRule}},
      {"cell_noise", {CellNoiseRule}},
      {"triplanar", {TriplanarRule}},
      {"uv_transform", {UvTransformRule}},
      {"c4d_texture_tag", {TextureTagRule}},
      {"c4d_texture_tag_rgba", {TextureTagRule}},
      {"curvature", {CurvatureRule}},
      {"state_float", {StateFloatRule}},
      {"state_vector", {StateVectorRule}},
      {"state_int", {StateIntRule}},
      {"background_uvcoords", {BackgroundUvRule}},
      {"shading_state", {ShadingStateRule, 3}},
      {"user_data_float", {UserDataRule}},
      {"user_data_int", {UserDataRule}},
      {"user_data_rgb", {UserDataRule}},
      {"user_data_rgba", {UserDataRule}},
      {"flat", {ColourRule}},
      {"sky", {ColourRule}},
      {"utility", {UtilityRule}},
      {"random", {RandomRule}},
      {"complex_ior", {ComplexIorRule}},
      {"normal_map", {NormalRule}},
      {"bump2d", {NormalRule}},
      {"bump3d", {NormalRule}},
      {"displacement", {DisplacementRule}},
      {"vector_map", {VectorMapRule}},
      {"space_transform", {SpaceTransformRule}},
      {"osl", {OslRule, ValueRule::kEntryOutputs}},
  };
  return kRules;
}

// Several entries share a function. The pass-through ones differ just in the input name given as
// template argument, and the five AOV writers differ in nothing that AovWriteClosure needs to be
// told.
const std::unordered_map<std::string, ClosureRule>& ClosureRules() {
  static const std::unordered_map<std::string, ClosureRule> kRules = {
      {"standard_surface", StandardSurfaceClosure},
      {"openpbr_surface", OpenPbrClosure},
      {"lambert", LambertClosure},
      {"standard", LambertClosure},
      {"toon", ToonClosure},
      {"standard_hair", HairClosure},
      {"car_paint", CarPaintClosure},
      {"alSurface", AlSurfaceClosure},
      {"flat", FlatClosure},
      {"layer_shader", LayerShaderClosure},
      {"mix_shader", MixShaderClosure},
      {"switch_shader", SwitchShaderClosure},
      {"two_sided", PassClosureRule<kFront>},
      {"ray_switch_shader", PassClosureRule<kCamera>},
      {"clip_geo", PassClosureRule<kIntersection>},
      {"cryptomatte", PassClosureRule<kPassthrough>},
      {"aov_write_float", AovWriteClosure},
      {"aov_write_int", AovWriteClosure},
      {"aov_write_rgb", AovWriteClosure},
      {"aov_write_rgba", AovWriteClosure},
      {"aov_write_vector", AovWriteClosure},
  };
  return kRules;
}

}  // namespace

// The pointer stays valid for the rest of the program, because the table is static and not changed
// after it is built. An unknown entry gives null, which the caller has to test for.
const ValueRule* FindValueRule(const std::string& entry) {
  const auto& rules = ValueRules();
  const auto found = rules.find(entry);
  return found == rules.end() ? nullptr : &found->second;
}

const ClosureRule* FindClosureRule(const std::string& entry) {
  const auto& rules = ClosureRules();
  const auto found = rules.find(entry);
  return found == rules.end() ? nullptr : &found->second;
}

}  // namespace ox::render
