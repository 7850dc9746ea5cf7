// How the shader network editor answers edits of the network (new nodes, connections, root
// changes) and drops onto its graph area.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "c4d_graphview.h"
#include "c4d_hosttypes.h"
#include "c4d_graphview_gui.h"
#include "c4d_userarea_drag.h"
#include "maxon/urldata.h"
#include "plugin/networkeditor/OstrelShaderNetworkEditor.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderEntryLookup.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/shadernodes/AovWriteCommands.h"
#include "plugin/shadernodes/ColorCorrectCommands.h"
#include "plugin/shadernodes/LayerCommands.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/files/ActivePathResolver.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/files/OutputPaths.h"
#include "plugin/util/files/PathResolver.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Turns network changes and drag messages into follow-up edits of the graph. The change hooks take
// a new node, a connection or two snapshots of the network and add what the edit implies, such as
// a displacement link to the root, a chosen texture, an AOV registration or an enabled layer.
// Drags run from Message to HandleDrag, which sorts them by payload type and leaves scene elements
// to HandleElementDrop. In that path a negative answer hands the message on to the base editor,
// while zero or more ends it here. Nodes are created only once the drag is finished; before that,
// just the cursor is answered.
constexpr Int32 kDisplacementClassification = 32;
constexpr Int32 kVertexMapShaderLink = 1001;
constexpr Int32 kHostBitmapFile = 1000;
// Host element types taken as vertex maps.
constexpr Int32 kVertexMapTypes[] = {Tvertexmap, Xwrapper, Tvertexcolor};
// Drag types: an image file name, any file name (both a Filename).
constexpr Int32 kDragImageFile = 202;
constexpr Int32 kDragFile = 205;
// Drag cursors: a drop is possible, refused.
constexpr Int32 kCursorAccept = 19;
// The host's message that a window is destroyed.
constexpr Int32 kDestroyMessage = 0x64737479;  // 'dsty'

// Node types whose arrival makes OnNodeAdded register an AOV. The order has no meaning, but a
// writer type missing here would be added without registration.
const char* const kAovWriters[] = {EntryNames::kAovWriteInt, EntryNames::kAovWriteFloat, EntryNames::kAovWriteRgba, EntryNames::kAovWriteRgb,
                                   EntryNames::kAovWriteVector};
// Types for which a new incoming connection enables the layer it belongs to, see
// OnConnectionAdded.
const char* const kLayerShaders[] = {EntryNames::kLayerShader, EntryNames::kLayerRgba, EntryNames::kLayerFloat};

// The operator id is tested before the type id, so a node of another operator never counts as an
// image, whatever its type. Null gives false.
bool IsImageNode(const GvNode* node) {
  return node && node->GetOperatorID() == kOstrelShaderNodeId &&
         OstrelShaderNetwork::GetGvNodeTypeId(node) == EntryIds::kImage;
}

// Type ids are hashes of the entry names, so each candidate is hashed and compared with typeId.
// The result points into the given table and stays valid as long as that table does; null means
// the type is not listed.
const char* NameOfType(Int32 typeId, const char* const* names, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (static_cast<Int32>(HashName(names[i])) == typeId) return names[i];
  return nullptr;
}

bool IsVertexMapType(Int32 type) {
  return std::find(std::begin(kVertexMapTypes), std::end(kVertexMapTypes), type) != std::end(kVertexMapTypes);
}

// The undecided answer of an element drop: the base decides.
enum class DropDecision { Undecided, Accept, Refuse };

}  // namespace

// ---- hooks of the change tracking

void OstrelShaderNetworkEditor::InitNewNode(GvNode* node, const NodeTreeEntry& entry) {
  // The base sets the node up first, so that the connections and file names below are applied to a
  // finished node.
  OstrelNodeEditor::InitNewNode(node, entry);
  GvNodeMaster* master = GetNodeMaster();
  if (!node || !master) return;
  const Int32 op = entry.gvOperatorId, type = entry.nodeTypeId;

  // The displacement operator qualifies by itself. Another node needs an entry whose
  // classification has bit 32 set (33 & 32 is 32, 31 & 32 is 0) and must be either the generic
  // shader operator or the operator which that entry names.
  Bool displacement = op == kOstrelDisplacementNodeId;
  if (!displacement) {
    const std::optional<ShaderEntryView> view = FindShaderEntry(type);
    displacement = view && (view->classification & kDisplacementClassification) &&
                   (op == kOstrelShaderNodeId || op == view->gvPluginId);
  }
  if (displacement) {
    // A root displacement input that is already connected keeps its source; a new node takes the
    // place only when it is free or the port does not exist yet.
    GvPort* port = OstrelShaderNetwork::GetGvRootPort(master, OSTREL_ROOT_PORT_DISPLACEMENT, false);
    if (!port || !port->IsIncomingConnected()) {
      // A node without an output port is connected with port id 0.
      GvPort* output = OstrelShaderNetwork::GetFirstGvOutPort(node);
      OstrelShaderNetwork::ConnectToGvRoot(node, output ? output->GetMainID() : 0, OSTREL_ROOT_PORT_DISPLACEMENT);
    }
  }

  const Bool image = op == kOstrelShaderNodeId && type == EntryIds::kImage;
  const Bool bitmap = op == ID_C4D_SHADER_GV_OPERATOR && type == Xbitmap;
  // The displacement link is already made at this point, so leaving here, or cancelling the file
  // choice below, only means that the node stays without a file.
  if (!_autoOpenFileBrowser || !(image || bitmap)) return;
  const Filename file = SelectTextureFile(master->GetDocument());
  if (file.GetString().IsEmpty()) return;
  if (image) {
    OstrelGvShaderNode(node).SetFilename(ShaderParamTable::image::FILENAME, file);
  } else if (BaseList2D* shader = node->GetOpContainerInstance()->GetLink(C4D_SHADER_NODE_SHADER, master->GetDocument())) {
    // A host bitmap keeps its file in the shader linked to the node, not in the node itself, so
    // the name goes into that shader's container.
    shader->GetDataInstance()->SetFilename(kHostBitmapFile, file);
  }
}

Int32 OstrelShaderNetworkEditor::GetRootChangeFlags(const OstrelGvShaderNetwork& now,
                                                    const OstrelGvShaderNetwork& before) const {
  // Resolved inputs decide for shader and displacement: a rewiring that ends at the same resolved
  // node does not count as a root change.
  if (now.GetResolvedRootInput(OSTREL_ROOT_PORT_SHADER) == before.GetResolvedRootInput(OSTREL_ROOT_PORT_SHADER) &&
      now.GetResolvedRootInput(OSTREL_ROOT_PORT_DISPLACEMENT) ==
          before.GetResolvedRootInput(OSTREL_ROOT_PORT_DISPLACEMENT)) {
    // For the viewport both the direct and the resolved input count. A change of either gives -1,
    // no change gives 0. This is reached only when shader and displacement are the same, so their
    // change takes precedence over the viewport's.
    if (now.GetRootInput(OSTREL_ROOT_PORT_VIEWPORT) != before.GetRootInput(OSTREL_ROOT_PORT_VIEWPORT)) return -1;
    return now.GetResolvedRootInput(OSTREL_ROOT_PORT_VIEWPORT) != before.GetResolvedRootInput(OSTREL_ROOT_PORT_VIEWPORT)
               ? -1
               : 0;
  }
  GvNode* displacement = now.GetRootInput(OSTREL_ROOT_PORT_DISPLACEMENT);
  GvNodeMaster* master = GetNodeMaster();
  // An image newly plugged straight into root displacement gets the same reaction as one connected
  // to a node. The direct input is compared here, since the reaction concerns the node that holds
  // the connection.
  if (displacement != before.GetRootInput(OSTREL_ROOT_PORT_DISPLACEMENT) && IsImageNode(displacement) && master) {
    OstrelGvShaderNode source(displacement);
    const OstrelGvShaderNode root(master->GetRoot());
    OnImageOutputConnected(source, OstrelShaderParam(0, "output"), root, OstrelShaderParam(OSTREL_ROOT_PORT_DISPLACEMENT));
  }
  return OSTREL_NODE_CHANGED_ROOT;
}

void OstrelShaderNetworkEditor::OnNodeAdded(GvNode* node) {
  if (!node) return;
  if (!NameOfType(OstrelShaderNetwork::GetGvNodeTypeId(node), kAovWriters, std::size(kAovWriters))) return;
  OstrelGvShaderNode writer(node);
  RegisterAovWriteShaderAov(writer);
}

void OstrelShaderNetworkEditor::OnConnectionAdded(const OstrelGvConnection& connection) {
  // Both ends are needed from here on. The two reactions below are independent: an image plugged
  // into a layer shader triggers both.
  if (!connection.source || !connection.destination) return;
  if (IsImageNode(connection.source)) {
    OstrelGvShaderNode source(connection.source);
    const OstrelGvShaderNode destination(connection.destination);
    OnImageOutputConnected(source, OstrelShaderParam(connection.sourcePortId), destination,
                           OstrelShaderParam(connection.destinationPortId));
  }
  const char* layerEntry = NameOfType(OstrelShaderNetwork::GetGvNodeTypeId(connection.destination), kLayerShaders,
                                      std::size(kLayerShaders));
  if (!layerEntry) return;
  // The port id is translated into the parameter name that EnableLayerOfInput works with; a port
  // without a name belongs to no layer that could be enabled.
  const std::string input = SharedTranslatorUtil()->GetOutputParameterName(layerEntry, connection.destinationPortId, false);
  if (input.empty()) return;
  OstrelGvShaderNode layer(connection.destination);
  EnableLayerOfInput(layer, OstrelShaderParam(connection.destinationPortId, input.c_str()));
}

void OstrelShaderNetworkEditor::OnConnectionRemoved(const OstrelGvConnection& connection, Bool sourceExists,
                                                    Bool destinationExists) {
  // The existence flags must be tested before IsImageNode, which reads the node: after a deletion
  // the connection still holds the old pointer. A connection that vanished along with one of its
  // nodes needs no update.
  if (!sourceExists || !destinationExists || !IsImageNode(connection.source)) return;
  OstrelGvShaderNode image(connection.source);
  OnOutputChangedUpdateColorCorrect(image, OstrelShaderParam(connection.sourcePortId));
}

// ---- drops

Int32 OstrelShaderNetworkEditor::Message(const BaseContainer& msg, BaseContainer& result) {
  if (msg.GetId() == BFM_DRAGRECEIVE) {
    // Without a network or its view there is nothing to drop on, so the drag goes straight to
    // GeDialog, past the node editor's own handling.
    if (!GetNodeMaster() || !GetNodeGui()) return GeDialog::Message(msg, result);
    if (CheckDropArea(NODE_EDITOR_GRAPH_AREA, msg, true, true)) {
      const Int32 answer = HandleDrag(msg, result);
      // A negative answer falls through to the base editor at the end, which then handles the drag
      // as its own.
      if (answer >= 0) return answer;
    }
  } else if (msg.GetId() == kDestroyMessage) {
    // The window goes, and its detached preview with it; gadget 1003 goes with the layout.
    // A sampling for the hidden histogram is stopped and joined.
    _histogramGui.StopThreads();
    if (_previewDialog.IsOpen()) _previewDialog.Close();
    _previewInDialog = false;
    _dockedPreview = nullptr;
  }
  return OstrelNodeEditor::Message(msg, result);
}

Int32 OstrelShaderNetworkEditor::HandleDrag(const BaseContainer& msg, BaseContainer& result) {
  Int32 type = 0;
  void* object = nullptr;
  // The payload's real type depends on the drag type, so the casts below hold only inside their
  // matching case.
  if (!GetDragObject(msg, &type, &object) || !object) return -1;
  const Bool dropped = msg.GetBool(BFM_DRAG_FINISHED);
  const Int32 x = msg.GetInt32(BFM_DRAG_SCREENX), y = msg.GetInt32(BFM_DRAG_SCREENY);
  switch (type) {
    case DRAGTYPE_ATOMARRAY: return HandleElementDrop(msg, result, static_cast<AtomArray*>(object), dropped, x, y);
    case kDragImageFile:
      if (!dropped) return SetDragDestination(kCursorAccept);
      CreateImageNodeFromFile(*static_cast<const Filename*>(object), x, y, String());
      return true;
    case kDragFile: {
      const Filename& file = *static_cast<const Filename*>(object);
      // The suffix is compared in lower case, so "Noise.OSL" is taken as well; other files are
      // left to the base.
      if (file.GetSuffix().ToLower() != String("osl")) return -1;
      if (!dropped) return SetDragDestination(kCursorAccept);
      CreateOslNodeFromFile(file, x, y);
      return true;
    }
    case DRAGTYPE_FILE_REFERENCES: {
      // Every image of the list becomes a node, named as the list names it; the base sees
      // the message as well.
      for (const maxon::Url& url : *static_cast<const maxon::BaseArray<maxon::Url>*>(object)) {
        const Filename file = UrlToFilename(url);
        if (!IsImageFile(file.GetString().GetUtf8())) continue;
        // While dragging, the first image found is enough to show the accepting cursor, even if
        // the rest of the list is skipped.
        if (!dropped) return SetDragDestination(kCursorAccept);
        CreateImageNodeFromFile(file, x, y, String(maxon::GetUrlData(url, maxon::URLDATA_NAME)));
      }
      return -1;
    }
    default: return -1;
  }
}

Int32 OstrelShaderNetworkEditor::HandleElementDrop(const BaseContainer&, BaseContainer&, AtomArray* elements,
                                                   Bool dropped, Int32 x, Int32 y) {
  BaseList2D* edited = GetOwner();
  // The materials that reference the edited one, directly or through others: a reference
  // to one of them would close a cycle.
  std::set<BaseList2D*> referencing;
  // Without an owner the set stays empty and every material may be referenced.
  if (edited) OstrelShaderNetwork::CollectReferencingGvNodes(edited, referencing);
  auto isMaterial = [](const BaseList2D* element) { return element->GetType() == kOstrelShaderNetworkMaterialId; };
  auto mayReference = [&](BaseList2D* element) { return element != edited && !referencing.count(element); };

  DropDecision decision = DropDecision::Undecided;
  // The first element that decides settles the cursor for the whole drag. A material that already
  // references the edited one decides nothing and the search goes on, so such a material followed
  // by an object still gives Accept.
  for (Int32 i = 0; i < elements->GetCount() && decision == DropDecision::Undecided; ++i) {
    auto* element = static_cast<BaseList2D*>(elements->GetIndex(i));
    if (!element) continue;
    if (isMaterial(element)) {
      if (element == edited) decision = DropDecision::Refuse;
      else if (mayReference(element)) decision = DropDecision::Accept;
    } else if (IsVertexMapType(element->GetType()) || element->IsInstanceOf(Obase) ||
               element->IsInstanceOf(Tbase)) {
      decision = DropDecision::Accept;
    }
  }
  if (!dropped) {
    if (decision == DropDecision::Undecided) return -1;
    return SetDragDestination(decision == DropDecision::Accept ? kCursorAccept : MOUSE_FORBIDDEN);
  }

  GvNodeMaster* master = GetNodeMaster();
  Int32 left = 0, top = 0;
  GetItemDim(NODE_EDITOR_GRAPH_AREA, &left, &top, nullptr, nullptr);
  Bool referenced = false;
  // The drop walks all elements again, not just the deciding one: two objects and a material make
  // three nodes. Each material is therefore checked again before it is referenced.
  for (Int32 i = 0; i < elements->GetCount(); ++i) {
    auto* element = static_cast<BaseList2D*>(elements->GetIndex(i));
    if (!element) continue;
    if (isMaterial(element)) {
      if (!mayReference(element)) continue;
      // Made with the material, the node enters itself in the material's reference list.
      GvNode* node = OstrelShaderNetwork::CreateGvShaderNode(master, kReferenceGvOperatorId, EntryIds::kReference,
                                                             x - left, y - top, element);
      if (!node) continue;
      node->SetName(MakeUniqueNodeName(element->GetName()));
      if (GvNodeGUI* gui = GetNodeGui()) gui->OptimizeNode(node);
      referenced = true;
    } else if (IsVertexMapType(element->GetType())) {
      // Vertex maps are tested before the general tag type; a vertex map tag would otherwise end
      // up as an object node.
      CreateVertexMapNode(element, x, y);
    } else if (element->IsInstanceOf(Obase) || element->IsInstanceOf(Tbase)) {
      CreateObjectShaderNode(element, x, y);
    }
  }
  // One redraw serves all new references; the other kinds are shown by their own create methods.
  if (referenced)
    if (GvNodeGUI* gui = GetNodeGui()) gui->Redraw();
  if (decision == DropDecision::Undecided) return -1;
  // Accept gives 1 and Refuse gives 0, and both end the message in Message; only -1 reaches the
  // base.
  return decision == DropDecision::Accept;
}

// Changes both coordinates in place, from the drag's position to one inside the graph area: x 500
// with the area starting at 120 becomes 380. The search for a free spot may then move it further,
// so that nodes do not cover each other.
void OstrelShaderNetworkEditor::GraphPosition(Int32& x, Int32& y) const {
  Int32 left = 0, top = 0;
  GetItemDim(NODE_EDITOR_GRAPH_AREA, &left, &top, nullptr, nullptr);
  x -= left;
  y -= top;
  FindFreeNodePosition(x, y);
}

void OstrelShaderNetworkEditor::CreateObjectShaderNode(BaseList2D* element, Int32 x, Int32 y) {
  GraphPosition(x, y);
  GvNode* node = OstrelShaderNetwork::CreateGvShaderNode(GetNodeMaster(), kOstrelObjectNodeId, kOstrelObjectNodeId, x, y, nullptr);
  if (!node) return;
  // The link is set before the node is shown, as in the other create methods, so it appears with
  // its values in place.
  OstrelGvShaderNode(node).SetLink(OstrelShaderParam(ParamIds::kObjectRef), element);
  ShowNewNode(node);
}

void OstrelShaderNetworkEditor::CreateVertexMapNode(BaseList2D* element, Int32 x, Int32 y) {
  GraphPosition(x, y);
  GvNodeMaster* master = GetNodeMaster();
  GvNode* node = OstrelShaderNetwork::CreateGvShaderNode(master, ID_C4D_SHADER_GV_OPERATOR, Xvertexmap, x, y,
                                                         nullptr);
  if (!node) return;
  node->SetName(element->GetName());
  // The map is linked in the host shader behind the node. Node and shader both get the element's
  // name; if no shader is found, the node is still shown, but without a map.
  if (BaseList2D* shader = node->GetOpContainerInstance()->GetLink(C4D_SHADER_NODE_SHADER, master->GetDocument())) {
    shader->SetName(element->GetName());
    shader->GetDataInstance()->SetLink(kVertexMapShaderLink, element);
  }
  ShowNewNode(node);
}

void OstrelShaderNetworkEditor::CreateImageNodeFromFile(const Filename& file, Int32 x, Int32 y, const String& name) {
  GraphPosition(x, y);
  GvNodeMaster* master = GetNodeMaster();
  GvNode* node = OstrelShaderNetwork::CreateGvShaderNode(master, kOstrelShaderNodeId, EntryIds::kImage, x, y, nullptr);
  if (!node) return;
  const std::string path = file.GetString().GetUtf8();
  // A name from the caller wins; otherwise the file name without its last suffix is used, so
  // "brick.v2.png" becomes "brick.v2".
  node->SetName(name.IsEmpty() ? String(std::filesystem::path(path).stem().string().c_str()) : name);
  // With a resolver the path is stored relative to the project where it can provide that; without
  // one the file is stored as dropped.
  const std::shared_ptr<const PathResolver> resolver = ActivePathResolver::Get(master->GetDocument());
  OstrelGvShaderNode(node).SetFilename(ShaderParamTable::image::FILENAME,
                                        resolver ? resolver->MakeProjectRelativeFilename(file) : file);
  ShowNewNode(node);
}

void OstrelShaderNetworkEditor::CreateOslNodeFromFile(const Filename& file, Int32 x, Int32 y) {
  GraphPosition(x, y);
  GvNode* node = OstrelShaderNetwork::CreateGvShaderNode(GetNodeMaster(), kOstrelShaderNodeId, EntryIds::kOsl, x, y, nullptr);
  if (!node) return;
  const std::string path = file.GetString().GetUtf8();
  node->SetName(String(std::filesystem::path(path).stem().string().c_str()));
  std::ifstream stream(path, std::ios::binary);
  // The source text is copied into the node, so later edits of the file do not reach it. If the
  // file cannot be opened, the node is still made and named, and its code is left untouched.
  if (stream) {
    std::ostringstream code;
    code << stream.rdbuf();
    OstrelGvShaderNode(node).SetString(ShaderParamTable::osl::CODE, String(code.str().c_str()));
  }
  ShowNewNode(node);
}
