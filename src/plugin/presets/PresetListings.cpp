// Listing presets by category path and source, their order, and the debug-preset menus.
#include <algorithm>
#include <memory>

#include "plugin/presets/OstrelAssetBrowserPreset.h"
#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "plugin/presets/PresetLists.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/text/StringUtils.h"

namespace {

// The sort is not stable, so presets with equal names may come out in either order.
void SortByName(std::vector<OstrelPreset*>& list) { std::sort(list.begin(), list.end(), ComparePresetsByName); }

// Deletes its presets when it goes out of scope, for listings that are needed only while a menu is
// built.
struct OwnedPresets {
  ~OwnedPresets() {
    for (OstrelPreset* preset : list) delete preset;
  }
  std::vector<OstrelPreset*> list;
};

}  // namespace

// Walks each path from the root category down to a category id, then collects the assets filed
// under that id. A failed host call is logged and ends the whole search, while presets already
// appended stay in out.
void OstrelAssetBrowserPresetManager::FindPresets(PresetSource source, const std::vector<std::string>& paths, std::vector<OstrelPreset*>& out) {
  auto root = GetRootCategoryId();
  if (!root) return LogReadPresetsError(root.GetError());
  for (const std::string& path : paths) {
    if (path.empty()) continue;
    std::vector<std::string> pieces;
    SplitByChar(path.c_str(), '/', pieces);
    maxon::Id category = root.GetValue();
    bool walked = category.IsPopulated();
    for (const std::string& piece : pieces) {
      if (!walked) break;
      auto id = FindCategoryId(kBuiltInPresets, String(piece.c_str()), category);
      // The user databases are asked only if the built-in repository does not know the piece. For
      // "Shaders/debug", "Shaders" is looked up below the root and "debug" below the id just
      // found.
      if (id && id.GetValue().IsEmpty()) id = FindCategoryId(kUserPresets, String(piece.c_str()), category);
      if (!id) return LogReadPresetsError(id.GetError());
      walked = id.GetValue().IsPopulated();
      category = id.GetValue();
    }
    if (!walked) continue;  // an unknown piece: this path has no presets
    auto repositories = GetRepositories(source);
    if (!repositories) return LogReadPresetsError(repositories.GetError());
    for (const maxon::AssetRepositoryRef& repo : repositories.GetValue()) {
      if (repo.IsEmpty()) continue;
      auto assets = repo.FindAssets(maxon::ASSETTYPE_FILE, maxon::Id(), maxon::String(), maxon::ASSET_FIND_MODE_ALL);
      if (!assets) return LogReadPresetsError(assets.GetError());
      for (const maxon::AssetDescription& asset : assets.GetValue()) {
        // A repository can also report assets of the repositories it builds on. Keeping its own
        // alone prevents duplicates and built-in assets listed as user presets.
        if (!(asset.GetRepositoryId() == repo.GetId())) continue;
        const auto filed = asset.GetMetaData(maxon::ASSETMETA_CATEGORY);
        // The asset's category must equal the last one of the path, so assets in deeper
        // subcategories are left out.
        if (!filed || filed.GetValue().GetKind() != maxon::AssetMetaValue::kId || !(filed.GetValue().GetId().GetValue() == category)) continue;
        out.push_back(new OstrelAssetBrowserPreset(asset));
      }
    }
  }
}

bool ComparePresetsByName(const OstrelPreset* a, const OstrelPreset* b) {
  // Null sorts before any preset, and two nulls compare as equal, which keeps this a valid
  // ordering for std::sort.
  if (!a || !b) return !a && b;
  return a->GetName().LexCompare(b->GetName()) < 0;
}

void RemoveInvalidPresets(std::vector<OstrelPreset*>& list) {
  // The partition keeps the rejected pointers intact at the end so they can be deleted;
  // std::remove_if would leave unspecified values there. The order of the valid presets is
  // preserved.
  const auto invalid = std::stable_partition(list.begin(), list.end(), [](const OstrelPreset* p) { return p && p->IsValid(); });
  for (auto it = invalid; it != list.end(); ++it) delete *it;
  list.erase(invalid, list.end());
}

// The result borrows its pointers: the caller must not delete them or use them after the lists are
// gone.
std::vector<OstrelPreset*> MergePresetLists(const PresetLists& lists) {
  std::vector<OstrelPreset*> merged(lists.builtIn);
  merged.insert(merged.end(), lists.user.begin(), lists.user.end());
  SortByName(merged);
  return merged;
}

void OstrelAssetBrowserPresetManager::GetMaterialPresets(const std::string& subPath, PresetLists& lists, bool sort) {
  const std::vector<std::string> paths{JoinPresetPath(GetMaterialCategory(), subPath)};
  // FindPresets appends, so presets already in the lists stay and take part in the filtering and
  // sorting below.
  FindPresets(kBuiltInPresets, paths, lists.builtIn);
  FindPresets(kUserPresets, paths, lists.user);
  RemoveInvalidPresets(lists.builtIn);
  RemoveInvalidPresets(lists.user);
  if (sort) {
    SortByName(lists.builtIn);
    SortByName(lists.user);
  }
}

void OstrelAssetBrowserPresetManager::GetShaderPresets(Int32 shaderType, PresetLists& lists, bool sort) {
  const NodeEntryInfo* entry = C4DOxShaders::GetInstance(true)->Find(shaderType);
  if (!entry) return;
  std::vector<std::string> paths{JoinPresetPath(GetShaderCategory(), entry->name)};
  // A name with an underscore is looked up under a second, capitalised spelling too, so presets
  // filed under either category name are found.
  if (entry->name.find('_') != std::string::npos) {
    std::string capitalised = entry->name;
    CapitalizeWordsCString(capitalised.data(), true);
    paths.push_back(JoinPresetPath(GetShaderCategory(), capitalised));
  }
  FindPresets(kBuiltInPresets, paths, lists.builtIn);
  FindPresets(kUserPresets, paths, lists.user);
  for (auto* list : {&lists.builtIn, &lists.user}) {
    // Being filed in the right category is not enough: presets that are null or do not answer for
    // this shader type are deleted and removed, as in RemoveInvalidPresets.
    const auto other = std::stable_partition(list->begin(), list->end(), [&](const OstrelPreset* p) { return p && p->IsForShader(shaderType); });
    for (auto it = other; it != list->end(); ++it) delete *it;
    list->erase(other, list->end());
  }
  // Each preset is marked by the list it was found for, which later decides whether a grid adds
  // the user mark.
  for (OstrelPreset* preset : lists.builtIn) preset->SetBuiltIn(true);
  for (OstrelPreset* preset : lists.user) preset->SetBuiltIn(false);
  if (sort) {
    SortByName(lists.builtIn);
    SortByName(lists.user);
  }
}

// Replaces the entries with the built-in presets followed by the user presets, each group sorted
// by name. The entries hold copies of the texts, so they outlive the presets, which are deleted on
// return.
void OstrelAssetBrowserPresetManager::GetDebugPresets(std::vector<PresetMenuEntry>& entries) {
  entries.clear();
  const std::vector<std::string> paths{JoinPresetPath(GetShaderCategory(), kDebugPresetCategory)};
  OwnedPresets builtIn, user;
  FindPresets(kBuiltInPresets, paths, builtIn.list);
  FindPresets(kUserPresets, paths, user.list);
  for (OwnedPresets* owned : {&builtIn, &user}) {
    RemoveInvalidPresets(owned->list);
    SortByName(owned->list);
  }
  for (const auto& [owned, isBuiltIn] : {std::pair{&builtIn, true}, std::pair{&user, false}}) {
    for (const OstrelPreset* preset : owned->list) {
      if (!preset) continue;
      const std::string name = StringToStdString(preset->GetName());
      // The prefix keeps equal names apart: "builtin/Clay" and "user/Clay" hash different texts.
      // Since the id does not depend on the position, it stays the same when other presets are
      // added or removed.
      entries.push_back({ParamIdHash((isBuiltIn ? "builtin/" : "user/") + name), name, StringToStdString(preset->GetIdentifier()), isBuiltIn});
    }
  }
}

// If several entries share an id, the first one wins. For an unknown id the result is an entry
// with id 0 and empty texts, marked as built in, so an empty value tells callers that nothing was
// found.
PresetMenuEntry GetPresetMenuEntry(const std::vector<PresetMenuEntry>& entries, Int32 id) {
  for (const PresetMenuEntry& entry : entries)
    if (entry.id == id) return entry;
  PresetMenuEntry none;
  none.builtIn = true;
  return none;
}

PresetMenuEntry GetDebugPresetEntry(OstrelAssetBrowserPresetManager* manager, Int32 id) {
  // The list is built anew on each call, which searches the asset databases again; callers with
  // entries at hand can use GetPresetMenuEntry.
  std::vector<PresetMenuEntry> entries;
  if (manager) manager->GetDebugPresets(entries);
  return GetPresetMenuEntry(entries, id);
}

// Puts built-in presets directly into the menu and user presets into a "User" submenu, marking the
// entry whose id equals current.
void FillPresetPopupMenu(OstrelPresetManager* manager, const std::vector<PresetMenuEntry>& entries, BaseContainer& menu, Int32 current,
                         bool withBrowser) {
  auto text = [&](const PresetMenuEntry& entry) {
    String label(entry.label.c_str());
    if (entry.id == current) label += String(POPUP_MARK_CHECKED);
    return label;
  };
  for (const PresetMenuEntry& entry : entries)
    if (entry.builtIn) menu.SetString(entry.id, text(entry));
  BaseContainer sub;
  sub.SetString(POPUP_SUBMENU_TITLE, String("User"));
  bool anyUser = false;
  for (const PresetMenuEntry& entry : entries) {
    if (entry.builtIn) continue;
    sub.SetString(entry.id, text(entry));
    anyUser = true;
  }
  // The empty entry shares its id with the menus' "Copy to render settings", so choosing it copies.
  if (!anyUser) sub.SetString(kPresetMenuNoUserPreset, String("<no user shader available>"));
  if (withBrowser) {
    // Id 0 with an empty text makes a separator. InsData appends it without looking for an
    // existing id 0, whereas a Set call would overwrite an earlier separator.
    sub.InsData(0, GeData(String()));
    sub.SetString(kPresetMenuAssetBrowser, manager ? manager->GetAssetBrowserMenuText() : String("Open Asset Browser..."));
  }
  menu.InsData(0, GeData(String()));
  menu.SetContainer(kPresetMenuUser, sub);
}
