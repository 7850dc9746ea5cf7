/*
 * Turns renderer parameters and classic host containers into the pieces a node port description
 * needs: data type, widget, start value, choices, visibility condition and menu category. The
 * setters write into whatever entry the builder currently has open, so a port has to be begun
 * before they run, and they hand the builder's error back unchanged. The default, condition and
 * category functions touch no builder and only compute a value for the caller to pass on.
 */
#include "plugin/shader/node/DescriptionHelpers.h"

#include <cctype>

#include "maxon/uiconversions.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/shader/EntryParamKeys.h"
#include "plugin/shader/node/NodeDescriptionKeys.h"
#include "plugin/shader/graph/NodeGraphTypes.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/node/OstrelNodeBuilder.h"
#include "plugin/customgui/conversion/OstrelCustomGuiConversion.h"
#include "plugin/customgui/conversion/NodeSpaceDataTypes.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// One rule: the text applies only when both the node type and the key match. The key is a group
// number in the first table and a parameter id in the second, so the tables must not be mixed.
struct ConditionRow {
  Int32 node;
  Int32 key;
  const char* condition;
};

constexpr ConditionRow kGroupConditions[] = {
    {EntryIds::kImage, 2107, "color_correct_added == true"},
    {EntryIds::kDisplacement, 2002, "mode == 0"},
    {EntryIds::kDisplacement, 2003, "mode == 1"},
};

// The two colour-correct rows of the image node are opposites, so one of the two parameters shows
// at a time. The value node's rows each tie one input to one data_type. The texts refer to ports
// by name, so renaming such a port means changing its text here too.
constexpr ConditionRow kParameterConditions[] = {
    {EntryIds::kImage, ParamIds::kImageColorCorrectLink, "false"},
    {EntryIds::kImage, 1123366829, "color_correct_added == true"},
    {EntryIds::kImage, 56331662, "color_correct_added == false"},
    {EntryIds::kValue, ParamIds::kValueInputInt, "data_type == 0"},
    {EntryIds::kValue, ParamIds::kValueInputFloat, "data_type == 1"},
    {EntryIds::kValue, ParamIds::kValueInputVector, "data_type == 2"},
    {EntryIds::kValue, ParamIds::kValueInputColor, "data_type == 3"},
    {EntryIds::kValue, ParamIds::kValueInputString, "data_type == 4"},
    {EntryIds::kValue, ParamIds::kValueInputVectorMeter, "data_type == 6"},
};

// Scans in table order and returns the first match. The result is a string literal or "", never
// null, so callers can build a string from it without a check and keep the pointer.
template <std::size_t N>
const char* FindCondition(const ConditionRow (&rows)[N], Int32 node, Int32 key) {
  for (const ConditionRow& row : rows)
    if (row.node == node && row.key == key) return row.condition;
  return "";
}

}  // namespace

maxon::Result<void> DescribeParameterByType(OstrelNodeBuilder& builder, const maxon::Id& portId,
                                            const maxon::String& name, Int32 typeCode, const maxon::Id& parentGroupId,
                                            const maxon::Id& parentFolderId, bool showInNodeGraph,
                                            const maxon::CString& enableCondition, const maxon::CString& showCondition,
                                            const maxon::Data& defaultValue, bool connectable, bool isConverterPort) {
  // Data type and widget come from the same type code, which keeps the two in step.
  return builder.DescribeParameter(portId, name, DataTypeIdForParamType(typeCode), GuiIdForParamType(typeCode),
                                   parentGroupId, parentFolderId, showInNodeGraph, enableCondition, showCondition,
                                   defaultValue, connectable, isConverterPort);
}

maxon::Result<void> SetEnumList(OstrelNodeBuilder& builder, const std::vector<std::pair<maxon::Id, Int64>>& entries) {
  std::vector<std::pair<maxon::Id, maxon::Data>> pairs;
  pairs.reserve(entries.size());
  // Each value is wrapped as Int64, the type integer ports hold, and the order of the entries is
  // the order of the choices.
  for (const auto& [name, value] : entries) pairs.emplace_back(name, maxon::Data(value));
  maxon::Result<maxon::DataDictionary*> data = builder.DataSection();
  if (!data) return data.GetError();
  data.GetValue()->Set(DescriptionKeys::ENUM, maxon::Data(pairs));
  return maxon::OK;
}

maxon::Result<void> SetEnumListFromContainer(OstrelNodeBuilder& builder, const BaseContainer& cycle) {
  std::vector<std::pair<maxon::Id, Int64>> entries;
  for (Int i = 0; i < cycle.GetCount(); ++i) {
    // The stored value is the entry's id, not its position i, so gaps in the ids are kept.
    const Int32 id = cycle.GetIndexId(i);
    const String label = cycle.GetString(id);
    // Both id and text decide: id 0 with no text becomes ("---", -1), while id 0 with the text
    // "Off" stays a real choice with value 0.
    if ((id == 0 || id == -1) && label.GetUtf8().empty()) entries.emplace_back(maxon::Id("---"), Int64(-1));
    else entries.emplace_back(StringToHostId(maxon::String(label.GetUtf8().c_str())), Int64(id));
  }
  return SetEnumList(builder, entries);
}

maxon::Result<void> SetStringReadOnly(OstrelNodeBuilder& builder, bool readOnly) {
  maxon::Result<maxon::DataDictionary*> gui = builder.GuiSection();
  if (!gui) return gui.GetError();
  gui.GetValue()->Set(maxon::Id("net.maxon.description.ui.net.maxon.ui.string.readonly"), maxon::Data(readOnly));
  return maxon::OK;
}

maxon::Result<void> SetIsVariadic(OstrelNodeBuilder& builder, bool variadic) {
  return builder.SetAttribute(maxon::DATADESCRIPTION_CATEGORY_DATA, maxon::DESCRIPTION_DATA_BASE_ISVARIADIC,
                              maxon::Data(variadic));
}

maxon::Result<void> SetVariadicCount(OstrelNodeBuilder& builder, Int64 count) {
  return builder.SetAttribute(maxon::DATADESCRIPTION_CATEGORY_DATA, maxon::Id("net.maxon.description.data.base.variadiccount"),
                              maxon::Data(count));
}

// The IsConnected part keeps the condition true for a wired port, whose typed-in number no longer
// decides. The outer brackets let the text be joined to others with && or ||. The name must not be
// null.
std::string ConnectedOrBelowOneCondition(const char* name) {
  return std::string("(") + name + " < 1 || IsConnected(" + name + "))";
}

std::string ConnectedOrAboveZeroCondition(const char* name) {
  return std::string("(") + name + " > 0 || IsConnected(" + name + "))";
}

const char* PortConditionsModeAndColorCorrect(Int32 nodeTypeId, Int32 groupId) {
  return FindCondition(kGroupConditions, nodeTypeId, groupId);
}

const char* PortConditionsDataType(Int32 nodeTypeId, Int32 parameterId) {
  return FindCondition(kParameterConditions, nodeTypeId, parameterId);
}

// The widget is looked at before the type, since a checkbox or combo box changes what the port
// holds: an integer parameter shown as a checkbox with default 1 yields true, not 1. Links and
// object lists come next, and the plain type decides only for what is left.
maxon::Data SetPortDefaultValue(const C4DOxParam& param) {
  const GeData& v = param.defaultValue;
  const bool integerCode = param.type == OX_TYPE_BYTE || param.type == OX_TYPE_INT || param.type == OX_TYPE_UINT;
  if (param.guiKind == PARAM_GUI_CHECKBOX) {
    if (integerCode) return maxon::Data(v.GetInt64() != 0);
    if (param.type == OX_TYPE_FLOAT) return maxon::Data(v.GetFloat() != 0.0);
    return maxon::Data(false);
  }
  if (param.guiKind == PARAM_GUI_COMBOBOX) {
    if (integerCode) return maxon::Data(v.GetInt64());
    // The port holds a number, so a text choice is stored as the hash of its text.
    if (param.type == OX_TYPE_STRING) return maxon::Data(Int64(HashName(v.GetString().GetUtf8().c_str())));
    return maxon::Data(Int64(0));
  }
  // A link port holds a link and an object list's port the count of its links, whatever the
  // renderer parameter's own type (a text naming the object, say): their defaults are of the
  // port's type, or the node could not be made.
  if (param.IsObjectLink()) return maxon::Data();
  if (param.IsObjectList()) return maxon::Data(Int64(0));
  const Vector c = v.GetVector();
  switch (param.GetType()) {
    // Integer ports hold int64, and so do their defaults.
    case OX_TYPE_BYTE: case OX_TYPE_INT: case OX_TYPE_UINT: case OX_TYPE_USHORT: case OX_TYPE_ENUM: return maxon::Data(v.GetInt64());
    case OX_TYPE_BOOLEAN: return maxon::Data(v.GetBool());
    case OX_TYPE_FLOAT: case OX_TYPE_HALF: return maxon::Data(Float64(v.GetFloat()));
    case OX_TYPE_RGB: case OX_TYPE_RGBA:
      if (param.guiKind == PARAM_GUI_VCOLOR) {
        maxon::Data data;
        // The function returns a value and not a Result, so a failure can only be logged here.
        if (const maxon::Result<void> set = SetVColorData(data, c, 1); !set)
          LogErrorResult(set.GetError(), "Failed to set default value of %s", param.name.c_str());
        return data;
      }
      if (param.GetType() == OX_TYPE_RGB) return maxon::Data(maxon::Color{c.x, c.y, c.z});
      // The default is read as a three-part vector, so alpha has no source and is set to opaque.
      return maxon::Data(maxon::ColorA{c.x, c.y, c.z, 1.0});
    case OX_TYPE_VECTOR: return maxon::Data(c);
    case OX_TYPE_VECTOR2: return maxon::Data(Vector2d{c.x, c.y});
    case OX_TYPE_STRING:
      // File names share the string type code; only the host data type tells them apart, and their
      // port takes a Url.
      if (param.hostDataType == DTYPE_FILENAME) return maxon::Data(maxon::Url(maxon::String(v.GetFilename().GetString())));
      return maxon::Data(maxon::String(v.GetString()));
    case OX_TYPE_MATRIX: return maxon::Data(v.GetMatrix());
    default: return maxon::Data();
  }
}

maxon::Data DefaultValueFromHostContainer(Int32 parameterId, Int32 hostDataType, const BaseContainer* container) {
  if (!container) return maxon::Data();
  switch (hostDataType) {
    case DTYPE_BOOL: return maxon::Data(container->GetBool(parameterId, false));
    case DTYPE_LONG: return maxon::Data(Int64(container->GetInt32(parameterId, 0)));
    case DTYPE_REAL: return maxon::Data(Float64(container->GetFloat(parameterId)));
    case DTYPE_TIME: {
      // Time is kept as a fraction: 50 over 25 gives 2.0 seconds. A zero denominator gives 0
      // instead of a division by zero.
      const BaseTime time = container->GetTime(parameterId);
      return maxon::Data(maxon::TimeValue{time.GetDenominator() != 0.0 ? time.GetNumerator() / time.GetDenominator() : 0.0});
    }
    case DTYPE_COLOR: {
      const Vector c = container->GetVector(parameterId);
      return maxon::Data(maxon::Color{c.x, c.y, c.z});
    }
    case entry_param::kTypeColorA: {
      const Vector c = container->GetVector(parameterId);
      return maxon::Data(maxon::ColorA{c.x, c.y, c.z, 1.0});
    }
    case DTYPE_VECTOR: return maxon::Data(container->GetVector(parameterId));
    // The identity matrix is the fallback when the container has no such entry.
    case DTYPE_MATRIX: return maxon::Data(container->GetMatrix(parameterId, Matrix()));
    case DTYPE_STRING: case DTYPE_STATICTEXT: return maxon::Data(maxon::String(container->GetString(parameterId)));
    case DTYPE_FILENAME: return maxon::Data(maxon::Url(maxon::String(container->GetFilename(parameterId).GetString())));
    default: return maxon::Data();
  }
}

std::string CategoryIdForMenuPath(const std::string& path) {
  if (path.empty()) return std::string();
  // Matches the whole path, either all lower case or with a capital first letter: "color" and
  // "Color" both give the host's colour category, but "COLOR" or "color/ramp" falls through to the
  // custom prefix below.
  for (const char* known : {"surface", "utility", "color", "conversion", "math"}) {
    std::string capitalised(known);
    capitalised[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capitalised[0])));
    if (path == known || path == capitalised) return std::string("net.maxon.nodecategory.") + known;
  }
  std::string id = "com.quandrel.ostrel.category.";
  for (const char c : path) {
    // The character functions are undefined for negative values, which a plain char can have for
    // non-ASCII text. Each byte is handled alone, so a two-byte UTF-8 letter becomes two
    // underscores. "Texture/2D Noise" ends as "texture.2d_noise".
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\') id += '.';
    else if (u < 128 && (std::isalnum(u) || c == '_')) id += static_cast<char>(std::tolower(u));
    else id += '_';
  }
  return id;
}
