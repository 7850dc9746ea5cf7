// Substance shaders and assets, and the Substance library's access to a document's assets.
#include "c4d_basedocument.h"
#include "c4d_registry.h"
#include "c4d_substance.h"

namespace host_registry {
Bool RegisterHostType(PluginRegistration reg);

void RegisterSubstanceTypes() {
  PluginRegistration shader;
  shader.id = Xsubstance;
  shader.type = PLUGINTYPE_SHADER;
  shader.name = String("Substance Shader");
  // This runs on a node's own container, and the captureless lambda depends on nothing outside its
  // argument.
  shader.initDefaults = [](BaseList2D* e) {
    BaseContainer* bc = e->GetDataInstance();
    bc->SetLink(SUBSTANCESHADER_ASSET, nullptr);
    bc->SetInt32(SUBSTANCESHADER_CHANNEL, 0);
  };
  RegisterHostType(std::move(shader));

  PluginRegistration asset;
  asset.id = ID_SUBSTANCE_ASSET;
  asset.type = PLUGINTYPE_HOSTELEMENT;
  asset.name = String("Substance");
  asset.initDefaults = [](BaseList2D* e) { e->SetName(String("Substance")); };
  RegisterHostType(std::move(asset));
}
}  // namespace host_registry

BaseList2D* AllocSubstanceAsset() { return BaseList2D::Alloc(ID_SUBSTANCE_ASSET); }

// Matches are appended in list order and the array is not cleared first, so earlier entries stay.
// With three assets whose active bits are on, off, on, onlySelected adds the first and third.
void GetSubstances(BaseDocument* doc, AtomArray* assets, Bool onlySelected) {
  if (!doc || !assets) return;
  for (BaseList2D* asset = GetFirstSubstance(doc); asset; asset = asset->GetNext())
    if (!onlySelected || asset->GetBit(BIT_ACTIVE)) assets->Append(asset);
}

BaseList2D* GetFirstSubstance(const BaseDocument* doc) {
  // The list head is reached through a non-const document, hence the cast; a null document gives
  // null, which also ends the loop in GetSubstances.
  return doc ? static_cast<BaseList2D*>(const_cast<BaseDocument*>(doc)->GetSubstanceListHead()->GetFirst()) : nullptr;
}

Bool InsertLastSubstance(BaseDocument* doc, BaseList2D* asset) {
  if (!doc || !asset || asset->GetType() != ID_SUBSTANCE_ASSET) return false;
  // A node can sit in one list only, so an asset that is already linked must be removed before it
  // is inserted here.
  if (asset->GetListHead() || asset->GetUp()) return false;
  doc->GetSubstanceListHead()->InsertLast(asset);
  return true;
}
