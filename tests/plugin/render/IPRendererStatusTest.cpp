// Status and progress of the interactive renderer: the render-update callback by update
// type, the status line, the log-mask switching between passes, progress messages and the
// core messages collected for the render's universe.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "IPRendererFixture.h"

namespace ip_renderer_status_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// The renderer with its status fields reachable, as the window and the callbacks set them.
struct StatusProbe : IPRenderer {
  using IPRenderer::_firstPass;
  using IPRenderer::_gpu;
  using IPRenderer::_isolation;
  using IPRenderer::_state;
  using IPRenderer::_statistics;
  using IPRenderer::_updateKind;
};

OxRenderUpdateInfo Pass(int index, int count, int aa, int target, int gi = 2) {
  OxRenderUpdateInfo info;
  info.pass_index = index;
  info.total_passes = count;
  info.current_AA_samples = aa;
  info.target_AA_samples = target;
  info.current_GI_diffuse_samples = info.current_GI_specular_samples = gi;
  info.current_GI_transmission_samples = info.current_GI_sss_samples = info.current_GI_volume_samples = gi;
  return info;
}

class IPRendererStatusTest : public IPRendererTest {
protected:
  StatusProbe probe;
  int Update(int type, const OxRenderUpdateInfo& info) { return IPRenderer::RenderStatusCallback(&probe, type, &info); }
};

TEST_F(IPRendererStatusTest, StatusLineShowsSamplesMarkersAndRegion) {
  struct Case {
    const char* name;
    bool gpu;
    OxRenderUpdateInfo pass;
    const char* samples;
  };
  const Case cases[] = {
      {"GPU coarse pass", true, Pass(0, 3, -3, 8), "[-3-8 AA]"},
      {"GPU at the target", true, Pass(0, 1, 1, 1), "[1 AA]"},
      {"CPU without a range", false, Pass(0, 1, 3, 3), "[3/2/2/2/2/2]"},
      {"CPU coarse pass", false, Pass(0, 3, -1, 3), "[-1-3/2/2/2/2/2]"},
  };
  for (const Case& c : cases) {
    probe._gpu = c.gpu;
    EXPECT_EQ(Update(OX_RENDER_UPDATE_BEFORE_PASS, c.pass), OX_RENDER_STATUS_RENDERING) << c.name;
    const std::string line = probe.GetStatusText();
    EXPECT_NE(line.find(std::string("  Samples: ") + c.samples + "  Res: "), std::string::npos) << c.name << ": " << line;
    EXPECT_EQ(line.rfind("{GPU} ", 0) == 0, c.gpu) << c.name << ": " << line;
  }

  probe._gpu = false;
  probe._isolation.on = true;
  probe._isolation.lights = false;
  probe._isolation.materials = true;
  probe.SetDebugShading({99001, "Normals", "builtin/Normals", true});
  // The plug-in's own sessions end the core when their count drops to zero (a registry
  // build during the set-up does, when it comes first after a reset), taking the fixture's
  // universe with it: the options live in a universe of a session held for the test.
  BeginDefaultRendererSession();
  OtUniverse* universe = OxUniverse();
  RenderContext* context = probe.GetContext();
  context->SetUniverse(universe);
  OtNode* options = OxUniverseGetOptions(universe);
  OxNodeSetInt(options, "xres", 101);
  OxNodeSetInt(options, "yres", 51);
  context->SetRegionFractions(0.2f, 0.8f, 0.2f, 0.8f);
  probe._statistics.Begin(context);
  probe.UpdateStatusLine(false);
  const std::string line = probe.GetStatusText();
  EXPECT_TRUE(std::regex_match(line, std::regex(R"(\[Normals\] \[SELECTED OBJ\+MAT\] 00:00:0\d  Samples: \[.*\]  )"
                                                R"(Res: 101x51 \(61x31, x: 20-80 y: 10-40\)  Mem: \d+\.\d\d MB)")))
      << line;
  context->SetUniverse(nullptr);
  OxUniverseDestroy(universe);
  EndRendererSession();
}

TEST_F(IPRendererStatusTest, ProgressMessagesReplaceTheLineUntilRenderingBegins) {
  probe._statistics.Begin(probe.GetContext());
  IPRenderer::LogCallback(OX_LOG_RENDER, OX_SEVERITY_INFO, "00:00:03  123MB | Exporting", nullptr, &probe);
  EXPECT_TRUE(std::regex_match(probe.GetStatusText(), std::regex(R"(00:00:0\d  Exporting\.\.\. )"))) << probe.GetStatusText();
  EXPECT_EQ(probe.GetProgressText(), "Exporting");
  IPRenderer::LogCallback(OX_LOG_RENDER, OX_SEVERITY_INFO, "rendering", nullptr, &probe);
  EXPECT_EQ(probe.GetProgressText(), "");
  EXPECT_NE(probe.GetStatusText().find("Samples: "), std::string::npos);
  // A message of another universe is not this render's.
  OtParamValueMap* metadata = OxParamValueMap();
  OxParamValueMapSetPtr(metadata, "universe", universe_);
  IPRenderer::LogCallback(OX_LOG_RENDER, OX_SEVERITY_INFO, "x | Elsewhere", metadata, &probe);
  OxParamValueMapDestroy(metadata);
  EXPECT_EQ(probe.GetProgressText(), "");
}

TEST_F(IPRendererStatusTest, CallbackAnswersEachUpdateTypeAndEndsTheRender) {
  probe._state = IPRenderer::kRunning;
  const OxRenderUpdateInfo pass = Pass(0, 2, 1, 3);
  EXPECT_EQ(Update(OX_RENDER_UPDATE_BEFORE_PASS, pass), OX_RENDER_STATUS_RENDERING);
  EXPECT_EQ(Update(OX_RENDER_UPDATE_IMAGERS, pass), OX_RENDER_STATUS_RENDERING);
  EXPECT_EQ(Update(OX_RENDER_UPDATE_DURING_PASS, pass), OX_RENDER_STATUS_RENDERING);
  EXPECT_EQ(Update(OX_RENDER_UPDATE_AFTER_PASS, pass), OX_RENDER_STATUS_RENDERING);
  EXPECT_EQ(Update(OX_RENDER_UPDATE_INTERRUPT, pass), OX_RENDER_STATUS_PAUSED);
  EXPECT_EQ(Update(99, pass), OX_RENDER_STATUS_RENDERING);
  EXPECT_EQ(Update(OX_RENDER_UPDATE_FINISHED, pass), OX_RENDER_STATUS_FINISHED);
  EXPECT_EQ(probe.GetLastResult(), IPRenderer::kResultFinished);
  EXPECT_TRUE(probe.GetTimerThread().IsStopRequested());
  EXPECT_FALSE(probe.GetStatistics().running);

  EXPECT_EQ(Update(OX_RENDER_UPDATE_ERROR, pass), OX_RENDER_STATUS_FAILED);
  EXPECT_EQ(probe.GetLastResult(), IPRenderer::kResultFailed);
  EXPECT_EQ(probe.GetStatusText().rfind("Render failed! " + LogHintText(false) + "   ", 0), 0u) << probe.GetStatusText();

  // An error caused by a stop is an ordinary end.
  probe._state = IPRenderer::kStopping;
  EXPECT_EQ(Update(OX_RENDER_UPDATE_ERROR, pass), OX_RENDER_STATUS_FINISHED);
  EXPECT_EQ(probe.GetLastResult(), IPRenderer::kResultFinished);
  EXPECT_EQ(probe.GetStatusText().find("Render failed!"), std::string::npos);

  // A post-processing update of a finished render does not count passes.
  probe._updateKind = IPRenderer::kPostProcessingUpdate;
  probe._gpu = true;
  EXPECT_EQ(Update(OX_RENDER_UPDATE_BEFORE_PASS, Pass(0, 1, 5, 5)), OX_RENDER_STATUS_RENDERING);
  EXPECT_NE(probe.GetStatistics().aaSamples, 5);
}

TEST_F(IPRendererStatusTest, PassesBetweenTheFirstAndTheLastLogWithTheReducedMask) {
  RenderLogRecord* log = probe.GetContext()->GetSessionSettings();
  struct Case {
    uint32_t userMask;
    bool console;
    uint32_t between;
  };
  for (const Case c : {Case{0xe07, true, 3590}, Case{0xe06, true, 0xe06}, Case{0xe07, false, 0xe07}}) {
    log->consoleOn = c.console;
    log->consoleMask = c.userMask;
    const int passes = 4;
    std::vector<uint32_t> masks;
    for (int i = 0; i < passes; ++i) {
      Update(OX_RENDER_UPDATE_BEFORE_PASS, Pass(i, passes, i - 2, 2));
      masks.push_back(log->consoleMask);
    }
    EXPECT_EQ(masks, (std::vector<uint32_t>{c.userMask, c.between, c.between, c.userMask})) << std::hex << c.userMask;
    // The next render starts with a first pass again, as Start sets it.
    probe._firstPass = true;
  }
}

TEST_F(IPRendererStatusTest, CoreMessagesOfTheRendersUniverseAreCollected) {
  probe.GetContext()->SetUniverse(universe_);
  OtUniverse* other = OxUniverse();
  auto send = [&](OtUniverse* universe, int severity, const char* text) {
    OtParamValueMap* metadata = universe ? OxParamValueMap() : nullptr;
    if (metadata) OxParamValueMapSetPtr(metadata, "universe", universe);
    IPRenderer::CoreMessageCallback(OX_LOG_WARNINGS, severity, text, metadata, &probe);
    if (metadata) OxParamValueMapDestroy(metadata);
  };
  send(universe_, OX_SEVERITY_WARNING, "mine warning");
  send(universe_, OX_SEVERITY_ERROR, "mine error");
  send(universe_, OX_SEVERITY_INFO, "mine info");
  send(other, OX_SEVERITY_ERROR, "other error");
  send(nullptr, OX_SEVERITY_ERROR, "no metadata");
  {
    std::lock_guard lock(probe.GetMessageLock());
    EXPECT_EQ(probe.GetWarnings(), std::vector<std::string>{"mine warning"});
    EXPECT_EQ(probe.GetErrors(), std::vector<std::string>{"mine error"});
    probe.ClearMessages();
    EXPECT_TRUE(probe.GetErrors().empty());
  }
  probe.GetContext()->SetUniverse(nullptr);
}

TEST_F(IPRendererStatusTest, TimerThreadRefreshesWhileARenderRunsAndEndsWithIt) {
  // A render that stays in its pass until it is stopped.
  Script({OX_RENDER_UPDATE_BEFORE_PASS});
  IPRenderer* ipr = IPRenderer::GetInstance();
  ipr->Start();
  EXPECT_TRUE(ipr->GetTimerThread().IsRunning());
  hosttest::ResetEvents();
  // Within a little more than a second the timer has posted a status refresh.
  EXPECT_TRUE(WaitFor([] {
    for (Int32 value : IprEvents())
      if (value == kIprEventStatusText) return true;
    return false;
  }));
  ipr->Stop(false);
  EXPECT_FALSE(ipr->GetTimerThread().IsRunning());
}

}  // namespace

}  // namespace ip_renderer_status_test
