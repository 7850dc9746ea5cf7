// Library 1059593: reading and editing renderer materials for external modules. Legacy
// operations act only on shader-network materials, node operations only on node materials
// of the renderer's node space; any other material, and null, gets the empty result.
//
// Nodes of a node material's graph are handed out as the published node value
// (PublishedGraphNode.h). Edits of a node graph need the module's own transaction
// (BeginNodeTransaction), except a removal, which runs in one of its own.
#include <vector>

#include "api/ModuleApi.h"
#include "api/PublishedGraphNode.h"
#include "api/tamrik_lib_tables.h"
#include "plugin/shader/OstrelGraphShaderNetwork.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelGvShaderNetwork.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/conversion/OstrelMaterialConverter.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

using tamrik_lib::LegacyConnection;

// Root port ids by root index; any other index stands for port 0.
Int32 RootPortId(Int32 index) {
  constexpr Int32 kPorts[] = {OSTREL_ROOT_PORT_SHADER, OSTREL_ROOT_PORT_DISPLACEMENT, OSTREL_ROOT_PORT_VIEWPORT, 1001};
  // The range test runs before the array is read, so index 1 gives the displacement port, while -1
  // and 4 both give port 0.
  return index >= 0 && index < 4 ? kPorts[index] : 0;
}

// The network of a legacy shader-network material; null for anything else.
GvNodeMaster* LegacyNetwork(BaseMaterial* material) {
  // The kind is tested before the node master is asked for, so the legacy operations below can use
  // this one null check to turn away null, foreign materials and materials without a master.
  if (!material || !OstrelShaderNetwork::IsShaderNetworkMaterial(material)) return nullptr;
  return OstrelShaderNetwork::GetNodeMaster(material);
}

// Tests the kind alone. Unlike LegacyNetwork it does not ask for a node master, so it can be true
// where LegacyNetwork gives null.
bool IsLegacy(BaseMaterial* material) { return material && OstrelShaderNetwork::IsShaderNetworkMaterial(material); }

// The graph of a node material of the renderer's node space; empty for anything else.
maxon::GraphModelRef NodeGraph(BaseMaterial* material) {
  return IsOstrelNodeMaterial(material) ? OstrelShaderNetwork::GetMaterialGraph(material) : maxon::GraphModelRef();
}

// The graph itself must be valid: a node material whose graph cannot be had does not count as one
// here.
bool IsNode(BaseMaterial* material) { return NodeGraph(material).IsValid(); }

bool IsOstrel(BaseMaterial* material) { return IsLegacy(material) || IsNode(material); }

// The wrapper is built in storage the module provides, which must be large enough and aligned for
// it; the returned pointer is that same storage. A null name becomes an empty one.
tamrik_lib::OstrelLegacyMaterial* InitLegacy(void* storage, const maxon::String* name) {
  BaseMaterial* material = OstrelShaderNetwork::AllocMaterial(1, String(name ? name->GetUtf8().c_str() : ""));
  return new (storage) tamrik_lib::OstrelLegacyMaterial(material);
}

void GetLegacyShaders(maxon::BaseArray<GvNode*>* result, BaseMaterial* material) {
  // The result arrives as raw storage, so the array is constructed before the first return. The
  // caller then has a valid, empty array on every path and must destroy it; an array already
  // living there would be overwritten without being destroyed.
  new (result) maxon::BaseArray<GvNode*>();
  if (!LegacyNetwork(material)) return;
  std::vector<GvNode*> nodes;
  OstrelShaderNetwork::GetGvNodes(material, nodes);
  // A failed append is dropped on purpose of the cast: the list then lacks that node, and the
  // caller is not told.
  for (GvNode* node : nodes) (void)result->Append(node);
}

void GetLegacyConnections(maxon::BaseArray<LegacyConnection>* result, BaseMaterial* material) {
  new (result) maxon::BaseArray<LegacyConnection>();
  GvNodeMaster* master = LegacyNetwork(material);
  if (!master) return;
  OstrelGvShaderNetwork network;
  network.Read(master);
  std::vector<GvNode*> nodes;
  OstrelShaderNetwork::GetGvNodes(material, nodes);
  for (GvNode* node : nodes) {
    // Wires are gathered from the input side of each node, so one between two listed nodes is
    // reported at its destination and not again at its source. The condition below skips wires
    // with an end missing, so both node pointers of a reported connection are set.
    std::vector<OstrelGvConnection> inputs;
    network.GetInputConnections(node, inputs);
    for (const OstrelGvConnection& c : inputs)
      if (c.source && c.destination)
        (void)result->Append(LegacyConnection(c.source, c.sourcePortId, c.destination, c.destinationPortId));
  }
}

GvNode* GetLegacyRootShader(BaseMaterial* material, Int32 index) {
  GvNodeMaster* master = LegacyNetwork(material);
  // The index goes through RootPortId, so 0 asks for the surface shader's port and 1 for the
  // displacement port.
  return master ? OstrelShaderNetwork::GetGvRootInputNode(master, RootPortId(index)) : nullptr;
}

GvNode* CreateLegacyShader(BaseMaterial* material, Int32 typeId, const maxon::String* name) {
  GvNodeMaster* master = LegacyNetwork(material);
  if (!master) return nullptr;
  GvNode* node = OstrelShaderNetwork::CreateGvShaderNode(master, -1, typeId, 250, 200, nullptr);
  // The name is optional: with null the node keeps whatever name its creation gave it. A failed
  // creation skips the naming and returns null.
  if (node && name) node->SetName(String(name->GetUtf8().c_str()));
  return node;
}

void RemoveLegacyShader(BaseMaterial* material, GvNode* node) {
  // The material decides only whether the call runs; the removal itself works from the node.
  if (LegacyNetwork(material) && node) OstrelShaderNetwork::RemoveGvNode(node);
}

void ConnectLegacy(BaseMaterial* material, const LegacyConnection* connection) {
  // Both ends are needed to make a wire, so a connection with either node null changes nothing.
  if (!LegacyNetwork(material) || !connection || !connection->source || !connection->target) return;
  OstrelShaderNetwork::ConnectGvNodes(connection->source, connection->sourcePortId, connection->target,
                                      connection->targetPortId);
}

void DisconnectLegacy(BaseMaterial* material, const LegacyConnection* connection) {
  // Only the target end counts here, because a wire is removed through the input port it enters.
  // The source may be null, and its port id is not read.
  if (!LegacyNetwork(material) || !connection || !connection->target) return;
  OstrelShaderNetwork::RemoveGvInputPortById(connection->target, connection->targetPortId);
}

void ConnectLegacyRoot(BaseMaterial* material, GvNode* node, Int32 outputPort, Int32 index) {
  // The index names the root port as in GetLegacyRootShader, so a shader connected with index 1 is
  // read back with index 1.
  if (LegacyNetwork(material) && node) OstrelShaderNetwork::ConnectToGvRoot(node, outputPort, RootPortId(index));
}

void DisconnectLegacyRoot(BaseMaterial* material, Int32 index) {
  if (GvNodeMaster* master = LegacyNetwork(material)) OstrelShaderNetwork::RemoveGvRootConnection(master, RootPortId(index));
}

// Open node editors reload a network whose material carries this flag, and clear it.

void UpdateLegacyMaterial(BaseMaterial* material) {
  // The network test also guards the dereference, since it is null for a null material.
  if (LegacyNetwork(material)) material->GetDataInstance()->SetBool(NODE_EDITOR_OWNER_ALIGN_REQUEST, true);
}

// Works as InitLegacy does, with the same demands on the storage; the first argument of
// AllocMaterial, 0 here and 1 there, is what selects the kind of material.
tamrik_lib::OstrelNodeMaterial* InitNode(void* storage, const maxon::String* name) {
  BaseMaterial* material = OstrelShaderNetwork::AllocMaterial(0, String(name ? name->GetUtf8().c_str() : ""));
  return new (storage) tamrik_lib::OstrelNodeMaterial(material);
}

using tamrik_lib::NodeConnection;
using tamrik_lib::NodesGraphNode;

std::string NameOf(const BaseMaterial* material) { return material ? material->GetName().GetUtf8() : std::string(); }

// The graph as it is: groups kept, flagged wires listed, no solo node applied. False (logged)
// when the material's graph cannot be read.
bool ReadSnapshot(BaseMaterial* material, Int32 parts, OstrelGraphShaderNetwork& snapshot) {
  // A set error tests as true, so the body is the failing path; the snapshot must not be used
  // after a false result.
  if (const maxon::Error error = snapshot.Read(material, parts, false, false, false)) {
    LogErrorResult(error, "Failed to read Ostrel Node Material: %s", NameOf(material).c_str());
    return false;
  }
  return true;
}

void GetNodeShaders(maxon::BaseArray<NodesGraphNode>* result, BaseMaterial* material) {
  new (result) maxon::BaseArray<NodesGraphNode>();
  // Tested before the read, so a null or foreign material quietly gives an empty list, and the
  // error line is kept for node materials whose graph fails to read.
  if (!NodeGraph(material).IsValid()) return;
  OstrelGraphShaderNetwork snapshot;
  if (!ReadSnapshot(material, OstrelGraphShaderNetwork::READ_ALL, snapshot)) return;
  // Each path is looked up in the same snapshot that listed it, and the published values follow
  // the order of its paths.
  for (const maxon::NodePath& path : snapshot.nodePaths)
    (void)result->Append(PublishGraphNode(material, snapshot.FindNode(path)));
}

// Connections between the listed nodes: those into the end node are root connections,
// read through GetNodeRootShader.
void GetNodeConnections(maxon::BaseArray<NodeConnection>* result, BaseMaterial* material) {
  new (result) maxon::BaseArray<NodeConnection>();
  if (!NodeGraph(material).IsValid()) return;
  OstrelGraphShaderNetwork snapshot;
  if (!ReadSnapshot(material, OstrelGraphShaderNetwork::READ_ALL, snapshot)) return;
  for (const OstrelGConnection& c : snapshot.connections) {
    // Without this test the wires into the end node would be published as if that node were one of
    // the shaders.
    if (c.targetNode == snapshot.endNodePath) continue;
    (void)result->Append(NodeConnection(PublishGraphNode(material, snapshot.FindNode(c.sourceNode)), c.sourcePort,
                                        PublishGraphNode(material, snapshot.FindNode(c.targetNode)), c.targetPort));
  }
}

NodesGraphNode GetNodeRootShader(BaseMaterial* material, Int32 index) {
  if (!NodeGraph(material).IsValid()) return {};
  OstrelGraphShaderNetwork snapshot;
  // Only the root ports are asked for, which is enough to find the path of the connected node. The
  // node itself is then looked up in the material's graph rather than in the snapshot, unlike in
  // the two listings above.
  if (!ReadSnapshot(material, OstrelGraphShaderNetwork::READ_ROOT_PORTS, snapshot)) return {};
  const maxon::NodePath path = snapshot.GetRootNode(RootPortId(index));
  return PublishGraphNode(material, OstrelShaderNetwork::FindMaterialGraphNode(material, path));
}

NodesGraphNode CreateNodeShader(BaseMaterial* material, const char* typeName, const maxon::String* name) {
  // The type name is the one required text; a null name leaves the new node as created. The caller
  // must have begun its transaction before this call, since none is opened here.
  if (!typeName || !NodeGraph(material).IsValid()) return {};
  const maxon::GraphNode node = OstrelShaderNetwork::CreateGraphShaderNodeInMaterial(material, typeName);
  if (!node.IsValid()) return {};
  if (name) OstrelGraphShaderNode(node).SetName(String(name->GetUtf8().c_str()));
  return PublishGraphNode(material, node);
}

void RemoveNodeShader(BaseMaterial* material, const NodesGraphNode* value) {
  const maxon::GraphModelRef graph = NodeGraph(material);
  // The published value is turned back into a graph node before the transaction starts, so a value
  // that does not resolve opens no transaction at all.
  const maxon::GraphNode node = ResolveGraphNode(material, graph, value);
  if (!node.IsValid()) return;
  // This local must stay alive across the removal: it is what puts the edit inside a transaction,
  // and its scope ends only when the function returns.
  const OstrelGraphTransaction transaction(graph);
  OstrelShaderNetwork::RemoveGraphNode(node);
}

void ConnectNode(BaseMaterial* material, const NodeConnection* connection) {
  if (!connection) return;
  const maxon::GraphModelRef graph = NodeGraph(material);
  // Both ends are resolved against the same graph before a port is touched, so a value that does
  // not resolve leaves the graph unchanged. The module's own transaction must be open around the
  // call.
  const maxon::GraphNode source = ResolveGraphNode(material, graph, &connection->source);
  if (!source.IsValid()) return;
  const maxon::GraphNode target = ResolveGraphNode(material, graph, &connection->target);
  if (!target.IsValid()) return;
  OstrelShaderNetwork::ConnectGraphPorts(source, connection->sourcePortId.GetCString(), target,
                                         connection->targetPortId.GetCString());
}

void DisconnectNode(BaseMaterial* material, const NodeConnection* connection) {
  if (!connection) return;
  // As in DisconnectLegacy, the target and its port are enough to name the wire; the source is not
  // resolved and may be empty.
  const maxon::GraphNode target = ResolveGraphNode(material, NodeGraph(material), &connection->target);
  if (target.IsValid()) OstrelShaderNetwork::RemoveGraphInputConnection(target, connection->targetPortId.GetCString());
}

void ConnectNodeRoot(BaseMaterial* material, const NodesGraphNode* value, const maxon::Id* outputPort, Int32 index) {
  if (!outputPort) return;
  const maxon::GraphNode node = ResolveGraphNode(material, NodeGraph(material), value);
  // The port belongs to the shader and the index to the root: index 2 connects the given output to
  // the viewport port, and an index outside 0 to 3 falls back to port 0.
  if (node.IsValid()) OstrelShaderNetwork::ConnectGraphRoot(node, outputPort->GetCString(), RootPortId(index));
}

void DisconnectNodeRoot(BaseMaterial* material, Int32 index) {
  // No shader is named: the root port alone says which connection goes.
  if (NodeGraph(material).IsValid()) OstrelShaderNetwork::RemoveRootConnectionOfMaterial(material, RootPortId(index));
}

// The pending host transaction lives in host memory until the module's material object
// commits it or drops it (which rolls it back).
tamrik_lib::GraphTransaction BeginNodeTransaction(BaseMaterial* material) {
  const maxon::GraphModelRef graph = NodeGraph(material);
  if (!graph.IsValid()) return {};
  // Nothing is allocated before the begin succeeds, so a failure is logged and the module gets an
  // empty value with nothing to release.
  maxon::Result<maxon::GraphTransaction> begun = graph.BeginTransaction();
  if (!begun) {
    LogErrorResult(begun.GetError(), "Failed to begin transaction on material: %s", NameOf(material).c_str());
    return {};
  }
  tamrik_lib::GraphTransaction transaction;
  // The transaction is moved out of the local result into an object of its own, because the result
  // is destroyed on return and the edits come after that. The first word carries that object and
  // the second the material it belongs to; their order is part of what the module's side reads.
  transaction.words[0] = NewObjClear<maxon::GraphTransaction>(std::move(begun).GetValue());
  transaction.words[1] = material;
  return transaction;
}

// A new node material converted from a legacy one, owned by the caller; nothing for any
// other material.
BaseMaterial* ConvertToNodeMaterial(BaseMaterial* material) {
  if (!material || material->GetType() != kOstrelShaderNetworkMaterialId) return nullptr;
  OstrelMaterialConverter converter(material);
  BaseMaterial* converted = converter.Convert();
  // The same pointer coming back means no new material was made. It is reported as null, or the
  // caller would take ownership of the material it passed in.
  return converted != material ? converted : nullptr;
}

tamrik_lib::MaterialLibraryTable g_materialLibrary;

}  // namespace

bool InstallModuleApiMaterials() {
  auto& t = g_materialLibrary;
  // The entries are set before InstallLibrary is called, so the host is never given a half-filled
  // table. Legacy and node operations have separate entries, and calling one on the other kind of
  // material gives its empty result.
  t.IsOstrelMaterial = IsOstrel;
  t.IsLegacyMaterial = IsLegacy;
  t.InitLegacyMaterial = InitLegacy;
  t.GetLegacyShaders = GetLegacyShaders;
  t.GetLegacyConnections = GetLegacyConnections;
  t.GetLegacyRootShader = GetLegacyRootShader;
  t.CreateLegacyShader = CreateLegacyShader;
  t.RemoveLegacyShader = RemoveLegacyShader;
  t.ConnectLegacy = ConnectLegacy;
  t.DisconnectLegacy = DisconnectLegacy;
  t.ConnectLegacyRoot = ConnectLegacyRoot;
  t.DisconnectLegacyRoot = DisconnectLegacyRoot;
  t.UpdateLegacyMaterial = UpdateLegacyMaterial;
  t.IsNodeMaterial = IsNode;
  t.InitNodeMaterial = InitNode;
  t.GetNodeShaders = GetNodeShaders;
  t.GetNodeConnections = GetNodeConnections;
  t.GetNodeRootShader = GetNodeRootShader;
  t.CreateNodeShader = CreateNodeShader;
  t.RemoveNodeShader = RemoveNodeShader;
  t.ConnectNode = ConnectNode;
  t.DisconnectNode = DisconnectNode;
  t.ConnectNodeRoot = ConnectNodeRoot;
  t.DisconnectNodeRoot = DisconnectNodeRoot;
  t.BeginNodeTransaction = BeginNodeTransaction;
  t.ConvertToNodeMaterial = ConvertToNodeMaterial;
  return InstallLibrary(tamrik_lib::kMaterialLibraryId, &t.header, 1, sizeof t);
}
