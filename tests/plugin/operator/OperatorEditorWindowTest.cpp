// The operator network editor's window: opening through its command on the active
// operators object, the layout and menus, the stored window settings, following the
// selection, File > New, the help window, command routing and plug-in end.
#include "OperatorEditorFixture.h"

#include "c4d_shortcuts.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/dialog/OstrelInfoDialog.h"
#include "plugin/util/core/RendererFolders.h"

namespace operator_editor_test {
namespace {

// Drives the operator network editor's window inside a simulated host and compares what the host
// recorded with what the editor reports. The tests act on the editor through menu commands,
// messages or document changes, then read gadgets, menu entries and open records by dialog, and
// the shown network through GetOwner() and GetNodeMaster(). Tests that change the selection while
// the window is open call DocumentChanged() before they look at it. The closing tests depend on
// the order resize, close, reopen, because the settings travel through the plug-in's stored
// container. Hidden dereferences the gadget record, so the id passed to it must exist in that
// dialog.
bool Hidden(const GeDialog& dialog, Int32 id) { return !hosttest::DialogGadget(dialog, id)->visible; }

// Nothing here hands the editor a network: owner and master have to come from the document's
// active object, and the next test clears that object to show the other outcome.
TEST_F(OperatorEditorTest, CommandOpensTheWindowOnTheActiveOperatorsObject) {
  OstrelOperatorNetworkEditor* editor = OpenEditor();
  ASSERT_TRUE(editor->IsOpen());
  EXPECT_EQ(hosttest::FindOpenDialog(kOperatorNetworkEditorId), editor);
  const hosttest::DialogOpenRecord open = hosttest::DialogLastOpen(*editor);
  EXPECT_EQ(open.type, DLG_TYPE::ASYNC);
  // With nothing stored yet the window opens with no position of its own and the default size of
  // 1100 by 600. The test on closing expects a changed size to come back but -1 again here.
  EXPECT_EQ(open.x, -1);
  EXPECT_EQ(open.y, -1);
  EXPECT_EQ(open.width, 1100);
  EXPECT_EQ(open.height, 600);
  EXPECT_EQ(hosttest::DialogTitle(*editor), "Ostrel Operator Network Editor");
  EXPECT_EQ(editor->GetNodeMaster(), master);
  EXPECT_EQ(editor->GetOwner(), op);
  // The network shows; the empty text does not. The root is named after the owner and
  // carries the operator port.
  EXPECT_FALSE(Hidden(*editor, NODE_EDITOR_COLUMNS));
  EXPECT_TRUE(Hidden(*editor, NODE_EDITOR_EMPTY_GROUP));
  EXPECT_EQ(master->GetRoot()->GetName().GetUtf8(), "Operators");
  EXPECT_NE(master->GetRoot()->GetOutPortFirstMainID(OPERATOR_EDITOR_ROOT_PORT), nullptr);
  ASSERT_NE(editor->GetNodeGui(), nullptr);
  // Compares pointers: the gadget in the layout has to carry the same user area that the node GUI
  // owns, not a second one.
  EXPECT_EQ(hosttest::DialogUserArea(*editor, NODE_EDITOR_GRAPH_AREA), editor->GetNodeGui()->GetUserArea());
  EXPECT_EQ(hosttest::DialogFocus(*editor), NODE_EDITOR_GRAPH_AREA);
  // The weights container holds the number of columns under 2000 and one share per column from
  // 2001 on, here 20 + 50 + 30 = 100.
  const BaseContainer weights = hosttest::DialogGroupWeights(*editor, NODE_EDITOR_COLUMNS);
  EXPECT_EQ(weights.GetInt32(2000), 3);
  EXPECT_EQ(weights.GetFloat(2001), 20.0);
  EXPECT_EQ(weights.GetFloat(2002), 50.0);
  EXPECT_EQ(weights.GetFloat(2003), 30.0);
}

TEST_F(OperatorEditorTest, WithoutAnOperatorsObjectTheWindowShowsItsEmptyText) {
  // The selection is cleared before the window opens, since opening is the moment when it looks
  // for an object to show.
  doc->SetActiveObject(nullptr, SELECTION_NEW);
  OstrelOperatorNetworkEditor* editor = OpenEditor();
  EXPECT_EQ(editor->GetNodeMaster(), nullptr);
  EXPECT_TRUE(Hidden(*editor, NODE_EDITOR_COLUMNS));
  EXPECT_FALSE(Hidden(*editor, NODE_EDITOR_EMPTY_GROUP));
  EXPECT_EQ(hosttest::DialogGadget(*editor, NODE_EDITOR_EMPTY_TEXT)->name,
            "Please select an Ostrel Operators object to display.");
}

TEST_F(OperatorEditorTest, MenusCarryTheirChecksAndToggleTheOptions) {
  OstrelOperatorNetworkEditor* editor = OpenEditor();
  std::vector<std::string> texts;
  // Each entry becomes "menu:text", so a separator, which has no text, appears as a bare "Edit:"
  // and its place in the order is checked too. Taking the front of the path requires that every
  // entry lies in some menu.
  for (const hosttest::MenuEntryRecord& entry : hosttest::DialogMenu(*editor))
    texts.push_back(entry.path.front() + ":" + entry.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"File:New", "File:Import...", "File:Export...", "Edit:Optimize nodes",
                                              "Edit:Align nodes", "Edit:", "Edit:Automatic node optimization",
                                              "Edit:Auto connect after delete", "Edit:",
                                              "Edit:Delete unused shaders", "View:Show attributes",
                                              "View:Show node list", "Help:Info...", "Help:User Guide"}));
  EXPECT_TRUE(hosttest::DialogMenuEntry(*editor, NODE_EDITOR_MENU_AUTO_OPTIMIZE)->checked);
  EXPECT_FALSE(hosttest::DialogMenuEntry(*editor, NODE_EDITOR_MENU_AUTO_CONNECT)->checked);
  EXPECT_TRUE(hosttest::DialogMenuEntry(*editor, NODE_EDITOR_MENU_SHOW_ATTRIBUTES)->checked);

  // Commands go straight to the editor with an empty container, as if the menu entry had been
  // picked. The option and its check mark have to change together, so both are read.
  editor->Command(NODE_EDITOR_MENU_AUTO_CONNECT, BaseContainer());
  EXPECT_TRUE(editor->IsAutoConnect());
  EXPECT_TRUE(hosttest::DialogMenuEntry(*editor, NODE_EDITOR_MENU_AUTO_CONNECT)->checked);
  editor->Command(NODE_EDITOR_MENU_SHOW_ATTRIBUTES, BaseContainer());
  EXPECT_TRUE(Hidden(*editor, NODE_EDITOR_ATTRIBUTES_COLUMN));
  EXPECT_FALSE(hosttest::DialogMenuEntry(*editor, NODE_EDITOR_MENU_SHOW_ATTRIBUTES)->checked);
  editor->Command(NODE_EDITOR_MENU_SHOW_NODE_LIST, BaseContainer());
  EXPECT_TRUE(Hidden(*editor, NODE_EDITOR_NODE_LIST_COLUMN));
  editor->Command(NODE_EDITOR_MENU_USER_GUIDE, BaseContainer());
  // The user guide's operators page, as the help pages are addressed everywhere.
  EXPECT_EQ(hosttest::OpenedAddresses(), std::vector<std::string>{OperatorsHelpUrl().GetUtf8()});
}

TEST_F(OperatorEditorTest, SizeWeightsAndOptionsSurviveClosingButThePositionDoesNot) {
  OstrelOperatorNetworkEditor* editor = OpenEditor();
  // The outer group's size stands for the window's: 900 by 500 here has to become the width and
  // height of the next open.
  hosttest::SetGadgetSize(*editor, NODE_EDITOR_OUTER_GROUP, 900, 500);
  BaseContainer weights;
  // Shares that differ from the default 20/50/30, so that finding 70 in the middle column after
  // reopening cannot be the default layout.
  weights.SetInt32(2000, 3);
  weights.SetFloat(2001, 10.0);
  weights.SetFloat(2002, 70.0);
  weights.SetFloat(2003, 20.0);
  editor->GroupWeightsLoad(NODE_EDITOR_COLUMNS, weights);
  // Loading weights into the group does not by itself tell the editor about them. The host reports
  // a moved column border with this message, which carries the group's id under the message's own
  // id.
  BaseContainer changed(BFM_WEIGHTS_CHANGED);
  changed.SetInt32(BFM_WEIGHTS_CHANGED, NODE_EDITOR_COLUMNS);
  BaseContainer answer;
  editor->Message(changed, answer);
  editor->Command(NODE_EDITOR_MENU_AUTO_OPTIMIZE, BaseContainer());
  hosttest::LoseFocus(*editor);
  ASSERT_TRUE(hosttest::ClickCloseBox(*editor));
  // Closing lets go of the network, but the editor object lives on: the same pointer is used below
  // for the reopened window.
  EXPECT_EQ(editor->GetNodeMaster(), nullptr);

  OpenEditor();
  const hosttest::DialogOpenRecord open = hosttest::DialogLastOpen(*editor);
  EXPECT_EQ(open.x, -1);
  EXPECT_EQ(open.y, -1);
  EXPECT_EQ(open.width, 900);
  EXPECT_EQ(open.height, 500);
  EXPECT_EQ(hosttest::DialogGroupWeights(*editor, NODE_EDITOR_COLUMNS).GetFloat(2002), 70.0);
  EXPECT_FALSE(editor->IsAutoOptimize());
  EXPECT_FALSE(hosttest::DialogMenuEntry(*editor, NODE_EDITOR_MENU_AUTO_OPTIMIZE)->checked);
  // The reopened window starts from the active document.
  EXPECT_EQ(editor->GetNodeMaster(), master);

  // A window the host restores into its layout takes the stored options too.
  ASSERT_TRUE(hosttest::ClickCloseBox(*editor));
  // Written to the stored settings while the window is closed, so the editor's own option is still
  // off, as the following assertion makes sure. The value can then reach the editor only by
  // RestoreLayout() reading the settings.
  GetPluginSettingsContainer(kOperatorNetworkEditorId)->SetBool(NODE_EDITOR_SETTING_AUTO_CONNECT, true);
  ASSERT_FALSE(editor->IsAutoConnect());
  ASSERT_TRUE(Command(kOperatorNetworkEditorId)->RestoreLayout(nullptr));
  EXPECT_TRUE(editor->IsAutoConnect());
  EXPECT_TRUE(hosttest::DialogMenuEntry(*editor, NODE_EDITOR_MENU_AUTO_CONNECT)->checked);
}

TEST_F(OperatorEditorTest, OpeningTheShownNetworkAgainOnlyRaisesTheWindow) {
  OstrelOperatorNetworkEditor* editor = OpenEditor();
  hosttest::SetGadgetSize(*editor, NODE_EDITOR_OUTER_GROUP, 700, 300);
  // The call succeeds although the network is already shown. The graph was resized to 700 before
  // it, yet the last open record still says 1100, so the window was not opened a second time.
  EXPECT_TRUE(editor->OpenEditor(master, false));
  EXPECT_EQ(hosttest::DialogLastOpen(*editor).width, 1100);
  EXPECT_EQ(editor->GetNodeMaster(), master);
  // The edit button of another operators object shows that object's network.
  BaseObject* other = AddOperatorObject("Other");
  // The message the host sends to an object when a button in its description is pressed; _descId
  // tells which button it was.
  DescriptionCommand press;
  press._descId = DescID(OPERATOR_EDIT);
  other->Message(MSG_DESCRIPTION_COMMAND, &press);
  EXPECT_EQ(editor->GetOwner(), other);
  EXPECT_EQ(editor->GetNodeMaster(), other->GetNodeData<OstrelOperator>()->GetMaster());
}

TEST_F(OperatorEditorTest, TheWindowFollowsTheOperatorsObjectAboveTheSelection) {
  OstrelOperatorNetworkEditor* editor = OpenEditor();
  BaseObject* other = AddOperatorObject("Other");
  // A plain cube below the other operators object, and further down one at the top level with no
  // operators object above it: the two outcomes of walking up from the selection.
  BaseObject* child = BaseObject::Alloc(Ocube);
  doc->InsertObject(child, other, nullptr);
  BaseObject* unrelated = BaseObject::Alloc(Ocube);
  doc->InsertObject(unrelated, nullptr, nullptr);

  doc->SetActiveObject(child, SELECTION_NEW);
  DocumentChanged();
  EXPECT_EQ(editor->GetOwner(), other);
  DocumentChanged();  // the object already shown: nothing changes
  EXPECT_EQ(editor->GetOwner(), other);

  // With no operators object on the way up, the window drops the network it showed instead of
  // keeping the last one.
  doc->SetActiveObject(unrelated, SELECTION_NEW);
  DocumentChanged();
  EXPECT_EQ(editor->GetNodeMaster(), nullptr);
  EXPECT_FALSE(Hidden(*editor, NODE_EDITOR_EMPTY_GROUP));
}

TEST_F(OperatorEditorTest, FileNewMakesAnOperatorsObjectThatTheWindowThenShows) {
  OstrelOperatorNetworkEditor* editor = OpenEditor();
  // Two objects are made before the document change is reported, so the window has to pick the
  // newest of several. New objects go to the front of the list, which makes the first one the
  // newest.
  editor->Command(OPERATOR_EDITOR_MENU_NEW, BaseContainer());
  editor->Command(OPERATOR_EDITOR_MENU_NEW, BaseContainer());
  DocumentChanged();
  BaseObject* newest = doc->GetFirstObject();
  ASSERT_NE(newest, op);
  EXPECT_EQ(newest->GetType(), kOstrelOperatorObjectId);
  EXPECT_EQ(newest->GetName().GetUtf8(), "Ostrel Operators");
  // Both objects bear the same name: no number is added to make it unique.
  EXPECT_EQ(newest->GetNext()->GetName().GetUtf8(), "Ostrel Operators");
  EXPECT_EQ(editor->GetOwner(), newest);
}

TEST_F(OperatorEditorTest, HelpListsOnlyCommandsWithAShortcut) {
  OstrelOperatorNetworkEditor* editor = OpenEditor();
  // Starts with no shortcuts assigned, so the first listing has to begin with the fixed Page Up
  // line.
  hosttest::ResetShortcuts();
  std::string shown;
  // Runs while the help dialog is open and copies its multi-line text out, because the dialog is
  // gone once the command returns. Each run replaces the text of the one before.
  auto capture = [&shown](GeDialog& open) {
    for (const hosttest::GadgetRecord& gadget : hosttest::DialogGadgets(open))
      if (gadget.kind == "multiline") shown = gadget.value.GetString().GetUtf8();
    EXPECT_EQ(hosttest::DialogTitle(open), "Ostrel Node Editor help");
    EXPECT_EQ(hosttest::DialogLastOpen(open).pluginId, 1036154);
  };
  // Has to be set up before the command: a modal dialog holds the command until the session ends.
  hosttest::ScriptModalSession(capture);
  editor->Command(NODE_EDITOR_MENU_INFO, BaseContainer());
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // that the text begins with this.
  EXPECT_EQ(shown.rfind("=== Shortcuts ===\n\nPage Up: Select the next node\n", 0), 0u) << shown;

  BaseContainer shortcut;
  // The same command id that the next test runs to set the root. Once it has a shortcut, its line
  // appears ahead of the Page Up line.
  shortcut.SetInt32(SHORTCUT_PLUGINID, 1040803);
  shortcut.SetInt32(SHORTCUT_QUALIFIER, QCTRL);
  shortcut.SetInt32(SHORTCUT_KEY, 'R');
  ASSERT_TRUE(AddShortcut(shortcut));
  hosttest::ScriptModalSession(capture);
  editor->Command(NODE_EDITOR_MENU_INFO, BaseContainer());
  EXPECT_EQ(shown.rfind("=== Shortcuts ===\n\nCtrl+R: Set Root Operator\nPage Up:", 0), 0u) << shown;
  EXPECT_NE(shown.find("-- Drag with parents --\n - Press Shift+Alt while dragging a node.\n\n"), std::string::npos);
}

// Editor commands act in the open operator editor only.
TEST_F(OperatorEditorTest, EditorCommandsActOnlyWhileTheirWindowIsOpen) {
  GvNode* node = AddNode("Lone");
  node->Select();
  struct Case {
    const char* name;
    bool open;
    bool fed;
  };
  // The closed case has to come first: the second pass opens the window and leaves the node
  // connected to the root, which would spoil a check for an unconnected one.
  for (const Case& c : {Case{"closed", false, false}, Case{"open", true, true}}) {
    SCOPED_TRACE(c.name);
    OstrelOperatorNetworkEditor* editor = GetOperatorNetworkEditor();
    if (c.open) OpenEditor();
    EXPECT_EQ(editor->IsOpen(), c.open);
    ASSERT_NE(Command(1040803), nullptr);
    // The command can be found in both cases; what differs is whether running it connects the
    // selected node to the root.
    Command(1040803)->Execute(doc, nullptr);  // set root
    EXPECT_EQ(RootSource() == node, c.fed);
  }
}

TEST_F(OperatorEditorTest, PluginEndWithTheWindowOpenClosesAndFreesIt) {
  // The returned pointer is not kept, because the editor is freed when the plug-in ends and must
  // not be touched afterwards.
  OpenEditor();
  hosttest::EndModule();
  EXPECT_FALSE(PluginStarted);
  EXPECT_EQ(hosttest::FindOpenDialog(kOperatorNetworkEditorId), nullptr);
  EXPECT_EQ(GetNodeEditorRegistry()->FindEditor(kOperatorNetworkEditorId), nullptr);
  // The lookup above uses the registry after the plug-in has ended, so the test releases it
  // itself.
  FreeNodeEditorRegistry();
}

}  // namespace
}  // namespace operator_editor_test
