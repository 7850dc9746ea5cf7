// The preset dialog: its layout per mode, choosing by a click in the shown grid, confirming a
// typed name, and the thumbnail grids' drawing, hit testing and relayout requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "c4d.h"
#include "c4d_basematerial.h"
#include "c4d_gui_text.h"
#include "host_testing.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "host_testing_gui.h"
#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "plugin/presets/OstrelPresetDialog.h"
#include "plugin/presets/OstrelPresetGui.h"
#include "support/MouseClick.h"
#include "support/PresetLibrary.h"

namespace preset_dialog_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using namespace PresetDialogIds;
using Kind = hosttest::UserAreaDrawCall::Kind;

// A preset that needs no asset: a name, a key and where it comes from.
class FakePreset : public OstrelPreset {
public:
  FakePreset(const char* name, Int32 presetKey, bool isBuiltIn) : name_(name) {
    key = presetKey;
    builtIn = isBuiltIn;
  }
  String GetName() const override { return String(name_.c_str()); }
  String GetIdentifier() const override { return String(("asset:///" + name_).c_str()); }
  Bool IsMaterialAsset() const override { return true; }
  BaseMaterial* CreateMaterial(Bool) const override { return nullptr; }
  BaseObject* LoadObject() const override { return nullptr; }
  BaseBitmap* GetPreview() const override { return nullptr; }

private:
  std::string name_;
};

BaseContainer CursorAt(Int32 x, Int32 y) {
  BaseContainer msg(HostFourCC("cinf"));
  msg.SetInt32(3, x);
  msg.SetInt32(4, y);
  return msg;
}

std::vector<hosttest::UserAreaDrawCall> Texts(const GeUserArea& area) {
  std::vector<hosttest::UserAreaDrawCall> texts;
  for (const auto& call : hosttest::UserAreaDrawCalls(area))
    if (call.kind == Kind::Text) texts.push_back(call);
  return texts;
}

class PresetDialogTest : public testing::Test {
protected:
  void SetUp() override {
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
  }
  void TearDown() override {
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
    HostTestResetDocuments();
  }

  bool SaveUserPreset(const char* name, const Vector& colour) {
    BaseMaterial* material = testsupport::ColourMaterial(name, colour);
    const bool saved = manager->SavePreset(material, String((std::string("Materials/") + name).c_str()));
    BaseMaterial::Free(material);
    return saved;
  }

  // Shows a tab with its grid laid out at a size (cells of 104 x 117 pixels).
  static void ShowGrid(GeDialog& open, Int32 page, Int32 scroll, Int32 area, Int32 width, Int32 height) {
    hosttest::PickValue(open, kTabs, GeData(page));
    hosttest::SetGadgetSize(open, scroll, width, height);
    hosttest::LayoutUserArea(*hosttest::DialogUserArea(open, area), width, height);
  }

  testsupport::ScopedHostRoot root;
  OstrelAssetBrowserPresetManager* manager = GetPresetManager();
};

TEST_F(PresetDialogTest, EachModeShowsItsTabsAndTitle) {
  struct Case {
    Int32 mode;
    const char* title;
    std::vector<Int32> pages;
    bool saveRow;
  };
  const Case cases[] = {
      {kPresetDialogLoad, "Load preset", {kAllPage, kBuiltInPage, kUserPage}, false},
      {kPresetDialogSave, "Save preset", {kUserPage}, true},
      {kPresetDialogDelete, "Delete preset", {kUserPage}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    OstrelPresetDialog dialog;
    hosttest::ScriptModalSession([&](GeDialog& open) {
      EXPECT_EQ(hosttest::DialogTitle(open), c.title);
      EXPECT_EQ(hosttest::DialogChildren(open, kTabs), c.pages);
      EXPECT_EQ(hosttest::DialogGadget(open, kSaveRow).has_value(), c.saveRow);
      EXPECT_EQ(hosttest::DialogChildren(open, kBottomRow), (std::vector<Int32>{kSpacer, kCloseButton}));
      EXPECT_EQ(hosttest::DialogLastOpen(open).pluginId, kPresetDialogPluginId);
      EXPECT_EQ(hosttest::DialogLastOpen(open).type, DLG_TYPE::MODAL_RESIZEABLE);
      hosttest::PressButton(open, kCloseButton);
    });
    dialog.OpenForMaterials(manager, c.mode);
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_TRUE(dialog.GetSelectedPresetId().IsEmpty());
    EXPECT_TRUE(dialog.GetEnteredName().IsEmpty());
  }
  // An unknown shader type opens nothing.
  OstrelPresetDialog dialog;
  bool opened = false;
  hosttest::ScriptModalSession([&](GeDialog&) { opened = true; });
  dialog.OpenForShader(manager, 12345, kPresetDialogLoad);
  EXPECT_FALSE(opened);
  EXPECT_TRUE(dialog.GetPresetPath().IsEmpty());
  hosttest::ResetDialogs();
}

// A click chooses the preset under it in the shown tab; empty spots, the part right of the last
// column and the part outside the visible rectangle choose nothing and keep the dialog open.
TEST_F(PresetDialogTest, AClickOnACellChoosesItsPresetAndCloses) {
  ASSERT_TRUE(SaveUserPreset("Chalk", Vector(1, 1, 1)));
  ASSERT_TRUE(SaveUserPreset("Brick", Vector(1, 0, 0)));
  ASSERT_TRUE(SaveUserPreset("Coal", Vector(0, 0, 0)));
  OstrelPresetDialog dialog;
  hosttest::ScriptModalSession([&](GeDialog& open) {
    ShowGrid(open, kUserPage, kUserScroll, kUserArea, 250, 150);  // two columns, one visible row
    BaseContainer result;
    for (const auto& [x, y] : std::vector<std::pair<Int32, Int32>>{{220, 10}, {10, 200}, {-5, 10}}) {
      EXPECT_EQ(open.Message(testsupport::MouseClick(x, y), result), 1);
      EXPECT_TRUE(open.IsOpen()) << x << "," << y;
    }
    open.Message(testsupport::MouseClick(150, 60), result);  // row 0, column 1: the second by name
  });
  dialog.OpenForMaterials(manager, kPresetDialogLoad);
  EXPECT_EQ(dialog.GetEnteredName().GetUtf8(), "Chalk");
  ASSERT_FALSE(dialog.GetSelectedPresetId().IsEmpty());
  EXPECT_EQ(dialog.GetPresets().FindUserPresetByName(String("Chalk"))->GetIdentifier(), dialog.GetSelectedPresetId());
  EXPECT_EQ(dialog.GetPresetPath().GetUtf8(), "Chalk") << "material presets have no category";
}

// Save mode: a new name closes with that name; an empty one is refused with a message; the
// name of an existing user preset asks first and, on yes, hands back the old identifier
// without deleting anything, so the caller's failed save still finds the old preset.
TEST_F(PresetDialogTest, ConfirmingANameAsksBeforeReplacingAndDeletesNothing) {
  ASSERT_TRUE(SaveUserPreset("Warm", Vector(1, 0.5, 0)));
  {
    OstrelPresetDialog dialog;
    hosttest::ScriptModalSession([&](GeDialog& open) {
      hosttest::PressButton(open, kSaveButton);
      EXPECT_TRUE(open.IsOpen());
      hosttest::ScriptDialogAnswer(GEMB_R_NO);
      hosttest::EditText(open, kNameField, String("Warm"));
      hosttest::PressButton(open, kSaveButton);
      EXPECT_TRUE(open.IsOpen()) << "a declined overwrite keeps the dialog open";
      hosttest::ScriptDialogAnswer(GEMB_R_YES);
      hosttest::SetKeyState(KEY_ENTER, 1);
      hosttest::EditText(open, kNameField, String("Warm"));
      hosttest::SetKeyState(KEY_ENTER, 0);
    });
    dialog.OpenForMaterials(manager, kPresetDialogSave);
    const auto dialogs = hosttest::Dialogs();
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[0].text, "Please set the name of the preset or select an existing preset to overwrite");
    EXPECT_EQ(dialogs[1].text, "The preset 'Warm' already exists.\n\nDo you want to overwrite it?");
    EXPECT_EQ(dialog.GetEnteredName().GetUtf8(), "Warm");
    const OstrelPreset* old = dialog.GetPresets().FindUserPresetByName(String("Warm"));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(dialog.GetSelectedPresetId(), old->GetIdentifier());
    std::unique_ptr<OstrelPreset> stillThere(manager->LoadPreset(old->GetIdentifier()));
    EXPECT_NE(stillThere, nullptr);
  }
  OstrelPresetDialog dialog;
  hosttest::ScriptModalSession([&](GeDialog& open) {
    hosttest::EditText(open, kNameField, String("metal/Brass"));
    hosttest::PressButton(open, kSaveButton);
  });
  dialog.OpenForMaterials(manager, kPresetDialogSave);
  EXPECT_EQ(dialog.GetEnteredName().GetUtf8(), "metal/Brass");
  EXPECT_TRUE(dialog.GetSelectedPresetId().IsEmpty());
}

TEST_F(PresetDialogTest, TheGridDrawsNamesShortenedAndMarkedAndTheHoveredCell) {
  FakePreset longName("Polished Aluminium", 11, true), user("Rust", 12, false);
  OstrelPresetGui grid;
  grid.Init();
  grid.SetPresets({&longName, &user});
  grid.SetThumbnailSize(100);
  grid.SetUserMark(true);
  grid.SetHoveredKey(12);
  hosttest::LayoutUserArea(grid, 300, 200);
  hosttest::RedrawUserArea(grid);
  const auto texts = Texts(grid);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "Polished Alu..");  // 14 characters of 7 pixels fit 100
  EXPECT_EQ(texts[0].pen, 1003);
  EXPECT_EQ(texts[1].text, "Rust (User)");
  EXPECT_EQ(texts[1].pen, 1157);
  EXPECT_EQ(texts[1].y, 2 + 100 + 2);
  EXPECT_EQ(texts[1].x + DrawGetTextWidth(grid, String("Rust (User)")) / 2, 104 + 2 + 50) << "centred under the thumbnail";
  Int32 r = 0, g = 0, b = 0, r2 = 0, g2 = 0, b2 = 0;
  hosttest::UserAreaPixel(grid, 104 + 50, 50, r, g, b);
  hosttest::UserAreaPixel(grid, 50, 50, r2, g2, b2);
  EXPECT_LT(r, r2) << "the hovered thumbnail is darkened";

  // A name too wide even for ".." with the mark stops at ".."; a grid narrower than a cell
  // still has one column to draw and hit.
  grid.SetThumbnailSize(40);
  EXPECT_EQ(grid.FitLabel(String("Polished"), String(" (User)")).GetUtf8(), "..");
  EXPECT_EQ(grid.FitLabel(String("Rust"), String()).GetUtf8(), "Rust");
  hosttest::LayoutUserArea(grid, 20, 200);
  hosttest::RedrawUserArea(grid);
  EXPECT_EQ(Texts(grid).size(), 2u);
  EXPECT_EQ(grid.HitTest(5, 5), 11);
  EXPECT_EQ(grid.HitTest(5, 5 + grid.CellHeight()), 12);

  OstrelPresetGui empty;
  empty.Init();
  hosttest::LayoutUserArea(empty, 300, 200);
  hosttest::RedrawUserArea(empty);
  const auto emptyTexts = Texts(empty);
  ASSERT_EQ(emptyTexts.size(), 1u);
  EXPECT_EQ(emptyTexts[0].text, "No presets are available");
  EXPECT_EQ(emptyTexts[0].x + DrawGetTextWidth(empty, String("No presets are available")) / 2, 150);
}

// Only a change of width asks the dialog for a relayout; hovering sets and clears the key.
TEST_F(PresetDialogTest, ResizesAndHoveringReachTheDialog) {
  ASSERT_TRUE(SaveUserPreset("Chalk", Vector(1, 1, 1)));
  OstrelPresetDialog dialog;
  hosttest::ScriptModalSession([&](GeDialog& open) {
    GeUserArea& area = *hosttest::DialogUserArea(open, kUserArea);
    const std::size_t before = hosttest::UserAreaParentMessages(area).size();
    ShowGrid(open, kUserPage, kUserScroll, kUserArea, 250, 150);
    hosttest::LayoutUserArea(area, 250, 400);
    const auto messages = hosttest::UserAreaParentMessages(area);
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_EQ(messages.back().GetId(), 9);
    EXPECT_EQ(messages.back().GetInt32(1000), 1024);
    const Int32 relayouts = hosttest::DialogGadget(open, kOuterGroup)->relayouts;
    BaseContainer result;
    open.Message(messages.back(), result);
    EXPECT_EQ(hosttest::DialogGadget(open, kOuterGroup)->relayouts, relayouts + 1);

    auto& grid = static_cast<OstrelPresetGui&>(area);
    open.Message(CursorAt(20, 20), result);
    EXPECT_NE(grid.GetHoveredKey(), 0);
    open.Message(CursorAt(200, 20), result);
    EXPECT_EQ(grid.GetHoveredKey(), 0);
    hosttest::PressButton(open, kCloseButton);
  });
  dialog.OpenForMaterials(manager, kPresetDialogDelete);
  EXPECT_TRUE(dialog.GetSelectedPresetId().IsEmpty());
}

}  // namespace

}  // namespace preset_dialog_test
