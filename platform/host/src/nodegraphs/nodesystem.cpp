#include "maxon/nodesystem.h"

#include "c4d_math.h"

namespace maxon {

namespace {

bool IsNumeric(const DataType& type) {
  const DataType* numeric[] = {&GetDataType<bool>(),   &GetDataType<Int32>(),  &GetDataType<Int64>(),
                               &GetDataType<Float64>(), &GetDataType<Color>(), &GetDataType<ColorA>(),
                               &GetDataType<Vector>(),  &GetDataType<Vector2d>()};
  for (const DataType* known : numeric)
    if (*known == type) return true;
  return false;
}

}  // namespace

Result<Int> NodeSystemClass::GetConversionFlags(const DataType& to, const DataType& from) const {
  if (to == from) return CONVERSION_FLAGS_NONE;
  if (IsNumeric(to) && IsNumeric(from)) return CONVERSION_FLAGS_CONVERTING;
  return CONVERSION_FLAGS_INCONVERTIBLE;
}

Result<bool> NodeSystemClass::SupportsImpl(const AssetIdWithVersion&) const { return true; }

Result<void> NodeSystemClass::InstantiateImpl(const GraphNode&, const Id&, const DataDictionary&) const { return OK; }

}  // namespace maxon
