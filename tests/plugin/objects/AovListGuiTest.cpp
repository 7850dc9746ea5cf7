// The AOV-list GUI as a user meets it in the "Setup AOVs" window: the driver tree, the
// active and available AOV trees with their filters, moving AOVs between them, deleting
// drivers, and the display driver it makes and tidies.
#include "SceneObjectsFixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host_testing_dialogs.h"
#include "plugin/aovs/OstrelAOVListCustomGui.h"
#include "plugin/aovs/AovTreeViews.h"
#include "plugin/aovs/OstrelAOVDialog.h"
#include "plugin/objects/AovListEdits.h"
#include "plugin/objects/OstrelAov.h"
#include "plugin/objects/OstrelAovObjects.h"
#include "plugin/objects/OstrelDriver.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxAovs.h"
#include "plugin/util/documents/DocumentServices.h"

namespace aov_list_gui_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

class AovListGuiTest : public SceneObjectsTest {
protected:
  // The GUI plugin is registered only when the lookup finds none, so repeated set-ups do not
  // register the same id twice.
  void SetUp() override {
    SceneObjectsTest::SetUp();
    if (!FindPlugin(kOstrelAovListGuiId, PLUGINTYPE_CUSTOMGUI))
      HostTestRegisterForProcess(
          [] { return RegisterCustomGuiPlugin(String("OstrelAOVListCustomGui"), 0, new OstrelAOVListCustomGuiData); });
  }
  // The dialog goes first, while the scene its GUI shows has not yet been through the base class's
  // tear-down.
  void TearDown() override {
    FreeAovDialog();
    SceneObjectsTest::TearDown();
  }

  // Without a driver the window covers the drivers of the scene; with one it shows that driver
  // alone. The result is null when the gadget is not found or has another type, which is why the
  // tests assert on it. Fetch it again after the dialog has been closed and reopened.
  iOstrelAOVListCustomGui* Open(BaseObject* driver = nullptr) {
    EXPECT_TRUE(OpenSetupAovs(driver));
    return dynamic_cast<iOstrelAOVListCustomGui*>(
        GetAovDialog().FindCustomGui(OstrelAOVDialog::kAovListGadget, kOstrelAovListGuiId));
  }
  // The driver type is stored as the hash of its entry name, so the entry has to be spelled
  // exactly as the renderer spells it, for example driver_exr.
  BaseObject* AddDriver(const char* entry, const char* name) {
    BaseObject* driver = Add(kOstrelDriverObjectId, name);
    driver->GetDataInstance()->SetInt32(DRIVER_TYPE, ParamIdHash(entry));
    return driver;
  }
  // Lists the rows top to bottom with two spaces of indent per level: crypto_material at depth 1
  // becomes "  crypto_material", while its heading has no indent. Expected lists have to include
  // those spaces.
  static std::vector<std::string> Names(const TreeViewCustomGui* tree) {
    std::vector<std::string> names;
    for (const hosttest::TreeRow& row : hosttest::TreeViewRows(*tree))
      names.push_back(std::string(static_cast<std::size_t>(row.depth) * 2, ' ') + row.name);
    return names;
  }
  // Finds the first row with this label, compared without the indent that Names adds but with any
  // suffix, as in "my_custom (custom)". A missing row fails the test and gives -1, though the test
  // itself runs on.
  static Int32 Line(const TreeViewCustomGui* tree, const std::string& name) {
    const auto rows = hosttest::TreeViewRows(*tree);
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].name == name) return static_cast<Int32>(i);
    ADD_FAILURE() << "no row " << name;
    return -1;
  }
  // Gives the child objects in scene order, which is the order they were added in the tests here
  // and can differ from the sorted order of the active tree.
  static std::vector<std::string> Children(const BaseObject* parent) {
    std::vector<std::string> names;
    for (BaseObject* child = parent->GetDown(); child; child = child->GetNext()) names.push_back(Name(child));
    return names;
  }
};

TEST_F(AovListGuiTest, MakesADisplayDriverWhileOpenAndTidiesOnClose) {
  iOstrelAOVListCustomGui* gui = Open();
  ASSERT_NE(gui, nullptr);
  BaseObject* display = FindDisplayDriverObject(doc);
  // The scene had no display driver, so opening the window made one, complete with a beauty AOV.
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(Name(display), "<display driver>");
  EXPECT_EQ(Children(display), std::vector<std::string>{"beauty"});
  EXPECT_EQ(Names(gui->GetDriverTree()), std::vector<std::string>{"<display driver> (driver_c4d_display)"});
  EXPECT_EQ(Names(gui->GetActiveTree()), std::vector<std::string>{"beauty"});
  // The rows draw their labels.
  EXPECT_EQ(hosttest::DrawTreeCells(*gui->GetDriverTree(), 0),
            std::vector<std::string>{"<display driver> (driver_c4d_display)"});
  EXPECT_EQ(hosttest::DrawTreeCells(*gui->GetActiveTree(), 0), std::vector<std::string>{"beauty"});
  EXPECT_TRUE(hosttest::DialogGadget(*gui, AOVLIST_DRIVER_GROUP)->visible);
  EXPECT_FALSE(hosttest::DialogGadget(*gui, AOVLIST_CLOSE)->visible);

  // Closed untouched, the driver goes again, undoably.
  const std::size_t steps = doc->GetUndoSteps().size();
  GetAovDialog().Close();
  EXPECT_EQ(FindDisplayDriverObject(doc), nullptr);
  // The removal on closing is one undo step of its own, and the deletion is its first entry.
  ASSERT_EQ(doc->GetUndoSteps().size(), steps + 1);
  EXPECT_EQ(doc->GetUndoSteps().back().entries.front().type, UNDOTYPE_DELETEOBJ);

  // Used meanwhile, it stays and is the user's from then on.
  gui = Open();
  ASSERT_NE(gui, nullptr);
  display = FindDisplayDriverObject(doc);
  TreeViewCustomGui* available = gui->GetAvailableTree();
  ASSERT_TRUE(hosttest::ClickTreeRow(*available, Line(available, "Z"), SELECTION_NEW));
  ASSERT_EQ(hosttest::DragTreeRowsOnto(*available, Line(available, "Z"), *gui->GetActiveTree(), -1), INSERT_BEFORE);
  // The object was appended after beauty, but the tree sorts by label with capitals before small
  // letters, so Z comes first there.
  EXPECT_EQ(Children(display), (std::vector<std::string>{"beauty", "Z"}));
  EXPECT_EQ(Names(gui->GetActiveTree()), (std::vector<std::string>{"Z", "beauty"}));
  GetAovDialog().Close();
  EXPECT_EQ(FindDisplayDriverObject(doc), display);
  // The marker is gone from the container altogether, DA_NIL being the type reported for an absent
  // entry. With it gone, closing the window no longer removes the driver.
  EXPECT_EQ(display->GetDataInstance()->GetType(DRIVER_MADE_BY_AOV_LIST), DA_NIL);

  // A window for one driver shows that driver alone and leaves the display driver be.
  BaseObject* exr = AddDriver("driver_exr", "My EXR");
  CreateAovObject(exr, String("N"), true);
  gui = Open(exr);
  ASSERT_NE(gui, nullptr);
  EXPECT_EQ(Names(gui->GetDriverTree()), std::vector<std::string>{"My EXR (driver_exr)"});
  EXPECT_FALSE(hosttest::DialogGadget(*gui, AOVLIST_DRIVER_GROUP)->visible);
  EXPECT_EQ(Names(gui->GetActiveTree()), std::vector<std::string>{"N"});

  // Outside changes show at the next scene change.
  CreateAovObject(exr, String("Z"), true);
  // The AOV above was created behind the GUI's back; this message makes it rebuild its rows from
  // the scene.
  gui->CoreMessage(kDocumentRecalculatedMessage, BaseContainer());
  EXPECT_EQ(Names(gui->GetActiveTree()), (std::vector<std::string>{"N", "Z"}));
}

TEST_F(AovListGuiTest, ActiveRowsFollowTheSelectedDrivers) {
  // A type registered by hand, not built in, so its active row carries the "(custom)" suffix.
  C4DOxAovs::GetInstance(true)->AddAov("my_custom", 6, false);
  BaseObject* display = CreateDisplayDriverObject(doc);
  BaseObject* exr = AddDriver("driver_exr", "My EXR");
  for (const char* aov : {"beauty", "my_custom", "N"}) CreateAovObject(exr, String(aov), true);
  iOstrelAOVListCustomGui* gui = Open();
  ASSERT_NE(gui, nullptr);
  TreeViewCustomGui* drivers = gui->GetDriverTree();
  TreeViewCustomGui* active = gui->GetActiveTree();
  TreeViewCustomGui* available = gui->GetAvailableTree();
  // Tells whether a row is drawn as held by only some of the selected drivers, which shows as
  // colour 1159. The colour has to be the same for selected and unselected rows, or the hint would
  // vanish on a click. Pass the label with its suffix, since Line looks it up.
  auto partial = [&](const std::string& name) {
    GeData normal, selected;
    AovTreeViewFunctions::Get().GetColors(gui->GetActiveRoot(), gui,
                                          hosttest::TreeViewRows(*active)[Line(active, name)].object, &normal,
                                          &selected);
    EXPECT_EQ(normal.GetInt32(), selected.GetInt32());
    return normal.GetInt32() == 1159;
  };
  // The two spaces match an AOV inside a group, so a top-level heading does not count. An AOV in a
  // closed group would not be found either, because only shown rows are listed.
  auto listed = [&](const std::string& name) {
    const std::vector<std::string> rows = Names(available);
    return std::find(rows.begin(), rows.end(), "  " + name) != rows.end();
  };

  // Row 1 is My EXR. With it alone selected, its three AOVs are active, none is partial, and the
  // available tree leaves them out.
  ASSERT_TRUE(hosttest::ClickTreeRow(*drivers, 1, SELECTION_NEW));
  EXPECT_EQ(Names(active), (std::vector<std::string>{"N", "beauty", "my_custom (custom)"}));
  EXPECT_FALSE(partial("N"));
  EXPECT_FALSE(listed("N"));
  EXPECT_FALSE(listed("my_custom"));

  // Adds the display driver, which has only beauty. The active tree shows the union of both
  // drivers; N and my_custom are on one of the two, so they turn partial and are offered again,
  // while beauty is on both and stays out of the available tree.
  ASSERT_TRUE(hosttest::ClickTreeRow(*drivers, 0, SELECTION_ADD));
  EXPECT_EQ(Names(active), (std::vector<std::string>{"N", "beauty", "my_custom (custom)"}));
  EXPECT_TRUE(partial("N"));
  EXPECT_TRUE(partial("my_custom (custom)"));
  EXPECT_FALSE(partial("beauty"));
  EXPECT_TRUE(listed("N"));
  EXPECT_TRUE(listed("my_custom"));  // no suffix in the available tree
  EXPECT_FALSE(listed("beauty"));

  // Taking beauty off both drivers leaves the display driver's.
  const std::size_t steps = doc->GetUndoSteps().size();
  ASSERT_TRUE(hosttest::ClickTreeRow(*active, Line(active, "beauty"), SELECTION_NEW));
  ASSERT_EQ(hosttest::DragTreeRowsOnto(*active, Line(active, "beauty"), *available, -1), INSERT_BEFORE);
  EXPECT_EQ(Children(display), std::vector<std::string>{"beauty"});
  EXPECT_EQ(Children(exr), (std::vector<std::string>{"my_custom", "N"}));
  // Beauty is now on one of the two selected drivers, so it is partial and available, just as N
  // was before.
  EXPECT_TRUE(partial("beauty"));
  EXPECT_TRUE(listed("beauty"));
  ASSERT_EQ(doc->GetUndoSteps().size(), steps + 1);

  // Filters fold case and match anywhere in the label.
  hosttest::EditText(*gui, AOVLIST_ACTIVE_FILTER, String("CUST"));
  // Only the custom AOV contains the text, in its name as well as in its suffix.
  EXPECT_EQ(Names(active), std::vector<std::string>{"my_custom (custom)"});
  hosttest::PressButton(*gui, AOVLIST_CLEAR_ACTIVE_FILTER);
  EXPECT_EQ(Names(active).size(), 3u);
}

TEST_F(AovListGuiTest, AovsMoveBetweenTheTreesOnly) {
  BaseObject* display = CreateDisplayDriverObject(doc);
  BaseObject* exr = AddDriver("driver_exr", "My EXR");
  iOstrelAOVListCustomGui* gui = Open();
  ASSERT_NE(gui, nullptr);
  TreeViewCustomGui* drivers = gui->GetDriverTree();
  TreeViewCustomGui* active = gui->GetActiveTree();
  TreeViewCustomGui* available = gui->GetAvailableTree();
  // New AOVs go to the selected drivers, so selecting the display driver alone is what keeps My
  // EXR empty in the check further down.
  ASSERT_TRUE(hosttest::ClickTreeRow(*drivers, 0, SELECTION_NEW));

  // A group heading brings every AOV of its group, in one step.
  const std::size_t steps = doc->GetUndoSteps().size();
  ASSERT_TRUE(hosttest::ClickTreeRow(*available, Line(available, "cryptomatte"), SELECTION_NEW));
  ASSERT_EQ(hosttest::DragTreeRowsOnto(*available, Line(available, "cryptomatte"), *active, 0), INSERT_BEFORE);
  EXPECT_EQ(Children(display), (std::vector<std::string>{"beauty", "crypto_asset", "crypto_material", "crypto_object"}));
  ASSERT_EQ(doc->GetUndoSteps().size(), steps + 1);
  // One entry for each of the three AOV objects, all in a single step, so one undo takes back the
  // whole group.
  EXPECT_EQ(doc->GetUndoSteps().back().entries.size(), 3u);
  EXPECT_TRUE(Children(exr).empty());

  // Rows never move within a tree, and driver rows are no AOVs.
  ASSERT_TRUE(hosttest::ClickTreeRow(*active, 0, SELECTION_NEW));
  // A result of 0 means the drop was refused, whereas an accepted drop gives INSERT_BEFORE.
  EXPECT_EQ(hosttest::DragTreeRows(*active, 0, 1), 0);
  EXPECT_EQ(hosttest::DragTreeRowsOnto(*drivers, 0, *active, -1), 0);

  // Double-click and the Delete key.
  ASSERT_TRUE(hosttest::ClickTreeRow(*available, Line(available, "Z"), SELECTION_NEW));
  EXPECT_TRUE(hosttest::DoubleClickTreeRow(*available, Line(available, "Z")));
  // A double-click adds the AOV as the last child. Delete in the active tree takes it away again,
  // which makes crypto_object the last child once more.
  EXPECT_EQ(Children(display).back(), "Z");
  ASSERT_TRUE(hosttest::ClickTreeRow(*active, Line(active, "Z"), SELECTION_NEW));
  hosttest::PressKeyInTree(*active, KEY_DELETE, 0);
  EXPECT_EQ(Children(display).back(), "crypto_object");
  ASSERT_TRUE(hosttest::ClickTreeRow(*active, Line(active, "beauty"), SELECTION_NEW));
  hosttest::PressKeyInTree(*active, KEY_DELETE, 0);
  EXPECT_EQ(Children(display).front(), "beauty");  // the display driver keeps its beauty

  // Ctrl+A selects every driver; Delete removes the selected ones, undoably.
  EXPECT_TRUE(hosttest::PressKeyInTree(*drivers, 65, 2));
  for (const hosttest::TreeRow& row : hosttest::TreeViewRows(*drivers)) EXPECT_TRUE(row.selected) << row.name;
  // Narrows the selection first; after Ctrl+A, Delete would act on the display driver too.
  ASSERT_TRUE(hosttest::ClickTreeRow(*drivers, Line(drivers, "My EXR (driver_exr)"), SELECTION_NEW));
  hosttest::PressKeyInTree(*drivers, KEY_DELETE, 0);
  // The driver has been taken out of the document, not destroyed, so the pointer can still be
  // asked where it belongs.
  EXPECT_EQ(exr->GetDocument(), nullptr);
  EXPECT_EQ(doc->GetUndoSteps().back().entries.front().type, UNDOTYPE_DELETEOBJ);
  EXPECT_EQ(Names(drivers), std::vector<std::string>{"<display driver> (driver_c4d_display)"});
}

TEST_F(AovListGuiTest, FilteringOpensTheGroupsForGood) {
  CreateDisplayDriverObject(doc);
  iOstrelAOVListCustomGui* gui = Open();
  ASSERT_NE(gui, nullptr);
  TreeViewCustomGui* available = gui->GetAvailableTree();
  ASSERT_TRUE(hosttest::ToggleTreeRow(*available, Line(available, "<built-in>")));
  ASSERT_EQ(Names(available)[0], "<built-in>");
  // With the built-in group closed, the row after its heading is the next heading instead of the
  // first AOV.
  EXPECT_EQ(Names(available)[1], "cryptomatte");  // closed

  hosttest::EditText(*gui, AOVLIST_AVAILABLE_FILTER, String("Crypto_M"));
  // Groups without a match disappear. The heading "cryptomatte" does not contain "crypto_m"
  // itself; it stays because its child matches.
  EXPECT_EQ(Names(available), (std::vector<std::string>{"cryptomatte", "  crypto_material"}));
  hosttest::PressButton(*gui, AOVLIST_CLEAR_AVAILABLE_FILTER);
  // The built-in group was closed before filtering, yet its first AOV shows now: the filter opened
  // it, and clearing the filter does not close it again.
  EXPECT_EQ(Names(available)[1], "  ID");

  // The settings section folds away.
  hosttest::PressButton(*gui, AOVLIST_COLLAPSE);
  EXPECT_FALSE(hosttest::DialogGadget(*gui, AOVLIST_SECTION_FIRST)->visible);
  EXPECT_TRUE(hosttest::DialogGadget(*gui, AOVLIST_EXPAND)->visible);
  EXPECT_FALSE(hosttest::DialogGadget(*gui, AOVLIST_COLLAPSE)->visible);
}

TEST_F(AovListGuiTest, AddsDriversThroughItsDialog) {
  BaseObject* display = CreateDisplayDriverObject(doc);
  // A second AOV on the display driver, so that the check on the new driver's children shows more
  // than a lone beauty being set up.
  CreateAovObject(display, String("Z"), true);
  iOstrelAOVListCustomGui* gui = Open();
  ASSERT_NE(gui, nullptr);
  enum class Answer { kOk, kEnter, kCancel };
  struct Case {
    Answer answer;
    const char* name;
    bool added;
  };
  // The cases share one window and one scene, so each begins with the drivers added by those
  // before it.
  for (const Case& c : {Case{Answer::kOk, "Beauty EXR", true}, Case{Answer::kEnter, "Entered", true},
                        Case{Answer::kCancel, "Cancelled", false}}) {
    // The script has to be in place before the button is pressed, because the modal dialog opens
    // and ends within that press.
    hosttest::ScriptModalSession([&c](GeDialog& dialog) {
      const auto type = hosttest::DialogGadget(dialog, 1002);
      ASSERT_TRUE(type.has_value());
      EXPECT_EQ(type->value.GetInt32(), 9504161);  // driver_exr first
      EXPECT_TRUE(std::any_of(type->entries.begin(), type->entries.end(),
                              [](const auto& entry) { return entry.second == "driver_png"; }));
      EXPECT_EQ(hosttest::DialogFocus(dialog), 1001);
      // Enter has to be down before the text is edited, since the dialog confirms when the edit
      // arrives with the key held. No button is pressed in this case, so the edit alone ends the
      // session.
      if (c.answer == Answer::kEnter) hosttest::SetKeyState(KEY_ENTER, 1);
      hosttest::EditText(dialog, 1001, String(c.name));
      hosttest::SetKeyState(KEY_ENTER, 0);
      if (c.answer == Answer::kOk) hosttest::PressButton(dialog, 1003);
      if (c.answer == Answer::kCancel) hosttest::PressButton(dialog, 1004);
    });
    hosttest::PressButton(*gui, AOVLIST_ADD_DRIVER);
    BaseObject* first = doc->GetFirstObject();
    // An added driver becomes the first object of the scene. After the cancelled case "Entered" is
    // still first, so the names differ and both sides are false.
    EXPECT_EQ(Name(first) == c.name, c.added) << c.name << " / " << Name(first);
    if (!c.added) continue;
    EXPECT_EQ(first->GetDataInstance()->GetInt32(DRIVER_TYPE), 9504161);
    EXPECT_EQ(Children(first), (std::vector<std::string>{"beauty", "Z"}));
    // The new driver's row alone is selected, and its AOVs show.
    for (const hosttest::TreeRow& row : hosttest::TreeViewRows(*gui->GetDriverTree()))
      EXPECT_EQ(row.selected, row.object && static_cast<DriverTreeItem*>(row.object)->Driver() == first) << row.name;
    EXPECT_EQ(Names(gui->GetActiveTree()), (std::vector<std::string>{"Z", "beauty"}));
  }
}

TEST_F(AovListGuiTest, AddsCustomAovsThroughItsDialog) {
  BaseObject* display = CreateDisplayDriverObject(doc);
  iOstrelAOVListCustomGui* gui = Open();
  ASSERT_NE(gui, nullptr);
  // Both rounds enter the same values: the second shows that the dialog has forgotten the first
  // and that no duplicate object appears.
  for (int round = 0; round < 2; ++round) {
    hosttest::ScriptModalSession([](GeDialog& dialog) {
      // Every opening starts afresh.
      EXPECT_EQ(hosttest::DialogGadget(dialog, 1004)->value.GetInt32(), 6);
      EXPECT_EQ(hosttest::DialogGadget(dialog, 1001)->value.GetString(), String());
      hosttest::EditText(dialog, 1001, String("beauty_extra"));
      hosttest::PickValue(dialog, 1004, GeData(Int32(4)));
      hosttest::EditText(dialog, 1005, String("C<RD>L"));
      hosttest::PressButton(dialog, 1002);
    });
    hosttest::PressButton(*gui, AOVLIST_NEW_CUSTOM_AOV);
  }
  // Added twice, it is one AOV object, found again by its renderer name.
  EXPECT_EQ(Children(display), (std::vector<std::string>{"beauty", "beauty_extra"}));
  // The typed name and the registered one differ: beauty_extra is registered as RGBA_extra. The
  // scene object keeps the typed name, while the lookup and the active tree use the registered
  // one.
  const auto* entry = static_cast<const C4DOxAovInfo*>(C4DOxAovs::GetInstance(true)->Find(ParamIdHash("RGBA_extra")));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->type, 4);
  EXPECT_EQ(entry->expression, "C<RD>L");
  EXPECT_EQ(Names(gui->GetActiveTree()), (std::vector<std::string>{"RGBA_extra (custom)", "beauty"}));

  // A cancelled dialog adds nothing.
  hosttest::ScriptModalSession([](GeDialog& dialog) {
    hosttest::EditText(dialog, 1001, String("other"));
    // In this dialog 1002 confirms and 1003 cancels, unlike the driver dialog, where 1003
    // confirms.
    hosttest::PressButton(dialog, 1003);
  });
  hosttest::PressButton(*gui, AOVLIST_NEW_CUSTOM_AOV);
  EXPECT_EQ(Children(display).size(), 2u);
}

TEST_F(AovListGuiTest, ArrowKeysWalkTheShownRows) {
  CreateDisplayDriverObject(doc);
  iOstrelAOVListCustomGui* gui = Open();
  ASSERT_NE(gui, nullptr);
  TreeViewCustomGui* available = gui->GetAvailableTree();
  // Sums up the tree as the selected labels, joined by commas, plus whether the built-in group is
  // open. The group counts as open when the second row is ID, its first AOV. With nothing selected
  // the text starts with the space, as in " closed".
  auto state = [&] {
    std::string selected;
    for (const hosttest::TreeRow& row : hosttest::TreeViewRows(*available))
      if (row.selected) selected += (selected.empty() ? "" : ",") + row.name;
    return selected + (hosttest::TreeViewRows(*available)[1].name == "ID" ? " open" : " closed");
  };
  struct Step {
    Int32 key;
    Int32 qualifier;
    const char* after;
  };
  // The steps run in order on one tree, each starting from the selection and the open state the
  // previous one left, so a row cannot be moved or dropped without changing those after it.
  const Step steps[] = {
      {KEY_DOWN, 0, "<built-in> open"},     // nothing selected: the first row
      {KEY_DOWN, 0, "ID open"},             // into the open group
      {KEY_LEFT, 0, "<built-in> open"},     // a closed row: up to its group
      {KEY_LEFT, 0, "<built-in> closed"},   // an open row closes
      {KEY_DOWN, 0, "cryptomatte closed"},  // past the closed group
      {KEY_UP, 0, "<built-in> closed"},
      {KEY_UP, 0, "<built-in> closed"},     // nothing above the first row
      {KEY_RIGHT, 0, "<built-in> open"},
      {KEY_DOWN, 2, "<built-in> open"},     // arrows count only without qualifier
      {KEY_LEFT, 0, "<built-in> closed"},
      {KEY_LEFT, 0, " closed"},             // left of a top-level row: nothing selected
  };
  for (const Step& step : steps) {
    // The key press is expected to return true even where nothing changes, as for Up on the first
    // row or Down with a qualifier.
    EXPECT_TRUE(hosttest::PressKeyInTree(*available, step.key, step.qualifier));
    EXPECT_EQ(state(), step.after) << step.key;
  }
}

}  // namespace

}  // namespace aov_list_gui_test
