// The preset manager over the host's asset framework (see OstrelPresetManager). Stateless;
// reached through GetPresetManager.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "maxon/assets.h"
#include "plugin/presets/OstrelPresetManager.h"
#include "plugin/presets/PresetMenuEntry.h"

struct PresetLists;

class OstrelAssetBrowserPresetManager : public OstrelPresetManager {
public:
  void FindPresets(PresetSource source, const std::vector<std::string>& paths, std::vector<OstrelPreset*>& out) override;
  std::string GetMaterialCategory() const override { return "Materials"; }
  std::string GetShaderCategory() const override { return "Shaders"; }
  std::string GetAovCategory() const override { return "AOVs"; }
  OstrelPreset* LoadPreset(const String& identifier) override;
  Bool SavePreset(BaseList2D* element, const String& path) override;
  // Erases the preset's asset where it is held; false when the lookup or the erase failed
  // and for built-in presets, which the user cannot delete.
  Bool DeletePreset(const String& identifier) override;
  void OpenAssetBrowser(const String& category, Int32 unused) override;
  String GetAssetBrowserMenuText() const override { return String("Open Asset Browser..."); }

  // Repositories. The user library is "<user data folder>/assets/ostrel user library",
  // registered and activated as a host asset database; create makes what is missing.
  maxon::Result<maxon::AssetRepositoryRef> GetUserRepository(bool create);
  // Built-in: the "Ostrel" repository of the host's (empty when the host has none); user: the
  // user library, then the other active databases whose folder name contains "ostrel".
  maxon::Result<std::vector<maxon::AssetRepositoryRef>> GetRepositories(PresetSource source);
  maxon::Result<maxon::AssetRepositoryRef> FindNamedRepository(const maxon::AssetRepositoryRef& repository);
  maxon::AssetDatabaseStruct FindAssetDatabase(const maxon::Url& folder);
  maxon::Result<maxon::AssetDatabaseStruct> AddAssetDatabase(const maxon::Url& folder);
  maxon::Result<void> ActivateAssetDatabase(const maxon::Url& folder);

  // Categories: an empty parent matches a category of that name anywhere.
  maxon::Result<maxon::Id> FindCategoryId(PresetSource source, const String& name, const maxon::Id& parent);
  maxon::Result<maxon::Id> CreateCategory(const String& name, const maxon::Id& parent);
  maxon::Result<maxon::Id> GetRootCategoryId();

  maxon::Result<maxon::AssetDescription> FindAssetByIdentifier(const maxon::AssetRepositoryRef& repository, const String& identifier);
  // The preset's material with its colour spaces for the active document (the caller's);
  // null for an empty identifier or one that names no preset.
  BaseMaterial* LoadPresetMaterial(const String& identifier);

  // Copies the values of a shader preset of the node's type onto the node; false, with the
  // node untouched, when the node, the preset or its shader does not fit.
  Bool ApplyShaderPreset(OstrelShaderNode& node, const String& identifier);

  // The target's whole network replaced by the preset's, as one undo step. Both must be
  // shader-network materials; false, with the target unchanged, when anything fails.
  Bool ApplyMaterialPreset(BaseMaterial* target, const String& identifier);

  // AOV presets: a driver with its AOV children under "AOVs", found by name (built-in first).
  // A null or non-driver object or an empty name is nothing to do and answers true.
  void GetAovPresetNames(std::vector<std::string>& names);
  // Every AOV preset whose driver loads, with that driver (the caller owns the objects).
  void GetAovPresets(std::vector<std::pair<std::string, BaseObject*>>& presets);
  Bool SaveAovPreset(BaseObject* driver, const char* name);
  // Replaces the driver's AOV objects by copies of the preset's, recorded in the undo step
  // the caller opened (which then owns the replaced ones); a display driver keeps a beauty
  // AOV first; the driver's other children stay. False when the preset is not found or
  // cannot be loaded.
  Bool ApplyAovPreset(BaseObject* driver, const char* name);
  // The preset of the name (a built-in one, which is refused, before the user's); true when none.
  Bool DeleteAovPreset(const char* name);
  // Inserts the preset's driver at the top of the document, recorded in the caller's undo
  // step. A null document or an empty name is nothing to do (true); false when the preset is
  // not found or cannot be loaded.
  Bool InsertAovPreset(BaseDocument* doc, const char* name);

  // Listings (appended to lists; sorted by name on request).
  void GetMaterialPresets(const std::string& subPath, PresetLists& lists, bool sort);
  void GetShaderPresets(Int32 shaderType, PresetLists& lists, bool sort);
  // Built-in debug presets by name, then user ones; ids hash "builtin/" or "user/" + name.
  void GetDebugPresets(std::vector<PresetMenuEntry>& entries);

private:
  // Every AOV preset, unsorted and unfiltered.
  void ListAovPresets(PresetLists& lists);
  // The asset of an identifier and the repository holding it, with its source; an empty
  // description when no repository holds it.
  struct FoundAsset {
    maxon::AssetDescription asset;
    maxon::AssetRepositoryRef repository;
    PresetSource source = kBuiltInPresets;  // meaningful only with an asset
  };
  maxon::Result<FoundAsset> FindPresetAsset(const String& identifier);
};

// The process-wide preset manager.
OstrelAssetBrowserPresetManager* GetPresetManager();

// The first entry with the id, else the default entry (id 0, empty texts, built-in).
PresetMenuEntry GetPresetMenuEntry(const std::vector<PresetMenuEntry>& entries, Int32 id);
PresetMenuEntry GetDebugPresetEntry(OstrelAssetBrowserPresetManager* manager, Int32 id);
// Built-in entries at the top level, a separator, then the "User" submenu (id 100) with the
// user entries or "<no user shader available>" (99000) and, with withBrowser, a separator and
// the asset-browser entry (99001). The current entry is checked.
void FillPresetPopupMenu(OstrelPresetManager* manager, const std::vector<PresetMenuEntry>& entries, BaseContainer& menu, Int32 current,
                         bool withBrowser);
// Menu ids of the debug-preset menus.
inline constexpr Int32 kPresetMenuUser = 100;
// The debug-shading menus give their "Copy to render settings" entry this id too, so that
// choosing the empty entry copies the debug shading to the render settings.
inline constexpr Int32 kPresetMenuNoUserPreset = 99000;
inline constexpr Int32 kPresetMenuAssetBrowser = 99001;

// Both lists in one vector sorted by name; it borrows the presets.
std::vector<OstrelPreset*> MergePresetLists(const PresetLists& lists);
// Null first, then by the host's lexicographic comparison of the names.
bool ComparePresetsByName(const OstrelPreset* a, const OstrelPreset* b);
// Deletes and removes the presets that are not valid, keeping the order of the rest.
void RemoveInvalidPresets(std::vector<OstrelPreset*>& list);
