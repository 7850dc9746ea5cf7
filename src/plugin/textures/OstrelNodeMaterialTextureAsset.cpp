/*
 * Adapts the texture asset to graph nodes of node materials. File and colour-space edits open a
 * graph transaction and then call the base class's "Now" variants, which do the writing. Selecting
 * the owner works in steps: activate the material, select the graph node alone, then show its host
 * element in the attribute manager. GetMaterial is the shared gate: it returns null unless the
 * node is a valid graph node.
 */
#include "plugin/textures/OstrelNodeMaterialTextureAsset.h"

#include "c4d_attributemanager.h"
#include "c4d_basematerial.h"
#include "c4d_nodematerial.h"
#include "maxon/graphmodel_helper.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/util/logging/Logging.h"

namespace {

// Makes the node the one selected node of its graph, in a transaction of its own.
maxon::Result<void> SelectAlone(const maxon::GraphNode& node) {
  // Deselecting and selecting share one transaction. An error in either step returns before
  // Commit, so a cleared selection is not committed without the new one.
  maxon::Result<maxon::GraphTransaction> begun = node.GetGraph().BeginTransaction();
  if (!begun) return begun.GetError();
  maxon::GraphTransaction transaction = std::move(begun).GetValue();
  if (maxon::Result<void> cleared = maxon::GraphModelHelper::DeselectAll(node.GetGraph(), maxon::NODE_KIND::NODE); !cleared)
    return cleared;
  if (maxon::Result<void> selected = maxon::GraphModelHelper::SelectNode(node); !selected) return selected;
  return transaction.Commit();
}

}  // namespace

// No CopyTo override is needed, as this class adds no fields; Clone is overridden so that the copy
// keeps this class and its transactions.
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
  // The transaction object must stay alive until the end of the method, so that the parameter
  // write happens inside it. The same holds in SetColorSpace.
  const OstrelGraphTransaction transaction(node.get());
  ApplyPendingFileNow();
}

void OstrelNodeMaterialTextureAsset::SetColorSpace(const String& name) {
  const OstrelGraphTransaction transaction(node.get());
  SetColorSpaceNow(name);
}

void OstrelNodeMaterialTextureAsset::SelectOwner(BaseDocument* document) {
  // A non-null material also proves that node exists and is a graph node, which the unchecked
  // casts below depend on.
  BaseMaterial* material = document ? GetMaterial() : nullptr;
  if (!material) return;
  document->SetActiveMaterial(material, SELECTION_NEW);
  // The node editor shows the node selected, the attribute manager its parameters.
  const maxon::GraphNode& graphNode = static_cast<const OstrelGraphShaderNode*>(node.get())->GetGraphNode();
  // On failure the material is already active, but the attribute manager is left as it was and no
  // events are sent from here.
  if (const maxon::Result<void> selected = SelectAlone(graphNode); !selected) {
    LogErrorResult(selected.GetError(), "Failed to select graph node: %s", graphNode.GetPath().ToString().GetCString());
    return;
  }
  // The attribute manager needs a host element, so the graph path is translated into one. If that
  // fails the step is skipped and the events still go out.
  const maxon::Result<BaseList2D*> element = GetBaseListForNode(material, NodeSpaceIds::NODESPACE, graphNode.GetPath());
  if (element && element.GetValue())
    ActiveObjectManager_SetObject(ACTIVEOBJECTMODE_SHADER, element.GetValue(), ACTIVEOBJECTMANAGER_SETOBJECTS_OPEN, DescID());
  EventAdd(1);
  SpecialEventAdd(EVMSG_MATERIALSELECTION, 0, 0);
}

String OstrelNodeMaterialTextureAsset::GetOwnerText() const {
  BaseMaterial* material = GetMaterial();
  if (!material) return String("---");
  // node needs no test here: GetMaterial returns null without it.
  return material->GetName() + String(" | ") + node->GetName();
}
