/*
 * Keeps typed arrays under ids, all of them as long as one shared count. AddArray sizes a new
 * array to the current count and SetCount resizes those already there, so the two may be called in
 * either order.
 */
#include "c4d_mograph.h"

#include <cstring>

namespace {

size_t ElementSize(Int32 dataType) {
  switch (dataType) {
    case 25: return sizeof(Matrix);
    case 23:
    case 3: return sizeof(Vector);
    case 15: return sizeof(Int32);
    case 19: return sizeof(Float);
    default: return 0;
  }
}

}  // namespace

MoData* MoData::Alloc() { return new MoData(); }

void MoData::Free(MoData*& data) {
  delete data;
  data = nullptr;
}

void MoData::SizeArray(Array& array) const {
  // Cannot divide by zero, because AddArray refuses data types whose size is 0.
  const size_t size = ElementSize(array.dataType);
  const size_t old = array.bytes.size() / size;
  array.bytes.resize(size * static_cast<size_t>(_count), 0);
  // Zero bytes do not make an identity matrix, so added elements are set one by one. Growing from
  // 3 to 5 sets elements 3 and 4 and keeps the first three.
  if (array.dataType == 25)
    for (size_t i = old; i < static_cast<size_t>(_count); ++i) reinterpret_cast<Matrix*>(array.bytes.data())[i] = Matrix();
}

Bool MoData::SetCount(Int32 count) {
  if (count < 0) return false;
  _count = count;
  for (auto& [id, array] : _arrays) SizeArray(array);
  return true;
}

Bool MoData::AddArray(Int32 id, Int32 dataType) {
  if (ElementSize(dataType) == 0 || _arrays.count(id)) return false;
  Array& array = _arrays[id];
  array.dataType = dataType;
  SizeArray(array);
  return true;
}

// Null stands for an unknown id as well as for a count of zero. The pointer may dangle after
// SetCount, which can move the bytes.
void* MoData::GetArray(Int32 id) {
  const auto found = _arrays.find(id);
  return found == _arrays.end() || found->second.bytes.empty() ? nullptr : found->second.bytes.data();
}

const void* MoData::GetArray(Int32 id) const { return const_cast<MoData*>(this)->GetArray(id); }
