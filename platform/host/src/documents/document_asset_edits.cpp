// Elements saved as assets and assets dragged into a document (the asset browser's two drags).
#include "document_asset_edits_internal.h"

#include <vector>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_documentload.h"
#include "hostapp/element_document.h"
#include "maxon/assets.h"
#include "maxon/datadescriptiondefinition.h"

namespace hostapp {
namespace {

// The repositories the asset browser shows, in its order.
std::vector<maxon::AssetRepositoryRef> ShownRepositories() {
  std::vector<maxon::AssetRepositoryRef> repositories = maxon::GetBuiltinRepository().GetDerived();
  repositories.push_back(maxon::GetUserPrefsRepository());
  // If the databases cannot be listed, the search goes on with the built-in and preferences
  // repositories.
  if (maxon::Result<std::vector<maxon::AssetDatabaseStruct>> databases = maxon::GetDatabases(); databases)
    for (const maxon::AssetDatabaseStruct& database : databases.GetValue())
      if (database._active) repositories.push_back(maxon::FindRepository(database._dbUrl));
  return repositories;
}

// The newest version of the first file asset of that name the repositories hold.
maxon::AssetDescription NamedAsset(const std::string& name) {
  const maxon::String language = maxon::GetCurrentLanguage().identifier.ToString();
  for (const maxon::AssetRepositoryRef& repository : ShownRepositories()) {
    if (repository.IsEmpty()) continue;
    maxon::Result<std::vector<maxon::AssetDescription>> found =
        repository.FindAssets(maxon::ASSETTYPE_FILE, maxon::Id(), maxon::String(), 0);
    // A repository whose search fails is passed over, so a later one can still supply the asset.
    if (!found) continue;
    for (const maxon::AssetDescription& version : found.GetValue()) {
      const maxon::Id id = version.GetIdAndVersion().first;
      // The id is handed in as the fallback for an asset without a name in the current language.
      // The comparison is exact, including case.
      if (version.GetMetaString(maxon::ASSETMETA_NAME, language, String(id.ToString())).GetUtf8() != name) continue;
      // The match may be any version of the asset, so the newest with the same id is asked for; if
      // that fails, the matched version serves. Either way the first match ends the search.
      maxon::Result<maxon::AssetDescription> latest =
          repository.FindLatestAsset(maxon::ASSETTYPE_FILE, id, maxon::String(), maxon::ASSET_FIND_MODE_LATEST);
      return latest && !latest.GetValue().IsEmpty() ? latest.GetValue() : version;
    }
  }
  return maxon::AssetDescription();
}

}  // namespace

// The element must be a material or an object: whatever is not an Mbase is cast to BaseObject
// without a further check.
std::string StoreElementAsset(BaseDocument* doc, BaseList2D* element, const std::string& name) {
  const maxon::AssetRepositoryRef repository = maxon::GetUserPrefsRepository();
  // Each call makes a new id, so saving twice under one name gives two assets, not two versions of
  // one.
  maxon::Result<maxon::Id> id = maxon::MakeUuid(maxon::String(element->IsInstanceOf(Mbase) ? "material" : "object"));
  if (!id) return id.GetError().GetMessage().GetUtf8();
  const maxon::StoreAssetStruct target{maxon::Id(), repository, repository};
  maxon::Result<maxon::AssetDescription> stored =
      element->IsInstanceOf(Mbase)
          ? maxon::CreateMaterialAsset(doc, static_cast<BaseMaterial*>(element), target, id.GetValue(), maxon::String(name),
                                       maxon::String("1.0"), {}, true)
          : maxon::CreateObjectAsset(static_cast<BaseObject*>(element), doc, target, id.GetValue(), maxon::String(name),
                                     maxon::String("1.0"), {}, true);
  if (!stored) return stored.GetError().GetMessage().GetUtf8();
  return std::string();
}

// Everything that can fail comes before the first insertion, so a returned reason means the
// document is unchanged.
std::string DropAsset(BaseDocument* doc, const std::string& name) {
  const maxon::AssetDescription asset = NamedAsset(name);
  if (asset.IsEmpty()) return "the asset browser shows no asset \"" + name + "\"";
  const std::string url = asset.GetUrl().GetUrl().GetUtf8();
  if (ResolveAssetDocument(url).empty()) return "the asset \"" + name + "\" has no document (" + url + ")";
  maxon::String reason;
  BaseDocument* loaded = LoadDocument(Filename(String(url)), SCENEFILTER_OBJECTS | SCENEFILTER_MATERIALS, nullptr, &reason);
  if (!loaded) return "the asset \"" + name + "\" could not be loaded: " + reason.GetUtf8();
  // The elements move over whole, so that the links among them (a texture tag's material) hold.
  BaseMaterial* lastMaterial = doc->GetFirstMaterial();
  while (lastMaterial && lastMaterial->GetNext()) lastMaterial = lastMaterial->GetNext();
  // Remove shortens the source list, which ends the loop. Moving lastMaterial along keeps the
  // order: M1 followed by A and B gives M1, A, B, whereas inserting after M1 each time would give
  // M1, B, A.
  while (BaseMaterial* material = loaded->GetFirstMaterial()) {
    material->Remove();
    doc->InsertMaterial(material, lastMaterial);
    // Recorded after the insertion, since UNDOTYPE_NEWOBJ stands for an element that is already in
    // the document.
    doc->AddUndo(UNDOTYPE_NEWOBJ, material);
    lastMaterial = material;
  }
  BaseObject* lastObject = doc->GetFirstObject();
  while (lastObject && lastObject->GetNext()) lastObject = lastObject->GetNext();
  // Only top-level objects are taken; their children come along with them. If the document had no
  // objects, lastObject starts as null and the first one goes to the head of the list.
  while (BaseObject* object = loaded->GetFirstObject()) {
    object->Remove();
    doc->InsertObject(object, nullptr, lastObject);
    doc->AddUndo(UNDOTYPE_NEWOBJ, object);
    lastObject = object;
  }
  // The moved elements belong to doc by now, so this frees only what stayed behind, such as the
  // loaded document's render settings.
  BaseDocument::Free(loaded);
  return std::string();
}

}  // namespace hostapp
