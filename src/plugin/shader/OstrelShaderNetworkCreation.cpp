// Creation and removal of shader nodes and materials of either network kind, root nodes,
// the solo node and forced updates of node materials.
#include <memory>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_general.h"
#include "c4d_hosttypes.h"
#include "c4d_materialpreview.h"
#include "plugin/datatypes/OstrelMatPreviewData.h"
#include "plugin/shader/C4DShaderTable.h"
#include "plugin/shader/OstrelGraphShaderNetwork.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/OstrelShaderPort.h"
#include "plugin/shader/ShaderEntryLookup.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/NodeGraphValues.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Accepts null so that log calls can pass an element without checking it.
std::string NameOf(const BaseList2D* element) { return element ? element->GetName().GetUtf8() : std::string(); }

// The renderer node entry a node of that GV kind and type id stands for; empty when none.
std::string EntryNameFor(Int32 gvPluginId, Int32 typeId) {
  // The bitmap shader is answered before the table is asked. For other ids a missing row gives an
  // empty name, which callers read as no match.
  auto hostShaderName = [](Int32 hostShaderId) -> std::string {
    if (hostShaderId == Xbitmap) return EntryNames::kImage;
    const C4DShaderEntry* row = OstrelShaderNetwork::FindC4DShaderEntry(hostShaderId);
    return row ? row->name.GetUtf8() : std::string();
  };
  // With -1 the kind is not given, so typeId is tried as the reference id, then as a host shader
  // id, then as a type id whose row leads to a host shader. If none of these match, control falls
  // to the general lookup at the end.
  if (gvPluginId == -1) {
    if (typeId == EntryIds::kReference) return EntryNames::kReference;
    if (OstrelShaderNetwork::FindC4DShaderEntry(typeId)) return hostShaderName(typeId);
    if (const C4DShaderEntry* row = OstrelShaderNetwork::FindC4DShaderEntryByTypeId(typeId))
      return hostShaderName(row->hostShaderId);
  } else if (gvPluginId == kReferenceGvOperatorId) {
    return EntryNames::kReference;
  } else if (gvPluginId == ID_C4D_SHADER_GV_OPERATOR) {
    // An unknown host shader ends here with an empty name; it does not go on to FindShaderEntry.
    return hostShaderName(typeId);
  }
  const auto entry = FindShaderEntry(typeId);
  return entry ? entry->name : std::string();
}

}  // namespace

// An id pair without an entry name gives an invalid node and leaves the graph untouched.
maxon::GraphNode OstrelShaderNetwork::CreateGraphShaderNode(const maxon::GraphModelRef& graph, Int32 gvPluginId,
                                                            Int32 typeId) {
  const std::string name = EntryNameFor(gvPluginId, typeId);
  return name.empty() ? maxon::GraphNode() : AddGraphShaderNode(graph, name);
}

// A node master takes precedence over the graph. The position and context are used for GV nodes
// only. The result is a new wrapper that the caller must delete, and null means that no node was
// created.
OstrelShaderNode* OstrelShaderNetwork::CreateShaderNode(const OstrelMaterialGraph& network, Int32 gvPluginId,
                                                        Int32 typeId, Int32 x, Int32 y, void* context) {
  if (network.nodeMaster) {
    GvNode* node = CreateGvShaderNode(network.nodeMaster, gvPluginId, typeId, x, y, context);
    return node ? new OstrelGvShaderNode(node) : nullptr;
  }
  if (!network.graph.IsValid()) return nullptr;
  const maxon::GraphNode node = CreateGraphShaderNode(network.graph, gvPluginId, typeId);
  return node.IsValid() ? new OstrelGraphShaderNode(node, false) : nullptr;
}

// Builds the material completely before the document sees it: allocate, fetch the graph, add the
// shader and connect it to the root, then insert. A failure to create the shader therefore only
// needs the material freed. A failed root connection is just logged, and the material is still
// returned.
BaseMaterial* OstrelShaderNetwork::CreateNodeMaterial(BaseDocument* doc, const String& name, Int32 typeId,
                                                      const String& nodeName) {
  if (!doc) return nullptr;
  BaseMaterial* material = AllocMaterial(0, name);
  if (!material) return nullptr;
  maxon::Result<maxon::GraphModelRef> graph = material->GetGraph(NodeSpaceIds::NODESPACE);
  if (!graph) {
    LogErrorResult(graph.GetError(), "Failed to create Ostrel Node Material: %s", name.GetUtf8().c_str());
    BaseMaterial::Free(material);  // never inserted anywhere: nobody else holds it
    return nullptr;
  }
  // Carries the outcome out of the block below, whose end closes the transaction.
  bool created = false;
  {
    OstrelGraphTransaction edit(graph.GetValue());
    OstrelMaterialGraph network;
    network.graph = graph.GetValue();
    // Declared after the transaction, so the wrapper is destroyed before the transaction ends. The
    // cast below relies on network having no node master, as CreateShaderNode then returns an
    // OstrelGraphShaderNode.
    const std::unique_ptr<OstrelShaderNode> node(
        CreateShaderNode(network, kOstrelShaderNodeId, typeId, 250, 200, nullptr));
    if (node) {
      created = true;
      if (!nodeName.IsEmpty()) node->SetName(nodeName);
      // The output's id is read from the created node, so no port name has to be assumed for the
      // given typeId.
      const maxon::GraphNode output = GetNodeOutputPort(static_cast<OstrelGraphShaderNode*>(node.get())->GetGraphNode());
      OstrelShaderPort(node.get(), OstrelShaderParam(-1, output.GetPath().GetLastId()), false)
          .ConnectToRoot(OSTREL_ROOT_PORT_SHADER);
    }
  }
  // Freed only once the transaction on its graph has ended.
  if (!created) {
    BaseMaterial::Free(material);
    return nullptr;
  }
  doc->InsertMaterial(material);
  EventAdd(1);
  doc->SetActiveMaterial(material, SELECTION_NEW);
  return material;
}

BaseMaterial* OstrelShaderNetwork::CreateMaterial(BaseDocument* doc, const String& name, Int32 typeId,
                                                  const String& nodeName) {
  if (PreferLegacyMaterials() == 0) return CreateNodeMaterial(doc, name, typeId, nodeName);
  return CreateShaderNetworkMaterial(doc, name, typeId, nodeName);
}

// The scene is written to two places, the plugin's own record and the host's preview settings.
// Each is updated if it exists, and a missing record does not stop the second update.
void OstrelShaderNetwork::SetMaterialPreviewScene(BaseMaterial* material, const String& sceneName) {
  if (!material) return;
  if (OstrelMatPreviewData* record = GetMatPreviewData(material)) {
    record->previewType = maxon::MatPreviewUser;
    record->sceneName = sceneName;
  }
  auto* preview = static_cast<MaterialPreviewData*>(
      material->GetDataInstance()->GetCustomDataType(MATERIAL_PREVIEW_SETTINGS, CUSTOMDATATYPE_MATPREVIEW));
  if (!preview) return;
  preview->SetPreviewType(maxon::MatPreviewUser);
  preview->SetUserScene(sceneName);
}

// Removes the node behind the wrapper, not the wrapper, which the caller still has to free.
void OstrelShaderNetwork::RemoveShaderNode(OstrelShaderNode* node) {
  if (!node) return;
  if (node->GetKind() == OSTREL_NODE_KIND_GV) RemoveGvNode(static_cast<OstrelGvShaderNode*>(node)->GetGvNode());
  else if (node->GetKind() == OSTREL_NODE_KIND_GRAPH) RemoveGraphNode(static_cast<OstrelGraphShaderNode*>(node)->GetGraphNode());
}

void OstrelShaderNetwork::RemoveGraphNode(const maxon::GraphNode& node) {
  if (!node.IsValid()) return;
  // The id is read before the removal, while the node can still be asked for its path, and is
  // needed only for the error text.
  const std::string id = node.GetPath().GetLastId().ToString().GetUtf8();
  if (const maxon::Result<void> removed = node.Remove(); !removed)
    LogErrorResult(removed.GetError(), "Faild to remove shader node: %s", id.c_str());
}

// A true result from Read means failure and gives an empty path, so callers cannot tell a failed
// read from a root port without a node.
maxon::NodePath OstrelShaderNetwork::GetGraphRootNode(const BaseMaterial* material, Int32 rootId, bool flattenGroups) {
  OstrelGraphShaderNetwork snapshot;
  if (snapshot.Read(material, OstrelGraphShaderNetwork::READ_ROOT_PORTS, flattenGroups, true, true))
    return maxon::NodePath();
  return snapshot.GetRootNode(rootId);
}

// Returns a new wrapper owned by the caller, or null when the material is of neither kind or no
// root node is found.
OstrelShaderNode* OstrelShaderNetwork::GetRootNode(BaseMaterial* material, Int32 rootId) {
  if (IsShaderNetworkMaterial(material)) {
    GvNode* node = GetGvRootInputNode(GetNodeMaster(material), rootId);
    return node ? new OstrelGvShaderNode(node) : nullptr;
  }
  if (!IsOstrelNodeMaterial(material)) return nullptr;
  // The snapshot yields only a path, which is looked up again in the material's graph below to get
  // a node that can be edited.
  const maxon::NodePath path = GetGraphRootNode(material, rootId, false);
  if (path.IsEmpty()) return nullptr;
  maxon::Result<maxon::GraphModelRef> graph = material->GetGraph(NodeSpaceIds::NODESPACE);
  if (!graph) {
    LogError("Failed to read root node of material: %s", NameOf(material).c_str());
    return nullptr;
  }
  const maxon::GraphNode node = graph.GetValue().GetNode(path);
  return node.IsValid() ? new OstrelGraphShaderNode(node, false) : nullptr;
}

// Node-based materials are judged by whether a node sits at the displacement root port, with
// groups flattened. Everything else, a null material included, goes to the legacy lookup.
bool OstrelShaderNetwork::HasDisplacement(BaseMaterial* material, BaseDocument* doc) {
  if (material && material->GetType() == Mmaterial && material->IsNodeBased())
    return !GetGraphRootNode(material, OSTREL_ROOT_PORT_DISPLACEMENT, true).IsEmpty();
  return GetLegacyDisplacementShader(material, doc) != nullptr;
}

// Stores the path in the context dictionary on the graph root. An empty error means success, and
// it is also returned for a null material.
maxon::Error OstrelShaderNetwork::SetSoloNodePath(const BaseMaterial* material, const maxon::NodePath& path) {
  if (!material) return maxon::Error();
  maxon::Result<maxon::GraphModelRef> graph = material->GetGraph(NodeSpaceIds::NODESPACE);
  if (!graph) return graph.GetError();
  const maxon::GraphNode root = graph.GetValue().GetRoot();
  maxon::Result<maxon::Data> context = root.GetValue(maxon::graph_attributes::NODESPACE_CONTEXT);
  if (!context) return context.GetError();
  const auto* stored = context.GetValue().GetTypedPtr<maxon::DataDictionary>();
  // Works on a copy of the stored dictionary and writes it back whole, so its other entries
  // survive. If the attribute is absent or of another type, a new dictionary is started.
  maxon::DataDictionary dictionary = stored ? *stored : maxon::DataDictionary();
  dictionary.Set(maxon::graph_attributes::SOLO_NODE_PATH, maxon::Data(path));
  const maxon::Result<void> written = root.SetValue(maxon::graph_attributes::NODESPACE_CONTEXT, maxon::Data(dictionary));
  return written ? maxon::Error() : written.GetError();
}

// Touches the default value of the end node's shader port without giving it a new value. The
// unnamed integer has no effect. An empty error is also returned when there is no material or no
// such port, so it does not prove that an update took place.
maxon::Error OstrelShaderNetwork::ForceNodeMaterialUpdate(const BaseMaterial* material, Int32) {
  if (!material) return maxon::Error();
  const maxon::GraphNode end = FindMaterialEndNode(material);
  const maxon::Result<maxon::GraphNode> port = FindGraphPort(end, NodeSpaceIds::SHADER.GetCString());
  if (!port) return port.GetError();
  if (!port.GetValue().IsValid()) return maxon::Error();
  // Opened only once the port is known to exist, and kept open until the function returns, so the
  // touch happens inside the transaction.
  OstrelGraphTransaction edit(GetMaterialGraph(material));
  const maxon::Result<void> touched = port.GetValue().TouchValue(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE);
  return touched ? maxon::Error() : touched.GetError();
}
