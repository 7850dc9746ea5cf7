// The one entry to the preset store. It keeps no state: every operation searches the host's
// asset databases and repositories anew. Built-in presets live in the repository named
// "Ostrel" below the host's built-in repository (kBuiltInPresets); user presets in the user library
// the plug-in creates in the preferences and in every other asset database whose folder name
// contains "ostrel" (kUserPresets). Presets are file assets filed under category assets below the
// root category "Ostrel" (for example "Ostrel" / "Shaders" / "debug").
#pragma once

#include <string>
#include <vector>

#include "c4d.h"
#include "maxon/result.h"

class OstrelPreset;
class OstrelShaderNode;

// The category of the debug-shading presets, below the shader category.
inline constexpr char kDebugPresetCategory[] = "debug";

// Where presets come from: the host's built-in repository or the user's library.
enum PresetSource : Int32 { kBuiltInPresets = 0, kUserPresets = 1 };

class OstrelPresetManager {
public:
  virtual ~OstrelPresetManager() = default;

  // Appends a new preset (the caller's) for every asset of the source filed directly in the
  // category at the end of each path ("Shaders/debug").
  virtual void FindPresets(PresetSource source, const std::vector<std::string>& paths, std::vector<OstrelPreset*>& out) = 0;
  virtual std::string GetMaterialCategory() const { return std::string(); }
  virtual std::string GetShaderCategory() const { return std::string(); }
  virtual std::string GetAovCategory() const { return std::string(); }
  // The preset whose identifier (asset URL text) this is (the caller's), or null.
  virtual OstrelPreset* LoadPreset(const String& identifier) = 0;
  // Stores a material or an object as a user preset at path ("Materials/sub/Name").
  virtual Bool SavePreset(BaseList2D* element, const String& path) = 0;
  virtual Bool DeletePreset(const String& identifier) = 0;
  virtual void OpenAssetBrowser(const String& category, Int32 unused) = 0;
  virtual String GetAssetBrowserMenuText() const = 0;
  // Saves a copy of the material named after the last part of name under "Materials"/name.
  virtual Bool SaveMaterialPreset(BaseMaterial* material, const String& name);
  // Saves a node material whose root "shader" port is fed by one node "main" holding the
  // node's values, under "Shaders"/name. An empty name does nothing and answers true.
  virtual Bool SaveShaderNodePreset(const OstrelShaderNode& node, const String& name);
};

// prefix + "/" + name, or name alone for an empty prefix.
std::string JoinPresetPath(const std::string& prefix, const std::string& name);
// "Failed to read presets: %s".
void LogReadPresetsError(const maxon::Error& error);
// "Failed to save material preset: %s (error: %s)"; false.
Bool LogSavePresetError(const String& path, const maxon::Error& error);
