// Node-material graph access: reading a material's graph, node lookups and creation,
// material-wide refresh, value swaps and the observer's reactions.
#include <cmath>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_hosttypes.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/NodeGraphValues.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/util/logging/Logging.h"

namespace {

// Connects the plug-in to the node graphs that materials hold for its node space. The graph
// lookups ask a material for that graph and hand back an empty or invalid value when there is
// none, so callers test the result instead of catching errors. Node creation, selection and solo
// lookups build on the same graph request. The parameter helpers work on single nodes: they swap
// two values or copy one value to others after an edit. UpdateAllMaterials walks a document and
// refreshes the chosen kinds of material.
std::string NameOf(const BaseList2D* element) { return element ? element->GetName().GetUtf8() : std::string(); }

}  // namespace

// Fills up to two handles: the node graph for a node-based material and the node master for the
// plug-in's own material type. A null material, or a graph that can't be read, gives an empty
// result.
OstrelMaterialGraph OstrelShaderNetwork::ReadMaterialGraph(BaseMaterial* material) {
  OstrelMaterialGraph network;
  if (!material) return network;
  // The graph is requested only here, behind this test, so a material without nodes logs no error.
  if (material->IsNodeBased()) {
    maxon::Result<maxon::GraphModelRef> graph = material->GetGraph(NodeSpaceIds::NODESPACE);
    if (!graph) {
      LogErrorResult(graph.GetError(), "Failed to read Ostrel graph of material: %s", NameOf(material).c_str());
      return network;
    }
    network.graph = graph.GetValue();
  }
  if (material->GetType() == kOstrelShaderNetworkMaterialId) network.nodeMaster = GetNodeMaster(material);
  return network;
}

// Unlike ReadMaterialGraph this doesn't test for a node-based material first, so a material whose
// graph request fails costs an error line and yields an invalid reference.
maxon::GraphModelRef OstrelShaderNetwork::GetMaterialGraph(const BaseMaterial* material) {
  if (!material) return maxon::GraphModelRef();
  maxon::Result<maxon::GraphModelRef> graph = material->GetGraph(NodeSpaceIds::NODESPACE);
  if (!graph) {
    LogErrorResult(graph.GetError(), "Failed to read Ostrel graph of material: %s", NameOf(material).c_str());
    return maxon::GraphModelRef();
  }
  return graph.GetValue();
}

maxon::GraphNode OstrelShaderNetwork::FindMaterialGraphNode(const BaseMaterial* material, const maxon::NodePath& nodePath) {
  // An empty path is turned away before the graph is requested. A failed request further down
  // gives an invalid node without a log line.
  if (!IsOstrelNodeMaterial(material) || nodePath.GetCount() <= 0) return maxon::GraphNode();
  maxon::Result<maxon::GraphModelRef> graph = material->GetGraph(NodeSpaceIds::NODESPACE);
  return graph ? graph.GetValue().GetNode(nodePath) : maxon::GraphNode();
}

// The entry name yields two ids: assetId selects the kind of node to make, childId names the new
// child within the graph. The caller gets an invalid node on failure and has to test for it.
maxon::GraphNode OstrelShaderNetwork::AddGraphShaderNode(const maxon::GraphModelRef& graph, const std::string& entryName) {
  if (!graph.IsValid()) return maxon::GraphNode();
  const maxon::Id assetId = ShaderNodeId(entryName);
  const maxon::Id childId = ToHostId(entryName);
  if (childId.IsEmpty()) {
    LogError("Failed to create shader node: %s", assetId.GetCString());
    return maxon::GraphNode();
  }
  maxon::Result<maxon::GraphNode> node = graph.AddChild(childId, assetId);
  if (!node) {
    LogErrorResult(node.GetError(), "Failed to create shader node: %s", assetId.GetCString());
    return maxon::GraphNode();
  }
  return node.GetValue();
}

maxon::GraphNode OstrelShaderNetwork::CreateGraphShaderNodeInMaterial(BaseMaterial* material, const std::string& entryName) {
  // A failed graph lookup needs no check here, because AddGraphShaderNode rejects an invalid
  // graph.
  return AddGraphShaderNode(GetMaterialGraph(material), entryName);
}

void SwapGraphPortValues(const maxon::GraphNode& node, const maxon::Id& portA, const maxon::Id& portB) {
  if (!node.IsValid()) return;
  const std::string nodeText = maxon::NodeToString(node).GetUtf8();
  // Both values are read before either port is written; otherwise the first write would destroy
  // the value that the second one needs. An error at any step is logged and ends the swap.
  const maxon::Result<maxon::Data> valueA = GetPortValue(node, portA);
  if (!valueA) return LogErrorResult(valueA.GetError(), "Failed to read value of %s.%s", nodeText.c_str(), portA.GetCString());
  const maxon::Result<maxon::Data> valueB = GetPortValue(node, portB);
  if (!valueB) return LogErrorResult(valueB.GetError(), "Failed to read value of %s.%s", nodeText.c_str(), portB.GetCString());
  if (const maxon::Result<void> set = SetGraphPortValue(node, portA, valueB.GetValue()); !set)
    return LogErrorResult(set.GetError(), "Failed to set value of %s.%s", nodeText.c_str(), portA.GetCString());
  if (const maxon::Result<void> set = SetGraphPortValue(node, portB, valueA.GetValue()); !set)
    LogErrorResult(set.GetError(), "Failed to set value of %s.%s", nodeText.c_str(), portB.GetCString());
}

// Graph-view nodes address a parameter by its numeric id, graph nodes by its name, so the node's
// kind decides which half of the parameter is used. Other kinds are left alone.
void OstrelShaderNetwork::SwapParameterValues(OstrelShaderNode* node, const OstrelShaderParam& paramA,
                                              const OstrelShaderParam& paramB) {
  if (!node) return;
  if (node->GetKind() == OSTREL_NODE_KIND_GV)
    return SwapGvNodeValues(static_cast<OstrelGvShaderNode*>(node)->GetGvNode(), paramA.id, paramB.id);
  if (node->GetKind() == OSTREL_NODE_KIND_GRAPH)
    SwapGraphPortValues(static_cast<OstrelGraphShaderNode*>(node)->GetGraphNode(), paramA.name, paramB.name);
}

void OstrelShaderNetwork::UpdateAllMaterials(BaseDocument* doc, bool legacy, bool nodeMaterials) {
  if (!doc) return;
  for (BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext()) {
    // The two flags choose independently: legacy covers the plug-in's own material type,
    // nodeMaterials covers materials that carry its node space. With both false the walk changes
    // nothing.
    const bool touch = (legacy && material->GetType() == kOstrelShaderNetworkMaterialId) ||
                       (nodeMaterials && IsOstrelNodeMaterial(material));
    if (!touch) continue;
    // The dirty mark is set before Update, so the material already counts as changed when its
    // preview is recalculated.
    material->SetDirty(DIRTYFLAGS_CHILDREN);
    material->Update(true, true);
  }
}

// Keeps the components of a vector equal while the uniform switch is on. It acts on an edit of the
// vector or of the switch itself; other parameters are ignored.
void SyncVector2Components(OstrelShaderNode* node, const OstrelShaderParam& changed, const OstrelShaderParam& vectorParam,
                           const OstrelShaderParam& uniformParam, bool twoComponents) {
  if (!node) return;
  const bool vectorChanged = changed == vectorParam;
  if (!vectorChanged && !(changed == uniformParam)) return;
  if (!node->GetBool(uniformParam)) return;
  if (twoComponents) {
    const Vector2d v = node->GetVector2(vectorParam);
    node->SetVector2(vectorParam, Vector2d{v.x, v.x});
    return;
  }
  const Vector v = node->GetVector(vectorParam);
  // Turning the switch on takes x. For an edited vector, (0.5, 0.5, 0.8) gives 0.8 because x
  // equals y, (0.5, 0.8, 0.5) gives 0.8 because x equals z, and (0.8, 0.5, 0.5) falls through to
  // x, again 0.8.
  Float value = v.x;
  // After an edit of one component, the one that differs from the other two is the new value.
  if (vectorChanged) value = v.x == v.y ? v.z : (v.x == v.z ? v.y : v.x);
  node->SetVector(vectorParam, Vector(value, value, value));
}

// With the link on, an edit of either parameter is copied to the other one. The early return for
// an unlinked pair leaves both values independent.
void SyncLinkedParameters(OstrelShaderNode* node, const OstrelShaderParam& changed, const OstrelShaderParam& paramA,
                          const OstrelShaderParam& paramB, const OstrelShaderParam& linkParam) {
  if (!node) return;
  if (changed == paramA || changed == paramB) {
    if (!node->GetBool(linkParam)) return;
    if (changed == paramA) node->SetFloat(paramB, node->GetFloat(paramA));
    else node->SetFloat(paramA, node->GetFloat(paramB));
    return;
  }
  // Switching the link on lets paramA win: with A at 0.2 and B at 0.7, both end at 0.2.
  if (changed == linkParam && node->GetBool(linkParam)) node->SetFloat(paramB, node->GetFloat(paramA));
}

BaseList2D* OstrelShaderNetwork::GetLegacyDisplacementShader(BaseMaterial* material, BaseDocument* doc) {
  if (!material) return nullptr;
  // Only the standard material has the displacement channel read below. Other types are asked
  // through a request, and the link is read from the answer the request carries back.
  if (material->GetType() != Mmaterial) {
    OstrelRequest request(OSTREL_REQUEST_DISPLACEMENT_NODE);
    request.Send(material);
    return request.Data().GetLink(OSTREL_REQUEST_ANSWER1, material->GetDocument());
  }
  if (material->IsNodeBased()) return nullptr;
  // A shader may still be linked while its channel is off, so the channel state is tested before
  // the link is returned.
  if (!static_cast<Material*>(material)->GetChannelState(CHANNEL_DISPLACEMENT)) return nullptr;
  return material->GetDataInstance()->GetLink(MATERIAL_DISPLACEMENT_SHADER, doc);
}

// A default-constructed error means success, also for a material without the plug-in's node space.
// Nodes are appended, so entries already in the list stay.
maxon::Error OstrelShaderNetwork::GetSelectedGraphNodes(const BaseMaterial* material, std::vector<maxon::GraphNode>& list) {
  if (!IsOstrelNodeMaterial(material)) return maxon::Error();
  const maxon::Result<maxon::GraphModelRef> graph = material->GetGraph(NodeSpaceIds::NODESPACE);
  if (!graph) return graph.GetError();
  const maxon::Result<void> selected = maxon::GraphModelHelper::GetSelectedNodes(
      graph.GetValue(), maxon::NODE_KIND::NODE, [&list](const maxon::GraphNode& node) {
        list.push_back(node);
        return true;
      });
  return selected ? maxon::Error() : selected.GetError();
}

maxon::Error OstrelShaderNetwork::CollectSelectedGraphShaders(BaseMaterial* material, std::vector<OstrelShaderNode*>& list) {
  std::vector<maxon::GraphNode> nodes;
  if (maxon::Error error = GetSelectedGraphNodes(material, nodes)) return error;
  // Each wrapper is allocated with new and handed over as a raw pointer. Nothing here deletes
  // them, so the holder of the list has to.
  for (const maxon::GraphNode& node : nodes) list.push_back(new OstrelGraphShaderNode(node));
  return maxon::Error();
}

maxon::Result<maxon::NodePath> OstrelShaderNetwork::GetMaterialSoloNodePath(const BaseMaterial* material) {
  // No material counts as no solo node: the result is a valid, empty path and not an error.
  if (!material) return maxon::NodePath();
  return material->GetSoloNodePath(NodeSpaceIds::NODESPACE);
}
