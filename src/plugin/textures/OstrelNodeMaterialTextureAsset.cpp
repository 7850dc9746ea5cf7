#include "plugin/textures/OstrelNodeMaterialTextureAsset.h"

#include "c4d_basematerial.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"

namespace {

constexpr Int32 kMaterialManagerUpdate = -1009;

}  // namespace

OstrelAsset* OstrelNodeMaterialTextureAsset::Clone() const {
  auto* copy = new OstrelNodeMaterialTextureAsset();
  CopyTo(*copy);
  return copy;
}

BaseMaterial* OstrelNodeMaterialTextureAsset::GetMaterial() const {
  if (!node || !node->IsValid() || node->GetKind() != OSTREL_NODE_KIND_GRAPH) return nullptr;
  return static_cast<const OstrelGraphShaderNode*>(node.get())->GetMaterial();
}

void OstrelNodeMaterialTextureAsset::ApplyPendingFile() {
  const OstrelGraphTransaction transaction(node.get());
  ApplyPendingFileNow();
}

void OstrelNodeMaterialTextureAsset::SetColorSpace(const String& name) {
  const OstrelGraphTransaction transaction(node.get());
  SetColorSpaceNow(name);
}

void OstrelNodeMaterialTextureAsset::SelectOwner(BaseDocument* document) {
  BaseMaterial* material = document ? GetMaterial() : nullptr;
  if (!material) return;
  document->SetActiveMaterial(material, SELECTION_NEW);
  EventAdd(1);
  SpecialEventAdd(kMaterialManagerUpdate, 0, 0);
}

String OstrelNodeMaterialTextureAsset::GetOwnerText() const {
  BaseMaterial* material = GetMaterial();
  if (!material) return String("---");
  return material->GetName() + String(" | ") + node->GetName();
}
