/*
 * Rebuilds a set of renderer nodes as shader nodes in a material's graph, in passes that build on
 * one another. The first pass creates the shader nodes and records them in a map from renderer
 * node to shader node. The later passes (links, roots, groups) look up both ends in that map, so a
 * node that failed to import simply drops out of them. The order matters: a connection needs both
 * of its nodes, and a group needs the nodes it is to hold.
 */
#include "plugin/translators/materials/NodeMaterialImport.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "c4d_basematerial.h"
#include "plugin/registry/ParamComponents.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelMaterialGraph.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/NodeGraphValues.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/translators/materials/RampKnotImport.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// The single gate through which the later passes reach an imported node. It gives null for a node
// that is not in the map, has another kind than a graph shader, or whose graph node is invalid, so
// callers need just one null test. The kind is checked before the cast because the cast itself
// checks nothing.
OstrelGraphShaderNode* GraphShaderOf(const ImportedShaderNodeMap& nodes, const OtNode* node) {
  const auto found = nodes.find(node);
  if (found == nodes.end() || !found->second || found->second->GetKind() != OSTREL_NODE_KIND_GRAPH) return nullptr;
  auto* shader = static_cast<OstrelGraphShaderNode*>(found->second.get());
  return shader->GetGraphNode().IsValid() ? shader : nullptr;
}

// The links into the node's parameters (and ramp knots) as connections from the sources'
// output ports.
void ImportLinks(OtNode* node, const ImportedShaderNodeMap& nodes) {
  OstrelGraphShaderNode* destination = GraphShaderOf(nodes, node);
  if (!destination) return;
  const OtNodeEntry* entry = OxNodeGetNodeEntry(node);
  OtParamIterator* params = OxNodeEntryGetParamIterator(entry);
  while (!OxParamIteratorFinished(params)) {
    const OtString name = OxParamGetName(OxParamIteratorGetNext(params));
    // Declared inside the loop so that each parameter starts without a source. If they kept the
    // values of the previous parameter, an unlinked one could inherit its link.
    OtNode* source = nullptr;
    OtString output;
    Int32 component = COMPONENT_WHOLE;
    GetLinkedOutput(node, name, source, output, component);
    OstrelGraphShaderNode* from = source ? GraphShaderOf(nodes, source) : nullptr;
    if (!from) continue;
    // A parameter named "output" has the port "_output" beside the node's output.
    const std::string port = std::string(name.c_str()) == "output" ? "_output" : name.c_str();
    OstrelShaderNetwork::ConnectGraphPorts(from->GetGraphNode(), ComposeOutputName(source, output, component).GetCString(),
                                           destination->GetGraphNode(), port.c_str());
  }
  // The iterator is owned here and must be destroyed. The loop leaves unusable links with
  // continue, so this line is still reached.
  OxParamIteratorDestroy(params);
  // Entry ids are the hash of the entry name, which lets the ramp types be told apart without
  // comparing strings. Their knot links are handled by functions of their own.
  const Int32 typeId = static_cast<Int32>(HashName(OxNodeEntryGetName(entry).c_str()));
  if (typeId == EntryIds::kRampRgb) ImportRampRgbLinks(node, destination, nodes);
  else if (typeId == EntryIds::kRampFloat) ImportRampFloatLinks(node, destination, nodes);
}

void ConnectRoot(const ImportedShaderNodeMap& nodes, const OtNode* root, Int32 rootId) {
  OstrelGraphShaderNode* shader = root ? GraphShaderOf(nodes, root) : nullptr;
  if (!shader) return;
  const maxon::GraphNode output = GetNodeOutputPort(shader->GetGraphNode());
  if (!output.IsValid()) return;
  // The connection call wants the port's name, which is the last id of the output port's path.
  const std::string port = output.GetPath().GetLastId().ToString().GetUtf8();
  OstrelShaderNetwork::ConnectGraphRoot(shader->GetGraphNode(), port.c_str(), rootId);
}

}  // namespace

void ImportNodeMaterialShaders(const std::set<OtNode*>& nodes, OtNode* surfaceRoot, OtNode* displacementRoot,
                               BaseMaterial* material, BaseDocument* /*doc*/, OstrelColorManager& colorManager,
                               Float unitScale) {
  if (!material || nodes.empty()) return;
  const OstrelMaterialGraph network = OstrelShaderNetwork::ReadMaterialGraph(material);
  if (!network.graph.IsValid()) return;
  // Stays open until the function returns, so nodes, connections, roots and groups all fall into
  // one transaction. The map below is declared later and is therefore destroyed first, while the
  // transaction still exists.
  const OstrelGraphTransaction edit(network);
  ImportedShaderNodeMap imported;
  const std::vector<OtNode*> ordered = InImportOrder(nodes);
  for (OtNode* node : ordered) {
    if (imported.count(node)) continue;
    std::unique_ptr<OstrelShaderNode> shader(ImportShaderNode(node, network, colorManager, unitScale));
    if (!shader) {
      RendererLogError("Failed to import shader %s", OxNodeGetName(node).c_str());
      continue;
    }
    imported[node] = std::move(shader);
  }
  // A separate pass, since a node may be fed by one that comes later in the order. Linking during
  // creation would miss such sources.
  for (OtNode* node : ordered) ImportLinks(node, imported);
  ConnectRoot(imported, surfaceRoot, OSTREL_ROOT_PORT_SHADER);
  ConnectRoot(imported, displacementRoot, OSTREL_ROOT_PORT_DISPLACEMENT);
  ImportNodeMaterialGroups(material, nodes, imported);
}

void ImportNodeMaterialGroups(BaseMaterial* material, const std::set<OtNode*>& nodes, const ImportedShaderNodeMap& imported) {
  if (!material) return;
  static const OtString kGroupPath("c4d.group");
  // Groups keyed by their whole path ("A", "A/B"), so that two groups of one name under
  // different parents stay two groups; every group comes before the group holding it.
  std::unordered_map<std::string, std::vector<maxon::GraphNode>> members;
  std::unordered_map<std::string, std::string> parents;
  std::vector<std::string> order;
  auto ordered = [&](const std::string& key) { return std::find(order.begin(), order.end(), key) != order.end(); };
  for (OtNode* node : InImportOrder(nodes)) {
    const OtUserParamEntry* label = OxNodeLookUpUserParameter(node, kGroupPath);
    if (!label || OxUserParamGetType(label) != OX_TYPE_STRING) continue;
    std::vector<std::string> pieces;
    SplitByChar(OxNodeGetStr(node, kGroupPath).c_str(), '/', pieces);
    if (pieces.empty()) continue;
    std::vector<std::string> keys;
    // Turns the pieces into whole paths, each built on the one before: "A/B/C" gives "A", "A/B"
    // and "A/B/C". The last key is the group that directly holds the node.
    for (const std::string& piece : pieces) keys.push_back(keys.empty() ? piece : keys.back() + "/" + piece);
    // A node that was not imported is no member: a group of it would hold nothing real.
    if (OstrelGraphShaderNode* shader = GraphShaderOf(imported, node)) members[keys.back()].push_back(shader->GetGraphNode());
    for (size_t i = keys.size(); i-- > 0;) {
      if (ordered(keys[i])) break;
      if (i == 0) {
        order.push_back(keys[i]);
        break;
      }
      order.insert(std::find(order.begin(), order.end(), keys[i - 1]), keys[i]);
      parents[keys[i]] = keys[i - 1];
    }
  }
  if (order.empty()) return;
  const std::string materialName = material->GetName().GetUtf8();
  const maxon::Result<maxon::GraphModelRef> graph = material->GetGraph(NodeSpaceIds::NODESPACE);
  if (!graph) {
    LogErrorResult(graph.GetError(), "Failed to import Group nodes in material: %s", materialName.c_str());
    return;
  }
  for (const std::string& key : order) {
    const std::vector<maxon::GraphNode>& group = members[key];
    // A path can be listed without members, for example when the nodes labelled with it were not
    // imported. No group is made for it.
    if (group.empty()) continue;
    const maxon::Result<maxon::GraphNode> made = graph.GetValue().MoveToGroup(maxon::GraphNode(), maxon::Id("group"), group);
    if (!made) {
      LogErrorResult(made.GetError(), "Failed to import Group nodes in material: %s", materialName.c_str());
      return;
    }
    if (const auto parent = parents.find(key); parent != parents.end()) members[parent->second].push_back(made.GetValue());
  }
}
