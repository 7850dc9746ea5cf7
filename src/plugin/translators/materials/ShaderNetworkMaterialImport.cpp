/*
 * Builds a shader-network material's nodes from renderer nodes in two passes: first every node is
 * made and entered in a map from renderer node to shader node, then links and roots are connected
 * through that map. A node that failed to import is missing from the map, so a connection that
 * needs it finds no graph-view node and is skipped. The map owns the wrappers and lives until the
 * import returns.
 */
#include "plugin/translators/materials/ShaderNetworkMaterialImport.h"

#include <string>

#include "c4d_basematerial.h"
#include "c4d_graphview.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/ParamComponents.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelMaterialGraph.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/translators/materials/RampKnotImport.h"
#include "plugin/translators/materials/ShaderNodeImport.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Null for a node that is not in the map, has an empty entry or is not of the graph-view kind;
// callers treat null as nothing to connect.
GvNode* GvNodeOf(const ImportedShaderNodeMap& nodes, const OtNode* node) {
  const auto found = nodes.find(node);
  if (found == nodes.end() || !found->second || found->second->GetKind() != OSTREL_NODE_KIND_GV) return nullptr;
  return static_cast<OstrelGvShaderNode*>(found->second.get())->GetGvNode();
}

// The links into the node's parameters (and ramp knots) as connections from the sources'
// graph-view nodes.
void ImportLinks(OtNode* node, const ImportedShaderNodeMap& nodes) {
  GvNode* destination = GvNodeOf(nodes, node);
  if (!destination) return;
  const OtNodeEntry* entry = OxNodeGetNodeEntry(node);
  const std::string entryName = OxNodeEntryGetName(entry).c_str();
  OtParamIterator* params = OxNodeEntryGetParamIterator(entry);
  while (!OxParamIteratorFinished(params)) {
    // Fetching the parameter also advances the iterator, so the continue below cannot stall the
    // loop.
    const OtString name = OxParamGetName(OxParamIteratorGetNext(params));
    OtNode* source = nullptr;
    OtString output;
    Int32 component = COMPONENT_WHOLE;
    GetLinkedOutput(node, name, source, output, component);
    GvNode* from = source ? GvNodeOf(nodes, source) : nullptr;
    if (!from) continue;
    // The destination port id is the hash of entry and parameter name joined by a dot, the form
    // "entry.param".
    OstrelShaderNetwork::ConnectGvNodes(from, GetOutputHostId(source, output, component), destination,
                                        ParamIdHash(entryName + "." + name.c_str()));
  }
  // Destroyed before the early return below, which most entry types take.
  OxParamIteratorDestroy(params);
  const Int32 typeId = static_cast<Int32>(HashName(entryName.c_str()));
  if (typeId != EntryIds::kRampRgb && typeId != EntryIds::kRampFloat) return;
  // A second, temporary wrapper around the same graph-view node, since the knot import takes a
  // shader node.
  OstrelGvShaderNode ramp(destination);
  if (typeId == EntryIds::kRampRgb) ImportRampRgbLinks(node, &ramp, nodes);
  else ImportRampFloatLinks(node, &ramp, nodes);
}

// Connects the node's first output port to the given root port; a null root, one that was not
// imported or one without outputs leaves the port as it is.
void ConnectRoot(const ImportedShaderNodeMap& nodes, const OtNode* root, Int32 rootPortId) {
  GvNode* node = root ? GvNodeOf(nodes, root) : nullptr;
  if (!node || node->GetOutPortCount() < 1) return;
  OstrelShaderNetwork::ConnectToGvRoot(node, node->GetOutPort(0)->GetMainID(), rootPortId);
}

}  // namespace

void ImportShaderNetworkMaterialShaders(const std::set<OtNode*>& nodes, OtNode* surfaceRoot, OtNode* displacementRoot,
                                        BaseMaterial* material, BaseDocument* /*doc*/, OstrelColorManager& colorManager,
                                        Float unitScale) {
  if (!material || nodes.empty() || !OstrelShaderNetwork::GetNodeMaster(material)) return;
  const OstrelMaterialGraph network = OstrelShaderNetwork::ReadMaterialGraph(material);
  if (!network.nodeMaster) return;
  ImportedShaderNodeMap imported;
  const std::vector<OtNode*> ordered = InImportOrder(nodes);
  for (OtNode* node : ordered) {
    if (imported.count(node)) continue;
    // On failure the wrapper is released at the end of this pass and the remaining nodes are still
    // imported.
    std::unique_ptr<OstrelShaderNode> shader(ImportShaderNode(node, network, colorManager, unitScale));
    if (!shader || shader->GetKind() != OSTREL_NODE_KIND_GV || !static_cast<OstrelGvShaderNode*>(shader.get())->GetGvNode()) {
      RendererLogError("Failed to import shader %s", OxNodeGetName(node).c_str());
      continue;
    }
    imported[node] = std::move(shader);
  }
  // Runs after all nodes exist because a link may point to a node later in the order: if A comes
  // first and reads from B, B has no graph-view node during A's turn above.
  for (OtNode* node : ordered) ImportLinks(node, imported);
  ConnectRoot(imported, surfaceRoot, OSTREL_ROOT_PORT_SHADER);
  ConnectRoot(imported, displacementRoot, OSTREL_ROOT_PORT_DISPLACEMENT);
  material->GetDataInstance()->SetBool(NODE_EDITOR_OWNER_ALIGN_REQUEST, true);
}
