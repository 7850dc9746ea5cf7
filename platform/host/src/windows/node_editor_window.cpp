// The host's node editor: its command opens a window on the active document's active material
// and its graph of the active node space; the window follows the material selection and the
// document's changes, as the editor shows whatever material the user picks.
#include <string>
#include <vector>

#include "c4d.h"
#include "host_windows_internal.h"
#include "hostapp/host.h"
#include "hostapp/host_windows.h"
#include "hostapp/material_manager.h"
#include "maxon/graph.h"
#include "maxon/nodespaces.h"

namespace host_gui {

namespace {

BaseMaterial* ShownMaterial() {
  BaseDocument* doc = GetActiveDocument();
  return doc ? doc->GetActiveMaterial() : nullptr;
}

// The nodes under the graph's root by their ids, one a line, or why the editor shows none.
std::string ShownNodes(const BaseMaterial* material) {
  if (!material) return "(no material is selected)";
  const maxon::Id space = maxon::GetActiveNodeSpaceId();
  maxon::Result<maxon::GraphModelRef> graph = material->GetGraph(space);
  if (!graph || !graph.GetValue().IsValid())
    return "(the material has no graph of the node space " + space.ToString().GetUtf8() + ")";
  std::vector<maxon::GraphNode> nodes;
  if (!graph.GetValue().GetRoot().GetChildren(nodes, maxon::NODE_KIND::NODE)) return "(the graph cannot be read)";
  std::string text;
  for (const maxon::GraphNode& node : nodes) {
    if (!text.empty()) text += "\n";
    text += node.GetId().ToString().GetUtf8();
  }
  return text.empty() ? "(the graph has no nodes)" : text;
}

class NodeEditorWindow final : public GeDialog {
public:
  Bool CreateLayout() override {
    SetTitle(String("Node Editor"));
    AddStaticText(hostapp::kNodeEditorMaterial, BFH_SCALEFIT, 0, 0, String(), 0);
    AddMultiLineEditText(hostapp::kNodeEditorNodes, BFH_SCALEFIT | BFV_SCALEFIT, 400, 300);
    return true;
  }
  Bool InitValues() override {
    Show();
    return true;
  }
  Bool CoreMessage(Int32 id, const BaseContainer&) override {
    if (id == EVMSG_MATERIALSELECTION || id == hostapp::kDocumentChangedEvent) Show();
    return true;
  }
  void Show() {
    const BaseMaterial* material = ShownMaterial();
    SetString(hostapp::kNodeEditorMaterial, material ? material->GetName() : String());
    SetString(hostapp::kNodeEditorNodes, String(ShownNodes(material)));
  }
};

class NodeEditorCommand final : public CommandData {
public:
  Bool Execute(BaseDocument*, GeDialog*) override {
    const BaseMaterial* material = ShownMaterial();
    if (material)
      ApplicationOutput("host: the node editor opens on the material \"@\"", material->GetName());
    else
      ApplicationOutput("host: the node editor opens without a material");
    if (_window.IsOpen()) {
      _window.Show();
      return true;
    }
    return _window.Open(DLG_TYPE::ASYNC, hostapp::kNodeEditorCommand, -1, -1, 400, 300);
  }

private:
  NodeEditorWindow _window;
};

}  // namespace

Bool RegisterNodeEditorCommand() {
  return RegisterCommandPlugin(hostapp::kNodeEditorCommand, String("Node Editor..."), 0, nullptr, String(),
                               new NodeEditorCommand);
}

}  // namespace host_gui
