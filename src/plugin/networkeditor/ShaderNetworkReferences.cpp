// "Create reference": the selected branch of the edited network moves into a new material
// that a reference node in its place stands for; and its node-material counterpart.
#include <algorithm>
#include <set>

#include "c4d_graphview.h"
#include "c4d_graphview_gui.h"
#include "plugin/networkeditor/OstrelShaderNetworkEditor.h"
#include "plugin/shader/NodeGraphValues.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelMaterialGraph.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/node/NodeEditorServices.h"
#include "plugin/util/documents/GraphNodeLayout.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

constexpr const char* kSelectShadersText = "Please select the shaders you want to add to a reference material.";
constexpr const char* kMultipleBranchesText =
    "Can not create reference from shaders which belong to multiple branches.\n\nPlease refine your selection.";
// The console line and warning box of a failed reference (the text as users know it).
#define REFERENCE_FAILURE_TEXT "Failed to create refrence from selection in material: %s"

// Ends the undo step it began on every way out.
class UndoScope {
public:
  explicit UndoScope(BaseDocument* doc) : _doc(doc) {
    if (_doc) _doc->StartUndo();
  }
  ~UndoScope() {
    if (_doc) _doc->EndUndo();
  }
  UndoScope(const UndoScope&) = delete;
  UndoScope& operator=(const UndoScope&) = delete;

private:
  BaseDocument* _doc;
};

// The one node of the selection that feeds no other selected node; null when there is none
// or the selection is not one branch. A branch also needs every other selected node to feed
// selected nodes only: a connection from one of them to an unselected node or the root
// would be lost when the selection is removed.
GvNode* FindBranchTop(const OstrelGvShaderNetwork& snapshot, const std::set<GvNode*>& selected, Bool& multiple) {
  multiple = false;
  std::vector<GvNode*> tops;
  Bool leaksOut = false;
  for (GvNode* node : snapshot.nodes) {
    if (!selected.count(node)) continue;
    Bool feedsSelected = false, feedsOther = false;
    for (const OstrelGvConnection& connection : snapshot.connections) {
      if (connection.source != node) continue;
      (selected.count(connection.destination) ? feedsSelected : feedsOther) = true;
    }
    for (const OstrelGvConnection& connection : snapshot.rootConnections)
      if (connection.source == node) feedsOther = true;
    if (!feedsSelected) tops.push_back(node);
    else if (feedsOther) leaksOut = true;
  }
  if (tops.size() > 1 || (tops.size() == 1 && leaksOut)) multiple = true;
  return tops.size() == 1 && !leaksOut ? tops.front() : nullptr;
}

}  // namespace

void OstrelShaderNetworkEditor::CreateReference() {
  GvNodeMaster* master = GetNodeMaster();
  if (!master) return;
  std::vector<GvNode*> selection;
  OstrelShaderNetwork::CollectGvChildNodes(master, selection, nullptr);
  if (selection.empty()) {
    MessageDialog(String(kSelectShadersText));
    return;
  }
  OstrelGvShaderNetwork snapshot;
  snapshot.Read(master);
  const std::set<GvNode*> selected(selection.begin(), selection.end());
  Bool multiple = false;
  GvNode* top = FindBranchTop(snapshot, selected, multiple);
  if (multiple) {
    MessageDialog(String(kMultipleBranchesText));
    return;
  }
  if (!top) return;

  CopySelectedNodes();
  BaseDocument* doc = GetActiveDocument();
  if (!doc) return;
  UndoScope undo(doc);
  BaseList2D* edited = GetOwner();
  BaseMaterial* material = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
  if (!material) return;
  material->SetName((edited ? edited->GetName() : String()) + String(" reference"));
  doc->InsertMaterial(material, nullptr, true);
  doc->AddUndo(UNDOTYPE_NEWOBJ, material);

  GvNodeMaster* referenced = OstrelShaderNetwork::GetNodeMaster(material);
  if (!referenced) return;
  OpenEditor(referenced, true);
  PasteNodes(true);
  FreeKeptElements();
  OpenEditor(master, true);

  OstrelGvShaderNetwork moved;
  moved.Read(referenced);
  for (GvNode* node : moved.nodes) {
    const bool feeds = std::any_of(moved.connections.begin(), moved.connections.end(),
                                   [node](const OstrelGvConnection& connection) { return connection.source == node; });
    if (feeds) continue;
    OstrelShaderNetwork::ConnectToGvRoot(node, 0, OSTREL_ROOT_PORT_SHADER);
    break;
  }

  if (edited) doc->AddUndo(UNDOTYPE_CHANGE, edited);
  Int32 x = 0, y = 0;
  GetGraphNodePosition(top, x, y);
  // Made with the material to reference, the node enters itself in the material's list of
  // reference nodes (300, 301 + i).
  GvNode* reference = OstrelShaderNetwork::CreateGvShaderNode(master, kReferenceGvOperatorId, EntryIds::kReference,
                                                              100, 100, material);
  if (!reference) return;
  Int32 rx = 0, ry = 0, rright = 0, rbottom = 0;
  GetGraphNodeBounds(reference, rx, ry, rright, rbottom);
  SetGraphNodeBounds(reference, x, y, x + (rright - rx), y + (rbottom - ry));
  reference->SetName(material->GetName());
  if (GvNodeGUI* gui = GetNodeGui()) gui->OptimizeNode(reference);

  const std::vector<Int32>& rootPorts = GetAllowedRootPorts();
  for (const OstrelGvConnection& connection : snapshot.rootConnections)
    if (connection.source == top &&
        std::find(rootPorts.begin(), rootPorts.end(), connection.destinationPortId) != rootPorts.end())
      OstrelShaderNetwork::ConnectToGvRoot(reference, connection.sourcePortId, connection.destinationPortId);
  for (const OstrelGvConnection& connection : snapshot.connections)
    if (connection.source == top)
      OstrelShaderNetwork::ConnectGvNodes(reference, connection.sourcePortId, connection.destination,
                                          connection.destinationPortId);
  for (GvNode* node : selection) OstrelShaderNetwork::RemoveGvNode(node);
  EventAdd();
}

void OstrelShaderNetworkEditor::LogReferenceFailure(BaseList2D* material, const maxon::Error& error) {
  const std::string name = material ? material->GetName().GetUtf8() : std::string();
  LogErrorResult(error, REFERENCE_FAILURE_TEXT, name.c_str());
  ShowWarningBox(REFERENCE_FAILURE_TEXT, name.c_str());
}

namespace {

// An input port that a node's outputs feed, and the node holding that port.
struct FedPort {
  maxon::GraphNode node;
  maxon::GraphNode port;
};

// Every input that the node's outputs feed.
maxon::Result<std::vector<FedPort>> FedPortsOf(const maxon::GraphNode& node) {
  std::vector<FedPort> fed;
  std::vector<maxon::GraphNode> outputs;
  const maxon::GraphNode outputList = node.GetPortList(maxon::PORT_DIR::OUTPUT);
  if (outputList.IsEmpty()) return fed;
  if (maxon::Result<void> listed = outputList.GetChildren(outputs, maxon::NODE_KIND::ALL_MASK); !listed)
    return listed.GetError();
  for (const maxon::GraphNode& output : outputs) {
    std::vector<maxon::GraphConnection> connections;
    if (maxon::Result<void> read = output.GetConnections(maxon::PORT_DIR::OUTPUT, connections); !read)
      return read.GetError();
    for (const maxon::GraphConnection& connection : connections) {
      maxon::Result<maxon::GraphNode> target = connection.port.GetAncestor(maxon::NODE_KIND::NODE);
      if (!target) return target.GetError();
      fed.push_back({target.GetValue(), connection.port});
    }
  }
  return fed;
}

bool Contains(const std::vector<maxon::GraphNode>& nodes, const maxon::GraphNode& node) {
  return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
}

// The one selected node that feeds no other selected node, with the inputs it feeds; as
// for shader-network materials, the selection is one branch only when every other
// selected node feeds selected nodes alone.
struct BranchTop {
  maxon::GraphNode node;
  std::vector<FedPort> fed;
  bool multiple = false;
};

maxon::Result<BranchTop> FindGraphBranchTop(const std::vector<maxon::GraphNode>& selection) {
  BranchTop top;
  Int tops = 0;
  bool leaksOut = false;
  for (const maxon::GraphNode& node : selection) {
    maxon::Result<std::vector<FedPort>> fed = FedPortsOf(node);
    if (!fed) return fed.GetError();
    bool feedsSelected = false, feedsOther = false;
    for (const FedPort& target : fed.GetValue()) (Contains(selection, target.node) ? feedsSelected : feedsOther) = true;
    if (!feedsSelected) {
      ++tops;
      top.node = node;
      top.fed = std::move(fed).GetValue();
    } else if (feedsOther) {
      leaksOut = true;
    }
  }
  top.multiple = tops > 1 || (tops == 1 && leaksOut);
  if (tops != 1 || leaksOut) top.node = maxon::GraphNode();
  return top;
}

// Makes the copy of the edited material hold the branch alone: every other node goes (the
// end node stays), the root ports are freed and the branch's top feeds "shader".
void KeepOnlyBranch(BaseMaterial* copy, const std::vector<maxon::GraphNode>& selection, const maxon::GraphNode& top) {
  const maxon::GraphModelRef graph = OstrelShaderNetwork::GetMaterialGraph(copy);
  if (!graph.IsValid()) return;
  OstrelGraphTransaction edit(graph);
  const maxon::GraphNode end = OstrelShaderNetwork::FindGraphEndNode(graph);
  std::vector<maxon::NodePath> kept;
  for (const maxon::GraphNode& node : selection) kept.push_back(node.GetPath());
  std::vector<maxon::GraphNode> children;
  if (maxon::Result<void> listed = graph.GetRoot().GetChildren(children, maxon::NODE_KIND::NODE); !listed)
    LogErrorResult(listed.GetError(), "Failed to read the nodes of material: %s", copy->GetName().GetUtf8().c_str());
  for (const maxon::GraphNode& child : children)
    if (child != end && std::find(kept.begin(), kept.end(), child.GetPath()) == kept.end())
      OstrelShaderNetwork::RemoveGraphNode(child);
  for (Int32 root : {OSTREL_ROOT_PORT_SHADER, OSTREL_ROOT_PORT_DISPLACEMENT, OSTREL_ROOT_PORT_VIEWPORT, OSTREL_ROOT_PORT_ALPHA})
    OstrelShaderNetwork::RemoveGraphRootConnection(graph, root);
  const maxon::GraphNode copiedTop = graph.GetNode(top.GetPath());
  const maxon::GraphNode output = GetNodeOutputPort(copiedTop);
  if (output.IsValid()) OstrelShaderNetwork::ConnectGraphRoot(copiedTop, output.GetId().GetCString(), OSTREL_ROOT_PORT_SHADER);
}

}  // namespace

// The node editor's selection is read and moved as the shader network editor moves its own:
// a command that answered every selection with the request to select shaders would never act.
void CreateNodeMaterialReference(BaseMaterial* material) {
  if (!material) return;
  const OstrelMaterialGraph network = OstrelShaderNetwork::ReadMaterialGraph(material);
  std::vector<maxon::GraphNode> selection;
  if (maxon::Error error = OstrelShaderNetwork::GetSelectedGraphNodes(material, selection))
    return OstrelShaderNetworkEditor::LogReferenceFailure(material, error);
  const maxon::GraphNode end = OstrelShaderNetwork::FindGraphEndNode(network.graph);
  selection.erase(std::remove(selection.begin(), selection.end(), end), selection.end());
  if (selection.empty()) return ShowWarningBox("%s", kSelectShadersText);
  const maxon::GraphNode root = network.graph.GetRoot();
  for (const maxon::GraphNode& node : selection)
    if (node.GetParent() != root)
      return OstrelShaderNetworkEditor::LogReferenceFailure(
          material, maxon::Error(maxon::String("only nodes outside groups can move into a reference material")));
  maxon::Result<BranchTop> found = FindGraphBranchTop(selection);
  if (!found) return OstrelShaderNetworkEditor::LogReferenceFailure(material, found.GetError());
  const BranchTop& top = found.GetValue();
  if (top.multiple) {
    MessageDialog(String(kMultipleBranchesText));
    return;
  }
  if (!top.node.IsValid()) return;
  BaseDocument* doc = material->GetDocument();
  if (!doc) return;

  UndoScope undo(doc);
  // A copy keeps the branch's nodes as they are (values, names, connections among them).
  auto* referenced = static_cast<BaseMaterial*>(material->GetClone(COPYFLAGS_NONE, nullptr));
  if (!referenced)
    return OstrelShaderNetworkEditor::LogReferenceFailure(material, maxon::Error(maxon::String("the material could not be copied")));
  referenced->SetName(material->GetName() + String(" reference"));
  doc->InsertMaterial(referenced, nullptr, true);
  doc->AddUndo(UNDOTYPE_NEWOBJ, referenced);
  KeepOnlyBranch(referenced, selection, top.node);

  doc->AddUndo(UNDOTYPE_CHANGE, material);
  OstrelGraphTransaction edit(network);
  const maxon::GraphNode reference =
      OstrelShaderNetwork::CreateGraphShaderNode(network.graph, kReferenceGvOperatorId, EntryIds::kReference);
  if (!reference.IsValid())
    return OstrelShaderNetworkEditor::LogReferenceFailure(material,
                                                          maxon::Error(maxon::String("the reference node could not be created")));
  OstrelGraphShaderNode referenceNode(reference);
  referenceNode.SetLink(ShaderParamTable::reference::REF, referenced);
  referenceNode.SetName(referenced->GetName());
  // The reference stands for the new material's surface, which the top fed before.
  for (const FedPort& target : top.fed)
    OstrelShaderNetwork::ConnectGraphPorts(reference, "shader", target.node, target.port.GetId().GetCString());
  for (const maxon::GraphNode& node : selection) OstrelShaderNetwork::RemoveGraphNode(node);
  EventAdd();
}

std::vector<std::string> LoadTexturesFromFolder() { return OstrelShaderNetworkEditor::LoadTexturesFromFolder(); }
