#include "plugin/scatter/ScatterPointData.h"

#include "c4d_memory.h"

void ScatterPointData::Reset() {
  count = 0;
  if (matrices) DeleteMem(matrices);
  if (colors) DeleteMem(colors);
  if (u) DeleteMem(u);
  if (v) DeleteMem(v);
  if (shapeIndices) DeleteMem(shapeIndices);
  if (keepFlags) DeleteMem(keepFlags);
}

void ScatterPointData::Allocate() {
  if (count == 0) return;
  matrices = NewMemClear<Matrix>(count);
  colors = NewMemClear<Vector>(count);
  u = NewMemClear<Float64>(count);
  v = NewMemClear<Float64>(count);
  shapeIndices = NewMemClear<Int32>(count);
  keepFlags = NewMemClear<UChar>(count);
}

void ScatterPointData::Resize(UInt32 n) {
  Reset();
  count = requestedCount = n;
  Allocate();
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
