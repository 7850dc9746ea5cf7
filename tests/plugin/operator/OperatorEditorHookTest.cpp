// The plug-in's graph-view hook: registered at start and removed at end, it hands the
// graph area's events to the open editor of that network.
#include "OperatorEditorFixture.h"

#include "host_testing_graphview.h"

namespace operator_editor_test {
namespace {

TEST_F(OperatorEditorTest, TheHookIsRegisteredWhileThePluginRuns) {
  EXPECT_EQ(host_testing::GvHooks(), std::vector<std::string>{"1034003 Ostrel GV Hook / Tamrik"});
  hosttest::EndModule();
  EXPECT_TRUE(host_testing::GvHooks().empty());
}

TEST_F(OperatorEditorTest, DeletingThroughTheGraphAreaBypassesTheDeletedNode) {
  GvNode* a = AddNode("A");
  GvNode* b = AddNode("B");
  GvNode* c = AddNode("C");
  Connect(a, b);
  Connect(b, c);
  OstrelOperatorNetworkEditor* editor = OpenEditor();
  editor->Command(NODE_EDITOR_MENU_AUTO_CONNECT, BaseContainer());
  editor->GetNodeGui()->SelectNode(b, false);
  ASSERT_NE(Command(1040798), nullptr);
  Command(1040798)->Execute(doc, nullptr);  // delete: the hook hears of B first
  DocumentChanged();                         // the host's document change follows
  EXPECT_EQ(NodeNames(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(SourceOf(c), a);
}

TEST_F(OperatorEditorTest, SelectingInTheGraphAreaKeepsTheSelectionOrder) {
  GvNode* a = AddNode("A");
  GvNode* b = AddNode("B");
  OstrelOperatorNetworkEditor* editor = OpenEditor();
  GvNodeGUI* area = editor->GetNodeGui();
  area->SelectNode(b, false);
  area->SelectNode(a, true);
  const BaseContainer* order = master->GetDataInstance()->GetContainerInstance(NODE_EDITOR_SELECTION_ORDER);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->GetInt32(100), 2);
  EXPECT_EQ(order->GetLink(1000, doc), b);
  EXPECT_EQ(order->GetLink(1001, doc), a);
  area->SelectNode(a, false);  // B is deselected
  EXPECT_EQ(order->GetInt32(100), 1);
  EXPECT_EQ(order->GetLink(1000, doc), a);

  // Events of a network that no open editor shows change nothing.
  BaseObject* other = AddOperatorObject("Other");
  GvNodeMaster* otherMaster = other->GetNodeData<OstrelOperator>()->GetMaster();
  GvNode* lone = otherMaster->CreateNode(otherMaster->GetRoot(), kTestOperator);
  EXPECT_EQ(host_testing::SendGvHookEvent(GV_HOOK_NODE_SELECTED, otherMaster, lone), 1);
  EXPECT_EQ(otherMaster->GetDataInstance()->GetContainerInstance(NODE_EDITOR_SELECTION_ORDER), nullptr);
}

TEST_F(OperatorEditorTest, AViewChangeAsksTheEditorToSyncAgain) {
  OstrelOperatorNetworkEditor* editor = OpenEditor();
  hosttest::ClearPostedSpecialEvents();
  host_testing::SendGvHookEvent(GV_HOOK_VIEW_CHANGED, master, nullptr);
  const std::vector<hosttest::PostedSpecialEvent> posted = hosttest::PostedSpecialEvents();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].id, editor->GetEditorId());
  EXPECT_EQ(posted[0].p1, static_cast<UInt64>(NODE_EDITOR_EVENT_SYNC));
}

}  // namespace
}  // namespace operator_editor_test
