// Editing in the operator network editor: new nodes from node entries (unique names, free
// spot, first root port), copy, paste and delete through the editor's commands, delete
// unused, Page Up / Page Down and the selection-order list.
#include "OperatorEditorFixture.h"

#include <set>

#include "c4d_managerinfo.h"
#include "host_testing_attributes.h"
#include "plugin/shader/OstrelShaderNetwork.h"

namespace operator_editor_test {
namespace {

// Drives an open operator network editor through direct calls, plug-in commands, the host's edit
// menu and key messages, then checks the outcome in the node graph itself. The base SetUp has to
// come first, because it registers the test operators and creates the object whose master the
// editor works on. Tests build their graphs straight on that master with AddNode and Connect, act
// through the editor, and read names, sources and selection back from the root's children. The
// selection is shared state: what one step leaves selected is what the next command acts on.
class EditingTest : public OperatorEditorTest {
protected:
  void SetUp() override {
    OperatorEditorTest::SetUp();
    editor = OpenEditor();
    // With the area fixed at 400 x 200 its centre is (200, 100), which the expected coordinates of
    // the free-spot test depend on.
    hosttest::SetGadgetSize(*editor, NODE_EDITOR_GRAPH_AREA, 400, 200);
  }
  NodeTreeEntry Entry(const char* name) {
    NodeTreeEntry entry;
    entry.name = String(name);
    entry.nodeTypeId = 4242;
    entry.gvOperatorId = kTestOperator;
    return entry;
  }
  void RunCommand(Int32 id) {
    // A failed ASSERT leaves only this helper, not the calling test, but it does keep the null
    // command from being executed below.
    ASSERT_NE(Command(id), nullptr);
    Command(id)->Execute(doc, nullptr);
  }
  // Outgoing connections of every output port of the node.
  static Int32 Fanout(GvNode* node) {
    Int32 count = 0;
    for (Int32 i = 0; i < node->GetOutPortCount(); ++i) count += node->GetOutPort(i)->GetNrOfConnections();
    return count;
  }
  std::vector<GvNode*> Selected() {
    std::vector<GvNode*> list;
    // Visits only the root's direct children, in sibling order, so the result does not tell in
    // which order the nodes were selected.
    for (GvNode* node = master->GetRoot()->GetDown(); node; node = node->GetNext())
      if (node->GetSelectState()) list.push_back(node);
    return list;
  }

  OstrelOperatorNetworkEditor* editor = nullptr;
};

TEST_F(EditingTest, NewNodesGetUniqueNamesAndTheFirstFeedsTheFreeRootPort) {
  const NodeTreeEntry entry = Entry("Noise");
  GvNode* first = editor->CreateNodeFromEntry(&entry, 0, 0, true);
  GvNode* second = editor->CreateNodeFromEntry(&entry, 0, 100, true);
  GvNode* third = editor->CreateNodeFromEntry(&entry, 0, 200, true);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(NodeNames(), (std::vector<std::string>{"Noise", "Noise_01", "Noise_02"}));
  // The first node found the root port free and was wired to it. The later ones leave that
  // connection alone, so the second feeds nothing.
  EXPECT_EQ(RootSource(), first);
  EXPECT_EQ(Selected(), std::vector<GvNode*>{third});
  EXPECT_EQ(Fanout(second), 0);
  EXPECT_GT(editor->GetNodeGui()->GetRedrawCount(), 0);

  // The type id stays 4242, so a missing graph-view operator id alone is enough for the entry to
  // be refused without a node being made.
  NodeTreeEntry noIds = Entry("Nothing");
  noIds.gvOperatorId = 0;
  EXPECT_EQ(editor->CreateNodeFromEntry(&noIds, 0, 0, true), nullptr);
  EXPECT_EQ(editor->CreateNodeFromEntry(nullptr, 0, 0, true), nullptr);
  EXPECT_EQ(NodeNames().size(), 3u);
}

TEST_F(EditingTest, ANewNodeAtNoPlaceWalksDownLeftFromTheViewCentreToAFreeSpot) {
  GvNode* blocker = AddNode("Blocker");
  MoveTo(blocker, 180, 90);  // covers 180..270 x 90..130 around the centre (200, 100)
  const NodeTreeEntry entry = Entry("Noise");
  GvNode* node = editor->CreateNodeFromEntry(&entry, -1, -1, false);
  ASSERT_NE(node, nullptr);
  Int32 x = 0, y = 0;
  GetGraphNodePosition(node, x, y);
  // From (200, 100) the node ends 30 to the left and 30 down. Its top edge at 130 meets the
  // blocker's bottom edge at 130, so touching counts as free.
  EXPECT_EQ(x, 170);
  EXPECT_EQ(y, 130);
}

// The chain is A to B to C with only A and B copied, so one connection lies inside the copied set
// and one leaves it.
TEST_F(EditingTest, CopyAndPasteThroughTheCommandsKeepConnectionsAmongTheCopiesOnly) {
  GvNode* a = AddNode("A", 0, 0);
  GvNode* b = AddNode("B", 100, 0);
  GvNode* c = AddNode("C", 200, 0);
  Connect(a, b);
  Connect(b, c);
  a->Select();
  b->Select();
  RunCommand(1040799);  // copy
  EXPECT_EQ(editor->CopyBufferSize(), 2);
  for (int paste = 0; paste < 2; ++paste) {
    SCOPED_TRACE(paste);
    RunCommand(1040800);  // paste: the buffer stays for the next one
    // A paste leaves just its own copies selected, which is how the test finds them among nodes of
    // the same names.
    const std::vector<GvNode*> pasted = Selected();
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(pasted[0]->GetName().GetUtf8(), "A");
    EXPECT_EQ(pasted[1]->GetName().GetUtf8(), "B");
    EXPECT_EQ(SourceOf(pasted[1]), pasted[0]);
    // The original B feeds C, but its copy must not, or C would lose its original source.
    EXPECT_EQ(Fanout(pasted[1]), 0);
  }
  // Three originals plus two pastes of two nodes make 7; deleting the last pair leaves 5.
  EXPECT_EQ(NodeNames().size(), 7u);
  EXPECT_EQ(SourceOf(c), b);

  const size_t steps = doc->GetUndoSteps().size();
  RunCommand(1040798);  // delete the selection (the last pasted pair)
  EXPECT_EQ(NodeNames().size(), 5u);
  // Both nodes go in a single undo step, so one undo covers the whole deletion.
  EXPECT_EQ(doc->GetUndoSteps().size(), steps + 1);
}

// A window of its own that takes the focus from the editor.
class OtherWindow : public GeDialog {
public:
  Bool CreateLayout() override { return true; }
};

TEST_F(EditingTest, TheHostsEditMenuReachesTheEditorWithTheFocusOnly) {
  GvNode* a = AddNode("A", 0, 0);
  a->Select();
  EXPECT_TRUE(CallCommand(EDIT_COMMAND_COPY));
  EXPECT_TRUE(CallCommand(EDIT_COMMAND_PASTE));
  EXPECT_EQ(NodeNames().size(), 2u);
  EXPECT_TRUE(CallCommand(EDIT_COMMAND_DELETE));  // the pasted copy, selected
  EXPECT_EQ(NodeNames(), std::vector<std::string>{"A"});

  OtherWindow other;
  ASSERT_TRUE(other.Open(DLG_TYPE::ASYNC, 1234567, -1, -1, 100, 100));
  // The paste moved the selection away from A. Selecting it again gives the refused delete
  // something it could have removed, so the unchanged name list means something.
  a->Select();
  EXPECT_FALSE(CallCommand(EDIT_COMMAND_DELETE)) << "no command serves the other window";
  EXPECT_EQ(NodeNames(), std::vector<std::string>{"A"});
  // Closing the other window gives the editor the focus back, and the same command now deletes A.
  other.Close();
  EXPECT_TRUE(CallCommand(EDIT_COMMAND_DELETE));
  EXPECT_TRUE(NodeNames().empty());
}

TEST_F(EditingTest, DeleteUnusedRemovesOnlyNodesThatReachNoRootPort) {
  GvNode* a = AddNode("A");
  GvNode* b = AddNode("B");
  Connect(a, b);
  // Only B is wired to the root port; A counts as used because it reaches the root through B.
  OstrelShaderNetwork::ConnectToGvRoot(b, kValueOut, OPERATOR_EDITOR_ROOT_PORT);
  const size_t steps = doc->GetUndoSteps().size();
  RunCommand(1040802);
  EXPECT_EQ(NodeNames(), (std::vector<std::string>{"A", "B"}));
  // With nothing to remove, the command adds no undo step.
  EXPECT_EQ(doc->GetUndoSteps().size(), steps);

  AddNode("Loose");
  RunCommand(1040802);
  EXPECT_EQ(NodeNames(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(doc->GetUndoSteps().size(), steps + 1);

  // The Edit menu's entry does the same.
  AddNode("Loose");
  editor->Command(OPERATOR_EDITOR_MENU_DELETE_UNUSED, BaseContainer());
  EXPECT_EQ(NodeNames(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(doc->GetUndoSteps().size(), steps + 2);
}

TEST_F(EditingTest, PageKeysWalkTheNodesInRootOrder) {
  GvNode* a = AddNode("A");
  GvNode* b = AddNode("B");
  auto press = [&](Int32 channel) {
    // The key goes straight to the editor's message handler, so this test does not rely on the
    // window focus.
    BaseContainer key(BFM_INPUT);
    key.SetInt32(BFM_INPUT_DEVICE, BFM_INPUT_KEYBOARD);
    key.SetInt32(BFM_INPUT_CHANNEL, channel);
    BaseContainer answer;
    return editor->Message(key, answer);
  };
  EXPECT_TRUE(press(61829));  // Page Down, nothing selected: the first node
  const std::vector<GvNode*> first = Selected();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_TRUE(press(61829));
  ASSERT_EQ(Selected().size(), 1u);
  // Compared with the first result instead of a named node, so the test does not depend on where
  // new nodes are inserted among their siblings.
  EXPECT_NE(Selected().front(), first.front());
  EXPECT_TRUE(press(61829));  // past the last: back to the first
  EXPECT_EQ(Selected(), first);
  EXPECT_TRUE(press(61828));  // Page Up from the first: the last
  EXPECT_NE(Selected(), first);
  EXPECT_EQ((std::set<GvNode*>{a, b}).count(Selected().front()), 1u);
}

TEST_F(EditingTest, SelectionOrderDropsEveryEntryOfADeselectedNode) {
  GvNode* a = AddNode("A");
  GvNode* b = AddNode("B");
  editor->AddToSelectionOrder(a);
  editor->AddToSelectionOrder(b);
  editor->AddToSelectionOrder(a);
  // The list held A, B, A. Both entries of A go, and B moves up from slot 1001 to 1000, leaving a
  // count of 1 and no stale link behind it.
  editor->RemoveFromSelectionOrder(a);
  const BaseContainer* order = master->GetDataInstance()->GetContainerInstance(NODE_EDITOR_SELECTION_ORDER);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->GetInt32(100), 1);
  EXPECT_EQ(order->GetLink(1000, doc), b);
  EXPECT_EQ(order->GetLink(1001, doc), nullptr);
  bool synced = false;
  for (const hosttest::PostedSpecialEvent& event : hosttest::PostedSpecialEvents())
    synced |= event.id == kOperatorNetworkEditorId && event.p1 == NODE_EDITOR_EVENT_SYNC;
  EXPECT_TRUE(synced);
}

TEST_F(EditingTest, TheSelectionShowsInTheWindowOrInTheHostsManager) {
  GvNode* a = AddNode("A");
  GvNode* b = AddNode("B");
  a->Select();
  b->Select();
  // Posts the sync event and delivers it at once, so the manager calls can be checked right after.
  auto sync = [] {
    SpecialEventAdd(kOperatorNetworkEditorId, NODE_EDITOR_EVENT_SYNC, 0);
    hostapp::DeliverSpecialEvents();
  };
  hosttest::ClearAttributeManagerCalls();
  sync();
  ASSERT_FALSE(hosttest::AttributeManagerCalls().empty());
  EXPECT_EQ(hosttest::AttributeManagerCalls().back().mode, 1055914);
  EXPECT_EQ(hosttest::AttributeManagerCalls().back().element, nullptr);  // the window shows them

  editor->Command(NODE_EDITOR_MENU_SHOW_ATTRIBUTES, BaseContainer());
  hosttest::ClearAttributeManagerCalls();
  sync();
  ASSERT_FALSE(hosttest::AttributeManagerCalls().empty());
  EXPECT_EQ(hosttest::AttributeManagerCalls().back().mode, 1055914);
  EXPECT_EQ(hosttest::AttributeManagerCalls().back().elements, (std::vector<BaseList2D*>{a, b}));

  // Working in the window puts the host's manager back into the nodes' mode without taking
  // the nodes it shows there away.
  hosttest::ClearAttributeManagerCalls();
  // Set after the record is cleared: the empty record below shows that returning to the nodes'
  // mode sends the manager no new element list.
  ActiveObjectManager_SetMode(ACTIVEOBJECTMODE_OBJECT, false);
  BaseContainer interact(BFM_INTERACTSTART), result;
  editor->Message(interact, result);
  EXPECT_EQ(ActiveObjectManager_GetMode(), 1055914);
  EXPECT_TRUE(hosttest::AttributeManagerCalls().empty());
  editor->Command(NODE_EDITOR_MENU_SHOW_ATTRIBUTES, BaseContainer());
  hosttest::ClearAttributeManagerCalls();
}

}  // namespace
}  // namespace operator_editor_test
