// Library 1059593: reading and editing renderer materials for external modules. Legacy
// operations act only on shader-network materials, node operations only on node materials
// of the renderer's node space; any other material, and null, gets the empty result.
//
// Node-material graphs are handed out as the published 48-byte node value, which this
// build's node graph does not fill: the node operations give their empty results and begin
// no transaction (a node material is still recognised and converted).
#include <vector>

#include "api/ModuleApi.h"
#include "api/tamrik_lib_tables.h"
#include "plugin/shader/OstrelGvShaderNetwork.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/conversion/OstrelMaterialConverter.h"
#include "plugin/util/PluginIds.h"
#include "plugin/util/MaterialQueries.h"

namespace {

using tamrik_lib::LegacyConnection;

// Root port ids by root index; any other index stands for port 0.
Int32 RootPortId(Int32 index) {
  constexpr Int32 kPorts[] = {OSTREL_ROOT_PORT_SHADER, OSTREL_ROOT_PORT_DISPLACEMENT, OSTREL_ROOT_PORT_VIEWPORT, 1001};
  return index >= 0 && index < 4 ? kPorts[index] : 0;
}

// The network of a legacy shader-network material; null for anything else.
GvNodeMaster* LegacyNetwork(BaseMaterial* material) {
  if (!material || !OstrelShaderNetwork::IsShaderNetworkMaterial(material)) return nullptr;
  return OstrelShaderNetwork::GetNodeMaster(material);
}

bool IsLegacy(BaseMaterial* material) { return material && OstrelShaderNetwork::IsShaderNetworkMaterial(material); }

bool IsNode(BaseMaterial* material) {
  return IsNodeMaterial(material) && OstrelShaderNetwork::GetMaterialGraph(material).IsValid();
}

bool IsOstrel(BaseMaterial* material) { return IsLegacy(material) || IsNode(material); }

tamrik_lib::OstrelLegacyMaterial* InitLegacy(void* storage, const maxon::String* name) {
  BaseMaterial* material = OstrelShaderNetwork::AllocMaterial(1, String(name ? name->GetUtf8().c_str() : ""));
  return new (storage) tamrik_lib::OstrelLegacyMaterial(material);
}

void GetLegacyShaders(maxon::BaseArray<GvNode*>* result, BaseMaterial* material) {
  new (result) maxon::BaseArray<GvNode*>();
  if (!LegacyNetwork(material)) return;
  std::vector<GvNode*> nodes;
  OstrelShaderNetwork::GetGvNodes(material, nodes);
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
    std::vector<OstrelGvConnection> inputs;
    network.GetInputConnections(node, inputs);
    for (const OstrelGvConnection& c : inputs)
      if (c.source && c.destination)
        (void)result->Append(LegacyConnection(c.source, c.sourcePortId, c.destination, c.destinationPortId));
  }
}

GvNode* GetLegacyRootShader(BaseMaterial* material, Int32 index) {
  GvNodeMaster* master = LegacyNetwork(material);
  return master ? OstrelShaderNetwork::GetGvRootInputNode(master, RootPortId(index)) : nullptr;
}

GvNode* CreateLegacyShader(BaseMaterial* material, Int32 typeId, const maxon::String* name) {
  GvNodeMaster* master = LegacyNetwork(material);
  if (!master) return nullptr;
  GvNode* node = OstrelShaderNetwork::CreateGvShaderNode(master, -1, typeId, 250, 200, nullptr);
  if (node && name) node->SetName(String(name->GetUtf8().c_str()));
  return node;
}

void RemoveLegacyShader(BaseMaterial* material, GvNode* node) {
  if (LegacyNetwork(material) && node) OstrelShaderNetwork::RemoveGvNode(node);
}

void ConnectLegacy(BaseMaterial* material, const LegacyConnection* connection) {
  if (!LegacyNetwork(material) || !connection || !connection->source || !connection->target) return;
  OstrelShaderNetwork::ConnectGvNodes(connection->source, connection->sourcePortId, connection->target,
                                      connection->targetPortId);
}

void DisconnectLegacy(BaseMaterial* material, const LegacyConnection* connection) {
  if (!LegacyNetwork(material) || !connection || !connection->target) return;
  OstrelShaderNetwork::RemoveGvInputPortById(connection->target, connection->targetPortId);
}

void ConnectLegacyRoot(BaseMaterial* material, GvNode* node, Int32 outputPort, Int32 index) {
  if (LegacyNetwork(material) && node) OstrelShaderNetwork::ConnectToGvRoot(node, outputPort, RootPortId(index));
}

void DisconnectLegacyRoot(BaseMaterial* material, Int32 index) {
  if (GvNodeMaster* master = LegacyNetwork(material)) OstrelShaderNetwork::RemoveGvRootConnection(master, RootPortId(index));
}

// Open node editors reload a network whose material carries this flag, and clear it.
constexpr Int32 kReloadNetworkFlag = 999300;

void UpdateLegacyMaterial(BaseMaterial* material) {
  if (LegacyNetwork(material)) material->GetDataInstance()->SetBool(kReloadNetworkFlag, true);
}

tamrik_lib::OstrelNodeMaterial* InitNode(void* storage, const maxon::String* name) {
  BaseMaterial* material = OstrelShaderNetwork::AllocMaterial(0, String(name ? name->GetUtf8().c_str() : ""));
  return new (storage) tamrik_lib::OstrelNodeMaterial(material);
}

void GetNodeShaders(maxon::BaseArray<tamrik_lib::NodesGraphNode>* result, BaseMaterial*) {
  new (result) maxon::BaseArray<tamrik_lib::NodesGraphNode>();
}

void GetNodeConnections(maxon::BaseArray<tamrik_lib::NodeConnection>* result, BaseMaterial*) {
  new (result) maxon::BaseArray<tamrik_lib::NodeConnection>();
}

tamrik_lib::NodesGraphNode GetNodeRootShader(BaseMaterial*, Int32) { return {}; }
tamrik_lib::NodesGraphNode CreateNodeShader(BaseMaterial*, const char*, const maxon::String*) { return {}; }
void RemoveNodeShader(BaseMaterial*, const tamrik_lib::NodesGraphNode*) {}
void ConnectNode(BaseMaterial*, const tamrik_lib::NodeConnection*) {}
void DisconnectNode(BaseMaterial*, const tamrik_lib::NodeConnection*) {}
void ConnectNodeRoot(BaseMaterial*, const tamrik_lib::NodesGraphNode*, const maxon::Id*, Int32) {}
void DisconnectNodeRoot(BaseMaterial*, Int32) {}
tamrik_lib::GraphTransaction BeginNodeTransaction(BaseMaterial*) { return {}; }

// A new node material converted from a legacy one, owned by the caller; nothing for any
// other material.
BaseMaterial* ConvertToNodeMaterial(BaseMaterial* material) {
  if (!material || material->GetType() != kOstrelShaderNetworkMaterialId) return nullptr;
  OstrelMaterialConverter converter(material);
  BaseMaterial* converted = converter.Convert();
  return converted != material ? converted : nullptr;
}

tamrik_lib::MaterialLibraryTable g_materialLibrary;

}  // namespace

bool InstallModuleApiMaterials() {
  auto& t = g_materialLibrary;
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
