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
  EXPECT_EQ(hosttest::DialogGadget(window, GridId(4, kColumnIntensity))->kind, "number");
  hosttest::ToggleTreeRow(Tree(), RowOf("alpha"));
  EXPECT_FALSE(hosttest::DialogGadget(window, GridId(4, kColumnIntensity)));
  EXPECT_EQ(hosttest::DialogGadget(window, GridId(3, kColumnIntensity))->kind, "number");
  hosttest::PickValue(window, GridId(3, kColumnIntensity), GeData(Float(5)));
  EXPECT_EQ(doc->SearchObject(String("b"))->GetDataInstance()->GetFloat(ParamIdHash("point_light.intensity")), 5);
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
  EXPECT_EQ(hosttest::DialogGadget(window, GridId(RowOf("first"), kColumnCamera))->settings.GetInt32(HostFourCC("ico1")),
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
  EXPECT_EQ(Rows(), (std::vector<std::string>{"default (no group assigned)", "fill", "rim", "  a"}));
}

}  // namespace

}  // namespace light_manager_window_test
