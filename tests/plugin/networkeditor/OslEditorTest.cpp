// The OSL editor (command 1050719): the OSL nodes of the document's materials, the template,
// compiling into the chosen node with the compiler's verdict, and source files.
#include "ShaderEditorFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host_testing_nodes.h"
#include "plugin/networkeditor/OstrelOSLEditorDialog.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/shadernodes/OstrelOslShader.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolderTree.h"

namespace shader_editor_test {
namespace {

// Compared character by character with the node's code, so blanks and line breaks count.
constexpr const char* kTemplate =
    "shader myshader(\n    color Cin = color(0, 0, 0),\n    output color Cout = color(0, 0, 0))\n{\n    Cout = Cin;\n}";

// Two materials with one OSL node each, made before the editor opens so that its list holds both
// from the start. Tests act on the dialog and then read the node, or the other way round.
class OslEditor : public ShaderEditorTest {
protected:
  void SetUp() override {
    ShaderEditorTest::SetUp();
    first = AddNode("osl", "osl");
    BaseMaterial* b = AddMaterial("B");
    second = AddNode("osl", "osl", 0, 0, OstrelShaderNetwork::GetNodeMaster(b));
    ASSERT_NE(Command(kOslEditorId), nullptr);
    Command(kOslEditorId)->Execute(doc, nullptr);
    // The dialog is looked up among the open ones by its plug-in id, which is what makes the cast
    // to its type valid. It is null if the command opened nothing.
    dialog = static_cast<OstrelOSLEditorDialog*>(hosttest::FindOpenDialog(kOslEditorId));
    ASSERT_NE(dialog, nullptr);
  }
  std::string Field(Int32 id) { return hosttest::DialogGadget(*dialog, id)->value.GetString().GetUtf8(); }
  // Reads the parameter stored in the node, not the text field, so a test sees whether an edit
  // really arrived there.
  std::string Code(GvNode* node) { return OstrelGvShaderNode(node).GetString(ShaderParamTable::osl::CODE).GetUtf8(); }

  GvNode* first = nullptr;
  GvNode* second = nullptr;
  OstrelOSLEditorDialog* dialog = nullptr;
};

TEST_F(OslEditor, ListsTheOslNodesOfEveryMaterialInDocumentOrder) {
  EXPECT_EQ(hosttest::DialogTitle(*dialog), "Ostrel OSL Editor");
  const std::optional<hosttest::GadgetRecord> list = hosttest::DialogGadget(*dialog, OSL_EDITOR_SHADERS);
  std::vector<std::string> labels;
  for (const auto& [id, label] : list->entries) labels.push_back(label);
  // Materials come in document order: "B" was inserted in front of "Net".
  EXPECT_EQ(labels, (std::vector<std::string>{"B | osl", "Net | osl"}));
}

TEST_F(OslEditor, TheCodeFieldEditsCodeAndTheStatusFieldPlainText) {
  EXPECT_EQ(hosttest::DialogGadget(*dialog, OSL_EDITOR_CODE)->multiLineMode, MULTILINE_MODE_CODE);
  EXPECT_EQ(hosttest::DialogGadget(*dialog, OSL_EDITOR_STATUS)->multiLineMode, MULTILINE_MODE_TEXT);
}

TEST_F(OslEditor, ANodeMaterialWhoseGraphCannotBeReadIsNamedAndLeftOut) {
  ASSERT_NE(AddActiveNodeMaterial("Graph"), nullptr);
  hosttest::ClearConsole();
  host_testing::RefuseGraphRequests(true);
  // Refreshes by hand while graphs are refused. Reading "Graph" fails, but the loop over the
  // materials must go on to the others.
  dialog->RefreshShaderList();
  host_testing::RefuseGraphRequests(false);
  EXPECT_EQ(dialog->GetNodeCount(), 2) << "the other materials' nodes are still listed";
  const std::vector<std::string> lines = hosttest::ConsoleLines();
  // Counts the lines that name the material: one refresh must report it once, neither silently
  // skip it nor repeat it.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) {
                            return line.find("Failed to read osl shaders from material 'Graph'") != std::string::npos;
                          }),
            1);
}

TEST_F(OslEditor, TheTemplateCompilesIntoTheChosenNodeAndBrokenCodeShowsItsErrors) {
  // The first listed node is shown: the one of "B".
  dialog->Command(OSL_EDITOR_MENU_NEW, BaseContainer());
  // "B" is listed first, so its node, second, is the one chosen when the editor opens.
  EXPECT_EQ(Code(second), kTemplate);
  EXPECT_EQ(Field(OSL_EDITOR_STATUS), "Compiling...\nSuccessfully compiled\n");
  EXPECT_EQ(hosttest::DialogGadget(*dialog, OSL_EDITOR_STATUS)->colors[1003], Vector(0.45, 0.85, 0.2));

  hosttest::EditText(*dialog, OSL_EDITOR_CODE, String("shader broken( {"));
  // The text is stored in the node even though it does not compile, so a user's unfinished work is
  // kept.
  EXPECT_EQ(Code(second), "shader broken( {");
  const std::string status = Field(OSL_EDITOR_STATUS);
  // rfind with position 0 tests for a prefix. What follows is the compiler's own wording, which
  // the test leaves open.
  EXPECT_EQ(status.rfind("Compiling...\nCompile failed: ", 0), 0u) << status;
  EXPECT_EQ(hosttest::DialogGadget(*dialog, OSL_EDITOR_STATUS)->colors[1003], Vector(0.95, 0.2, 0.1));
  EXPECT_NE(Code(first), "shader broken( {");
}

TEST_F(OslEditor, SourceFilesLoadIntoTheNodeAndSaveAsTheyAre) {
  TempFolderTree folder;
  const std::string source = folder.AddFile("mine.osl", kTemplate);
  // Sets the answer of the next file dialog, so it has to come before the command that opens it.
  hosttest::ScriptFileSelection(source);
  dialog->Command(OSL_EDITOR_MENU_LOAD, BaseContainer());
  EXPECT_EQ(Code(second), kTemplate);
  // Empty code is a valid text to save: the file must be created with 0 bytes rather than be
  // skipped.
  hosttest::EditText(*dialog, OSL_EDITOR_CODE, String());
  hosttest::ScriptFileSelection(folder.Path("empty.osl"));
  dialog->Command(OSL_EDITOR_MENU_SAVE, BaseContainer());
  ASSERT_TRUE(std::filesystem::exists(folder.Path("empty.osl")));
  EXPECT_EQ(std::filesystem::file_size(folder.Path("empty.osl")), 0u);
  // The folder does not exist, so the load fails. The single message also shows that the load and
  // the save before it raised none.
  hosttest::ScriptFileSelection(folder.Path("missing/none.osl"));
  dialog->Command(OSL_EDITOR_MENU_LOAD, BaseContainer());
  EXPECT_EQ(Messages(), std::vector<std::string>{"Failed to load the OSL file."});
}

// A save that fails part-way (the disk full) says so and leaves the file as it was.
TEST_F(OslEditor, AFailedSaveKeepsTheOldFileWhole) {
  TempFolderTree folder;
  const std::string file = folder.AddFile("mine.osl", kTemplate);
  hosttest::EditText(*dialog, OSL_EDITOR_CODE, String("shader replaced() {}"));
  hosttest::ScriptFileSelection(file);
  {
    // The limit of 8 bytes breaks off the write of a 20 character text. It is lifted at the end of
    // the block, before the file is read back.
    FileSizeLimit full(8);
    dialog->Command(OSL_EDITOR_MENU_SAVE, BaseContainer());
  }
  EXPECT_EQ(Messages(), std::vector<std::string>{"Failed to save the OSL file."});
  std::ifstream in(file);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), kTemplate);
  // One entry in the folder means that the failed save left no half-written file beside the old
  // one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Root()), std::filesystem::directory_iterator()), 1);
}

// Each OSL node's "Open editor" hands the editor that node, whichever comes first in its list.
TEST_F(OslEditor, OpenEditorOnANodeShowsThatNode) {
  // Different code in each node lets the text field tell which of them is shown.
  OstrelGvShaderNode(first).SetString(ShaderParamTable::osl::CODE, String("shader first() {}"));
  OstrelGvShaderNode(second).SetString(ShaderParamTable::osl::CODE, String("shader second() {}"));
  // The editor starts on second, so with this order each press has to switch the node shown, once
  // also back to one seen before.
  for (GvNode* pressed : {first, second, first}) {
    DescriptionCommand command;
    command._descId = DescID(OSL_OPEN_EDITOR);
    pressed->Message(MSG_DESCRIPTION_COMMAND, &command);
    // The button leaves the node for the editor to pick up, and the editor does so when the host's
    // events are delivered.
    hostapp::DeliverSpecialEvents();
    EXPECT_EQ(Field(OSL_EDITOR_CODE), Code(pressed));
  }
  EXPECT_FALSE(TakeOslEditorNode()) << "the editor took each node it was handed";
}

// A node made while the editor is open, before any scene change reached it, is listed when
// its "Open editor" hands it over: what is typed then is compiled into that node.
TEST_F(OslEditor, OpenEditorOnANodeMadeSinceTheLastRefreshEditsThatNode) {
  // No refresh follows, so the open editor's list does not hold this node yet.
  GvNode* made = AddNode("osl", "late");
  DescriptionCommand command;
  command._descId = DescID(OSL_OPEN_EDITOR);
  made->Message(MSG_DESCRIPTION_COMMAND, &command);
  hostapp::DeliverSpecialEvents();
  // If the editor had kept its old choice, this text would go into the node of "B" instead.
  hosttest::EditText(*dialog, OSL_EDITOR_CODE, String("shader late() {}"));
  EXPECT_EQ(Code(made), "shader late() {}");
  // Only the start of the status is checked: the compile ran, whatever its verdict.
  EXPECT_EQ(Field(OSL_EDITOR_STATUS).rfind("Compiling...\n", 0), 0u);
}

}  // namespace
}  // namespace shader_editor_test
