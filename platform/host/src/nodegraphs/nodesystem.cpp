#include "maxon/nodesystem.h"

#include "c4d_math.h"
#include "node_templates_internal.h"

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

// The node is built from its template before the class is called: what remains is to check
// that the template is one nodes can be made from.
Result<void> NodeSystemClass::InstantiateImpl(const GraphNode&, const Id& templateId, const DataDictionary&) const {
  if (!IsKnownNodeTemplate(templateId)) return Error(String("Unknown node asset: ") + templateId.ToString());
  return OK;
}

}  // namespace maxon
