// The IPR window's toolbar, menus, camera list, input, persisted settings, view operations
// and imager list, driven headlessly through the host's dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "c4d.h"
#include "host_testing.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "host_testing_gui.h"
#include "host_testing_registry.h"
#include "ox_testing.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/iprwindow/ImagerTreeView.h"
#include "plugin/iprwindow/IprImagerChain.h"
#include "plugin/iprwindow/IprWindowSettings.h"
#include "plugin/util/host/NodeUniqueId.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/videopost/OstrelRenderer.h"
#include "plugin/customgui/OstrelColorSpaceCustomGui.h"
#include "plugin/customgui/OstrelComboPopupCustomGui.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/display/IPRBuffer.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/documents/DocumentServices.h"
#include "support/ColorManagerFixture.h"
#include "support/CoreFixture.h"
#include "support/DocFixture.h"
#include "support/PresetLibrary.h"
#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxImagers.h"
#include "support/RendererElements.h"

namespace ipr_window_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

constexpr Int32 kWindowId = 1032195;

class IprWindowTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    ASSERT_TRUE(g_resource.Init());
    RegisterOstrelRenderer();
    renderer_elements::RegisterRendererElements();
    doc = BaseDocument::Alloc();
    InsertBaseDocument(doc);
    SetActiveDocument(doc);
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
    hosttest::ResetInputStates();
    RegisterIprWindowCommand();
    RegisterCustomDataTypesAndGuis();
    // The window keeps its settings among the plug-ins' settings: they start empty.
    hosttest::ResetPluginSettings();
    settings = GetPluginSettingsContainer(kWindowId);
    ASSERT_NE(settings, nullptr);
    settings->SetBool(1149, false);  // no auto start
    window = OstrelIprWindow::GetInstance();
  }
  void TearDown() override {
    if (window->IsOpen()) window->Close();
    OstrelIprWindow::DestroyInstance();
    IPRenderer* ipr = IPRenderer::GetInstance();
    ipr->Stop(false);
    ipr->SetRegion(IprRegion());
    ipr->SetIsolation(IprIsolationSettings());
    ipr->SetMotionBlur(false);
    ipr->SetAutoTx(true);
    RenderContext::GetSharedDisplayData()->ClearOutputs();
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
    hosttest::ResetInputStates();
    hosttest::ResetPluginSettings();
    KillDocument(doc);
    CoreTest::TearDown();
  }

  void Open() { ASSERT_TRUE(CallCommand(kWindowId)); }
  void Reopen() {
    window->Close();
    OstrelIprWindow::DestroyInstance();
    window = OstrelIprWindow::GetInstance();
    Open();
  }
  void Event(Int32 value) {
    BaseContainer event(kWindowId);
    event.SetInt64(BFM_CORE_PAR1, value);
    window->CoreMessage(kWindowId, event);
  }
  std::optional<hosttest::GadgetRecord> Gadget(Int32 id) const { return hosttest::DialogGadget(*window, id); }
  bool Visible(Int32 id) const { return Gadget(id) && Gadget(id)->visible; }
  bool Enabled(Int32 id) const { return Gadget(id) && Gadget(id)->enabled; }
  Float FloatOf(Int32 id) const {
    Float value = -1.0;
    window->GetFloat(id, value);
    return value;
  }
  // Every toolbar gadget 48 pixels wide, the toolbar `width` wide.
  void SizeToolbar(Int32 width) {
    for (const auto& item : window->toolbarItems)
      if (!item.IsSeparator()) hosttest::SetGadgetSize(*window, item.gadgetId, 48, 20);
    hosttest::SetGadgetSize(*window, 1176, width, 30);
    hosttest::SetGadgetSize(*window, 1190, 20, 20);
  }
  // A mouse or keyboard event at a dialog position.
  Int32 Input(Int32 device, Int32 channel, Int32 qualifier, bool doubleClick, Int32 x, Int32 y, Int32 value = 1) {
    BaseContainer msg(BFM_INPUT);
    msg.SetInt32(BFM_INPUT_DEVICE, device);
    msg.SetInt32(BFM_INPUT_CHANNEL, channel);
    msg.SetInt32(BFM_INPUT_QUALIFIER, qualifier);
    msg.SetBool(BFM_INPUT_DOUBLECLICK, doubleClick);
    msg.SetInt32(BFM_INPUT_X, x);
    msg.SetInt32(BFM_INPUT_Y, y);
    msg.SetInt32(BFM_INPUT_VALUE, value);
    BaseContainer result;
    return window->Message(msg, result);
  }

  BaseDocument* doc = nullptr;
  BaseContainer* settings = nullptr;
  OstrelIprWindow* window = nullptr;
};

// ---- toolbar -----------------------------------------------------------------------------------

TEST_F(IprWindowTest, ToolbarFlowsIntoRowsAndFollowsTheShowEntries) {
  Open();
  // Not laid out yet: one row, no expand arrow.
  ASSERT_EQ(window->toolbarRows.size(), 1u);
  EXPECT_FALSE(Gadget(1191).has_value());
  EXPECT_TRUE(Gadget(1001).has_value());
  EXPECT_EQ(Gadget(1001)->customGuiId, CUSTOMGUI_BITMAPBUTTON);
  EXPECT_FALSE(Visible(1002));  // the pause button is hidden by default

  // A narrow window: several rows and the arrow; collapsing shows only the first row.
  SizeToolbar(300);
  Event(1099);
  ASSERT_GT(window->toolbarRows.size(), 1u);
  EXPECT_TRUE(Gadget(1191).has_value());
  EXPECT_TRUE(Visible(2901));
  hosttest::PressButton(*window, 1191);
  EXPECT_FALSE(window->toolbarExpanded);
  EXPECT_FALSE(Visible(2901));
  EXPECT_TRUE(Visible(2900));
  EXPECT_FALSE(settings->GetBool(1191, true));
  hosttest::PressButton(*window, 1191);
  EXPECT_TRUE(Visible(2901));

  // Hiding items through the View menu: unchecked, stored, rows laid out again.
  const size_t rowsBefore = window->toolbarRows.size();
  for (Int32 command : {1094, 1095, 1084, 1088, 1097, 1089, 1090, 1091, 1106, 1160, 1040})
    hosttest::PressButton(*window, command);
  EXPECT_FALSE(Visible(1081));
  EXPECT_FALSE(hosttest::DialogMenuEntry(*window, 1094)->checked);
  EXPECT_FALSE(settings->GetBool(1094, true));
  EXPECT_LT(window->toolbarRows.size(), rowsBefore);
  // A wide window: one row again, no arrow.
  SizeToolbar(5000);
  Event(1099);
  EXPECT_EQ(window->toolbarRows.size(), 1u);
  EXPECT_FALSE(Gadget(1191).has_value());
}

TEST_F(IprWindowTest, ToolbarStateIconsAndTestRenderMode) {
  Open();
  auto icon = [this](Int32 id) {
    auto* button = static_cast<BitmapButtonCustomGui*>(window->FindCustomGui(id, CUSTOMGUI_BITMAPBUTTON));
    return button ? button->GetImage() : -1;
  };
  EXPECT_EQ(icon(1001), 1032352);
  EXPECT_EQ(icon(1012), 1034780);
  hosttest::PressButton(*window, 1012);  // region on
  EXPECT_EQ(icon(1012), 1034779);
  EXPECT_TRUE(IPRenderer::GetInstance()->GetRegion().on);
  hosttest::PressButton(*window, 1034);  // debug shading on
  EXPECT_EQ(icon(1034), 1037093);
  EXPECT_TRUE(window->debugShadingOn);
  // The size popup offers the lock and the presets.
  const BaseContainer popup = Gadget(1030)->popup;
  EXPECT_EQ(popup.GetString(1029), String("Lock ratio"));
  EXPECT_EQ(popup.GetContainer(900000).GetString(1), String("Presets"));

  window->testRenderMode = true;
  window->UpdateToolbar();
  for (Int32 id : {1027, 1034, 1103, 1012, 1035, 1136, 1082, 1042, 1102, 1079}) EXPECT_FALSE(Enabled(id)) << id;
  for (Int32 id : {1001, 1002, 1174, 1080, 1159, 1058, 1081, 1011, 1172})
    EXPECT_TRUE(id == 1002 || Enabled(id)) << id;  // pause follows the IPR's state
  // Resolution gadgets by mode.
  window->resolutionMode = kFixedResolution;
  window->UpdateToolbar();
  EXPECT_TRUE(Visible(1025));
  EXPECT_FALSE(Visible(1006));
  window->resolutionMode = kFitView;
  window->UpdateToolbar();
  EXPECT_TRUE(Visible(1169));
  EXPECT_FALSE(Enabled(1169));
  EXPECT_FALSE(Visible(1025));
}

// ---- settings ----------------------------------------------------------------------------------

TEST_F(IprWindowTest, ReopenedWindowHasEverySettingBack) {
  Open();
  hosttest::PickValue(*window, 1010, GeData(Float(2.5)));
  hosttest::PickValue(*window, 1163, GeData(Int32(1)));
  hosttest::PickValue(*window, 1025, GeData(Int32(1024)));
  hosttest::PressButton(*window, 1094);  // hide the AOV list
  hosttest::PressButton(*window, 1083);  // show the pause button
  hosttest::PressButton(*window, 1012);  // region on
  hosttest::PressButton(*window, 1035);  // motion blur on
  hosttest::PressButton(*window, 1018);  // into the viewport
  window->snapshotNamePattern = String("<camera>");
  window->SaveSettings();
  EXPECT_EQ(settings->GetInt32(1), kTamrikDataLevel);

  IPRenderer::GetInstance()->SetRegion(IprRegion());
  IPRenderer::GetInstance()->SetMotionBlur(false);
  Reopen();
  EXPECT_DOUBLE_EQ(FloatOf(1010), 2.5);
  Int32 width = 0;
  window->GetInt32(1025, width);
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(window->resolutionMode, kFixedResolution);
  EXPECT_FALSE(window->FindToolbarItem(1081).shown);
  EXPECT_FALSE(Visible(1081));
  EXPECT_TRUE(window->FindToolbarItem(1002).shown);
  EXPECT_FALSE(hosttest::DialogMenuEntry(*window, 1094)->checked);
  EXPECT_TRUE(IPRenderer::GetInstance()->GetRegion().on);
  EXPECT_TRUE(IPRenderer::GetInstance()->IsMotionBlurOn());
  EXPECT_TRUE(window->GetImageArea()->viewportMode);
  EXPECT_EQ(window->snapshotNamePattern, String("<camera>"));
  // The shared empty item answers shown and forgets writes.
  window->FindToolbarItem(4242).shown = false;
  EXPECT_TRUE(window->FindToolbarItem(4242).shown);
}

// A guide's slider may span more than the user may type, or the same.
TEST_F(IprWindowTest, GuideNumbersTakeTheirSliderRangeAndTheirTypedLimits) {
  Open();
  struct Case {
    Int32 id;
    Float sliderMin, sliderMax, typedMin, typedMax;
  };
  for (const Case& c : {Case{1233, 0, 1, 0, 1}, Case{1237, 0, 1, 0, 1}, Case{1241, 2, 100, 2, 20},
                        Case{1255, 1, 10, 1, 5}, Case{1268, 0, 10, 0, 2}}) {
    ASSERT_TRUE(Gadget(c.id)) << c.id;
    EXPECT_EQ(Gadget(c.id)->rangeMin, c.sliderMin) << c.id;
    EXPECT_EQ(Gadget(c.id)->rangeMax, c.sliderMax) << c.id;
    EXPECT_EQ(Gadget(c.id)->typedMin, c.typedMin) << c.id;
    EXPECT_EQ(Gadget(c.id)->typedMax, c.typedMax) << c.id;
  }
}

TEST_F(IprWindowTest, PercentFieldsShowTheirFractionsInPercent) {
  Open();
  for (Int32 id : {1006, 1167, 1010, 1047, 1048, 1049, 1233, 1237, 1268}) {
    ASSERT_TRUE(Gadget(id)) << id;
    EXPECT_EQ(Gadget(id)->format, FORMAT_PERCENT) << id;
  }
  for (Int32 id : {1050, 1051}) EXPECT_EQ(Gadget(id)->format, FORMAT_REAL) << id;
  // A zoom written by the window stays a percent field and is not limited to what the
  // user can type.
  window->SetZoomAt(-1, -1, 20.0f);
  EXPECT_FLOAT_EQ(window->GetImageArea()->GetZoom(), 20.0f);
  EXPECT_DOUBLE_EQ(FloatOf(1010), 20.0);
  EXPECT_EQ(Gadget(1010)->format, FORMAT_PERCENT);
}

TEST_F(IprWindowTest, OldSettingsAreMigratedOnOpening) {
  settings->SetInt32(1, 1000020);
  settings->SetBool(1035, false);  // meant "motion blur not off"
  settings->SetBool(1040, false);  // colour space list hidden
  settings->SetString(1041, String("ACES"));
  Open();
  EXPECT_TRUE(IPRenderer::GetInstance()->IsMotionBlurOn());
  String view;
  window->GetString(1041, view);
  EXPECT_EQ(view, String("view_default"));
  window->SaveSettings();
  EXPECT_EQ(settings->GetInt32(1), kTamrikDataLevel);
  EXPECT_TRUE(settings->GetBool(1035));
}

TEST_F(IprWindowTest, TheColourSpaceListShowsTheStoredViewTransform) {
  struct Case {
    Int32 version;
    const char* stored;
    const char* shown;
  };
  for (const Case& c : {Case{kTamrikDataLevel, "ACES sRGB", "ACES sRGB"}, Case{1000150, "auto", "view_default"}}) {
    settings->SetInt32(1, c.version);
    settings->SetString(1041, String(c.stored));
    Reopen();
    auto* chooser = static_cast<iOstrelColorSpaceCustomGui*>(window->FindCustomGui(1041, kColorSpaceCustomGuiId));
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->name, c.shown) << c.stored;
    String view;
    window->GetString(1041, view);
    EXPECT_EQ(view.GetUtf8(), c.shown) << c.stored;
  }
}

TEST_F(IprWindowTest, SplitGroupsStartWithTheirDefaultWeights) {
  settings->SetBool(1059, true);  // the sidebar, with the Post page's split group
  Open();
  struct Case {
    Int32 group;
    std::vector<Float> columns, rows;
  };
  for (const Case& c : {Case{1143, {100.0}, {30.0}}, Case{1201, {100.0}, {20.0, 60.0, 20.0}},
                        Case{1202, {20.0, 60.0, 20.0}, {100.0}}}) {
    BaseContainer weights;
    ASSERT_TRUE(window->GroupWeightsSave(c.group, weights)) << c.group;
    std::vector<Float> columns, rows;
    for (Int32 i = 0; i < weights.GetInt32(2000); ++i) columns.push_back(weights.GetFloat(2001 + i));
    for (Int32 i = 0; i < weights.GetInt32(3000); ++i) rows.push_back(weights.GetFloat(3001 + i));
    EXPECT_EQ(columns, c.columns) << c.group;
    EXPECT_EQ(rows, c.rows) << c.group;
  }
}

// ---- view operations and input -----------------------------------------------------------------

TEST_F(IprWindowTest, WheelZoomsInStepsAndDoubleClickTogglesTheFit) {
  Open();
  IPRImageArea* area = window->GetImageArea();
  area->SetImageSize(1000, 500);
  hosttest::SetGadgetSize(*window, 1004, 804, 604);
  Input(BFM_INPUT_MOUSE, BFM_INPUT_MOUSEWHEEL, 0, false, 10, 10, 1);
  EXPECT_NEAR(FloatOf(1010), 1.25, 1e-6);
  Input(BFM_INPUT_MOUSE, BFM_INPUT_MOUSEWHEEL, 0, false, 10, 10, -1);
  Input(BFM_INPUT_MOUSE, BFM_INPUT_MOUSEWHEEL, 0, false, 10, 10, -1);
  EXPECT_NEAR(FloatOf(1010), 0.9, 1e-6);
  EXPECT_NEAR(settings->GetFloat(1010), 0.9, 1e-6);
  // Double click: the fit (80 %), then back to the zoom before it.
  Input(BFM_INPUT_MOUSE, BFM_INPUT_MOUSELEFT, 0, true, 10, 10);
  EXPECT_NEAR(FloatOf(1010), 0.8, 1e-6);
  EXPECT_NEAR(area->GetZoom(), 0.8, 1e-6);
  EXPECT_NEAR(window->previousZoom, 0.9, 1e-6);
  Input(BFM_INPUT_MOUSE, BFM_INPUT_MOUSELEFT, 0, true, 10, 10);
  EXPECT_NEAR(FloatOf(1010), 0.9, 1e-6);
  EXPECT_FLOAT_EQ(window->previousZoom, -1.0f);
}

TEST_F(IprWindowTest, ZoomDragReachesTheZoomFieldAndTheRegionLabelSitsOverTheImageGroup) {
  Open();
  IPRImageArea* area = window->GetImageArea();
  area->SetImageSize(200, 100);
  hosttest::LayoutUserArea(*area, 200, 100);
  // Ctrl + right drag over the image: 150 pixels to the right add 15 %, in the field too, so
  // that the next start or save keeps the zoom the user sees.
  const float start = area->GetZoom();
  hosttest::ScriptInputStates(BFM_INPUT_MOUSE, BFM_INPUT_MOUSERIGHT, {{1, QCTRL, 250, 0}});
  BaseContainer press(BFM_INPUT);
  press.SetInt32(BFM_INPUT_DEVICE, BFM_INPUT_MOUSE);
  press.SetInt32(BFM_INPUT_CHANNEL, BFM_INPUT_MOUSERIGHT);
  press.SetInt32(BFM_INPUT_QUALIFIER, QCTRL);
  press.SetInt32(BFM_INPUT_X, 100);
  press.SetInt32(BFM_INPUT_Y, 10);
  EXPECT_TRUE(area->InputEvent(press));
  EXPECT_NEAR(area->GetZoom(), start + 0.15f, 1e-5);
  EXPECT_NEAR(FloatOf(1010), area->GetZoom(), 1e-6);

  // The size label of a hovered region: centred over the image group 1004, 8 pixels below its top.
  area->SetZoom(-1, -1, 1.0f);
  hosttest::SetGadgetSize(*window, 1004, 338, 200);
  hosttest::SetGadgetOrigin(*window, 1004, 0, 2);
  area->region = {true, 0.0f, 1.0f, 0.0f, 1.0f};
  area->regionHoverHandles = area->regionHoverLabel = true;
  hosttest::RedrawUserArea(*area, 0, 0, 199, 99);
  std::vector<hosttest::UserAreaDrawCall> texts;
  for (const auto& call : hosttest::UserAreaDrawCalls(*area))
    if (call.kind == hosttest::UserAreaDrawCall::Kind::Text) texts.push_back(call);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "0,0 - 199,99 | 200 x 100");
  EXPECT_EQ(texts[0].x, (338 - 138) / 2);
  EXPECT_EQ(texts[0].y, 2 + 8);
}

TEST_F(IprWindowTest, LeftDragPansUntilTheButtonIsUp) {
  Open();
  IPRImageArea* area = window->GetImageArea();
  area->SetImageSize(2000, 2000);
  hosttest::LayoutUserArea(*area, 400, 300);
  const float startX = area->GetOffsetX(), startY = area->GetOffsetY();
  hosttest::ScriptInputStates(BFM_INPUT_MOUSE, BFM_INPUT_MOUSELEFT, {{1, 0, 110, 105}, {1, 0, 130, 120}});
  Input(BFM_INPUT_MOUSE, BFM_INPUT_MOUSELEFT, 0, false, 100, 100);
  EXPECT_NE(area->GetOffsetX(), startX);
  EXPECT_NE(area->GetOffsetY(), startY);
}

TEST_F(IprWindowTest, RegionFitCentreAndCopy) {
  Open();
  IPRImageArea* area = window->GetImageArea();
  area->SetImageSize(1000, 1000);
  hosttest::SetGadgetSize(*window, 1004, 1000, 700);
  IPRenderer* ipr = IPRenderer::GetInstance();
  ipr->SetRegion({false, 0.2f, 0.5f, 0.2f, 0.3f});
  window->previousZoom = 0.5f;
  // Off: the fit switches the region on first; 300 x 100 pixels fill 70 % of 1000 at 233 %.
  window->FitToRegion();
  EXPECT_TRUE(ipr->GetRegion().on);
  EXPECT_TRUE(area->region.on);
  EXPECT_NEAR(FloatOf(1010), 2.33, 1e-5);
  EXPECT_FLOAT_EQ(window->previousZoom, -1.0f);
  // A region without size leaves the zoom.
  ipr->SetRegion({true, 0.4f, 0.4f, 0.4f, 0.4f});
  window->ApplyRegion();
  window->FitToRegion();
  EXPECT_NEAR(FloatOf(1010), 2.33, 1e-5);

  // Copy into the render settings as borders; their region switch stays.
  RenderData* renderData = doc->GetActiveRenderData();
  renderData->GetDataInstance()->SetFloat(RDATA_XRES, 1920.0);
  renderData->GetDataInstance()->SetFloat(RDATA_YRES, 1080.0);
  renderData->GetDataInstance()->SetBool(RDATA_RENDERREGION, false);
  ipr->SetRegion({true, 0.2f, 0.8f, 0.2f, 0.8f});
  window->ApplyRegion();
  window->Command(1020, BaseContainer());
  const BaseContainer* data = renderData->GetDataInstance();
  EXPECT_EQ(data->GetInt32(RDATA_RENDERREGION_LEFT), 384);
  EXPECT_EQ(data->GetInt32(RDATA_RENDERREGION_RIGHT), 384);
  EXPECT_EQ(data->GetInt32(RDATA_RENDERREGION_TOP), 216);
  EXPECT_EQ(data->GetInt32(RDATA_RENDERREGION_BOTTOM), 216);
  EXPECT_FALSE(data->GetBool(RDATA_RENDERREGION));
  // Not editable (a test render): nothing.
  area->DisableRegionEditing();
  renderData->GetDataInstance()->SetInt32(RDATA_RENDERREGION_LEFT, 1);
  window->Command(1020, BaseContainer());
  EXPECT_EQ(data->GetInt32(RDATA_RENDERREGION_LEFT), 1);
}

TEST_F(IprWindowTest, LockedRatioFollowsTheOtherField) {
  Open();
  window->SetInt32(1025, 300);
  window->SetInt32(1026, 200);
  window->lockRatio = true;
  window->aspectRatio = 1.5f;
  hosttest::PickValue(*window, 1026, GeData(Int32(333)));
  Int32 width = 0;
  window->GetInt32(1025, width);
  EXPECT_EQ(width, 499);
}

TEST_F(IprWindowTest, ViewportModeWhileStoppedSavesAndRedrawsOnly) {
  Open();
  hosttest::PressButton(*window, 1018);
  EXPECT_TRUE(window->GetImageArea()->viewportMode);
  EXPECT_TRUE(settings->GetBool(1018));
  EXPECT_TRUE(hosttest::DialogMenuEntry(*window, 1018)->checked);
  EXPECT_FALSE(Enabled(1022));  // the camera list follows the render view
  EXPECT_TRUE(IPRenderer::GetInstance()->IsStopped());
}

TEST_F(IprWindowTest, CopyImageToClipboardKeepsTheOwner) {
  Open();
  window->GetImageArea()->SetImageSize(64, 32);
  hosttest::PressButton(*window, 1172);
  Int32 owner = 0, width = 0, height = 0;
  hosttest::ClipboardBitmap(owner, width, height);
  EXPECT_EQ(owner, 200000244);
  EXPECT_EQ(width, 64);
  EXPECT_EQ(height, 32);
}

TEST_F(IprWindowTest, MaterialDropsNeedMaterialsAndAnObject) {
  Open();
  hosttest::SetGadgetSize(*window, OstrelIprWindow::kImageArea, 400, 300);
  AtomArray* dragged = AtomArray::Alloc();
  BaseObject* cube = BaseObject::Alloc(Ocube);
  dragged->Append(cube);  // not a material
  // Over the image, nothing usable: the refusing cursor; a drop then answers false.
  hosttest::DragOverDialog(*window, 10, 10, DRAGTYPE_ATOMARRAY, dragged, false);
  EXPECT_EQ(hosttest::DialogDragDestination(*window), MOUSE_FORBIDDEN);
  EXPECT_EQ(hosttest::DragOverDialog(*window, 10, 10, DRAGTYPE_ATOMARRAY, dragged, true), 0);
  // A lost drag answers false at once; outside the image the base decides.
  EXPECT_EQ(hosttest::DragOverDialog(*window, 10, 10, DRAGTYPE_ATOMARRAY, dragged, false, true), 0);
  EXPECT_EQ(hosttest::DialogDragDestination(*window), 0);
  hosttest::DragOverDialog(*window, 900, 900, DRAGTYPE_ATOMARRAY, dragged, false);
  EXPECT_EQ(hosttest::DialogDragDestination(*window), 0);
  AtomArray::Free(dragged);
  BaseObject::Free(cube);
}

TEST_F(IprWindowTest, KeysCopyAndStartStop) {
  Open();
  window->GetImageArea()->SetImageSize(8, 8);
  EXPECT_TRUE(Input(BFM_INPUT_KEYBOARD, 'C', QCTRL, false, 0, 0));
  Int32 owner = 0, width = 0, height = 0;
  hosttest::ClipboardBitmap(owner, width, height);
  EXPECT_EQ(owner, 200000244);
  EXPECT_FALSE(Input(BFM_INPUT_KEYBOARD, 'X', 0, false, 0, 0));
}

TEST_F(IprWindowTest, CursorReadoutFormatsThePixelUnderTheMouse) {
  Open();
  IPRImageArea* area = window->GetImageArea();
  area->SetImageSize(16, 16);
  hosttest::LayoutUserArea(*area, 100, 100);
  hosttest::SetGadgetSize(*window, 1004, 104, 104);
  area->SetZoom(-1, -1, 1.0f);
  area->SetOffsetX(0.0f);
  area->SetOffsetY(0.0f);
  window->SyncDisplayBuffers();
  IPRBuffer* rgba = area->FindBuffer("RGBA");
  ASSERT_NE(rgba, nullptr);
  ASSERT_NE(rgba->pixels.data, nullptr);
  auto* pixels = static_cast<float*>(rgba->pixels.data);
  for (Int32 i = 0; i < 16 * 16; ++i) {
    pixels[i * 4 + 0] = 0.5f;
    pixels[i * 4 + 1] = 0.25f;
    pixels[i * 4 + 2] = 0.125f;
    pixels[i * 4 + 3] = 1.0f;
  }
  rgba->hasData = true;
  // The cursor reads what the window shows: draw the image once, as the window does before
  // the mouse comes over it.
  hosttest::RedrawUserArea(*area, 0, 0, 99, 99);
  window->showPixelInfo = true;
  auto readout = [this](Int32 x, Int32 y) {
    BaseContainer msg(BFM_GETCURSORINFO);
    msg.SetInt32(3, x);
    msg.SetInt32(4, y);
    BaseContainer result;
    window->Message(msg, result);
    return std::string(window->pixelReadout);
  };
  const std::string plain = readout(8, 9);
  EXPECT_EQ(plain.rfind("Pixel 8,9: (R: 0.500 G: 0.250 B: 0.125 A: 1.000 - R: ", 0), 0u) << plain;
  hosttest::ScriptInputStates(BFM_INPUT_KEYBOARD, 0, {{0, QCTRL, 0, 0}});
  EXPECT_EQ(readout(8, 9).rfind("Pixel 8,9 [5x5]: (R: 0.500", 0), 0u) << readout(8, 9);
  hosttest::ResetInputStates();
  // Inside the view but off the image: empty; outside the view: the text stays.
  EXPECT_EQ(readout(50, 50), "");
  readout(8, 9);
  EXPECT_NE(readout(200, 200), "");
  // Locked: the readout no longer follows the mouse.
  window->pixelInfoLocked = true;
  EXPECT_EQ(readout(50, 50), readout(8, 9));
  window->pixelInfoLocked = false;
  // An RGB buffer has no alpha part.
  rgba->type = OX_TYPE_RGB;
  EXPECT_EQ(readout(8, 9).find("A: "), std::string::npos);
  rgba->type = OX_TYPE_RGBA;
}

// ---- display menus -----------------------------------------------------------------------------

TEST_F(IprWindowTest, DebugPopupChoosesAPresetAndCopiesItToTheRenderSettings) {
  testsupport::ScopedHostRoot root;
  ASSERT_TRUE(testsupport::InstallBuiltinDebugPresets(root, {{"Diffuse", Vector(1, 1, 1)}, {"Normals", Vector(0.5, 0.5, 1)}}));
  const Int32 normals = ParamIdHash("builtin/Normals");
  Open();
  hosttest::ScriptPopupAnswer(normals);
  window->ShowDebugMenu();
  EXPECT_TRUE(window->debugShadingOn);
  EXPECT_EQ(window->debugPresetId, normals);
  EXPECT_EQ(IPRenderer::GetInstance()->GetDebugShading().label, "Normals");
  // The empty user list's entry is enabled and shares 99000 with "Copy to render settings".
  const BaseContainer menu = hosttest::Popups().back().menu;
  const BaseContainer user = menu.GetContainer(kPresetMenuUser);
  EXPECT_EQ(user.GetString(kPresetMenuNoUserPreset), String("<no user shader available>"));
  EXPECT_EQ(menu.GetString(ParamIdHash("builtin/Diffuse")), String("Diffuse"));
  EXPECT_EQ(menu.GetString(normals), String("Normals"));
  window->ShowDebugMenu();  // dismissed; the chosen preset now carries the check mark
  EXPECT_EQ(hosttest::Popups().back().menu.GetString(normals), String("Normals&c&"));
  EXPECT_EQ(window->debugPresetId, normals);

  hosttest::ScriptPopupAnswer(kPresetMenuNoUserPreset);
  window->ShowDebugMenu();
  const BaseContainer* vp = GetVideoPostContainer(kRendererVideoPostId, doc, false);
  ASSERT_NE(vp, nullptr);
  EXPECT_TRUE(vp->GetBool(5101));
  EXPECT_EQ(vp->GetInt32(5104), normals);
  EXPECT_EQ(vp->GetString(5103), String("     Debug > Normals"));

  HostTestClearCommandCalls();
  hosttest::ScriptPopupAnswer(kPresetMenuAssetBrowser);
  window->ShowDebugMenu();
  EXPECT_EQ(HostTestCommandCalls(), (std::vector<std::pair<Int32, Int32>>{{1054225, 0}})) << "the asset browser opens";
  // A preset that is gone falls back to "builtin/Diffuse", else to none.
  window->debugPresetId = 7;
  EXPECT_EQ(window->GetDebugShadingMode().id, ParamIdHash("builtin/Diffuse"));
}

TEST_F(IprWindowTest, DisplayColourSpaceFollowsTheList) {
  Open();
  window->SetString(1041, String("ACES sRGB"));
  EXPECT_EQ(window->GetDisplayColorSpace(), String("ACES sRGB"));
  window->SetString(1041, String());
  EXPECT_EQ(window->GetDisplayColorSpace(), String("sRGB"));
  // "view_default" follows the scene: the renderer's display view, "sRGB" without one.
  window->SetString(1041, String("view_default"));
  BaseContainer* vp = GetVideoPostContainer(kRendererVideoPostId, doc, true);
  ASSERT_NE(vp, nullptr);
  vp->SetInt32(1107, EntryIds::kColorManagerOcio);
  vp->SetString(1109, String("Film (sRGB)"));
  EXPECT_EQ(window->GetDisplayColorSpace(), String("Film (sRGB)"));
  vp->SetString(1109, String());
  EXPECT_EQ(window->GetDisplayColorSpace(), String("sRGB"));
}

TEST_F(IprWindowTest, BuffersFollowTheShownAov) {
  Open();
  IPRImageArea* area = window->GetImageArea();
  area->SetImageSize(16, 16);
  window->SyncDisplayBuffers();
  std::vector<std::string> names;
  for (const auto& buffer : area->GetBuffers()) names.push_back(buffer->name);
  EXPECT_EQ(names, (std::vector<std::string>{"RGBA", "ID", "Z"}));
  EXPECT_EQ(area->GetCurrentBuffer()->name, "RGBA");
  IPRBuffer* rgba = area->GetCurrentBuffer();
  // "alpha" shows the RGBA buffer's alpha; nothing is reallocated.
  window->SetInt32(OstrelIprWindow::kAovSelector, IprAlphaAovId());
  window->SyncDisplayBuffers();
  EXPECT_TRUE(area->showAlpha);
  EXPECT_EQ(area->GetCurrentBuffer(), rgba);
  EXPECT_EQ(area->FindBuffer("alpha"), nullptr);
  // A picture of 2^28 pixels and more (past what 32 bits count in bytes; the host's bitmaps
  // refuse it, so the test holds no picture of that size) with the allocator refusing: sized
  // in 64 bits, refused cleanly, nothing wrapped into a small block.
  OxTestingRefuseNextAllocations(1000);
  area->SetImageSize(16385, 16385);
  OxTestingRefuseNextAllocations(0);
  EXPECT_EQ(rgba->pixels.data, nullptr);
  EXPECT_EQ(rgba->pixels.size, std::size_t(16385) * 16385 * rgba->PixelSize());
}

TEST_F(IprWindowTest, SnapshotNamesTheAovTheWindowShows) {
  Open();
  const auto other = std::find_if(window->aovModel.begin(), window->aovModel.end(), [](const auto& entry) {
    return entry.first != OstrelIprWindow::RgbaAovId() && entry.first != OstrelIprWindow::AlphaAovId();
  });
  ASSERT_NE(other, window->aovModel.end());
  const Int32 id = other->first;
  const std::string name = other->second.type;
  // A window opened on a stored AOV names it before anything is picked.
  settings->SetInt32(OstrelIprWindow::kAovSelector, id);
  Reopen();
  std::map<std::string, std::string> tokens;
  window->BuildSnapshotTokens(tokens);
  EXPECT_EQ(tokens["<aov>"], name);
  for (const auto& [shown, token] : {std::pair{OstrelIprWindow::AlphaAovId(), "alpha"},
                                     std::pair{OstrelIprWindow::RgbaAovId(), "beauty"}}) {
    window->SetInt32(OstrelIprWindow::kAovSelector, shown);
    window->BuildSnapshotTokens(tokens);
    EXPECT_EQ(tokens["<aov>"], token);
  }
}

// ---- camera list -------------------------------------------------------------------------------

TEST_F(IprWindowTest, CamerasGetStableNumbersAndStereoEyes) {
  BaseObject* a = BaseObject::Alloc(Ocamera);
  a->SetName(String("Cam A"));
  doc->InsertObject(a, nullptr, nullptr);
  BaseObject* b = BaseObject::Alloc(Ocamera);
  b->SetName(String("Cam B"));
  doc->InsertObject(b, nullptr, a);
  b->GetDataInstance()->SetInt32(kNodeUniqueIdKey, 200000);
  Open();
  const Int32 na = a->GetDataInstance()->GetInt32(kNodeUniqueIdKey);
  EXPECT_EQ(na, 200001);  // above the largest stored number
  auto entries = Gadget(1022)->entries;
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0], (std::pair<Int32, std::string>{0, "<active camera>"}));
  EXPECT_EQ(entries[1].first, 1);

  // A copy carries B's number: it gets a new one, B keeps its own.
  BaseObject* copy = static_cast<BaseObject*>(b->GetClone(0, nullptr));
  doc->InsertObject(copy, nullptr, b);
  window->RefreshCameraList();
  EXPECT_EQ(b->GetDataInstance()->GetInt32(kNodeUniqueIdKey), 200000);
  EXPECT_EQ(copy->GetDataInstance()->GetInt32(kNodeUniqueIdKey), 200002);

  // Choosing B, then renaming and deleting it.
  hosttest::PickValue(*window, 1022, GeData(Int32(200000)));
  EXPECT_EQ(window->GetSelectedCamera(), b);
  EXPECT_EQ(settings->GetInt32(1022), 200000);
  b->SetName(String("Cam B2"));
  window->CheckCameraList();
  Int32 value = 0;
  window->GetInt32(1022, value);
  EXPECT_EQ(value, 200000);
  b->Remove();
  BaseObject::Free(b);
  window->CheckCameraList();
  window->GetInt32(1022, value);
  EXPECT_EQ(value, 0);

  // Stereo: the eyes are listed and show the same camera with the image area on that eye.
  static_cast<CameraObject*>(a)->SetStereoMode(1);
  doc->GetActiveRenderData()->GetDataInstance()->SetBool(RDATA_STEREO, true);
  window->CheckCameraList();
  entries = Gadget(1022)->entries;
  const auto left = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.second == "Cam A [left]"; });
  ASSERT_NE(left, entries.end());
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const auto& e) { return e.second == "Cam A [right]"; }));
  hosttest::PickValue(*window, 1022, GeData(left->first));
  window->ApplyCameraSelection();
  EXPECT_EQ(window->GetSelectedCamera(), a);
  EXPECT_EQ(window->GetImageArea()->stereoMode.load(), 1);
}

// ---- imager list -------------------------------------------------------------------------------

class IprImagerListTest : public IprWindowTest {
 protected:
  void SetUp() override {
    IprWindowTest::SetUp();
    for (const char* name : {"a", "b", "c"}) {
      BaseVideoPost* imager = renderer_elements::AllocImager(name, "imager_exposure");
      doc->GetActiveRenderData()->InsertVideoPostLast(imager);
    }
    Open();
    window->ShowSidebarPage(OstrelIprWindow::kPostPage);
    ASSERT_NE(window->imagerTreeGadget, nullptr);
    Rebuild();
  }
  // The window lists the chain anew, as after any change of it.
  void Rebuild() {
    window->RebuildImagerList();
    root = window->imagerRoot;
    ASSERT_NE(root, nullptr);
  }
  std::string Names() const {
    std::string names;
    for (BaseVideoPost* imager : IprImagerChain(doc)) names += imager->GetName().GetUtf8();
    return names;
  }
  TreeViewCustomGui& Tree() { return *window->imagerTreeGadget; }

  std::shared_ptr<ImagerTreeItem> root;
};

TEST_F(IprImagerListTest, DragsReorderTheChain) {
  hosttest::ClickTreeRow(Tree(), 2, SELECTION_NEW);
  EXPECT_EQ(hosttest::DragTreeRows(Tree(), 2, 0), INSERT_BEFORE);
  EXPECT_EQ(Names(), "cab");
  Rebuild();
  hosttest::ClickTreeRow(Tree(), 0, SELECTION_NEW);
  hosttest::ClickTreeRow(Tree(), 1, SELECTION_ADD);
  hosttest::DragTreeRows(Tree(), 0, -1);  // below the list: to the end
  EXPECT_EQ(Names(), "bca");
  Rebuild();
  hosttest::ClickTreeRow(Tree(), 1, SELECTION_NEW);
  hosttest::DragTreeRows(Tree(), 1, 1);  // onto itself
  EXPECT_EQ(Names(), "bca");
  // Rows of another list are refused.
  auto other = MakeImagerTreeRoot();
  ImagerTreeItem* stranger = AppendImagerTreeItem(other.get(), 5, String("x"), String("x"), true, true);
  ImagerDragObject foreign{stranger};
  EXPECT_EQ(hosttest::OfferTreeDrop(Tree(), 0, ImagerTreeViewFunctions::kDragType, &foreign), 0);
  EXPECT_EQ(hosttest::OfferTreeDrop(Tree(), 0, DRAGTYPE_ATOMARRAY, &foreign), 0);
  EXPECT_EQ(Names(), "bca");
}

TEST_F(IprImagerListTest, CheckboxesMenuAndRemoval) {
  SetIprImagerEnabled(doc, GetNodeUniqueId(IprImagerChain(doc)[1]), false);
  Rebuild();
  EXPECT_EQ(hosttest::TreeCheckState(Tree(), 0, 0), LV_CHECKBOX_ENABLED | LV_CHECKBOX_CHECKED);
  EXPECT_EQ(hosttest::TreeCheckState(Tree(), 1, 0), LV_CHECKBOX_ENABLED);
  hosttest::TickTreeCheckbox(Tree(), 1, 0);
  EXPECT_TRUE(IprImagerChain(doc)[1]->IsEnabled());

  // The menu on a row: the host's entries gone, ours in order.
  const BaseContainer menu = hosttest::OpenTreeContextMenu(Tree(), 0, 1, ImagerTreeViewFunctions::kDisableAll);
  EXPECT_EQ(menu.GetDataPointer(ID_TREEVIEW_CONTEXT_RESET), nullptr);
  std::vector<Int32> ids;
  for (Int i = 0; i < menu.GetCount(); ++i) ids.push_back(menu.GetIndexId(i));
  EXPECT_EQ(ids, (std::vector<Int32>{900015, 0, 900013, 900014, 0, 900016, 0, 900010, 900011, 900012}));
  EXPECT_EQ(menu.GetString(900010), String("Disable"));
  EXPECT_FALSE(AnyIprImagerEnabled(doc));
  // Below the rows: no row entries.
  const BaseContainer below = hosttest::OpenTreeContextMenu(Tree(), -1, 1, 0);
  EXPECT_EQ(below.GetDataPointer(900013), nullptr);
  EXPECT_EQ(below.GetDataPointer(900016), nullptr);

  // Remove by menu and by the Delete key: one undo step each; Remove All too.
  const size_t steps = doc->GetUndoSteps().size();
  hosttest::OpenTreeContextMenu(Tree(), 0, 1, ImagerTreeViewFunctions::kRemove);
  EXPECT_EQ(Names(), "bc");
  Rebuild();
  hosttest::ClickTreeRow(Tree(), 1, SELECTION_NEW);
  hosttest::PressKeyInTree(Tree(), KEY_DELETE, 0);
  EXPECT_EQ(Names(), "b");
  Rebuild();
  hosttest::OpenTreeContextMenu(Tree(), -1, 1, ImagerTreeViewFunctions::kRemoveAll);
  EXPECT_EQ(Names(), "");
  EXPECT_EQ(doc->GetUndoSteps().size(), steps + 3);
}

TEST_F(IprImagerListTest, AttributesPanelShowsTheSelectedImagersAndEditsReachThem) {
  auto* panel = static_cast<DescriptionCustomGui*>(window->FindCustomGui(1146, CUSTOMGUI_DESCRIPTION));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(window->imagerAttributesGui, panel);
  const std::vector<BaseVideoPost*> chain = IprImagerChain(doc);
  const auto shown = [&] {
    std::vector<BaseVideoPost*> imagers;
    for (C4DAtom* atom : panel->GetObjects()) imagers.push_back(static_cast<BaseVideoPost*>(atom));
    return imagers;
  };
  EXPECT_TRUE(shown().empty());

  hosttest::ClickTreeRow(Tree(), 2, SELECTION_NEW);
  EXPECT_EQ(shown(), std::vector<BaseVideoPost*>{chain[2]});
  // Selected bottom row first: still shown in chain order, together.
  hosttest::ClickTreeRow(Tree(), 0, SELECTION_ADD);
  EXPECT_EQ(shown(), (std::vector<BaseVideoPost*>{chain[0], chain[2]}));
  const Int32 refreshes = panel->GetRefreshCount();
  const size_t steps = doc->GetUndoSteps().size();
  EXPECT_TRUE(hosttest::EditDescriptionValue(*panel, DescID(1000), GeData(Float(0.25))));
  EXPECT_EQ(chain[0]->GetDataInstance()->GetFloat(1000), 0.25);
  EXPECT_EQ(chain[2]->GetDataInstance()->GetFloat(1000), 0.25);
  EXPECT_EQ(chain[1]->GetDataInstance()->GetFloat(1000), 0.0);
  EXPECT_EQ(doc->GetUndoSteps().size(), steps + 1);
  EXPECT_GT(panel->GetRefreshCount(), refreshes);

  // The list rebuilt keeps the selection and so the panel; an emptied selection empties it.
  Rebuild();
  EXPECT_EQ(shown(), (std::vector<BaseVideoPost*>{chain[0], chain[2]}));
  hosttest::ClickTreeRow(Tree(), 0, SELECTION_SUB);
  EXPECT_EQ(shown(), std::vector<BaseVideoPost*>{chain[2]});
  hosttest::ClickTreeRow(Tree(), 2, SELECTION_SUB);
  EXPECT_TRUE(shown().empty());
}

TEST_F(IprImagerListTest, KeysMoveTheSelectionAndRenameOpensTheEditorOnce) {
  hosttest::ClickTreeRow(Tree(), 0, SELECTION_NEW);
  hosttest::PressKeyInTree(Tree(), KEY_DOWN, 0);
  EXPECT_TRUE(root->child->next->selected);
  EXPECT_FALSE(root->child->selected);
  EXPECT_EQ(hosttest::TreeViewFocusRow(Tree()), root->child->next);
  EXPECT_EQ(hosttest::TreeViewShownRow(Tree()), root->child->next);
  hosttest::PressKeyInTree(Tree(), KEY_UP, 0);
  hosttest::PressKeyInTree(Tree(), KEY_UP, 0);  // the hidden root is never selected
  EXPECT_TRUE(root->child->selected);
  EXPECT_FALSE(root->selected);
  hosttest::PressKeyInTree(Tree(), 'A', QCTRL);
  EXPECT_TRUE(root->child->next->next->selected);

  // "Rename": the editor opens on the row; the simulated Enter keeps the focus, a real one
  // gives it up.
  hosttest::OpenTreeContextMenu(Tree(), 1, 1, ImagerTreeViewFunctions::kRename);
  EXPECT_EQ(hosttest::TreeNameEditorRow(Tree()), root->child->next);
  void* focus = hosttest::TreeViewFocusRow(Tree());
  EXPECT_NE(focus, nullptr);
  hosttest::ConfirmTreeName(Tree(), String("renamed"));
  EXPECT_EQ(IprImagerChain(doc)[1]->GetName(), String("renamed"));
  hosttest::PressEnterInTree(Tree());
  EXPECT_EQ(hosttest::TreeViewFocusRow(Tree()), nullptr);
  // Labels (name and node type) in the second column, colours by whether the imager applies.
  EXPECT_EQ(hosttest::DrawTreeCells(Tree(), 1),
            (std::vector<std::string>{"a (imager_exposure)", "b (imager_exposure)", "c (imager_exposure)"}));
  GeData normal, selected;
  static_cast<ImagerTreeItem*>(root->child)->applies = false;
  ImagerTreeViewFunctions::Get().GetColors(root.get(), window, root->child, &normal, &selected);
  EXPECT_EQ(normal.GetInt32(), COLOR_TEXT_DISABLED);
}

TEST_F(IprImagerListTest, AnImagersOutputOrSelectionEventRelistsThePostPage) {
  // A change the chain check does not see (no name, id or switch changed) reaches the rows
  // through the imager's events.
  for (const Int32 value : {1090, 1024}) {
    BaseContainer* settings = GetImagerSettings(IprImagerChain(doc)[0]);
    const bool tonemap = settings->GetInt32(101) == static_cast<Int32>(ParamIdHash("imager_tonemap"));
    const char* kind = tonemap ? "imager_exposure" : "imager_tonemap";
    settings->SetInt32(101, ParamIdHash(kind));
    BaseContainer event(1055723);
    event.SetInt64(BFM_CORE_PAR1, value);
    window->CoreMessage(1055723, event);
    ASSERT_NE(window->imagerRoot, nullptr);
    EXPECT_EQ(static_cast<ImagerTreeItem*>(window->imagerRoot->child)->label.GetUtf8(), std::string("a (") + kind + ")")
        << value;
  }
}

}  // namespace

}  // namespace ipr_window_test
