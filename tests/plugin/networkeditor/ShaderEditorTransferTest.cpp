// Import and export from the shader network editor's File menu: the parameters handed to the
// material export command, the messages of failures, and a network that goes out to an OSC
// file and comes back into another material.
#include "ShaderEditorFixture.h"

#include "plugin/dialog/OstrelInfoDialog.h"
#include "support/TempFolderTree.h"

namespace shader_editor_test {
namespace {

class Transfer : public ShaderEditorTest {
protected:
  void SetUp() override {
    ShaderEditorTest::SetUp();
    editor = OpenEditor();
  }
  // The modal result window's title, when one opens in the next call.
  void WatchResultWindow() {
    hosttest::ScriptModalSession([this](GeDialog& dialog) { resultTitle = hosttest::DialogTitle(dialog); });
  }

  OstrelShaderNetworkEditor* editor = nullptr;
  std::string resultTitle;
};

TEST_F(Transfer, ExportingASelectionNeedsSelectedShaders) {
  AddNode("image", "tex");
  editor->Command(SHADER_EDITOR_MENU_EXPORT_SELECTED_OSC, BaseContainer());
  EXPECT_EQ(Messages(), std::vector<std::string>{"Please select the shaders you want to export."});
  EXPECT_TRUE(hosttest::FileSelections().empty());
}

TEST_F(Transfer, ACancelledFileChoiceExportsNothing) {
  hosttest::ScriptFileSelection(std::nullopt);
  editor->Command(SHADER_EDITOR_MENU_EXPORT_OSC, BaseContainer());
  ASSERT_EQ(hosttest::FileSelections().size(), 1u);
  EXPECT_EQ(hosttest::FileSelections()[0].title, "Select material file");
  EXPECT_EQ(hosttest::FileSelections()[0].mode, FILESELECT_SAVE);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(Transfer, AnOscExportImportsIntoASecondMaterialWithTheSameNodes) {
  GvNode* image = AddNode("image", "tex");
  GvNode* surface = AddNode("lambert", "surface", 200, 0);
  Connect(image, surface, static_cast<Int32>(HashName("lambert.Kd_color")));
  ConnectRoot(surface);
  TempFolderTree folder;
  const std::string file = folder.Path("net.osc");
  hosttest::ScriptFileSelection(file);
  WatchResultWindow();
  editor->Command(SHADER_EDITOR_MENU_EXPORT_OSC, BaseContainer());
  EXPECT_TRUE(Messages().empty()) << (Messages().empty() ? "" : Messages().front());
  EXPECT_EQ(resultTitle, "Export Ostrel Materials");
  EXPECT_TRUE(std::filesystem::exists(file));
  // The parameters live in the document's settings only while the command runs.
  EXPECT_EQ(doc->GetSettingsInstance(2)->GetContainerInstance(1051481), nullptr);

  BaseMaterial* second = AddMaterial("Second");
  GvNodeMaster* target = OstrelShaderNetwork::GetNodeMaster(second);
  editor->OpenEditor(target, true);
  const size_t undoSteps = doc->GetUndoSteps().size();
  hosttest::ScriptFileSelection(file);
  editor->Command(SHADER_EDITOR_MENU_IMPORT, BaseContainer());
  EXPECT_TRUE(Messages().empty()) << (Messages().empty() ? "" : Messages().front());
  std::vector<GvNode*> nodes;
  OstrelShaderNetwork::CollectGvNodes(target, nodes);
  std::vector<Int32> types;
  for (GvNode* node : nodes) types.push_back(OstrelShaderNetwork::GetGvNodeTypeId(node));
  std::sort(types.begin(), types.end());
  std::vector<Int32> expected{EntryIds::kImage, static_cast<Int32>(HashName("lambert"))};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(types, expected);
  for (GvNode* node : nodes) EXPECT_TRUE(node->GetSelectState());
  EXPECT_EQ(doc->GetUndoSteps().size(), undoSteps + 1);
  // The import is the editor's own edit: its change tracking starts from the new network, so
  // the next change does not take the imported nodes and wires for the user's.
  EXPECT_EQ(editor->GetLastSnapshot().nodes.size(), nodes.size());
}

TEST_F(Transfer, ImportFailuresNameTheFileAndTheCause) {
  struct Case {
    const char* file;
    const char* cause;
  };
  TempFolderTree folder;
  const Case cases[] = {
      {"notes.txt", "Unknown file format. Accepted formats are: .osc and .mtlx"},
      {"missing.osc", "Please check the console(Shift + F10) for more details."},
  };
  folder.AddFile("notes.txt", "text");
  AddNode("image", "kept");
  for (const Case& c : cases) {
    hosttest::ResetUserInterface();
    hosttest::ScriptFileSelection(folder.Path(c.file));
    editor->ImportMaterial();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Failed to import Ostrel Materials from " + folder.Path(c.file) +
                                                   "\n\n" + c.cause});
    EXPECT_EQ(NodeNames(), std::vector<std::string>{"kept"});
  }
}

}  // namespace
}  // namespace shader_editor_test
