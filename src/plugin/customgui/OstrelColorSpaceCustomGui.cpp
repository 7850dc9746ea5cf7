#include "plugin/customgui/OstrelColorSpaceCustomGui.h"

#include "plugin/colour/ColorSpaceKeywords.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/entry/PluginRegistration.h"

namespace {

constexpr Int32 kFamilyMenuBase = 900000;

void AddSeparator(BaseContainer& menu) { menu.InsData(0, GeData(String())); }

}  // namespace

CustomProperty* OstrelColorSpaceCustomGuiData::GetProperties() {
  // The host takes the table as non-constant; it is never written.
  static CustomProperty properties[] = {
      {CUSTOMTYPE_FLAG, COLORSPACE_HIDE_AUTO, "HIDE_AUTO"},
      {CUSTOMTYPE_FLAG, COLORSPACE_HIDE_RAW, "HIDE_RAW"},
      {CUSTOMTYPE_FLAG, COLORSPACE_HIDE_SRGB, "HIDE_SRGB"},
      {CUSTOMTYPE_FLAG, COLORSPACE_HIDE_LINEAR_SRGB, "HIDE_LINEAR_SRGB"},
      {CUSTOMTYPE_FLAG, COLORSPACE_HIDE_LINEAR, "HIDE_LINEAR"},
      {CUSTOMTYPE_FLAG, COLORSPACE_PREFS, "PREFS"},
      {CUSTOMTYPE_FLAG, COLORSPACE_SHOW_VIEW_DEFAULT, "SHOW_VIEW_DEFAULT"},
      {CUSTOMTYPE_END, 0, nullptr},
  };
  return properties;
}

iOstrelColorSpaceCustomGui::iOstrelColorSpaceCustomGui(const BaseContainer& settings, GeDialog* dialog,
                                                       Int32 gadgetId)
    : BaseCustomGui(settings, dialog, gadgetId),
      id(kColorSpaceAutoId),
      showAuto(!settings.GetBool(COLORSPACE_HIDE_AUTO)),
      showRaw(!settings.GetBool(COLORSPACE_HIDE_RAW)),
      showSrgb(!settings.GetBool(COLORSPACE_HIDE_SRGB)),
      showLinearSrgb(!settings.GetBool(COLORSPACE_HIDE_LINEAR_SRGB)),
      showLinear(!settings.GetBool(COLORSPACE_HIDE_LINEAR)),
      showViewDefault(settings.GetBool(COLORSPACE_SHOW_VIEW_DEFAULT)),
      usePreferences(settings.GetBool(COLORSPACE_PREFS)) {}

OstrelColorManager& iOstrelColorSpaceCustomGui::CurrentManager() {
  if (usePreferences) return OstrelPreferencesColorManager::Get();
  return *GetDocumentColorManager(nullptr);
}

Bool iOstrelColorSpaceCustomGui::SetData(const GeData& data) {
  if (data.GetType() == DA_STRING) {
    name = data.GetString().GetUtf8();
    if (!name.empty()) id = CurrentManager().ColorSpaceIdFromName(name);
  } else if (data.GetType() == DA_LONG) {
    id = data.GetInt32();
    name = CurrentManager().ColorSpaceNameFromId(id);
  }
  return true;
}

GeData iOstrelColorSpaceCustomGui::GetData() { return GeData(id); }

String iOstrelColorSpaceCustomGui::GetLabel() { return ColorSpaceLabel(CurrentManager(), name, !usePreferences); }

BaseContainer iOstrelColorSpaceCustomGui::BuildMenu() {
  OstrelColorManager& manager = CurrentManager();
  BaseContainer menu;
  if (showViewDefault) {
    menu.InsData(kColorSpaceViewDefaultId, GeData(ColorSpaceLabel(manager, kColorSpaceViewDefault, true)));
    AddSeparator(menu);
  }
  if (showAuto) {
    menu.InsData(kColorSpaceAutoId, GeData(String(kColorSpaceAuto)));
    AddSeparator(menu);
  }
  if (showSrgb) menu.InsData(kColorSpaceSrgbId, GeData(ColorSpaceLabelFromId(manager, kColorSpaceSrgbId, true)));
  if (showLinearSrgb)
    menu.InsData(kColorSpaceLinearSrgbId, GeData(ColorSpaceLabelFromId(manager, kColorSpaceLinearSrgbId, true)));
  const Int32 kind = manager.GetKind();
  const bool linearKind = !IsBuiltinColorManagerKind(kind) && !UsesHostBasicColorManagement(kind, GetActiveDocument());
  if (showLinear && (linearKind || !showLinearSrgb)) {
    const std::string linear = manager.GetLinearSpace();
    if (!linear.empty()) menu.InsData(manager.ColorSpaceIdFromName(linear), GeData(String(linear)));
  }
  if (showRaw) menu.InsData(kColorSpaceRawId, GeData(String(kColorSpaceRaw)));
  if (showSrgb || showLinearSrgb || showLinear || showRaw) AddSeparator(menu);

  auto addSpace = [&](BaseContainer& target, const std::string& space) {
    if ((space == kColorSpaceSrgb && showSrgb) || (space == kColorSpaceLinear && showLinear)) return;
    target.InsData(manager.ColorSpaceIdFromName(space), GeData(String(space)));
  };
  const ColorSpaceList families = manager.GetFamilies();
  if (families.empty()) {
    for (const std::string& space : ColorSpaceList(manager.GetColorSpaces())) addSpace(menu, space);
    return menu;
  }
  Int32 subMenuId = kFamilyMenuBase;
  for (const std::string& family : families) {
    const ColorSpaceList spaces = manager.GetFamilyColorSpaces(family);
    if (family.empty()) {
      for (const std::string& space : spaces) addSpace(menu, space);
      continue;
    }
    BaseContainer subMenu;
    subMenu.SetString(1, String(family));
    for (const std::string& space : spaces) addSpace(subMenu, space);
    menu.SetContainer(subMenuId++, subMenu);
  }
  return menu;
}

Int32 iOstrelColorSpaceCustomGui::Message(const BaseContainer& msg, BaseContainer& result) {
  if (msg.GetId() != BFM_INTERACTSTART) return BaseCustomGui::Message(msg, result);
  const Int32 chosen = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, BuildMenu(), POPUP_EXECUTECOMMANDS);
  if (chosen > 0) {
    id = chosen;
    name = CurrentManager().ColorSpaceNameFromId(chosen);
    NotifyDialog(GeData(String(name)));
  }
  return 1;
}

void RegisterOstrelColorSpaceCustomGui() {
  if (FindPlugin(kColorSpaceCustomGuiId, PLUGINTYPE_CUSTOMGUI)) return;
  RegisterCustomGuiPlugin(String("OstrelColorSpaceCustomGui"), 0, HandToHost<OstrelColorSpaceCustomGuiData>());
}
