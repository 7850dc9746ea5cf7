// A material preset applied to a shader-network material: the target's whole network is
// replaced by a copy of the preset's.
#include <memory>
#include <set>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_graphview.h"
#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "plugin/shader/OstrelGvShaderNetwork.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

struct MaterialFree {
  void operator()(BaseMaterial* material) const { BaseMaterial::Free(material); }
};

// Whether the pasted copies hold all of the snapshot: every node, every connection between
// its nodes and every connection into the root.
bool PastedWhole(GvNodeMaster* master, const OstrelGvShaderNetwork& snapshot, const std::vector<GvNode*>& pasted) {
  if (pasted.size() != snapshot.nodes.size()) return false;
  const std::set<GvNode*> copies(pasted.begin(), pasted.end());
  OstrelGvShaderNetwork now;
  now.Read(master);
  size_t connections = 0, rootConnections = 0;
  for (const OstrelGvConnection& c : now.connections) connections += copies.count(c.source) && copies.count(c.destination);
  for (const OstrelGvConnection& c : now.rootConnections) rootConnections += copies.count(c.source);
  return connections == snapshot.connections.size() && rootConnections == snapshot.rootConnections.size();
}

}  // namespace

Bool OstrelAssetBrowserPresetManager::ApplyMaterialPreset(BaseMaterial* target, const String& identifier) {
  if (!target) return false;
  const std::unique_ptr<BaseMaterial, MaterialFree> preset(LoadPresetMaterial(identifier));
  if (!preset || preset->GetType() != kOstrelShaderNetworkMaterialId || target->GetType() != kOstrelShaderNetworkMaterialId) return false;
  GvNodeMaster* source = OstrelShaderNetwork::GetNodeMaster(preset.get());
  GvNodeMaster* master = OstrelShaderNetwork::GetNodeMaster(target);
  if (!source || !master) return false;
  OstrelGvShaderNetwork snapshot, previous;
  snapshot.Read(source);
  previous.Read(master);
  // The top-level nodes: removing one removes what it holds.
  std::vector<GvNode*> old;
  for (GvNode* node = master->GetRoot()->GetDown(); node; node = node->GetNext()) old.push_back(node);

  BaseDocument* doc = target->GetDocument();
  if (doc) {
    doc->StartUndo();
    doc->AddUndo(UNDOTYPE_CHANGE, target);
  }
  // The copy goes in beside the old network, which is removed only once the copy is whole:
  // a paste that fails leaves the target as it was.
  std::vector<GvNode*> pasted;
  OstrelShaderNetwork::PasteGvNodes(master, snapshot, false, 0, 0, pasted);
  const bool whole = PastedWhole(master, snapshot, pasted);
  if (whole) {
    for (GvNode* node : old) OstrelShaderNetwork::RemoveGvNode(node);
  } else {
    for (GvNode* node : pasted) OstrelShaderNetwork::RemoveGvNode(node);
    for (const OstrelGvConnection& c : previous.rootConnections)
      OstrelShaderNetwork::ConnectToGvRoot(c.source, c.sourcePortId, c.destinationPortId);
  }
  if (doc) doc->EndUndo();
  return whole;
}
