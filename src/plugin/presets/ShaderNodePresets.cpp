// Shader presets: one renderer shader node kept as a node material whose root "shader" port is
// fed by a copy of it named "main".
#include <memory>
#include <string>

#include "c4d_basedocument.h"
#include "c4d_graphview.h"
#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "plugin/presets/OstrelPreset.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelMaterialGraph.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/conversion/OstrelMaterialConverter.h"
#include "plugin/shader/graph/NodeGraphPorts.h"
#include "plugin/shader/NodeGraphValues.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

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
      OstrelShaderNetwork::CreateShaderNode(network, kOstrelShaderNodeId, node.GetTypeId(), 250, 200, nullptr));
  auto* copy = dynamic_cast<OstrelGraphShaderNode*>(created.get());
  if (!copy) return nullptr;
  copy->SetName(String("main"));
  const maxon::GraphNode output = GetNodeOutputPort(copy->GetGraphNode());
  if (output.IsEmpty()) return nullptr;
  OstrelShaderNetwork::ConnectToRoot(copy, OstrelShaderParam(output.GetId()), OSTREL_ROOT_PORT_SHADER);
  CopyInputValues(node, *copy);
  return material;
}
// A node material holding a copy of a graph-view node, named "main" and feeding the root: a
// shader-network material made for it, converted.
OwnedMaterial BuildGvNodeMaterial(const OstrelShaderNode& node, const String& name) {
  const OwnedMaterial legacy(OstrelShaderNetwork::AllocMaterial(1, name));
  GvNodeMaster* master = legacy ? OstrelShaderNetwork::GetNodeMaster(legacy.get()) : nullptr;
  const BaseContainer* values = static_cast<const OstrelBaseShaderNode&>(node).GetDataInstance();
  if (!master || !values) return nullptr;
  GvNode* copy = OstrelShaderNetwork::CreateGvShaderNode(master, kOstrelShaderNodeId, node.GetTypeId(), 250, 200, nullptr);
  if (!copy || !copy->GetOpContainerInstance()) return nullptr;
  copy->SetName(String("main"));
  *copy->GetOpContainerInstance() = *values;
  if (OstrelShaderNetwork::ConnectToGvRoot(copy, 0, OSTREL_ROOT_PORT_SHADER).IsEmpty()) return nullptr;
  OstrelMaterialConverter converter(legacy.get());
  BaseMaterial* converted = converter.Convert();
  return OwnedMaterial(converted == legacy.get() ? nullptr : converted);
}

// A graph node's input values as a graph-view node of its type keeps them: under the
// description id of each port's parameter, colours in the profile of the target's document.
BaseContainer GvValuesOf(const OstrelGraphShaderNode& source, const BaseDocument* doc) {
  BaseContainer values;
  const std::string entry = StringToStdString(C4DOxShaders::GetInstance(true)->GetEntryName(source.GetTypeId()));
  C4DOxParamSet* params = entry.empty() ? nullptr : SharedTranslatorUtil()->GetEntryParameters(entry.c_str(), true);
  if (!params) return values;
  for (const maxon::GraphNode& port : InputPorts(source.GetGraphNode())) {
    const std::string name = port.GetId().ToString().GetUtf8();
    const C4DOxParam* param = params->FindParamByName(OtString(name.c_str()));
    const Int32 id = param && param->hostId > 0 ? param->hostId : params->FindIdByParamName(name);
    if (id <= 0) continue;
    GeData value = source.GetParameter(OstrelShaderParam(port.GetId()));
    if (value.GetType() == DA_NIL) continue;
    if (param && param->IsColor() && value.GetType() == DA_VECTOR)
      value = GeData(ConvertColorToDocumentProfile(value.GetVector(), true, doc));
    values.SetData(id, value);
  }
  return values;
}

// Merges the values into a graph-view node's settings as one undo step and tells its
// material that the node changed.
void MergeIntoGvNode(OstrelShaderNode& node, const BaseContainer& values) {
  auto& legacy = static_cast<OstrelGvShaderNode&>(node);
  GvNode* gv = legacy.GetGvNode();
  BaseContainer* settings = legacy.GetDataInstance();
  if (!gv || !settings) return;
  BaseDocument* doc = node.GetDocument();
  if (doc) {
    doc->StartUndo();
    doc->AddUndo(UNDOTYPE_CHANGE_SMALL, gv);
  }
  settings->MergeContainer(values);
  if (doc) doc->EndUndo();
  gv->SetDirty(DIRTYFLAGS_DESCRIPTION);
  GvNodeMaster* master = gv->GetNodeMaster();
  if (BaseList2D* owner = master ? master->GetOwner() : nullptr) {
    OstrelRequest changed(OSTREL_REQUEST_NODE_CHANGED);
    changed.Data().SetInt32(OSTREL_REQUEST_ARG1, OSTREL_NODE_CHANGED_NETWORK);
    changed.Data().SetBool(OSTREL_REQUEST_ARG2, true);
    changed.Data().SetLink(OSTREL_REQUEST_ARG3, gv);
    changed.Send(owner);
  }
}
}  // namespace

Bool OstrelPresetManager::SaveShaderNodePreset(const OstrelShaderNode& node, const String& name) {
  if (name.IsEmpty()) return true;
  if (!node.IsValid()) return false;
  const String fileName = Filename::FromString(name).GetFileString();
  // Graph-view nodes are stored through the material conversion; host-object nodes give no
  // material.
  OwnedMaterial material;
  if (node.GetKind() == OSTREL_NODE_KIND_GRAPH)
    material = BuildGraphNodeMaterial(static_cast<const OstrelGraphShaderNode&>(node), fileName);
  else if (node.GetKind() == OSTREL_NODE_KIND_GV)
    material = BuildGvNodeMaterial(node, fileName);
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
  // A graph-view node takes a legacy source's settings, or a graph node's values by their
  // parameters' ids.
  if (node.GetKind() == OSTREL_NODE_KIND_GV) {
    const BaseContainer* legacyValues =
        source->GetKind() == OSTREL_NODE_KIND_GV ? static_cast<const OstrelBaseShaderNode&>(*source).GetDataInstance() : nullptr;
    if (source->GetKind() == OSTREL_NODE_KIND_GV && !legacyValues) return false;
    const BaseContainer values = source->GetKind() == OSTREL_NODE_KIND_GV
                                     ? *legacyValues
                                     : GvValuesOf(static_cast<const OstrelGraphShaderNode&>(*source), node.GetDocument());
    MergeIntoGvNode(node, values);
    return true;
  }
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
