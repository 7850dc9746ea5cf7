/*
 * Reads typed parameters from nodes and samples the ones that hold motion keys. The free functions
 * check that a parameter exists before fetching it, and MotionTime builds on them: KeyPosition
 * turns a shutter time into a position among the keys, Keys splits that into two neighbouring keys
 * and a weight, and the samplers blend the two. The step methods run the same samplers through
 * Steps, once per key, on copies of the MotionTime moved to other moments of the shutter.
 * RenderWarnings stands apart and remembers which keys it has already reported.
 */
#include "render_node_values.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/core_internal.h"
#include "ox/array.h"
#include "ox/message.h"
#include "ox/node.h"
#include "ox/node_entry.h"
#include "ox/params.h"

namespace ox::render {

using raycast::Mat4;
using raycast::Vec3;

// A null node counts as having no parameters, so the helpers built on this return their fallback
// for it instead of handing null to a getter.
bool HasParam(const OtNode* node, OtString name) {
  return node && OxNodeEntryLookUpParameter(OxNodeGetNodeEntry(node), name) != nullptr;
}

Mat4 ToMat4(const OtMatrix& m) {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = m.data[i][j];
  return r;
}

Vec3 ToVec3(OtVector v) { return {v.x, v.y, v.z}; }
Vec3 ToVec3(OtRGB c) { return {c.r, c.g, c.b}; }

Vec3 VecParam(const OtNode* node, OtString name, Vec3 fallback) {
  return HasParam(node, name) ? ToVec3(OxNodeGetVec(node, name)) : fallback;
}

float FltParam(const OtNode* node, OtString name, float fallback) {
  return HasParam(node, name) ? OxNodeGetFlt(node, name) : fallback;
}

bool BoolParam(const OtNode* node, OtString name, bool fallback) {
  return HasParam(node, name) ? OxNodeGetBool(node, name) : fallback;
}

const OtNode* NodeParam(const OtNode* node, OtString name) {
  return HasParam(node, name) ? static_cast<const OtNode*>(OxNodeGetPtr(node, name)) : nullptr;
}

namespace {

// The array a parameter holds, or null when it holds one value.
const OtArray* ArrayOf(const OtNode* node, OtString name) {
  const ox::ParamRef ref = ox::FindParamRef(node, name);
  return ref.slot && ref.slot->value.type == OX_TYPE_ARRAY ? OxNodeGetArray(node, name) : nullptr;
}

struct KeyPair {
  uint32_t first = 0, second = 0;
  float weight = 0;  // of the second key
};

// Position 1.25 among 3 keys gives first 1, second 2 and weight 0.25. At the last key, position 2,
// second is held at 2 as well, so neither index runs past the keys.
KeyPair Keys(float position, int keys) {
  KeyPair pair;
  const float clamped = std::clamp(position, 0.0f, static_cast<float>(std::max(keys - 1, 0)));
  pair.first = static_cast<uint32_t>(std::floor(clamped));
  pair.second = std::min<uint32_t>(pair.first + 1, static_cast<uint32_t>(std::max(keys - 1, 0)));
  pair.weight = clamped - static_cast<float>(pair.first);
  return pair;
}

// Blends element by element: 2 in a and 4 in b give 2.5 at weight 0.25.
Mat4 Blend(const Mat4& a, const Mat4& b, float weight) {
  if (weight <= 0.0f) return a;
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = a.m[i][j] * (1.0f - weight) + b.m[i][j] * weight;
  return r;
}

}  // namespace

MotionTime MotionTime::At(float fraction) const {
  MotionTime at(shutter_start_, shutter_end_);
  // Only the sampling time moves. The shutter's ends are kept, so Blurs() answers the same on the
  // copy. A shutter from 0.2 to 0.6 at fraction 0.25 samples at 0.3.
  at.shutter_middle_ = shutter_start_ + (shutter_end_ - shutter_start_) * fraction;
  return at;
}

namespace {

bool Same(const Mat4& a, const Mat4& b) { return a.m == b.m; }
bool Same(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
  // The sizes must match before memcmp runs, or it could read past the shorter vector. The test is
  // bitwise, so 0.0 and -0.0 count as different, which merely keeps steps that could have been
  // dropped.
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec3)) == 0;
}

// `keys` samples of `at` evenly over the shutter, when it is open and there is more than one;
// none when they are all the same (a shape exported with keys that stands still).
template <typename T, typename F>
std::vector<T> Steps(const MotionTime& time, uint32_t keys, F at) {
  std::vector<T> steps;
  // Leaving at one key or fewer also keeps the division by keys - 1 below from dividing by zero.
  if (!time.Blurs() || keys <= 1) return steps;
  steps.reserve(keys);
  // Three keys and a shutter from 0 to 0.5 give samples at 0, 0.25 and 0.5. The steps follow the
  // shutter and not the keys' own times, so a step may be a blend of two keys.
  for (uint32_t j = 0; j < keys; ++j) steps.push_back(at(time.At(static_cast<float>(j) / static_cast<float>(keys - 1))));
  if (std::all_of(steps.begin() + 1, steps.end(), [&](const T& step) { return Same(step, steps.front()); })) steps.clear();
  return steps;
}

}  // namespace

std::vector<Mat4> MotionTime::MatrixSteps(const OtNode* node, OtString name) const {
  const OtArray* array = HasParam(node, name) ? ArrayOf(node, name) : nullptr;
  if (!array || OxArrayGetType(array) != OX_TYPE_MATRIX || OxArrayGetNumElements(array) == 0) return {};
  return Steps<Mat4>(*this, OxArrayGetNumKeys(array), [&](const MotionTime& t) { return t.Matrix(node, name); });
}

std::vector<Mat4> MotionTime::ArrayMatrixSteps(const OtNode* node, const OtArray* array, uint32_t index) const {
  if (!array || index >= OxArrayGetNumElements(array)) return {};
  return Steps<Mat4>(*this, OxArrayGetNumKeys(array), [&](const MotionTime& t) { return t.ArrayMatrix(node, array, index); });
}

std::vector<std::vector<Vec3>> MotionTime::VectorSteps(const OtNode* node, const OtArray* array, std::size_t spare) const {
  if (!array || array->type != OX_TYPE_VECTOR || array->elements == 0) return {};
  return Steps<std::vector<Vec3>>(*this, array->keys, [&](const MotionTime& t) { return t.Vectors(node, array, spare); });
}

float MotionTime::KeyPosition(const OtNode* node, int keys) const {
  if (keys <= 1) return 0.0f;
  const float start = FltParam(node, "motion_start", 0.0f), end = FltParam(node, "motion_end", 0.0f);
  // The negated test also catches a NaN in either bound. Without a positive motion range the first
  // key is used, and the division below cannot meet a zero.
  if (!(end > start)) return 0.0f;
  // With 3 keys over 0 to 1, time 0.25 gives position 0.5, halfway between the first two keys.
  // Times outside the motion range hold the first or the last key.
  return std::clamp((shutter_middle_ - start) / (end - start), 0.0f, 1.0f) * static_cast<float>(keys - 1);
}

Mat4 MotionTime::ArrayMatrix(const OtNode* node, const OtArray* array, uint32_t index) const {
  const uint32_t count = OxArrayGetNumElements(array);
  if (index >= count) return Mat4{};
  const KeyPair keys = Keys(KeyPosition(node, OxArrayGetNumKeys(array)), OxArrayGetNumKeys(array));
  // Keys lie one after another with count elements each: with 4 elements per key, element 1 of key
  // 2 is at 2 * 4 + 1 = 9.
  const Mat4 first = ToMat4(OxArrayGetMtx(array, keys.first * count + index));
  if (keys.weight <= 0.0f) return first;
  return Blend(first, ToMat4(OxArrayGetMtx(array, keys.second * count + index)), keys.weight);
}

Mat4 MotionTime::Matrix(const OtNode* node, OtString name) const {
  if (!HasParam(node, name)) return Mat4{};
  if (const OtArray* array = ArrayOf(node, name)) {
    if (OxArrayGetType(array) != OX_TYPE_MATRIX || OxArrayGetNumElements(array) == 0) return Mat4{};
    return ArrayMatrix(node, array, 0);
  }
  return ToMat4(OxNodeGetMatrix(node, name));
}

float MotionTime::Float(const OtNode* node, OtString name, float fallback) const {
  if (!HasParam(node, name)) return fallback;
  if (const OtArray* array = ArrayOf(node, name)) {
    const uint32_t count = OxArrayGetNumElements(array);
    if (OxArrayGetType(array) != OX_TYPE_FLOAT || count == 0) return fallback;
    const KeyPair keys = Keys(KeyPosition(node, OxArrayGetNumKeys(array)), OxArrayGetNumKeys(array));
    const float first = OxArrayGetFlt(array, keys.first * count);
    return first + (OxArrayGetFlt(array, keys.second * count) - first) * keys.weight;
  }
  return OxNodeGetFlt(node, name);
}

std::vector<Vec3> MotionTime::Vectors(const OtNode* node, const OtArray* array, std::size_t spare) const {
  std::vector<Vec3> out;
  // Zero keys must be turned away here, because Keys() would still answer key 0 and the copy below
  // would read elements the array does not hold.
  if (!array || array->type != OX_TYPE_VECTOR || array->elements == 0 || array->keys == 0) return out;
  const uint32_t count = array->elements;
  const KeyPair keys = Keys(KeyPosition(node, array->keys), array->keys);
  out.reserve(std::size_t(count) + spare);
  // The elements must exist before the raw copy fills them. That copy also relies on Vec3 having
  // the same size and layout as OtVector.
  out.resize(count);
  // Straight from the array's storage: meshes may hold millions of points.
  std::memcpy(out.data(), array->data.data() + std::size_t(keys.first) * count * sizeof(OtVector), count * sizeof(OtVector));
  if (keys.weight > 0.0f) {
    // out already holds the first key, so only the second is read here. A time that falls exactly
    // on a key skips this pass.
    const auto* second = reinterpret_cast<const OtVector*>(array->data.data()) + std::size_t(keys.second) * count;
    for (uint32_t i = 0; i < count; ++i) out[i] = out[i] + (ToVec3(second[i]) - out[i]) * keys.weight;
  }
  return out;
}

void RenderWarnings::NotDrawn(const OtNode* node) {
  const std::string entry = OxNodeEntryGetName(OxNodeGetNodeEntry(node)).c_str();
  // The prefix keeps entry names apart from the keys that other callers pass to Once().
  Once("entry:" + entry, "[render] " + entry + " nodes are not drawn by this renderer");
}

void RenderWarnings::Once(const std::string& key, const std::string& text) {
  if (!said_.insert(key).second) return;
  ox::EmitMessagef(OX_LOG_WARNINGS, OX_SEVERITY_WARNING, universe_, "%s", text.c_str());
}

}  // namespace ox::render
