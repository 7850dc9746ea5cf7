// The node-graph editor's small dialogs: the port question built from a pop-up menu, the
// node list that reports exactly once per opening, and the node search pop-up's keys.
#include "OperatorEditorFixture.h"

#include "host_testing_gui.h"
#include "plugin/dialog/OstrelNodeListDialog.h"
#include "plugin/dialog/OstrelNodeSearchDialog.h"
#include "plugin/dialog/OstrelPortDialog.h"
#include "plugin/util/host/TreeItem.h"

namespace operator_editor_test {
namespace {

// Two spaces stand for each level, so one list of strings checks names, order and nesting
// together.
std::vector<std::string> RowNames(TreeViewCustomGui& tree) {
  std::vector<std::string> names;
  for (const hosttest::TreeRow& row : hosttest::TreeViewRows(tree))
    names.push_back(std::string(static_cast<size_t>(row.depth) * 2, ' ') + row.name);
  return names;
}

TEST(PortDialogTest, AMenuBecomesATreeWithItsFirstSubMenusOpen) {
  // Id 1 inside a container names the sub-menu and makes no row of its own; the id in the parent,
  // such as 20 for Inner, marks where it hangs.
  BaseContainer inner;
  inner.SetString(1, String("Inner"));
  inner.SetString(30, String("deep"));
  BaseContainer outer;
  // The &d& mark disables an item and is cut from the text shown: the row reads Outer.
  outer.SetString(1, String("Outer&d&"));
  outer.SetContainer(20, inner);
  outer.SetString(21, String("off&d&"));
  BaseContainer later;
  later.SetString(1, String("Later"));
  later.SetString(40, String("hidden"));
  BaseContainer menu;
  // At the top level id 2 is the heading: it appears in gadget 102 and not among the rows.
  menu.SetString(2, String("<select input>"));
  menu.SetContainer(10, outer);
  menu.SetContainer(11, later);
  menu.SetString(12, String("plain"));
  menu.SetInt32(13, 5);  // not an item

  OstrelPortDialog dialog(String("Select input port"));
  dialog.SetMenu(&menu);
  ASSERT_TRUE(dialog.Open(DLG_TYPE::ASYNC, PORT_DIALOG_ID, -1, -1, 240, 240));
  ASSERT_NE(dialog.GetTree(), nullptr);
  EXPECT_EQ(hosttest::DialogTitle(dialog), "Select input port");
  EXPECT_EQ(hosttest::DialogGadget(dialog, 102)->value.GetString().GetUtf8(), "<select input>");
  // Outer and its first child Inner start open; Later starts closed, so its item hidden has no
  // row.
  EXPECT_EQ(RowNames(*dialog.GetTree()),
            (std::vector<std::string>{"Outer", "  Inner", "    deep", "  off", "Later", "plain"}));

  TreeItem* outerItem = dialog.GetRoot()->child;
  EXPECT_FALSE(outerItem->enabled);
  // A refused item leaves the result at 0 and the dialog open for the double-click that follows.
  EXPECT_FALSE(dialog.Accept(outerItem));               // a sub-menu
  EXPECT_FALSE(dialog.Accept(outerItem->child->next));  // disabled
  EXPECT_EQ(dialog.GetResult(), 0);
  // Rows count from 0, so row 2 is deep, whose menu id 30 becomes the result.
  EXPECT_TRUE(hosttest::DoubleClickTreeRow(*dialog.GetTree(), 2));
  EXPECT_EQ(dialog.GetResult(), 30);
  EXPECT_FALSE(dialog.IsOpen());
}

TEST(PortDialogTest, EnterAcceptsTheSelectedItemAndAnEmptyMenuAnswersNothing) {
  BaseContainer menu;
  menu.SetString(7, String("only"));
  // Ask runs the dialog modally and returns only when it closes, so the key press is scripted
  // beforehand. The script selects no row: Enter takes the one already selected.
  hosttest::ScriptModalSession([](GeDialog& dialog) {
    hosttest::PressEnterInTree(*static_cast<OstrelPortDialog&>(dialog).GetTree());
  });
  EXPECT_EQ(OstrelPortDialog::Ask(String("Select output"), menu, -1, -1), 7);
  EXPECT_EQ(OstrelPortDialog::Ask(String("Select output"), BaseContainer(), -1, -1), 0);
}

class NodeListDialogTest : public OperatorEditorTest {
protected:
  void SetUp() override {
    OperatorEditorTest::SetUp();
    nodes = {AddNode("A"), AddNode("B"), AddNode("C")};
    list.SetTitle(String("Select target node"));
    list.SetNodes(nodes);
    // The callbacks take a plain function and a void pointer, so the lambdas capture nothing and
    // get the fixture back through self. They are set before Open because opening already reports
    // a highlight.
    list.SetHighlightCallback([](GvNode* node, void* self) { static_cast<NodeListDialogTest*>(self)->highlights.push_back(node); },
                              this);
    list.SetChoiceCallback([](GvNode* node, void* self) { static_cast<NodeListDialogTest*>(self)->choices.push_back(node); },
                           this);
    ASSERT_TRUE(list.Open(DLG_TYPE::ASYNC, 1039774, -1, -1, 300, 240));
  }
  void TearDown() override {
    if (list.IsOpen()) list.Close();
    OperatorEditorTest::TearDown();
  }
  Int32 Key(Int32 channel) {
    BaseContainer key(BFM_INPUT);
    key.SetInt32(BFM_INPUT_DEVICE, BFM_INPUT_KEYBOARD);
    key.SetInt32(BFM_INPUT_CHANNEL, channel);
    BaseContainer answer;
    return list.Message(key, answer);
  }
  Bool ListAction(Int32 value) {
    BaseContainer action(BFM_ACTION);
    action.SetInt32(BFM_ACTION_ID, NODE_LIST_GADGET);
    action.SetInt32(BFM_ACTION_VALUE, value);
    return list.Command(NODE_LIST_GADGET, action);
  }

  std::vector<GvNode*> nodes;
  OstrelNodeListDialog list;
  std::vector<GvNode*> highlights;
  std::vector<GvNode*> choices;
};

TEST_F(NodeListDialogTest, KeysMoveTheHighlightAndAChoiceIsReportedOnce) {
  EXPECT_EQ(highlights, std::vector<GvNode*>{nodes[0]});
  EXPECT_TRUE(Key(KEY_DOWN));
  EXPECT_TRUE(Key(KEY_DOWN));
  EXPECT_TRUE(Key(KEY_DOWN));  // the last row stays
  EXPECT_EQ(list.GetList().GetShownItem(), 3) << "the row moved to is scrolled into view";
  Key(KEY_UP);
  // The third Down found no further row and reported nothing: A, B, C, then B from Up.
  EXPECT_EQ(highlights, (std::vector<GvNode*>{nodes[0], nodes[1], nodes[2], nodes[1]}));
  EXPECT_EQ(list.GetList().GetShownItem(), 2);
  ListAction(LV_SIMPLE_DOUBLECLICK);
  // The double-click has closed the list; losing the focus afterwards must not report a second
  // choice.
  hosttest::LoseFocus(list);
  EXPECT_EQ(choices, std::vector<GvNode*>{nodes[1]});
  EXPECT_FALSE(list.IsOpen());
}

TEST_F(NodeListDialogTest, CancellingOrLeavingReportsNoNodeOnce) {
  hosttest::PressButton(list, 2);
  hosttest::LoseFocus(list);
  EXPECT_EQ(choices, std::vector<GvNode*>{nullptr});

  choices.clear();
  // Opening again starts a new round, which owes one report of its own even though the previous
  // one was answered.
  list.SetNodes(nodes);
  ASSERT_TRUE(list.Open(DLG_TYPE::ASYNC, 1039774, -1, -1, 300, 240));
  // A repeated init message on the open list must not use up or double that one report.
  BaseContainer init(BFM_INIT);
  BaseContainer answer;
  list.Message(init, answer);
  hosttest::LoseFocus(list);
  EXPECT_EQ(choices, std::vector<GvNode*>{nullptr});
}

TEST_F(OperatorEditorTest, TheNodeSearchMovesBetweenFieldAndListAndCreatesTheChosenNode) {
  OstrelOperatorNetworkEditor* editor = OpenEditor();
  hosttest::SetGadgetSize(*editor, NODE_EDITOR_GRAPH_AREA, 400, 200);
  ASSERT_NE(Command(1052969), nullptr);
  Command(1052969)->Execute(doc, nullptr);
  OstrelNodeSearchDialog* search = editor->GetNodeSearchDialog();
  ASSERT_NE(search, nullptr);
  ASSERT_TRUE(search->IsOpen());
  EXPECT_EQ(hosttest::DialogLastOpen(*search).pluginId, 1037469);
  OstrelNodeTreeGui* tree = search->GetTreeGui();
  ASSERT_TRUE(tree->GetRoot() && tree->GetRoot()->child && tree->GetRoot()->child->next);
  auto key = [&](Int32 channel) {
    BaseContainer msg(BFM_INPUT);
    msg.SetInt32(BFM_INPUT_DEVICE, BFM_INPUT_KEYBOARD);
    msg.SetInt32(BFM_INPUT_CHANNEL, channel);
    BaseContainer answer;
    return search->Message(msg, answer);
  };
  TreeItem* first = tree->GetRoot()->child;
  EXPECT_TRUE(first->selected);  // the rebuild selects the first row
  key(KEY_DOWN);
  EXPECT_TRUE(first->next->selected);
  EXPECT_EQ(hosttest::DialogFocus(*tree), OstrelNodeTreeGui::TREE);
  key(KEY_UP);  // the key went to the tree: it moved up there; Up on the first row goes back to the field
  // The selection is set by hand, so the next Up starts from the first row whichever row the
  // previous key left selected.
  first->next->selected = false;
  first->selected = true;
  key(KEY_UP);
  EXPECT_EQ(hosttest::DialogFocus(*tree), OstrelNodeTreeGui::SEARCH_FIELD);

  // Button 1 chooses the selected entry: the pop-up closes, and the graph's one node is also wired
  // to the root.
  hosttest::PressButton(*search, 1);
  EXPECT_FALSE(search->IsOpen());
  EXPECT_EQ(NodeNames().size(), 1u);
  EXPECT_NE(RootSource(), nullptr);
}

// Ctrl+TAB opens the search under the pointer while it is over the graph area, else at the
// area's centre.
TEST_F(OperatorEditorTest, TheNodeSearchOpensUnderThePointerOverTheGraph) {
  OstrelOperatorNetworkEditor* editor = OpenEditor();
  // The area spans x 10 to 410 and y 20 to 220, so its centre is (210, 120).
  hosttest::SetGadgetOrigin(*editor, NODE_EDITOR_GRAPH_AREA, 10, 20);
  hosttest::SetGadgetSize(*editor, NODE_EDITOR_GRAPH_AREA, 400, 200);
  OstrelNodeSearchDialog* search = editor->GetNodeSearchDialog();
  ASSERT_NE(search, nullptr);
  auto openedAt = [&](Int32 x, Int32 y) {
    // Clears what an earlier call scripted, so only the pointer position given here is read.
    hosttest::ResetInputStates();
    hosttest::ScriptInputStates(BFM_INPUT_MOUSE, BFM_INPUT_MOUSELEFT, {{0, 0, x, y}});
    Command(1052969)->Execute(doc, nullptr);
    EXPECT_TRUE(search->IsOpen());
    const hosttest::DialogOpenRecord open = hosttest::DialogLastOpen(*search);
    search->Close();
    return std::make_pair(open.x, open.y);
  };
  const auto centre = openedAt(500, 70);  // right of the area
  const auto pointer = openedAt(110, 70);
  hosttest::ResetInputStates();
  // The two openings are compared with each other, so any fixed offset between pointer and window
  // cancels out. The pointer at (110, 70) lies 100 left of and 50 above the centre.
  EXPECT_EQ(pointer.first - centre.first, 110 - (10 + 200));
  EXPECT_EQ(pointer.second - centre.second, 70 - (20 + 100));
}

}  // namespace
}  // namespace operator_editor_test
