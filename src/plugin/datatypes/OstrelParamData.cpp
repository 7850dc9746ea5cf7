/*
 * Describes a parameter type that holds no value and registers it with the host in two steps: the
 * custom data type first, then the resource type built on it. Both classes return the one property
 * table, so a word has the same id whichever of them is asked.
 */
#include "plugin/datatypes/OstrelParamData.h"

#include "plugin/datatypes/OstrelDataTypeClass.h"
#include "plugin/util/documents/PluginRegistration.h"

namespace {
constexpr Int32 kParamDataTypeLevel = 1;
}  // namespace

// Each row ties a word to the kind and id of its property; the end row must stay last, since it
// marks where the table stops.
CustomProperty* OstrelParamProperties() {
  // The host takes the table as non-constant; it is never written.
  static CustomProperty properties[] = {
      {CUSTOMTYPE_STRING, 1000, "FILENAME"},    {CUSTOMTYPE_STRING, 1001, "DIR"},
      {CUSTOMTYPE_STRING, 1002, "SAVE"},        {CUSTOMTYPE_LONG, 1011, "HEIGHT"},
      {CUSTOMTYPE_FLAG, 1012, "HIGHLIGHTLINE"}, {CUSTOMTYPE_FLAG, 1013, "MONOSPACED"},
      {CUSTOMTYPE_FLAG, 1014, "PYTHON"},        {CUSTOMTYPE_FLAG, 1015, "READONLY"},
      {CUSTOMTYPE_FLAG, 1016, "STATUSBAR"},     {CUSTOMTYPE_FLAG, 1017, "SYNTAXCOLOR"},
      {CUSTOMTYPE_FLAG, 1018, "WORDWRAP"},      {CUSTOMTYPE_FLAG, 1019, "SHOW_TOKENS"},
      {CUSTOMTYPE_END, 0, nullptr},
  };
  return properties;
}

CustomProperty* OstrelParamData::GetProperties() { return OstrelParamProperties(); }

void OstrelParamData::GetDefaultProperties(BaseContainer& data) { data.SetInt32(kOstrelParamDefaultPropertyId, 1); }

// Setting the flag tells the host that the parameter has been dealt with; the value passed in is
// ignored.
Bool OstrelParamData::SetDParameter(CustomDataType*, const DescID&, const GeData&, DESCFLAGS_SET& flags) {
  flags = flags | DESCFLAGS_SET_PARAM_SET;
  return true;
}

CustomProperty* OstrelParamResource::GetProperties() { return OstrelParamProperties(); }

bool RegisterOstrelParamDataTypes() {
  RegisterCustomDataTypePlugin(GeLoadString(kOstrelParamDataType), kNoValueTypeInfo, HandToHost<OstrelParamData>(),
                               kParamDataTypeLevel);
  // The lookup needs the data type registered above, so the two calls cannot change places.
  RegisterResourceDataTypePlugin(
      GeLoadString(kOstrelParamResourceType), kNoValueTypeInfo,
      HandToHost<OstrelParamResource>(kOstrelParamDataType, FindCustomDataTypePlugin(kOstrelParamDataType)),
      kParamDataTypeLevel);
  return true;
}
