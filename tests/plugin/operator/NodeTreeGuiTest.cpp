// The node tree of the node-graph editors: categories from menu paths, the search filter
// and its button, the flat list's decorations, and choosing an entry (Enter) to make the
// node in the operator network editor.
#include "OperatorEditorFixture.h"

#include "host_testing_gui.h"
#include "host_testing_subdialogs.h"
#include "c4d_treeview.h"
#include "plugin/dialog/NodeTreeViewFunctions.h"
#include "plugin/operator/editor/OstrelOperatorTreeGui.h"
#include "plugin/util/ids/HashName.h"

namespace operator_editor_test {
namespace {

// The strings are borrowed, not copied, and FillEntries reads them at every rebuild, so they have
// to outlive the tree: the long path test keeps its path in a local declared before the gui. The
// flags default to false, so a case may give name and path alone.
struct EntrySpec {
  const char* name;
  const char* path;
  bool deprecated = false;
  bool preset = false;
};

// A tree whose entries the test gives.
class FixedTreeGui : public OstrelNodeTreeGui {
public:
  explicit FixedTreeGui(std::vector<EntrySpec> specs) : _specs(std::move(specs)) {}
  void FillEntries(std::vector<NodeTreeEntry*>& entries) override {
    // Numbering restarts at 1 on every call, so an entry keeps its id over a rebuild as long as
    // the specs stay in order.
    Int32 id = 1;
    for (const EntrySpec& spec : _specs) {
      NodeTreeEntry* entry = TreeItem::Alloc<NodeTreeEntry>();
      entry->name = String(spec.name);
      entry->categoryPath = spec.path;
      entry->deprecated = spec.deprecated;
      entry->preset = spec.preset;
      entry->nodeTypeId = id++;
      entry->gvOperatorId = kTestOperator;
      entries.push_back(entry);
    }
  }

private:
  std::vector<EntrySpec> _specs;
};

// A window that holds one node tree.
class TreeHost : public GeDialog {
public:
  explicit TreeHost(OstrelNodeTreeGui* tree) : _tree(tree) {}
  Bool CreateLayout() override {
    AddSubDialog(*this, 1001, BFH_SCALEFIT | BFV_SCALEFIT);
    return AttachSubDialog(*this, _tree, 1001);
  }

private:
  OstrelNodeTreeGui* _tree;
};

// Every row with its depth, e.g. "  texture" for a row one level down.
std::vector<std::string> Rows(const OstrelNodeTreeGui& gui) {
  std::vector<std::string> rows;
  for (const hosttest::TreeRow& row : hosttest::TreeViewRows(*gui.GetTree()))
    rows.push_back(std::string(2 * row.depth, ' ') + row.name);
  return rows;
}

class NodeTreeTest : public OperatorEditorTest {
protected:
  void Show(FixedTreeGui& gui) {
    host = std::make_unique<TreeHost>(&gui);
    // ASSERT_TRUE needs a void function, as it leaves with a bare return. A tree's flags are set
    // before Show because opening builds its rows.
    ASSERT_TRUE(host->Open(DLG_TYPE::ASYNC, 1999700));
  }
  void TearDown() override {
    if (host) host->Close();
    host.reset();
    OperatorEditorTest::TearDown();
  }
  std::unique_ptr<TreeHost> host;
};

TEST_F(NodeTreeTest, CategoriesFollowTheMenuPathsPieceByPiece) {
  // Pieces are split at each slash: shader//texture has an empty piece between its two names and
  // keeps it as a nameless category. A slash at the end adds no piece, so utility_nodes/ and
  // utility_nodes share one category, and a lone slash gives just one nameless category. Category
  // names get a capital and a space for the underscore; entry names stay as given, and the two
  // equal twins both remain.
  FixedTreeGui gui({{"noise", "shader//texture"}, {"Flat", ""}, {"blank", "/"}, {"trail", "utility_nodes/"},
                    {"twin", "utility_nodes"}, {"twin", "utility_nodes"}});
  Show(gui);
  // Categories start closed: open every one to see all rows.
  for (TreeItem* item = gui.GetRoot()->child; item; item = TreeItem::GetNextVisible(item)) item->open = true;
  gui.Refresh();
  EXPECT_EQ(Rows(gui), (std::vector<std::string>{"", "  blank", "Flat", "Shader", "  ", "    Texture", "      noise",
                                                 "Utility nodes", "  trail", "  twin", "  twin"}));
}

TEST_F(NodeTreeTest, ALongCategoryPathKeepsEveryPieceAndHashesWhole) {
  const std::string longPiece(200, 'l');
  const std::string path = "deep/" + longPiece;
  FixedTreeGui gui(std::vector<EntrySpec>{{"far", path.c_str()}});
  Show(gui);
  TreeItem* deep = gui.GetRoot()->child;
  ASSERT_NE(deep, nullptr);
  ASSERT_NE(deep->child, nullptr);
  EXPECT_EQ(deep->child->name.GetUtf8(), "L" + longPiece.substr(1));
  // A category carries the hash of the path from the top down to its own piece: deep has that of
  // deep, its child that of the whole path.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(deep->child->object), HashName(path.c_str()));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(deep->object), HashName("deep"));
}

TEST_F(NodeTreeTest, TheSearchFiltersAndOpensCategoriesAndTheButtonClearsIt) {
  FixedTreeGui gui({{"Noise", "shader/texture"}, {"Flat", "shader"}, {"Checker", "other"}});
  Show(gui);
  EXPECT_EQ(hosttest::TreeViewHeaderText(*gui.GetTree(), 0), "Node");
  EXPECT_EQ(hosttest::TreeViewHeaderText(*gui.GetTree(), 1), "");
  EXPECT_EQ(Rows(gui), (std::vector<std::string>{"Other", "Shader"}));
  hosttest::EditText(gui, OstrelNodeTreeGui::SEARCH_FIELD, String("nOISE"));
  // Case is ignored, Flat and Other fall away, and the categories around the match are shown open
  // although both were closed.
  EXPECT_EQ(Rows(gui), (std::vector<std::string>{"Shader", "  Texture", "    Noise"}));
  hosttest::PressButton(gui, OstrelNodeTreeGui::FILTER_BUTTON);
  String search;
  gui.GetString(OstrelNodeTreeGui::SEARCH_FIELD, search);
  EXPECT_TRUE(search.IsEmpty());
  EXPECT_EQ(Rows(gui), (std::vector<std::string>{"Other", "Shader"}));
}

// The shader editor rebuilds its list after a preset change: the categories the user opened
// stay open (they are known by their path); a plain rebuild starts closed.
TEST_F(NodeTreeTest, ARebuildForChangedEntriesKeepsTheOpenCategories) {
  FixedTreeGui gui({{"Noise", "shader/texture"}, {"Flat", "shader"}, {"Checker", "other"}});
  Show(gui);
  // Categories are sorted by name, so Other comes first and Shader second.
  TreeItem* shader = gui.GetRoot()->child->next;
  ASSERT_EQ(shader->name.GetUtf8(), "Shader");
  shader->open = true;
  for (TreeItem* child = shader->child; child; child = child->next) child->open = child->name.GetUtf8() == "Texture";
  const std::vector<std::string> open = {"Other", "Shader", "  Flat", "  Texture", "    Noise"};
  gui.Refresh();
  ASSERT_EQ(Rows(gui), open);
  gui.RebuildKeepOpen();
  // Compared by rows alone: items found before the rebuild, such as shader, are not used after it
  // because the entries are filled anew.
  EXPECT_EQ(Rows(gui), open);
  gui.Rebuild();
  EXPECT_EQ(Rows(gui), (std::vector<std::string>{"Other", "Shader"}));
}

TEST_F(NodeTreeTest, AFlatListDecoratesBeforeItFiltersAndSelectsTheFirstEntry) {
  FixedTreeGui gui({{"x", "a", true, true}, {"Beta", "b"}, {"alpha", "c", true}});
  gui.flatList = true;
  gui.selectFirst = true;
  gui.chooseOnClick = true;
  std::vector<std::string> chosen;
  gui.SetChoiceCallback([](const NodeTreeEntry& entry, void* list) {
    static_cast<std::vector<std::string>*>(list)->push_back(entry.name.GetUtf8());
  }, &chosen);
  Show(gui);
  // Traced for x: preset puts Presets > in front, deprecated adds the ending. The paths a, b and c
  // make no categories, and sorting ignores case, or Beta would precede alpha.
  EXPECT_EQ(Rows(gui), (std::vector<std::string>{"alpha (deprecated)", "Beta", "Presets > x (deprecated)"}));
  EXPECT_TRUE(hosttest::TreeViewRows(*gui.GetTree()).front().selected);
  hosttest::ClickTreeRow(*gui.GetTree(), 1, 0);  // a click chooses in the search pop-up
  EXPECT_EQ(chosen, std::vector<std::string>{"Beta"});
  // The word occurs only in the added prefix, so the match shows that the filter sees the
  // decorated text.
  hosttest::EditText(gui, OstrelNodeTreeGui::SEARCH_FIELD, String("presets"));
  EXPECT_EQ(Rows(gui), (std::vector<std::string>{"Presets > x (deprecated)"}));
}

TEST_F(NodeTreeTest, ANameIsDrawnOnTheBackgroundItsRowIsGiven) {
  FixedTreeGui gui(std::vector<EntrySpec>{{"noise", ""}});
  Show(gui);
  ASSERT_NE(gui.GetRoot(), nullptr);
  ASSERT_NE(gui.GetRoot()->child, nullptr);
  // The cell is drawn by hand into an area of the test's own, whose draw calls are recorded and
  // can be read back.
  GeUserArea area;
  DrawInfo info;
  info.frame = &area;
  for (const Int32 background : {COLOR_BG, COLOR_BG_HIGHLIGHT}) {
    NodeTreeViewFunctions::Get()->DrawCell(gui.GetRoot(), &gui, gui.GetRoot()->child, 0, &info, GeData(background));
    const std::vector<hosttest::UserAreaDrawCall> calls = hosttest::UserAreaDrawCalls(area);
    ASSERT_FALSE(calls.empty());
    // The area serves both turns, so the last call is the one looked at.
    EXPECT_EQ(calls.back().text, "noise");
    EXPECT_EQ(calls.back().mode, background);
  }
}

TEST_F(OperatorEditorTest, TheNodeListOffersTheRendererOperatorsAndEnterMakesTheNode) {
  // The plug-in's start registered the operator graph node that Enter makes.
  ASSERT_NE(FindPlugin(kOstrelOperatorNodeId, PLUGINTYPE_ANY), nullptr);
  OstrelOperatorNetworkEditor* editor = OpenEditor();
  SubDialog* sub = hosttest::DialogSubDialog(*editor, NODE_EDITOR_NODE_TREE);
  ASSERT_EQ(sub, editor->GetNodeTreeGui());
  OstrelNodeTreeGui& tree = *editor->GetNodeTreeGui();
  const std::vector<std::string> rows = Rows(tree);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "set_transform"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "merge"), rows.end());

  hosttest::EditText(tree, OstrelNodeTreeGui::SEARCH_FIELD, String("merge"));
  ASSERT_EQ(Rows(tree), std::vector<std::string>{"merge"});
  // Making the node and wiring it to the root must together cost the user one undo step.
  const size_t steps = doc->GetUndoSteps().size();
  ASSERT_TRUE(hosttest::ClickTreeRow(*tree.GetTree(), 0, 0));
  // The click only selects here; Enter makes the node, which is why exactly one merge is expected.
  hosttest::PressEnterInTree(*tree.GetTree());
  EXPECT_EQ(NodeNames(), std::vector<std::string>{"merge"});
  EXPECT_EQ(RootSource(), master->GetRoot()->GetDown());
  EXPECT_EQ(doc->GetUndoSteps().size(), steps + 1);
}

}  // namespace
}  // namespace operator_editor_test
