// The IPR window as a dialog: opening through its command, layout, menu bar, dispatch of
// commands and IPR events, the status strip, the sidebar, isolation and the display
// settings, driven headlessly through the host's dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/ColorManagerFixture.h"
#include "support/CoreFixture.h"
#include "support/DocFixture.h"
#include "c4d.h"
#include "host_testing.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "host_testing_registry.h"
#include "plugin/OstrelIprWindow.h"
#include "plugin/OstrelRenderer.h"
#include "plugin/render/DisplayDriverData.h"
#include "plugin/render/IPRImageArea.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/render/RenderContext.h"

namespace {

constexpr Int32 kWindowId = 1032195;

class OstrelIprWindowDialogTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    ASSERT_TRUE(g_resource.Init());
    RegisterOstrelRenderer();
    doc = BaseDocument::Alloc();
    InsertBaseDocument(doc);
    SetActiveDocument(doc);
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
    HostTestClearCommandCalls();
    RegisterIprWindowCommand();
    window = OstrelIprWindow::GetInstance();
    window->autoStart = false;
  }
  void TearDown() override {
    if (window->IsOpen()) window->Close();
    OstrelIprWindow::DestroyInstance();
    IPRenderer* ipr = IPRenderer::GetInstance();
    ipr->Stop(false);
    ipr->SetStatusText(std::string());
    ipr->SetIsolation(IprIsolationSettings());
    RenderContext::GetSharedDisplayData()->ClearOutputs();
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
    KillDocument(doc);
    CoreTest::TearDown();
  }

  void Open() { ASSERT_TRUE(CallCommand(kWindowId)); }
  bool Visible(Int32 id) const {
    auto gadget = hosttest::DialogGadget(*window, id);
    return gadget && gadget->visible;
  }
  bool Checked(Int32 id) const {
    auto entry = hosttest::DialogMenuEntry(*window, id);
    return entry && entry->checked;
  }
  std::string Text(Int32 id) const {
    String text;
    window->GetString(id, text);
    return text.GetUtf8();
  }

  BaseDocument* doc = nullptr;
  OstrelIprWindow* window = nullptr;
};

TEST_F(OstrelIprWindowDialogTest, CommandOpensTheOneWindowAndRebuildsItAtEachOpening) {
  Open();
  EXPECT_TRUE(window->IsOpen());
  EXPECT_EQ(hosttest::FindOpenDialog(kWindowId), window);
  EXPECT_EQ(hosttest::DialogTitle(*window), "Ostrel IPR Window v4.7.7.1 (Ostrel 7.3.4.1)");
  EXPECT_EQ(hosttest::DialogFocus(*window), OstrelIprWindow::kImageArea);
  EXPECT_TRUE(window->layoutReady);
  // The strip starts with the progress, the marker and the counters hidden.
  for (Int32 id : {1150, 1154, 1155, 1156, 1157, 1158}) EXPECT_FALSE(Visible(id)) << id;
  EXPECT_EQ(Text(1156), "0");
  EXPECT_EQ(Text(1158), "0");
  // Without autoStart the IPR stays stopped.
  EXPECT_TRUE(IPRenderer::GetInstance()->IsStopped());
  EXPECT_FALSE(Checked(1149));

  // The menu bar: the entries the dispatch handles are there.
  for (Int32 id : {1023, 1224, 1225, 1226, 1227, 1144, 1120, 1121, 1272, 1037, 1033, 1103, 1274, 1275, 1276,
                   1116, 1104, 1107, 1020, 1043, 1018, 1149, 99000, 99001})
    EXPECT_TRUE(hosttest::DialogMenuEntry(*window, id).has_value()) << id;
  // Without a user debug preset the "User" sub-menu says so under 99000.
  const auto entries = hosttest::DialogMenu(*window);
  const auto noUser = std::find_if(entries.begin(), entries.end(), [](const auto& e) {
    return e.id == 99000 && e.text == "<no user shader available>";
  });
  ASSERT_NE(noUser, entries.end());
  EXPECT_EQ(noUser->path, (std::vector<std::string>{"Render", "Debug shading", "User"}));

  // Closing keeps the object; the command opens the same one again, laid out anew.
  ASSERT_TRUE(hosttest::ClickCloseBox(*window));
  EXPECT_FALSE(window->layoutReady);
  EXPECT_EQ(OstrelIprWindow::PeekInstance(), window);
  Open();
  EXPECT_TRUE(window->IsOpen());
  EXPECT_EQ(OstrelIprWindow::PeekInstance(), window);
  EXPECT_TRUE(hosttest::DialogGadget(*window, 1140).has_value());

  // Auto start flips with its menu entry, whose check follows.
  hosttest::PressButton(*window, 1149);
  EXPECT_TRUE(window->autoStart);
  EXPECT_TRUE(Checked(1149));
}

TEST_F(OstrelIprWindowDialogTest, EveryCommandLeavesTheFocusOnTheImage) {
  Open();
  for (Int32 id : {1149, 1023, 1037, 1272, 424242, 100042}) {
    window->Activate(1140);
    hosttest::PressButton(*window, id);
    EXPECT_EQ(hosttest::DialogFocus(*window), OstrelIprWindow::kImageArea) << id;
  }
}

TEST_F(OstrelIprWindowDialogTest, IprEventsWhileStoppedOrUnboundChangeNothing) {
  Open();
  IPRenderer* ipr = IPRenderer::GetInstance();
  BaseContainer event(kWindowId);
  event.SetInt64(BFM_CORE_PAR1, 1010);
  window->CoreMessage(kWindowId, event);
  EXPECT_TRUE(ipr->IsStopped());
  window->renderer = nullptr;
  event.SetInt64(BFM_CORE_PAR1, 1102);
  window->CoreMessage(kWindowId, event);
  EXPECT_TRUE(ipr->IsStopped());
  // 1001 without a bound renderer leaves the status line alone.
  window->SetString(1140, String("untouched"));
  event.SetInt64(BFM_CORE_PAR1, 1001);
  window->CoreMessage(kWindowId, event);
  EXPECT_EQ(Text(1140), "untouched");
}

}  // namespace
