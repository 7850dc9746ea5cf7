// A host folder root of its own for tests of presets, and built-in presets written into its
// installation's "Ostrel" asset database as the renderer's installation would ship them.
#pragma once
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "c4d.h"
#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "host_testing_app.h"
#include "maxon/assets.h"
#include "support/ScopedHostRoot.h"

namespace testsupport {

inline BaseMaterial* ColourMaterial(const char* name, const Vector& colour) {
  BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
  material->SetName(String(name));
  material->GetDataInstance()->SetVector(MATERIAL_COLOR_COLOR, colour);
  return material;
}

// The categories "Ostrel" / "Shaders" / "debug" and one plain material preset per entry in
// the built-in database "Ostrel" of the root's installation. True when everything was stored.
inline bool InstallBuiltinDebugPresets(ScopedHostRoot& root, const std::vector<std::pair<const char*, Vector>>& presets) {
  root.Tree().AddFolder("app/assets/Ostrel");
  const auto derived = maxon::GetBuiltinRepository().GetDerived();
  if (derived.empty()) return false;
  const maxon::AssetRepositoryRef& repo = derived[0];
  maxon::Id parent;
  for (const char* name : {"Ostrel", "Shaders", "debug"}) {
    const maxon::Id id(("category_builtin_" + std::string(name)).c_str());
    const auto category = repo.StoreAsset(id, maxon::ASSETTYPE_CATEGORY);
    if (!category || !category.GetValue().StoreMetaString(maxon::ASSETMETA_NAME, maxon::String(name)) ||
        !category.GetValue().StoreMetaData(maxon::ASSETMETA_CATEGORY, maxon::AssetMetaValue(parent)))
      return false;
    parent = id;
  }
  for (const auto& [name, colour] : presets) {
    BaseMaterial* material = ColourMaterial(name, colour);
    BaseDocument* document = BaseDocument::Alloc();
    const bool stored = maxon::CreateMaterialAsset(document, material, {parent, repo, repo},
                                                   maxon::Id(("material_builtin_" + std::string(name)).c_str()), maxon::String(name),
                                                   maxon::String("1.0"), {}, true)
                            .IsOk();
    BaseDocument::Free(document);
    BaseMaterial::Free(material);
    if (!stored) return false;
  }
  return true;
}

}  // namespace testsupport
