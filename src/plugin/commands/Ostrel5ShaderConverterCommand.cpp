/*
 * Walks the materials and their nodes, looks up an upgrade function by each node's type and runs
 * it on the node. Nodes without a table row are left untouched.
 */
#include "plugin/commands/Ostrel5ShaderConverterCommand.h"

#include <vector>

#include "c4d_graphview.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/conversion/LegacyShaderUpgrades.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

struct UpgradeRow {
  Int32 typeId;
  void (*upgrade)(GvNode*);
};

const UpgradeRow kUpgrades[] = {
    {EntryIds::kVolumeCollector, UpgradeStandardVolumeShader},
    {EntryIds::kStandard, UpgradeStandardSurfaceShader},
    {EntryIds::kHair, UpgradeStandardHairShader},
    {EntryIds::kSkin, UpgradeSkinShader},
};

// Null for nodes that are not renderer shader nodes and for types without a row. The operator test
// comes first because id 200 is read as a shader type only on shader nodes.
void (*UpgradeOf(GvNode* node))(GvNode*) {
  if (node->GetOperatorID() != kOstrelShaderNodeId) return nullptr;
  const Int32 typeId = node->GetOpContainerInstance()->GetInt32(200);
  for (const UpgradeRow& row : kUpgrades)
    if (row.typeId == typeId) return row.upgrade;
  return nullptr;
}

}  // namespace

Bool Ostrel5ShaderConverterCommand::Execute(BaseDocument* doc, GeDialog*) {
  if (!doc) return true;
  doc->StartUndo();
  for (BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext()) {
    std::vector<GvNode*> nodes;
    OstrelShaderNetwork::GetGvNodes(material, nodes);
    // Per material: with three nodes of which two are upgraded, the undo entry is made once,
    // before the first change.
    bool recorded = false;
    for (GvNode* node : nodes) {
      const auto upgrade = UpgradeOf(node);
      if (!upgrade) continue;
      if (!recorded) doc->AddUndo(UNDOTYPE_CHANGE, material);  // so that the step can restore the network
      recorded = true;
      upgrade(node);
    }
  }
  doc->EndUndo();
  EventAdd();
  return true;
}
