// The light manager window: its grid and the columns it shows, the camera switch, "Add
// Light...", keys and the command that opens it.
#include <gtest/gtest.h>

#include "plugin/aovs/LightManagerFixture.h"

namespace light_manager_window_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

Int32 GridId(Int32 row, Int32 column) { return 1000 + 20 * row + column; }

std::vector<std::string> Headers(const GeDialog& window) {
  std::vector<std::string> titles;
  for (Int32 id = 900; hosttest::DialogGadget(window, id); ++id) titles.push_back(hosttest::DialogGadget(window, id)->name);
  return titles;
}

Int32 PressKey(GeDialog& window, Int32 qualifier) {
  BaseContainer key(BFM_INPUT);
  key.SetInt32(BFM_INPUT_DEVICE, BFM_INPUT_KEYBOARD);
  key.SetInt32(BFM_INPUT_CHANNEL, 71);  // G
  key.SetInt32(BFM_INPUT_QUALIFIER, qualifier);
  BaseContainer result;
  return window.Message(key, result);
}

TEST_F(LightManagerTest, CommandOpensTheWindowWithTheDefaultColumns) {
  RendererLight("a");
  OstrelLightManagerDialog& window = Open();
  EXPECT_EQ(hosttest::DialogTitle(window), "Ostrel Light Manager");
  const hosttest::DialogOpenRecord open = hosttest::DialogLastOpen(window);
  EXPECT_EQ(open.type, DLG_TYPE::ASYNC);
  EXPECT_EQ(open.width, 1000);
  EXPECT_EQ(open.height, 500);
  EXPECT_EQ(Headers(window), (std::vector<std::string>{"", "Type", "Color", "Intensity", "Exposure", "Samples", "Render"}));
  EXPECT_EQ(hosttest::TreeViewHeaderText(Tree(), 0), "Name");
  // Row 1 (the light): every shown column at 1000 + 20 r + k, the hidden ones absent.
  for (Int32 column : {kColumnCamera, kColumnType, kColumnColor, kColumnIntensity, kColumnExposure, kColumnSamples,
                       kColumnMute, kColumnSolo})
    EXPECT_TRUE(hosttest::DialogGadget(window, GridId(1, column))) << column;
  EXPECT_FALSE(hosttest::DialogGadget(window, GridId(1, kColumnCastShadows)));
  EXPECT_EQ(hosttest::DialogMenuEntry(window, OstrelLightManagerDialog::kShowAttributesMenu)->text,
            "Show attributes...");
}

TEST_F(LightManagerTest, ChosenColumnsPersistAndKeepTheirIds) {
  RendererLight("a");
  OstrelLightManagerDialog& window = Open();
  // The user unticks "Type" and ticks "Cast shadows".
  hosttest::ScriptModalSession([](GeDialog& attributes) {
    EXPECT_EQ(hosttest::DialogTitle(attributes), "Attributes");
    hosttest::PickValue(attributes, 1001, GeData(false));
    hosttest::PickValue(attributes, 1006, GeData(true));
    hosttest::PressButton(attributes, 200);
  });
  hosttest::PressButton(window, OstrelLightManagerDialog::kShowAttributesMenu);
  EXPECT_EQ(Headers(window),
            (std::vector<std::string>{"", "Color", "Intensity", "Exposure", "Samples", "Cast shadows", "Render"}));
  EXPECT_FALSE(hosttest::DialogGadget(window, GridId(1, kColumnType)));
  EXPECT_EQ(hosttest::DialogGadget(window, GridId(1, kColumnCastShadows))->kind, "checkbox");
  EXPECT_TRUE(hosttest::DialogGadget(window, GridId(1, kColumnIntensity)));

  // Closed and opened again (settings survive in the plug-in settings).
  hosttest::ClickCloseBox(window);
  Open();
  EXPECT_EQ(Headers(*dialog),
            (std::vector<std::string>{"", "Color", "Intensity", "Exposure", "Samples", "Cast shadows", "Render"}));
}

TEST_F(LightManagerTest, ClosingAGroupMovesTheRowsBelowUp) {
  RendererLight("a", "alpha");
  RendererLight("b", "beta");
  OstrelLightManagerDialog& window = Open();
  // default, alpha, a, beta, b
  EXPECT_EQ(hosttest::DialogGadget(window, GridId(4, kColumnIntensity))->kind, "slider");
  hosttest::ToggleTreeRow(Tree(), RowOf("alpha"));
  EXPECT_FALSE(hosttest::DialogGadget(window, GridId(4, kColumnIntensity)));
  EXPECT_EQ(hosttest::DialogGadget(window, GridId(3, kColumnIntensity))->kind, "slider");
  hosttest::PickValue(window, GridId(3, kColumnIntensity), GeData(Float(5)));
  EXPECT_EQ(doc->SearchObject(String("b"))->GetDataInstance()->GetFloat(ParamIdHash("point_light.intensity")), 5);
}

// A slider spans the usual values; a typed value may go beyond, up to the attribute's limits.
TEST_F(LightManagerTest, SlidersSpanTheUsualValuesAndTypedOnesReachTheLimits) {
  RendererLight("a");
  OstrelLightManagerDialog& window = Open();
  struct Case {
    Int32 column;
    Float min, max, typedMin, typedMax;
  };
  const Case cases[] = {
      {kColumnIntensity, 0, 10, 0, 1e18},
      {kColumnExposure, -5, 5, -1e18, 1e18},
      {kColumnSamples, 0, 10, 0, 100},
  };
  for (const Case& c : cases) {
    const std::optional<hosttest::GadgetRecord> slider = hosttest::DialogGadget(window, GridId(1, c.column));
    ASSERT_TRUE(slider) << c.column;
    EXPECT_EQ(slider->kind, "slider") << c.column;
    EXPECT_EQ(slider->rangeMin, c.min) << c.column;
    EXPECT_EQ(slider->rangeMax, c.max) << c.column;
    EXPECT_EQ(slider->typedMin, c.typedMin) << c.column;
    EXPECT_EQ(slider->typedMax, c.typedMax) << c.column;
  }
  EXPECT_EQ(hosttest::DialogGadget(window, GridId(1, kColumnIntensity))->format, FORMAT_REAL);
}

// The tree and the grid scroll together: selecting a row that does not show scrolls it into
// view, to the bottom edge from above and to the top edge from below; a row that shows whole
// moves nothing.
TEST_F(LightManagerTest, SelectingARowOutOfViewScrollsItIn) {
  for (const char* name : {"a", "b", "c", "d", "e", "f"}) RendererLight(name);
  OstrelLightManagerDialog& window = Open();
  // Rows are 22 high; the tree starts 20 below the group's top, which shows 44 of it.
  hosttest::SetGadgetSize(window, OstrelLightManagerDialog::kScrollGroup, 400, 44);
  hosttest::SetGadgetOrigin(window, OstrelLightManagerDialog::kTreeGadget, 0, 20);
  const auto shown = [&] {
    Int32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    window.GetVisibleArea(OstrelLightManagerDialog::kScrollGroup, &x1, &y1, &x2, &y2);
    return std::vector<Int32>{y1, y2};
  };
  ASSERT_EQ(shown(), (std::vector<Int32>{0, 44}));
  hosttest::ClickTreeRow(Tree(), RowOf("f"), SELECTION_NEW);  // rows 6: 152 to 174
  EXPECT_EQ(shown(), (std::vector<Int32>{130, 174}));
  hosttest::ClickTreeRow(Tree(), RowOf("a"), SELECTION_NEW);  // row 1: 42 to 64
  EXPECT_EQ(shown(), (std::vector<Int32>{42, 86}));
  hosttest::ClickTreeRow(Tree(), RowOf("b"), SELECTION_NEW);  // row 2: 64 to 86, shown
  EXPECT_EQ(shown(), (std::vector<Int32>{42, 86}));
  // With a shown row among the selected ones, nothing moves either.
  hosttest::ClickTreeRow(Tree(), RowOf("f"), SELECTION_ADD);
  EXPECT_EQ(shown(), (std::vector<Int32>{42, 86}));
}

TEST_F(LightManagerTest, CameraButtonLooksThroughALightAndRestoresTheCamera) {
  BaseObject* camera = Insert(BaseObject::Alloc(Ocamera), "cam");
  BaseDraw* view = doc->GetActiveBaseDraw();
  view->SetSceneCamera(camera);
  RendererLight("first");
  RendererLight("second");
  OstrelLightManagerDialog& window = Open();
  hosttest::PressButton(window, GridId(RowOf("first"), kColumnCamera));
  EXPECT_EQ(view->GetSceneCamera(doc)->GetName().GetUtf8(), "first");
  hostapp::RunMainLoopStep();  // the host's answer to the refresh lays the grid out again
  EXPECT_EQ(hosttest::DialogGadget(window, GridId(RowOf("first"), kColumnCamera))->settings.GetInt32(DESC_BITMAPBUTTON_ICONID1),
            1040680);
  hosttest::PressButton(window, GridId(RowOf("second"), kColumnCamera));
  EXPECT_EQ(view->GetSceneCamera(doc)->GetName().GetUtf8(), "second");
  hosttest::PressButton(window, GridId(RowOf("second"), kColumnCamera));
  EXPECT_EQ(view->GetSceneCamera(doc), camera);
}

TEST_F(LightManagerTest, AddLightCreatesTheChosenLightInTheSelectedGroup) {
  RendererLight("k", "key");
  Sky("sky");
  OstrelLightManagerDialog& window = Open();
  hosttest::ClickTreeRow(Tree(), RowOf("key"), SELECTION_NEW);
  hosttest::ScriptPopupAnswer(ParamIdHash("spot_light"));
  hosttest::PressButton(window, OstrelLightManagerDialog::kAddLightButton);
  const BaseContainer menu = hosttest::Popups().back().menu;
  EXPECT_EQ(menu.GetString(kOstrelSkyObjectId).GetUtf8(), "Ostrel Sky&d&");
  EXPECT_FALSE(menu.GetString(ParamIdHash("quad_light")).IsEmpty());

  BaseObject* added = doc->GetActiveObject();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->GetType(), kOstrelLightObjectId);
  EXPECT_EQ(GroupOf(added), "key");
  std::vector<std::string> selected;
  for (const hosttest::TreeRow& row : hosttest::TreeViewRows(Tree()))
    if (row.selected) selected.push_back(row.name);
  EXPECT_EQ(selected, (std::vector<std::string>{added->GetName().GetUtf8()}));
}

TEST_F(LightManagerTest, GAddsAGroupAndAltGMovesTheSelectedLightsIntoANewOne) {
  BaseObject* light = RendererLight("a");
  OstrelLightManagerDialog& window = Open();
  AnswerNameDialog(std::string("fill"));
  PressKey(window, 0);
  EXPECT_EQ(StoredGroups(), (std::vector<std::string>{"default", "fill"}));

  hosttest::ClickTreeRow(Tree(), RowOf("a"), SELECTION_NEW);
  AnswerNameDialog(std::string("rim"));
  PressKey(window, QALT);
  EXPECT_EQ(GroupOf(light), "rim");
  hostapp::RunMainLoopStep();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"default (no group assigned)", "fill", "rim", "  a"}));
}

}  // namespace

}  // namespace light_manager_window_test
