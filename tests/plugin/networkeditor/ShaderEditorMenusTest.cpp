// The shader network editor's menu operations: texture folders and loaded textures, "Create
// reference" (one branch into a new referenced material, one undo step), writing a texture
// from the selection, presets, and the node-material counterparts of its commands (node
// material references: NodeMaterialReferenceTest.cpp).
#include "ShaderEditorFixture.h"

#include "host_testing_registry.h"

#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/node/NodeEditorServices.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/files/DirectoryListing.h"
#include "support/TempFolderTree.h"

#include <set>

namespace shader_editor_test {
namespace {

// Drives the editor through a test host: answers to file selections and popups are scripted before
// the call that will ask for them, then the call runs, then messages, nodes, wires and host
// commands are read back. The document and its edited network, doc and master, come from the base
// fixture, and NodeNames and RootSource look at that network unless another one is passed. A
// second fixture adds a small wired graph for the reference tests. What the host recorded piles up
// within a test, so tests with several cases reset or clear it before the step they measure.
const Int32 kImageInput = ShaderParamTable::EntryId("multiply", "input1");

// Reduces paths to their last component and keeps order and duplicates, so
// "/tmp/x/textures/wood.png" becomes "wood.png" and expectations need not know the temporary
// folder.
std::vector<std::string> FileNames(const std::vector<std::string>& paths) {
  std::vector<std::string> names;
  for (const std::string& path : paths) names.push_back(std::filesystem::path(path).filename().string());
  return names;
}

TEST_F(ShaderEditorTest, TextureFoldersListTheirImagesWithoutTxFilesBesideTheirSources) {
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> listed;
    const char* message;  // null: none
  };
  // In the first case wood.tx is dropped because wood.png has the same stem, while metal.tx stays
  // because no source image lies beside it. The other two tell a folder without images from one
  // without files; each has its own message.
  const Case cases[] = {
      {{"wood.png", "wood.tx", "metal.tx"}, {"metal.tx", "wood.png"}, nullptr},
      {{"notes.txt", "a.obj"}, {}, "The selected folder does not contain any textures"},
      {{}, {}, "The selected folder is empty"},
  };
  for (const Case& c : cases) {
    // Clears the messages of the case before, since Messages() is compared as a whole list below.
    hosttest::ResetUserInterface();
    TempFolderTree folder;
    folder.AddFolder("textures");
    for (const std::string& file : c.files) folder.AddFile("textures/" + file);
    hosttest::ScriptFileSelection(folder.Path("textures"));
    const std::vector<std::string> names = FileNames(OstrelShaderNetworkEditor::LoadTexturesFromFolder());
    // Compared as multisets: the order of the listing is left open, but a file listed twice would
    // still fail.
    EXPECT_EQ(std::multiset<std::string>(names.begin(), names.end()),
              std::multiset<std::string>(c.listed.begin(), c.listed.end()));
    EXPECT_EQ(Messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    if (c.message) {
      EXPECT_EQ(hosttest::StatusText(), std::string("[WARNING] ") + c.message);
    }
  }
  // Cancelled: nothing, silently; the node-material space's command asks the same way.
  hosttest::ResetUserInterface();
  hosttest::ScriptFileSelection(std::nullopt);
  // The unqualified name is not the editor's static method called above, so this covers the second
  // entry point with the same scripted cancel.
  EXPECT_TRUE(LoadTexturesFromFolder().empty());
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(hosttest::FileSelections().back().title, "Select folder");
}

TEST_F(ShaderEditorTest, LoadTexturesPlacesOneSelectedImageNodePerFileDownALine) {
  OstrelShaderNetworkEditor* editor = OpenEditor();
  TempFolderTree folder;
  for (const char* file : {"a.png", "b.png", "c.jpg", "d.exr", "e.tif"}) folder.AddFile(file);
  hosttest::ScriptFileSelection(folder.Root());
  Command(1054350)->Execute(doc, nullptr);
  std::vector<GvNode*> nodes;
  OstrelShaderNetwork::CollectGvNodes(master, nodes);
  // Has to be an assertion that stops the test: the loop below indexes a table of exactly five
  // rows, and nodes[2] is read at the end.
  ASSERT_EQ(nodes.size(), 5u);
  // Node i sits at (250 - 50 * i, 200 + 20 * i): the first at 250, 200 and the fifth, with i = 4,
  // at 50, 280.
  const Int32 expected[][2] = {{250, 200}, {200, 220}, {150, 240}, {100, 260}, {50, 280}};
  for (size_t i = 0; i < nodes.size(); ++i) {
    Int32 x = 0, y = 0;
    GetGraphNodePosition(nodes[i], x, y);
    EXPECT_EQ(x, expected[i][0]) << i;
    EXPECT_EQ(y, expected[i][1]) << i;
    EXPECT_TRUE(nodes[i]->GetSelectState()) << i;
    EXPECT_EQ(OstrelShaderNetwork::GetGvNodeTypeId(nodes[i]), EntryIds::kImage);
  }
  // One node per file in the folder listing's order.
  const std::vector<std::string> listed = ListFiles(folder.Root(), false);
  // A node is named after its file without the extension, so "a.png" gives "a". The expected names
  // come from the listing and not from the order in which the files were added.
  std::vector<std::string> stems;
  for (const std::string& path : listed) stems.push_back(std::filesystem::path(path).stem().string());
  EXPECT_EQ(NodeNames(), stems);
  // The parameter holds the full path as listed, although the node's name is only the stem.
  EXPECT_EQ(OstrelGvShaderNode(nodes[2]).GetFilename(ShaderParamTable::image::FILENAME).GetString().GetUtf8(), listed[2]);
  (void)editor;
}

TEST_F(ShaderEditorTest, AssignTextureOffersTheNodesByTheirTitles) {
  OstrelShaderNetworkEditor* editor = OpenEditor();
  // Both nodes are deselected, so the popup has to come up without a selection to go by.
  for (GvNode* node : {AddNode("lambert", "Base"), AddNode("image", "Wood")}) node->Deselect();
  hosttest::ScriptPopupAnswer(0);
  editor->LoadTexture();
  const auto popups = hosttest::Popups();
  // Guards back(), which is undefined on an empty vector.
  ASSERT_FALSE(popups.empty());
  const BaseContainer& menu = popups.back().menu;
  // Entry ids count up from 900000 in the order the nodes were added, and a title is the node's
  // name followed by its type in brackets.
  EXPECT_EQ(menu.GetString(900000).GetUtf8(), "Base (lambert)");
  EXPECT_EQ(menu.GetString(900001).GetUtf8(), "Wood (image)");
}

// Fixture with two separate branches at the root: A and B form one that can be moved out whole,
// and C is the bystander that must stay where it is.
class CreateReference : public ShaderEditorTest {
protected:
  // A -> B -> root "shader"; C -> root "displacement".
  void SetUp() override {
    ShaderEditorTest::SetUp();
    a = AddNode("image", "A", 10, 10);
    b = AddNode("multiply", "B", 200, 50);
    c = AddNode("image", "C", 10, 200);
    Connect(a, b, kImageInput);
    ConnectRoot(b);
    ConnectRoot(c, OSTREL_ROOT_PORT_DISPLACEMENT);
    editor = OpenEditor();
  }
  // The material the command made, null when none.
  BaseMaterial* Made() {
    // Looks the material up by name, the edited material's name "Net" with " reference" appended,
    // and stops at the first match. The refusal test relies on the null result.
    for (BaseMaterial* m = doc->GetFirstMaterial(); m; m = m->GetNext())
      if (m->GetName().GetUtf8() == "Net reference") return m;
    return nullptr;
  }

  GvNode *a = nullptr, *b = nullptr, *c = nullptr;
  OstrelShaderNetworkEditor* editor = nullptr;
};

TEST_F(CreateReference, MovesTheBranchIntoANewMaterialThatAReferenceNodeStandsFor) {
  Select({a, b});
  // Counted after the selection is made, so the difference below belongs to the command alone:
  // moving the nodes, making the material and rewiring must share one step.
  const size_t undoSteps = doc->GetUndoSteps().size();
  Command(1039812)->Execute(doc, nullptr);
  BaseMaterial* made = Made();
  ASSERT_NE(made, nullptr);
  GvNodeMaster* moved = OstrelShaderNetwork::GetNodeMaster(made);
  EXPECT_EQ(NodeNames(moved), (std::vector<std::string>{"A", "B"}));
  ASSERT_NE(RootSource(OSTREL_ROOT_PORT_SHADER, moved), nullptr);
  EXPECT_EQ(RootSource(OSTREL_ROOT_PORT_SHADER, moved)->GetName().GetUtf8(), "B");

  // The edited network keeps C; a reference node at B's place feeds what B fed.
  EXPECT_EQ(NodeNames(), (std::vector<std::string>{"C", "Net reference"}));
  GvNode* reference = RootSource();
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(reference->GetOperatorID(), kReferenceGvOperatorId);
  // A reference that leads nowhere would resolve to itself, so a different result shows that the
  // node reaches into the new material.
  EXPECT_EQ(OstrelShaderNetwork::ResolveGvReference(reference) != reference, true);
  Int32 x = 0, y = 0;
  GetGraphNodePosition(reference, x, y);
  // 200, 50 is where SetUp put B, the end of the branch, and not A's 10, 10.
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 50);
  EXPECT_EQ(RootSource(OSTREL_ROOT_PORT_DISPLACEMENT), c);
  // The referenced material keeps a list of the nodes that refer to it. Count and first link must
  // agree with the one node just made.
  EXPECT_EQ(made->GetDataInstance()->GetInt32(REFERENCE_LIST_COUNT), 1);
  EXPECT_EQ(made->GetDataInstance()->GetLink(REFERENCE_LIST_FIRST, doc), reference);
  EXPECT_EQ(doc->GetUndoSteps().size(), undoSteps + 1);
  // The branch is moved without leaving anything in the editor's copy buffer.
  EXPECT_EQ(editor->CopyBufferSize(), 0);
  EXPECT_EQ(editor->GetNodeMaster(), master);
}

TEST_F(CreateReference, RefusesSelectionsThatAreNotOneBranch) {
  struct Case {
    const char* what;
    std::vector<std::string> selected;
    const char* message;
  };
  const Case cases[] = {
      {"nothing", {}, "Please select the shaders you want to add to a reference material."},
      {"two branches", {"B", "C"},
       "Can not create reference from shaders which belong to multiple branches.\n\nPlease refine your selection."},
      // A also feeds the root's displacement port: removing it would lose that connection.
      {"a lower node feeding the root", {"A", "B"},
       "Can not create reference from shaders which belong to multiple branches.\n\nPlease refine your selection."},
  };
  // Gives A a second way out, to the viewport port, beside its wire into B. Selecting A and B then
  // no longer describes a branch with B as its single exit.
  ConnectRoot(a, OSTREL_ROOT_PORT_VIEWPORT);
  for (const Case& c : cases) {
    hosttest::ResetUserInterface();
    // The loop variable c hides the fixture's node of the same name, hence this->c.
    for (GvNode* node : {a, b, this->c}) {
      // The selection survives from one case to the next, so it is cleared before the nodes of
      // this case are selected.
      node->Deselect();
      if (std::find(c.selected.begin(), c.selected.end(), node->GetName().GetUtf8()) != c.selected.end()) node->Select();
    }
    editor->CreateReference();
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message}) << c.what;
    EXPECT_EQ(Made(), nullptr) << c.what;
    // A refusal must come before any change: no material is made and no node has left the network.
    EXPECT_EQ(NodeNames(), (std::vector<std::string>{"A", "B", "C"})) << c.what;
  }
}

TEST_F(ShaderEditorTest, WriteTextureAsksForExactlyOneShader) {
  OstrelShaderNetworkEditor* editor = OpenEditor();
  GvNode* first = AddNode("image", "first");
  GvNode* second = AddNode("image", "second");
  editor->WriteSelectedTexture();
  Select({first, second});
  editor->WriteSelectedTexture();
  // Nothing is reset between the two calls, so both messages are expected, in call order: none
  // selected first, then two.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Please select a shader!", "Please select only one shader!"}));
}

TEST_F(ShaderEditorTest, APresetThatCannotBeLoadedIsReportedAndPastesNothing) {
  OstrelShaderNetworkEditor* editor = OpenEditor();
  // Emptied first, so that the last line read below can only stem from this load.
  hosttest::ClearConsole();
  editor->LoadPreset(String("user/missing"), 0, 0);
  EXPECT_TRUE(NodeNames().empty());
  const std::vector<std::string> lines = hosttest::ConsoleLines();
  ASSERT_FALSE(lines.empty());
  // Searched for within the line, which leaves room for a prefix in front of the text.
  EXPECT_NE(lines.back().find("Failed to load material preset: user/missing"), std::string::npos);
}

TEST_F(ShaderEditorTest, ConversionRunsTheHostCommandAndOpensTheNodeEditor) {
  OstrelShaderNetworkEditor* editor = OpenEditor();
  struct Case {
    Int32 menu;
    Int32 command;
  };
  for (const Case& c : {Case{SHADER_EDITOR_MENU_CONVERT, 1058942}, Case{SHADER_EDITOR_MENU_COPY_CONVERT, 1058943}}) {
    // A conversion replaces the material: each case converts one of its own.
    BaseMaterial* converted = AddMaterial("Converted");
    editor->OpenEditor(OstrelShaderNetwork::GetNodeMaster(converted), false);
    // Cleared after the editor has been opened, so that front() is the first command the
    // conversion itself runs.
    HostTestClearCommandCalls();
    editor->Command(c.menu, BaseContainer());
    const auto calls = HostTestCommandCalls();
    // Only the ends are fixed: the conversion command comes first and the node editor last, with
    // room for other calls between them.
    ASSERT_GE(calls.size(), 2u) << c.menu;
    EXPECT_EQ(calls.front(), std::make_pair(c.command, 0)) << c.menu;
    EXPECT_EQ(calls.back(), std::make_pair(465002362, 0)) << c.menu;  // the host's node editor
    // In this branch the converted pointer must not be used any more, because its material has
    // left the document. The copy branch may still follow it to its neighbour.
    if (c.menu == SHADER_EDITOR_MENU_CONVERT) {
      // The node material takes the converted one's place, which is gone from the document;
      // the editor no longer edits it.
      EXPECT_EQ(doc->GetActiveMaterial(), doc->GetFirstMaterial());
      EXPECT_EQ(editor->GetNodeMaster(), nullptr);
    } else {
      // The copy, made right after the material it was made from, is the one the node editor
      // opens on, not the material that stays.
      ASSERT_NE(converted->GetNext(), nullptr);
      EXPECT_EQ(doc->GetActiveMaterial(), converted->GetNext());
      EXPECT_TRUE(IsNodeMaterial(doc->GetActiveMaterial()));
    }
  }
}

}  // namespace
}  // namespace shader_editor_test
