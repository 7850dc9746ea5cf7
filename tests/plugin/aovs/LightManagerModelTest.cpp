// The light manager's model through its window and tree: the tree of groups and lights,
// adding, renaming, removing and moving groups, deleting lights, mute and solo.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "host_testing_attributes.h"
#include "host_testing_gui.h"
#include "plugin/aovs/LightManagerModel.h"
#include "plugin/aovs/LightGroupTreeViewFunctions.h"
#include "plugin/aovs/LightManagerFixture.h"
#include "plugin/util/documents/RenderSettingsQueries.h"
#include "plugin/util/ids/PluginMessages.h"

namespace light_manager_model_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Drives the light manager the way a user does, through tree clicks, name editing, keys, drags,
// menus and grid buttons, and compares what ends up in the document, the undo steps and the posted
// messages. The tests fill the document, open the window, act on rows found by name and read the
// results back. Edits reach the document at once, but a changed tree order shows only after a
// rebuild, which comes with RunMainLoopStep(), a delivered rebuild message or a direct
// RebuildTree() call. Counts of undo steps and posted codes are taken from just before the action,
// so that the setup does not count.
constexpr Int32 kModeEntry = 1002;

// Row 3, column 2 is 1000 + 60 + 2 = 1062. Rows are counted as the tree shows them, groups
// included, so a light's id shifts when rows are added or closed above it. Look the row up again
// before each press.
Int32 GridId(Int32 row, Int32 column) { return 1000 + 20 * row + column; }

TEST_F(LightManagerTest, TreeListsDefaultFirstThenGroupsAndLightsByName) {
  Open();
  // The default group has its row even in a document without lights.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"default (no group assigned)"}));

  // The lights go in out of name order and after the window has opened, so the rows below can only
  // come from a rebuild that sorts.
  HostLight("b");
  HostLight("Bulb");  // the host's String order: capitals before small letters
  RendererLight("zeta", "key");
  RendererLight("a");
  MeshLight("mesh", "fill");
  RendererLight("alpha", "key");
  Sky("sky");
  // The scene hook's refresh request reaches the open window.
  SpecialEventAdd(kLightManagerId, kLightManagerRebuild);
  // SpecialEventAdd() only queues the request; the tree is rebuilt when the message is delivered
  // here.
  hostapp::DeliverSpecialEvents();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"default (no group assigned)", "  Bulb", "  a", "  b", "  sky", "fill",
                                              "  mesh", "key", "  alpha", "  zeta"}));
}

TEST_F(LightManagerTest, AddLightGroupProposesTheFirstFreeNumberAndSanitises) {
  // One naming dialog: the groups that exist beforehand, what the user answers, the name the
  // dialog must propose and the name the new group must end up with.
  struct Case {
    std::vector<const char*> groups;
    std::optional<std::string> answer;  // nothing: Cancel
    const char* proposal;
    const char* added;  // null: nothing added
  };
  // The proposal is the lowest free number, so group01 and group03 give group02, and a group
  // called key takes no number. The space in "key light" becomes an underscore. An empty answer
  // counts as Cancel.
  const Case cases[] = {
      {{}, "group01", "group01", "group01"},
      {{"group01", "group03"}, "group02", "group02", "group02"},
      {{"key"}, "key light", "group01", "key_light"},
      {{}, "", "group01", nullptr},
      {{}, std::nullopt, "group01", nullptr},
  };
  for (const Case& c : cases) {
    BaseDocument* fresh = BaseDocument::Alloc();
    InsertBaseDocument(fresh);
    SetActiveDocument(fresh);
    // The fixture's helpers insert into and read from doc, so it has to follow the newly active
    // document.
    doc = fresh;
    // No group record is stored here: a light that names a group is enough to make that name
    // taken.
    for (const char* group : c.groups) RendererLight(group, group);
    // The window is opened for the first case only and has to follow the active document in the
    // later ones.
    if (!dialog) Open();
    hosttest::ClearPostedSpecialEvents();
    std::string proposed;
    // The answer has to be in place before AddLightGroup() runs, because that call opens the modal
    // dialog.
    AnswerNameDialog(c.answer, &proposed);
    LightManagerItem* added = Model().AddLightGroup();
    EXPECT_EQ(proposed, c.proposal);
    if (!c.added) {
      EXPECT_EQ(added, nullptr);
      EXPECT_TRUE(PostedCodes().empty());
      continue;
    }
    ASSERT_NE(added, nullptr) << c.added;
    EXPECT_EQ(added->name.GetUtf8(), c.added);
    EXPECT_TRUE(added->selected);
    EXPECT_TRUE(LightGroupTable(doc).Contains(std::string(c.added)));
    // The specific code comes first, then the general one that the set of groups has changed.
    EXPECT_EQ(PostedCodes(), (std::vector<UInt64>{kLightGroupAddedCode, kLightGroupsChanged}));
    // Delivery lets the plug-in's handler free the payloads before the next case clears the list.
    hostapp::DeliverSpecialEvents();
  }
}

TEST_F(LightManagerTest, RenamingInTheTreeRenamesGroupsAndTheirLights) {
  // The row to rename, the name typed into it, and the group records and light groups expected
  // afterwards. The renamed flag also decides whether messages and an undo step are expected.
  struct Case {
    const char* row;
    const char* name;
    std::vector<std::string> stored;
    std::vector<std::string> lightGroups;  // of fillLight, keyLight
    bool renamed;
  };
  const Case cases[] = {
      {"fill", "rim", {"default", "key S", "rim M"}, {"rim", "key"}, true},
      // Onto another group: one record; it takes fill's switches, but the merged group's lights
      // disagree (one on, one off), so the rebuild that follows clears them.
      {"fill", "key", {"default", "key"}, {"key", "key"}, true},
      {"fill", "default", {"default", "fill M", "key S"}, {"fill", "key"}, false},
      {"fill", "", {"default", "fill M", "key S"}, {"fill", "key"}, false},
      // Its own name again: renamed in place, switches kept, still one undo step and the events.
      {"fill", "fill", {"default", "fill M", "key S"}, {"fill", "key"}, true},
  };
  for (const Case& c : cases) {
    BaseDocument* fresh = BaseDocument::Alloc();
    InsertBaseDocument(fresh);
    SetActiveDocument(fresh);
    doc = fresh;
    // key soloed, fill muted, as the manager leaves them.
    BaseObject* fillLight = RendererLight("f", "fill");
    BaseObject* keyLight = RendererLight("k", "key");
    // Matches the mute set on fill's record below. In the merging case this is the light that is
    // off while key's is on.
    fillLight->SetRenderMode(MODE_OFF);
    {
      // The switches are set on the table's records and reach the document with Store(), which
      // therefore comes before the model is rebuilt.
      LightGroupTable table(doc);
      table.FindByName("fill")->mute = true;
      table.FindByName("key")->solo = true;
      table.Store(doc);
    }
    if (!dialog) Open();
    // The window may still show the previous case's document, and RowOf() searches the shown rows.
    Model().RebuildTree(false);
    hosttest::ClearPostedSpecialEvents();
    const size_t undoSteps = doc->GetUndoSteps().size();
    ASSERT_TRUE(hosttest::DoubleClickTreeRow(Tree(), RowOf(c.row)));
    ASSERT_NE(hosttest::TreeNameEditorRow(Tree()), nullptr);
    // Confirming succeeds for refused names too, so a refusal shows only in the unchanged groups,
    // the missing messages and the missing undo step.
    ASSERT_TRUE(hosttest::ConfirmTreeName(Tree(), String(c.name)));
    hostapp::RunMainLoopStep();  // the host answers the refresh: the tree is built again
    EXPECT_EQ(StoredGroups(), c.stored) << c.name;
    EXPECT_EQ((std::vector<std::string>{GroupOf(fillLight), GroupOf(keyLight)}), c.lightGroups) << c.name;
    const std::vector<UInt64> codes =
        c.renamed ? std::vector<UInt64>{kLightGroupRenamedCode, kLightGroupsChanged} : std::vector<UInt64>{};
    EXPECT_EQ(PostedCodes(), codes);
    EXPECT_EQ(doc->GetUndoSteps().size(), undoSteps + (c.renamed ? 1 : 0));
    hostapp::DeliverSpecialEvents();
  }
}

// The tree's rename callback leaves the tree it was called from alone (the row being renamed
// stays alive for the gadget); the host's answer to the refresh rebuilds it in name order.
TEST_F(LightManagerTest, ARenamedGroupIsSortedIntoPlaceWhenTheHostAnswersTheRefresh) {
  RendererLight("f", "fill");
  RendererLight("k", "key");
  Open();
  ASSERT_TRUE(hosttest::DoubleClickTreeRow(Tree(), RowOf("fill")));
  ASSERT_TRUE(hosttest::ConfirmTreeName(Tree(), String("zed")));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"default (no group assigned)", "zed", "  f", "key", "  k"}));
  hostapp::RunMainLoopStep();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"default (no group assigned)", "key", "  k", "zed", "  f"}));
}

TEST_F(LightManagerTest, DefaultGroupCannotBeRenamedButLightsCan) {
  BaseObject* light = HostLight("lamp");
  Open();
  // The click's result is not checked; what counts is that no name editor opens.
  hosttest::DoubleClickTreeRow(Tree(), RowOf("default (no group assigned)"));
  EXPECT_EQ(hosttest::TreeNameEditorRow(Tree()), nullptr);
  hosttest::DoubleClickTreeRow(Tree(), RowOf("lamp"));
  ASSERT_TRUE(hosttest::ConfirmTreeName(Tree(), String("sun")));
  EXPECT_EQ(light->GetName().GetUtf8(), "sun");
}

TEST_F(LightManagerTest, DeleteRemovesSelectedGroupsAndLightsInOneUndoStep) {
  BaseObject* fillLight = HostLight("f", "fill");
  BaseObject* doomed = RendererLight("doomed");
  Open();
  hosttest::ClickTreeRow(Tree(), RowOf("fill"), SELECTION_NEW);
  hosttest::ClickTreeRow(Tree(), RowOf("doomed"), SELECTION_ADD);
  // The default group is selected along with the others to show that Delete passes over it.
  hosttest::ClickTreeRow(Tree(), RowOf("default (no group assigned)"), SELECTION_ADD);
  hosttest::ClearPostedSpecialEvents();
  const size_t undoSteps = doc->GetUndoSteps().size();
  ASSERT_TRUE(hosttest::PressKeyInTree(Tree(), KEY_DELETE, 0));

  // Deleting a group keeps its lights. They lose their group name, which puts them under the
  // default group.
  EXPECT_EQ(GroupOf(fillLight), "");
  EXPECT_EQ(StoredGroups(), (std::vector<std::string>{"default"}));
  EXPECT_EQ(doc->SearchObject(String("doomed")), nullptr);
  // The group and the light go in one step, so a single undo brings both back.
  ASSERT_EQ(doc->GetUndoSteps().size(), undoSteps + 1);
  const std::vector<UndoEntry>& entries = doc->GetUndoSteps().back().entries;
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                          [&](const UndoEntry& e) { return e.type == UNDOTYPE_DELETEOBJ && e.element == doomed; }));
  // One removed code for the one group that went; neither the deleted light nor the default group
  // adds another.
  EXPECT_EQ(PostedCodes(), (std::vector<UInt64>{kLightGroupRemovedCode, kLightGroupsChanged}));
  hostapp::RunMainLoopStep();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"default (no group assigned)", "  f"}));
}

TEST_F(LightManagerTest, SoloingALightMutesTheOthersAndUnsoloingRestoresThem) {
  BaseObject* a = RendererLight("a");
  BaseObject* b = RendererLight("b");
  BaseObject* c = HostLight("c");
  OstrelLightManagerDialog& window = Open();
  // Render modes in the order a, b, c, read afresh on each call.
  auto modes = [&] {
    return std::vector<Int32>{a->GetRenderMode(), b->GetRenderMode(), c->GetRenderMode()};
  };
  // The mode is kept in the document's plug-in settings under kModeEntry, so this checks what is
  // stored and not the window's state.
  auto storedMode = [&] { return GetDocumentPluginSettings(doc, true)->GetInt32(kModeEntry); };

  hosttest::PressButton(window, GridId(RowOf("b"), kColumnSolo));
  EXPECT_EQ(modes(), (std::vector<Int32>{MODE_OFF, MODE_UNDEF, MODE_OFF}));
  EXPECT_EQ(storedMode(), kMuteSoloSolo);

  // Ctrl clears every other switch first: c alone is soloed.
  hosttest::ScriptInputStates(BFM_INPUT_MOUSE, BFM_INPUT_MOUSELEFT, {{1, QCTRL}});
  hosttest::PressButton(window, GridId(RowOf("c"), kColumnSolo));
  // With b's solo cleared, b is switched off like a. A plain press would have left b soloed next
  // to c.
  EXPECT_EQ(modes(), (std::vector<Int32>{MODE_OFF, MODE_OFF, MODE_UNDEF}));

  // Ctrl must be released here, so that the next press is a plain toggle of c's own switch.
  hosttest::ResetInputStates();
  hosttest::PressButton(window, GridId(RowOf("c"), kColumnSolo));
  // Taking back the last solo returns the lights it had switched off to MODE_UNDEF, not to
  // MODE_ON.
  EXPECT_EQ(modes(), (std::vector<Int32>{MODE_UNDEF, MODE_UNDEF, MODE_UNDEF}));
  EXPECT_EQ(storedMode(), kMuteSoloNone);
  hosttest::ResetInputStates();
}

TEST_F(LightManagerTest, SoloingAGroupTurnsOffTheOtherGroupsAndIsStored) {
  BaseObject* key = RendererLight("k", "key");
  BaseObject* fill = RendererLight("f", "fill");
  BaseObject* rim = HostLight("r", "rim");
  OstrelLightManagerDialog& window = Open();
  hosttest::PressButton(window, GridId(RowOf("key"), kColumnSolo));
  EXPECT_EQ(key->GetRenderMode(), MODE_UNDEF);
  EXPECT_EQ(fill->GetRenderMode(), MODE_OFF);
  EXPECT_EQ(rim->GetRenderMode(), MODE_OFF);
  // The default group is muted as well, although it holds no light.
  EXPECT_EQ(StoredGroups(), (std::vector<std::string>{"default M", "fill M", "key S", "rim M"}));

  // A muted group (not soloed) is drawn dimmed.
  GeData normal, selected;
  LightGroupTreeViewFunctions::Get().GetColors(Model().GetRoot(), &window, Item("rim"), &normal, &selected);
  EXPECT_EQ(normal.GetInt32(), COLOR_TEXT_DISABLED);
  LightGroupTreeViewFunctions::Get().GetColors(Model().GetRoot(), &window, Item("key"), &normal, &selected);
  // The soloed group keeps 1166, the colour that the default group's row also has when it is not
  // dimmed.
  EXPECT_EQ(normal.GetInt32(), 1166);

  // Reopened, the window shows the stored state again.
  window.Close();
  // Open() renews the dialog pointer that Item() goes through, so the checks below see the state
  // loaded by the reopened window.
  Open();
  EXPECT_TRUE(Item("key")->solo);
  EXPECT_TRUE(Item("fill")->mute);
}

TEST_F(LightManagerTest, TypeEditsOnlyLightsOfTheEditedRowsKindAndEqualEditsWriteNothing) {
  BaseObject* first = HostLight("h1");
  BaseObject* second = HostLight("h2");
  BaseObject* renderer = RendererLight("r");
  OstrelLightManagerDialog& window = Open();
  // All three are selected, so the edit in h1's row is offered to h2 and r too.
  for (const char* name : {"h1", "h2", "r"}) hosttest::ClickTreeRow(Tree(), RowOf(name), SELECTION_ADD);
  const Int32 rendererType = renderer->GetDataInstance()->GetInt32(101);
  hosttest::PickValue(window, GridId(RowOf("h1"), kColumnType), GeData(Int32(LIGHT_TYPE_SPOT)));
  GeData type;
  first->GetParameter(DescID(LIGHT_TYPE), type);
  EXPECT_EQ(type.GetInt32(), LIGHT_TYPE_SPOT);
  second->GetParameter(DescID(LIGHT_TYPE), type);
  EXPECT_EQ(type.GetInt32(), LIGHT_TYPE_SPOT);
  // The renderer light is selected but of another kind, so its type id stays as it was.
  EXPECT_EQ(renderer->GetDataInstance()->GetInt32(101), rendererType);

  // One entry for each host light that changed, and none for the renderer light.
  EXPECT_EQ(doc->GetUndoSteps().back().entries.size(), 2u);
  const size_t undoSteps = doc->GetUndoSteps().size();
  // Both host lights are spots already, so picking spot again must not open an undo step.
  hosttest::PickValue(window, GridId(RowOf("h1"), kColumnType), GeData(Int32(LIGHT_TYPE_SPOT)));
  EXPECT_EQ(doc->GetUndoSteps().size(), undoSteps);
}

TEST_F(LightManagerTest, DraggedLightsJoinTheGroupTheyAreDroppedOn) {
  BaseObject* a = HostLight("a");
  BaseObject* b = RendererLight("b", "fill");
  BaseObject* c = MeshLight("c", "rim");
  RendererLight("k", "key");
  Open();
  // The drag starts on a, but the whole selection moves, one light from each of three groups.
  for (const char* name : {"a", "b", "c"}) hosttest::ClickTreeRow(Tree(), RowOf(name), SELECTION_ADD);
  hosttest::ClearPostedSpecialEvents();
  const size_t undoSteps = doc->GetUndoSteps().size();
  EXPECT_EQ(hosttest::DragTreeRows(Tree(), RowOf("a"), RowOf("key")), INSERT_UNDER);
  EXPECT_EQ((std::vector<std::string>{GroupOf(a), GroupOf(b), GroupOf(c)}),
            (std::vector<std::string>{"key", "key", "key"}));
  EXPECT_EQ(doc->GetUndoSteps().size(), undoSteps + 1);
  // Only the general code is posted, with none for a removed group, although fill and rim have
  // each lost their only light.
  EXPECT_EQ(PostedCodes(), (std::vector<UInt64>{kLightGroupsChanged}));

  // Onto a light: into that light's group. Groups cannot be dragged.
  hosttest::ClickTreeRow(Tree(), RowOf("a"), SELECTION_NEW);
  RendererLight("x", "fill");
  // The light x was inserted after the window opened and has no row to drop on until the tree is
  // rebuilt.
  Model().RebuildTree(true);
  EXPECT_EQ(hosttest::DragTreeRows(Tree(), RowOf("a"), RowOf("x")), INSERT_AFTER);
  EXPECT_EQ(GroupOf(a), "fill");
  // A result of 0 means that the drop is not accepted.
  EXPECT_EQ(hosttest::DragTreeRows(Tree(), RowOf("key"), RowOf("fill")), 0);
}

TEST_F(LightManagerTest, ContextMenuMovesLightsAndSelectsGroupLights) {
  BaseObject* a = RendererLight("a", "group01");
  BaseObject* b = RendererLight("b", "group01");
  RendererLight("c", "group02");
  Open();
  hosttest::ClickTreeRow(Tree(), RowOf("a"), SELECTION_NEW);
  hosttest::ClickTreeRow(Tree(), RowOf("b"), SELECTION_ADD);
  // The final 0 opens the menu without choosing an entry, so nothing is moved yet.
  const BaseContainer menu = hosttest::OpenTreeContextMenu(Tree(), RowOf("a"), 0, 0);
  const BaseContainer* move = menu.GetContainerInstance(LightGroupTreeViewFunctions::kMoveToGroupMenu);
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->GetString(1).GetUtf8(), "Move to group");
  // Group entries count up from 901010, the default group first and the others by name, so group02
  // at position 2 has 901012.
  EXPECT_EQ(move->GetString(901010).GetUtf8(), "default");
  // The suffix &d& greys the entry out: both selected lights are in group01 already.
  EXPECT_EQ(move->GetString(901011).GetUtf8(), "group01&d&");
  EXPECT_EQ(move->GetString(901012).GetUtf8(), "group02");
  EXPECT_FALSE(menu.GetString(LightGroupTreeViewFunctions::kSelectInAttributeManager).IsEmpty());
  EXPECT_TRUE(menu.GetString(LightGroupTreeViewFunctions::kSelectGroupLights).IsEmpty());
  EXPECT_EQ(menu.GetString(LightGroupTreeViewFunctions::kRemove).GetUtf8(), "Remove (Delete)");
  // The host's own remove entry is taken out of the menu, leaving the manager's entry as the only
  // one.
  EXPECT_EQ(menu.GetData(ID_TREEVIEW_CONTEXT_REMOVE).GetType(), DA_NIL);

  hosttest::ClearPostedSpecialEvents();
  // Chosen on a's row, but applied to the whole selection, so b moves too.
  hosttest::OpenTreeContextMenu(Tree(), RowOf("a"), 0, 901012);
  EXPECT_EQ(GroupOf(a), "group02");
  EXPECT_EQ(GroupOf(b), "group02");
  EXPECT_EQ(PostedCodes(), std::vector<UInt64>{}) << "moving into an existing group leaves the set of groups alone";
  // Lets the tree rebuild, so that a and b stand under group02 before its row is clicked.
  hostapp::RunMainLoopStep();

  // Alt-click on a group selects its lights.
  hosttest::ScriptInputStates(BFM_INPUT_MOUSE, BFM_INPUT_MOUSELEFT, {{1, QALT}});
  hosttest::ClickTreeRow(Tree(), RowOf("group02"), SELECTION_NEW);
  hosttest::ResetInputStates();
  std::vector<std::string> selected;
  for (const hosttest::TreeRow& row : hosttest::TreeViewRows(Tree()))
    if (row.selected) selected.push_back(row.name);
  // The group's own row is not among the selected ones, while c, which was there from the start,
  // is.
  EXPECT_EQ(selected, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(LightManagerTest, CreateDefaultGroupsGivesEachUngroupedLightItsOwnGroup) {
  RendererLight("Key Light");
  HostLight("fill");
  RendererLight("rim", "rim");
  Open();
  hosttest::ClearPostedSpecialEvents();
  hosttest::PressButton(*dialog, OstrelLightManagerDialog::kCreateDefaultGroupsButton);
  // The space in "Key Light" becomes an underscore, and rim keeps the group it had. The records
  // sort without regard to case, fill before Key_Light, unlike the tree's rows.
  EXPECT_EQ(StoredGroups(), (std::vector<std::string>{"default", "fill", "Key_Light", "rim"}));
  // One added code for each of the two new groups, then a single general code for the whole press.
  EXPECT_EQ(PostedCodes(), (std::vector<UInt64>{kLightGroupAddedCode, kLightGroupAddedCode, kLightGroupsChanged}));
}

}  // namespace

namespace {

TEST_F(LightManagerTest, LightsAreShownInTheAttributeManagerAndActivatedByAltClicks) {
  BaseObject* a = RendererLight("a");
  BaseObject* b = HostLight("b");
  Open();
  hosttest::ClearAttributeManagerCalls();
  hosttest::ClickTreeRow(Tree(), RowOf("a"), SELECTION_NEW);
  hosttest::OpenTreeContextMenu(Tree(), RowOf("a"), 0, LightGroupTreeViewFunctions::kSelectInAttributeManager);
  hosttest::ClickTreeRow(Tree(), RowOf("b"), SELECTION_ADD);
  // The menu is opened on a's row again, but now two lights are selected and both are passed on.
  hosttest::OpenTreeContextMenu(Tree(), RowOf("a"), 0, LightGroupTreeViewFunctions::kSelectInAttributeManager);
  const auto calls = hosttest::AttributeManagerCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].elements, (std::vector<BaseList2D*>{a}));
  EXPECT_EQ(calls[0].mode, ACTIVEOBJECTMODE_SHADER);  // one light is shown as a list of them is
  EXPECT_EQ(calls[1].mode, ACTIVEOBJECTMODE_SHADER);
  EXPECT_EQ(calls[1].elements, (std::vector<BaseList2D*>{a, b}));
  hosttest::ClearAttributeManagerCalls();

  // Alt-click and Alt-double-click on a light make it the document's one active object.
  hosttest::ScriptInputStates(BFM_INPUT_MOUSE, BFM_INPUT_MOUSELEFT, {{1, QALT}});
  hosttest::ClickTreeRow(Tree(), RowOf("b"), SELECTION_NEW);
  EXPECT_EQ(doc->GetActiveObject(), b);
  // With Alt held, the double-click activates the light and does not open the name editor, as the
  // last check shows.
  hosttest::DoubleClickTreeRow(Tree(), RowOf("a"));
  hosttest::ResetInputStates();
  EXPECT_EQ(doc->GetActiveObject(), a);
  EXPECT_EQ(hosttest::TreeNameEditorRow(Tree()), nullptr);
}

TEST_F(LightManagerTest, SkiesLightingTheDefaultGroupOnlyAreDimmed) {
  BaseObject* sky = Sky("sky");
  RendererLight("lamp");
  Open();
  // Asks for the colour at the time of the call. The switch set on the sky below therefore shows
  // without a rebuild in between.
  auto color = [&](const char* name) {
    GeData normal, selected;
    LightGroupTreeViewFunctions::Get().GetColors(Model().GetRoot(), dialog, Item(name), &normal, &selected);
    return normal.GetInt32();
  };
  EXPECT_EQ(color("sky"), COLOR_TEXT);
  sky->GetDataInstance()->SetBool(1027836509, true);
  EXPECT_EQ(color("sky"), COLOR_TEXT_DISABLED);
  EXPECT_EQ(color("lamp"), COLOR_TEXT);
  EXPECT_EQ(color("default (no group assigned)"), 1166);
}

}  // namespace

}  // namespace light_manager_model_test
