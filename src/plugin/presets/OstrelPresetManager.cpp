/*
 * Provides the store-independent part of saving a material, leaving the storing itself to the
 * virtual SavePreset, along with the path and logging helpers.
 */
#include "plugin/presets/OstrelPresetManager.h"

#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"

std::string JoinPresetPath(const std::string& prefix, const std::string& name) {
  return prefix.empty() ? name : prefix + "/" + name;
}

void LogReadPresetsError(const maxon::Error& error) {
  LogError("Failed to read presets: %s", error.GetMessage().GetCString());
}

Bool LogSavePresetError(const String& path, const maxon::Error& error) {
  LogError("Failed to save material preset: %s (error: %s)", StringToStdString(path).c_str(), error.GetMessage().GetCString());
  return false;
}

Bool OstrelPresetManager::SaveMaterialPreset(BaseMaterial* material, const String& name) {
  if (!material || name.IsEmpty()) return false;
  // The last part of the name becomes the material's name, while the full name sets the path:
  // "Wood/Oak" is stored under that path as "Oak".
  const String fileName = Filename::FromString(name).GetFileString();
  // Renaming a clone leaves the caller's material unchanged; the clone is freed whether or not
  // saving succeeds.
  BaseMaterial* copy = static_cast<BaseMaterial*>(material->GetClone());
  if (!copy) return false;
  copy->SetName(fileName);
  const Bool saved = SavePreset(copy, String(JoinPresetPath(GetMaterialCategory(), StringToStdString(name)).c_str()));
  BaseMaterial::Free(copy);
  if (!saved) {
    MessageDialog(String("Failed to create the user preset:\n\n") + fileName);
    return false;
  }
  StatusSetText(String("User preset ") + fileName + String(" has been saved"));
  return true;
}
