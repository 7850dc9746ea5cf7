// The dialog base's close rules and the information, text-input and colour-space dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "c4d.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/colour/ColorSpaceKeywords.h"
#include "plugin/customgui/OstrelColorSpaceCustomGui.h"
#include "plugin/dialog/AbstractDialog.h"
#include "plugin/dialog/DialogGadgets.h"
#include "plugin/dialog/OstrelColorSpaceDialog.h"
#include "plugin/dialog/OstrelInfoDialog.h"
#include "plugin/dialog/OstrelTextInputDialog.h"
#include "plugin/util/core/RendererSession.h"

namespace small_dialogs_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Exercises the small dialogs through the host's testing hooks and checks what they display, what
// they return and when they close. For a modal dialog the test first hands ScriptModalSession a
// lambda, which acts as the user while Open runs; the results are read once Open has returned.
// Asynchronous dialogs are opened and then driven directly from the test body. Scripted answers,
// key states and registrations live in the host, outside any dialog, so the order of these calls
// matters.
class CountingDialog : public AbstractDialog {
 public:
  Bool Command(Int32 id, const BaseContainer&) override {
    commands.push_back(id);
    return true;
  }
  std::vector<Int32> commands;
};

class SmallDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
    // The colour-space tests look their chooser up by its plugin id, which needs the custom GUIs
    // to be registered first.
    RegisterCustomDataTypesAndGuis();
  }
  void TearDown() override {
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
    // Sessions that a test left open are ended one by one until the use count is zero, and only
    // then is the state reset, so that no count carries over into the next test.
    RendererSessionState& state = RendererSessionState::Get(false);
    while (state.useCount > 0) EndRendererSession();
    state.Reset();
  }
};

// Sends the action through Message instead of calling Command, so the base class's own close
// handling takes part as it would for a real click.
Int32 SendAction(GeDialog& dialog, Int32 id, Int32 value) {
  BaseContainer action(BFM_ACTION);
  action.SetInt32(BFM_ACTION_ID, id);
  action.SetInt32(BFM_ACTION_VALUE, value);
  BaseContainer result;
  return dialog.Message(action, result);
}

TEST_F(SmallDialogsTest, CloseRulesOfTheBase) {
  struct Case {
    Int32 id, value;
    bool closes;
  };
  // Both the id and the value decide: id 2 with value 1 closes, while id 2 with value 0 and id 3
  // with value 1 leave the dialog open.
  for (const Case& c : {Case{2, 1, true}, Case{2, 0, false}, Case{3, 1, false}}) {
    CountingDialog dialog;
    dialog.Open(DLG_TYPE::ASYNC, 1);
    // The host default's answer (Command's) comes back, also after a close.
    EXPECT_EQ(SendAction(dialog, c.id, c.value), 1);
    EXPECT_EQ(dialog.IsOpen(), !c.closes) << c.id << " " << c.value;
    // The subclass's Command receives the id exactly once, in the closing case as well.
    EXPECT_EQ(dialog.commands, std::vector<Int32>{c.id});
    dialog.Close();
  }
  CountingDialog popup;
  popup.Open(DLG_TYPE::ASYNC_POPUP, 1);
  // closeOnFocusLoss is off by default, so losing the focus leaves even a popup open.
  hosttest::LoseFocus(popup);
  EXPECT_TRUE(popup.IsOpen());
  popup.closeOnFocusLoss = true;
  EXPECT_EQ(hosttest::LoseFocus(popup), 0);
  EXPECT_FALSE(popup.IsOpen());
  // The flag survives reopening.
  popup.Open(DLG_TYPE::ASYNC_POPUP, 1);
  hosttest::LoseFocus(popup);
  EXPECT_FALSE(popup.IsOpen());
}

TEST_F(SmallDialogsTest, InfoDialogShowsTextAndOptionalOk) {
  OstrelInfoDialog dialog(String("Line one\nLine two"), String("Report"), false);
  dialog.Open(DLG_TYPE::ASYNC_POPUP, 1037829, -1, -1, 300, 70);
  EXPECT_EQ(hosttest::DialogTitle(dialog), "Report");
  EXPECT_EQ(hosttest::DialogGadget(dialog, 101)->value.GetString().GetUtf8(), "Line one\nLine two");
  EXPECT_EQ(hosttest::DialogGadget(dialog, 101)->style, 272);
  EXPECT_FALSE(hosttest::DialogGadget(dialog, 102)->visible);
  // The setters only store their values. The gadget keeps the old text until Refresh copies the
  // stored state into the open window.
  dialog.SetText(String("Changed"));
  dialog.SetOkVisible(true);
  EXPECT_EQ(hosttest::DialogGadget(dialog, 101)->value.GetString().GetUtf8(), "Line one\nLine two");
  dialog.Refresh();
  EXPECT_EQ(hosttest::DialogGadget(dialog, 101)->value.GetString().GetUtf8(), "Changed");
  EXPECT_TRUE(hosttest::DialogGadget(dialog, 102)->visible);
  // Showing the OK button changes the layout, so Refresh has the enclosing group laid out again,
  // once for both changes.
  EXPECT_EQ(hosttest::DialogGadget(dialog, 100)->relayouts, 1);
  hosttest::PressButton(dialog, 102);
  EXPECT_FALSE(dialog.IsOpen());

  OstrelInfoDialog plain;
  plain.Open(DLG_TYPE::MODAL, 1037829);
  EXPECT_EQ(hosttest::DialogTitle(plain), "Info");
}

TEST_F(SmallDialogsTest, TextInputAcceptsWithOkOrEnterAndCancelKeepsTheText) {
  {
    OstrelTextInputDialog dialog(String("Name"), String("Preset"), String("New Preset"));
    hosttest::ScriptModalSession([](GeDialog& open) {
      EXPECT_EQ(hosttest::DialogGadget(open, 200)->value.GetString().GetUtf8(), "Name");
      EXPECT_EQ(hosttest::DialogGadget(open, 201)->value.GetString().GetUtf8(), "Preset");
      // An edit arrives with each change of the text. It accepts the dialog only if Enter is down
      // at that moment, so this one leaves it open.
      hosttest::EditText(open, 201, String("Pres"));  // typing without Enter
      EXPECT_TRUE(open.IsOpen());
      // The key must be down before the edit is sent, because the dialog checks the key state
      // while handling it.
      hosttest::SetKeyState(KEY_ENTER, 1);
      hosttest::EditText(open, 201, String("Preset 2"));
    });
    dialog.Open(DLG_TYPE::MODAL, 1038826, -1, -1, 300, 20);
    // The key state belongs to the host and outlives the dialog. Left down, it would make the edit
    // in the next block count as accepted.
    hosttest::SetKeyState(KEY_ENTER, 0);
    EXPECT_TRUE(dialog.GetResult());
    EXPECT_EQ(dialog.GetText().GetUtf8(), "Preset 2");
  }
  {
    OstrelTextInputDialog dialog(String("Name"), String("Preset"), String("New Preset"));
    hosttest::ScriptModalSession([](GeDialog& open) {
      hosttest::EditText(open, 201, String("Other"));
      hosttest::PressButton(open, 301);
    });
    dialog.Open(DLG_TYPE::MODAL, 1038826);
    EXPECT_FALSE(dialog.GetResult());
    // The edited "Other" is discarded: after Cancel, GetText still gives the text passed to the
    // constructor.
    EXPECT_EQ(dialog.GetText().GetUtf8(), "Preset");
  }
  {
    OstrelTextInputDialog dialog(String("Name"), String("Preset"), String("New Preset"));
    // The close box counts as Cancel, so the result stays false.
    hosttest::ScriptModalSession([](GeDialog& open) { hosttest::ClickCloseBox(open); });
    dialog.Open(DLG_TYPE::MODAL, 1038826);
    EXPECT_FALSE(dialog.GetResult());
  }
}

TEST_F(SmallDialogsTest, ColorSpaceDialogAnswersTheChoosersShown) {
  {
    // The constructor's state: only the renderer colour-space chooser.
    OstrelColorSpaceDialog dialog(String("Texture Color Space"));
    hosttest::ScriptModalSession([](GeDialog& open) {
      // The group holds just a label and its chooser; the profile and host choosers are absent
      // until they are enabled.
      EXPECT_EQ(hosttest::DialogChildren(open, 101), (std::vector<Int32>{200, 201}));
      EXPECT_EQ(hosttest::DialogGadget(open, 200)->value.GetString().GetUtf8(), "Color Space");
      EXPECT_EQ(hosttest::DialogFocus(open), 101);
      auto* chooser = static_cast<iOstrelColorSpaceCustomGui*>(open.FindCustomGui(201, kColorSpaceCustomGuiId));
      ASSERT_NE(chooser, nullptr);
      EXPECT_EQ(chooser->id, kColorSpaceAutoId);
      // The click opens the popup menu and takes its answer at once, so the answer has to be
      // scripted beforehand.
      hosttest::ScriptPopupAnswer(kColorSpaceRawId);
      EXPECT_EQ(hosttest::ClickCustomGui(open, 201), 1);
      EXPECT_EQ(chooser->name, "raw");
      hosttest::PressButton(open, 300);
    });
    dialog.Open(DLG_TYPE::MODAL, 1055042, -1, -1, 500, 100);
    EXPECT_TRUE(dialog.GetResult());
    EXPECT_EQ(dialog.GetColorSpace(), kColorSpaceRawId);
  }
  {
    OstrelColorSpaceDialog dialog(String("Texture Color Space"));
    // Each chooser is enabled before Open, with its label and the value it starts from.
    dialog.EnableColorSpace(String("Renderer"), kColorSpaceSrgbId);
    dialog.EnableProfile(String("Profile"), 2);
    dialog.EnableHostColorSpace(String("Host"), 10000);
    hosttest::ScriptModalSession([](GeDialog& open) {
      auto* chooser = static_cast<iOstrelColorSpaceCustomGui*>(open.FindCustomGui(201, kColorSpaceCustomGuiId));
      EXPECT_EQ(chooser->id, kColorSpaceSrgbId);
      const auto profile = hosttest::DialogGadget(open, 203);
      // The count is asserted before the entries are indexed, so a short list ends the script
      // instead of reading past its end.
      ASSERT_EQ(profile->entries.size(), 3u);
      EXPECT_EQ(profile->entries[0].second, "Embedded (Default)");
      EXPECT_EQ(profile->value.GetInt32(), 2);
      // Automatic and the empty entry come first, whatever the document offers.
      const auto host = hosttest::DialogGadget(open, 205);
      ASSERT_GE(host->entries.size(), 2u);
      EXPECT_EQ(host->entries[0], (std::pair<Int32, std::string>{10000, "Automatic (default)"}));
      EXPECT_EQ(host->entries[1], (std::pair<Int32, std::string>{0, ""}));
      // The profile and the colour space are both changed before Cancel, so the checks after Open
      // can tell initial values from edited ones: profile 2, not 1, and sRGB, not raw.
      hosttest::PickValue(open, 203, GeData(Int32(1)));
      hosttest::ScriptPopupAnswer(kColorSpaceRawId);
      hosttest::ClickCustomGui(open, 201);
      hosttest::PressButton(open, 301);
    });
    dialog.Open(DLG_TYPE::MODAL, 1055042);
    EXPECT_FALSE(dialog.GetResult());
    EXPECT_EQ(dialog.GetColorSpace(), kColorSpaceSrgbId);  // Cancel keeps the initial values
    EXPECT_EQ(dialog.GetProfile(), 2);
  }
}

TEST_F(SmallDialogsTest, InsertTextAtCursor) {
  struct Case {
    Int32 cursor;
    const char* expected;
  };
  // A cursor of -1 appends the text. Position 5 in "frame_" lies just before the underscore, which
  // gives "frame", "$camera" and then "_".
  for (const Case& c : {Case{-1, "frame_$camera"}, Case{0, "$cameraframe_"}, Case{5, "frame$camera_"}}) {
    OstrelTextInputDialog dialog(String("Name"), String("frame_"), String("Snapshot"));
    dialog.Open(DLG_TYPE::ASYNC, 1);
    hosttest::SetCursorPosition(dialog, 201, c.cursor);
    InsertTextAtCursor(dialog, 201, "$camera");
    String text;
    dialog.GetString(201, text);
    EXPECT_EQ(text.GetUtf8(), c.expected) << c.cursor;
    dialog.Close();
  }
}

TEST_F(SmallDialogsTest, SectionBarsStartOpenOrFolded) {
  CountingDialog dialog;
  dialog.Open(DLG_TYPE::ASYNC, 1);
  // With both flags false the bar starts open, which shows as its tab 0 being selected. With both
  // true it starts folded and is marked as a subgroup.
  QuickTabCustomGui* open = AddSectionBar(dialog, 500, String("Output"), false, false);
  QuickTabCustomGui* folded = AddSectionBar(dialog, 501, String("Advanced"), true, true);
  // Stops the test if either bar is missing, since both pointers are dereferenced next.
  ASSERT_TRUE(open && folded);
  EXPECT_TRUE(open->IsSelected(0));
  EXPECT_FALSE(folded->IsSelected(0));
  const auto record = hosttest::DialogGadget(dialog, 501);
  EXPECT_EQ(record->settings.GetString(QUICKTAB_BARTITLE).GetUtf8(), "Advanced");
  EXPECT_TRUE(record->settings.GetBool(QUICKTAB_BARSUBGROUP));
  EXPECT_EQ(record->flags, 57);
  EXPECT_EQ(record->relayouts, 1);
  dialog.Close();
}

}  // namespace

namespace {

// Lists the entry ids in menu order, so tests can check positions. A separator appears as id 0.
std::vector<Int32> MenuIds(const BaseContainer& menu) {
  std::vector<Int32> ids;
  for (Int i = 0; i < menu.GetCount(); ++i) ids.push_back(menu.GetIndexId(i));
  return ids;
}

TEST_F(SmallDialogsTest, ColorSpaceChooserMenuAndValues) {
  iOstrelColorSpaceCustomGui plain(BaseContainer(), nullptr, 0);
  EXPECT_EQ(plain.id, kColorSpaceAutoId);  // a fresh chooser: "auto" with an empty name
  EXPECT_EQ(plain.name, "");
  // BuildMenu is called directly, so the entries can be checked without opening a popup.
  const std::vector<Int32> ids = MenuIds(plain.BuildMenu());
  ASSERT_GE(ids.size(), 4u);
  EXPECT_EQ(ids[0], kColorSpaceAutoId);
  EXPECT_EQ(ids[1], 0);  // separator
  EXPECT_NE(std::find(ids.begin(), ids.end(), kColorSpaceRawId), ids.end());

  BaseContainer hidden;
  // Hides the keyword entries and turns on the view default, which then leads the menu, followed
  // by a separator and at least one further entry.
  for (Int32 flag : {COLORSPACE_HIDE_AUTO, COLORSPACE_HIDE_RAW, COLORSPACE_HIDE_SRGB, COLORSPACE_HIDE_LINEAR_SRGB,
                     COLORSPACE_HIDE_LINEAR, COLORSPACE_SHOW_VIEW_DEFAULT})
    hidden.SetBool(flag, true);
  iOstrelColorSpaceCustomGui spacesOnly(hidden, nullptr, 0);
  const std::vector<Int32> only = MenuIds(spacesOnly.BuildMenu());
  ASSERT_GE(only.size(), 3u);
  EXPECT_EQ(only[0], kColorSpaceViewDefaultId);
  EXPECT_EQ(only[1], 0);
  for (Int32 keyword : {kColorSpaceAutoId, kColorSpaceRawId, kColorSpaceSrgbId, kColorSpaceLinearSrgbId})
    EXPECT_EQ(std::find(only.begin(), only.end(), keyword), only.end()) << keyword;

  // Values: a name sets its id, an id its name, anything else changes nothing.
  plain.SetData(GeData(String("raw")));
  EXPECT_EQ(plain.id, kColorSpaceRawId);
  plain.SetData(GeData(kColorSpaceSrgbId));
  EXPECT_EQ(plain.name, "sRGB");
  plain.SetData(GeData(Float(1.5)));
  EXPECT_EQ(plain.id, kColorSpaceSrgbId);
  // GetData hands back the id, even though SetData also accepts a name.
  EXPECT_EQ(plain.GetData().GetInt32(), kColorSpaceSrgbId);
  hosttest::ScriptPopupAnswer(0);  // a dismissed menu changes nothing
  BaseContainer result;
  // The interaction is reported as handled, with 1, even when the user picks nothing.
  EXPECT_EQ(plain.Message(BaseContainer(BFM_INTERACTSTART), result), 1);
  EXPECT_EQ(plain.id, kColorSpaceSrgbId);
}

}  // namespace

}  // namespace small_dialogs_test
