/*
 * Extends the texture asset with a link to the graph-view node that carries the texture. Setup
 * fills that link after the base set-up has cloned the shader node. SelectOwner and GetOwnerText
 * then walk from the link to the graph-view node, on to its node master and from there to the
 * owner, which is how the material is found without being stored.
 */
#include "plugin/textures/OstrelMaterialTextureAsset.h"

#include "c4d_graphview.h"
#include "plugin/shader/OstrelBaseShaderNode.h"
#include "plugin/shader/OstrelShaderNetwork.h"

OstrelMaterialTextureAsset::OstrelMaterialTextureAsset() : gvNodeLink(BaseLink::Alloc()) {}

OstrelMaterialTextureAsset::~OstrelMaterialTextureAsset() { BaseLink::Free(gvNodeLink); }

void OstrelMaterialTextureAsset::CopyTo(OstrelAsset& target) const {
  OstrelTextureAsset::CopyTo(target);
  // Valid just for a target of this class, so Clone has to be overridden here: the inherited one
  // would hand CopyTo a plain OstrelTextureAsset.
  auto& material = static_cast<OstrelMaterialTextureAsset&>(target);
  if (material.gvNodeLink) material.gvNodeLink->SetLink(gvNodeLink ? gvNodeLink->ForceGetLink() : nullptr);
}

OstrelAsset* OstrelMaterialTextureAsset::Clone() const {
  auto* copy = new OstrelMaterialTextureAsset();
  CopyTo(*copy);
  return copy;
}

void OstrelMaterialTextureAsset::Setup(const Filename& name, const OstrelShaderNode* shaderNode,
                                       const OstrelShaderParam& fileParam, const OstrelShaderParam& colorSpaceParameter,
                                       AssetScanState* state) {
  OstrelTextureAsset::Setup(name, shaderNode, fileParam, colorSpaceParameter, state);
  // The base Setup has to run first, since it creates node. The legacy test guards the cast below.
  if (!node || !node->IsValid() || !node->IsLegacyNode() || !gvNodeLink) return;
  BaseList2D* element = static_cast<const OstrelBaseShaderNode*>(node.get())->GetObject();
  BaseList2D* gvNode = nullptr;
  if (element->GetType() == ID_GV_NODE) {
    gvNode = element;
  } else if (element->IsInstanceOf(Xbase)) {
    BaseList2D* main = element->GetMain();
    if (main && main->GetType() == ID_GV_NODE) gvNode = main;
  }
  // Also runs with null: an element that is neither a graph-view node nor a shader inside one
  // clears a link left by an earlier Setup.
  gvNodeLink->SetLink(gvNode);
}

GvNode* OstrelMaterialTextureAsset::GetGvNode() const {
  BaseList2D* element = gvNodeLink ? gvNodeLink->ForceGetLink() : nullptr;
  // The type is checked again before the cast, because the link is a public member and can hold
  // another kind of element.
  return element && element->GetType() == ID_GV_NODE ? static_cast<GvNode*>(element) : nullptr;
}

BaseList2D* OstrelMaterialTextureAsset::GetOwningMaterial(GvNode* gvNode) {
  GvNodeMaster* master = gvNode ? gvNode->GetNodeMaster() : nullptr;
  // The owner comes back as a plain BaseList2D; SelectOwner tests for Mbase before it casts.
  return master ? master->GetOwner() : nullptr;
}

void OstrelMaterialTextureAsset::SelectOwner(BaseDocument* document) {
  if (!document) return;
  GvNode* gvNode = GetGvNode();
  BaseList2D* owner = GetOwningMaterial(gvNode);
  if (!owner) return;
  // The index is set before the material is activated and the events are sent, so whoever reacts
  // to them already finds the right node active.
  OstrelShaderNetwork::SetActiveGvNodeIndex(gvNode);
  if (owner->IsInstanceOf(Mbase)) document->SetActiveMaterial(static_cast<BaseMaterial*>(owner), SELECTION_NEW);
  EventAdd(1);
  SpecialEventAdd(EVMSG_MATERIALSELECTION, 0, 0);
}

String OstrelMaterialTextureAsset::GetOwnerText() const {
  GvNode* gvNode = GetGvNode();
  if (!gvNode) return String("---");
  BaseList2D* owner = GetOwningMaterial(gvNode);
  if (!owner) return String();
  return owner->GetName() + String(" | ") + gvNode->GetName();
}
