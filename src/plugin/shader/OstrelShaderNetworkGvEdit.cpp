// Reference lists, node editing and creation of the graph-view layer.
#include <algorithm>
#include <cstdio>
#include <string>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_general.h"
#include "c4d_hosttypes.h"
#include "c4d_registry.h"
#include "c4d_graphview.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/shader/C4DShaderTable.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderEntryLookup.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/documents/NodeParameters.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "maxon/graph.h"
#include "maxon/nodespaces.h"

namespace {

// Maintains the links from an element back to the graph-view nodes that use it, edits such nodes,
// and creates nodes and materials. A new network material comes from AllocMaterial, gets its first
// node through CreateGvShaderNode, which settles the operator, and CreateGvNode, which builds and
// sets up the node, and enters the document only once it is connected and named. The back links
// live in the element's own container as a count followed by link slots. Node colours and the
// preferred material kind are read from the stored preferences, with fixed fallbacks when these
// are missing.
constexpr Int32 kPrivateDataContainer = 900000;
// Preference entry (in the shader category colours) of the host-shader node colour.
constexpr Int32 kHostShaderNodeColorEntry = 1406076246;
// Used when the preferences hold no container of category colours. The components equal 97, 98 and
// 100 on a scale of 255.
const Vector kDefaultHostShaderNodeColor(0.3803921568627451, 0.3843137254901961, 0.39215686274509803);
// Materials' names are cut to this many bytes before a counter is appended.
constexpr size_t kMaterialNameBytes = 63;

// Pads the counter to two digits and lets it grow beyond that: "Glass" with 1 gives "Glass_01",
// with 100 "Glass_100". Even the longest Int32 fits the 16-byte buffer.
std::string NumberedName(const std::string& base, Int32 counter) {
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "_%02d", counter);
  return base + suffix;
}

// A standard material holding the renderer's node space; null (with one error line) when
// the host refuses the space. The Renderer command (kRendererCommandId) makes the renderer the
// document's engine, whose node space then is the active one.
BaseMaterial* AllocNodeMaterial() {
  if (!(maxon::GetActiveNodeSpaceId() == NodeSpaceIds::NODESPACE)) CallCommand(kRendererCommandId);
  BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
  if (!material) return nullptr;
  const maxon::Result<void> added = material->AddNodeSpace(NodeSpaceIds::NODESPACE);
  if (added) return material;
  LogError("Failed to add Ostrel node space to new Node Material: %s", added.GetError().GetMessage().GetUtf8().c_str());
  // The material belongs to no document yet, so it has to be freed here or it would leak.
  BaseMaterial::Free(material);
  return nullptr;
}

}  // namespace

// ---- reference lists

void OstrelShaderNetwork::GetReferencingGvNodes(BaseList2D* element, std::vector<GvNode*>& list) {
  if (!element) return;
  const BaseContainer* data = element->GetDataInstance();
  const Int32 count = data->GetInt32(REFERENCE_LIST_COUNT, 0);
  const BaseDocument* doc = element->GetDocument();
  for (Int32 i = 1; i <= count; ++i) {
    // Slots are counted from 1 because the count itself occupies the id before the first link.
    BaseList2D* linked = data->GetLink(REFERENCE_LIST_COUNT + i, doc);
    if (!linked || !linked->IsInstanceOf(ID_GV_NODE)) continue;
    // A stored link alone proves nothing, since the node may have been pointed at another element
    // since. It counts only if the node's own data still links back to this element.
    BaseContainer* nodeData = GetNodeDataContainer(linked);
    if (nodeData && nodeData->GetLink(REFERENCE_NODE_MATERIAL, linked->GetDocument()) == element)
      list.push_back(static_cast<GvNode*>(linked));
  }
}

// Drops stale entries and closes the gaps. With three stored nodes of which the second no longer
// points back, the count becomes 2, the first two slots hold nodes one and three, and the third
// slot is cleared.
void OstrelShaderNetwork::UpdateGvReferenceList(BaseList2D* element) {
  if (!element) return;
  std::vector<GvNode*> nodes;
  GetReferencingGvNodes(element, nodes);
  BaseContainer* data = element->GetDataInstance();
  const Int32 oldCount = data->GetInt32(REFERENCE_LIST_COUNT, 0);
  const auto count = static_cast<Int32>(nodes.size());
  // The collected nodes are a selection from the stored list, so an equal count means that no
  // entry was dropped and the container needs no write.
  if (count == oldCount) return;
  data->SetInt32(REFERENCE_LIST_COUNT, count);
  for (Int32 i = 0; i < count; ++i) data->SetLink(REFERENCE_LIST_FIRST + i, nodes[static_cast<size_t>(i)]);
  for (Int32 i = count; i < oldCount; ++i) data->SetLink(REFERENCE_LIST_FIRST + i, nullptr);
}

// Climbs from an element to the owners of the networks that use it, then to the users of those
// owners, and so on. The set receives these owners, not the nodes. The starting element isn't
// added up front, so it turns up only when a cycle leads back to it.
void OstrelShaderNetwork::CollectReferencingGvNodes(BaseList2D* element, std::set<BaseList2D*>& set) {
  std::vector<GvNode*> nodes;
  GetReferencingGvNodes(element, nodes);
  for (GvNode* node : nodes) {
    GvNodeMaster* master = node->GetNodeMaster();
    BaseList2D* owner = master ? master->GetOwner() : nullptr;
    // The set stops the walk at a material met before, so reference cycles end.
    if (owner && set.insert(owner).second) CollectReferencingGvNodes(owner, set);
  }
}

// ---- node editing

void OstrelShaderNetwork::RemoveGvNode(GvNode* node) {
  if (!node) return;
  // A node inside a master is freed through that master. Only a node without one is unlinked and
  // freed directly.
  if (GvNodeMaster* master = node->GetNodeMaster()) {
    master->FreeNode(node);
    return;
  }
  node->Remove();
  // Free takes its pointer by reference and as the base type, so a GvNode pointer can't be passed
  // directly.
  BaseList2D* element = node;
  BaseList2D::Free(element);
}

void OstrelShaderNetwork::SwapGvNodeValues(GvNode* node, Int32 idA, Int32 idB) {
  BaseContainer* data = GetNodeDataContainer(node);
  if (!data) return;
  // Both values are copied out before the container is written, so neither overwrites the other.
  const GeData a = data->GetData(idA);
  const GeData b = data->GetData(idB);
  data->SetData(idA, b);
  data->SetData(idB, a);
}

// Records which node is active as its zero-based position in the order CollectGvNodes delivers, so
// the third node is stored as 2. A reader of this number must list the nodes in the same order.
void OstrelShaderNetwork::SetActiveGvNodeIndex(GvNode* node) {
  GvNodeMaster* master = node ? node->GetNodeMaster() : nullptr;
  BaseList2D* owner = master ? master->GetOwner() : nullptr;
  if (!owner) return;
  std::vector<GvNode*> nodes;
  CollectGvNodes(master, nodes);
  const auto it = std::find(nodes.begin(), nodes.end(), node);
  if (it != nodes.end()) owner->GetDataInstance()->SetInt32(SHADER_NETWORK_ACTIVE_NODE, static_cast<Int32>(it - nodes.begin()));
  // A master may have no open view; then the index is stored and there is no selection to update.
  if (GvDisplay* display = GvGetWorld()->GetMasterDisplay(master)) display->SelectNode(node, true, false, true);
}

// Returns a pointer into the element's own data, so edits through it take effect directly and it
// must not outlive that data. Without create, a missing container gives null and the element stays
// unchanged.
BaseContainer* OstrelShaderNetwork::GetPrivateDataContainer(BaseList2D* element, bool create) {
  if (!element) return nullptr;
  BaseContainer* data = element->GetDataInstance();
  BaseContainer* found = data->GetContainerInstance(kPrivateDataContainer);
  if (found || !create) return found;
  data->SetContainer(kPrivateDataContainer, BaseContainer());
  // SetContainer stores a copy of the empty container, so the stored instance has to be fetched
  // again.
  return data->GetContainerInstance(kPrivateDataContainer);
}

// ---- creation

void OstrelShaderNetwork::SetUpGvRoot(GvNodeMaster* master) {
  if (GvNode* root = master ? master->GetRoot() : nullptr) root->SetInNodeTable(true);
}

// Makes the node under the master's root, tells it its type by a setup request and adds its first
// output port. The context pointer is only passed on in the request.
GvNode* OstrelShaderNetwork::CreateGvNode(GvNodeMaster* master, Int32 gvPluginId, Int32 typeId, Int32 x, Int32 y,
                                          void* context) {
  if (!master) return nullptr;
  GvNode* node = master->CreateNode(master->GetRoot(), gvPluginId, nullptr, x, y);
  if (!node) return nullptr;
  OstrelRequest setup(OSTREL_REQUEST_SETUP_NODE);
  setup.Data().SetInt32(OSTREL_REQUEST_ARG1, typeId);
  setup.Data().SetBool(OSTREL_REQUEST_ARG2, true);
  setup.Data().SetVoid(OSTREL_REQUEST_ARG3, context);
  // The setup goes out before the ports are listed, so the list comes from a node that has already
  // been told its type.
  setup.Send(node);
  std::vector<Int32> outputs;
  node->GetPortList(GV_PORT_OUTPUT, outputs);
  if (!outputs.empty()) node->AddPort(GV_PORT_OUTPUT, outputs.front(), false);
  return node;
}

// An operator id of -1 asks for the operator to be derived from the type: reference, host shader,
// or the plug-in's general shader node. An explicit id skips this first choice but still passes
// through the entry lookup below.
GvNode* OstrelShaderNetwork::CreateGvShaderNode(GvNodeMaster* master, Int32 gvPluginId, Int32 typeId, Int32 x, Int32 y,
                                                void* context) {
  if (!master) return nullptr;
  if (gvPluginId == -1) {
    if (typeId == EntryIds::kReference) {
      gvPluginId = kReferenceGvOperatorId;
    } else if (OstrelShaderNetwork::IsC4DShaderId(typeId)) {
      gvPluginId = ID_C4D_SHADER_GV_OPERATOR;
    } else if (const C4DShaderEntry* row = OstrelShaderNetwork::FindC4DShaderEntryByTypeId(typeId)) {
      gvPluginId = ID_C4D_SHADER_GV_OPERATOR;
      // Here the type came as the plug-in's own id for a host shader. The host shader operator
      // works with the host's id, so the type is translated as well.
      typeId = row->hostShaderId;
    } else {
      gvPluginId = kOstrelShaderNodeId;
    }
  }
  if (gvPluginId == kOstrelShaderNodeId) {
    const auto entry = FindShaderEntry(typeId);
    // An entry may name an operator of its own, which replaces the general one; zero means it has
    // none. This also applies when the caller passed the general id explicitly, as
    // CreateShaderNetworkMaterial does.
    if (entry && entry->gvPluginId != 0) gvPluginId = entry->gvPluginId;
  }
  return CreateGvNode(master, gvPluginId, typeId, x, y, context);
}

// Builds the material completely before the document sees it. A failure up to the first node
// returns null and leaves the document untouched.
BaseMaterial* OstrelShaderNetwork::CreateShaderNetworkMaterial(BaseDocument* doc, const String& name, Int32 typeId,
                                                               const String& firstNodeName) {
  if (!doc) return nullptr;
  BaseMaterial* material = AllocMaterial(1, name);
  if (!material) return nullptr;
  GvNodeMaster* master = GetNodeMaster(material);
  GvNode* node = master ? CreateGvShaderNode(master, kOstrelShaderNodeId, typeId, 250, 200, nullptr) : nullptr;
  if (!node) {
    // Not inserted anywhere yet, so the material is still this method's to free.
    BaseMaterial::Free(material);
    return nullptr;
  }
  if (!firstNodeName.IsEmpty()) node->SetName(firstNodeName);
  ConnectToGvRoot(node, 0, OSTREL_ROOT_PORT_SHADER);
  BaseContainer* data = material->GetDataInstance();
  data->SetInt32(SHADER_NETWORK_ACTIVE_NODE, 0);
  data->SetLink(SHADER_NETWORK_FIRST_NODE, node);

  // The first free name of name, name_01, name_02, ... (the base cut on a character).
  String unique = name;
  const std::string base = TruncateUtf8(name.GetUtf8(), kMaterialNameBytes);
  // The full name is tried first and only numbered names use the shortened base. With "Glass" and
  // "Glass_01" taken, the result is "Glass_02". The search runs before insertion, so the material
  // can't clash with itself.
  for (Int32 counter = 1; !IsMaterialNameUnique(unique, doc); ++counter) unique = String(NumberedName(base, counter).c_str());
  material->SetName(unique);
  // The swatch shows the preview scene that the first shader asks for.
  if (const auto entry = FindShaderEntry(typeId); entry && !entry->previewScene.empty())
    SetMaterialPreviewScene(material, String(entry->previewScene.c_str()));

  // From here on the document owns the material. Insertion must come before SetActiveMaterial,
  // which selects among the document's materials.
  doc->InsertMaterial(material);
  EventAdd(1);
  doc->SetActiveMaterial(material, SELECTION_NEW);
  SpecialEventAdd(EVMSG_MATERIALSELECTION, 0, 0);
  return material;
}

GvNode* OstrelShaderNetwork::CreateGvImageShader(GvNode* node, Int32 portId, const Filename& file) {
  if (!node || file.GetString().IsEmpty()) return nullptr;
  // The input port and the master are checked before the image node is made, so a failure here
  // leaves no unused node in the network.
  GvPort* input = FindOrAddGvPort(node, GV_PORT_INPUT, portId);
  GvNodeMaster* master = node->GetNodeMaster();
  if (!input || !master) return nullptr;
  GvNode* image = CreateGvShaderNode(master, kOstrelShaderNodeId, EntryIds::kImage, 250, 200, nullptr);
  if (!image) return nullptr;
  image->SetName(file.GetFile().GetString());
  image->GetOpContainerInstance()->SetFilename(ParamIds::kImageFilename, file);
  GvPort* output = FindOrAddGvPort(image, GV_PORT_OUTPUT, 0);
  if (!output) return nullptr;
  GvNode *fromNode = nullptr, *toNode = nullptr;
  GvPort *fromPort = nullptr, *toPort = nullptr;
  // The check also reports the two ends to use, and the connection is made with those and not with
  // the ports passed in.
  if (master->IsConnectionValid(image, output, node, input, fromNode, fromPort, toNode, toPort))
    node->CreateConnection(fromNode, fromPort, toNode, toPort);
  return image;
}

// Kind 1 is the plug-in's network material and kind 0 a standard material with its node space;
// other values give null. The caller owns the result until it inserts it into a document.
BaseMaterial* OstrelShaderNetwork::AllocMaterial(Int32 kind, const String& name) {
  BaseMaterial* material = nullptr;
  switch (kind) {
    case 1: material = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId); break;
    case 0: material = AllocNodeMaterial(); break;
    default: return nullptr;
  }
  if (material) material->SetName(name);
  return material;
}

namespace {

// The plug-in's preference container in the world preferences (what its preference page
// edits), not made when missing.
const BaseContainer* StoredPreferences() {
  const BaseContainer* world = GetWorldContainerInstance();
  return world ? world->GetContainerInstance(ID_OSTREL_PREFERENCES) : nullptr;
}

}  // namespace

// The number doubles as the kind for AllocMaterial. Missing preferences and a missing entry both
// give 1, the network material.
Int32 OstrelShaderNetwork::PreferLegacyMaterials() {
  const BaseContainer* prefs = StoredPreferences();
  return prefs ? prefs->GetInt32(POSTREL_LEGACY_MATERIALS, 1) : 1;
}

BaseMaterial* OstrelShaderNetwork::AllocPreferredMaterial(const String& name) {
  return AllocMaterial(PreferLegacyMaterials(), name);
}

void OstrelShaderNetwork::RefreshGvNodeColors(BaseMaterial* material) {
  if (!IsShaderNetworkMaterial(material)) return;
  std::vector<GvNode*> nodes;
  CollectGvNodes(GetNodeMaster(material), nodes);
  for (GvNode* node : nodes) {
    const Int32 typeId = GetGvShaderTypeId(node);
    // Type 0 means the node has no shader type of the plug-in, so the lookup is skipped and the
    // node is tried as a host shader below.
    if (const auto entry = typeId != 0 ? FindShaderEntry(typeId) : std::nullopt) {
      node->SetParameter(DescID(GV_NODE_COLOR), GeData(entry->nodeColor));
      continue;
    }
    // Nodes that are neither known entries nor known host shaders keep the colour they have.
    if (node->GetOperatorID() != ID_C4D_SHADER_GV_OPERATOR || !OstrelShaderNetwork::IsC4DShaderId(GetGvC4DShaderId(node))) continue;
    Vector color = kDefaultHostShaderNodeColor;
    const BaseContainer* prefs = StoredPreferences();
    if (const BaseContainer* colors = prefs ? prefs->GetContainerInstance(POSTREL_SHADER_CATEGORY_COLORS) : nullptr)
      color = colors->GetVector(kHostShaderNodeColorEntry);
    node->SetParameter(DescID(GV_NODE_COLOR), GeData(color));
  }
}

void OstrelShaderNetwork::RefreshAllGvNodeColors(BaseDocument* doc) {
  if (!doc) return;
  // No filter is needed in this walk, because RefreshGvNodeColors returns at once for other
  // materials.
  for (BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext())
    RefreshGvNodeColors(material);
}
