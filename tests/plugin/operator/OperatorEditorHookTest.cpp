// The plug-in's graph-view hook: registered at start and removed at end, it hands the
// graph area's events to the open editor of that network.
#include "OperatorEditorFixture.h"

#include <algorithm>

#include "host_testing_graphview.h"
#include "host_testing_managerinfo.h"

namespace operator_editor_test {
namespace {

TEST_F(OperatorEditorTest, TheHookIsRegisteredWhileThePluginRuns) {
  EXPECT_EQ(host_testing::GvHooks(), std::vector<std::string>{"1034003 Ostrel GV Hook / Tamrik"});
  hosttest::EndModule();
  EXPECT_TRUE(host_testing::GvHooks().empty());
}

TEST_F(OperatorEditorTest, TheEditorsAndTheIprWindowAreDeclaredToTheHost) {
  std::vector<Int32> windows;
  for (const hosttest::ManagerEntry& entry : hosttest::ManagerInformation())
    if (entry.info == 268435456) windows.push_back(entry.id);
  for (Int32 id : {1032195, 1033989, 1040797}) EXPECT_NE(std::count(windows.begin(), windows.end(), id), 0) << id;
  bool context = false;
  for (const hosttest::ManagerEntry& entry : hosttest::HostContexts())
    context |= entry.id == 1055914 && entry.name == "Ostrel Node";
  EXPECT_TRUE(context);

  // The window command carries its icon; its tab icons are also there turned upright.
  ASSERT_NE(FindPlugin(1032195, PLUGINTYPE_COMMAND), nullptr);
  EXPECT_NE(FindPlugin(1032195, PLUGINTYPE_COMMAND)->GetRegistration().icon, nullptr);
  const IconRegistration* tab = FindIcon(1061432);
  const IconRegistration* turned = FindIcon(1053045);
  ASSERT_TRUE(tab && turned && tab->bitmap && turned->bitmap);
  EXPECT_EQ(turned->bitmap->GetBw(), tab->bitmap->GetBh());
  EXPECT_EQ(turned->bitmap->GetBh(), tab->bitmap->GetBw());
  for (Int32 id : {1032351, 1061350, 1035623, 1036833}) EXPECT_NE(FindIcon(id), nullptr) << id;

  // Both editors' connect and node search commands, with the search's help text.
  for (Int32 id : {1039772, 1052968, 1040801, 1052969, 1041536, 1041537})
    EXPECT_NE(FindPlugin(id, PLUGINTYPE_COMMAND), nullptr) << id;
  EXPECT_EQ(FindPlugin(1052969, PLUGINTYPE_COMMAND)->GetRegistration().help.GetUtf8(),
            "Open the search dialog in the Ostrel operator network editor");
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
