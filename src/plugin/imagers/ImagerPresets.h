// Imager graph presets: the whole imager chain of the active render settings kept as one
// text USD file (".usda") in the user imager preset folder (preference 1602), written and
// read by the imager export and import. The interactive render window shows the menu of
// one `ImagerPresetMenu` and hands it the chosen id.
//
// Menu ids: 100 the "Load" submenu with 10000 + i per preset, 2 "<none>", 103 "file...";
// 200 "Save..."; 300 the "Delete" submenu with 20000 + i; 400 "Show Folder...". At most
// 10,000 presets are listed, so the load and delete ranges never meet.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "c4d.h"

inline constexpr const char* kImagerPresetSuffix = ".usda";
inline constexpr size_t kMaxListedImagerPresets = 10000;

// The preset file suffix (".usda").
const char* GetImagerPresetSuffix();
// Appends the folder's preset files (those with a suffix of the renderer's "USD" format),
// sorted by full path; nothing for an empty or missing folder.
void CollectImagerPresetFiles(const Filename& folder, std::vector<std::string>& files);
// A preset name as the user typed it, trimmed; empty (after a warning box) when it is
// empty or could leave the preset folder ('/', '\' or "..").
std::string CheckedPresetName(const String& text);

class ImagerPresetMenu {
public:
  ImagerPresetMenu();
  // The path a built menu gave the id; empty for others.
  std::string GetPresetPath(Int32 id) const;
  void HandleCommand(Int32 id);

private:
  friend BaseContainer BuildImagerPresetMenu(ImagerPresetMenu& menu);
  std::vector<std::string> _presets;
  std::unordered_map<Int32, std::string> _paths;
};

// The menu (id -1); fills the menu's id map.
BaseContainer BuildImagerPresetMenu(ImagerPresetMenu& menu);
bool IsImagerPresetCommand(Int32 id);

void LoadImagerPreset(const Filename& path);
void SaveImagerPreset(const Filename& path);
void DeleteImagerPreset(const Filename& path);
void ShowSavePresetDialog();
