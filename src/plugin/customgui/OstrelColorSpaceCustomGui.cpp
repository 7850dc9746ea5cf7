/*
 * Shows the current colour space in a combo box and replaces the box's own list with a popup menu
 * built from the colour manager in force. The choice is held as both an id and a name: SetData
 * accepts either and derives the other, the parent is sent the name, and GetData answers the id. A
 * click reaches Message, which runs the menu, sets the name and hands the id to Command, which
 * refills the box and reports. The manager is looked up again at each use and never stored.
 */
#include "plugin/customgui/OstrelColorSpaceCustomGui.h"

#include "plugin/colour/ColorSpaceKeywords.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

// First key of the family sub-menus; each named family takes the next one up.
constexpr Int32 kFamilyMenuBase = 900000;

// The host's popup menu draws an entry with id 0 and no text as a separator. InsData appends
// without looking for the id, so several separators can stand in one menu.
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
    : iBaseCustomGui(settings, dialog, gadgetId, kColorSpaceCustomGuiId),
      id(kColorSpaceAutoId),
      showAuto(!settings.GetBool(COLORSPACE_HIDE_AUTO)),
      showRaw(!settings.GetBool(COLORSPACE_HIDE_RAW)),
      showSrgb(!settings.GetBool(COLORSPACE_HIDE_SRGB)),
      showLinearSrgb(!settings.GetBool(COLORSPACE_HIDE_LINEAR_SRGB)),
      showLinear(!settings.GetBool(COLORSPACE_HIDE_LINEAR)),
      showViewDefault(settings.GetBool(COLORSPACE_SHOW_VIEW_DEFAULT)),
      usePreferences(settings.GetBool(COLORSPACE_PREFS)) {}

// The preferences manager wins when asked for, then the one owned by the renderer video post being
// shown, then the active document's. Only the first shown element is looked at, so a mixed
// selection follows that one.
OstrelColorManager& iOstrelColorSpaceCustomGui::CurrentManager() {
  if (usePreferences) return OstrelPreferencesColorManager::Get();
  const std::vector<BaseList2D*> shown = QueryElements();
  if (!shown.empty() && shown.front()->GetType() == kRendererVideoPostId)
    if (OstrelColorManager* own = GetVideoPostColorManager(static_cast<BaseVideoPost*>(shown.front()))) return *own;
  return *GetDocumentColorManager(nullptr);
}

Bool iOstrelColorSpaceCustomGui::CreateLayout() {
  AddComboBox(COLORSPACE_COMBO, BFH_SCALEFIT | BFV_SCALEFIT, 0, 0);
  InitValues();
  return true;
}

Bool iOstrelColorSpaceCustomGui::InitValues() {
  // The box is emptied and given the current choice alone, as the full list lives in the popup
  // menu.
  FreeChildren(COLORSPACE_COMBO);
  AddChild(COLORSPACE_COMBO, id, GetLabel());
  SetInt32(COLORSPACE_COMBO, id);
  LayoutChanged(COLORSPACE_COMBO);
  return true;
}

Bool iOstrelColorSpaceCustomGui::Command(Int32 gadget, const BaseContainer& msg) {
  // The name stays: a choice from the menu sets it before it comes here, and the combo box
  // only ever holds the current choice, whose name the manager may not know (a missing space
  // must survive being picked again).
  if (gadget == COLORSPACE_COMBO) id = msg.GetInt32(BFM_ACTION_VALUE);
  InitValues();
  SendParentMessage(CustomGuiAction(GetId(), GeData(String(name))));
  return iBaseCustomGui::Command(gadget, msg);
}

Bool iOstrelColorSpaceCustomGui::CoreMessage(Int32 message, const BaseContainer& msg) {
  if (message == kColorSpaceCustomGuiId && msg.GetInt32(BFM_CORE_PAR1) == kColorConfigurationChanged) {
    // The label comes from the manager, so a changed configuration can alter it for the same name;
    // the parent is sent that name again.
    InitValues();
    SendParentMessage(CustomGuiAction(GetId(), GeData(String(name))));
  }
  return iBaseCustomGui::CoreMessage(message, msg);
}

Bool iOstrelColorSpaceCustomGui::SetData(const TriState<GeData>& tristate) {
  const GeData& data = tristate.GetValue();
  if (data.GetType() == DA_STRING) {
    name = data.GetString().GetUtf8();
    // No name is "auto": the id of an earlier choice must not stay.
    id = name.empty() ? kColorSpaceAutoId : CurrentManager().ColorSpaceIdFromName(name);
  } else if (data.GetType() == DA_LONG) {
    id = data.GetInt32();
    // An id has a meaning only to a manager, so the name is taken from the one in force now. Data
    // of any other type leaves both id and name as they were.
    name = CurrentManager().ColorSpaceNameFromId(id);
  }
  InitValues();
  return true;
}

GeData iOstrelColorSpaceCustomGui::GetData() { return GeData(id); }

String iOstrelColorSpaceCustomGui::GetLabel() { return ColorSpaceLabel(CurrentManager(), name, !usePreferences); }

// Standard entries come first, then the manager's own spaces, either flat or in one sub-menu per
// family.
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
  // The manager's linear space is listed when the manager is neither built in nor the host's basic
  // one. For those two it appears only if the linear sRGB entry is hidden, so the menu still
  // offers a linear choice.
  if (showLinear && (linearKind || !showLinearSrgb)) {
    const std::string linear = manager.GetLinearSpace();
    if (!linear.empty()) menu.InsData(manager.ColorSpaceIdFromName(linear), GeData(String(linear)));
  }
  if (showRaw) menu.InsData(kColorSpaceRawId, GeData(String(kColorSpaceRaw)));
  if (showSrgb || showLinearSrgb || showLinear || showRaw) AddSeparator(menu);

  auto addSpace = [&](BaseContainer& target, const std::string& space) {
    // Only these two names are left out, and only while their flags are on; with HIDE_SRGB set, a
    // manager that lists sRGB still offers it here.
    if ((space == kColorSpaceSrgb && showSrgb) || (space == kColorSpaceLinear && showLinear)) return;
    target.InsData(manager.ColorSpaceIdFromName(space), GeData(String(space)));
  };
  const ColorSpaceList families = manager.GetFamilies();
  // A manager without families gets a flat list.
  if (families.empty()) {
    for (const std::string& space : ColorSpaceList(manager.GetColorSpaces())) addSpace(menu, space);
    return menu;
  }
  Int32 subMenuId = kFamilyMenuBase;
  for (const std::string& family : families) {
    const ColorSpaceList spaces = manager.GetFamilyColorSpaces(family);
    // Spaces that belong to no family go straight into the main menu, at the place where the empty
    // family turns up in the list.
    if (family.empty()) {
      for (const std::string& space : spaces) addSpace(menu, space);
      continue;
    }
    BaseContainer subMenu;
    // The title entry is what makes the host show this container as a named sub-menu.
    subMenu.SetString(POPUP_SUBMENU_TITLE, String(family));
    for (const std::string& space : spaces) addSpace(subMenu, space);
    menu.SetContainer(subMenuId++, subMenu);
  }
  return menu;
}

Int32 iOstrelColorSpaceCustomGui::Message(const BaseContainer& msg, BaseContainer& result) {
  // Only the start of a click is taken over; every other message goes to the base class.
  if (msg.GetId() != BFM_INTERACTSTART) return iBaseCustomGui::Message(msg, result);
  const Int32 chosen = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, BuildMenu(), POPUP_EXECUTECOMMANDS);
  // A menu closed without a choice gives 0, and then neither the name nor the parent is touched.
  if (chosen > 0) {
    name = CurrentManager().ColorSpaceNameFromId(chosen);
    // Built like the combo box's own action, so that a menu choice takes the same path through
    // Command.
    BaseContainer choice(BFM_ACTION);
    choice.SetInt32(BFM_ACTION_ID, COLORSPACE_COMBO);
    choice.SetInt32(BFM_ACTION_VALUE, chosen);
    Command(COLORSPACE_COMBO, choice);
  }
  // Reports the click as handled, even when nothing was chosen.
  return 1;
}

