#include "plugin/shader/graph/NodeGraphTypes.h"

#include "plugin/shader/graph/NodeDataTypeIds.h"
#include "plugin/util/values/Logging.h"

namespace {

const maxon::Id& IdOf(const maxon::DataType& type) { return type.GetId(); }

}  // namespace

maxon::Id DataTypeIdForParamType(Int32 code) {
  switch (code) {
    case 0: case 1: case 2: case 15: case 17: return IdOf(maxon::GetDataType<Int64>());
    case 3: return IdOf(maxon::GetDataType<bool>());
    case 4: case 18: return IdOf(maxon::GetDataType<Float64>());
    case 5: return IdOf(maxon::GetDataType<maxon::Color>());
    case 7: return IdOf(maxon::GetDataType<Vector>());
    case 9: return IdOf(maxon::GetDataType<Vector2d>());
    case 10: return IdOf(maxon::GetDataType<maxon::String>());
    case 12: return IdOf(maxon::GetDataType<maxon::Uuid>());
    case 14: return IdOf(maxon::GetDataType<Matrix>());
    case 16: return kNodeClosureDataType;
    default: return IdOf(maxon::GetDataType<maxon::ColorA>());
  }
}

maxon::Id GuiIdForParamType(Int32 code) {
  switch (code) {
    case 3: return maxon::Id("net.maxon.ui.bool");
    case 5: return maxon::Id("net.maxon.ui.color");
    case 6: return maxon::Id("net.maxon.ui.coloralpha");
    case 10: return maxon::Id("net.maxon.ui.string");
    case 12: return maxon::Id("net.maxon.ui.baselink");
    case 14: return maxon::Id("net.maxon.ui.prsmatrix");
    case 15: return maxon::Id("net.maxon.ui.enum");
    case 16: return maxon::Id("net.maxon.ui.linkedport");
    case 0: case 1: case 2: case 4: case 7: case 9: case 17: case 18: return maxon::Id("net.maxon.ui.number");
    default: return maxon::Id();
  }
}

maxon::Data ZeroValueForDataType(const maxon::Id& id) {
  if (id == kNodeClosureDataType || id == IdOf(maxon::GetDataType<maxon::ColorA>())) return maxon::Data(maxon::ColorA{0, 0, 0, 1});
  if (id == IdOf(maxon::GetDataType<maxon::Color>())) return maxon::Data(maxon::Color{});
  if (id == IdOf(maxon::GetDataType<Vector>())) return maxon::Data(Vector());
  if (id == IdOf(maxon::GetDataType<Vector2d>())) return maxon::Data(Vector2d{});
  if (id == IdOf(maxon::GetDataType<Int64>())) return maxon::Data(Int64(0));
  if (id == IdOf(maxon::GetDataType<Float64>())) return maxon::Data(0.0);
  if (id == IdOf(maxon::GetDataType<bool>())) return maxon::Data(false);
  return maxon::Data();
}

std::optional<maxon::DataType> DataTypeFromId(const maxon::Id& id) {
  maxon::Result<maxon::DataType> type = maxon::FindDataType(id);
  if (type) return type.GetValue();
  LogErrorResult(type.GetError(), "Failed to get Maxon data type of id %s", id.GetCString());
  return std::nullopt;
}

std::optional<maxon::DataType> DataTypeForParamType(Int32 code) { return DataTypeFromId(DataTypeIdForParamType(code)); }

Int32 ParamTypeForDataType(const maxon::DataType& type) {
  const std::pair<const maxon::DataType*, Int32> rows[] = {
      {&maxon::GetDataType<bool>(), 3},           {&maxon::GetDataType<Int64>(), 1},
      {&maxon::GetDataType<Float64>(), 4},        {&maxon::GetDataType<maxon::Color>(), 5},
      {&maxon::GetDataType<maxon::ColorA>(), 6},  {&maxon::GetDataType<maxon::Url>(), 10},
      {&maxon::GetDataType<maxon::String>(), 10}, {&maxon::GetDataType<Vector>(), 7},
      {&maxon::GetDataType<Vector2d>(), 9},
  };
  for (const auto& [known, code] : rows)
    if (*known == type) return code;
  return 255;
}
