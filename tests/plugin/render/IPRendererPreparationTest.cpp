// Render preparation and begin of the interactive renderer: the context's size and region,
// the interactive hints, the restart of an existing render, the settings snapshot and the
// scene dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "IPRendererFixture.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/documents/RenderSettingsQueries.h"
#include "support/TempFolderTree.h"

namespace ip_renderer_preparation_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Checks what the interactive renderer derives from its settings: the context's size and region,
// the session's hints, the settings snapshot and the scene dump. Tests write into the live
// containers of the active render data and the renderer's video post, so a change needs no copying
// back. UpdateContext, Start or SetRenderHints then carries the values over, and the tests read
// them from the context, session or snapshot. Both container helpers need a document that has
// active render data and that video post.
class IPRendererPreparationTest : public IPRendererTest {
protected:
  BaseContainer* RenderSettings() { return doc->GetActiveRenderData()->GetDataInstance(); }
  BaseContainer* VideoPostSettings() { return FindVideoPost(kRendererVideoPostId, doc)->GetDataInstance(); }
  IPRenderer* ipr = IPRenderer::GetInstance();
};

TEST_F(IPRendererPreparationTest, ContextSizeAndRegionFollowTheIprSettings) {
  struct Case {
    const char* name;
    bool fixed;
    Int32 fixedWidth, fixedHeight;
    float scale;
    Int32 settingsWidth, settingsHeight;
    Int32 width, height;
  };
  // The scaled sizes are the settings times the scale: 1920 x 0.5 = 960 and 1080 x 0.5 = 540,
  // while 100 x 0.333 = 33.3 becomes 33.
  const Case cases[] = {
      {"fixed size wins", true, 800, 600, 1.0f, 1920, 1080, 800, 600},
      {"half of the render settings", false, 0, 0, 0.5f, 1920, 1080, 960, 540},
      {"scale truncates", false, 0, 0, 0.333f, 100, 100, 33, 33},
  };
  for (const Case& c : cases) {
    RenderSettings()->SetFloat(RDATA_XRES, c.settingsWidth);
    RenderSettings()->SetFloat(RDATA_YRES, c.settingsHeight);
    // Each case calls one setter only. The second case follows a fixed 800 x 600 and expects 960 x
    // 540, so setting a scale must also end the fixed size; the order of the cases matters.
    if (c.fixed)
      ipr->SetFixedResolution(c.fixedWidth, c.fixedHeight);
    else
      ipr->SetResolutionScale(c.scale);
    ipr->UpdateContext();
    EXPECT_EQ(ipr->GetContext()->GetWidth(), c.width) << c.name;
    EXPECT_EQ(ipr->GetContext()->GetHeight(), c.height) << c.name;
    Int32 width = 0, height = 0;
    ipr->GetResolution(width, height);
    EXPECT_EQ(width, c.width) << c.name;
  }

  // Render-settings region margins scale to the IPR size, truncated.
  RenderSettings()->SetFloat(RDATA_XRES, 100);
  RenderSettings()->SetFloat(RDATA_YRES, 80);
  RenderSettings()->SetBool(RDATA_RENDERREGION, true);
  RenderSettings()->SetInt32(RDATA_RENDERREGION_LEFT, 10);
  RenderSettings()->SetInt32(RDATA_RENDERREGION_RIGHT, 10);
  RenderSettings()->SetInt32(RDATA_RENDERREGION_TOP, 8);
  RenderSettings()->SetInt32(RDATA_RENDERREGION_BOTTOM, 8);
  // Half of 100 x 80, so the margins halve too: 10 becomes 5 and 8 becomes 4. The far edges are
  // inclusive pixels: 50 - 5 - 1 = 44 and 40 - 4 - 1 = 35.
  ipr->SetFixedResolution(50, 40);
  ipr->UpdateContext();
  Int32 x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  ipr->GetContext()->GetRegion(x0, x1, y0, y1);
  EXPECT_EQ(x0, 5);
  EXPECT_EQ(x1, 44);
  EXPECT_EQ(y0, 4);
  EXPECT_EQ(y1, 35);
  RenderSettings()->SetBool(RDATA_RENDERREGION, false);
  ipr->UpdateContext();
  ipr->GetContext()->GetRegion(x0, x1, y0, y1);
  // With the region switched off the context reports zeros, although the margins are still in the
  // render settings.
  EXPECT_EQ(x0 + x1 + y0 + y1, 0);

  // The IPR region goes to the context as fractions, only while it is on.
  ipr->SetRegion({true, 0.1f, 0.6f, 0.2f, 0.7f});
  ipr->UpdateContext();
  float fractions[4] = {};
  ipr->GetContext()->GetRegionFractions(fractions);
  EXPECT_FLOAT_EQ(fractions[1], 0.6f);
  // The change reaches the context only with the next UpdateContext, which then gives 0 for the
  // fraction that was 0.6.
  ipr->SetRegionOn(false);
  ipr->UpdateContext();
  ipr->GetContext()->GetRegionFractions(fractions);
  EXPECT_FLOAT_EQ(fractions[1], 0.0f);
}

TEST_F(IPRendererPreparationTest, ViewportRenderViewGivesTheBaseSizeAndFitScale) {
  RenderSettings()->SetFloat(RDATA_XRES, 400);
  RenderSettings()->SetFloat(RDATA_YRES, 200);
  double width = 0, height = 0;
  ipr->GetBaseResolution(width, height);
  EXPECT_EQ(width, 400.0);
  EXPECT_EQ(height, 200.0);
  // The smaller ratio wins so that the whole image fits: 200 / 400 = 0.5 against 150 / 200 = 0.75.
  EXPECT_DOUBLE_EQ(ipr->GetFitScale(200, 150), 0.5);
  // A zero width must not be divided by; the scale falls back to 1.
  RenderSettings()->SetFloat(RDATA_XRES, 0);
  EXPECT_DOUBLE_EQ(ipr->GetFitScale(200, 150), 1.0);  // nothing to fit
}

TEST_F(IPRendererPreparationTest, BeginSetsTheInteractiveHintsInOrder) {
  Script({OX_RENDER_UPDATE_BEFORE_PASS, OX_RENDER_UPDATE_FINISHED});
  VideoPostSettings()->SetBool(2101, true);
  // Comes back below as the minimum AA samples hint.
  VideoPostSettings()->SetInt32(2102, -2);
  ipr->Start();
  OtRenderSession* session = ipr->GetContext()->GetRenderSession();
  // Compares the whole list, so an additional hint or a changed order fails as well.
  EXPECT_EQ(OxTestingHintsSet(),
            (std::vector<std::string>{"progressive", "progressive_show_all_outputs", "progressive_min_AA_samples",
                                      "interactive_target_fps", "interactive_target_fps_min", "RENDER_CONTEXT"}));
  bool progressive = false;
  int minAa = 0;
  float fps = 0, fpsMin = 0;
  OtString kind;
  EXPECT_TRUE(OxRenderGetHintBool(session, "progressive", progressive) && progressive);
  EXPECT_TRUE(OxRenderGetHintInt(session, "progressive_min_AA_samples", minAa));
  EXPECT_EQ(minAa, -2);
  EXPECT_TRUE(OxRenderGetHintFlt(session, "interactive_target_fps", fps));
  EXPECT_EQ(fps, 1000.0f);
  EXPECT_TRUE(OxRenderGetHintFlt(session, "interactive_target_fps_min", fpsMin));
  EXPECT_EQ(fpsMin, 5.0f);
  EXPECT_TRUE(OxRenderGetHintStr(session, "RENDER_CONTEXT", kind));
  EXPECT_STREQ(kind.c_str(), "interactive");

  // A render exists: only the imager hint is set and the render restarts.
  ASSERT_TRUE(WaitFor([&] { return !ipr->IsRendering(); }));
  // Clears the counts of the first start, so the one restart and zero begins below belong to
  // SetRenderHints alone.
  OxTestingResetRenderCounts();
  ipr->SetRenderHints();
  EXPECT_EQ(OxTestingHintsSet(), std::vector<std::string>{"imager_only_updates"});
  EXPECT_EQ(OxTestingGetRenderCounts().restart, 1);
  EXPECT_EQ(OxTestingGetRenderCounts().begin, 0);

  // The document's IPR settings override progressive and the minimum AA samples; the render
  // kind names the context.
  BaseContainer iprSettings;
  // These values contradict the video post, which still holds -2 for the samples, so the checks
  // show which source wins.
  iprSettings.SetBool(1020, false);
  iprSettings.SetInt32(1021, 2);
  doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetContainer(1038579, iprSettings);
  for (const auto& [renderKind, word] : {std::pair<Int32, const char*>{13, "batch"}, {4, "other"}, {3, "interactive"}}) {
    // While a render exists, SetRenderHints would take the restart path and leave the other hints
    // alone. Ending it first makes each turn set the full list again; the session itself stays
    // usable.
    OxRenderEnd(session);
    ipr->GetContext()->SetRenderKind(renderKind);
    ipr->SetRenderHints();
    EXPECT_TRUE(OxRenderGetHintStr(session, "RENDER_CONTEXT", kind));
    EXPECT_STREQ(kind.c_str(), word) << renderKind;
    EXPECT_TRUE(OxRenderGetHintInt(session, "progressive_min_AA_samples", minAa));
    EXPECT_EQ(minAa, 2);
    EXPECT_TRUE(OxRenderGetHintBool(session, "progressive", progressive));
    EXPECT_FALSE(progressive);
    // The next turn ends the render, so this one has to be over first.
    ASSERT_TRUE(WaitFor([&] { return !ipr->IsRendering(); }));
  }
}

TEST_F(IPRendererPreparationTest, RefusedBeginIsLoggedWithItsCode) {
  // An empty script sends no updates; the refused begin alone must produce the message, with 3 as
  // this error's code.
  Script({}, OX_ERROR_NO_CAMERA);
  ipr->Start();
  bool logged = false;
  for (const std::string& message : Messages())
    logged |= message.find("Failed to begin render (error code: 3)") != std::string::npos;
  EXPECT_TRUE(logged);
  EXPECT_EQ(ipr->GetLastResult(), IPRenderer::kResultFailed);
}

TEST_F(IPRendererPreparationTest, SnapshotHoldsTheSettingsTheExportUsed) {
  Script({OX_RENDER_UPDATE_BEFORE_PASS, OX_RENDER_UPDATE_FINISHED});
  BaseContainer* vp = VideoPostSettings();
  vp->SetBool(1200, true);
  vp->SetBool(1204, true);
  vp->SetBool(1202, false);
  vp->SetInt32(1210, 5);
  vp->SetInt32(1211, 1);
  // 0.5, -0.25 and 0.75 are exact in binary, so the exact comparisons with the snapshot's float
  // fields hold.
  vp->SetFloat(1207, 0.5);
  vp->SetFloat(1212, -0.25);
  vp->SetFloat(1213, 0.75);
  vp->SetInt32(kRenderDeviceId, 1);
  vp->SetBool(kEnableProgressiveRenderId, true);
  RenderSettings()->SetBool(RDATA_RENDERREGION, true);
  // Four different margins, so that fields swapped in the snapshot would show.
  RenderSettings()->SetInt32(RDATA_RENDERREGION_LEFT, 3);
  RenderSettings()->SetInt32(RDATA_RENDERREGION_RIGHT, 4);
  RenderSettings()->SetInt32(RDATA_RENDERREGION_TOP, 5);
  RenderSettings()->SetInt32(RDATA_RENDERREGION_BOTTOM, 6);
  ipr->SetFixedResolution(64, 48);
  // Start fills the snapshot, so every setting has to be written before it.
  ipr->Start();
  const IprSettingsSnapshot& s = ipr->GetSettingsSnapshot();
  EXPECT_TRUE(s.motionBlur);
  EXPECT_TRUE(s.setting1204);
  EXPECT_FALSE(s.setting1202);
  EXPECT_EQ(s.setting1210, 5);
  EXPECT_EQ(s.shutterPosition, 1);
  EXPECT_EQ(s.shutterLength, 0.5f);
  EXPECT_EQ(s.customShutterStart, -0.25f);
  EXPECT_EQ(s.customShutterEnd, 0.75f);
  EXPECT_EQ(s.width, 64);
  EXPECT_EQ(s.height, 48);
  EXPECT_EQ(s.regionLeft, 3);
  EXPECT_EQ(s.regionRight, 4);
  EXPECT_EQ(s.regionTop, 5);
  EXPECT_EQ(s.regionBottom, 6);
  EXPECT_EQ(s.renderDevice, 1);
  EXPECT_TRUE(s.enableProgressiveRender);
  EXPECT_EQ(s.frameRate, 30.0f);
  // Compared with the context's own value, as the test sets no unit scale itself.
  EXPECT_EQ(s.unitScale, ipr->GetContext()->GetUnitScale());
}

TEST_F(IPRendererPreparationTest, DumpSceneWritesTheUniverseOrLogsThePath) {
  Script({OX_RENDER_UPDATE_BEFORE_PASS, OX_RENDER_UPDATE_FINISHED});
  ipr->Start();
  // The process id keeps test processes running side by side from sharing a file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("ipr_dump_" + std::to_string(::getpid()) + ".osc");
  EXPECT_TRUE(ipr->DumpScene(file.string().c_str()));
  EXPECT_TRUE(std::filesystem::exists(file));
  std::filesystem::remove(file);
  EXPECT_TRUE(ipr->IsRunning());  // restarted

  // Empties the console so that a line with the path can only come from the failing dump below.
  hosttest::ClearConsole();
  TempFolderTree folder;
  const std::string missing = folder.MissingPath("ipr_dump.osc");
  EXPECT_FALSE(ipr->DumpScene(missing.c_str()));
  bool logged = false;
  for (const std::string& line : hosttest::ConsoleLines()) logged |= line.find(missing) != std::string::npos;
  EXPECT_TRUE(logged);
  // A failed dump must leave the renderer running, just as a successful one does.
  EXPECT_TRUE(ipr->IsRunning());
}

}  // namespace

}  // namespace ip_renderer_preparation_test
