// The presets of a single imager (the imager shader's buttons 300 to 302).
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_baseshader.h"
#include "c4d_file.h"
#include "c4d_general.h"
#include "c4d_gedialog.h"
#include "c4d_videopost.h"
#include "plugin/dialog/OstrelTextInputDialog.h"
#include "plugin/export/ImagerExport.h"
#include "plugin/imagers/ImagerPresets.h"
#include "plugin/imagers/OstrelImager.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/PluginSharedIds.h"

namespace {

// Menu ids below stand beside ids hashed from preset names. This one has no entry in the path map.
constexpr Int32 kNone = 2;
constexpr Int32 kFromFile = 103;
// The settings that say where an imager applies: a loaded preset leaves them as they are.
constexpr Int32 kKeptSettings[] = {IMAGER_SCOPE, IMAGER_DRIVER_MODE, IMAGER_DRIVERS, IMAGER_LAYER_SELECTION,
                                   IMAGER_LAYER_CUSTOM};

// Cuts at the last dot only, so "looks/warm.v2.abc" gives "warm.v2" and a name without a dot stays
// whole.
std::string PresetName(const std::string& path) {
  std::string name = GetFileName(path);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// An id without a path, such as the result of a dismissed menu, becomes an empty path, which
// LoadPreset and DeletePreset answer by returning at once.
std::string ChosenPath(Int32 chosen, const std::unordered_map<Int32, std::string>& paths) {
  const auto found = paths.find(chosen);
  return found == paths.end() ? std::string() : found->second;
}

}  // namespace

// The result is empty when the shader's kind has no registry entry; ShowSavePresetDialog relies on
// that to stop before it builds a path.
Filename OstrelImager::GetPresetFolder(BaseList2D* shader) {
  const C4DOxImagerInfo* info = FindEntryInfo(GetImagerShader(shader));
  if (!info) return Filename();
  return GetImagerPresetFolder(true) + Filename(String(info->name.c_str()));
}

void OstrelImager::BuildPresetMenu(BaseContainer& menu, BaseList2D* shader,
                                   std::unordered_map<Int32, std::string>& paths) {
  std::vector<std::string> files;
  CollectImagerPresetFiles(GetPresetFolder(shader), files);
  for (const std::string& file : files) {
    const std::string name = PresetName(file);
    // The same hash keys the menu entry and the path map, which is how ChosenPath gets from the
    // picked id back to the file.
    const Int32 id = ParamIdHash(name);
    menu.InsData(id, GeData(String(name.c_str())));
    paths[id] = file;
  }
  // The placeholder gets no path, and both menus also test for its id before acting.
  if (files.empty()) menu.InsData(kNone, GeData(String("<none>")));
}

void OstrelImager::ShowLoadPresetMenu(BaseList2D* shader) {
  BaseContainer menu;
  std::unordered_map<Int32, std::string> paths;
  BuildPresetMenu(menu, shader, paths);
  menu.InsData(0, GeData(String()));
  menu.InsData(kFromFile, GeData(String("file...")));
  const Int32 chosen = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu);
  // The user may pick a file from anywhere, even one made for another kind; LoadPreset does the
  // kind check.
  if (chosen == kFromFile) {
    Filename file;
    if (FileSelect(file, FILESELECTTYPE_ANYTHING, FILESELECT_LOAD, String("Open Preset")))
      LoadPreset(shader, StringToStdString(file.GetString()));
  } else if (chosen != kNone) {
    LoadPreset(shader, ChosenPath(chosen, paths));
  }
}

void OstrelImager::ShowDeletePresetMenu(BaseList2D* shader) {
  BaseContainer menu;
  std::unordered_map<Int32, std::string> paths;
  BuildPresetMenu(menu, shader, paths);
  const Int32 chosen = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu);
  if (chosen != kNone) DeletePreset(shader, ChosenPath(chosen, paths));
}

// Asks for a name, turns it into a path in the folder of the imager's kind and hands it to
// SavePreset, which does not ask about overwriting itself.
void OstrelImager::ShowSavePresetDialog(BaseList2D* shader) {
  OstrelTextInputDialog dialog(String("Preset"), String(), String("Save preset"));
  dialog.Open(DLG_TYPE::MODAL, kTextInputDialogId, -1, -1, 300, 20);
  if (!dialog.GetResult() || dialog.GetText().IsEmpty()) return;
  const std::string name = CheckedPresetName(dialog.GetText());
  const Filename folder = GetPresetFolder(shader);
  // The name is tested again because CheckedPresetName can return an empty string for text that
  // was not empty.
  if (name.empty() || folder.GetString().IsEmpty()) return;
  const Filename path = folder + Filename(String((name + GetImagerPresetSuffix()).c_str()));
  if (GeFExist(path) &&
      !QuestionDialog(String(("Preset '" + name + "' already exists.\n\nDo you want to overwrite it?").c_str())))
    return;
  SavePreset(shader, StringToStdString(path.GetString()));
}

// Exports the whole video post rather than the shader alone, so that LoadPreset gets video posts
// back from the import.
void OstrelImager::SavePreset(BaseList2D* shader, const std::string& path) {
  BaseVideoPost* videoPost = GetImagerVideoPost(shader);
  if (!videoPost || path.empty()) return;
  const Filename file(String(path.c_str()));
  // The folder for a kind may not exist before its first preset is saved, so it is created with
  // its parents.
  if (!GeFExist(file.GetDirectory(), true)) GeFCreateDirRec(file.GetDirectory());
  OstrelImagerExporter exporter(file, GetActiveDocument());
  exporter.AddSelectedObject(videoPost, false);
  if (exporter.Stop() != 0) ShowWarningBox("Failed to save imager preset:\n\n%s", path.c_str());
}

void OstrelImager::DeletePreset(BaseList2D*, const std::string& path) {
  if (path.empty()) return;
  // The question comes before the file is touched; declining leaves everything as it was.
  if (!QuestionDialog(String(("Are you sure you want to delete preset '" + PresetName(path) + "'?").c_str()))) return;
  const Filename file(String(path.c_str()));
  // A file that is already gone counts as deleted and brings no warning.
  if (GeFExist(file) && !GeFKill(file)) ShowWarningBox("Failed to delete imager preset:\n\n%s", path.c_str());
}

// Imports the file into separate video posts, copies the settings of the first one of the same
// kind into the existing shader, and frees the imports. The shader object itself stays, so links
// to it hold.
void OstrelImager::LoadPreset(BaseList2D* shader, const std::string& path) {
  BaseVideoPost* videoPost = GetImagerVideoPost(shader);
  BaseList2D* target = GetImagerShader(shader);
  BaseDocument* doc = GetActiveDocument();
  if (path.empty() || !videoPost || !target || !doc) return;
  std::vector<BaseVideoPost*> imported;
  const bool loaded = ImportImagers(doc, Filename(String(path.c_str())), imported) == 0;
  if (!loaded) {
    ShowWarningBox("Failed to load imager preset:\n\n%s", path.c_str());
  } else {
    BaseContainer* current = target->GetDataInstance();
    const Int32 kind = current->GetInt32(IMAGER_TYPE);
    for (BaseVideoPost* candidate : imported) {
      const BaseContainer* settings = GetImagerSettings(candidate);
      // Imagers of another kind are passed over. If none matches, the current settings stay
      // untouched and no undo step is made.
      if (!settings || settings->GetInt32(IMAGER_TYPE) != kind) continue;
      // Works on a copy, since the kept settings must still be read from the current container
      // before it is overwritten.
      BaseContainer replacement = *settings;
      for (Int32 id : kKeptSettings) {
        // A setting the imager lacks is removed from the replacement too, otherwise the preset's
        // value would slip in. With a stored scope and no driver list, the scope is carried over
        // and the preset's driver list is dropped.
        if (current->GetType(id) == DA_NIL)
          replacement.RemoveData(id);
        else
          replacement.SetData(id, current->GetData(id));
      }
      doc->StartUndo();
      // The undo step must be recorded before the settings are overwritten, as it captures the
      // state at this moment.
      doc->AddUndo(UNDOTYPE_CHANGE, videoPost);
      *current = replacement;
      doc->EndUndo();
      // The video post stands for its imager: the render's change scan reads its dirty counts.
      videoPost->SetDirty(DIRTYFLAGS_ALL);
      EventAdd();
      // Only the first matching imager is applied. The loop is left with break, not return, so the
      // imports are still freed below.
      break;
    }
  }
  // The imported imagers were only read.
  for (BaseVideoPost* imager : imported) BaseVideoPost::Free(imager);
}
