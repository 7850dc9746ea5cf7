/*
 * Matches calls of the shading language's built-in functions to an id and typed arguments while
 * compiling, and computes them on values when the shader runs. ResolveBuiltin finds the name in
 * one table, whose shape field picks the rule for argument counts and types, and fills a
 * BuiltinCall. RunBuiltin later gets just the id, the result type and the values, and checks no
 * types again, so the values must already be converted to the types in BuiltinCall::args. The two
 * halves meet in the order of the Id enumerators, which RunBuiltin and TypedByReader test by
 * range.
 */
#include "osl_builtins.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>

#include "osl_noise.h"

namespace ox::osl {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The order carries meaning. Ids below kUnaryEnd are run by Unary, those from there to kBinaryEnd
// by Binary, and everything from kNoise up counts as a noise. A new function has to go into its
// own range; one added after kHashnoise would be taken for a noise.
enum Id {
  // One float argument, per component of a triple.
  kSin, kCos, kTan, kAsin, kAcos, kAtan, kSinh, kCosh, kTanh, kExp, kExp2, kLog, kLog2, kLog10, kSqrt, kInverseSqrt,
  kAbs, kFloor, kCeil, kRound, kTrunc, kSign, kRadians, kDegrees, kUnaryEnd,
  // Two, per component.
  kPow, kFmod, kMin, kMax, kAtan2, kStep, kBinaryEnd,
  kClamp, kMix, kSmoothstep, kDot, kCross, kLength, kNormalize, kDistance, kLuminance, kHypot,
  kNoise, kSnoise, kCellnoise, kHashnoise,
};
// Marks a noise of one or two floats rather than of a point.
constexpr int kFloatCoordinates = 0x100;

struct Entry {
  Id id;
  // How ResolveBuiltin checks the arguments. The first three shapes want one, two or three
  // arguments and bring them all to one type, kVectors is checked per function, and kNoise has
  // rules of its own. Entry::kNoise is a shape, distinct from the id kNoise.
  enum Shape { kUnary, kBinary, kThree, kVectors, kNoise } shape;
};

// Built at the first call and constant afterwards. Two names may share an id, as abs and fabs do,
// and then behave the same.
const std::map<std::string, Entry>& Table() {
  static const std::map<std::string, Entry> kTable = {
      {"sin", {kSin, Entry::kUnary}},       {"cos", {kCos, Entry::kUnary}},         {"tan", {kTan, Entry::kUnary}},
      {"asin", {kAsin, Entry::kUnary}},     {"acos", {kAcos, Entry::kUnary}},       {"atan", {kAtan, Entry::kUnary}},
      {"sinh", {kSinh, Entry::kUnary}},     {"cosh", {kCosh, Entry::kUnary}},       {"tanh", {kTanh, Entry::kUnary}},
      {"exp", {kExp, Entry::kUnary}},       {"exp2", {kExp2, Entry::kUnary}},       {"log", {kLog, Entry::kUnary}},
      {"log2", {kLog2, Entry::kUnary}},     {"log10", {kLog10, Entry::kUnary}},     {"sqrt", {kSqrt, Entry::kUnary}},
      {"inversesqrt", {kInverseSqrt, Entry::kUnary}}, {"abs", {kAbs, Entry::kUnary}}, {"fabs", {kAbs, Entry::kUnary}},
      {"floor", {kFloor, Entry::kUnary}},   {"ceil", {kCeil, Entry::kUnary}},       {"round", {kRound, Entry::kUnary}},
      {"trunc", {kTrunc, Entry::kUnary}},   {"sign", {kSign, Entry::kUnary}},       {"radians", {kRadians, Entry::kUnary}},
      {"degrees", {kDegrees, Entry::kUnary}},
      {"pow", {kPow, Entry::kBinary}},      {"fmod", {kFmod, Entry::kBinary}},      {"mod", {kFmod, Entry::kBinary}},
      {"min", {kMin, Entry::kBinary}},      {"max", {kMax, Entry::kBinary}},        {"atan2", {kAtan2, Entry::kBinary}},
      {"step", {kStep, Entry::kBinary}},
      {"clamp", {kClamp, Entry::kThree}},   {"mix", {kMix, Entry::kThree}},         {"smoothstep", {kSmoothstep, Entry::kThree}},
      {"dot", {kDot, Entry::kVectors}},     {"cross", {kCross, Entry::kVectors}},   {"length", {kLength, Entry::kVectors}},
      {"normalize", {kNormalize, Entry::kVectors}}, {"distance", {kDistance, Entry::kVectors}},
      {"luminance", {kLuminance, Entry::kVectors}}, {"hypot", {kHypot, Entry::kVectors}},
      {"noise", {kNoise, Entry::kNoise}},   {"snoise", {kSnoise, Entry::kNoise}},   {"cellnoise", {kCellnoise, Entry::kNoise}},
      {"hashnoise", {kHashnoise, Entry::kNoise}},
  };
  return kTable;
}

bool IsNumber(Type t) { return t == Type::kInt || t == Type::kFloat; }
bool IsNumeric(Type t) { return IsNumber(t) || IsTriple(t); }

// The triple type among `args` (the first one met), else float.
Type Widest(const std::vector<Type>& args) {
  for (Type t : args)
    if (IsTriple(t)) return t;
  // Ints end up as float too, so max(1, 2) is computed in floats and gives a float.
  return Type::kFloat;
}

std::string Signature(const std::string& name, const std::vector<Type>& args) {
  std::string text = name + "(";
  for (std::size_t i = 0; i < args.size(); ++i) text += std::string(i ? ", " : "") + TypeName(args[i]);
  return text + ")";
}

float Unary(int id, float x) {
  switch (id) {
    case kSin: return std::sin(x);
    case kCos: return std::cos(x);
    case kTan: return std::tan(x);
    // Rounding can push a cosine or sine slightly past 1, where asin would give NaN; the clamp
    // gives the value at the end of the range instead. The same goes for acos.
    case kAsin: return std::asin(std::clamp(x, -1.0f, 1.0f));
    case kAcos: return std::acos(std::clamp(x, -1.0f, 1.0f));
    case kAtan: return std::atan(x);
    case kSinh: return std::sinh(x);
    case kCosh: return std::cosh(x);
    case kTanh: return std::tanh(x);
    case kExp: return std::exp(x);
    case kExp2: return std::exp2(x);
    // Zero and negative input give the lowest finite float in place of minus infinity or NaN,
    // which would spread through the rest of the shader's arithmetic. The other two logarithms do
    // the same.
    case kLog: return x > 0 ? std::log(x) : -std::numeric_limits<float>::max();
    case kLog2: return x > 0 ? std::log2(x) : -std::numeric_limits<float>::max();
    case kLog10: return x > 0 ? std::log10(x) : -std::numeric_limits<float>::max();
    case kSqrt: return x > 0 ? std::sqrt(x) : 0.0f;
    // Zero and negative input give 0, so there is no division by zero and no root of a negative
    // number.
    case kInverseSqrt: return x > 0 ? 1.0f / std::sqrt(x) : 0.0f;
    case kAbs: return std::fabs(x);
    case kFloor: return std::floor(x);
    case kCeil: return std::ceil(x);
    case kRound: return std::round(x);
    case kTrunc: return std::trunc(x);
    case kSign: return x > 0 ? 1.0f : x < 0 ? -1.0f : 0.0f;
    case kRadians: return x * (kPi / 180.0f);
    case kDegrees: return x * (180.0f / kPi);
    default: return 0.0f;
  }
}

float Binary(int id, float a, float b) {
  switch (id) {
    case kPow: return std::pow(a, b);
    // The result takes the sign of `a`: fmod(-5.5, 2) is -1.5. A zero divisor gives 0 instead of
    // NaN.
    case kFmod: return b != 0.0f ? std::fmod(a, b) : 0.0f;
    case kMin: return std::min(a, b);
    case kMax: return std::max(a, b);
    case kAtan2: return std::atan2(a, b);
    // `a` is the edge and `b` the value tested; a value equal to the edge gives 1.
    case kStep: return b < a ? 0.0f : 1.0f;
    default: return 0.0f;
  }
}

// The two early returns also cover e0 equal to e1, so the division below is not reached with a
// zero width. For edges 0 and 2 and x = 0.5, t is 0.25 and the result 0.0625 * 2.5 = 0.15625.
float Smoothstep(float e0, float e1, float x) {
  if (x < e0) return 0.0f;
  if (x >= e1) return 1.0f;
  const float t = (x - e0) / (e1 - e0);
  return t * t * (3 - 2 * t);
}

float Dot(const Value& a, const Value& b) { return a.f[0] * b.f[0] + a.f[1] * b.f[1] + a.f[2] * b.f[2]; }

// `id` must come without the kFloatCoordinates bit, or it matches no case and ends up as hash
// noise. kNoise is the signed gradient noise moved and halved: -0.4 becomes 0.3.
float Noise(int id, const float p[3], int seed) {
  switch (id) {
    case kNoise: return 0.5f + 0.5f * GradientNoise(p[0], p[1], p[2], seed);
    case kSnoise: return GradientNoise(p[0], p[1], p[2], seed);
    case kCellnoise: return CellNoise(p[0], p[1], p[2], seed);
    default: return HashNoise(p[0], p[1], p[2], seed);
  }
}

}  // namespace

bool TypedByReader(int id) { return (id & ~kFloatCoordinates) >= kNoise; }

bool IsBuiltin(const std::string& name) { return Table().count(name) != 0; }

// `value` is left untouched when the name is not a constant.
bool BuiltinConstant(const std::string& name, float& value) {
  static const std::map<std::string, float> kConstants = {
      {"M_PI", kPi},          {"M_PI_2", kPi / 2},          {"M_PI_4", kPi / 4},
      {"M_2PI", 2 * kPi},     {"M_2_PI", 2 / kPi},          {"M_1_PI", 1 / kPi},
      {"M_E", std::numbers::e_v<float>}, {"M_LN2", std::numbers::ln2_v<float>}, {"M_LN10", std::numbers::ln10_v<float>},
      {"M_SQRT2", std::numbers::sqrt2_v<float>}, {"M_SQRT1_2", 1 / std::numbers::sqrt2_v<float>},
  };
  const auto found = kConstants.find(name);
  if (found == kConstants.end()) return false;
  value = found->second;
  return true;
}

// `call` should be read after a true result and not otherwise: it is reset once the name is found,
// and a later mismatch can leave it half filled.
bool ResolveBuiltin(const std::string& name, const std::vector<Type>& given, const std::string* first_text, Type expected,
                    BuiltinCall& call, std::string& error) {
  const auto found = Table().find(name);
  if (found == Table().end()) {
    error = "function '" + name + "' is not declared";
    return false;
  }
  const Entry entry = found->second;
  std::vector<Type> args = given;
  call = BuiltinCall{};
  call.id = entry.id;
  // Prints the types as given, because `args` may have lost the noise's name by then:
  // noise("cell") without coordinates is reported as 'noise(string)'.
  const auto no_match = [&]() {
    error = "no matching function for call to '" + Signature(name, given) + "'";
    return false;
  };
  if (entry.shape == Entry::kNoise) {
    // The noise's name replaces the id found by function name, so snoise("cell", P) runs cell
    // noise.
    if (!args.empty() && args[0] == Type::kString) {
      if (!first_text) {
        error = "the noise name of '" + name + "' must be a string literal";
        return false;
      }
      const std::string& kind = *first_text;
      if (kind == "perlin" || kind == "snoise") call.id = kSnoise;
      else if (kind == "uperlin" || kind == "noise") call.id = kNoise;
      else if (kind == "cell") call.id = kCellnoise;
      else if (kind == "hash") call.id = kHashnoise;
      else {
        error = "unknown noise type \"" + kind + "\"";
        return false;
      }
      // Tells the caller to drop its first argument as well; otherwise its arguments and call.args
      // would be off by one.
      call.drop_first = true;
      args.erase(args.begin());
    }
    const bool one_triple = args.size() == 1 && IsTriple(args[0]);
    // One or two numbers are taken as coordinates, ints included. Three separate numbers match
    // neither form and are refused.
    const bool floats = !args.empty() && args.size() <= 2 && std::all_of(args.begin(), args.end(), IsNumber);
    if (!one_triple && !floats) return no_match();
    for (Type t : args) call.args.push_back(IsTriple(t) ? Type::kPoint : Type::kFloat);
    if (!one_triple) call.id |= kFloatCoordinates;
    // Without a wanted triple the noise starts as a float; the compiler may change that type
    // later, when it sees what the noise is assigned to.
    call.result = IsTriple(expected) ? expected : Type::kFloat;
    return true;
  }
  // An empty argument list passes this test, so the cases below must check the count too.
  if (!std::all_of(args.begin(), args.end(), IsNumeric)) return no_match();
  const std::size_t count = args.size();
  switch (entry.shape) {
    case Entry::kUnary:
    case Entry::kBinary:
    case Entry::kThree: {
      const std::size_t want = entry.shape == Entry::kUnary ? 1 : entry.shape == Entry::kBinary ? 2 : 3;
      if (count != want) return no_match();
      call.result = Widest(args);
      // All arguments get the result's type, so RunBuiltin can read the same component from each.
      // In clamp(c, 0, 1) with a colour c, both limits are converted to colours.
      call.args.assign(count, call.result);
      return true;
    }
    default: break;
  }
  // Functions of vectors and colours.
  const auto all_triples = [&](std::size_t n) { return count == n && std::all_of(args.begin(), args.end(), IsTriple); };
  switch (entry.id) {
    case kDot:
    case kDistance:
      if (!all_triples(2)) return no_match();
      call.result = Type::kFloat;
      break;
    case kCross:
      if (!all_triples(2)) return no_match();
      call.result = Type::kVector;
      break;
    case kLength:
    case kLuminance:
      if (!all_triples(1)) return no_match();
      call.result = Type::kFloat;
      break;
    case kNormalize:
      if (!all_triples(1)) return no_match();
      // Keeps the argument's own type, so a normal stays a normal, whereas cross gives a vector
      // whatever triples it is given.
      call.result = args[0];
      break;
    default:  // hypot
      if (count != 2 || !std::all_of(args.begin(), args.end(), IsNumber)) return no_match();
      call.args.assign(2, Type::kFloat);
      call.result = Type::kFloat;
      return true;
  }
  // Triples are passed without conversion, since these functions read the three floats alike: dot
  // accepts a colour and a point together.
  call.args = args;
  return true;
}

// `count` matters for noises alone; the other functions rely on ResolveBuiltin having checked the
// number of arguments.
void RunBuiltin(int id, Type result, const Value* a, int count, Value& out) {
  // Cleared before the arguments are read, so `out` must not be one of the values in `a`.
  out = Value{};
  const int n = IsTriple(result) ? 3 : 1;
  if (id < kUnaryEnd) {
    for (int c = 0; c < n; ++c) out.f[c] = Unary(id, a[0].f[c]);
    return;
  }
  if (id < kBinaryEnd) {
    for (int c = 0; c < n; ++c) out.f[c] = Binary(id, a[0].f[c], a[1].f[c]);
    return;
  }
  switch (id) {
    case kClamp:
      // The upper limit is applied last and wins when the limits are crossed: clamp(5, 8, 3) goes
      // to 8 and then to 3.
      for (int c = 0; c < n; ++c) out.f[c] = std::min(std::max(a[0].f[c], a[1].f[c]), a[2].f[c]);
      return;
    case kMix:
      // The factor is not limited to 0..1: mix(1, 3, 2) is 1 * -1 + 3 * 2 = 5.
      for (int c = 0; c < n; ++c) out.f[c] = a[0].f[c] * (1 - a[2].f[c]) + a[1].f[c] * a[2].f[c];
      return;
    case kSmoothstep:
      for (int c = 0; c < n; ++c) out.f[c] = Smoothstep(a[0].f[c], a[1].f[c], a[2].f[c]);
      return;
    case kDot: out.f[0] = Dot(a[0], a[1]); return;
    case kCross:
      out.f[0] = a[0].f[1] * a[1].f[2] - a[0].f[2] * a[1].f[1];
      out.f[1] = a[0].f[2] * a[1].f[0] - a[0].f[0] * a[1].f[2];
      out.f[2] = a[0].f[0] * a[1].f[1] - a[0].f[1] * a[1].f[0];
      return;
    case kLength: out.f[0] = std::sqrt(Dot(a[0], a[0])); return;
    case kNormalize: {
      const float length = std::sqrt(Dot(a[0], a[0]));
      // A vector of length zero gives zeros instead of dividing by zero.
      for (int c = 0; c < 3; ++c) out.f[c] = length > 0 ? a[0].f[c] / length : 0.0f;
      return;
    }
    case kDistance: {
      Value d;
      for (int c = 0; c < 3; ++c) d.f[c] = a[0].f[c] - a[1].f[c];
      out.f[0] = std::sqrt(Dot(d, d));
      return;
    }
    case kLuminance: out.f[0] = 0.2126f * a[0].f[0] + 0.7152f * a[0].f[1] + 0.0722f * a[0].f[2]; return;
    case kHypot: out.f[0] = std::hypot(a[0].f[0], a[1].f[0]); return;
    default: {
      // Noises: of one float, two floats or a point.
      float p[3] = {0, 0, 0};
      // Here each coordinate is an argument of its own. Those not given stay 0, so noise(x) is the
      // field along the line y = z = 0.
      if (id & kFloatCoordinates) {
        for (int c = 0; c < count && c < 2; ++c) p[c] = a[c].f[0];
      } else if (count == 1) {
        p[0] = a[0].f[0], p[1] = a[0].f[1], p[2] = a[0].f[2];
      }
      // The component number serves as the seed, which gives a colour three different fields; its
      // first component equals the float noise at the same place. The flag bit is removed because
      // Noise compares plain ids.
      for (int c = 0; c < n; ++c) out.f[c] = Noise(id & ~kFloatCoordinates, p, c);
      return;
    }
  }
}

}  // namespace ox::osl
