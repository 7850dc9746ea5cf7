// The combo popup: its shown label, the popup with and without the owner's callbacks, and the
// host's value messages.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "c4d.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/customgui/OstrelComboPopupCustomGui.h"

namespace ostrel_combo_popup_custom_gui_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

constexpr Int32 kCombo = 1007;

// A dialog holding one combo popup; records the actions that reach it.
class ComboDialog : public GeDialog {
 public:
  Bool CreateLayout() override {
    combo = static_cast<iOstrelComboPopupCustomGui*>(
        AddCustomGui(kCombo, kComboPopupCustomGuiId, String(), BFH_LEFT, 0, 0, BaseContainer()));
    return combo != nullptr;
  }
  Bool Command(Int32 id, const BaseContainer& msg) override {
    actions.emplace_back(id, msg.GetInt32(BFM_ACTION_VALUE));
    return true;
  }
  iOstrelComboPopupCustomGui* combo = nullptr;
  std::vector<std::pair<Int32, Int32>> actions;
};

// The owner's side: a list of three entries (the second in a sub-menu) and its choices.
struct Owner {
  int fills = 0;
  std::vector<Int32> choices;
};

BaseContainer* Fill(BaseContainer* entries, void* userData) {
  ++static_cast<Owner*>(userData)->fills;
  entries->SetString(10, String("ten"));
  BaseContainer sub;
  sub.SetString(1, String("More"));
  sub.SetString(20, String("twenty"));
  entries->SetContainer(500, sub);
  entries->SetString(30, String("thirty"));
  return entries;
}

void Choose(Int32 id, void* userData) { static_cast<Owner*>(userData)->choices.push_back(id); }

class ComboPopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
    RegisterCustomDataTypesAndGuis();
    ASSERT_TRUE(dialog.Open(DLG_TYPE::ASYNC, 1));
    ASSERT_NE(dialog.combo, nullptr);
  }
  void TearDown() override {
    dialog.Close();
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
  }
  Int32 Value() {
    Int32 value = -1;
    EXPECT_TRUE(dialog.GetInt32(kCombo, value));
    return value;
  }

  ComboDialog dialog;
  Owner owner;
};

TEST_F(ComboPopupTest, OwnersListGivesTheLabelAndEveryClickRefillsIt) {
  dialog.combo->SetCallbacks(&owner, Fill, Choose);
  struct Case {
    Int32 value;
    const char* label;
  };
  // Found at the top, in a sub-menu, and missing (the list's first label).
  for (const Case& c : {Case{30, "thirty"}, Case{20, "twenty"}, Case{99, "ten"}}) {
    dialog.SetInt32(kCombo, c.value);
    EXPECT_EQ(Value(), c.value);
    EXPECT_EQ(dialog.combo->GetShownId(), c.value);
    EXPECT_EQ(dialog.combo->GetShownLabel().GetUtf8(), c.label) << c.value;
  }
  EXPECT_EQ(owner.fills, 1);  // filled once while the list was empty
  // The dialog empties the list: the next value asks the owner again.
  dialog.FreeChildren(kCombo);
  dialog.SetInt32(kCombo, 30);
  EXPECT_EQ(owner.fills, 2);
  EXPECT_EQ(dialog.combo->GetShownLabel().GetUtf8(), "thirty");
  dialog.SetInt32(kCombo, 99);

  // A choice goes to the owner alone: the value stays and the dialog hears nothing.
  hosttest::ScriptPopupAnswer(20);
  EXPECT_EQ(hosttest::ClickCustomGui(dialog, kCombo), 1);
  hosttest::ScriptPopupAnswer(0);
  EXPECT_EQ(hosttest::ClickCustomGui(dialog, kCombo), 1);
  EXPECT_EQ(owner.fills, 4);
  EXPECT_EQ(owner.choices, std::vector<Int32>{20});
  EXPECT_EQ(Value(), 99);
  EXPECT_TRUE(dialog.actions.empty());
  const auto popups = hosttest::Popups();
  ASSERT_EQ(popups.size(), 2u);
  EXPECT_EQ(popups[0].x, MOUSEPOS);
  EXPECT_EQ(popups[0].menu.GetString(30).GetUtf8(), "thirty");
}

TEST_F(ComboPopupTest, WithoutCallbacksAChoiceBecomesTheValueAndReachesTheDialogOnce) {
  BaseContainer entries;
  entries.SetString(1, String("title"));
  entries.SetString(4, String("four"));
  entries.SetString(5, String("five"));
  BaseContainer handIn(BFM_SETCHILDREN);
  handIn.SetContainer(BFM_SETCHILDREN_ENTRIES, entries);
  BaseContainer result;
  dialog.combo->Message(handIn, result);
  EXPECT_EQ(dialog.combo->GetShownLabel().GetUtf8(), "four");  // value 0 is not listed; id 1 skipped

  hosttest::ScriptPopupAnswer(5);
  hosttest::ClickCustomGui(dialog, kCombo);
  EXPECT_EQ(dialog.actions, (std::vector<std::pair<Int32, Int32>>{{kCombo, 5}}));
  EXPECT_EQ(Value(), 5);
  EXPECT_EQ(dialog.combo->GetShownLabel().GetUtf8(), "five");
  // Nothing chosen: nothing happens.
  hosttest::ClickCustomGui(dialog, kCombo);
  EXPECT_EQ(dialog.actions.size(), 1u);
  EXPECT_EQ(Value(), 5);
}

TEST_F(ComboPopupTest, HostValueMessagesAreSilentAndOtherTypesChangeNothing) {
  BaseContainer result;
  BaseContainer set(BFM_SETVALUE);
  set.SetInt32(BFM_SETVALUE_VALUE, 7);
  EXPECT_EQ(dialog.combo->Message(set, result), 1);
  EXPECT_EQ(dialog.combo->Message(BaseContainer(BFM_GETVALUE), result), 7);
  EXPECT_TRUE(dialog.actions.empty());

  EXPECT_TRUE(dialog.combo->SetData(GeData(String("seven"))));
  EXPECT_EQ(dialog.combo->GetData().GetInt32(), 7);
  EXPECT_TRUE(dialog.combo->SetData(GeData(Int32(8))));
  EXPECT_EQ(dialog.combo->GetData().GetInt32(), 8);
  // An empty list: the popup offers nothing and the label stays empty.
  hosttest::ClickCustomGui(dialog, kCombo);
  EXPECT_TRUE(dialog.combo->GetShownLabel().IsEmpty());
  EXPECT_TRUE(dialog.actions.empty());
}

}  // namespace

}  // namespace ostrel_combo_popup_custom_gui_test
