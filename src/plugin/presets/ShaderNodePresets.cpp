// Shader presets: one renderer shader node kept as a node material whose root "shader" port is
// fed by a copy of it named "main".
#include <memory>

#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "plugin/presets/OstrelPreset.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelMaterialGraph.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/conversion/OstrelMaterialConverter.h"
#include "plugin/shader/node/NodeGraphPorts.h"
#include "plugin/shader/node/NodeGraphValues.h"
#include "plugin/shader/node/NodeSpaceIds.h"
#include "plugin/util/HostConversions.h"

namespace {
constexpr Int32 kRendererShaderGvPlugin = 1033990;

struct MaterialFree {
  void operator()(BaseMaterial* material) const { BaseMaterial::Free(material); }
};
using OwnedMaterial = std::unique_ptr<BaseMaterial, MaterialFree>;

// The input ports of a graph node; empty when they cannot be listed.
std::vector<maxon::GraphNode> InputPorts(const maxon::GraphNode& node) {
  std::vector<maxon::GraphNode> ports;
  maxon::Result<maxon::GraphNode> inputs = GetInputPortList(node);
  if (inputs && !inputs.GetValue().IsEmpty()) (void)inputs.GetValue().GetChildren(ports, maxon::NODE_KIND::ALL_MASK);
  return ports;
}

// Writes every input value that source has onto the same-named input of target.
void CopyInputValues(const OstrelGraphShaderNode& source, OstrelGraphShaderNode& target) {
  for (const maxon::GraphNode& port : InputPorts(target.GetGraphNode())) {
    const OstrelShaderParam param(port.GetId());
    const maxon::Data value = source.GetData(param);
    if (!value.IsEmpty()) target.SetData(param, value);
  }
}

// A node material holding one copy of a graph node, named "main" and feeding the root.
OwnedMaterial BuildGraphNodeMaterial(const OstrelGraphShaderNode& node, const String& name) {
  OwnedMaterial material(OstrelShaderNetwork::AllocMaterial(0, name));
  if (!material) return nullptr;
  const OstrelMaterialGraph network = OstrelShaderNetwork::ReadMaterialGraph(material.get());
  if (!network.graph.IsValid()) return nullptr;
  OstrelGraphTransaction transaction(network);
  // A material made outside a document may still lack its end node, which the root port
  // belongs to.
  if (OstrelShaderNetwork::FindGraphEndNode(network.graph).IsEmpty() &&
      !network.graph.AddChild(maxon::Id("material"), NodeSpaceIds::MATERIAL))
    return nullptr;
  std::unique_ptr<OstrelShaderNode> created(
      OstrelShaderNetwork::CreateShaderNode(network, kRendererShaderGvPlugin, node.GetTypeId(), 250, 200, nullptr));
  auto* copy = dynamic_cast<OstrelGraphShaderNode*>(created.get());
  if (!copy) return nullptr;
  copy->SetName(String("main"));
  const maxon::GraphNode output = GetNodeOutputPort(copy->GetGraphNode());
  if (output.IsEmpty()) return nullptr;
  OstrelShaderNetwork::ConnectToRoot(copy, OstrelShaderParam(output.GetId()), OSTREL_ROOT_PORT_SHADER);
  CopyInputValues(node, *copy);
  return material;
}
}  // namespace

Bool OstrelPresetManager::SaveShaderNodePreset(const OstrelShaderNode& node, const String& name) {
  if (name.IsEmpty()) return true;
  if (!node.IsValid()) return false;
  const String fileName = Filename::FromString(name).GetFileString();
  // Legacy graph-view nodes are stored through the material conversion, which this build
  // lacks: they, like host-object nodes, give no material.
  OwnedMaterial material;
  if (node.GetKind() == OSTREL_NODE_KIND_GRAPH)
    material = BuildGraphNodeMaterial(static_cast<const OstrelGraphShaderNode&>(node), fileName);
  if (!material) return false;
  material->SetName(fileName);
  if (!SavePreset(material.get(), String(JoinPresetPath(GetShaderCategory(), StringToStdString(name)).c_str()))) return false;
  StatusSetText(String("User preset ") + fileName + String(" has been saved"));
  return true;
}

Bool OstrelAssetBrowserPresetManager::ApplyShaderPreset(OstrelShaderNode& node, const String& identifier) {
  if (!node.IsValid() || identifier.IsEmpty()) return false;
  const std::unique_ptr<OstrelPreset> preset(LoadPreset(identifier));
  if (!preset) return false;
  const OwnedMaterial material(preset->CreateMaterial(true));
  if (!material) return false;
  std::unique_ptr<OstrelShaderNode> source(OstrelShaderNetwork::GetRootNode(material.get(), OSTREL_ROOT_PORT_SHADER));
  if (!source || source->GetTypeId() != node.GetTypeId()) return false;
  // Values go into graph nodes only; legacy graph-view targets are refused.
  if (node.GetKind() != OSTREL_NODE_KIND_GRAPH) return false;
  // A legacy preset reaches a node material through the material conversion: the values come
  // from the converted node on the root "shader" port.
  OwnedMaterial converted;
  if (source->GetKind() == OSTREL_NODE_KIND_GV) {
    OstrelMaterialConverter converter(material.get());
    BaseMaterial* made = converter.Convert();
    if (made != material.get()) converted.reset(made);
    if (!converted) return false;
    source.reset(OstrelShaderNetwork::GetRootNode(converted.get(), OSTREL_ROOT_PORT_SHADER));
    if (!source || source->GetTypeId() != node.GetTypeId()) return false;
  }
  if (source->GetKind() != OSTREL_NODE_KIND_GRAPH) return false;
  auto& target = static_cast<OstrelGraphShaderNode&>(node);
  const OstrelGraphTransaction transaction(&target);
  CopyInputValues(static_cast<const OstrelGraphShaderNode&>(*source), target);
  return true;
}
