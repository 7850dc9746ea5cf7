// The IPR window driving the interactive renderer on the cube example: start, stop, the test
// render, resolution modes, camera changes, AOV pixel-type changes and the status strip's
// counters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <memory>
#include <string>

#include "IPRendererFixture.h"
#include "c4d_baseobject.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/customgui/OstrelComboPopupCustomGui.h"
#include "plugin/display/IPRBuffer.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/render/TestRenderer.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/ids/HashName.h"

namespace ipr_window_render_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

constexpr Int32 kWindowId = 1032195;

class IprWindowRenderTest : public IPRendererTest {
 protected:
  void SetUp() override {
    IPRendererTest::SetUp();
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    // The window keeps its settings among the plug-ins' settings: they start empty.
    hosttest::ResetPluginSettings();
    ASSERT_TRUE(g_resource.Init());
    RegisterCustomDataTypesAndGuis();
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
    window = OstrelIprWindow::GetInstance();
    window->autoStart = false;
    ASSERT_TRUE(window->Open(DLG_TYPE::ASYNC, kWindowId));
    ipr = IPRenderer::GetInstance();
  }
  void TearDown() override {
    if (window->IsOpen()) window->Close();
    OstrelIprWindow::DestroyInstance();
    hosttest::ResetPluginSettings();
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
    IPRendererTest::TearDown();
  }
  // The toolbar's resolution fields and camera list (the toolbar build is not in the window
  // yet).
  void AddToolbarFields() {
    window->LayoutFlushGroup(1171);
    for (Int32 id : {1025, 1026, 1006, 1167, 1169, 1170}) window->AddEditNumberArrows(id, 0);
    window->AddComboBox(1022, 0);
    window->LayoutChanged(1171);
  }
  // Reports a core message of the severity for the IPR's universe.
  void CoreMessage(int severity, const char* text) {
    OtParamValueMap* metadata = OxParamValueMap();
    OxParamValueMapSetPtr(metadata, "universe", ipr->GetContext()->GetUniverse());
    IPRenderer::CoreMessageCallback(0, severity, text, metadata, ipr);
    OxParamValueMapDestroy(metadata);
  }
  bool Visible(Int32 id) const {
    auto gadget = hosttest::DialogGadget(*window, id);
    return gadget && gadget->visible;
  }
  std::string Text(Int32 id) const {
    String text;
    window->GetString(id, text);
    return text.GetUtf8();
  }

  OstrelIprWindow* window = nullptr;
  IPRenderer* ipr = nullptr;
};

TEST_F(IprWindowRenderTest, StartBindsTheImageAreaAndStartStopEndsAPausedRender) {
  window->StartRender();
  EXPECT_TRUE(ipr->IsActive());
  EXPECT_EQ(window->renderer, ipr);
  EXPECT_EQ(RenderContext::GetSharedDisplayData()->imageArea, window->GetImageArea());
  EXPECT_EQ(RenderContext::GetSharedDisplayData()->displaySync, &ipr->GetOwnDisplaySync());
  EXPECT_TRUE(window->GetImageArea()->regionEditable);

  ipr->SetPaused(true);
  window->SetTimer(500);
  window->StartStop();
  EXPECT_TRUE(ipr->IsStopped());
  EXPECT_EQ(hosttest::DialogTimer(*window), 0);
}

TEST_F(IprWindowRenderTest, TestRenderSwitchesTheWindowAndTheNextStartTakesItBack) {
  window->StartRender();
  window->TestRender();
  EXPECT_TRUE(ipr->IsStopped());
  EXPECT_EQ(window->renderer, window->GetTestRenderer());
  EXPECT_FALSE(window->GetImageArea()->regionEditable);
  window->StartRender();
  EXPECT_FALSE(window->GetTestRenderer()->IsActive());
  EXPECT_EQ(window->renderer, ipr);
  EXPECT_TRUE(ipr->IsActive());
  EXPECT_TRUE(window->GetImageArea()->regionEditable);
}

TEST_F(IprWindowRenderTest, ResolutionModesReachTheRenderer) {
  AddToolbarFields();
  hosttest::SetGadgetSize(*window, 1004, 404, 304);
  struct Case {
    Int32 mode;
    bool fixed;
    Int32 width, height;
  };
  window->SetInt32(1025, 640);
  window->SetInt32(1026, 360);
  window->SetFloat(1006, 0.5);
  for (const Case& c : {Case{kFixedResolution, true, 640, 360}, Case{kScaledResolution, false, 0, 0},
                        Case{kFitView, true, 400, 300}}) {
    window->resolutionMode = c.mode;
    window->ApplyResolution();
    EXPECT_EQ(ipr->IsFixedResolution(), c.fixed) << c.mode;
    if (!c.fixed) { EXPECT_FLOAT_EQ(ipr->GetResolutionScale(), 0.5f); }
  }
  Float shownWidth = 0, shownHeight = 0;
  window->GetFloat(1169, shownWidth);
  window->GetFloat(1170, shownHeight);
  EXPECT_EQ(shownWidth, 400.0);
  EXPECT_EQ(shownHeight, 300.0);

  window->resolutionMode = kFitScaled;
  window->ApplyResolution();
  EXPECT_FALSE(ipr->IsFixedResolution());
  // The fitted scale shows as a fraction in whole percent, the form the settings keep.
  Float fitted = 0.0;
  window->GetFloat(1167, fitted);
  EXPECT_DOUBLE_EQ(fitted, std::floor(100.0 * ipr->GetFitScale(400, 300) + 0.5) / 100.0);
  EXPECT_LE(fitted, 10.0);
  window->SaveToolbarValues();
  EXPECT_DOUBLE_EQ(GetPluginSettingsContainer(kWindowId)->GetFloat(1167), fitted);
}

TEST_F(IprWindowRenderTest, CameraChoiceWhileStoppedIsOnlyStored) {
  AddToolbarFields();
  window->SetInt32(1022, 100001);
  hosttest::PressButton(*window, 1022);
  EXPECT_TRUE(ipr->IsStopped());
  EXPECT_EQ(GetPluginSettingsContainer(kWindowId)->GetInt32(1022), 100001);
}

TEST_F(IprWindowRenderTest, PixelTypeChangeReallocatesOnlyAShownBuffer) {
  IPRImageArea* area = window->GetImageArea();
  area->SelectBuffer("diffuse", static_cast<Int32>(HashName("diffuse")));
  IPRBuffer* buffer = area->FindBuffer("diffuse");
  ASSERT_NE(buffer, nullptr);
  buffer->Allocate(8, 4);
  const uint8_t shownType = buffer->type;
  BaseObject* other = BaseObject::Alloc(Onull);
  other->SetName(String("specular"));
  other->GetDataInstance()->SetInt32(104, OX_TYPE_FLOAT);
  window->OnAovPixelTypeChanged(other);  // no buffer of that name: nothing
  window->OnAovPixelTypeChanged(nullptr);
  EXPECT_EQ(buffer->type, shownType);

  BaseObject* aov = BaseObject::Alloc(Onull);
  aov->SetName(String("diffuse"));
  aov->GetDataInstance()->SetInt32(104, OX_TYPE_FLOAT);
  window->OnAovPixelTypeChanged(aov);
  EXPECT_EQ(buffer->type, OX_TYPE_FLOAT);
  EXPECT_EQ(buffer->width, 8);
  EXPECT_TRUE(ipr->IsStopped());
  BaseObject::Free(other);
  BaseObject::Free(aov);
}

TEST_F(IprWindowRenderTest, StatusStripShowsTheCountersAndTheFailureMarker) {
  window->StartRender();
  ASSERT_NE(ipr->GetContext(), nullptr);
  // While the pass runs, its progress and the once-a-second status refresh rewrite the
  // status text: report into a finished render.
  ASSERT_TRUE(WaitFor([&] { return !ipr->IsRendering() && !ipr->GetTimerThread().IsRunning(); }));
  {
    // Only what this test reports: the start itself may have logged warnings.
    const std::lock_guard lock(ipr->GetMessageLock());
    ipr->ClearMessages();
  }
  CoreMessage(OX_SEVERITY_ERROR, "e1");
  CoreMessage(OX_SEVERITY_ERROR, "e2");
  CoreMessage(OX_SEVERITY_ERROR, "e3");
  ipr->SetStatusText("Render failed! no camera");
  window->RefreshStatusLine();
  EXPECT_FALSE(Visible(1155));
  EXPECT_FALSE(Visible(1156));
  EXPECT_TRUE(Visible(1157));
  EXPECT_EQ(Text(1158), "3");
  EXPECT_TRUE(Visible(1154));

  // "Clear Log" from the counters' menu empties the lists and clears the host console.
  HostTestClearCommandCalls();
  hosttest::ScriptPopupAnswer(102);
  window->ShowLogMenu();
  EXPECT_TRUE(ipr->GetErrors().empty());
  EXPECT_FALSE(Visible(1157));
  EXPECT_EQ(HostTestCommandCalls(), (std::vector<std::pair<Int32, Int32>>{{13957, 0}}));
}

TEST_F(IprWindowRenderTest, OnlyIsolationItselfRestartsARunningIprWhileIsolationIsOff) {
  window->StartRender();
  ASSERT_TRUE(ipr->IsActive());
  auto stateEvents = [] {
    const std::vector<Int32> events = IprEvents();
    return std::count(events.begin(), events.end(), 1006);
  };
  hosttest::ResetEvents();
  for (Int32 id : {1274, 1275, 1276, 1116}) hosttest::PressButton(*window, id);
  EXPECT_EQ(stateEvents(), 0);
  hosttest::PressButton(*window, 1103);  // on: restarts
  EXPECT_GT(stateEvents(), 0);
  EXPECT_TRUE(ipr->IsActive());
  hosttest::ResetEvents();
  hosttest::PressButton(*window, 1274);  // a kind while isolating: restarts
  EXPECT_GT(stateEvents(), 0);
  hosttest::ResetEvents();
  hosttest::PressButton(*window, 1103);  // off: restarts too
  EXPECT_GT(stateEvents(), 0);
  EXPECT_TRUE(ipr->IsActive());
}

TEST_F(IprWindowRenderTest, ClosingStopsTheRenderAndFreesEveryBuffer) {
  window->StartRender();
  IPRImageArea* area = window->GetImageArea();
  area->SelectBuffer("diffuse", static_cast<Int32>(HashName("diffuse")));
  area->SelectBuffer("RGBA", IPRImageArea::RgbaId());
  ASSERT_NE(area->GetCurrentBuffer(), nullptr);
  ASSERT_TRUE(hosttest::ClickCloseBox(*window));
  EXPECT_TRUE(ipr->IsStopped());
  EXPECT_TRUE(area->GetBuffers().empty());
  EXPECT_EQ(area->GetCurrentBuffer(), nullptr);
  EXPECT_FALSE(window->layoutReady);
  EXPECT_EQ(OstrelIprWindow::PeekInstance(), window);
}

TEST_F(IprWindowRenderTest, WindowOutlivesTheRendererItWasBoundTo) {
  // Whatever the order at plug-in end, closing the window must not reach a deleted IPR.
  window->StartRender();
  ASSERT_EQ(window->renderer, ipr);
  IPRenderer::DestroyInstance();
  EXPECT_EQ(window->BoundRenderer(), nullptr);
  window->RefreshStatusLine();
  window->ClearLog();
  ASSERT_TRUE(window->Close());
  EXPECT_EQ(hosttest::DialogDestroyCount(*window), 1);
  EXPECT_TRUE(window->GetImageArea()->GetBuffers().empty());
  OstrelIprWindow::DestroyInstance();
  window = OstrelIprWindow::GetInstance();  // the fixture's tear-down closes and deletes it
}

}  // namespace

}  // namespace ipr_window_render_test
