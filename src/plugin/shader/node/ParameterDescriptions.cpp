/*
 * Turns one renderer parameter into a node port through an ordered run of builder calls.
 * DescribeRendererParameter settles label, conditions and group, opens the port with
 * DescribeParameter, adds what the widget needs and closes it with Finalize. The helpers called in
 * between write attributes to whichever entry the builder has open, so they belong between those
 * two calls. Data type, widget and extra attributes are chosen by three separate functions that
 * each test type code and GUI kind, so a new kind has to be considered in all three. Matrices
 * leave this path early and finalize ports of their own.
 */
#include "plugin/shader/node/ParameterDescriptions.h"

#include <cctype>
#include <climits>
#include <vector>

#include "maxon/uiconversions.h"
#include "ox/types.h"
#include "plugin/customgui/conversion/OstrelStringUiConversions.h"
#include "plugin/registry/GuiProperties.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamExtensions.h"
#include "plugin/shader/node/DescriptionHelpers.h"
#include "plugin/shader/node/NodeDescriptionKeys.h"
#include "plugin/shader/graph/NodeGraphTypes.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/NodeGraphValues.h"
#include "plugin/shader/node/OstrelNodeBuilder.h"
#include "plugin/shader/node/PortConditions.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/shader/node/ReturnOnError.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/graph/NodeSpaceUiAttributes.h"
#include "plugin/shader/node/NodeSpaceStrings.h"

namespace dk = DescriptionKeys;
namespace ua = NodeSpaceUiAttributes;

namespace {



// Works on a copy: "base_color" becomes "Base color", with only the first letter raised. A null
// name counts as empty and gives an empty label.
maxon::String ReadableName(const char* name) {
  std::string text(name ? name : "");
  for (char& c : text)
    if (c == '_') c = ' ';
  // toupper is undefined for negative values other than EOF, so a char above 127 has to pass
  // through unsigned char first. The emptiness test guards the access to the first character.
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return maxon::String(text);
}

// The first match wins, so host type and GUI kind override the type code. A string parameter whose
// host type is a filename becomes a Url here, and the type code decides only when none of the
// special cases applies.
maxon::Id DataTypeIdOf(const C4DOxParam& param, Int32 code) {
  if (param.hostDataType == DTYPE_FILENAME) return maxon::GetDataType<maxon::Url>().GetId();
  if (param.guiKind == PARAM_GUI_VCOLOR) return NodeSpaceIds::DATATYPE_VCOLOR;
  if (param.IsObjectLink()) return DataTypeIdForParamType(OX_TYPE_NODE);
  // A list port carries a plain Int64, which matches the number widget GuiIdOf picks for it. What
  // the list accepts is added later by DescribeExtras.
  if (param.IsObjectList()) return maxon::GetDataType<Int64>().GetId();
  if (param.guiKind == PARAM_GUI_CHECKBOX) return maxon::GetDataType<bool>().GetId();
  // Holds for whatever type code the parameter has, so that a combobox stores the number of the
  // chosen entry. DescribeExtras makes the same exception when it attaches the entries.
  if (param.guiKind == PARAM_GUI_COMBOBOX) return maxon::GetDataType<Int64>().GetId();
  return DataTypeIdForParamType(code);
}

// The GUI kind is examined twice on purpose. Vertex-colour and colour-space kinds win over the
// link, list and filename tests, while the kinds in the second switch count only after those tests
// have failed.
maxon::Id GuiIdOf(const C4DOxParam& param, Int32 code) {
  switch (param.guiKind) {
    case PARAM_GUI_VCOLOR: return NodeSpaceIds::UI_VCOLOR;
    case PARAM_GUI_COLOR_SPACE:
    case PARAM_GUI_COLOR_SPACE_NO_OPTIONS:
    case PARAM_GUI_COLOR_SPACE_AUTO: return NodeSpaceIds::UI_COLOR_SPACE;
    default: break;
  }
  if (param.IsObjectLink()) return NodeSpaceIds::HOST_UI_BASELINK;
  if (param.IsObjectList()) return NodeSpaceIds::HOST_UI_NUMBER;
  // Both tests are needed: a filename parameter with another type code goes on to the switch below
  // and gets its widget from the GUI kind or the type code.
  if (param.hostDataType == DTYPE_FILENAME && code == OX_TYPE_STRING) return NodeSpaceIds::HOST_UI_URL;
  switch (param.guiKind) {
    case PARAM_GUI_DIRECTORY: return NodeSpaceIds::UI_DIRECTORY;
    case PARAM_GUI_MULTILINE: return NodeSpaceIds::UI_MULTILINE;
    case PARAM_GUI_PRESET: return NodeSpaceIds::UI_PRESET_POPUP;
    case PARAM_GUI_CHECKBOX: return NodeSpaceIds::HOST_UI_BOOL;
    case PARAM_GUI_COMBOBOX: return NodeSpaceIds::HOST_UI_ENUM;
    default: return GuiIdForParamType(code);
  }
}

// The one element type a link or list of that GUI kind accepts; none for other kinds.
std::vector<maxon::Id> AcceptedTypes(Int32 guiKind) {
  switch (guiKind) {
    case PARAM_GUI_MATERIAL_LINK: case PARAM_GUI_MATERIAL_LIST: return {NodeSpaceIds::HOST_MBASE};
    case PARAM_GUI_OBJECT_LINK: case PARAM_GUI_OBJECT_LIST: return {NodeSpaceIds::HOST_OBASE};
    case PARAM_GUI_CAMERA_LINK: case PARAM_GUI_CAMERA_LIST: return {NodeSpaceIds::HOST_OCAMERA};
    default: return {};
  }
}

// Table driven: each row names an attribute, the container entry to read and the fallback for a
// missing entry. The fallback is a number for both kinds of row, so for a bool row 0 means false
// and anything else true.
maxon::Result<void> DescribeMultilineOptions(OstrelNodeBuilder& builder, const BaseContainer& settings) {
  for (const UiConversionSetting& row : MultilineUiSettings())
    RETURN_ON_ERROR(row.isInt32 ? builder.SetNamedInt(maxon::DATADESCRIPTION_CATEGORY_GUI, row.attribute,
                                                      settings.GetInt32(row.entry, row.fallback))
                                : builder.SetNamedBool(maxon::DATADESCRIPTION_CATEGORY_GUI, row.attribute,
                                                       settings.GetBool(row.entry, row.fallback != 0)));
  return maxon::OK;
}

// Only the first flag varies: the kind without options passes true and the auto kind false. The
// plain colour-space kind does not come here and gets none of these flags.
maxon::Result<void> DescribeColorSpaceOptions(OstrelNodeBuilder& builder, bool hideAuto) {
  const std::pair<const char*, bool> flags[] = {
      {ua::kColorSpaceHideAuto, hideAuto},
      {ua::kColorSpaceHideSrgb, true},
      {ua::kColorSpaceHideLinear, true},
      {ua::kColorSpaceHideRaw, true},
  };
  for (const auto& [key, value] : flags) RETURN_ON_ERROR(builder.SetNamedBool(maxon::DATADESCRIPTION_CATEGORY_GUI, key, value));
  return maxon::OK;
}

// Stands in for missing properties where a reference is required. Both ends sit at kNoFloatLimit,
// so DescribeVectorLimits sees no hard limit and writes "none", with step 1 in each component. The
// object is built on the first call and shared after that.
const FloatGuiProperties& OpenFloatProperties() {
  static const FloatGuiProperties open = [] {
    FloatGuiProperties p;
    p.minimum = p.sliderMinimum = -kNoFloatLimit;
    p.maximum = p.sliderMaximum = kNoFloatLimit;
    p.step = 1.0;
    p.unit = DESC_UNIT_FLOAT;
    return p;
  }();
  return open;
}

// Each branch returns, so a parameter gets one family of attributes, and the order of the tests
// decides which. The type code is asked before the link, list and vertex-colour kinds, so those
// are reached only with a code that none of the earlier tests takes.
maxon::Result<void> DescribeExtras(OstrelNodeBuilder& builder, const C4DOxParam& param, Int32 code,
                                   const BaseContainer* hostSettings) {
  // Tested before the integer types so that an integer shown as a combobox gets its entries
  // instead of limits. The entries come from cycle when it has some, else from choices.
  if (code == OX_TYPE_ENUM || param.guiKind == PARAM_GUI_COMBOBOX)
    return SetEnumListFromContainer(builder, param.cycle.GetCount() > 0 ? param.cycle : param.choices);
  // The cast gives null when the properties are absent or of another class, and DescribeIntLimits
  // takes null as "no limits".
  if (code == OX_TYPE_BYTE || code == OX_TYPE_INT || code == OX_TYPE_UINT)
    return DescribeIntLimits(builder, dynamic_cast<const IntGuiProperties*>(param.guiProperties.get()));
  if (code == OX_TYPE_FLOAT) return DescribeFloatLimits(builder, dynamic_cast<const FloatGuiProperties*>(param.guiProperties.get()));
  if (code == OX_TYPE_VECTOR || code == OX_TYPE_VECTOR2) {
    const auto* properties = dynamic_cast<const FloatGuiProperties*>(param.guiProperties.get());
    // DescribeVectorLimits takes a reference, so a failed cast must be replaced by the open
    // properties rather than passed on as null.
    return DescribeVectorLimits(builder, properties ? *properties : OpenFloatProperties());
  }
  if (code == OX_TYPE_STRING) {
    // Returns for every filename, so the text and colour-space options below apply to true strings
    // only. A filename that is not a texture needs nothing more.
    if (param.hostDataType == DTYPE_FILENAME)
      return param.guiKind == PARAM_GUI_TEXTURE ? builder.SetTextureHandling(maxon::DATADESCRIPTION_CATEGORY_GUI, true) : maxon::Result<void>();
    switch (param.guiKind) {
      case PARAM_GUI_MULTILINE:
        // The multiline flag is set even without host settings. Only the detailed options depend
        // on them, since their values are read from that container.
        RETURN_ON_ERROR(builder.SetAttribute(maxon::DATADESCRIPTION_CATEGORY_GUI, dk::MULTILINE, maxon::Data(true)));
        return hostSettings ? DescribeMultilineOptions(builder, *hostSettings) : maxon::Result<void>();
      case PARAM_GUI_COLOR_SPACE_NO_OPTIONS: return DescribeColorSpaceOptions(builder, true);
      case PARAM_GUI_COLOR_SPACE_AUTO: return DescribeColorSpaceOptions(builder, false);
      default: return maxon::OK;
    }
  }
  if (param.IsObjectLink() || param.IsObjectList()) return builder.SetAcceptedTypes(maxon::DATADESCRIPTION_CATEGORY_GUI, AcceptedTypes(param.guiKind));
  if (param.guiKind == PARAM_GUI_VCOLOR)
    return builder.SetNamedBool(maxon::DATADESCRIPTION_CATEGORY_GUI, ua::kVColorLinear, true);
  return maxon::OK;
}

// The ids come from the labels, and each value is fetched by the id of its label, not by position.
// Both arrays therefore stay parallel: name i belongs to value i even if the two containers are
// ordered differently. An id found only among the values is left out.
maxon::Result<void> DescribePresetPopup(OstrelNodeBuilder& builder, const C4DOxParamPresetPopupExtension& presets) {
  std::vector<maxon::String> names;
  std::vector<maxon::Data> values;
  for (Int i = 0; i < presets.labels.GetCount(); ++i) {
    const Int32 id = presets.labels.GetIndexId(i);
    names.emplace_back(presets.labels.GetString(id).GetUtf8());
    values.push_back(GeDataToData(presets.values.GetData(id)));
  }
  RETURN_ON_ERROR(builder.SetNamedStringArray(maxon::DATADESCRIPTION_CATEGORY_GUI, ua::kPresetPopupNames, names));
  RETURN_ON_ERROR(builder.SetNamedValueArray(maxon::DATADESCRIPTION_CATEGORY_GUI, ua::kPresetPopupValues, values));
  return builder.SetAttribute(maxon::DATADESCRIPTION_CATEGORY_GUI, maxon::Id(ua::kPresetPopupCallback),
                              maxon::Data(maxon::String(presets.callback)));
}

}  // namespace

maxon::Id UnitIdForCode(Int32 code) {
  switch (code) {
    case DESC_UNIT_METER: return maxon::Id("meter");
    case DESC_UNIT_PERCENT: return maxon::Id("percent");
    case DESC_UNIT_DEGREE: return maxon::Id("degree");
    default: return maxon::Id("none");
  }
}

// Hard limits and slider range are judged separately. With minimum 0, an open maximum and a slider
// from 0 to 10, the limit mode is "both" with 0 and INT32_MAX, the slider is on, and 0 to 10 is
// written as its soft range. INT32_MIN and INT32_MAX mark an open end.
maxon::Result<void> DescribeIntLimits(OstrelNodeBuilder& builder, const IntGuiProperties* p) {
  const bool limited = p && (p->minimum != INT32_MIN || p->maximum != INT32_MAX);
  RETURN_ON_ERROR(builder.SetAttribute(maxon::DATADESCRIPTION_CATEGORY_DATA, dk::LIMITVALUE, maxon::Data(maxon::Id(limited ? "both" : "none"))));
  if (limited) {
    RETURN_ON_ERROR(builder.SetMinValue(maxon::DATADESCRIPTION_CATEGORY_DATA, maxon::Data(Int32(p->minimum))));
    RETURN_ON_ERROR(builder.SetMaxValue(maxon::DATADESCRIPTION_CATEGORY_DATA, maxon::Data(Int32(p->maximum))));
  }
  // A slider needs two ends, but each may be bounded by either the hard or the slider limit.
  // Minimum 0 with both maxima open gives no slider.
  const bool slider = p && (p->minimum != INT32_MIN || p->sliderMinimum != INT32_MIN) &&
                      (p->maximum != INT32_MAX || p->sliderMaximum != INT32_MAX);
  RETURN_ON_ERROR(builder.SetAttribute(maxon::DATADESCRIPTION_CATEGORY_GUI, dk::SLIDER, maxon::Data(slider)));
  // Null properties have by now been written as "none" and no slider. Everything after this reads
  // p.
  if (!p) return maxon::OK;
  if (slider) {
    // With hard limits 0 to 5 and both slider ends open, this is false and no separate soft range
    // is written.
    const bool soft = p->sliderMinimum != INT32_MIN || p->sliderMaximum != INT32_MAX;
    RETURN_ON_ERROR(builder.SetAttribute(maxon::DATADESCRIPTION_CATEGORY_GUI, dk::ADDMINMAX_LIMITVALUE, maxon::Data(soft)));
    if (soft) {
      RETURN_ON_ERROR(builder.SetAttribute(maxon::DATADESCRIPTION_CATEGORY_GUI,
                                           maxon::DESCRIPTION_UI_BASE_ADDMINMAX_MINVALUE, maxon::Data(Int32(p->sliderMinimum))));
      RETURN_ON_ERROR(builder.SetAttribute(maxon::DATADESCRIPTION_CATEGORY_GUI,
                                           maxon::DESCRIPTION_UI_BASE_ADDMINMAX_MAXVALUE, maxon::Data(Int32(p->sliderMaximum))));
    }
  }
  return builder.SetAttribute(maxon::DATADESCRIPTION_CATEGORY_GUI, maxon::DESCRIPTION_UI_BASE_ADDMINMAX_STEPVALUE,
                              maxon::Data(Int32(p->step)));
}

// Follows the same rules as DescribeIntLimits, with plus and minus kNoFloatLimit as the open ends.
// It does not return early on null, because the unit is written in every case.
maxon::Result<void> DescribeFloatLimits(OstrelNodeBuilder& builder, const FloatGuiProperties* p) {
  const bool limited = p && (p->minimum != -kNoFloatLimit || p->maximum != kNoFloatLimit);
  RETURN_ON_ERROR(builder.SetAttribute(maxon::DATADESCRIPTION_CATEGORY_DATA, dk::LIMITVALUE, maxon::Data(maxon::Id(limited ? "both" : "none"))));
  if (limited) {
    RETURN_ON_ERROR(builder.SetMinValue(maxon::DATADESCRIPTION_CATEGORY_DATA, maxon::Data(Float64(p->minimum))));
    RETURN_ON_ERROR(builder.SetMaxValue(maxon::DATADESCRIPTION_CATEGORY_DATA, maxon::Data(Float64(p->maximum))));
  }
  const bool slider = p && (p->minimum != -kNoFloatLimit || p->sliderMinimum != -kNoFloatLimit) &&
                      (p->maximum != kNoFloatLimit || p->sliderMaximum != kNoFloatLimit);
  RETURN_ON_ERROR(builder.SetAttribute(maxon::DATADESCRIPTION_CATEGORY_GUI, dk::SLIDER, maxon::Data(slider)));
  if (p) {
    if (slider) {
      const bool soft = p->sliderMinimum != -kNoFloatLimit || p->sliderMaximum != kNoFloatLimit;
      RETURN_ON_ERROR(builder.SetAttribute(maxon::DATADESCRIPTION_CATEGORY_GUI, dk::ADDMINMAX_LIMITVALUE, maxon::Data(soft)));
      if (soft) {
        RETURN_ON_ERROR(builder.SetAttribute(maxon::DATADESCRIPTION_CATEGORY_GUI,
                                             maxon::DESCRIPTION_UI_BASE_ADDMINMAX_MINVALUE, maxon::Data(Float64(p->sliderMinimum))));
        RETURN_ON_ERROR(builder.SetAttribute(maxon::DATADESCRIPTION_CATEGORY_GUI,
                                             maxon::DESCRIPTION_UI_BASE_ADDMINMAX_MAXVALUE, maxon::Data(Float64(p->sliderMaximum))));
      }
    }
    RETURN_ON_ERROR(builder.SetAttribute(maxon::DATADESCRIPTION_CATEGORY_GUI,
                                         maxon::DESCRIPTION_UI_BASE_ADDMINMAX_STEPVALUE, maxon::Data(Float64(p->step))));
  }
  // Without properties the code DESC_UNIT_FLOAT is used, which UnitIdForCode maps to "none".
  return builder.SetUnit(maxon::DATADESCRIPTION_CATEGORY_DATA, UnitIdForCode(p ? p->unit : DESC_UNIT_FLOAT));
}

// One scalar range serves all components: limits 0 and 1 become (0, 0, 0) and (1, 1, 1), and the
// step is spread likewise. Two-component vectors come through here too. No slider attribute is
// written.
maxon::Result<void> DescribeVectorLimits(OstrelNodeBuilder& builder, const FloatGuiProperties& p) {
  const bool limited = p.minimum != -kNoFloatLimit || p.maximum != kNoFloatLimit;
  RETURN_ON_ERROR(builder.SetAttribute(maxon::DATADESCRIPTION_CATEGORY_DATA, dk::LIMITVALUE, maxon::Data(maxon::Id(limited ? "both" : "none"))));
  if (limited) {
    RETURN_ON_ERROR(builder.SetMinValue(maxon::DATADESCRIPTION_CATEGORY_DATA, maxon::Data(Vector(p.minimum, p.minimum, p.minimum))));
    RETURN_ON_ERROR(builder.SetMaxValue(maxon::DATADESCRIPTION_CATEGORY_DATA, maxon::Data(Vector(p.maximum, p.maximum, p.maximum))));
  }
  RETURN_ON_ERROR(builder.SetAttribute(maxon::DATADESCRIPTION_CATEGORY_GUI,
                                       maxon::DESCRIPTION_UI_BASE_ADDMINMAX_STEPVALUE, maxon::Data(Vector(p.step, p.step, p.step))));
  return builder.SetUnit(maxon::DATADESCRIPTION_CATEGORY_DATA, UnitIdForCode(p.unit));
}

// A null or unexported parameter returns success before the builder is touched, so the result does
// not tell a caller whether a port was made.
maxon::Result<void> DescribeRendererParameter(OstrelNodeBuilder& builder, Int32 entryKey, const C4DOxParam* param,
                                              const TranslatorUtil& util, const BaseContainer* hostSettings,
                                              const maxon::String& displayName, const maxon::Id& groupIdIn,
                                              const maxon::Id& parentFolderId, const std::string& portPrefix) {
  if (!param || !util.IsParameterExported(param)) return maxon::OK;
  const maxon::String label = displayName.IsPopulated() ? displayName
                              : !param->label.empty()   ? maxon::String(param->label)
                                                        : ReadableName(param->name.c_str());
  // The prefix enters the port id, so an embedded parameter gets a port of its own. The condition
  // lookups use hostId instead and do not depend on the prefix.
  const std::string portText = ParamPortId(param, portPrefix);
  const maxon::Id portId = ToHostId(portText);
  const Int32 key = param->hostId;
  const Int32 code = param->GetType();
  const maxon::CString enableCondition = PortConditionsByShader(entryKey, key);
  maxon::CString showCondition(PortConditionsDataType(entryKey, key));
  bool showInNodeGraph = param->portVisibleOnNewNode;
  const bool isConverterPort = param->mainPort;

  // The colour-correction node's own input stays hidden where its ports are embedded.
  if (key == ParamIds::kColorCorrectInput && portPrefix == NodeSpaceStrings::COLOR_CORRECT_PREFIX) {
    showCondition = maxon::CString("false");
    showInNodeGraph = false;
  }
  maxon::Id groupId = groupIdIn;
  if (param->IsObjectList()) {
    // The group id is derived from the port id, prefix included, so lists with different port ids
    // get different groups. The new group sits inside the caller's group and then replaces it for
    // the port.
    const maxon::Id listGroup = ToHostId(GroupIdForName(portText));
    RETURN_ON_ERROR(builder.AddGroup(listGroup, maxon::String("Nodes"), groupId, maxon::CString(), maxon::CString(), 1,
                                     true, false, false));
    groupId = listGroup;
  }
  // Has to return here: DescribeMatrixParameter opens and finalizes several ports, so the
  // single-port steps and the Finalize below must not follow it.
  if (code == OX_TYPE_MATRIX)
    return DescribeMatrixParameter(builder, portText, label, groupId, parentFolderId, showInNodeGraph, enableCondition,
                                   showCondition, param->defaultValue.GetMatrix());

  // The OSL code port accepts a connection even when the parameter itself reports that it is not
  // linkable.
  const bool connectable = key == ParamIds::kOslCode || param->IsLinkable();
  const maxon::Id dataTypeId = DataTypeIdOf(*param, code);
  const maxon::Id guiId = GuiIdOf(*param, code);
  const maxon::Data defaultValue = SetPortDefaultValue(*param);
  RETURN_ON_ERROR(builder.DescribeParameter(portId, label, dataTypeId, guiId, groupId, parentFolderId, showInNodeGraph,
                                            enableCondition, showCondition, defaultValue, connectable,
                                            isConverterPort));
  if (hostSettings && hostSettings->GetBool(DESC_SCALEH, false)) RETURN_ON_ERROR(builder.SetScaleHorizontal(maxon::DATADESCRIPTION_CATEGORY_GUI, true));
  RETURN_ON_ERROR(DescribeExtras(builder, *param, code, hostSettings));
  // Both the GUI kind and the extension class must match. If the extension is missing, the port is
  // still finalized, just without preset names, values and callback.
  if (param->guiKind == PARAM_GUI_PRESET)
    if (const auto* presets = dynamic_cast<const C4DOxParamPresetPopupExtension*>(param->extension.get()))
      RETURN_ON_ERROR(DescribePresetPopup(builder, *presets));
  return builder.Finalize();
}
