// Wiring without wires in the operator network editor: nodes dropped onto nodes (insert
// after, the Alt menu's actions, Ctrl), pushing overlapped nodes aside, and the Connect
// command with one and with several selected nodes.
#include "OperatorEditorFixture.h"

#include <algorithm>

#include "plugin/dialog/OstrelNodeListDialog.h"
#include "plugin/dialog/OstrelPortDialog.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/util/host/TreeItem.h"

namespace operator_editor_test {
namespace {

class DropTest : public OperatorEditorTest {
protected:
  void SetUp() override {
    OperatorEditorTest::SetUp();
    editor = OpenEditor();
    hosttest::SetGadgetSize(*editor, NODE_EDITOR_GRAPH_AREA, 800, 400);
    hosttest::ResetUserInterface();
  }
  // The user drops dragged at the dialog point with the keys held.
  Bool Drop(GvNode* dragged, Int32 x, Int32 y, Int32 qualifier) {
    BaseContainer msg(BFM_DRAGRECEIVE);
    msg.SetInt32(BFM_DRAG_SCREENX, x);
    msg.SetInt32(BFM_DRAG_SCREENY, y);
    msg.SetInt32(BFM_INPUT_QUALIFIER, qualifier);
    return editor->HandleNodeDrop(dragged, msg);
  }
  // The next port question is answered with the row of that text; the rows offered are
  // kept in offered.
  void AnswerPortDialog(const std::string& text) {
    hosttest::ScriptModalSession([this, text](GeDialog& dialog) {
      auto& port = dynamic_cast<OstrelPortDialog&>(dialog);
      offered.clear();
      const std::vector<hosttest::TreeRow> rows = hosttest::TreeViewRows(*port.GetTree());
      for (Int32 line = 0; line < static_cast<Int32>(rows.size()); ++line) {
        offered.push_back(rows[line].name);
        if (rows[line].name == text) hosttest::DoubleClickTreeRow(*port.GetTree(), line);
      }
    });
  }
  static void Position(GvNode* node, Int32& x, Int32& y) { GetGraphNodePosition(node, x, y); }

  OstrelOperatorNetworkEditor* editor = nullptr;
  std::vector<std::string> offered;
};

TEST_F(DropTest, ANodeDroppedOnAnotherIsInsertedAfterItAndBothMakeRoom) {
  GvNode* a = AddNode("A", 300, 100);
  GvNode* c = AddNode("C", 500, 100);
  GvNode* b = AddNode("B", 300, 300);
  Connect(a, c);
  EXPECT_TRUE(Drop(b, 310, 110, 0));
  EXPECT_EQ(SourceOf(b), a);
  EXPECT_EQ(SourceOf(c), b);
  Int32 x = 0, y = 0;
  Position(b, x, y);  // where A was: nothing else there once A made room
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 100);
  Position(a, x, y);  // pushed left of B: 75 units of room
  EXPECT_EQ(x, 300 - 75 - GV_DEFAULT_NODE_WIDTH);
  EXPECT_EQ(y, 100);
  EXPECT_TRUE(hosttest::Dialogs().empty());  // one fitting input and one output: no questions

  EXPECT_FALSE(Drop(b, 5, 5, 0));  // onto empty space: nothing here
}

TEST_F(DropTest, WithTwoConsumersTheUserPicksWhichOutputsMove) {
  GvNode* a = AddNode("A", 300, 100);
  GvNode* c = AddNode("C", 500, 100);
  GvNode* d = AddNode("D", 500, 200);
  GvNode* b = AddNode("B", 300, 300);
  Connect(a, c);
  Connect(a, d);
  OstrelShaderNetwork::ConnectToGvRoot(a, kValueOut, OPERATOR_EDITOR_ROOT_PORT);
  AnswerPortDialog("-> all");
  EXPECT_TRUE(Drop(b, 310, 110, 0));
  ASSERT_EQ(offered.size(), 4u);
  EXPECT_EQ(offered[0], "-> all");
  EXPECT_EQ(offered[1], "-> C | port");
  EXPECT_EQ(offered[2], "-> D | port");
  EXPECT_EQ(offered[3].rfind("-> ", 0), 0u);  // the root's port, without a node name
  EXPECT_EQ(offered[3].find('|'), std::string::npos);
  EXPECT_EQ(SourceOf(c), b);
  EXPECT_EQ(SourceOf(d), b);
  EXPECT_EQ(RootSource(), b);

  // Cancelling the output question keeps the new connection and moves nothing.
  GvNode* e = AddNode("E", 600, 300);
  Connect(b, e, kOtherIn);
  EXPECT_TRUE(Drop(e, 310, 110, 0));  // B sits where A was
  EXPECT_EQ(SourceOf(e), b);
  EXPECT_EQ(SourceOf(c), b);
}

TEST_F(DropTest, NoFittingInputOrACancelledChoiceConnectsNothing) {
  GvNode* a = AddNode("A", 300, 100);
  GvNode* b = AddNode("B", 300, 300);
  TestOperator::inputChoices.clear();
  EXPECT_TRUE(Drop(b, 310, 110, 0));
  EXPECT_EQ(SourceOf(b), nullptr);

  TestOperator::inputChoices = {{kValueIn, "value"}, {kOtherIn, "other"}};
  EXPECT_TRUE(Drop(b, 310, 110, 0));  // two fit: the question is left unanswered
  EXPECT_EQ(SourceOf(b), nullptr);
  EXPECT_EQ(SourceOf(b, kOtherIn), nullptr);

  AnswerPortDialog("other");
  EXPECT_TRUE(Drop(b, 310, 110, 0));
  EXPECT_EQ(offered, (std::vector<std::string>{"value", "other"}));
  EXPECT_EQ(SourceOf(b, kOtherIn), a);

  EXPECT_TRUE(Drop(b, 310, 110, NODE_EDITOR_QUALIFIER_CTRL));  // the duplication takes Ctrl drops
  EXPECT_FALSE(Drop(b, 310, 110, NODE_EDITOR_QUALIFIER_SHIFT));
}

// A node that answers its inputs in the sub-menu of their group: they are the choices as the
// port dialog shows them; one shown disabled is none.
TEST_F(DropTest, InputsInTheAnswersGroupsAreChoicesAndDisabledOnesAreNot) {
  GvNode* a = AddNode("A", 300, 100);
  GvNode* b = AddNode("B", 300, 300);
  TestOperator::inputChoices.clear();
  TestOperator::groupedChoices = {{kValueIn, "value"}, {kOtherIn, "other&d&"}};
  EXPECT_TRUE(Drop(b, 310, 110, 0));
  EXPECT_EQ(SourceOf(b), a) << "the one enabled input is taken without asking";
  EXPECT_TRUE(hosttest::Dialogs().empty());

  GvNode* c = AddNode("C", 300, 300);
  TestOperator::groupedChoices = {{kValueIn, "value"}, {kOtherIn, "other"}};
  AnswerPortDialog("other");
  EXPECT_TRUE(Drop(c, 310, 110, 0));
  EXPECT_EQ(offered, (std::vector<std::string>{"Main", "value", "other"}));
  EXPECT_EQ(SourceOf(c, kOtherIn), b) << "B sits where A was";
}

struct AltDropCase {
  const char* name;
  Int32 choice;
  Int32 draggedOperator;
  // After the drop: C's source, whether A is still there, B's source.
  const char* consumerSource;
  bool targetKept;
  const char* draggedSource;
};

class AltDropTest : public DropTest, public ::testing::WithParamInterface<AltDropCase> {};

TEST_P(AltDropTest, TheAltMenuActsOnTheTarget) {
  const AltDropCase& row = GetParam();
  // X -> A -> C; B is dropped onto A with Alt.
  GvNode* x = AddNode("X", 100, 100);
  GvNode* a = AddNode("A", 300, 100);
  GvNode* c = AddNode("C", 500, 100);
  GvNode* b = AddNode("B", 300, 300, row.draggedOperator);
  GvNode* y = AddNode("Y", 500, 300);
  Connect(x, a);
  Connect(a, c);
  Connect(b, y);
  hosttest::ScriptPopupAnswer(row.choice);
  EXPECT_EQ(Drop(b, 310, 110, NODE_EDITOR_QUALIFIER_ALT), row.choice != 0);
  ASSERT_FALSE(hosttest::Popups().empty());
  EXPECT_EQ(hosttest::Popups().back().menu.GetString(1).GetUtf8(), "<select action>");
  const std::vector<std::string> names = NodeNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "A") == 1, row.targetKept);
  GvNode* consumer = SourceOf(c);
  EXPECT_EQ(consumer ? consumer->GetName().GetUtf8() : std::string(), row.consumerSource);
  GvNode* draggedSource = SourceOf(b);
  EXPECT_EQ(draggedSource ? draggedSource->GetName().GetUtf8() : std::string(), row.draggedSource);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, AltDropTest,
    ::testing::Values(AltDropCase{"InsertAfter", NODE_EDITOR_DROP_INSERT_AFTER, kTestOperator, "B", true, "A"},
                      AltDropCase{"InsertBefore", NODE_EDITOR_DROP_INSERT_BEFORE, kTestOperator, "A", true, ""},
                      AltDropCase{"ReplaceSameShader", NODE_EDITOR_DROP_REPLACE, kTestOperator, "B", false, "X"},
                      AltDropCase{"ReplaceOtherShader", NODE_EDITOR_DROP_REPLACE, kOtherOperator, "B", false, ""},
                      AltDropCase{"MoveOutputs", NODE_EDITOR_DROP_MOVE_OUTPUTS, kTestOperator, "A", true, ""},
                      AltDropCase{"Nothing", 0, kTestOperator, "A", true, ""}),
    [](const ::testing::TestParamInfo<AltDropCase>& info) { return std::string(info.param.name); });

TEST_F(DropTest, MakeRoomEndsAndClearsAStack) {
  // Ten nodes on top of each other: every push lands on the next one.
  std::vector<GvNode*> stack;
  for (int i = 0; i < 10; ++i) stack.push_back(AddNode("S", 1000, 100));
  GvNode* loose = AddNode("Loose", 1000, 600);
  OstrelGvShaderNetwork snapshot;
  snapshot.Read(master);
  editor->MakeRoom(loose, snapshot, true);
  Int32 x = 0, y = 0;
  Position(loose, x, y);
  EXPECT_EQ(x, 1000);  // it overlaps nothing

  editor->MakeRoom(stack.front(), snapshot, true);
  for (GvNode* node : stack) {
    std::vector<GvNode*> overlapped;
    snapshot.GetOverlappingNodes(node, overlapped);
    EXPECT_TRUE(overlapped.empty());
    Position(node, x, y);
    EXPECT_EQ(y, 100);
  }

  // A node overlapping several goes 75 units left of the leftmost of them.
  GvNode* p = AddNode("P", 2000, 1000);
  AddNode("Q", 2050, 1000);
  AddNode("R", 1990, 1010);
  snapshot.Read(master);
  editor->MakeRoom(p, snapshot, false);
  Position(p, x, y);
  EXPECT_EQ(x, 1990 - 75 - GV_DEFAULT_NODE_WIDTH);
}

class ConnectTest : public DropTest {
protected:
  void RunConnect() {
    ASSERT_NE(Command(1040801), nullptr);
    Command(1040801)->Execute(doc, nullptr);
  }
  void SelectInOrder(std::initializer_list<GvNode*> nodes) {
    for (GvNode* node : nodes) {
      node->Select();
      editor->AddToSelectionOrder(node);
    }
  }
};

TEST_F(ConnectTest, SeveralSelectedNodesAreWiredFromTheFirstSelectedOne) {
  GvNode* x = AddNode("X", 0, 0);
  GvNode* y = AddNode("Y", 200, 0);
  GvNode* z = AddNode("Z", 400, 0);
  SelectInOrder({y, x});
  AnswerPortDialog("value");  // asked even for a single fitting port
  RunConnect();
  EXPECT_EQ(SourceOf(x), y);
  EXPECT_EQ(offered, std::vector<std::string>{"value"});
  Int32 px = 0, py = 0;
  Position(y, px, py);  // the view is back where it was
  EXPECT_EQ(px, 200);

  for (GvNode* node : {x, y}) {
    node->Deselect();
    editor->RemoveFromSelectionOrder(node);
  }
  GvNode* p = AddNode("P", 0, 200);
  GvNode* q = AddNode("Q", 200, 200);
  SelectInOrder({p, q, z});
  AnswerPortDialog("value");
  AnswerPortDialog("value");
  RunConnect();
  EXPECT_EQ(SourceOf(q), p);
  EXPECT_EQ(SourceOf(z), p);
}

TEST_F(ConnectTest, EntriesOfNodesThatAreGoneArePassedOver) {
  GvNode* x = AddNode("X", 0, 0);
  GvNode* y = AddNode("Y", 200, 0);
  GvNode* gone = AddNode("Gone", 400, 0);
  SelectInOrder({gone, x, y});
  master->FreeNode(gone);
  AnswerPortDialog("value");
  RunConnect();
  EXPECT_EQ(SourceOf(y), x);
}

TEST_F(ConnectTest, OneSelectedNodeIsWiredIntoTheNodeChosenFromTheList) {
  GvNode* x = AddNode("X", 0, 0);
  GvNode* y = AddNode("Y", 200, 0);
  GvNode* z = AddNode("Z", 400, 0);
  TestOperator::typeText = "test";
  x->Select();
  std::vector<std::string> rows;
  hosttest::ScriptModalSession([&rows](GeDialog& dialog) {
    auto& list = dynamic_cast<OstrelNodeListDialog&>(dialog);
    for (Int32 line = 0; line < list.GetList().GetItemCount(); ++line) {
      Int32 id = 0;
      BaseContainer row;
      list.GetList().GetItemLine(line, &id, &row);
      rows.push_back(row.GetString(1).GetUtf8() + row.GetString(2).GetUtf8());
    }
    BaseSelect second;  // by row id, the rows numbered from 1
    second.Select(2);
    list.GetList().SetSelection(second);
    hosttest::PressButton(dialog, 1);
  });
  RunConnect();
  EXPECT_EQ(rows, (std::vector<std::string>{"   Y(test)", "   Z(test)"}));
  EXPECT_EQ(SourceOf(y), nullptr);  // the choice arrives as an event
  AnswerPortDialog("value");
  hostapp::DeliverSpecialEvents();
  EXPECT_EQ(SourceOf(z), x);
}

TEST_F(ConnectTest, AChoiceOfANodeThatIsGoneConnectsNothing) {
  GvNode* x = AddNode("X", 0, 0);
  GvNode* y = AddNode("Y", 200, 0);
  x->Select();
  hosttest::ScriptModalSession([](GeDialog& dialog) { hosttest::PressButton(dialog, 1); });
  RunConnect();  // Y, the first row, is chosen
  master->FreeNode(y);
  hostapp::DeliverSpecialEvents();
  EXPECT_EQ(NodeNames(), std::vector<std::string>{"X"});
}

}  // namespace
}  // namespace operator_editor_test
