// Save paths: the output name a value stands for under render settings, and the gadget
// that edits a value (the path row by mode, the token popup, the file selector, and the
// one action each change sends).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "c4d.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "host_testing_registry.h"
#include "plugin/customgui/OstrelSavePathCustomGui.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/util/ids/HashName.h"

namespace save_path_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Render settings: a frame range (frames at 1 fps), range mode, naming scheme, paths, stereo.
struct Settings {
  // The test table fills this struct by position, so the order of the fields matters: {0, 0, 1, 0,
  // "/rs/shot.tif"} means frames 0 to 0, range mode 1, scheme 0 and an image path. A new field
  // belongs at the end.
  Int32 start = 0, end = 0, rangeMode = 0, scheme = 0;
  const char* image = "";
  const char* networkImage = "";
  bool stereo = false;
  // Each entry is written even when it is empty, so a case without an image path sees an empty
  // file name and not a missing one. The multi-pass path is the same in each case, which makes a
  // mode that picks the wrong path easy to spot.
  BaseContainer Make() const {
    BaseContainer bc;
    bc.SetInt32(5016, rangeMode);
    // With a denominator of 1, the time in seconds equals the frame number.
    bc.SetTime(5017, BaseTime(start, 1));
    bc.SetTime(5018, BaseTime(end, 1));
    bc.SetInt32(5035, scheme);
    bc.SetFilename(5041, Filename(String(image)));
    bc.SetFilename(5206, Filename(String("/mp/passes.tif")));
    bc.SetFilename(900001, Filename(String(networkImage)));
    bc.SetBool(8000, stereo);
    return bc;
  }
};

TEST(ResolveSavePathTest, FormsTheOutputNameByMode) {
  struct Case {
    const char* what;
    Int32 mode;
    const char* path;
    const char* extension;
    // When false, a null pointer is passed and the settings of the row are ignored.
    bool withSettings;
    Settings settings;
    Int32 frame;
    const char* expected;
  };
  // In mode 0 the range 0 to 10 turns /out/beauty.png with "exr" into /out/beauty.####.exr: the
  // old extension goes, the frame pattern comes in and the new extension follows. The range 4 to 4
  // needs no pattern, and a name that already has one keeps it. In mode 1 the scheme shapes the
  // name: 6 gives beauty.####.exr, 1 gives beauty#### without an extension. In mode 2 with range
  // mode 1, frame 0 leaves the name bare while frame 5 adds the pattern. Frame -1 adds none in the
  // rows that use it.
  const Case cases[] = {
      {"own path, range of frames", 0, "/out/beauty.png", "exr", true, {0, 10}, 3, "/out/beauty.####.exr"},
      {"extension with its dot", 0, "/out/beauty.png", ".exr", true, {0, 10}, 3, "/out/beauty.####.exr"},
      {"no extension in the path", 0, "/out/beauty", "", true, {0, 10}, 3, "/out/beauty.####"},
      {"one frame", 0, "/out/beauty.png", "exr", true, {4, 4}, 4, "/out/beauty.exr"},
      {"a pattern already", 0, "/out/b_##.png", "", true, {0, 10}, 3, "/out/b_##.png"},
      {"range kept in current-frame mode", 0, "/out/beauty.png", "", true, {0, 90, 1}, 3, "/out/beauty.####.png"},
      {"no render settings", 0, "/out/$AOV/beauty.png", "exr", false, {}, 3, "/out/$AOV/beauty.exr"},
      {"naming scheme 6", 1, "/out/beauty.png", "exr", true, {0, 0, 0, 6}, 3, "/out/beauty.####.exr"},
      {"naming scheme 1", 1, "/out/beauty.png", "", true, {0, 0, 0, 1}, 3, "/out/beauty####"},
      {"scheme without frame", 1, "/out/beauty.png", "", true, {0, 0, 0, 3}, -1, "/out/beauty.png"},
      {"scheme ignores range mode", 1, "/out/beauty.png", "", true, {0, 0, 1, 0}, 0, "/out/beauty####.png"},
      {"image path", 2, "/own.png", "exr", true, {0, 0, 0, 0, "/rs/shot.tif"}, 5, "/rs/shot####.exr"},
      {"current frame 0", 2, "", "", true, {0, 0, 1, 0, "/rs/shot.tif"}, 0, "/rs/shot.tif"},
      {"current frame 5", 2, "", "", true, {0, 0, 1, 0, "/rs/shot.tif"}, 5, "/rs/shot####.tif"},
      {"network copy", 2, "", "", true, {0, 0, 0, 0, "", "/net/shot.tif"}, -1, "/net/shot.tif"},
      {"no image path at all", 2, "/own.png", "exr", true, {}, 5, ""},
      {"stereo", 2, "", "", true, {0, 0, 0, 6, "/rs/shot.tif", "", true}, 1, "/rs/$STREAM_shot.####.tif"},
      {"multi-pass path", 3, "", "", true, {0, 0, 0, 0, "/rs/shot.tif"}, -1, "/mp/passes.tif"},
      {"without render settings", 3, "/own.png", "", false, {}, 1, ""},
      {"unknown mode", 7, "/own.png", "exr", true, {0, 10}, 1, ""},
  };
  for (const Case& c : cases) {
    OstrelSavePathData value;
    value.mode = c.mode;
    value.path = Filename(String(c.path));
    // Kept as a named local because the call below receives its address.
    const BaseContainer settings = c.settings.Make();
    const Filename result = ResolveSavePath(value, c.withSettings ? &settings : nullptr, c.frame, c.extension);
    EXPECT_EQ(result.GetString().GetUtf8(), c.expected) << c.what;
  }
}

constexpr Int32 kGadget = 1200;

// Hosts one save-path gadget and records a copy of each value the gadget reports, so the tests can
// count the actions as well as read them.
class SavePathDialog : public GeDialog {
public:
  // The flag has to arrive with the constructor, because CreateLayout reads it while the dialog is
  // being opened.
  explicit SavePathDialog(bool tokens) : _tokens(tokens) {}
  Bool CreateLayout() override {
    BaseContainer settings;
    // The option travels in the container given to AddCustomGui, so it must be set before the
    // gadget is created.
    settings.SetBool(kSavePathShowTokens, _tokens);
    gadget = static_cast<iOstrelSavePathCustomGui*>(
        AddCustomGui(kGadget, kSavePathCustomGuiId, String(), BFH_SCALEFIT, 0, 0, settings));
    return gadget != nullptr;
  }
  Bool Command(Int32 id, const BaseContainer& msg) override {
    const GeData* value = msg.GetDataPointer(BFM_ACTION_VALUE);
    // The typed lookup yields null for another type, so an action with the wrong kind of value is
    // reported as a failure and not recorded.
    const auto* path = value ? value->GetCustomDataType<OstrelSavePathData>(kOstrelSavePathDataType) : nullptr;
    EXPECT_EQ(id, kGadget);
    if (path) actions.push_back(*path);
    else ADD_FAILURE() << "the action carries no save-path value";
    return true;
  }
  iOstrelSavePathCustomGui* gadget = nullptr;
  std::vector<OstrelSavePathData> actions;

private:
  bool _tokens;
};

class SavePathGadgetTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The reset must come before the registration, which it would otherwise wipe out. If the
    // registration fails, the ASSERT keeps gtest from running the test body.
    HostTestResetRegistry();
    hosttest::ResetLibrariesAndPreferences();
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
    ASSERT_TRUE(RegisterSavePathGui());
  }
  // The dialog is a local of the test body and is already destroyed when this runs. Clearing the
  // registry here keeps the gadget's registration from reaching later tests in the same process.
  void TearDown() override {
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
    HostTestResetRegistry();
    hosttest::ResetLibrariesAndPreferences();
  }
  // The path field exists in the layout or it does not, so its presence tells which layout the
  // gadget has built.
  static bool HasPathRow(const GeDialog& gadget) { return hosttest::DialogGadget(gadget, SAVEPATH_PATH).has_value(); }
  static GeData Value(Int32 mode, const char* path) {
    OstrelSavePathData value;
    value.mode = mode;
    value.path = Filename(String(path));
    return GeData(kOstrelSavePathDataType, value);
  }
};

TEST_F(SavePathGadgetTest, ThePathRowFollowsTheModeAndEveryChangeIsReportedOnce) {
  SavePathDialog dialog(false);
  ASSERT_TRUE(dialog.Open(DLG_TYPE::ASYNC, 1));
  iOstrelSavePathCustomGui& gadget = *dialog.gadget;
  // This is a copy of the gadget's state at this moment, so the later checks ask for the state
  // again.
  const auto combo = hosttest::DialogGadget(gadget, SAVEPATH_MODE);
  ASSERT_TRUE(combo);
  const std::vector<std::pair<Int32, std::string>> modes = {
      {0, "custom"},
      {1, "custom (Name based on render settings)"},
      {2, "render settings (regular)"},
      {3, "render settings (multipass)"}};
  EXPECT_EQ(combo->entries, modes);
  ASSERT_TRUE(hosttest::DialogGadget(gadget, SAVEPATH_ROW));
  // Without the token popup the row has two columns; the next test switches the popup on and finds
  // three.
  EXPECT_EQ(hosttest::DialogGadget(gadget, SAVEPATH_ROW)->columns, 2);
  EXPECT_FALSE(hosttest::DialogGadget(gadget, SAVEPATH_TOKENS));
  EXPECT_EQ(hosttest::DialogGadget(gadget, SAVEPATH_BROWSE)->name, "...");

  // A value handed in after the layout was built brings the row of its own mode.
  gadget.SetData(Value(3, "/kept/beauty.exr"));
  EXPECT_FALSE(HasPathRow(gadget));
  EXPECT_EQ(hosttest::DialogGadget(gadget, SAVEPATH_MODE)->value.GetInt32(), 3);
  // Setting a value from outside must stay silent: actions are for changes made by the user.
  EXPECT_TRUE(dialog.actions.empty());

  // Mode 3 had removed the path field but not the path itself, so going back to mode 0 shows
  // /kept/beauty.exr again.
  hosttest::PickValue(gadget, SAVEPATH_MODE, GeData(Int32(0)));
  ASSERT_TRUE(HasPathRow(gadget));
  EXPECT_EQ(hosttest::DialogGadget(gadget, SAVEPATH_PATH)->value.GetString().GetUtf8(), "/kept/beauty.exr");
  hosttest::EditText(gadget, SAVEPATH_PATH, String("/new/out.png"));
  // One action for the mode and one for the text. The first already carries the kept path, because
  // an action holds the whole value and not just the part that changed.
  ASSERT_EQ(dialog.actions.size(), 2u);
  EXPECT_EQ(dialog.actions[0].mode, 0);
  EXPECT_EQ(dialog.actions[0].path.GetString().GetUtf8(), "/kept/beauty.exr");
  EXPECT_EQ(dialog.actions[1].path.GetString().GetUtf8(), "/new/out.png");
  const GeData value = gadget.GetData();
  const auto* held = value.GetCustomDataType<OstrelSavePathData>(kOstrelSavePathDataType);
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(*held == dialog.actions[1]);

  // Another type changes nothing.
  gadget.SetData(GeData(String("/x")));
  EXPECT_EQ(gadget.GetPath().GetString().GetUtf8(), "/new/out.png");
}

TEST_F(SavePathGadgetTest, TokensGoInAtTheCursorCharacter) {
  SavePathDialog dialog(true);
  ASSERT_TRUE(dialog.Open(DLG_TYPE::ASYNC, 1));
  iOstrelSavePathCustomGui& gadget = *dialog.gadget;
  EXPECT_EQ(hosttest::DialogGadget(gadget, SAVEPATH_ROW)->columns, 3);
  const auto popup = hosttest::DialogGadget(gadget, SAVEPATH_TOKENS);
  ASSERT_TRUE(popup);
  // The popup identifies its entries by the hash of the token name, cast to Int32, so the test
  // derives the id in the same way.
  const Int32 aov = static_cast<Int32>(HashName("AOV"));
  EXPECT_EQ(popup->popup.GetString(aov).GetUtf8(), "$AOV - AOV name (e.g. direct_diffuse)");
  EXPECT_EQ(popup->popup.GetString(static_cast<Int32>(HashName("STREAM"))).GetUtf8(),
            "$STREAM - Stereo camera stream (e.g. Stream Left)");

  struct Case {
    const char* text;
    Int32 cursor;
    const char* expected;
  };
  // Cursor 0 inserts in front, while -1 and 99 lie outside the six characters and both append. In
  // the last row the first letter takes two bytes, so cursor 1 must mean the place after it;
  // counted in bytes, the token would split the letter.
  const Case cases[] = {
      {"beauty", 0, "$AOVbeauty"},
      {"beauty", -1, "beauty$AOV"},
      {"beauty", 99, "beauty$AOV"},
      {"\xC3\xA9t\xC3\xA9", 1, "\xC3\xA9$AOVt\xC3\xA9"},  // counted in characters, not bytes
  };
  for (const Case& c : cases) {
    // Each case sets the text anew, since the previous one left its token in it, and places the
    // cursor afterwards so that it applies to this text.
    gadget.SetData(Value(0, c.text));
    hosttest::SetCursorPosition(gadget, SAVEPATH_PATH, c.cursor);
    hosttest::PickValue(gadget, SAVEPATH_TOKENS, GeData(aov));
    EXPECT_EQ(gadget.GetPath().GetString().GetUtf8(), c.expected) << c.text << " " << c.cursor;
  }
  // An id no token has changes nothing, yet still reports.
  const size_t before = dialog.actions.size();
  hosttest::PickValue(gadget, SAVEPATH_TOKENS, GeData(Int32(5)));
  EXPECT_EQ(dialog.actions.size(), before + 1);
  EXPECT_EQ(gadget.GetPath().GetString().GetUtf8(), "\xC3\xA9$AOVt\xC3\xA9");
}

TEST_F(SavePathGadgetTest, TheFileSelectorSetsThePathAndACancelKeepsIt) {
  SavePathDialog dialog(false);
  ASSERT_TRUE(dialog.Open(DLG_TYPE::ASYNC, 1));
  iOstrelSavePathCustomGui& gadget = *dialog.gadget;
  gadget.SetData(Value(1, "/old.exr"));
  // The answer has to be in place before the button is pressed, as the press opens the selector.
  hosttest::ScriptFileSelection(std::string("/chosen/frame.exr"));
  hosttest::PressButton(gadget, SAVEPATH_BROWSE);
  EXPECT_EQ(gadget.GetPath().GetString().GetUtf8(), "/chosen/frame.exr");
  // An empty answer plays the part of a cancelled selector.
  hosttest::ScriptFileSelection(std::nullopt);
  hosttest::PressButton(gadget, SAVEPATH_BROWSE);
  EXPECT_EQ(gadget.GetPath().GetString().GetUtf8(), "/chosen/frame.exr");
  // The cancel also sends an action, carrying the unchanged path, so a receiver cannot take an
  // action as proof of a change.
  ASSERT_EQ(dialog.actions.size(), 2u);
  EXPECT_EQ(dialog.actions[1].path.GetString().GetUtf8(), "/chosen/frame.exr");
  const auto selections = hosttest::FileSelections();
  ASSERT_EQ(selections.size(), 2u);
  EXPECT_EQ(selections[0].title, "Ostrel driver output");
  EXPECT_EQ(selections[0].mode, FILESELECT_SAVE);
  EXPECT_EQ(selections[0].type, FILESELECTTYPE_IMAGES);
}

}  // namespace

}  // namespace save_path_test
