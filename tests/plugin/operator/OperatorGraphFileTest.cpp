// Operator graphs through OSC files: File > Export... and File > Import... of the operator
// network editor, and the import and export commands with their request containers.
#include "OperatorEditorFixture.h"

#include <fstream>

#include "host_testing_app.h"
#include "plugin/operator/editor/OperatorGraphCommands.h"
#include "plugin/operator/OperatorGraphIds.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "support/TempFolderTree.h"

namespace operator_editor_test {
namespace {

class GraphFileTest : public OperatorEditorTest {
protected:
  void SetUp() override {
    OperatorEditorTest::SetUp();
    editor = OpenEditor();
    hosttest::SetGadgetSize(*editor, NODE_EDITOR_GRAPH_AREA, 800, 400);
    hosttest::ResetUserInterface();
    hosttest::ClearConsole();
  }
  GvNode* AddOperator(const char* kind, Int32 x, Int32 y) {
    NodeTreeEntry entry;
    entry.name = String(kind);
    entry.nodeTypeId = ParamIdHash(kind);
    entry.gvOperatorId = kOstrelOperatorNodeId;
    return editor->CreateNodeFromEntry(&entry, x, y, true);
  }
  // The graph as text: per node its kind, name, position and input sources, then the root's.
  static std::vector<std::string> Describe(GvNodeMaster* graph) {
    std::vector<std::string> lines;
    std::vector<GvNode*> nodes;
    OstrelShaderNetwork::CollectGvNodes(graph, nodes);
    for (GvNode* node : nodes) {
      Int32 x = 0, y = 0;
      GetGraphNodePosition(node, x, y);
      std::string line = std::to_string(node->GetOpContainerInstance()->GetInt32(OPERATOR_NODE_KIND)) + " " +
                         node->GetName().GetUtf8() + " @" + std::to_string(x) + "," + std::to_string(y);
      for (Int32 i = 0; i < node->GetInPortCount(); ++i) {
        GvNode* source = nullptr;
        GvPort* port = nullptr;
        if (node->GetInPort(i)->GetIncomingSource(source, port))
          line += " " + std::to_string(node->GetInPort(i)->GetMainID()) + "<-" + source->GetName().GetUtf8();
      }
      lines.push_back(line);
    }
    GvNode* root = OstrelShaderNetwork::GetGvRootInputNode(graph, OPERATOR_EDITOR_ROOT_PORT);
    lines.push_back("root <- " + (root ? root->GetName().GetUtf8() : std::string("nothing")));
    return lines;
  }
  Int32 Run(Int32 command, const std::string& path, BaseList2D* object) {
    return RunOperatorGraphCommand(doc, command, Filename(String(path.c_str())), object);
  }
  Int32 Objects() {
    Int32 count = 0;
    for (BaseObject* object = doc->GetFirstObject(); object; object = object->GetNext()) ++count;
    return count;
  }

  OstrelOperatorNetworkEditor* editor = nullptr;
  TempFolderTree temp;
};

TEST_F(GraphFileTest, AGraphExportedAndImportedThroughTheFileMenuIsTheSameGraph) {
  GvNode* merge = AddOperator("merge", 300, 100);  // the first node feeds the free root port
  GvNode* collection = AddOperator("collection", 100, 50);
  GvNode* disable = AddOperator("disable", 100, 150);
  ASSERT_TRUE(merge && collection && disable);
  OstrelShaderNetwork::ConnectGvNodes(collection, 0, merge, 10000);
  OstrelShaderNetwork::ConnectGvNodes(disable, 0, merge, 10001);
  const std::vector<std::string> before = Describe(master);
  ASSERT_EQ(before.back(), "root <- merge");

  const std::string path = temp.Path("my_ops.osc");
  hosttest::ScriptFileSelection(path);
  editor->Command(OPERATOR_EDITOR_MENU_EXPORT, BaseContainer());
  ASSERT_FALSE(hosttest::FileSelections().empty());
  EXPECT_EQ(hosttest::FileSelections().back().title, "Export operator graph");
  EXPECT_TRUE(std::ifstream(path).good());
  EXPECT_EQ(doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->GetContainerInstance(OPERATOR_EXPORT_COMMAND), nullptr);

  // The shown graph has nodes: the import makes a new object, named after the file.
  hosttest::ScriptFileSelection(path);
  editor->Command(OPERATOR_EDITOR_MENU_IMPORT, BaseContainer());
  BaseObject* imported = doc->GetFirstObject();
  ASSERT_NE(imported, op);
  EXPECT_EQ(imported->GetName().GetUtf8(), "my_ops");
  EXPECT_EQ(doc->GetActiveObject(), imported);
  EXPECT_EQ(Describe(OstrelShaderNetwork::GetNodeMaster(imported)), before);
  for (const hosttest::DialogRecord& dialog : hosttest::Dialogs()) EXPECT_EQ(dialog.text.find("[ERROR]"), std::string::npos);

  // Shown and empty: the shown object is filled and renamed.
  BaseObject* empty = AddOperatorObject("Empty");
  editor->OpenEditor(OstrelShaderNetwork::GetNodeMaster(empty), false);
  hosttest::ScriptFileSelection(path);
  editor->Command(OPERATOR_EDITOR_MENU_IMPORT, BaseContainer());
  EXPECT_EQ(empty->GetName().GetUtf8(), "my_ops");
  EXPECT_EQ(Describe(OstrelShaderNetwork::GetNodeMaster(empty)), before);
}

TEST_F(GraphFileTest, AFileThatCannotBeReadLeavesTheDocumentAlone) {
  const Int32 objects = Objects();
  EXPECT_EQ(Run(OPERATOR_IMPORT_COMMAND, temp.Path("missing.osc"), nullptr), 9);
  EXPECT_EQ(Run(OPERATOR_IMPORT_COMMAND, temp.AddFile("bad.osc", "not a scene\n"), op), 9);
  EXPECT_EQ(Objects(), objects);
  // The failure says what the core said about the file.
  int said = 0;
  std::string console;
  for (const std::string& line : hosttest::ConsoleLines()) console += line + "\n";
  for (const std::string& line : hosttest::ConsoleLines())
    said += line.find("Operator graph import from " + temp.Path("bad.osc") + " failed: OxSceneLoad: ") != std::string::npos &&
            line.find("not a scene file") != std::string::npos;
  EXPECT_EQ(said, 1) << console;
  EXPECT_EQ(op->GetName().GetUtf8(), "Operators");

  hosttest::ScriptFileSelection(temp.Path("missing.osc"));
  editor->Command(OPERATOR_EDITOR_MENU_IMPORT, BaseContainer());
  ASSERT_FALSE(hosttest::Dialogs().empty());
  EXPECT_EQ(hosttest::Dialogs().back().text, "[ERROR] Import failed!");
  EXPECT_EQ(Objects(), objects);
}

TEST_F(GraphFileTest, TheCommandsAnswerTheirResultCodes) {
  const std::string path = temp.Path("graph.osc");
  EXPECT_EQ(Run(OPERATOR_EXPORT_COMMAND, path, nullptr), 101);
  BaseObject* plain = BaseObject::Alloc(Onull);
  plain->SetName(String("Plain"));
  doc->InsertObject(plain, nullptr, nullptr);
  EXPECT_EQ(Run(OPERATOR_EXPORT_COMMAND, path, plain), 102);
  EXPECT_EQ(Run(OPERATOR_EXPORT_COMMAND, path, op), 0);  // an empty graph still writes its file
  EXPECT_TRUE(std::ifstream(path).good());

  // A target that is no operators object: a warning, and a new object all the same.
  EXPECT_EQ(Run(OPERATOR_IMPORT_COMMAND, path, plain), 0);
  int warnings = 0;
  for (const std::string& line : hosttest::ConsoleLines())
    warnings += line.find("The specified object is not an operator graph: Plain. A new graph is created.") !=
                std::string::npos;
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(doc->GetFirstObject()->GetName().GetUtf8(), "graph");

  // Run from the command list, without a request: each runs on an empty one and stores why
  // it failed (no object to export; no file to import).
  const struct {
    Int32 id;
    Int32 code;
  } bare[] = {{OPERATOR_EXPORT_COMMAND, 101}, {OPERATOR_IMPORT_COMMAND, 9}};
  for (const auto& c : bare) {
    ASSERT_NE(Command(c.id), nullptr);
    EXPECT_FALSE(Command(c.id)->Execute(doc, nullptr));
    const BaseContainer* stored = doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->GetContainerInstance(c.id);
    ASSERT_NE(stored, nullptr) << c.id;
    EXPECT_EQ(stored->GetInt32(1000, -1), c.code);
  }
}

}  // namespace
}  // namespace operator_editor_test
