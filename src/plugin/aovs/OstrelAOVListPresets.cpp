// The AOV-list GUI's preset menu: load an AOV preset into the selected drivers, save theirs as
// one, or delete one. Errors are told in message boxes, as the user asked for the action.
#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "plugin/aovs/OstrelAOVListCustomGui.h"
#include "plugin/dialog/OstrelTextInputDialog.h"
#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "plugin/registry/AovNames.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/PluginSharedIds.h"

namespace {

constexpr Int32 kMenuLoad = 900000;
constexpr Int32 kMenuSave = 900001;
constexpr Int32 kMenuDelete = 900002;
constexpr Int32 kMenuLoadFirst = 901000;
constexpr Int32 kMenuDeleteFirst = 902000;
// The load entries must stay below the delete ones: at most this many presets are listed.
constexpr Int32 kMaxListed = kMenuDeleteFirst - kMenuLoadFirst;
constexpr Int kMaxNameBytes = 255;

std::vector<std::string> PresetNames() {
  std::vector<std::string> names;
  GetPresetManager()->GetAovPresetNames(names);
  return names;
}

// The name cut to at most kMaxNameBytes bytes, never inside a UTF-8 character.
std::string CutName(std::string name) {
  if (name.size() <= static_cast<size_t>(kMaxNameBytes)) return name;
  size_t end = static_cast<size_t>(kMaxNameBytes);
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  name.resize(end);
  return name;
}

// The name of the preset at the menu index, or an error box and false.
bool NameAt(Int32 index, std::string& name) {
  const std::vector<std::string> names = PresetNames();
  if (names.empty()) {
    MessageDialog(String("[ERROR] No Ostrel AOV presets found"));
    return false;
  }
  if (index < 0 || index >= static_cast<Int32>(names.size())) {
    MessageDialog(String("[ERROR] Invalid Ostrel AOV preset index"));
    return false;
  }
  name = names[static_cast<size_t>(index)];
  return true;
}

}  // namespace

void iOstrelAOVListCustomGui::ShowAovPresetMenu() {
  const std::vector<std::string> names = PresetNames();
  const Int32 listed = std::min(static_cast<Int32>(names.size()), kMaxListed);
  BaseContainer menu;
  if (listed == 0) {
    menu.SetString(kMenuLoad, String("Load") + String(POPUP_MARK_DISABLED));
    menu.SetString(kMenuSave, String("Save..."));
    menu.SetString(kMenuDelete, String("Delete") + String(POPUP_MARK_DISABLED));
  } else {
    BaseContainer load, erase;
    load.SetString(POPUP_SUBMENU_TITLE, String("Load"));
    erase.SetString(POPUP_SUBMENU_TITLE, String("Delete"));
    for (Int32 i = 0; i < listed; ++i) {
      load.SetString(kMenuLoadFirst + i, StdStringToString(names[static_cast<size_t>(i)]));
      erase.SetString(kMenuDeleteFirst + i, StdStringToString(names[static_cast<size_t>(i)]));
    }
    menu.SetContainer(kMenuLoad, load);
    menu.SetString(kMenuSave, String("Save..."));
    menu.SetContainer(kMenuDelete, erase);
  }
  const Int32 chosen = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu);
  if (chosen >= kMenuLoadFirst && chosen < kMenuLoadFirst + kMaxListed) {
    if (LoadAovPreset(chosen - kMenuLoadFirst)) EventAdd();
  } else if (chosen == kMenuSave) {
    SaveAovPreset();
  } else if (chosen >= kMenuDeleteFirst && chosen < kMenuDeleteFirst + kMaxListed) {
    DeleteAovPreset(chosen - kMenuDeleteFirst);
  }
}

bool iOstrelAOVListCustomGui::LoadAovPreset(Int32 index) {
  const std::vector<BaseObject*> drivers = CollectSelectedDrivers();
  if (drivers.empty()) return true;
  std::string name;
  if (!NameAt(index, name)) return false;
  // One undo step for all drivers; a failing one stops the rest.
  BaseDocument* doc = GetDocument();
  if (doc) doc->StartUndo();
  bool loaded = true;
  for (BaseObject* driver : drivers) {
    if (name.empty() || GetPresetManager()->ApplyAovPreset(driver, name.c_str())) continue;
    MessageDialog(String("[ERROR] Failed to load Ostrel AOV preset: ") + StdStringToString(name));
    loaded = false;
    break;
  }
  if (doc) doc->EndUndo();
  RefreshAll();
  return loaded;
}

bool iOstrelAOVListCustomGui::SaveAovPreset() {
  const std::vector<BaseObject*> drivers = CollectSelectedDrivers();
  if (drivers.empty()) return true;
  OstrelTextInputDialog dialog(String("Name:"), String(), String("Save AOV preset"));
  dialog.Open(DLG_TYPE::MODAL, kTextInputDialogId, -1, -1, 300, 20);
  if (!dialog.GetResult()) return true;
  const std::string name = CutName(StringToStdString(dialog.GetText()));

  // The first driver with its children, and the AOVs only the further drivers have.
  auto* preset = static_cast<BaseObject*>(drivers.front()->GetClone());
  if (!preset) return false;
  std::set<Int32> ids;
  for (BaseObject* child = preset->GetDown(); child; child = child->GetNext())
    if (child->GetType() == kOstrelAovObjectId) ids.insert(GetAovId(child));
  for (size_t i = 1; i < drivers.size(); ++i)
    for (BaseObject* aov = drivers[i]->GetDown(); aov; aov = aov->GetNext()) {
      if (aov->GetType() != kOstrelAovObjectId || !ids.insert(GetAovId(aov)).second) continue;
      if (auto* copy = static_cast<BaseObject*>(aov->GetClone())) copy->InsertUnderLast(preset);
    }
  const bool saved = GetPresetManager()->SaveAovPreset(preset, name.c_str());
  BaseObject::Free(preset);
  if (!saved) {
    char text[1024];
    std::snprintf(text, sizeof text, "[ERROR] Failed to save Ostrel AOV preset: %s", name.c_str());
    MessageDialog(String(text));
  }
  return saved;
}

bool iOstrelAOVListCustomGui::DeleteAovPreset(Int32 index) {
  std::string name;
  if (!NameAt(index, name)) return false;
  const bool deleted = GetPresetManager()->DeleteAovPreset(name.c_str());
  if (!deleted) MessageDialog(String("[ERROR] Failed to delete Ostrel AOV preset: ") + StdStringToString(name));
  return deleted;
}
