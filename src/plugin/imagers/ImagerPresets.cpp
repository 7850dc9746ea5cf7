/*
 * Offers the imager presets of the user folder as a popup menu and carries out the chosen entry.
 * An ImagerPresetMenu lists the files once, when it is constructed; BuildImagerPresetMenu then
 * gives them ids and stores the path for each id, and HandleCommand looks the path up again. The
 * menu therefore has to be built from the same object before a load or delete id is handed to it.
 * Loading, saving and deleting are free functions that work on a path and report failures in a
 * warning box.
 */
#include "plugin/imagers/ImagerPresets.h"

#include <algorithm>

#include "c4d_basedocument.h"
#include "c4d_file.h"
#include "c4d_general.h"
#include "c4d_gedialog.h"
#include "c4d_videopost.h"
#include "plugin/dialog/OstrelTextInputDialog.h"
#include "plugin/export/ImagerExport.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/registry/C4DOxSceneFormats.h"
#include "plugin/util/files/DirectoryListing.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// The load range runs from 10000 to 19999 and the delete range from 20000 to 29999, each as wide
// as kMaxListedImagerPresets. Raising that limit means moving these ranges too.
enum : Int32 {
  kLoadMenu = 100,
  kFirstLoad = 10000,
  kNone = 2,
  kLoadFile = 103,
  kSave = 200,
  kDeleteMenu = 300,
  kFirstDelete = 20000,
  kLastDelete = 29999,
  kShowFolder = 400,
};
constexpr const char* kNoFolder =
    "No imager folder is specified. Please select a folder in Preferences > Renderer > Ostrel > Imager";

std::string PresetName(const std::string& path) {
  std::string name = GetFileName(path);
  // Only the last suffix is cut: "warm.v2.usda" is shown as "warm.v2".
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

BaseContainer PresetList(const std::vector<std::string>& presets, Int32 firstId, const char* title,
                         std::unordered_map<Int32, std::string>& paths) {
  BaseContainer menu;
  menu.SetString(POPUP_SUBMENU_TITLE, String(title));
  // Presets beyond the limit get neither an entry nor a path, which keeps the ids inside their
  // range: the last possible load id is 10000 + 9999 = 19999.
  const size_t count = std::min(presets.size(), kMaxListedImagerPresets);
  for (size_t i = 0; i < count; ++i) {
    const Int32 id = firstId + static_cast<Int32>(i);
    menu.InsData(id, GeData(String(PresetName(presets[i]).c_str())));
    paths[id] = presets[i];
  }
  // This placeholder has no path and is not accepted by IsImagerPresetCommand, so choosing it does
  // nothing.
  if (presets.empty()) menu.InsData(kNone, GeData(String("<none>")));
  return menu;
}

// The user folder, created when missing; empty (after a warning box) when there is none.
Filename UsableUserFolder() {
  const Filename folder = GetImagerPresetFolder(true);
  if (folder.GetString().IsEmpty()) {
    ShowWarningBox("%s", kNoFolder);
    return Filename();
  }
  // The folder is made on demand, and the caller gets an empty name on any failure, after the user
  // has been told.
  if (!GeFExist(folder, true) && !GeFCreateDirRec(folder)) {
    ShowWarningBox("Failed to create imager preset folder:\n\n%s", StringToStdString(folder.GetString()).c_str());
    return Filename();
  }
  return folder;
}

}  // namespace

const char* GetImagerPresetSuffix() { return kImagerPresetSuffix; }

void CollectImagerPresetFiles(const Filename& folder, std::vector<std::string>& files) {
  const std::string path = StringToStdString(folder.GetString());
  if (path.empty() || !GeFExist(folder, true)) return;
  const SceneFormatInfo* usd = C4DOxSceneFormats::GetInstance(true)->Get(SceneFormatIds::kUsd);
  std::vector<std::string> kept;
  for (const std::string& file : ListFiles(path, false)) {
    const std::string name = GetFileName(file);
    const size_t dot = name.rfind('.');
    // Without the USD format entry there is nothing to match against, so every listed file is
    // kept. With it, a file needs a suffix that the format accepts.
    if (!usd || (dot != std::string::npos && usd->MatchesExtension(name.substr(dot).c_str()))) kept.push_back(file);
  }
  // Only the newly found files are sorted; whatever the caller already had in the vector stays in
  // front of them, in its old order.
  std::sort(kept.begin(), kept.end());
  files.insert(files.end(), kept.begin(), kept.end());
}

std::string CheckedPresetName(const String& text) {
  const std::string name = StringToStdString(text);
  // The name becomes part of a path, so separators are refused, and ".." is refused anywhere in
  // it, even in "a..b".
  if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos) {
    ShowWarningBox("Invalid preset name '%s': a preset name must not be empty or contain '/', '\\' or '..'",
                   StringToStdString(text).c_str());
    return std::string();
  }
  return name;
}

ImagerPresetMenu::ImagerPresetMenu() { CollectImagerPresetFiles(GetImagerPresetFolder(true), _presets); }

std::string ImagerPresetMenu::GetPresetPath(Int32 id) const {
  const auto found = _paths.find(id);
  return found == _paths.end() ? std::string() : found->second;
}

BaseContainer BuildImagerPresetMenu(ImagerPresetMenu& catalogue) {
  BaseContainer menu(-1);
  // Both submenus list the same presets in the same order but under different ids, so preset 3 is
  // found in the path map under 10003 for loading and 20003 for deleting.
  BaseContainer load = PresetList(catalogue._presets, kFirstLoad, "Load", catalogue._paths);
  load.InsData(0, GeData(String()));
  load.InsData(kLoadFile, GeData(String("file...")));
  menu.InsData(kLoadMenu, GeData(load));
  menu.InsData(kSave, GeData(String("Save...")));
  menu.InsData(kDeleteMenu, GeData(PresetList(catalogue._presets, kFirstDelete, "Delete", catalogue._paths)));
  menu.InsData(0, GeData(String()));
  menu.InsData(kShowFolder, GeData(String("Show Folder...")));
  return menu;
}

bool IsImagerPresetCommand(Int32 id) {
  // The two preset ranges adjoin, so one comparison from the first load id to the last delete id
  // covers both. The submenu ids 100 and 300 are not commands.
  return id == kLoadFile || id == kSave || id == kShowFolder || (id >= kFirstLoad && id <= kLastDelete);
}

void ImagerPresetMenu::HandleCommand(Int32 id) {
  // For the fixed commands the path is empty and unused. In the preset ranges an empty path means
  // that the id was not given out by a built menu, and nothing happens.
  const std::string path = GetPresetPath(id);
  if (id >= kFirstLoad && id < kFirstDelete) {
    if (!path.empty()) LoadImagerPreset(Filename(String(path.c_str())));
  } else if (id >= kFirstDelete && id <= kLastDelete) {
    if (!path.empty()) DeleteImagerPreset(Filename(String(path.c_str())));
  } else if (id == kLoadFile) {
    Filename file;
    if (FileSelect(file, FILESELECTTYPE_ANYTHING, FILESELECT_LOAD, String("Open Imager Graph Preset")))
      LoadImagerPreset(file);
  } else if (id == kSave) {
    ShowSavePresetDialog();
  } else if (id == kShowFolder) {
    const Filename folder = UsableUserFolder();
    if (!folder.GetString().IsEmpty()) ShowInFinder(folder, true);
  }
}

void LoadImagerPreset(const Filename& path) {
  if (path.GetString().IsEmpty() || !GeFExist(path)) return;
  BaseDocument* doc = GetActiveDocument();
  if (!doc) return;
  std::vector<BaseVideoPost*> imagers;
  // A failed import can already have put imagers into the vector. They are not in any document
  // yet, so they are freed here.
  if (ImportImagers(doc, path, imagers) != 0) {
    for (BaseVideoPost* imager : imagers) BaseVideoPost::Free(imager);
    ShowWarningBox("Failed to load imager preset:\n\n%s", StringToStdString(path.GetString()).c_str());
    return;
  }
  if (imagers.empty()) return;
  if (!doc->GetActiveRenderData()) {
    // Nothing takes the imported chain: it goes again.
    for (BaseVideoPost* imager : imagers) BaseVideoPost::Free(imager);
    return;
  }
  // The replaced chain forms one undo step, so a single undo brings the former imagers back.
  doc->StartUndo();
  C4DOxImagers::ReplaceImagerChain(doc, imagers);
  doc->EndUndo();
  EventAdd(0);
}

void SaveImagerPreset(const Filename& path) {
  if (ExportImagers(path, GetActiveDocument()) != 0)
    ShowWarningBox("Failed to save imager preset:\n\n%s", StringToStdString(path.GetString()).c_str());
}

void DeleteImagerPreset(const Filename& path) {
  const std::string text = StringToStdString(path.GetString());
  if (text.empty()) return;
  if (!QuestionDialog(String(("Are you sure you want to delete preset '" + PresetName(text) + "'?").c_str()))) return;
  // A file that has disappeared in the meantime needs no deletion and gives no warning; only a
  // failed deletion does.
  if (GeFExist(path) && !GeFKill(path))
    ShowWarningBox("Failed to delete imager preset:\n\n%s", text.c_str());
}

// The checks run from cheap to lasting: the typed name, the configured folder, the question about
// overwriting, and only then the creation of the folder. Leaving at any earlier point changes
// nothing on disk.
void ShowSavePresetDialog() {
  OstrelTextInputDialog dialog(String("Preset"), String(), String("Save preset"));
  dialog.Open(DLG_TYPE::MODAL, kTextInputDialogId, -1, -1, 300, 20);
  if (!dialog.GetResult() || dialog.GetText().IsEmpty()) return;
  const std::string name = CheckedPresetName(dialog.GetText());
  if (name.empty()) return;
  const Filename folder = GetImagerPresetFolder(true);
  if (folder.GetString().IsEmpty()) {
    ShowWarningBox("%s", kNoFolder);
    return;
  }
  // The suffix is always added to the typed name: "sunset" is saved as "sunset.usda".
  const Filename file = folder + Filename(String((name + kImagerPresetSuffix).c_str()));
  if (GeFExist(file) &&
      !QuestionDialog(String(("Preset '" + name + "' already exists.\n\nDo you want to overwrite it?").c_str())))
    return;
  if (!GeFExist(folder, true) && !GeFCreateDirRec(folder)) {
    ShowWarningBox("Failed to create imager preset folder:\n\n%s", StringToStdString(folder.GetString()).c_str());
    return;
  }
  SaveImagerPreset(file);
}
