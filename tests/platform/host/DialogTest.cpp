// The headless dialogs: layout records, opening and closing, the user's actions, core
// messages to open dialogs, dialog resources and where a window shows on the screen.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "c4d.h"
#include "c4d_subdialog.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "host_testing_gui.h"
#include "hostapp/host.h"
#include "support/TempFolderTree.h"

namespace dialog_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Records the slots the host calls.
class ProbeDialog : public GeDialog {
 public:
  // Builds one group, 100, holding 200, 300 and 301 in that order. The two AddChild calls name
  // combo box 301 by id, so they have to follow the call that creates it. Other tests address
  // these ids, so changing one here changes what they check.
  Bool CreateLayout() override {
    calls.push_back("layout");
    GroupBegin(100, BFH_SCALEFIT | BFV_SCALEFIT, 1, 0, String(), 0);
    GroupBorderSpace(4, 5, 6, 7);
    AddStaticText(200, BFH_LEFT, 0, 10, String("Label"), BORDER_NONE);
    AddButton(300, 0, 80, 10, String("OK"));
    AddComboBox(301, BFH_SCALEFIT, 150, 10);
    AddChild(301, 1, String("One"));
    AddChild(301, 2, String("Two"));
    GroupEnd();
    // A false answer makes Open fail, which the modal test uses through layoutResult.
    return layoutResult;
  }
  Bool InitValues() override {
    calls.push_back("init");
    return true;
  }
  Bool Command(Int32 id, const BaseContainer&) override {
    commands.push_back(id);
    return true;
  }
  Bool CoreMessage(Int32 id, const BaseContainer& msg) override {
    core.push_back(id);
    // Runs in the middle of the host's delivery, so a test can close or delete other dialogs from
    // inside a handler.
    if (onCore) onCore(msg);
    return true;
  }
  // True means stay open: with keepOpen set, a click on the close box is refused.
  Bool AskClose() override { return keepOpen; }
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override {
    // Noted before the base class handles the message, so calls shows that BFM_DESTROY comes ahead
    // of DestroyWindow.
    if (msg.GetId() == BFM_DESTROY) calls.push_back("dsty");
    return GeDialog::Message(msg, result);
  }
  void DestroyWindow() override { calls.push_back("destroy"); }

  std::vector<std::string> calls;
  std::vector<Int32> commands;
  std::vector<Int32> core;
  std::function<void(const BaseContainer&)> onCore;
  bool layoutResult = true;
  bool keepOpen = false;
};

// Dialog and event state is kept by the host, outside the fixture. Clearing it on both sides means
// a test neither inherits open dialogs or queued events nor leaves them behind.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hosttest::ResetDialogs();
    hosttest::ResetEvents();
  }
  void TearDown() override {
    hosttest::ResetDialogs();
    hosttest::ResetEvents();
  }
};

TEST_F(DialogTest, LayoutIsRecordedAsATree) {
  ProbeDialog dialog;
  ASSERT_TRUE(dialog.Open(DLG_TYPE::ASYNC, 1041046, -1, -1, 0, 0, 0));
  EXPECT_EQ(dialog.calls, (std::vector<std::string>{"layout", "init"}));
  // Id 0 asks for the top level of the layout, where the group is the sole entry.
  EXPECT_EQ(hosttest::DialogChildren(dialog, 0), std::vector<Int32>{100});
  EXPECT_EQ(hosttest::DialogChildren(dialog, 100), (std::vector<Int32>{200, 300, 301}));
  const auto group = hosttest::DialogGadget(dialog, 100);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->flags, 63);
  // The fourth argument of GroupBorderSpace(4, 5, 6, 7).
  EXPECT_EQ(group->border[3], 7);
  const auto combo = hosttest::DialogGadget(dialog, 301);
  ASSERT_TRUE(combo);
  // Order counts from 0 within the group: 200 is 0, 300 is 1, 301 is 2. The combo box's own
  // entries are counted apart and do not show up among the group's children.
  EXPECT_EQ(combo->order, 2);
  EXPECT_EQ(combo->entries.size(), 2u);
  EXPECT_EQ(hosttest::DialogLastOpen(dialog).pluginId, 1041046);
  EXPECT_EQ(hosttest::FindOpenDialog(1041046), &dialog);
  dialog.Close();
}

TEST_F(DialogTest, ValuesVisibilityColoursAndRelayouts) {
  ProbeDialog dialog;
  dialog.Open(DLG_TYPE::ASYNC, 1);
  dialog.SetString(200, String("Status"));
  dialog.SetDefaultColor(200, COLOR_TEXT, Vector(0.8, 0.8, 0.05));
  dialog.HideElement(300, true);
  // Disabling blocks the user, not the program: the SetInt32 that follows still stores 2, and
  // GetInt32 reads it back.
  dialog.Enable(301, false);
  dialog.SetInt32(301, 2, 0, 10, 1);
  dialog.LayoutChanged(100);
  dialog.Activate(301);
  const auto text = hosttest::DialogGadget(dialog, 200);
  EXPECT_EQ(text->value.GetString().GetUtf8(), "Status");
  EXPECT_DOUBLE_EQ(text->colors.at(COLOR_TEXT).z, 0.05);
  EXPECT_FALSE(hosttest::DialogGadget(dialog, 300)->visible);
  EXPECT_FALSE(dialog.IsEnabled(301));
  Int32 value = 0;
  EXPECT_TRUE(dialog.GetInt32(301, value));
  EXPECT_EQ(value, 2);
  // Relayouts are counted on the gadget that LayoutChanged named, here the group.
  EXPECT_EQ(hosttest::DialogGadget(dialog, 100)->relayouts, 1);
  EXPECT_EQ(hosttest::DialogFocus(dialog), 301);
  EXPECT_FALSE(dialog.SetString(999, String("none")));  // unknown gadget
  dialog.Close();
}

TEST_F(DialogTest, ClosingDestroysOnceAndStopsCalls) {
  ProbeDialog dialog;
  dialog.Open(DLG_TYPE::ASYNC, 1);
  dialog.keepOpen = true;
  EXPECT_FALSE(hosttest::ClickCloseBox(dialog));  // AskClose keeps it open
  EXPECT_TRUE(dialog.IsOpen());
  dialog.keepOpen = false;
  EXPECT_TRUE(hosttest::ClickCloseBox(dialog));
  // A second close reports false and must not run the teardown again, so the destroy count stays
  // at 1.
  EXPECT_FALSE(dialog.Close());
  EXPECT_EQ(hosttest::DialogDestroyCount(dialog), 1);
  EXPECT_EQ(dialog.calls, (std::vector<std::string>{"layout", "init", "dsty", "destroy"}));
  // Queued after the dialog has closed but while the object still exists: delivery has to go by
  // the open state, not by which objects are alive.
  SpecialEventAdd(1037879, 1);
  hostapp::DeliverSpecialEvents();
  EXPECT_TRUE(dialog.core.empty());
}

TEST_F(DialogTest, ModalSessionsAreScriptedOrCloseAtOnce) {
  ProbeDialog dialog;
  // With no script waiting, the modal session ends inside Open itself. Open still returns true,
  // yet the dialog is already closed and destroyed when it returns.
  ASSERT_TRUE(dialog.Open(DLG_TYPE::MODAL, 2));
  EXPECT_FALSE(dialog.IsOpen());
  EXPECT_EQ(hosttest::DialogDestroyCount(dialog), 1);

  // The script has to be set before Open, because it runs while Open is waiting. Pressing 300
  // reaches Command, and the session then ends as before; the destroy count goes on from 1 to 2
  // for the same object.
  hosttest::ScriptModalSession([](GeDialog& open) { hosttest::PressButton(open, 300); });
  ASSERT_TRUE(dialog.Open(DLG_TYPE::MODAL_RESIZEABLE, 2));
  EXPECT_EQ(dialog.commands, std::vector<Int32>{300});
  EXPECT_FALSE(dialog.IsOpen());
  EXPECT_EQ(hosttest::DialogDestroyCount(dialog), 2);

  ProbeDialog failing;
  failing.layoutResult = false;
  EXPECT_FALSE(failing.Open(DLG_TYPE::MODAL, 2));
  // No window came up for the refused layout, so there is none to destroy.
  EXPECT_EQ(hosttest::DialogDestroyCount(failing), 0);
}

TEST_F(DialogTest, UserActionsReachCommandThroughMessage) {
  ProbeDialog dialog;
  dialog.Open(DLG_TYPE::ASYNC, 1);
  EXPECT_EQ(hosttest::PressButton(dialog, 300), 1);
  // The picked value is stored in the gadget as well as announced through Command, so GetInt32
  // afterwards gives 2.
  EXPECT_EQ(hosttest::PickValue(dialog, 301, GeData(Int32(2))), 1);
  Int32 picked = 0;
  dialog.GetInt32(301, picked);
  EXPECT_EQ(picked, 2);
  EXPECT_EQ(dialog.commands, (std::vector<Int32>{300, 301}));
  BaseContainer state;
  // The query succeeds for a key that is up, too; the answer is in BFM_INPUT_VALUE, 0 for up and 1
  // for down.
  ASSERT_TRUE(dialog.GetInputState(BFM_INPUT_KEYBOARD, KEY_ENTER, state));
  EXPECT_EQ(state.GetInt32(BFM_INPUT_VALUE), 0);
  hosttest::SetKeyState(KEY_ENTER, 1);
  dialog.GetInputState(BFM_INPUT_KEYBOARD, KEY_ENTER, state);
  EXPECT_EQ(state.GetInt32(BFM_INPUT_VALUE), 1);
  dialog.Close();
}

TEST_F(DialogTest, CoreMessagesReachOnlyDialogsStillOpen) {
  // Held by pointers so that a handler can delete one of them during delivery.
  auto first = std::make_unique<ProbeDialog>();
  auto second = std::make_unique<ProbeDialog>();
  auto third = std::make_unique<ProbeDialog>();
  first->Open(DLG_TYPE::ASYNC, 1);
  second->Open(DLG_TYPE::ASYNC, 2);
  third->Open(DLG_TYPE::ASYNC, 3);
  // The first dialog's handler deletes the second and closes the third.
  first->onCore = [&](const BaseContainer& msg) {
    // The second argument of SpecialEventAdd arrives as BFM_CORE_PAR1.
    EXPECT_EQ(msg.GetInt64(BFM_CORE_PAR1), 1075);
    second.reset();
    third->Close();
  };
  SpecialEventAdd(1037879, 1075);
  EXPECT_EQ(hostapp::DeliverSpecialEvents(), 1);
  EXPECT_EQ(first->core, std::vector<Int32>{1037879});
  // The third dialog is closed but alive, so its record can be read. The second is gone, and a
  // delivery that still called it would use freed memory.
  EXPECT_TRUE(third->core.empty());
  first->Close();
}

TEST_F(DialogTest, DialogResourcesBuildTheLayout) {
  TempFolderTree tree;
  tree.AddFile("res/dialogs/5001.dlg",
               "# about\nDIALOG \"About\"\n"
               "GROUP 1004 FLAGS 63 COLUMNS 1 BORDER 4 4 4 4\n"
               "  USERAREA 1001 WIDTH 300 HEIGHT 90\n"
               "  MULTILINE 1002 FLAGS 63 STYLE 272\n"
               "  BUTTON 1003 NAME \"Close\"\n"
               "END\n");
  tree.AddFile("res/dialogs/5002.dlg", "GROUP 1 FLAGS 63\n  BUTTON 2\n");  // END missing
  tree.AddFile("res/dialogs/5003.dlg", "SLIDER 1\n");
  GeResource resource;
  ASSERT_TRUE(resource.Init(Filename(String(tree.Root()))));

  ProbeDialog dialog;
  EXPECT_TRUE(dialog.LoadDialogResource(5001, &resource, 0));
  EXPECT_EQ(hosttest::DialogTitle(dialog), "About");
  EXPECT_EQ(hosttest::DialogChildren(dialog, 1004), (std::vector<Int32>{1001, 1002, 1003}));
  EXPECT_EQ(hosttest::DialogGadget(dialog, 1002)->style, 272);
  EXPECT_EQ(hosttest::DialogGadget(dialog, 1003)->name, "Close");

  ProbeDialog other;
  // 5004 has no file at all. One dialog is used for all three, so gadgets left by a refused load,
  // such as the group and button read from 5002 before its text runs out, would show up here.
  for (Int32 id : {5002, 5003, 5004}) {
    EXPECT_FALSE(other.LoadDialogResource(id, &resource, 0)) << id;
    EXPECT_TRUE(hosttest::DialogGadgets(other).empty()) << id;
  }
  resource.Free();
}

TEST_F(DialogTest, SectionBarKeepsItsOpenState) {
  ProbeDialog dialog;
  dialog.Open(DLG_TYPE::ASYNC, 1);
  BaseContainer settings;
  settings.SetInt32(QUICKTAB_BAR, 1);
  auto* bar = static_cast<QuickTabCustomGui*>(
      dialog.AddCustomGui(400, CUSTOMGUI_QUICKTAB, String(), BFH_SCALEFIT, 100, 10, settings));
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsSelected(0));
  bar->Select(0, false);
  EXPECT_FALSE(bar->IsSelected(0));
  EXPECT_EQ(dialog.FindCustomGui(400, CUSTOMGUI_QUICKTAB), bar);
  // A custom GUI type the host does not know gives null instead of an empty gadget.
  EXPECT_EQ(dialog.AddCustomGui(401, 123456, String(), 0, 0, 0, BaseContainer()), nullptr);
  dialog.Close();
}

// An area whose smallest size is set by the test; it counts the host's Sized calls.
class SizedArea : public GeUserArea {
 public:
  // Writes both sizes even when it answers false, so the test can tell whether the host heeds the
  // answer or just takes the numbers.
  Bool GetMinSize(Int32& width, Int32& height) override {
    width = minWidth;
    height = minHeight;
    return answers;
  }
  void Sized(Int32, Int32) override { ++sized; }
  Int32 minWidth = 40, minHeight = 30;
  bool answers = true;
  int sized = 0;
};

class AreaDialog : public GeDialog {
 public:
  Bool CreateLayout() override {
    // The gadget asks for 0 by 0, so the size the test sees comes from the area's GetMinSize.
    AddUserArea(5, BFH_LEFT | BFV_TOP, 0, 0);
    return true;
  }
};

TEST_F(DialogTest, AnAreaWhoseSmallestSizeChangedIsLaidOutAgainAtIt) {
  // Declared ahead of the dialog and therefore destroyed after it, so the dialog does not outlive
  // an area attached to it.
  SizedArea area;
  area.LayoutChanged();
  EXPECT_EQ(area.GetWidth(), 0) << "no dialog shows it yet";
  AreaDialog dialog;
  ASSERT_TRUE(dialog.Open(DLG_TYPE::ASYNC, 1));
  ASSERT_TRUE(dialog.AttachUserArea(area, 5));
  EXPECT_EQ(area.GetWidth(), 40) << "laid out as it is attached";
  EXPECT_EQ(area.GetHeight(), 30);
  EXPECT_EQ(area.sized, 1);
  area.minWidth = area.minHeight = 150;
  area.LayoutChanged();
  EXPECT_EQ(area.GetWidth(), 150) << "shown: at once";
  EXPECT_EQ(area.GetHeight(), 150);
  EXPECT_EQ(area.sized, 2);
  area.answers = false;
  area.LayoutChanged();
  EXPECT_EQ(area.GetWidth(), 150) << "no smallest size: the size stays";
  EXPECT_EQ(area.sized, 2);
  // All three LayoutChanged calls count, including the one before attaching and the one without a
  // size, while Sized ran just twice.
  EXPECT_EQ(hosttest::UserAreaLayoutChanges(area), 3);
  dialog.Close();
}

class HoldingDialog : public GeDialog {
 public:
  // A null result from AddSubDialog makes the layout, and with it Open, fail.
  Bool CreateLayout() override { return AddSubDialog(*this, 7, BFH_SCALEFIT, 200, 100) != nullptr; }
};

class HeldDialog : public SubDialog {};

// A point moves between the dialog and the screen by where its window shows: where it was
// opened, or centred on the host's 1920 x 1080 screen; a sub-dialog by its gadget's place too.
TEST_F(DialogTest, PointsMoveBetweenTheDialogAndTheScreenByTheWindowsPlace) {
  // The first four go to Open; left and top are where the window should show.
  struct Case {
    Int32 x, y, width, height;
    Int32 left, top;
  };
  // A negative coordinate centres on that axis: (1920 - 800) / 2 = 560 and (1080 - 700) / 2 = 190.
  // The axes are taken separately, so -2, 40 with no size gives 1920 / 2 = 960 across and the
  // stated 40 down.
  for (const Case& c : {Case{100, 50, 300, 200, 100, 50}, Case{-1, -1, 800, 700, 560, 190}, Case{-2, 40, 0, 0, 960, 40}}) {
    ProbeDialog dialog;
    Int32 x = 10, y = 20;
    EXPECT_FALSE(dialog.Local2Screen(&x, &y)) << "not shown yet";
    // A refused conversion leaves the caller's numbers as they were.
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(10, 20));
    ASSERT_TRUE(dialog.Open(DLG_TYPE::ASYNC, 1, c.x, c.y, c.width, c.height));
    ASSERT_TRUE(dialog.Local2Screen(&x, &y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.left + 10, c.top + 20)) << c.x << ", " << c.y;
    ASSERT_TRUE(dialog.Screen2Local(&x, &y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(10, 20));
    dialog.Close();
    EXPECT_FALSE(dialog.Screen2Local(&x, &y)) << "closed";
  }
  HoldingDialog holder;
  HeldDialog sub;
  ASSERT_TRUE(holder.Open(DLG_TYPE::ASYNC, 1, 300, 200, 400, 300));
  hosttest::SetGadgetOrigin(holder, 7, 30, 40);
  ASSERT_TRUE(AttachSubDialog(holder, &sub, 7));
  Int32 x = 1, y = 2;
  ASSERT_TRUE(sub.Local2Screen(&x, &y));
  // Window, gadget and point add up: 300 + 30 + 1 = 331 and 200 + 40 + 2 = 242.
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(331, 242));
  holder.Close();
  EXPECT_FALSE(sub.Local2Screen(&x, &y)) << "its window closed";
}

}  // namespace

}  // namespace dialog_test
