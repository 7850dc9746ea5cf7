// Drags over the operator network editor's graph area: Ctrl duplicates (Ctrl+Alt with the
// inputs), Shift moves the upstream nodes along (Shift+Alt the downstream ones), node tree
// entries become nodes, parameters become input ports.
#include "OperatorEditorFixture.h"

#include "c4d_descpropertydrag.h"

namespace operator_editor_test {
namespace {

class DragTest : public OperatorEditorTest {
protected:
  void SetUp() override {
    OperatorEditorTest::SetUp();
    editor = OpenEditor();
    hosttest::SetGadgetSize(*editor, NODE_EDITOR_GRAPH_AREA, 800, 400);
  }
  void TearDown() override {
    AtomArray::Free(atoms);
    OperatorEditorTest::TearDown();
  }
  // One drag message over the graph area at (x, y).
  Int32 Drag(Int32 type, void* object, Int32 x, Int32 y, Int32 qualifier, bool finished = false, bool lost = false) {
    BaseContainer msg(BFM_DRAGRECEIVE);
    msg.SetInt32(BFM_DRAG_SCREENX, x);
    msg.SetInt32(BFM_DRAG_SCREENY, y);
    msg.SetBool(BFM_DRAG_FINISHED, finished);
    msg.SetBool(BFM_DRAG_LOST, lost);
    msg.SetInt32(BFM_INPUT_QUALIFIER, qualifier);
    msg.SetInt32(hosttest::kDragTypeEntry, type);
    msg.SetVoid(hosttest::kDragObjectEntry, object);
    BaseContainer result;
    return editor->Message(msg, result);
  }
  // The graph area drags nodes: the host moves the dragged node, then reports.
  Int32 DragNodes(std::initializer_list<GvNode*> nodes, Int32 x, Int32 y, Int32 qualifier, bool finished = false) {
    // The array is kept for the whole test, so a later message such as the cancelling one can pass
    // the same nodes again; TearDown frees it.
    if (!atoms) atoms = AtomArray::Alloc();
    atoms->Flush();
    for (GvNode* node : nodes) atoms->Append(node);
    // Only the first node is moved here. Any movement of the other selected nodes or of copies has
    // to come from the editor.
    MoveTo(*nodes.begin(), x, y);
    return Drag(DRAGTYPE_ATOMARRAY, atoms, x, y, qualifier, finished);
  }
  static Int32 X(GvNode* node) {
    Int32 x = 0, y = 0;
    GetGraphNodePosition(node, x, y);
    return x;
  }

  OstrelOperatorNetworkEditor* editor = nullptr;
  AtomArray* atoms = nullptr;
};

constexpr Int32 kCtrl = NODE_EDITOR_QUALIFIER_CTRL, kAlt = NODE_EDITOR_QUALIFIER_ALT,
                kShift = NODE_EDITOR_QUALIFIER_SHIFT;

TEST_F(DragTest, CtrlDragDuplicatesAndAltBringsTheInputsAlong) {
  GvNode* source = AddNode("Source", 0, 0);
  GvNode* node = AddNode("Node", 200, 0);
  Connect(source, node);
  node->Select();
  EXPECT_TRUE(DragNodes({node}, 250, 100, kCtrl));
  ASSERT_EQ(NodeNames().size(), 3u);
  // The copy is appended behind Source and Node, hence the third child.
  GvNode* duplicate = master->GetRoot()->GetDown()->GetNext()->GetNext();
  EXPECT_EQ(SourceOf(duplicate), nullptr);
  EXPECT_EQ(hosttest::DialogDragDestination(*editor), 10);

  // The keys are read anew with every message, so the same copy gains its input while Alt is down
  // and loses it when Alt is let go.
  DragNodes({node}, 300, 100, kCtrl | kAlt);
  EXPECT_EQ(SourceOf(duplicate), source);
  DragNodes({node}, 320, 100, kCtrl);
  EXPECT_EQ(SourceOf(duplicate), nullptr);
  EXPECT_EQ(SourceOf(node), source);

  // A lost drag takes its copy away again, leaving the two original nodes.
  Drag(DRAGTYPE_ATOMARRAY, atoms, 320, 100, kCtrl, false, true);  // the drag is cancelled
  EXPECT_EQ(NodeNames(), (std::vector<std::string>{"Source", "Node"}));
}

TEST_F(DragTest, ADuplicateDropKeepsTheCopiesOfEverySelectedNode) {
  GvNode* a = AddNode("A", 0, 0);
  GvNode* b = AddNode("B", 0, 100);
  GvNode* c = AddNode("C", 0, 200);
  Connect(a, b);
  for (GvNode* node : {a, b, c}) node->Select();
  // The first message fixes the starting point; the second moves 100 to the right from there.
  DragNodes({a, b, c}, 0, 0, kCtrl);
  DragNodes({a, b, c}, 100, 0, kCtrl | kAlt);  // inputs only come along for a single node
  EXPECT_TRUE(DragNodes({a, b, c}, 100, 0, kCtrl, true));
  const std::vector<std::string> names = NodeNames();
  EXPECT_EQ(names.size(), 6u);
  GvNode* copyOfB = master->GetRoot()->GetDown();
  // Behind the three originals come the copies in the same order, so four steps from the first
  // child lead to the copy of B.
  for (int i = 0; i < 4; ++i) copyOfB = copyOfB->GetNext();
  EXPECT_EQ(copyOfB->GetName().GetUtf8(), "B");
  EXPECT_EQ(X(copyOfB), 100);  // moved with the mouse
  EXPECT_NE(SourceOf(copyOfB), a);
  EXPECT_EQ(SourceOf(b), a);
}

TEST_F(DragTest, ShiftDragMovesTheUpstreamNodesAndAltSwitchesToDownstream) {
  GvNode* up = AddNode("Up", 0, 0);
  GvNode* node = AddNode("Node", 200, 0);
  GvNode* down = AddNode("Down", 400, 0);
  Connect(up, node);
  Connect(node, down);
  // A message at the node's own place sets the start, from which later distances are measured.
  DragNodes({node}, 200, 0, kShift);
  DragNodes({node}, 250, 50, kShift);
  // The node has gone from 200 to 250, so Up follows from 0 to 50 and Down stays.
  EXPECT_EQ(X(up), 50);
  EXPECT_EQ(X(down), 400);
  DragNodes({node}, 260, 50, kShift | kAlt);
  EXPECT_EQ(X(up), 0);  // back where it started
  // The distance is taken from the start, not from the last message: 260 - 200 gives 60, and 400 +
  // 60 is 460.
  EXPECT_EQ(X(down), 460);
  // The finishing message comes without Alt, yet it does not switch back to moving the upstream
  // side: Up stays at 0.
  DragNodes({node}, 260, 50, kShift, true);
  EXPECT_EQ(X(up), 0);
}

TEST_F(DragTest, NodeTreeEntriesBecomeNodesWhereTheyAreDropped) {
  NodeTreeEntry entry;
  entry.name = String("Merge");
  entry.nodeTypeId = 4242;
  entry.gvOperatorId = kTestOperator;
  EXPECT_TRUE(Drag(DRAGTYPE_TREE_ITEM, &entry, 500, 300, 0));
  EXPECT_EQ(hosttest::DialogDragDestination(*editor), 19);
  // Hovering is accepted but makes nothing; only the finished drag creates the node.
  EXPECT_TRUE(NodeNames().empty());
  EXPECT_TRUE(Drag(DRAGTYPE_TREE_ITEM, &entry, 500, 300, 0, true));
  ASSERT_EQ(NodeNames(), std::vector<std::string>{"Merge"});
  GvNode* first = master->GetRoot()->GetDown();
  EXPECT_EQ(X(first), 500);

  // Onto a node: created there, then inserted after it.
  EXPECT_TRUE(Drag(DRAGTYPE_TREE_ITEM, &entry, 510, 310, 0, true));
  // The point (510, 310) falls within the node at (500, 300), so that node becomes the new one's
  // source.
  ASSERT_EQ(NodeNames().size(), 2u);
  EXPECT_EQ(SourceOf(first->GetNext()), first);

  NodeTreeEntry invalid = entry;
  // Without an operator id the hover is still handled but shows another destination, and the drop
  // returns false and adds no node.
  invalid.gvOperatorId = 0;
  EXPECT_TRUE(Drag(DRAGTYPE_TREE_ITEM, &invalid, 100, 100, 0));
  EXPECT_EQ(hosttest::DialogDragDestination(*editor), 8);
  EXPECT_FALSE(Drag(DRAGTYPE_TREE_ITEM, &invalid, 100, 100, 0, true));
  EXPECT_EQ(NodeNames().size(), 2u);
}

TEST_F(DragTest, AParameterDroppedOnANodeBecomesAnInputPort) {
  GvNode* node = AddNode("Node", 100, 100);
  // The drag data keeps only a pointer to this id, so it must stay alive for all the drags below.
  const DescID id(kOtherIn);
  DescPropertyDragData data;
  data.descid = &id;
  // The graph area's own compaction would drop the new, unconnected port again.
  editor->Command(NODE_EDITOR_MENU_AUTO_OPTIMIZE, BaseContainer());
  ASSERT_FALSE(editor->IsAutoOptimize());
  Drag(DRAGTYPE_DESCID, &data, 500, 300, 0);
  EXPECT_EQ(hosttest::DialogDragDestination(*editor), 8);  // empty space
  Drag(DRAGTYPE_DESCID, &data, 110, 110, 0);
  EXPECT_EQ(hosttest::DialogDragDestination(*editor), 19);
  EXPECT_TRUE(Drag(DRAGTYPE_DESCID, &data, 110, 110, 0, true));
  EXPECT_NE(node->GetInPortFirstMainID(kOtherIn), nullptr);
  // The command toggles, so the second call puts the option back.
  editor->Command(NODE_EDITOR_MENU_AUTO_OPTIMIZE, BaseContainer());
}

}  // namespace
}  // namespace operator_editor_test
