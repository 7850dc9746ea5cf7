// Root shader classification of materials of either network kind, and reference shaders:
// what they stand for, what they feed and who refers to a material.
#include <algorithm>
#include <memory>
#include <set>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_graphview.h"
#include "c4d_hosttypes.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/C4DShaderTable.h"
#include "plugin/shader/OstrelGraphShaderNetwork.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderEntryLookup.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/graph/NodeGraphPorts.h"
#include "plugin/shader/graph/NodeGraphTypes.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/util/core/OxValueTypes.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/ValueConversions.h"

namespace {

// The reference node's link to the referenced material.
const OstrelShaderParam& kReferenceParam = ShaderParamTable::reference::REF;

// The materials whose references are being followed on this thread. A chain of references
// that comes back to one of them is a cycle: it gets the neutral answer and one error line.
thread_local std::vector<const BaseList2D*> followedMaterials;

// Keeps a material on the list for as long as its references are followed, early returns included.
// The destructor removes the last entry, whichever it is, so scopes must end in reverse order of
// their creation; a copy would remove a second entry, hence no copying.
class FollowScope {
public:
  explicit FollowScope(const BaseList2D* material) { followedMaterials.push_back(material); }
  ~FollowScope() { followedMaterials.pop_back(); }
  FollowScope(const FollowScope&) = delete;
  FollowScope& operator=(const FollowScope&) = delete;
};

// Has to be asked before a FollowScope for the same material is opened, or the material would find
// itself. A hit also writes the error line, so ask once per step.
bool IsCycle(const BaseList2D* material) {
  if (std::find(followedMaterials.begin(), followedMaterials.end(), material) == followedMaterials.end()) return false;
  LogError("Material references itself through other materials: %s", material->GetName().GetUtf8().c_str());
  return true;
}

bool IsNodeStandardMaterial(const BaseList2D* element) {
  // The order matters: the type test protects the cast, and the null test protects both.
  return element && element->GetType() == Mmaterial && static_cast<const BaseMaterial*>(element)->IsNodeBased();
}

// Any port other than the displacement one leads to the shader root, including ports with unknown
// names.
Int32 RootForPort(const maxon::Id& port) {
  return port == NodeSpaceIds::DISPLACEMENT ? OSTREL_ROOT_PORT_DISPLACEMENT : OSTREL_ROOT_PORT_SHADER;
}

// The type is read from the text of the path, so a node can be classified without opening it in
// the graph.
Int32 TypeIdOfPath(const maxon::NodePath& path) { return ParamIdOfPortId(path.ToString()); }

}  // namespace

// ---- classification

Int32 OstrelGraphShaderNetwork::ReadReferenceContext(const maxon::NodePath& path, const maxon::Id& portId,
                                                     Int32 mask) const {
  // Three sources are tried in turn: a reference node answers with the flags of its material, a
  // known type with its table entry, and the rest is looked up by name among the C4D shaders. The
  // mask is passed on to references; flags from the tables come back unmasked and
  // FindUpstreamShaderFlags applies it.
  const Int32 typeId = TypeIdOfPath(path);
  if (typeId == EntryIds::kReference) {
    const OstrelGraphShaderNode node(FindNode(path));
    const maxon::Result<Int32> flags = OstrelShaderNetwork::ReadReferencedRootShaderFlags(&node, portId, mask);
    // A failed read counts as unclassified, so one broken reference does not stop the walk that
    // asked.
    if (!flags) {
      LogError("Failed to read context of reference shader: %s", ToStdString(path).c_str());
      return 0;
    }
    return flags.GetValue();
  }
  if (const auto entry = FindShaderEntry(typeId)) return entry->classification;
  // A C4D shader found by its bare name counts as a texture whatever its own table row says; a
  // name found nowhere gives 0.
  const std::string bareName = PortIdParamName(path.ToString());
  return OstrelShaderNetwork::FindC4DShaderEntryByName(String(bareName.c_str())) ? SHADER_CLASS_TEXTURE : 0;
}

Int32 OstrelGraphShaderNetwork::FindUpstreamShaderFlags(const maxon::NodePath& startPath, const maxon::Id& portId,
                                                        Int32 mask) const {
  // Breadth-first through generic shaders; a node queued once is not queued again, so a
  // connection cycle ends the walk.
  std::vector<maxon::NodePath> queue{startPath};
  std::set<maxon::NodePath> queued{startPath};
  // Runs by index because the vector grows inside the loop: an iterator or a reference to the
  // current path could dangle after push_back.
  for (size_t front = 0; front < queue.size(); ++front) {
    Int32 flags = ReadReferenceContext(queue[front], portId, mask);
    if (mask != 0) flags &= ~mask;
    // Goes on upstream for 0 as well as for a purely generic shader, so an unknown node is passed
    // through to its inputs. As soon as another bit is present the flags are returned whole, the
    // generic bit included.
    if (flags & ~SHADER_CLASS_GENERIC) return flags;
    for (const OstrelGConnection& connection : connections)
      if (connection.targetNode == queue[front] && queued.insert(connection.sourceNode).second)
        queue.push_back(connection.sourceNode);
  }
  return 0;
}

Int32 OstrelGraphShaderNetwork::GetRootShaderFlags(Int32 rootId, Int32 mask) const {
  const OstrelGConnection root = GetRootConnection(rootId);
  // A root port with no complete connection has no shader to classify.
  if (root.sourceNode.IsEmpty() || root.sourcePort.IsEmpty() || root.targetNode.IsEmpty()) return 0;
  // The source port goes along because, if the source is a reference node, it decides which root
  // of the referenced material is read.
  return FindUpstreamShaderFlags(root.sourceNode, root.sourcePort, mask);
}

maxon::Result<Int32> OstrelShaderNetwork::ReadReferencedRootShaderFlags(const OstrelShaderNode* referenceNode,
                                                                         const maxon::Id& portId, Int32 mask) {
  // A missing node, an empty link and a material of neither kind all give 0 without an error;
  // errors are kept for a referenced material that could not be read.
  if (!referenceNode || !referenceNode->IsValid()) return 0;
  const Int32 root = RootForPort(portId);
  BaseList2D* referenced = referenceNode->GetLink(kReferenceParam);
  if (!referenced) return 0;
  if (IsNodeStandardMaterial(referenced)) {
    // Closes the loop GetRootShaderFlags, FindUpstreamShaderFlags, ReadReferenceContext and back
    // to here: if A refers to B and B to A, the second arrival at a material still being followed
    // gives 0 instead of recursing on.
    if (IsCycle(referenced)) return 0;
    FollowScope follow(referenced);
    OstrelGraphShaderNetwork snapshot;
    if (maxon::Error error = snapshot.Read(static_cast<BaseMaterial*>(referenced), OstrelGraphShaderNetwork::READ_ALL,
                                           true, true, true))
      return error;
    // The flags are computed before the scope ends, so the material is still marked while its own
    // references are followed.
    return snapshot.GetRootShaderFlags(root, mask);
  }
  // Shader network materials are not put on the thread's list here; GetGvRootShaderFlags tracks
  // their masters in a chain of its own.
  if (IsShaderNetworkMaterial(referenced)) return GetGvRootShaderFlags(GetNodeMaster(referenced), root, mask);
  return 0;
}

// Leans towards true: a material that is of neither kind, cannot be read or has no classification
// counts as having the flag. False needs a null material or a root that is classified as something
// else.
bool OstrelShaderNetwork::HasRootShaderFlag(BaseMaterial* material, Int32 flag) {
  if (!material) return false;
  if (flag & SHADER_CLASS_GENERIC) return true;
  // Compared for equality, so a combination of displacement with other bits is looked up at the
  // shader root.
  const Int32 root = flag == SHADER_CLASS_DISPLACEMENT ? OSTREL_ROOT_PORT_DISPLACEMENT : OSTREL_ROOT_PORT_SHADER;
  Int32 flags = 0;
  if (IsShaderNetworkMaterial(material)) {
    flags = GetGvRootShaderFlags(GetNodeMaster(material), root, 0);
  } else if (!IsOstrelNodeMaterial(material)) {
    return true;
  } else {
    // Marks the starting material too, so that a reference leading back to it is recognised as a
    // cycle at once.
    FollowScope follow(material);
    OstrelGraphShaderNetwork snapshot;
    if (snapshot.Read(material, OstrelGraphShaderNetwork::READ_ALL, true, true, true)) {
      LogError("Failed to read node material: %s", material->GetName().GetUtf8().c_str());
      return true;
    }
    flags = snapshot.GetRootShaderFlags(root, 0);
  }
  // With a root classified as texture alone, asking for SHADER_CLASS_TEXTURE gives true and asking
  // for SHADER_CLASS_DISPLACEMENT false; an unclassified root gives true for both.
  return flags == 0 || (flags & flag) != 0;
}

// ---- searches and references

maxon::GraphNode OstrelShaderNetwork::ReadReferenceContent(const OstrelGraphShaderNetwork& snapshot,
                                                           const maxon::NodePath& path,
                                                           const std::vector<Int32>& typeIds) {
  // The search is depth-first: the node itself, then the material behind it if it is a reference,
  // then its inputs in turn. An invalid GraphNode means nothing was found.
  if (path.IsEmpty()) return maxon::GraphNode();
  const Int32 typeId = TypeIdOfPath(path);
  // Tested before the reference is followed, so asking for the reference type gives the reference
  // node itself and not what it stands for.
  if (std::find(typeIds.begin(), typeIds.end(), typeId) != typeIds.end()) return snapshot.FindNode(path);
  if (typeId == EntryIds::kReference) {
    const OstrelGraphShaderNode node(snapshot.FindNode(path));
    BaseList2D* referenced = node.GetLink(kReferenceParam);
    // The kind is tested first because IsCycle needs a material and logs on a hit. On a cycle the
    // search skips the referenced material and still goes through the inputs of this node.
    if (IsNodeStandardMaterial(referenced) && !IsCycle(referenced)) {
      FollowScope follow(referenced);
      OstrelGraphShaderNetwork inner;
      if (inner.Read(static_cast<BaseMaterial*>(referenced), OstrelGraphShaderNetwork::READ_ALL, true, true, true)) {
        LogError("Failed to read content of reference shader: %s", ToStdString(path).c_str());
      } else {
        // A node found here belongs to the graph of the referenced material, not to that of the
        // snapshot passed in.
        const maxon::GraphNode found = ReadReferenceContent(inner, inner.GetShaderRootNode(), typeIds);
        if (found.IsValid()) return found;
      }
    }
  }
  std::vector<OstrelGConnection> inputs;
  snapshot.GetInputConnections(path, inputs);
  for (const OstrelGConnection& connection : inputs) {
    const maxon::GraphNode found = ReadReferenceContent(snapshot, connection.sourceNode, typeIds);
    if (found.IsValid()) return found;
  }
  return maxon::GraphNode();
}

maxon::GraphNode OstrelShaderNetwork::ReadReferenceContent(const OstrelGraphShaderNetwork& snapshot,
                                                           const maxon::NodePath& path, Int32 typeId) {
  return ReadReferenceContent(snapshot, path, std::vector<Int32>{typeId});
}

maxon::Result<OstrelShaderPort> OstrelShaderNetwork::ResolveReferenceShader(const OstrelShaderNode* referenceNode,
                                                                            const maxon::Id& portName) {
  // An empty port says there is nothing to resolve: no valid node, no linked material, a cycle or
  // a free root. Errors are returned for graphs or attributes that cannot be read.
  if (!referenceNode || !referenceNode->IsValid()) return OstrelShaderPort();
  BaseList2D* referenced = referenceNode->GetLink(kReferenceParam);
  if (!referenced) return OstrelShaderPort();
  const Int32 root = RootForPort(portName);
  if (IsCycle(referenced)) return OstrelShaderPort();
  // Covers both kinds of material, as a chain may change from one kind to the other. The scopes of
  // all steps stay open until the last one has answered, so returning to any material on the way
  // is noticed.
  FollowScope follow(referenced);
  if (IsNodeStandardMaterial(referenced)) {
    auto* material = static_cast<BaseMaterial*>(referenced);
    maxon::Result<maxon::GraphModelRef> graph = material->GetGraph(NodeSpaceIds::NODESPACE);
    if (!graph) return graph.GetError();
    OstrelGraphShaderNetwork snapshot;
    if (maxon::Error error = snapshot.Read(material, OstrelGraphShaderNetwork::READ_ROOT_PORTS, true, true, true))
      return error;
    const OstrelGConnection connection = snapshot.GetRootConnection(root);
    if (connection.sourceNode.IsEmpty()) return OstrelShaderPort();  // a free root port
    const maxon::GraphNode source = snapshot.FindNode(connection.sourceNode);
    const maxon::Result<maxon::Data> asset = source.GetValue(maxon::graph_attributes::ASSET_ID);
    if (!asset) return asset.GetError();
    const auto* assetId = asset.GetValue().GetTypedPtr<maxon::AssetIdWithVersion>();
    // A reference that points at another reference is followed further, with the source port
    // choosing the next root. The first shader that is not a reference is the answer, and a node
    // without a readable asset id counts as one.
    if (assetId && assetId->id == NodeSpaceIds::SHADER_REFERENCE) {
      const OstrelGraphShaderNode next(source);
      return ResolveReferenceShader(&next, connection.sourcePort);
    }
    // Ports of graph nodes go by name, so the numeric id is set to -1; GetReferencedOutputType
    // relies on that and looks them up by name.
    return OstrelShaderPort(new OstrelGraphShaderNode(source, false), OstrelShaderParam(-1, connection.sourcePort), true);
  }
  if (IsShaderNetworkMaterial(referenced)) {
    GvNode* source = GetGvRootInputNode(GetNodeMaster(referenced), root);
    if (!source) return OstrelShaderPort();
    if (source->GetOperatorID() == kReferenceGvOperatorId) {
      const OstrelGvShaderNode next(source);
      return ResolveReferenceShader(&next, NodeSpaceIds::OUTPUT);
    }
    // The first output port stands for the whole shader; a node without outputs falls through to
    // the empty port.
    if (source->GetOutPortCount() > 0) return OstrelShaderPort(source, source->GetOutPort(0));
  }
  return OstrelShaderPort();
}

maxon::Error OstrelShaderNetwork::CollectReferencingNodes(const BaseList2D* target, BaseMaterial* material,
                                                          std::vector<OstrelShaderNode*>& list) {
  if (!IsOstrelNodeMaterial(material)) return maxon::Error();
  maxon::Result<maxon::GraphModelRef> graph = material->GetGraph(NodeSpaceIds::NODESPACE);
  if (!graph) return graph.GetError();
  OstrelGraphShaderNetwork snapshot;
  // The paths are enough, since the type of each node is read from its path and the link from the
  // node itself.
  if (maxon::Error error = snapshot.Read(material, OstrelGraphShaderNetwork::READ_NODE_PATHS, true, true, true))
    return error;
  for (const maxon::NodePath& path : snapshot.nodePaths) {
    if (TypeIdOfPath(path) != EntryIds::kReference) continue;
    const maxon::GraphNode node = snapshot.FindNode(path);
    // Compares the direct link only: if C refers to B and B to the target, B's node is listed and
    // C's is not. A short-lived wrapper reads the link; the one put on the list is a new
    // allocation that the caller must delete.
    if (OstrelGraphShaderNode(node).GetLink(kReferenceParam) == target) list.push_back(new OstrelGraphShaderNode(node, false));
  }
  return maxon::Error();
}

maxon::Error OstrelShaderNetwork::CollectReferencees(const BaseList2D* target, BaseDocument* doc,
                                                     std::vector<OstrelShaderNode*>& list) {
  if (!doc) return maxon::Error();
  for (BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext()) {
    // Only node materials hold reference nodes, told here without a call: every value set on
    // a node of a shader network walks all of the document's materials.
    if (material == target || !IsOstrelNodeMaterial(material)) continue;
    // An error in one material is logged and the loop goes on, so the others are still searched
    // and the function itself reports success.
    if (maxon::Error error = CollectReferencingNodes(target, material, list))
      LogErrorResult(error, "Failed to read references of material %s", material->GetName().GetUtf8().c_str());
  }
  return maxon::Error();
}

void OstrelShaderNetwork::UpdateReferencees(BaseMaterial* target) {
  if (!target) return;
  std::vector<OstrelShaderNode*> nodes;
  if (maxon::Error error = CollectReferencees(target, target->GetDocument(), nodes))
    LogErrorResult(error, "Failed to collect referencees of material %s", target->GetName().GetUtf8().c_str());
  // Whatever was collected is processed, since each entry has to be deleted here in any case.
  for (OstrelShaderNode* node : nodes) {
    // Declared before the transaction so that it is destroyed after it: the transaction ends while
    // the node still exists.
    const std::unique_ptr<OstrelShaderNode> owned(node);
    OstrelGraphTransaction edit(node);
    node->TriggerUpdate();
  }
}

maxon::Result<maxon::DataType> OstrelShaderNetwork::GetReferencedOutputType(const OstrelShaderNode* node,
                                                                             const maxon::Id& portName) {
  maxon::Result<OstrelShaderPort> resolved = ResolveReferenceShader(node, portName);
  if (!resolved) return resolved.GetError();
  // Refers into the result above, which therefore has to stay alive until the end of the function.
  const OstrelShaderPort& port = resolved.GetValue();
  // An empty DataType means the type is unknown, without this being an error. The same answer is
  // given below for a port that is not found or has no type to report.
  if (!port.node || !port.node->IsValid()) return maxon::DataType();
  // The kind decides which wrapper class the cast may assume, and whether the port is found by its
  // number, as here, or by its name.
  if (port.node->GetKind() == OSTREL_NODE_KIND_GV) {
    GvPortDescription description;
    GvNode* gvNode = static_cast<const OstrelGvShaderNode*>(port.node)->GetGvNode();
    if (!gvNode->GetPortDescription(GV_PORT_OUTPUT, port.param.id, &description)) return maxon::DataType();
    return DataTypeForParamType(DescriptionTypeToOxType(description.data_id)).value_or(maxon::DataType());
  }
  if (port.node->GetKind() != OSTREL_NODE_KIND_GRAPH) return maxon::DataType();
  const maxon::GraphNode& graphNode = static_cast<const OstrelGraphShaderNode*>(port.node)->GetGraphNode();
  const maxon::Result<maxon::GraphNode> output =
      FindPortInList(graphNode.GetPortList(maxon::PORT_DIR::OUTPUT), port.param.name.GetCString());
  // A failed lookup is an error, while a successful one that found no such port gives an invalid
  // node and is handled on the next line.
  if (!output) return output.GetError();
  if (!output.GetValue().IsValid()) return maxon::DataType();
  const maxon::Result<maxon::Data> type = GetGraphNodeAttribute(output.GetValue(), maxon::graph_attributes::FIXED_TYPE);
  if (!type) return type.GetError();
  const auto* typeId = type.GetValue().GetTypedPtr<maxon::Id>();
  // The attribute may hold something other than an id, in which case the typed pointer is null and
  // the type stays unknown.
  return typeId ? maxon::DataType(*typeId) : maxon::DataType();
}
