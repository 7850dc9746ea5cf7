// How the operator network editor answers the user's changes in its graph area: deleted
// nodes bypassed (auto connect), ports compacted (auto optimise), closures kept to
// closure inputs, Shift-held changes copied to the other selected nodes, and the owner
// told what changed.
#include "OperatorEditorFixture.h"

#include <functional>

#include "host_testing_gui.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/util/documents/GraphNodeLayout.h"

namespace operator_editor_test {
namespace {

class TrackingTest : public OperatorEditorTest {
protected:
  void SetUp() override {
    OperatorEditorTest::SetUp();
    hosttest::ResetInputStates();
    a = AddNode("A", 0, 0);
    b = AddNode("B", 100, 0);
    c = AddNode("C", 200, 0);
    Connect(a, b);
    Connect(b, c);
    editor = OpenEditor();
  }
  void TearDown() override {
    hosttest::ResetInputStates();
    OperatorEditorTest::TearDown();
  }
  // The user deletes nodes in the graph area: the hook's notice, then the removal.
  void DeleteInGraph(std::initializer_list<GvNode*> nodes) {
    for (GvNode* node : nodes) editor->RememberNodeInputs(node);
    for (GvNode* node : nodes) master->FreeNode(node);
    DocumentChanged();
  }
  void HoldShift() {
    hosttest::ScriptInputStates(BFM_INPUT_KEYBOARD, BFM_INPUT_CHANNEL, {{0, 1, 0, 0}});
  }

  GvNode *a = nullptr, *b = nullptr, *c = nullptr;
  OstrelOperatorNetworkEditor* editor = nullptr;
};

TEST_F(TrackingTest, DeletingNodesBypassesThemOnlyWithAutoConnect) {
  struct Case {
    const char* name;
    bool autoConnect;
  };
  for (const Case& test : {Case{"auto connect on: the source feeds the consumer", true},
                           Case{"auto connect off: source and consumer stay apart", false}}) {
    SCOPED_TRACE(test.name);
    GvNode* source = AddNode("Source");
    GvNode* middle = AddNode("Middle");
    GvNode* consumer = AddNode("Consumer");
    Connect(source, middle, kOtherIn);
    Connect(middle, consumer);
    DocumentChanged();
    if (editor->IsAutoConnect() != test.autoConnect) editor->Command(NODE_EDITOR_MENU_AUTO_CONNECT, BaseContainer());
    DeleteInGraph({middle});
    EXPECT_EQ(SourceOf(consumer) == source, test.autoConnect);
    // The record of removed nodes is used up either way: a later change bypasses nothing.
    GvNode* late = AddNode("Late");
    Connect(late, consumer, kOtherIn);
    DocumentChanged();
    EXPECT_EQ(SourceOf(consumer, kOtherIn), late);
    EXPECT_EQ(SourceOf(consumer) == source, test.autoConnect);
  }
}

TEST_F(TrackingTest, ChainsOfDeletedNodesAreBypassedUpToTheFirstSurvivor) {
  GvNode* d = AddNode("D", 300, 0);
  Connect(c, d);
  DocumentChanged();
  editor->Command(NODE_EDITOR_MENU_AUTO_CONNECT, BaseContainer());
  DeleteInGraph({b, c});
  EXPECT_EQ(SourceOf(d), a);  // no bypass into C, which went too

  // A deleted node fed by nothing is not bypassed.
  GvNode* e = AddNode("E", 400, 0);
  Connect(a, e);
  DocumentChanged();
  DeleteInGraph({a});
  EXPECT_EQ(SourceOf(e), nullptr);
  EXPECT_EQ(SourceOf(d), nullptr);
}

TEST_F(TrackingTest, AutoOptimiseDropsTheInputPortThatLostItsConnection) {
  c->GetInPortFirstMainID(kValueIn)->Remove();
  DocumentChanged();
  EXPECT_EQ(c->GetInPortFirstMainID(kValueIn), nullptr);

  editor->Command(NODE_EDITOR_MENU_AUTO_OPTIMIZE, BaseContainer());
  b->GetInPortFirstMainID(kValueIn)->Remove();
  DocumentChanged();
  EXPECT_NE(b->GetInPortFirstMainID(kValueIn), nullptr);
}

TEST_F(TrackingTest, AClosureOutputFeedsOnlyClosureInputs) {
  Connect(a, c, kClosureIn, kClosureOut);
  Connect(a, b, kOtherIn, kClosureOut);
  DocumentChanged();
  EXPECT_EQ(SourceOf(c, kClosureIn), a);
  EXPECT_EQ(SourceOf(b, kOtherIn), nullptr);
}

TEST_F(TrackingTest, ShiftCopiesAConnectionChangeToTheSelectedNodesOfTheSameType) {
  GvNode* source = AddNode("Source", 0, 200);
  GvNode* d = AddNode("D", 300, 0);
  DocumentChanged();
  b->Select();
  c->Select();
  d->Select();
  HoldShift();
  Connect(source, b, kOtherIn);
  DocumentChanged();
  EXPECT_EQ(SourceOf(b, kOtherIn), source);
  EXPECT_EQ(SourceOf(c, kOtherIn), source);
  EXPECT_EQ(SourceOf(d, kOtherIn), source);

  HoldShift();
  b->GetInPortFirstMainID(kOtherIn)->Remove();
  DocumentChanged();
  EXPECT_EQ(SourceOf(c, kOtherIn), nullptr);
  EXPECT_EQ(SourceOf(d, kOtherIn), nullptr);
}

TEST_F(TrackingTest, TheOwnerHearsOfConnectionAndRootChangesButNotOfMoves) {
  struct Case {
    const char* name;
    std::function<void()> edit;
    Int32 flag;  // the owner's dirty class that must count up; 0: none may
  };
  const Case cases[] = {
      {"moving a node", [&] { MoveTo(a, 500, 500); }, 0},
      {"a new connection", [&] { Connect(a, c, kOtherIn); }, OSTREL_NODE_CHANGED_NETWORK},
      {"a new node", [&] { AddNode("New"); }, OSTREL_NODE_CHANGED_NETWORK},
      {"a new root source", [&] { OstrelShaderNetwork::ConnectToGvRoot(c, kValueOut, OPERATOR_EDITOR_ROOT_PORT); }, OSTREL_NODE_CHANGED_ROOT},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const UInt32 network = op->GetDirty(OSTREL_NODE_CHANGED_NETWORK), root = op->GetDirty(OSTREL_NODE_CHANGED_ROOT);
    test.edit();
    DocumentChanged();
    EXPECT_EQ(op->GetDirty(OSTREL_NODE_CHANGED_NETWORK) > network, test.flag == OSTREL_NODE_CHANGED_NETWORK);
    EXPECT_EQ(op->GetDirty(OSTREL_NODE_CHANGED_ROOT) > root, test.flag == OSTREL_NODE_CHANGED_ROOT);
  }
}

// What the editor changes itself while it takes a change up (a bypass, a refused closure) is
// not part of that pass's network: the next document change reports it to the owner.
TEST_F(TrackingTest, ConnectionsTheEditorChangesItselfReachTheOwnerWithTheNextChange) {
  struct Case {
    const char* name;
    std::function<void()> edit;
  };
  const Case cases[] = {
      {"a deleted node bypassed",
       [&] {
         if (!editor->IsAutoConnect()) editor->Command(NODE_EDITOR_MENU_AUTO_CONNECT, BaseContainer());
         DeleteInGraph({b});
         EXPECT_EQ(SourceOf(c), a);
       }},
      {"a closure refused by a plain input",
       [&] {
         Connect(a, c, kOtherIn, kClosureOut);
         DocumentChanged();
         EXPECT_EQ(SourceOf(c, kOtherIn), nullptr);
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    test.edit();
    const UInt32 network = op->GetDirty(OSTREL_NODE_CHANGED_NETWORK);
    DocumentChanged();
    EXPECT_GT(op->GetDirty(OSTREL_NODE_CHANGED_NETWORK), network);
    // Taken up once: a further change without edits reports nothing.
    const UInt32 after = op->GetDirty(OSTREL_NODE_CHANGED_NETWORK);
    DocumentChanged();
    EXPECT_EQ(op->GetDirty(OSTREL_NODE_CHANGED_NETWORK), after);
  }
}

TEST_F(TrackingTest, AnOwnerAsksOnceForItsNetworkToBeAligned) {
  MoveTo(a, 1000, 1000);
  op->GetDataInstance()->SetBool(NODE_EDITOR_OWNER_ALIGN_REQUEST, true);
  SpecialEventAdd(EVMSG_GRAPHVIEW_CHANGED);
  hostapp::DeliverSpecialEvents();
  EXPECT_FALSE(op->GetDataInstance()->GetBool(NODE_EDITOR_OWNER_ALIGN_REQUEST));
  Int32 x = 0, y = 0;
  GetGraphNodePosition(a, x, y);
  EXPECT_NE(x, 1000);
}

}  // namespace
}  // namespace operator_editor_test
