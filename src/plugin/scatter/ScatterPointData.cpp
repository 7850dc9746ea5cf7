#include "plugin/scatter/ScatterPointData.h"

#include <algorithm>

#include "c4d_memory.h"
#include "plugin/util/maths/LargePages.h"

namespace {

// A block of n elements holding the first `keep` elements of old; old is freed.
// A block of n zeroed elements; a block of millions is first touched one large page at a time.
template <class T>
T* NewArray(UInt32 n) {
  return WithLargePages(NewMemClear<T>(n), n);
}

template <class T>
T* Grow(T*& old, UInt32 keep, UInt32 n) {
  T* grown = NewArray<T>(n);
  if (grown && old) std::copy_n(old, std::min(keep, n), grown);
  if (old) DeleteMem(old);
  return grown;
}

// Moves the flagged elements of values to its front, in their order.
template <class T>
void Pack(T* values, const UChar* keep, UInt32 count) {
  if (!values) return;
  UInt32 next = 0;
  for (UInt32 j = 0; j < count; ++j)
    if (keep[j] != 0) values[next++] = values[j];
}

}  // namespace

ScatterPointData::~ScatterPointData() { Reset(); }

void ScatterPointData::FreeAttributes() {
  for (auto& [key, values] : attributes)
    if (values) DeleteMem(values);
  attributes.clear();
}

void ScatterPointData::Reset() {
  count = 0;
  _capacity = 0;
  if (matrices) DeleteMem(matrices);
  if (colors) DeleteMem(colors);
  if (u) DeleteMem(u);
  if (v) DeleteMem(v);
  if (shapeIndices) DeleteMem(shapeIndices);
  if (keepFlags) DeleteMem(keepFlags);
  FreeAttributes();
}

void ScatterPointData::Allocate() {
  if (count == 0) return;
  _capacity = count;
  matrices = NewArray<Matrix>(count);
  colors = NewArray<Vector>(count);
  u = NewArray<Float64>(count);
  v = NewArray<Float64>(count);
  shapeIndices = NewArray<Int32>(count);
  keepFlags = NewArray<UChar>(count);
}

void ScatterPointData::Resize(UInt32 n) {
  if (n > 0 && n <= _capacity && matrices && colors && u && v && shapeIndices && keepFlags) {
    // The arrays hold n points already: a record refilled batch after batch keeps its pages
    // instead of paying for fresh ones each time. The points get what new arrays would hold.
    FreeAttributes();
    count = requestedCount = n;
    std::fill_n(colors, n, Vector());
    std::fill_n(u, n, 0.0);
    std::fill_n(v, n, 0.0);
    std::fill_n(shapeIndices, n, 0);
  } else {
    Reset();
    count = requestedCount = n;
    Allocate();
  }
  for (UInt32 i = 0; i < count; ++i) {
    if (matrices) matrices[i] = Matrix();
    if (keepFlags) keepFlags[i] = 1;
  }
}

UInt32 ScatterPointData::CountKept() const {
  UInt32 kept = 0;
  for (UInt32 i = 0; keepFlags && i < count; ++i)
    if (keepFlags[i] != 0) ++kept;
  return kept;
}

void ScatterPointData::SetAttributeKeys(const std::vector<const BaseList2D*>& keys) {
  attributeKeys = keys;
  for (const BaseList2D* key : keys) {
    Float32*& values = attributes[key];
    if (values) DeleteMem(values);
    const UInt32 size = std::max(count, _capacity);
    values = size ? NewArray<Float32>(size) : nullptr;
  }
}

Float32* ScatterPointData::Attribute(const BaseList2D* key) const {
  const auto found = attributes.find(key);
  return found == attributes.end() ? nullptr : found->second;
}

void ScatterPointData::CopyPoint(UInt32 i, const ScatterPointData& source, UInt32 j) {
  if (matrices && source.matrices) matrices[i] = source.matrices[j];
  if (colors && source.colors) colors[i] = source.colors[j];
  if (u && source.u) u[i] = source.u[j];
  if (v && source.v) v[i] = source.v[j];
  if (shapeIndices && source.shapeIndices) shapeIndices[i] = source.shapeIndices[j];
  if (keepFlags && source.keepFlags) keepFlags[i] = source.keepFlags[j];
  for (const auto& [key, values] : source.attributes) {
    Float32* target = attributes[key];
    if (target && values) target[i] = values[j];
  }
}

void ScatterPointData::AppendKept(const ScatterPointData& source) {
  const UInt32 kept = source.CountKept();
  if (kept == 0) return;
  const UInt32 old = count;
  count = old + kept;
  if (count <= _capacity && matrices && colors && u && v && shapeIndices && keepFlags) {
    for (auto& [key, values] : attributes)
      if (!values) values = NewArray<Float32>(_capacity);
  } else {
    matrices = Grow(matrices, old, count);
    colors = Grow(colors, old, count);
    u = Grow(u, old, count);
    v = Grow(v, old, count);
    shapeIndices = Grow(shapeIndices, old, count);
    keepFlags = Grow(keepFlags, old, count);
    for (auto& [key, values] : attributes) values = Grow(values, old, count);
    _capacity = count;
  }
  UInt32 next = old;
  for (UInt32 j = 0; j < source.count; ++j)
    if (source.keepFlags[j] != 0) CopyPoint(next++, source, j);
}

void ScatterPointData::CopyTo(ScatterPointData& target) const {
  target.Reset();
  target.count = count;
  target.requestedCount = requestedCount;
  target.Allocate();
  if (count) {
    std::copy_n(matrices, count, target.matrices);
    std::copy_n(colors, count, target.colors);
    std::copy_n(u, count, target.u);
    std::copy_n(v, count, target.v);
    std::copy_n(shapeIndices, count, target.shapeIndices);
    std::copy_n(keepFlags, count, target.keepFlags);
  }
  target.SetAttributeKeys(attributeKeys);
  for (const auto& [key, values] : attributes)
    if (Float32* copy = target.Attribute(key); copy && values) std::copy_n(values, count, copy);
  // A copy without them would be exported without the colours its points carry.
  target.hasColors = hasColors;
  target.shapeColors = shapeColors;
}

void ScatterPointData::Compact() {
  if (!keepFlags || count == 0) return;
  const UInt32 kept = CountKept();
  if (kept == count) return;
  if (kept == 0) {
    const UInt32 requested = requestedCount;
    const std::vector<const BaseList2D*> keys = attributeKeys;
    Reset();
    requestedCount = requested;
    SetAttributeKeys(keys);
    return;
  }
  // In place, one array after the other: a kept point only moves towards the front, and
  // millions of points are neither copied twice nor given fresh pages.
  for (auto entry = attributes.begin(); entry != attributes.end();)
    if (std::find(attributeKeys.begin(), attributeKeys.end(), entry->first) == attributeKeys.end()) {
      DeleteMem(entry->second);
      entry = attributes.erase(entry);
    } else {
      ++entry;
    }
  Pack(matrices, keepFlags, count);
  Pack(colors, keepFlags, count);
  Pack(u, keepFlags, count);
  Pack(v, keepFlags, count);
  Pack(shapeIndices, keepFlags, count);
  for (auto& [key, values] : attributes) Pack(values, keepFlags, count);
  std::fill_n(keepFlags, kept, UChar(1));
  count = kept;
}

void ScatterPointData::ApplyDisplayFraction(bool surfaceMode, Float64 f) {
  if (f >= 1.0) return;
  if (f <= 0.0) {
    Reset();
    return;
  }
  if (!keepFlags) return;
  if (surfaceMode) {
    // Surface points come in random order: the first ones are as good a sample as any.
    const UInt32 keep = static_cast<UInt32>(f * count);
    for (UInt32 i = keep; i < count; ++i) keepFlags[i] = 0;
  } else {
    // Points follow the surface: keep every (1/f)-th so that the sample stays spread.
    const Float64 step = 1.0 / f;
    UInt32 next = static_cast<UInt32>(static_cast<Int64>(step) - 1);
    Float64 acc = step;
    for (UInt32 i = 0; i < count; ++i) {
      if (i < next) {
        keepFlags[i] = 0;
      } else {
        keepFlags[i] = 1;
        acc += step;
        next = static_cast<UInt32>(static_cast<Int64>(acc) - 1);
      }
    }
  }
  Compact();
}
