// Host descriptions from entry records: templates with placeholders, the automatic "Main"
// group, and one item (or a few) per descriptor by GUI kind and renderer type.
#include "c4d_customdata.h"
#include "c4d_customgui_filename.h"
#include "c4d_description.h"
#include "plugin/registry/GuiProperties.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamExtensions.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/ids/HostElementIds.h"

namespace {

// Settings ids of the plug-in's custom GUIs and of host GUIs the items use.
enum : Int32 {
  // Holds the host data type of the edited value; SetSpecialGui writes it for shader links and
  // SetValueGui for preset pop-ups.
  kSettingValueDataType = 900001,
  // Holds the id of the second item that AddAdditionalLink places beside a shader link, so that
  // the shader link GUI can refer to it.
  kSettingAdditionalLinkId = 900002,
  // Written in a pair for additional material links: -1 on the parameter's own item, and the
  // parameter's host id on the link item that belongs to it.
  kSettingLinkParent = 38,
  kSettingLinkShaderOnly = 65,
  kSettingTemplateFlag = 30,
  kSettingWithCheckbox = 2000,
  kGuiSpline = 1009059,
  kGuiTexture = 1001066,
  kGuiLink = 300001044,
  kMaterialType = 5702,
  kObjectType = 5155,
  kCameraType = 5103,
};

// Enums and booleans are left out on purpose of the range code: an enum gets a cycle instead, and
// a boolean has no bounds to write.
bool IsIntegerType(Int32 type) { return type == OX_TYPE_BYTE || type == OX_TYPE_INT || type == OX_TYPE_UINT; }

// An explicit label wins; without one the capitalised parameter name is shown, so an item is not
// left blank for lack of a label.
String DefaultLabel(const C4DOxParam& param) {
  return String(param.label.empty() ? CapitalisedParamName(param) : param.label);
}

// The accepted type is stored as a key with the value true inside a nested container, which is the
// form DESC_ACCEPT takes; an earlier accept list in the settings is replaced.
void SetAccept(BaseContainer& settings, Int32 type) {
  BaseContainer accept;
  accept.SetBool(type, true);
  settings.SetContainer(DESC_ACCEPT, accept);
}

// Ranges of an element or value type: integers and floats with the slider, vectors.
void WriteTypeRange(const C4DOxParam& param, Int32 type, BaseContainer& settings) {
  if (IsIntegerType(type)) WriteIntRange(param, settings, true);
  else if (type == OX_TYPE_FLOAT) WriteFloatRange(param, settings, true);
  else if (type == OX_TYPE_VECTOR || type == OX_TYPE_VECTOR2) WriteVectorRange(param, settings);
}

// Copies under the same id, and just when the source really holds it. A missing id therefore
// leaves the default already in the target, where a plain read would overwrite it with an empty
// value.
void CopySetting(const BaseContainer* from, BaseContainer& to, Int32 id) {
  if (from && from->FindIndex(id) >= 0) to.SetData(id, from->GetData(id));
}

// The visibility switches, in the order the attribute manager shows them.
struct RayItem {
  // Index into rayIds of the visibility extension, which is in a different order from the items
  // shown here.
  int extensionIndex;
  const char* name;
};
// The subsurface row must stay last, because AddVisibilityItems leaves it out by shortening the
// loop. The first row has index 1 and the second index 0, so display order and extension order
// differ.
constexpr RayItem kRayItems[] = {
    {1, "Camera (primary)"},      {0, "Shadow"},
    {2, "Diffuse reflection"},    {3, "Diffuse transmission"},
    {4, "Specular reflection"},   {5, "Specular transmission"},
    {6, "Volume scattering"},     {7, "Subsurface scattering"},
};

// One visibility parameter becomes several checkboxes, each with its own id from the extension
// rather than the parameter's hostId. The extension is made in FillParameterDescriptor; without it
// nothing is added.
void AddVisibilityItems(Description* description, const C4DOxParam& param, const DescID& groupId) {
  const auto* rays = dynamic_cast<const C4DOxParamVisibilityExtension*>(param.extension.get());
  if (!rays) return;
  // The SSS kind shows all 8 rows of kRayItems, the other visibility kind stops after 7 and so
  // drops the subsurface row.
  const int count = param.guiKind == PARAM_GUI_VISIBILITY_SSS ? 8 : 7;
  for (int i = 0; i < count; ++i) {
    BaseContainer settings = GetCustomDataTypeDefault(DTYPE_BOOL);
    settings.SetString(DESC_NAME, String(kRayItems[i].name));
    const DescID id(DescLevel(rays->rayIds[kRayItems[i].extensionIndex], DTYPE_BOOL, 0));
    // The first failure ends the loop: items added before it stay in the description, the later
    // ones are not tried.
    if (!description->SetParameter(id, settings, groupId)) {
      LogWarning("Could not create visibility gui of %s", param.fullName.c_str());
      return;
    }
  }
}

// The GUI of the parameter's kind, or its type's ranges.
void SetKindGui(const C4DOxParam& param, const C4DOxParamArray* array, Int32 type, Int32 kind,
                BaseContainer& settings) {
  // The spline GUI applies to array parameters alone. A parameter with the curve editor kind that
  // is not an array falls through to the switch below and gets its type's range there.
  if (array && kind == PARAM_GUI_CURVE_EDITOR) {
    settings.SetInt32(DESC_CUSTOMGUI, kGuiSpline);
    for (Int32 id : {10000, 10001, 10002, 10003, 10032, 10033}) settings.SetBool(id, true);
    settings.SetInt32(10014, 8);
    settings.SetInt32(10015, 4);
    settings.SetInt32(10016, 120);
    settings.SetInt32(10017, 80);
    settings.SetString(10022, String("Position"));
    settings.SetString(10023, String("Value"));
    settings.SetFloat(10006, 0);
    settings.SetFloat(10007, 1);
    settings.SetFloat(10008, 0.01);
    settings.SetFloat(10009, 0);
    settings.SetFloat(10010, 1);
    settings.SetFloat(10011, 0.01);
  } else {
    switch (kind) {
      // Link kinds narrow what may be dropped on the item: shader links through the texture GUI,
      // the others through an accept list with one type. Single links and lists of the same sort
      // share a case.
      case PARAM_GUI_SHADER_LINK:
        settings.SetInt32(DESC_CUSTOMGUI, kGuiTexture);
        settings.SetInt32(kSettingLinkShaderOnly, 1);
        break;
      case PARAM_GUI_MATERIAL_LINK:
      case PARAM_GUI_MATERIAL_LIST: SetAccept(settings, kMaterialType); break;
      case PARAM_GUI_OBJECT_LINK:
      case PARAM_GUI_OBJECT_LIST: SetAccept(settings, kObjectType); break;
      case PARAM_GUI_CAMERA_LINK:
      case PARAM_GUI_CAMERA_LIST: SetAccept(settings, kCameraType); break;
      default:
        // This may choose a slider as the custom GUI. SetTypeSettings and SetValueGui run later
        // and can replace that choice, so the order of the calls in AddParameterDescription
        // decides which GUI is kept.
        if (IsIntegerType(type)) WriteIntRange(param, settings, true);
        else if (type == OX_TYPE_FLOAT) WriteFloatRange(param, settings, true);
        break;
    }
  }
}

// The GUIs of the kinds that ask for one beyond their type: save paths, multi-line texts, colour
// spaces, filter lists, closures and the renderer's shader links.
void SetSpecialGui(const C4DOxParam& param, Int32 type, Int32 kind, const BaseContainer* templateSettings,
                   BaseContainer& settings) {
  // Kinds with a case here ignore the type; the closure and shader link tests come last, so a
  // listed kind wins over a closure type.
  switch (kind) {
    case PARAM_GUI_SAVEPATH: CopySetting(templateSettings, settings, 1019); break;
    case PARAM_GUI_MULTILINE:
      settings.SetInt32(DESC_CUSTOMGUI, kMultilineCustomGuiId);
      if (templateSettings) {
        // This id gets 100 when the template lacks it, while the ids in the loop below are left
        // unset when the template lacks them. Without a template none of them is written.
        settings.SetInt32(1011, templateSettings->GetInt32(1011, 100));
        for (Int32 id = 1012; id <= 1018; ++id) CopySetting(templateSettings, settings, id);
      }
      break;
    case PARAM_GUI_COLOR_SPACE: settings.SetInt32(DESC_CUSTOMGUI, kColorSpaceCustomGuiId); break;
    case PARAM_GUI_COLOR_SPACE_NO_OPTIONS:
    case PARAM_GUI_COLOR_SPACE_AUTO:
      settings.SetInt32(DESC_CUSTOMGUI, kColorSpaceCustomGuiId);
      // Both kinds share the GUI and the extra flags; the checkbox setting is true for the
      // no-options kind and an explicit false for the automatic one.
      settings.SetBool(kSettingWithCheckbox, kind == PARAM_GUI_COLOR_SPACE_NO_OPTIONS);
      for (Int32 id = 2002; id <= 2005; ++id) settings.SetBool(id, true);
      break;
    case PARAM_GUI_FILTER_LIST:
      settings.SetInt32(DESC_CUSTOMGUI, kFilterListCustomGuiId);
      settings.SetBool(kSettingWithCheckbox, true);
      break;
    default:
      if (type == OX_TYPE_CLOSURE) {
        settings.SetInt32(DESC_CUSTOMGUI, kClosureCustomGuiId);
      } else if (kind == PARAM_GUI_OSTREL_SHADER_LINK) {
        // Replaces a slider that SetKindGui may have set for an integer or float parameter, since
        // the link GUI edits the value itself.
        settings.SetInt32(DESC_CUSTOMGUI, kShaderLinkCustomGuiId);
        // The link GUI has to know which value it edits. Integers map to LONG, both colour types
        // to COLOR, and whatever is left is treated as REAL.
        const Int32 valueType = IsIntegerType(type) ? DTYPE_LONG
                                : (type == OX_TYPE_RGB || type == OX_TYPE_RGBA) ? DTYPE_COLOR
                                                                                 : DTYPE_REAL;
        settings.SetInt32(kSettingValueDataType, valueType);
        if (const auto* link = dynamic_cast<const C4DOxParamAdditionalLinkExtension*>(param.extension.get()))
          settings.SetInt32(kSettingAdditionalLinkId, link->linkId);
        // The ranges are written with the slider argument false; with true, a parameter bounded on
        // both sides would put the slider id over the link GUI chosen above. Colours get no range.
        if (valueType == DTYPE_LONG) WriteIntRange(param, settings, false);
        else if (valueType == DTYPE_REAL) WriteFloatRange(param, settings, false);
      }
      break;
  }
}

// What the parameter's type adds: vector ranges, choices, array layouts, file name kinds; else
// the GUI its kind asks for.
void SetTypeSettings(const C4DOxParam& param, const C4DOxParamArray* array, Int32 type, Int32 kind, Int32 dataType,
                     const BaseContainer* templateSettings, BaseContainer& settings) {
  // The branches exclude one another and the first match wins. A combobox is tested before arrays
  // and file names, so a string parameter with options shows its cycle and not a text field.
  if (type == OX_TYPE_VECTOR || type == OX_TYPE_VECTOR2) {
    WriteVectorRange(param, settings);
  } else if (type == OX_TYPE_ENUM || kind == PARAM_GUI_COMBOBOX) {
    settings.SetContainer(DESC_CYCLE, param.cycle);
  } else if (array) {
    // A motion blur array is shown as a single value of its element type, so it takes the
    // element's range. Other layouts take their settings from the array's own GUI properties.
    if (array->arrayLayout == PARAM_LAYOUT_MOTION_BLUR) {
      WriteTypeRange(param, array->elementType, settings);
    } else {
      if (param.guiProperties) param.guiProperties->WriteTo(settings);
      if (array->arrayLayout == PARAM_LAYOUT_STANDARD_WITH_CHECKBOX) settings.SetBool(kSettingWithCheckbox, true);
    }
  } else if (dataType == DTYPE_FILENAME) {
    if (kind == PARAM_GUI_DIRECTORY) settings.SetBool(FILENAME_DIRECTORY, true);
    else if (kind == PARAM_GUI_SAVE) settings.SetBool(FILENAME_SAVE, true);
    else if (kind == PARAM_GUI_TEXTURE) settings.SetBool(FILENAME_TEXTURE, true);
  } else {
    SetSpecialGui(param, type, kind, templateSettings, settings);
  }
}

// The value GUIs of a kind: floats per channel, preset pop-ups.
void SetValueGui(const C4DOxParam& param, Int32 kind, Int32 dataType, BaseContainer& settings) {
  // The float range comes first, because with bounds on both sides it sets the slider GUI, which
  // the next line must then replace.
  if (kind == PARAM_GUI_FLOAT_PER_CHANNEL) {
    WriteFloatRange(param, settings, true);
    settings.SetInt32(DESC_CUSTOMGUI, kFloatPerChannelCustomGuiId);
    settings.SetBool(1020, param.type == OX_TYPE_RGBA);
  } else if (kind == PARAM_GUI_PRESET) {
    // As with shader links, the pop-up edits a value of another type, so it is told that type and
    // gets the range without a slider.
    settings.SetInt32(kSettingValueDataType, dataType);
    if (dataType == DTYPE_LONG) WriteIntRange(param, settings, false);
    else if (dataType == DTYPE_REAL) WriteFloatRange(param, settings, false);
    settings.SetInt32(DESC_CUSTOMGUI, dataType == DTYPE_COLOR ? kColorPresetPopupCustomGuiId : kPresetPopupCustomGuiId);
    // Without the extension the pop-up is still created, but with no labels, values or callback.
    if (const auto* presets = dynamic_cast<const C4DOxParamPresetPopupExtension*>(param.extension.get())) {
      settings.SetContainer(1022, presets->labels);
      settings.SetContainer(1023, presets->values);
      settings.SetString(1024, String(presets->callback));
    }
  }
}

// The link parent and template flag of a template's item, and whether the parameter links.
void SetLinkSettings(const C4DOxParam& param, Int32 kind, const BaseContainer* templateSettings,
                     BaseContainer& settings) {
  // This must come before the copy from the template, so that a link parent given by the template
  // replaces the -1.
  if (kind == PARAM_GUI_ADDITIONAL_MATERIAL_LINK) settings.SetInt32(kSettingLinkParent, -1);
  if (templateSettings) {
    CopySetting(templateSettings, settings, kSettingLinkParent);
    // The presence of the flag counts, not its value: a template that stores false here still
    // turns it on.
    if (templateSettings->FindIndex(kSettingTemplateFlag) >= 0) settings.SetBool(kSettingTemplateFlag, true);
  }
  settings.SetBool(kSettingLinkable, param.IsLinkable());
}

// The link beside an additional material link or a renderer shader link.
void AddAdditionalLink(Description* description, const C4DOxParam& param, Int32 kind, const DescID& groupId) {
  // Needs both the extension and one of two kinds. FillParameterDescriptor creates the extension
  // for these same kinds; the second test matters if guiKind or the extension is changed
  // elsewhere.
  const auto* link = dynamic_cast<const C4DOxParamAdditionalLinkExtension*>(param.extension.get());
  if (!link || (kind != PARAM_GUI_ADDITIONAL_MATERIAL_LINK && kind != PARAM_GUI_OSTREL_SHADER_LINK)) return;
  BaseContainer linkSettings = GetCustomDataTypeDefault(DTYPE_BASELISTLINK);
  if (kind == PARAM_GUI_ADDITIONAL_MATERIAL_LINK) {
    linkSettings.SetString(DESC_NAME, String(" Link"));
    SetAccept(linkSettings, kMaterialType);
    // Points back to the main item, which carries -1 in the same setting.
    linkSettings.SetInt32(kSettingLinkParent, param.hostId);
  } else {
    linkSettings.SetString(DESC_NAME, String());
    linkSettings.SetInt32(DESC_CUSTOMGUI, kGuiLink);
  }
  // A failure is logged and nothing else happens: the parameter's main item has already been added
  // and stays.
  if (!description->SetParameter(DescID(DescLevel(link->linkId, DTYPE_BASELISTLINK, 0)), linkSettings, groupId))
    LogWarning("Could not create additional shader link of %s", param.fullName.c_str());
}

}  // namespace

// Returns the group id even when there is no description to write to or the host refuses the
// group, so callers can use the result without a check.
Int32 TranslatorUtil::AddMainGroup(Description* description, const char*) {
  BaseContainer settings = GetCustomDataTypeDefault(DTYPE_GROUP);
  settings.SetString(DESC_NAME, String("Main"));
  settings.SetInt32(DESC_COLUMNS, 1);
  settings.SetInt32(DESC_DEFAULT, 1);
  if (description)
    description->SetParameter(DescID(DescLevel(kMainGroupId, DTYPE_GROUP, 0)), settings,
                              DescID(DescLevel(kDescriptionRootId)));
  return kMainGroupId;
}

// Builds one item in layers over the data type's defaults: kind, then type, then value GUI, then
// link settings. Later steps overwrite earlier ones, so moving them changes which custom GUI is
// shown. Null description or parameter is ignored.
void TranslatorUtil::AddParameterDescription(BaseList2D*, Description* description, const C4DOxParam* param,
                                             const DescID& groupId, const String& label,
                                             const BaseContainer* templateSettings) {
  if (!description || !param) return;
  // Visibility parameters end here: their checkboxes bring fixed names, so the label and template
  // settings passed in have no effect on them.
  if (param->IsVisibility()) {
    AddVisibilityItems(description, *param, groupId);
    return;
  }
  const Int32 dataType = param->hostDataType;
  const auto* array = dynamic_cast<const C4DOxParamArray*>(param);
  // An array is treated as ARRAY whatever its element type, so that the type tests in the helpers
  // do not mistake an array of integers for one integer.
  const Int32 type = array ? OX_TYPE_ARRAY : param->type;
  const Int32 kind = param->guiKind;
  BaseContainer settings = GetCustomDataTypeDefault(dataType);
  settings.SetString(DESC_NAME, label);
  if (templateSettings) {
    CopySetting(templateSettings, settings, 999);
    CopySetting(templateSettings, settings, 997);
  }
  SetKindGui(*param, array, type, kind, settings);
  SetTypeSettings(*param, array, type, kind, dataType, templateSettings, settings);
  SetValueGui(*param, kind, dataType, settings);
  // A connected parameter still gets its item, merely hidden, so its id stays in the description.
  if (IsParameterConnected(param)) settings.SetBool(DESC_HIDE, true);
  SetLinkSettings(*param, kind, templateSettings, settings);
  if (!description->SetParameter(DescID(DescLevel(param->hostId, dataType, 0)), settings, groupId)) {
    LogWarning("Could not create gui item for %s", param->fullName.c_str());
    return;
  }
  // Comes after the main item succeeded; if that one was refused, no link is left without its
  // parameter.
  AddAdditionalLink(description, *param, kind, groupId);
}

// Shorthand for a plain group id: wraps it in a one-level DescID and passes everything else on.
void TranslatorUtil::AddParameterDescriptionAt(BaseList2D* node, Description* description, const C4DOxParam* param,
                                               Int32 groupId, const String& label,
                                               const BaseContainer* templateSettings) {
  AddParameterDescription(node, description, param, DescID(DescLevel(groupId, 0, 0)), label, templateSettings);
}

bool TranslatorUtil::AddTemplateItem(BaseList2D*, Description* description, const DescID& id,
                                     const BaseContainer& settings, const DescID& parentId) {
  if (!description) return false;
  // The settings belong to the template and are const, so the hide flag goes into a copy.
  BaseContainer copy = settings;
  // The depth test protects the access to id[0] for an empty id.
  if (id.GetDepth() > 0 && IsConnectedPortId(id[0].id)) copy.SetBool(DESC_HIDE, true);
  return description->SetParameter(id, copy, parentId);
}

bool TranslatorUtil::AddTemplateGroup(Description* description, const char*, const BaseContainer& settings,
                                      const DescID& id, const DescID& parentId) {
  return description && description->SetParameter(id, settings, parentId);
}

// Fills the target in one of two ways. A template with items is walked, and its placeholders are
// replaced by real parameters; otherwise the exported parameters go into a "Main" group. The sets
// form a list ended by a null pointer, and its first element must not be null.
void TranslatorUtil::BuildDescription(BaseList2D* node, Description* templateDescription, Description* target,
                                      C4DOxParamSet* const* sets) {
  if (!sets || !sets[0] || !target) return;
  const char* primaryEntry = sets[0]->GetEntryName().c_str();
  bool templateHasItems = false;
  if (templateDescription) {
    void* handle = templateDescription->BrowseInit();
    const BaseContainer* settings = nullptr;
    DescID id, parent;
    while (templateDescription->GetNext(handle, &settings, id, parent)) {
      // Set before the checks below, so a template whose items are all skipped still counts as
      // used and does not bring up the automatic group.
      templateHasItems = true;
      if (!settings || id.GetDepth() == 0) continue;
      const Int32 dataType = id[0].dtype;
      if (dataType == DTYPE_GROUP) {
        AddTemplateGroup(target, primaryEntry, *settings, id, parent);
      } else if (dataType == kOstrelParamResourceType) {
        const C4DOxParam* param = nullptr;
        // The placeholder's id is looked up in the sets in their order and the first hit wins, so
        // earlier sets take precedence when two know the same id.
        for (C4DOxParamSet* const* set = sets; *set && !param; ++set) param = (*set)->GetParam(id[0].id);
        if (!param || !IsParameterExported(param)) continue;
        const String name = settings->GetString(DESC_NAME);
        // A name given in the template beats the parameter's own label.
        const String label = name.IsPopulated() ? name : DefaultLabel(*param);
        AddParameterDescription(node, target, param, parent, label, settings);
      } else {
        AddTemplateItem(node, target, id, *settings, parent);
      }
    }
    // Ends the browse begun by BrowseInit. The skips above use continue and not return, so this is
    // reached however the items turn out.
    templateDescription->BrowseFree(handle);
  }
  if (templateHasItems) return;
  bool groupMade = false;
  Int32 groupId = kMainGroupId;
  for (C4DOxParamSet* const* set = sets; *set; ++set) {
    for (const C4DOxParam* param : (*set)->GetParams()) {
      if (!IsParameterExported(param)) continue;
      // The group is made at the first exported parameter and then shared by all sets. If nothing
      // is exported, no empty group appears.
      if (!groupMade) {
        groupId = AddMainGroup(target, (*set)->GetEntryName().c_str());
        groupMade = true;
      }
      AddParameterDescriptionAt(node, target, param, groupId, DefaultLabel(*param));
    }
  }
}

// Without an entry name there are no parameters to put in, so the template is copied as it stands,
// placeholders included.
void TranslatorUtil::BuildEntryDescription(BaseList2D* node, Description* templateDescription, Description* target,
                                           const char* entryName) {
  if (!entryName || !*entryName) {
    if (templateDescription) templateDescription->CopyTo(target);
    return;
  }
  // The trailing null ends the list that BuildDescription walks.
  C4DOxParamSet* sets[] = {GetEntryParameters(entryName, true), nullptr};
  BuildDescription(node, templateDescription, target, sets);
}

// Joins several entries into one description. The names end with a null pointer; empty names are
// passed over, and if none is left the target is not touched.
void TranslatorUtil::BuildEntriesDescription(BaseList2D* node, Description* templateDescription, Description* target,
                                             const char* const* names) {
  if (!names) return;
  std::vector<C4DOxParamSet*> sets;
  // Every non-empty name has its record (made on request), so no null set ends the list early.
  for (const char* const* name = names; *name; ++name)
    if (**name) sets.push_back(GetEntryParameters(*name, true));
  if (sets.empty()) return;
  // Must be the last push: BuildDescription stops at the first null, and the vector has to outlive
  // the call because just its data pointer is passed.
  sets.push_back(nullptr);
  BuildDescription(node, templateDescription, target, sets.data());
}

// Adds to a group the caller names, without a template and without creating the group.
void TranslatorUtil::AddParametersToGroup(BaseList2D* node, Description* description, const C4DOxParamSet* params,
                                          Int32 groupId) {
  if (!params) return;
  for (const C4DOxParam* param : params->GetParams())
    if (IsParameterExported(param)) AddParameterDescriptionAt(node, description, param, groupId, DefaultLabel(*param));
}

void TranslatorUtil::AddEntryParametersToGroup(BaseList2D* node, Description* description, const char* entryName,
                                               Int32 groupId) {
  if (!entryName || !*entryName) return;
  AddParametersToGroup(node, description, GetEntryParameters(entryName, true), groupId);
}
