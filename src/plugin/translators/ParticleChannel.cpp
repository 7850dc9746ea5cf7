/*
 * Holds one typed array of particle values and can measure or remap its range. Init sets the type,
 * on which all sizes depend, so it comes before Resize or Bind. The data pointer refers either to
 * the channel's own storage or to memory bound from outside, and the other methods work through it
 * without telling the two apart. ApplyRange rewrites the values in place.
 */
#include "plugin/translators/ParticleChannel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "c4d_math.h"

// ElementSize returns these two sizes as plain numbers, so a differing layout must stop the build.
static_assert(sizeof(Matrix) == 96, "host matrices are twelve doubles");
static_assert(sizeof(OtString) == 8, "string elements are one pointer");

// Sets only the description and allocates nothing. A null or empty name becomes an empty OtString.
void ParticleChannel::Init(Int32 channelId, const char* channelName, uint8_t channelType, bool isBuiltIn) {
  id = channelId;
  name = channelName && *channelName ? OtString(channelName) : OtString();
  type = channelType;
  builtIn = isBuiltIn;
  // Host matrices have no declaration name of their own: they are declared as matrices.
  const char* typeName = OxParamGetTypeName(type == kHostMatrixType ? OX_TYPE_MATRIX : type);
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
    case kHostMatrixType: return 96;
    // Size 0 marks an unsupported type, for which Resize sets the count but allocates no memory.
    default: return 0;
  }
}

// Old values are dropped, not carried over. Ten RGB elements, for example, take 120 zeroed bytes.
void ParticleChannel::Resize(UInt32 newCount) {
  SetCount(newCount);
  const std::size_t size = ElementSize();
  if (size == 0) return;
  storage = std::make_unique<std::byte[]>(size * count);  // zeroed
  data = storage.get();
  // Zeroed bytes are not an identity matrix, so host matrices are filled with default ones.
  if (type == kHostMatrixType) std::fill_n(As<Matrix>(), count, Matrix());
}

// Also drops a bound pointer, so Bind has to come after this call, not before it.
void ParticleChannel::SetCount(UInt32 newCount) {
  storage.reset();
  data = nullptr;
  count = newCount;
}

// The memory stays the caller's: it must hold count elements and outlive its use here.
void ParticleChannel::Bind(std::byte* memory) {
  storage.reset();
  data = memory;
}

void ParticleChannel::Zero() {
  if (data) std::memset(data, 0, ElementSize() * count);
}

// The copy owns its storage even when this channel is bound to outside memory. The target must be
// another channel, as its data is cleared before the copying.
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

// Vectors are measured by their length. With no data, no elements or another type, min and max
// keep the values they came with.
void ParticleChannel::ComputeRange(Float32& min, Float32& max) const {
  if (!data) return;
  for (UInt32 i = 0; i < count; ++i) {
    float value = 0.0f;
    if (type == OX_TYPE_INT)
      value = static_cast<float>(As<int32_t>()[i]);
    else if (type == OX_TYPE_FLOAT)
      value = As<float>()[i];
    else if (type == OX_TYPE_VECTOR)
      value = VectorLength(As<OtVector>()[i]);
    else
      return;
    if (i == 0) {
      min = max = value;
    } else {
      min = std::min(min, value);
      max = std::max(max, value);
    }
  }
}

void ParticleChannel::ApplyRange() {
  if (!data || !IsRangeable(type) || rangeMode == kRangeNone) return;
  // This mode only records the measured range and leaves the values alone.
  if (rangeMode == kRangeReport) {
    ComputeRange(effectiveMin, effectiveMax);
    return;
  }
  effectiveMin = rangeMin;
  effectiveMax = rangeMax;
  // Normalizing replaces the set range by the measured one; other modes that reach this point map
  // from the set range.
  if (rangeMode == kRangeNormalize) ComputeRange(effectiveMin, effectiveMax);
  const float lo = effectiveMin;
  const float hi = effectiveMax;
  // Equal bounds would divide by zero below, so all values become 0 instead.
  if (hi == lo) {
    Zero();
    return;
  }
  const float d = 1.0f / (hi - lo);
  // Sorting the bounds for the clamp lets a reversed range work: with lo 10 and hi 0, the value
  // 2.5 gives (2.5 - 10) * -0.1 = 0.75.
  const auto map = [&](float v) { return (std::clamp(v, std::min(lo, hi), std::max(lo, hi)) - lo) * d; };
  for (UInt32 i = 0; i < count; ++i) {
    if (type == OX_TYPE_INT) {
      int32_t& v = As<int32_t>()[i];
      // The mapped value lies between 0 and 1, so rounding leaves an integer of 0 or 1; 0.5
      // becomes 1.
      v = static_cast<int32_t>(map(static_cast<float>(v)) + 0.5f);
    } else if (type == OX_TYPE_FLOAT) {
      float& v = As<float>()[i];
      v = map(v);
    } else {
      // The direction is lost: all three components take the mapped length.
      OtVector& v = As<OtVector>()[i];
      const float mapped = map(VectorLength(v));
      v = OtVector{mapped, mapped, mapped};
    }
  }
}

void ParticleChannel::SetRange(Int32 mode, Float32 min, Float32 max) {
  rangeMode = mode;
  rangeMin = min;
  rangeMax = max;
}

void ParticleChannel::Destroy() { SetCount(0); }
