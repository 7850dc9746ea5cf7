/*
 * Holds one key of per-particle values as raw bytes, either in a buffer the channel owns or in
 * memory bound from elsewhere, and maps those values to a range in place. The type code fixes the
 * element size, on which allocation, zeroing and copying depend. A channel gets its identity
 * first, then memory through Resize or Bind, then values, and ApplyRange comes last because it
 * overwrites what it reads.
 */
#include "plugin/translators/geometry/ParticleChannel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "c4d_math.h"

// ElementSize returns these sizes as literals, so a different layout must stop the build before
// buffers are sized wrongly.
static_assert(sizeof(Matrix) == 96, "host matrices are twelve doubles");
static_assert(sizeof(OtString) == 8, "string elements are one pointer");

// Leaves count and buffer alone, so after a change of type the channel needs Resize or Bind before
// its values are read.
void ParticleChannel::Init(Int32 channelId, const char* channelName, uint8_t channelType, bool isBuiltIn) {
  id = channelId;
  name = channelName && *channelName ? OtString(channelName) : OtString();
  type = channelType;
  builtIn = isBuiltIn;
  // Host matrices have no declaration name of their own: they are declared as matrices.
  const char* typeName = OxParamGetTypeName(type == DTYPE_MATRIX ? OX_TYPE_MATRIX : type);
  const std::string typeText = typeName ? typeName : "";
  constantDeclaration = "constant " + typeText;
  uniformDeclaration = "uniform " + typeText;
}

std::size_t ParticleChannel::ElementSize(uint8_t type) {
  switch (type) {
    case OX_TYPE_INT: return 4;
    case OX_TYPE_BOOLEAN: return 1;
    case OX_TYPE_FLOAT: return 4;
    case OX_TYPE_RGB: return 12;
    case OX_TYPE_RGBA: return 16;
    case OX_TYPE_VECTOR: return 12;
    case OX_TYPE_VECTOR2: return 8;
    case OX_TYPE_STRING: return 8;
    case OX_TYPE_MATRIX: return 64;
    case DTYPE_MATRIX: return 96;
    default: return 0;
  }
}

void ParticleChannel::Resize(UInt32 newCount) {
  // Drops the old buffer first, so a type of size 0 ends with the new count and null data.
  SetCount(newCount);
  const std::size_t size = ElementSize();
  if (size == 0) return;
  storage = std::make_unique<std::byte[]>(size * count);  // zeroed
  data = storage.get();
  // Zeroed bytes would be a matrix with null axes, collapsing whatever it places.
  if (type == DTYPE_MATRIX) std::fill_n(As<Matrix>(), count, Matrix());
}

void ParticleChannel::SetCount(UInt32 newCount) {
  storage.reset();
  data = nullptr;
  count = newCount;
}

void ParticleChannel::Bind(std::byte* memory) {
  storage.reset();
  data = memory;
}

void ParticleChannel::Zero() {
  if (data) std::memset(data, 0, ElementSize() * count);
}

void ParticleChannel::ZeroFrom(UInt32 first) {
  // The test also keeps the unsigned count - first from wrapping.
  if (data && first < count) std::memset(Element(first), 0, ElementSize() * (count - first));
}

void ParticleChannel::CopyInto(ParticleChannel& out) const {
  out.id = id;
  out.name = name;
  out.type = type;
  out.builtIn = builtIn;
  out.count = count;
  out.sourceKind = sourceKind;
  out.rangeMode = rangeMode;
  out.rangeMin = rangeMin;
  out.rangeMax = rangeMax;
  out.effectiveMin = effectiveMin;
  out.effectiveMax = effectiveMax;
  out.constantDeclaration = constantDeclaration;
  out.uniformDeclaration = uniformDeclaration;
  out.storage.reset();
  out.data = nullptr;
  // A bound source yields an owned copy, so the copy outlives the memory the source was bound to.
  if (data) {
    const std::size_t bytes = ElementSize() * count;
    out.storage = std::make_unique<std::byte[]>(bytes);
    out.data = out.storage.get();
    std::memcpy(out.data, data, bytes);
  }
}

std::unique_ptr<ParticleChannel> ParticleChannel::Clone() const {
  auto copy = std::make_unique<ParticleChannel>();
  CopyInto(*copy);
  return copy;
}

static float VectorLength(const OtVector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

namespace {

// Bounds of count values read through `value`: one tight pass per element type.
// Eight running bounds side by side (all starting at the first value, so a leading NaN
// still gives NaN bounds and later NaNs are passed over, as one running pair would).
template <typename T, typename Read>
void BoundsOf(const T* values, UInt32 count, Read value, Float32& min, Float32& max) {
  if (count == 0) return;
  constexpr UInt32 kLanes = 8;
  float lo[kLanes], hi[kLanes];
  std::fill_n(lo, kLanes, value(values[0]));
  std::fill_n(hi, kLanes, value(values[0]));
  // Value 0 already seeds the lanes. With count 20, the blocks cover 1 to 8 and 9 to 16, and the
  // tail loop takes 17 to 19.
  UInt32 i = 1;
  for (; i + kLanes <= count; i += kLanes) {
    for (UInt32 j = 0; j < kLanes; ++j) {
      const float v = value(values[i + j]);
      // The running bound must stay the first argument: std::min and std::max return it when the
      // comparison with a NaN fails.
      lo[j] = std::min(lo[j], v);
      hi[j] = std::max(hi[j], v);
    }
  }
  for (; i < count; ++i) {
    const float v = value(values[i]);
    lo[0] = std::min(lo[0], v);
    hi[0] = std::max(hi[0], v);
  }
  for (UInt32 j = 1; j < kLanes; ++j) {
    lo[0] = std::min(lo[0], lo[j]);
    hi[0] = std::max(hi[0], hi[j]);
  }
  min = lo[0];
  max = hi[0];
}

// Every value clamped to [lo, hi] (lo != hi) and mapped to [0, 1] by `map`.
template <typename T, typename Map>
void MapAll(T* values, UInt32 count, Map map) {
  for (UInt32 i = 0; i < count; ++i) values[i] = map(values[i]);
}

}  // namespace

void ParticleChannel::ComputeRange(Float32& min, Float32& max) const {
  if (!data) return;
  switch (type) {
    case OX_TYPE_INT: BoundsOf(As<int32_t>(), count, [](int32_t v) { return static_cast<float>(v); }, min, max); break;
    case OX_TYPE_FLOAT: BoundsOf(As<float>(), count, [](float v) { return v; }, min, max); break;
    case OX_TYPE_VECTOR: BoundsOf(As<OtVector>(), count, VectorLength, min, max); break;
    default: break;
  }
}

void ParticleChannel::ApplyRange() {
  if (!data || !IsRangeable(type) || rangeMode == kRangeNone) return;
  if (rangeMode == kRangeReport) {
    ComputeRange(effectiveMin, effectiveMax);
    return;
  }
  // These stand as the result when ComputeRange finds no elements and leaves its arguments
  // untouched.
  effectiveMin = rangeMin;
  effectiveMax = rangeMax;
  if (rangeMode == kRangeNormalize) ComputeRange(effectiveMin, effectiveMax);
  const float lo = effectiveMin;
  const float hi = effectiveMax;
  // Equal bounds would divide by zero below, so constant data becomes 0.
  if (hi == lo) {
    Zero();
    return;
  }
  const float d = 1.0f / (hi - lo);
  // The given bounds may be reversed, but std::clamp needs them ordered. With lo 10 and hi 0, a
  // value of 2 gives (2 - 10) * -0.1 = 0.8, an inverted ramp.
  const float low = std::min(lo, hi);
  const float high = std::max(lo, hi);
  const auto map = [&](float v) { return (std::clamp(v, low, high) - lo) * d; };
  switch (type) {
    case OX_TYPE_INT:
      // Integers round to 0 or 1: normalising 2, 4 and 10 gives 0, 0.25 and 1, stored as 0, 0 and
      // 1.
      MapAll(As<int32_t>(), count, [&](int32_t v) { return static_cast<int32_t>(map(static_cast<float>(v)) + 0.5f); });
      break;
    case OX_TYPE_FLOAT: MapAll(As<float>(), count, map); break;
    default:
      MapAll(As<OtVector>(), count, [&](const OtVector& v) {
        // The mapped length fills all three components, so the direction is lost.
        const float mapped = map(VectorLength(v));
        return OtVector{mapped, mapped, mapped};
      });
      break;
  }
}

// Only stores the settings; the values change at the next ApplyRange.
void ParticleChannel::SetRange(Int32 mode, Float32 min, Float32 max) {
  rangeMode = mode;
  rangeMin = min;
  rangeMax = max;
}

// Identity, declarations and range settings survive, so a later Resize makes the channel usable
// again.
void ParticleChannel::Destroy() { SetCount(0); }
