// "Create reference": the selected branch of the edited network moves into a new material
// that a reference node in its place stands for; and its node-material counterpart.
#include <algorithm>
#include <set>

#include "c4d_graphview.h"
#include "c4d_graphview_gui.h"
#include "plugin/networkeditor/OstrelShaderNetworkEditor.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/node/NodeEditorServices.h"
#include "plugin/util/documents/GraphNodeLayout.h"
#include "plugin/util/values/Logging.h"
#include "plugin/util/values/PluginIds.h"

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
  ClearCopyBuffer();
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
  Int32 x = 0, y = 0, right = 0, bottom = 0;
  GetGraphNodeBounds(top, x, y, right, bottom);
  // Made with the material to reference, the node enters itself in the material's list of
  // reference nodes (300, 301 + i).
  GvNode* reference = OstrelShaderNetwork::CreateGvShaderNode(master, ID_REFERENCE_GV_OPERATOR, OSTREL_TYPE_REFERENCE,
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

// Node materials keep their selection in the host's node editor, which this command cannot
// read; it says so instead of asking for a selection the user has already made.
void CreateNodeMaterialReference(BaseMaterial* material) {
  if (!material) return;
  ShowWarningBox("This command does not support Ostrel Node Materials.");
}

std::vector<std::string> LoadTexturesFromFolder() { return OstrelShaderNetworkEditor::LoadTexturesFromFolder(); }
