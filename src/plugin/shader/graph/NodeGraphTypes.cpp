/*
 * Table-like translations between the renderer's parameter type codes and what the host needs to
 * build a port: a data type, an editor widget and a start value. The forward path goes from code
 * to data type id, and from that id either to the registered data type or to a start value. The
 * way back is not an exact inverse, since several codes share one data type: the five integer-like
 * codes all become Int64, which comes back as the single code 1. Unknown input ends in a fallback
 * in each table, so a new code has to be added to both switches to get a type and a widget that
 * fit.
 */
#include "plugin/shader/graph/NodeGraphTypes.h"

#include "ox/types.h"
#include "plugin/shader/graph/NodeDataTypeIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/shader/graph/NodeSpaceIds.h"

namespace {

// Returns a reference into the given data type, so the argument has to outlive its use. The
// callers here pass the host's type objects and copy or compare the id at once.
const maxon::Id& IdOf(const maxon::DataType& type) { return type.GetId(); }

}  // namespace

// Codes are the core's parameter types (OX_TYPE_*).
maxon::Id DataTypeIdForParamType(Int32 code) {
  switch (code) {
    case OX_TYPE_BYTE: case OX_TYPE_INT:
    case OX_TYPE_UINT: case OX_TYPE_ENUM: case OX_TYPE_USHORT: return IdOf(maxon::GetDataType<Int64>());
    case OX_TYPE_BOOLEAN: return IdOf(maxon::GetDataType<bool>());
    case OX_TYPE_FLOAT: case OX_TYPE_HALF: return IdOf(maxon::GetDataType<Float64>());
    case OX_TYPE_RGB: return IdOf(maxon::GetDataType<maxon::Color>());
    case OX_TYPE_VECTOR: return IdOf(maxon::GetDataType<Vector>());
    case OX_TYPE_VECTOR2: return IdOf(maxon::GetDataType<Vector2d>());
    case OX_TYPE_STRING: return IdOf(maxon::GetDataType<maxon::String>());
    // A link to a scene element is carried as a Uuid in the graph, not as a pointer.
    case OX_TYPE_NODE: return IdOf(maxon::GetDataType<maxon::Uuid>());
    case OX_TYPE_MATRIX: return IdOf(maxon::GetDataType<Matrix>());
    case OX_TYPE_CLOSURE: return NodeSpaceIds::DATATYPE_CLOSURE;
    // RGBA has no case of its own and lands here together with unknown codes. An unknown code
    // therefore still gets a usable colour type, while GuiIdForParamType gives it no widget.
    default: return IdOf(maxon::GetDataType<maxon::ColorA>());
  }
}

// Chooses by code and not by data type, because codes with the same data type need different
// widgets: ENUM and INT are both Int64 ports, but the first gets the enum widget and the second a
// number field.
maxon::Id GuiIdForParamType(Int32 code) {
  switch (code) {
    case OX_TYPE_BOOLEAN: return NodeSpaceIds::HOST_UI_BOOL;
    case OX_TYPE_RGB: return NodeSpaceIds::HOST_UI_COLOR;
    case OX_TYPE_RGBA: return NodeSpaceIds::HOST_UI_COLORALPHA;
    case OX_TYPE_STRING: return NodeSpaceIds::HOST_UI_STRING;
    case OX_TYPE_NODE: return NodeSpaceIds::HOST_UI_BASELINK;
    case OX_TYPE_MATRIX: return NodeSpaceIds::HOST_UI_PRSMATRIX;
    case OX_TYPE_ENUM: return NodeSpaceIds::HOST_UI_ENUM;
    case OX_TYPE_CLOSURE: return NodeSpaceIds::HOST_UI_LINKEDPORT;
    case OX_TYPE_BYTE: case OX_TYPE_INT: case OX_TYPE_UINT: case OX_TYPE_FLOAT:
    case OX_TYPE_VECTOR: case OX_TYPE_VECTOR2: case OX_TYPE_USHORT: case OX_TYPE_HALF: return NodeSpaceIds::HOST_UI_NUMBER;
    // The empty Id tells the caller that there is no widget for this code.
    default: return maxon::Id();
  }
}

// Compares ids one after the other, since the ids are runtime objects and cannot be switch labels.
maxon::Data ZeroValueForDataType(const maxon::Id& id) {
  // Closure ports have no value class of their own here, so they start with the same ColorA as
  // colour ports with alpha. Alpha is 1, which makes the black opaque.
  if (id == NodeSpaceIds::DATATYPE_CLOSURE || id == IdOf(maxon::GetDataType<maxon::ColorA>())) return maxon::Data(maxon::ColorA{0, 0, 0, 1});
  if (id == IdOf(maxon::GetDataType<maxon::Color>())) return maxon::Data(maxon::Color{});
  if (id == IdOf(maxon::GetDataType<Vector>())) return maxon::Data(Vector());
  if (id == IdOf(maxon::GetDataType<Vector2d>())) return maxon::Data(Vector2d{});
  if (id == IdOf(maxon::GetDataType<Int64>())) return maxon::Data(Int64(0));
  if (id == IdOf(maxon::GetDataType<Float64>())) return maxon::Data(0.0);
  if (id == IdOf(maxon::GetDataType<bool>())) return maxon::Data(false);
  // Strings, Uuids and matrices get here as well as unknown ids, so a caller has to expect empty
  // data even for types that DataTypeIdForParamType hands out.
  return maxon::Data();
}

// Asks the host's registry, so the node space's own types are found only after they have been
// registered. A failed lookup is logged with the id and becomes an empty optional, which callers
// must test before use.
std::optional<maxon::DataType> DataTypeFromId(const maxon::Id& id) {
  maxon::Result<maxon::DataType> type = maxon::FindDataType(id);
  if (type) return type.GetValue();
  LogErrorResult(type.GetError(), "Failed to get Maxon data type of id %s", id.GetCString());
  return std::nullopt;
}

std::optional<maxon::DataType> DataTypeForParamType(Int32 code) { return DataTypeFromId(DataTypeIdForParamType(code)); }

Int32 ParamTypeForDataType(const maxon::DataType& type) {
  // Pairs of host type and code, searched from the top. Url and String both give 10, so the code
  // alone does not tell a file path from plain text. The rows keep pointers to the host's type
  // objects and copy nothing.
  const std::pair<const maxon::DataType*, Int32> rows[] = {
      {&maxon::GetDataType<bool>(), 3},           {&maxon::GetDataType<Int64>(), 1},
      {&maxon::GetDataType<Float64>(), 4},        {&maxon::GetDataType<maxon::Color>(), 5},
      {&maxon::GetDataType<maxon::ColorA>(), 6},  {&maxon::GetDataType<maxon::Url>(), 10},
      {&maxon::GetDataType<maxon::String>(), 10}, {&maxon::GetDataType<Vector>(), 7},
      {&maxon::GetDataType<Vector2d>(), 9},
  };
  for (const auto& [known, code] : rows)
    if (*known == type) return code;
  // Uuid, Matrix and the closure type have no row and end here too. 255 lies outside the range of
  // the codes, so it cannot be mistaken for one.
  return 255;
}
