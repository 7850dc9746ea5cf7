// The host's asset framework: asset databases (folders listed in the preferences), the
// repositories over them, assets with typed metadata, and the creation of material and object
// assets as scene documents. Everything lives on disk (see the README's "Assets" section), so a
// second start of the host finds what the first one stored.
#pragma once
#pragma GCC visibility push(default)
#include <memory>
#include <utility>
#include <vector>

#include "maxon/id.h"
#include "maxon/result.h"
#include "maxon/string.h"
#include "maxon/url.h"

class BaseDocument;
class BaseMaterial;
class BaseObject;

namespace maxon {

// Asset and repository types.
inline const Id ASSETTYPE_FILE("net.maxon.assettype.file");
inline const Id ASSETTYPE_CATEGORY("net.maxon.assettype.category");
inline const Id REPOSITORYTYPE_DATABASE("net.maxon.assets.repositorytype.database");

// Metadata keys and values.
inline const Id ASSETMETA_NAME("net.maxon.object.base.name");           // String, per language
inline const Id ASSETMETA_CATEGORY("net.maxon.node.category");          // Id
inline const Id ASSETMETA_SUBTYPE("net.maxon.asset.subtype");           // Id
inline const Id ASSETMETA_SUBTYPE_MATERIAL("net.maxon.asset.subtype.material");
inline const Id ASSETMETA_SUBTYPE_OBJECT("net.maxon.asset.subtype.object");
inline const Id ASSETMETA_PREVIEWURL("net.maxon.asset.previewimageurl");  // Url

// Kinds of stored metadata (the host keeps them all alike).
constexpr int ASSETMETADATA_KIND_USER = 2;
// Find mode: every version, also the assets of the base repositories.
constexpr int ASSET_FIND_MODE_ALL = 5;
// Find mode: the newest version only (FindLatestAsset looks at the base repositories too).
constexpr int ASSET_FIND_MODE_LATEST = 1;

// One entry of the host's list of asset databases.
struct AssetDatabaseStruct {
  Url _dbUrl;
  bool _active = true;
  bool _importLegacy = true;
  bool _isBuiltin = false;
};

namespace assets_detail {
struct AssetRecord;
struct Repository;
}  // namespace assets_detail

// A typed metadata value: empty, an Id, a Url or a String.
class AssetMetaValue {
public:
  enum Kind { kNone, kId, kUrl, kString };
  AssetMetaValue() = default;
  AssetMetaValue(const Id& id) : _kind(kId), _text(id.ToString()) {}
  AssetMetaValue(const Url& url) : _kind(kUrl), _text(url.GetUrl()) {}
  AssetMetaValue(const String& text) : _kind(kString), _text(text) {}
  Kind GetKind() const { return _kind; }
  const String& GetText() const { return _text; }
  // The value as an Id, Url or String; an error when it holds another kind.
  Result<Id> GetId() const;
  Result<Url> GetUrl() const;

private:
  Kind _kind = kNone;
  String _text;
};

// The host's handle on one stored asset; copies share the asset. An empty description
// answers empty values.
class AssetDescription {
public:
  AssetDescription() = default;
  explicit AssetDescription(std::shared_ptr<assets_detail::AssetRecord> record) : _record(std::move(record)) {}
  bool IsEmpty() const { return !_record; }
  std::pair<Id, String> GetIdAndVersion() const;
  Id GetTypeId() const;
  // The id of the repository that holds the asset.
  Id GetRepositoryId() const;
  // "asset:///<asset id>", stable for the asset's life; resolved by ResolveUrl.
  Url GetUrl() const;
  // The name stored for the language (empty: the default language), else the one of the
  // default language, else the English ("en-US") one, else the fallback.
  String GetMetaString(const Id& key, const String& language = String(), const String& fallback = String()) const;
  // The metadata under key; an empty value when the asset has none.
  Result<AssetMetaValue> GetMetaData(const Id& key) const;
  // Store metadata and write the asset's record again.
  Result<void> StoreMetaString(const Id& key, const String& value, const String& language = String()) const;
  Result<void> StoreMetaData(const Id& key, const AssetMetaValue& value, int kind = ASSETMETADATA_KIND_USER) const;

  const assets_detail::AssetRecord* Record() const { return _record.get(); }

private:
  std::shared_ptr<assets_detail::AssetRecord> _record;
};

// A category asset before it is stored: AssetRepositoryRef::StoreAsset puts it into a repository.
class CategoryAsset {
public:
  Id GetTypeId() const { return ASSETTYPE_CATEGORY; }
};

class CategoryAssetInterface {
public:
  static Result<CategoryAsset> Create();
  // Files the stored asset under the category (its "net.maxon.node.category" metadata).
  static Result<void> SetAssetCategory(const AssetDescription& asset, const Id& category);
};

// A repository: a database folder with its base repositories, or the built-in repository whose
// derived repositories are the database folders of the installation's "assets" folder.
class AssetRepositoryRef {
public:
  AssetRepositoryRef() = default;
  explicit AssetRepositoryRef(std::shared_ptr<assets_detail::Repository> repository) : _repository(std::move(repository)) {}
  bool IsEmpty() const { return !_repository; }
  Id GetId() const;
  Result<String> GetRepositoryName(const String& language = String()) const;
  // The repositories derived from this one (the built-in repository's database folders).
  std::vector<AssetRepositoryRef> GetDerived() const;
  // Every asset of the type (and id and version when given) of this repository and, with
  // ASSET_FIND_MODE_ALL, of its bases. Broken records are named on the console and skipped.
  // An empty repository reference fails with the null-reference error.
  Result<std::vector<AssetDescription>> FindAssets(const Id& type, const Id& id, const String& version, int findMode) const;
  // The newest version of the asset of the type and id (only that version when one is given),
  // looked for in this repository and its bases; an empty description when none has it. An
  // empty repository reference fails with the null-reference error.
  Result<AssetDescription> FindLatestAsset(const Id& type, const Id& id, const String& version, int findMode) const;
  // A new asset of the type under id, stored in this repository's folder.
  Result<AssetDescription> StoreAsset(const Id& id, const Id& type) const;
  Result<AssetDescription> StoreAsset(const Id& id, const CategoryAsset& asset) const;
  // Erases an asset this repository holds; an error for any other.
  Result<void> EraseAsset(const AssetDescription& asset) const;

  const assets_detail::Repository* Impl() const { return _repository.get(); }
  const std::shared_ptr<assets_detail::Repository>& Shared() const { return _repository; }

private:
  std::shared_ptr<assets_detail::Repository> _repository;
};

// Blocks until the asset databases are loaded; fails when the host could not load them.
Result<void> WaitForDatabaseLoading();
// The list of asset databases, kept in the preferences folder (read at start, written on
// every set).
Result<std::vector<AssetDatabaseStruct>> GetDatabases();
Result<void> SetDatabases(const std::vector<AssetDatabaseStruct>& databases);

// The repository the host mounted for a database folder; empty when none. Active databases
// whose repository was created once are mounted again with their stored ids.
AssetRepositoryRef FindRepository(const Url& databaseUrl);
// Creates (or replaces) the repository of a database folder and remembers its id.
Result<AssetRepositoryRef> CreateRepositoryFromUrl(const Id& id, const Id& type, const std::vector<AssetRepositoryRef>& bases,
                                                   const Url& databaseUrl, bool writable, bool derivedInPrefs, bool tempRepository);
// The host's built-in repository.
AssetRepositoryRef GetBuiltinRepository();
// The repository of the user's preferences ("assets/userprefs" of the preferences folder),
// over the built-in one; the folder is made when missing.
AssetRepositoryRef GetUserPrefsRepository();

// A fresh unique id "<prefix>_<hex>".
Result<Id> MakeUuid(const String& prefix, bool compact = false);

// Where a new asset goes.
struct StoreAssetStruct {
  Id _category;
  AssetRepositoryRef _repository;
  AssetRepositoryRef _lookupRepository;
};

// Writes the material (with its shaders) or the object (with its children) as a scene document,
// the asset's file, with a preview image; sets the name, category, subtype and preview URL.
Result<AssetDescription> CreateMaterialAsset(BaseDocument* document, BaseMaterial* material, const StoreAssetStruct& target,
                                             const Id& assetId, const String& name, const String& version,
                                             const std::vector<std::pair<Id, AssetMetaValue>>& metadata, bool addToRecent);
Result<AssetDescription> CreateObjectAsset(BaseObject* object, BaseDocument* document, const StoreAssetStruct& target,
                                           const Id& assetId, const String& name, const String& version,
                                           const std::vector<std::pair<Id, AssetMetaValue>>& metadata, bool addToRecent);

}  // namespace maxon
#pragma GCC visibility pop
