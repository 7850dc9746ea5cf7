// Repositories, categories and the load, save and delete of presets. Nothing is cached: every
// call lists the repositories and scans them again.
#include "plugin/presets/OstrelAssetBrowserPresetManager.h"

#include <memory>

#include "c4d_basedocument.h"
#include "c4d_file.h"
#include "c4d_registry.h"
#include "plugin/presets/OstrelAssetBrowserPreset.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/files/PluginFolders.h"
#include "plugin/util/text/StringUtils.h"

namespace {

constexpr Int32 kAssetBrowserCommand = 1054225;
constexpr Int32 kMaterialBaseType = 5702;  // Mbase
constexpr Int32 kObjectBaseType = 5155;    // Obase
const char* const kRootCategory = "Ostrel";
const char* const kBuiltinRepositoryName = "Ostrel";

bool SameName(const String& a, const String& b) { return a.Compare(b) == 0; }

// Lists the assets of one type that the repository itself holds. FindPresetAsset depends on the id
// filter: it reports the repository it was scanning as the holder, and DeletePreset erases the
// asset there.
maxon::Result<std::vector<maxon::AssetDescription>> Scan(const maxon::AssetRepositoryRef& repo, const maxon::Id& type) {
  maxon::Result<std::vector<maxon::AssetDescription>> found = repo.FindAssets(type, maxon::Id(), maxon::String(), maxon::ASSET_FIND_MODE_ALL);
  if (!found) return found;
  // Only the repository's own assets: those it sees through its bases belong to them.
  std::vector<maxon::AssetDescription> own;
  for (const maxon::AssetDescription& asset : found.GetValue())
    if (asset.GetRepositoryId() == repo.GetId()) own.push_back(asset);
  return own;
}

// This URL is the library's identity: the database entry is found, added and activated by
// comparing it, and the repository is looked up by it. Changing the folder therefore leads to a
// separate library, and presets in the old one are no longer reached through this entry.
maxon::Url UserLibraryUrl() {
  const Filename folder = GetUserDataFolder() + Filename("assets") + Filename("ostrel user library");
  return maxon::Url(maxon::URLSCHEME_FILESYSTEM, maxon::String(folder.GetString()));
}

}  // namespace

OstrelAssetBrowserPresetManager* GetPresetManager() {
  // Built on the first call and owned by the function, so callers must not delete the pointer.
  static OstrelAssetBrowserPresetManager manager;
  return &manager;
}

// ---- asset databases

maxon::AssetDatabaseStruct OstrelAssetBrowserPresetManager::FindAssetDatabase(const maxon::Url& folder) {
  // The database list is read only after loading has finished; otherwise a registered folder could
  // look unregistered.
  if (!maxon::WaitForDatabaseLoading()) {
    LogError("Could not load asset databases.");
    return {};
  }
  const auto databases = maxon::GetDatabases();
  if (databases)
    for (const maxon::AssetDatabaseStruct& entry : databases.GetValue())
      if (entry._dbUrl == folder) return entry;
  // No match is an entry with an empty _dbUrl, which is what GetUserRepository tests for.
  return {};
}

// Appends without looking for an entry of the same folder, so it is to be called only after
// FindAssetDatabase has found none, as GetUserRepository does.
maxon::Result<maxon::AssetDatabaseStruct> OstrelAssetBrowserPresetManager::AddAssetDatabase(const maxon::Url& folder) {
  if (!maxon::WaitForDatabaseLoading()) {
    LogError("Could not load asset databases.");
    // A loading failure comes back as an empty entry and not as an error; GetUserRepository then
    // answers with an empty repository.
    return maxon::AssetDatabaseStruct{};
  }
  auto databases = maxon::GetDatabases();
  if (!databases) return databases.GetError();
  // SetDatabases takes the whole list, so the current entries are copied and written back with the
  // new one; passing the new entry alone would drop the others.
  std::vector<maxon::AssetDatabaseStruct> list = databases.GetValue();
  const maxon::AssetDatabaseStruct entry{folder, true, true, false};
  list.push_back(entry);
  if (const maxon::Result<void> written = maxon::SetDatabases(list); !written) return written.GetError();
  EventAdd();
  return entry;
}

maxon::Result<void> OstrelAssetBrowserPresetManager::ActivateAssetDatabase(const maxon::Url& folder) {
  if (!maxon::WaitForDatabaseLoading()) {
    LogError("Could not load asset databases.");
    return maxon::OK;
  }
  auto databases = maxon::GetDatabases();
  if (!databases) return databases.GetError();
  std::vector<maxon::AssetDatabaseStruct> list = databases.GetValue();
  // Only the flag of entries with this folder changes; the rest go back as they were read.
  for (maxon::AssetDatabaseStruct& entry : list)
    if (entry._dbUrl == folder) entry._active = true;
  if (const maxon::Result<void> written = maxon::SetDatabases(list); !written) return written;
  EventAdd();
  return maxon::OK;
}

// ---- repositories

maxon::Result<maxon::AssetRepositoryRef> OstrelAssetBrowserPresetManager::GetUserRepository(bool create) {
  const maxon::Url url = UserLibraryUrl();
  const Filename folder(String(url.GetPath()));
  if (!GeFExist(folder, true) && !GeFCreateDirRec(folder)) {
    LogError("Failed to create Ostrel user database folder: %s", StringToStdString(folder.GetString()).c_str());
    return maxon::AssetRepositoryRef();
  }
  maxon::AssetDatabaseStruct entry = FindAssetDatabase(url);
  // Three states of the library: not registered, where it is added if create allows; registered
  // but inactive, where it is switched on; and active, where nothing is written. The local entry
  // keeps its old _active value after activation, which does no harm because only its _dbUrl is
  // used from here on.
  if (entry._dbUrl.IsEmpty()) {
    if (!create) return maxon::AssetRepositoryRef();
    auto added = AddAssetDatabase(url);
    if (!added) return added.GetError();
    entry = added.GetValue();
  } else if (!entry._active) {
    if (const maxon::Result<void> activated = ActivateAssetDatabase(url); !activated) return activated.GetError();
  }
  if (entry._dbUrl.IsEmpty()) return maxon::AssetRepositoryRef();  // the databases could not be loaded
  // A repository already open on this URL is reused; a new one with a fresh id is made only when
  // there is none.
  const maxon::AssetRepositoryRef found = maxon::FindRepository(entry._dbUrl);
  if (!found.IsEmpty()) return found;
  auto id = maxon::MakeUuid(maxon::String("Ostrel user library"), false);
  if (!id) return id.GetError();
  return maxon::CreateRepositoryFromUrl(id.GetValue(), maxon::REPOSITORYTYPE_DATABASE, {}, entry._dbUrl, true, true, true);
}

// Searches depth first: the repository itself, then each derived one with everything below it. The
// first name match ends the search, an error anywhere ends it too, and an empty reference means
// that no repository has the name.
maxon::Result<maxon::AssetRepositoryRef> OstrelAssetBrowserPresetManager::FindNamedRepository(const maxon::AssetRepositoryRef& repository) {
  if (repository.IsEmpty()) return maxon::AssetRepositoryRef();
  const auto name = repository.GetRepositoryName();
  if (!name) return name.GetError();
  if (SameName(String(name.GetValue()), String(kBuiltinRepositoryName))) return repository;
  for (const maxon::AssetRepositoryRef& derived : repository.GetDerived()) {
    auto found = FindNamedRepository(derived);
    if (!found) return found;
    if (!found.GetValue().IsEmpty()) return found;
  }
  return maxon::AssetRepositoryRef();
}

// The first element may be an empty reference when the repository could not be found or opened, so
// callers must test IsEmpty before scanning. The order matters as well: lookups take the first
// match, so the user library comes before other user databases.
maxon::Result<std::vector<maxon::AssetRepositoryRef>> OstrelAssetBrowserPresetManager::GetRepositories(PresetSource source) {
  std::vector<maxon::AssetRepositoryRef> list;
  if (source == kBuiltInPresets) {
    auto builtin = FindNamedRepository(maxon::GetBuiltinRepository());
    if (!builtin) return builtin.GetError();
    list.push_back(builtin.GetValue());
  } else if (source == kUserPresets) {
    auto user = GetUserRepository(true);
    if (!user) return user.GetError();
    list.push_back(user.GetValue());
    const maxon::Id userId = user.GetValue().GetId();
    auto databases = maxon::GetDatabases();
    if (!databases) return databases.GetError();
    for (const maxon::AssetDatabaseStruct& entry : databases.GetValue()) {
      const String name = UrlToFilename(entry._dbUrl).GetFileString();
      // The folder name is lowered before the test, so "My Ostrel Looks" counts and "Looks" does
      // not.
      if (name.IsEmpty() || StringToStdString(name.ToLower()).find("ostrel") == std::string::npos) continue;
      const maxon::AssetRepositoryRef repo = maxon::FindRepository(entry._dbUrl);
      // The user library's own folder name contains "ostrel" as well, so without the id test it
      // would be listed, and scanned, twice.
      if (!repo.IsEmpty() && !(repo.GetId() == userId)) list.push_back(repo);
    }
  }
  return list;
}

// ---- categories

maxon::Result<maxon::Id> OstrelAssetBrowserPresetManager::FindCategoryId(PresetSource source, const String& name, const maxon::Id& parent) {
  auto repositories = GetRepositories(source);
  if (!repositories) return repositories.GetError();
  for (const maxon::AssetRepositoryRef& repo : repositories.GetValue()) {
    // A missing repository (no built-in presets installed) has nothing to find.
    if (repo.IsEmpty()) continue;
    auto categories = Scan(repo, maxon::ASSETTYPE_CATEGORY);
    if (!categories) return categories.GetError();
    // The first category that fits wins, in repository order. Names need not be unique, so "Metal"
    // under "Materials" and "Metal" under "Shaders" are told apart only by a populated parent.
    for (const maxon::AssetDescription& category : categories.GetValue()) {
      if (!SameName(String(category.GetMetaString(maxon::ASSETMETA_NAME)), name)) continue;
      if (parent.IsPopulated()) {
        auto value = category.GetMetaData(maxon::ASSETMETA_CATEGORY);
        if (!value) return value.GetError();
        // A category without a parent id cannot lie under the requested one. The kind is tested
        // first because the next line takes the id's value without checking the result.
        if (value.GetValue().GetKind() != maxon::AssetMetaValue::kId) continue;
        if (!(value.GetValue().GetId().GetValue() == parent)) continue;
      }
      return category.GetIdAndVersion().first;
    }
  }
  // An empty id means "not found" and is not an error; callers use it to try the next source or to
  // create the category.
  return maxon::Id();
}

maxon::Result<maxon::Id> OstrelAssetBrowserPresetManager::CreateCategory(const String& name, const maxon::Id& parent) {
  // New categories go to the user library even when the parent is a built-in one, since the parent
  // is linked only by its id.
  auto repo = GetUserRepository(true);
  if (!repo) return repo.GetError();
  if (repo.GetValue().IsEmpty()) {
    LogError("Failed to read Ostrel user asset repository");
    return maxon::Id();
  }
  auto id = maxon::MakeUuid(maxon::String("category"), false);
  if (!id) return id.GetError();
  auto stored = repo.GetValue().StoreAsset(id.GetValue(), maxon::ASSETTYPE_CATEGORY);
  if (!stored) return stored.GetError();
  if (auto named = stored.GetValue().StoreMetaString(maxon::ASSETMETA_NAME, maxon::String(name)); !named) return named.GetError();
  if (auto linked = stored.GetValue().StoreMetaData(maxon::ASSETMETA_CATEGORY, maxon::AssetMetaValue(parent), maxon::ASSETMETADATA_KIND_USER); !linked)
    return linked.GetError();
  EventAdd();
  return id.GetValue();
}

maxon::Result<maxon::Id> OstrelAssetBrowserPresetManager::GetRootCategoryId() {
  auto found = FindCategoryId(kBuiltInPresets, String(kRootCategory), maxon::Id());
  if (!found) return found;
  if (found.GetValue().IsPopulated()) return found;
  // Without built-in presets the user library holds the root.
  found = FindCategoryId(kUserPresets, String(kRootCategory), maxon::Id());
  // Returns both for an error and for a root that was found; only a clean "not found" goes on to
  // create one, so a failed lookup cannot lead to a second root.
  if (!found || found.GetValue().IsPopulated()) return found;
  auto created = CreateCategory(String(kRootCategory), maxon::Id());
  if (!created) return created;
  if (created.GetValue().IsEmpty()) LogError("Failed to create Ostrel root category in user repository");
  return created;
}

// ---- presets

maxon::Result<maxon::AssetDescription> OstrelAssetBrowserPresetManager::FindAssetByIdentifier(const maxon::AssetRepositoryRef& repository,
                                                                                             const String& identifier) {
  auto assets = Scan(repository, maxon::ASSETTYPE_FILE);
  if (!assets) return assets.GetError();
  // The identifier is compared with the URL text that GetIdentifier returns, so both have to be
  // formed the same way.
  for (const maxon::AssetDescription& asset : assets.GetValue())
    if (SameName(String(asset.GetUrl().GetUrl()), identifier)) return asset;
  return maxon::AssetDescription();
}

maxon::Result<OstrelAssetBrowserPresetManager::FoundAsset> OstrelAssetBrowserPresetManager::FindPresetAsset(const String& identifier) {
  // Built-in repositories are searched first, so an identifier present in both sources resolves to
  // the built-in asset.
  for (PresetSource source : {kBuiltInPresets, kUserPresets}) {
    auto repositories = GetRepositories(source);
    if (!repositories) return repositories.GetError();
    for (const maxon::AssetRepositoryRef& repo : repositories.GetValue()) {
      if (repo.IsEmpty()) continue;
      auto asset = FindAssetByIdentifier(repo, identifier);
      if (!asset) return asset.GetError();
      if (!asset.GetValue().IsEmpty() && asset.GetValue().GetIdAndVersion().first.IsPopulated())
        return FoundAsset{asset.GetValue(), repo, source};
    }
  }
  return FoundAsset{};
}

// Returns null in two cases: a failed lookup, which is logged, and an unknown identifier, which is
// not. The preset is new and belongs to the caller.
OstrelPreset* OstrelAssetBrowserPresetManager::LoadPreset(const String& identifier) {
  auto found = FindPresetAsset(identifier);
  if (!found) {
    LogError("Failed to load preset: %s", StringToStdString(identifier).c_str());
    return nullptr;
  }
  if (found.GetValue().asset.IsEmpty()) return nullptr;
  auto* preset = new OstrelAssetBrowserPreset(found.GetValue().asset);
  preset->SetBuiltIn(found.GetValue().source == kBuiltInPresets);
  return preset;
}

Bool OstrelAssetBrowserPresetManager::SavePreset(BaseList2D* element, const String& path) {
  if (!element) return true;
  BaseDocument* document = GetActiveDocument();
  if (!document) return false;
  auto repo = GetUserRepository(true);
  if (!repo) return LogSavePresetError(path, repo.GetError());
  if (repo.GetValue().IsEmpty()) {
    LogError("Failed to read Ostrel user asset repository");
    return false;
  }
  auto root = GetRootCategoryId();
  if (!root) return LogSavePresetError(path, root.GetError());
  if (root.GetValue().IsEmpty()) return false;  // named by GetRootCategoryId
  maxon::Id parent = root.GetValue();

  // The text after the last slash is the name and the rest is the category path under the root:
  // "Materials/Metal/Gold" gives the segments "Materials" and "Metal" and the name "Gold". Without
  // a slash the preset lies directly in the root category.
  const std::string text = StringToStdString(path);
  const size_t slash = text.rfind('/');
  const std::string categoryPath = slash == std::string::npos ? std::string() : text.substr(0, slash);
  const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
  std::vector<std::string> segments;
  if (!categoryPath.empty()) SplitByChar(categoryPath.c_str(), '/', segments);
  // Walks down one level per segment, each found or created under the previous one. A built-in
  // category is preferred, then a user one, and only then is one created. An error in any of these
  // steps skips the remaining ones and reaches the log call below.
  for (const std::string& segment : segments) {
    const String segmentName(segment.c_str());
    auto id = FindCategoryId(kBuiltInPresets, segmentName, parent);
    if (id && id.GetValue().IsEmpty()) id = FindCategoryId(kUserPresets, segmentName, parent);
    if (id && id.GetValue().IsEmpty()) id = CreateCategory(segmentName, parent);
    if (!id) return LogSavePresetError(path, id.GetError());
    if (id.GetValue().IsEmpty()) return false;
    parent = id.GetValue();
  }

  auto assetId = maxon::MakeUuid(maxon::String("material"), false);
  if (!assetId) return LogSavePresetError(path, assetId.GetError());
  // The preset is filed under the last category, which may be a built-in one, but the asset itself
  // is stored in the user library.
  const maxon::StoreAssetStruct target{parent, repo.GetValue(), repo.GetValue()};
  // Starts as an error, so it can count as stored only after one of the two branches has assigned
  // its result.
  maxon::Result<maxon::AssetDescription> created = maxon::Error(maxon::String("not stored"));
  // Only materials and objects can be stored. A single shader therefore has to arrive wrapped in a
  // material; passed bare, it ends in the unsupported branch.
  if (element->IsInstanceOf(kMaterialBaseType)) {
    created = maxon::CreateMaterialAsset(document, static_cast<BaseMaterial*>(element), target, assetId.GetValue(), maxon::String(name),
                                         maxon::String("1.0"), {}, true);
  } else if (element->IsInstanceOf(kObjectBaseType)) {
    created = maxon::CreateObjectAsset(static_cast<BaseObject*>(element), document, target, assetId.GetValue(), maxon::String(name),
                                       maxon::String("1.0"), {}, true);
  } else {
    LogError("Failed to save asset %s: asset type is not supported (%s)", StringToStdString(element->GetName()).c_str(),
             StringToStdString(element->GetTypeName()).c_str());
    return false;
  }
  if (!created) return LogSavePresetError(path, created.GetError());
  EventAdd();
  return true;
}

// An empty or unknown identifier counts as success because there is nothing left to remove, so
// deleting the same preset twice answers true both times.
Bool OstrelAssetBrowserPresetManager::DeletePreset(const String& identifier) {
  if (identifier.IsEmpty()) return true;
  const std::string text = StringToStdString(identifier);
  auto found = FindPresetAsset(identifier);
  if (!found) {
    LogError("Failed to delete preset: %s", text.c_str());
    return false;
  }
  if (found.GetValue().asset.IsEmpty()) return true;  // nothing to delete
  if (found.GetValue().source == kBuiltInPresets) {
    LogError("Failed to delete preset: %s (built-in presets cannot be deleted)", text.c_str());
    return false;
  }
  // Erased where it is held: the user library or another user database.
  if (auto erased = found.GetValue().repository.EraseAsset(found.GetValue().asset); !erased) {
    LogError("Failed to delete preset: %s", text.c_str());
    return false;
  }
  EventAdd();
  return true;
}

void OstrelAssetBrowserPresetManager::OpenAssetBrowser(const String&, Int32) { CallCommand(kAssetBrowserCommand, 0); }

// The preset handle is deleted on return; the material outlives it because CreateMaterial hands
// out a clone, here already converted to the active document's colours. The caller has to free it
// or insert it into a document.
BaseMaterial* OstrelAssetBrowserPresetManager::LoadPresetMaterial(const String& identifier) {
  if (identifier.IsEmpty()) return nullptr;
  const std::unique_ptr<OstrelPreset> preset(LoadPreset(identifier));
  return preset ? preset->CreateMaterial(true) : nullptr;
}
