// The interactive renderer's life cycle: start, stop, restart, pause and interrupt, with
// the events and requests they post, and the process-wide instance.
#include <gtest/gtest.h>

#include "IPRendererFixture.h"
#include "c4d_baseobject.h"
#include "c4d_nodedata.h"
#include "c4d_plugin.h"
#include "c4d_thread.h"
#include "plugin/entry/Tamrik.h"

namespace ip_renderer_life_cycle_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

constexpr Int32 kRecorderId = 1999401;

// An object that records the plug-in requests broadcast to the document.
struct RequestRecorder : ObjectData {
  static NodeData* Alloc() { return NewObjClear<RequestRecorder>(); }
  static std::vector<Int32>& Codes() {
    static std::vector<Int32> codes;
    return codes;
  }
  Bool Message(GeListNode*, Int32 type, void* data) override {
    if (type == 9 && data) Codes().push_back(static_cast<BaseContainer*>(data)->GetInt32(1000));
    return true;
  }
};

class IPRendererLifeCycleTest : public IPRendererTest {
protected:
  void SetUp() override {
    IPRendererTest::SetUp();
    if (!FindPlugin(kRecorderId))
      RegisterObjectPlugin(kRecorderId, String("Recorder"), 0, &RequestRecorder::Alloc, String(), nullptr, 0);
    BaseObject* recorder = BaseObject::Alloc(kRecorderId);
    ASSERT_NE(recorder, nullptr);
    doc->InsertObject(recorder, nullptr, nullptr);
    RequestRecorder::Codes().clear();
  }
};

TEST_F(IPRendererLifeCycleTest, StartRunsAndStopEndsTheRenderWithEventsAndRequests) {
  Script({OX_RENDER_UPDATE_BEFORE_PASS, OX_RENDER_UPDATE_AFTER_PASS, OX_RENDER_UPDATE_FINISHED});
  IPRenderer* ipr = IPRenderer::GetInstance();
  EXPECT_EQ(IPRenderer::GetInstance(), ipr);
  EXPECT_TRUE(ipr->IsStopped());
  EXPECT_EQ(ipr->Start(), 0);
  EXPECT_TRUE(ipr->IsRunning());
  EXPECT_TRUE(ipr->IsActive());
  ASSERT_NE(ipr->GetContext(), nullptr);
  EXPECT_EQ(ipr->GetContext()->GetRenderKind(), RenderContext::kIpr);
  EXPECT_NE(ipr->GetContext()->GetUniverse(), nullptr);
  EXPECT_EQ(OxTestingGetRenderCounts().begin, 1);
  EXPECT_TRUE(WaitFor([&] { return !ipr->IsRendering(); }));
  // The status timer ends with the render; a tick it began before then may still post.
  EXPECT_TRUE(WaitFor([&] { return !ipr->GetTimerThread().IsRunning(); }));
  EXPECT_EQ(ipr->GetLastResult(), IPRenderer::kResultFinished);
  EXPECT_EQ(RequestRecorder::Codes(), std::vector<Int32>{IPRenderer::kRequestIprStarts});
  // The start: state changed before the export's status texts.
  const std::vector<Int32> started = IprEvents();
  ASSERT_FALSE(started.empty());
  EXPECT_EQ(started.front(), kIprEventStateChanged);

  hosttest::ResetEvents();
  ipr->Stop(false);
  EXPECT_TRUE(ipr->IsStopped());
  EXPECT_FALSE(ipr->IsRendering());
  EXPECT_EQ(ipr->GetContext()->GetUniverse(), nullptr);
  EXPECT_EQ(ipr->GetGraph().Size(), 0u);
  EXPECT_EQ(IprEvents(), std::vector<Int32>{kIprEventStateChanged});
  EXPECT_EQ(RequestRecorder::Codes(), (std::vector<Int32>{IPRenderer::kRequestIprStarts, IPRenderer::kRequestIprStops}));
  EXPECT_FALSE(ipr->GetTimerThread().IsRunning());

  // Stopping again does nothing and posts nothing.
  hosttest::ResetEvents();
  ipr->Stop(false);
  EXPECT_TRUE(IprEvents().empty());
  EXPECT_EQ(RequestRecorder::Codes().size(), 2u);
}

TEST_F(IPRendererLifeCycleTest, StartWhileRunningStopsFirstAndRunsAgain) {
  Script({OX_RENDER_UPDATE_BEFORE_PASS, OX_RENDER_UPDATE_AFTER_PASS, OX_RENDER_UPDATE_FINISHED});
  IPRenderer* ipr = IPRenderer::GetInstance();
  ipr->Start();
  ipr->Start();
  EXPECT_TRUE(ipr->IsRunning());
  EXPECT_EQ(RequestRecorder::Codes(),
            (std::vector<Int32>{IPRenderer::kRequestIprStarts, IPRenderer::kRequestIprStops, IPRenderer::kRequestIprStarts}));
  EXPECT_EQ(OxTestingGetRenderCounts().begin, 2);
}

TEST_F(IPRendererLifeCycleTest, PauseTogglesOnlyBetweenRunningAndPaused) {
  IPRenderer* ipr = IPRenderer::GetInstance();
  ipr->TogglePause();
  EXPECT_TRUE(ipr->IsStopped());
  ipr->SetPaused(true);
  EXPECT_TRUE(ipr->IsStopped());

  Script({OX_RENDER_UPDATE_BEFORE_PASS, OX_RENDER_UPDATE_FINISHED});
  ipr->Start();
  ipr->TogglePause();
  EXPECT_TRUE(ipr->IsPaused());
  EXPECT_TRUE(ipr->IsActive());
  ipr->SetPaused(true);
  EXPECT_TRUE(ipr->IsPaused());
  ipr->TogglePause();
  EXPECT_TRUE(ipr->IsRunning());

  // A stop while paused ends the render like a stop while running.
  ipr->TogglePause();
  ipr->Stop(false);
  EXPECT_TRUE(ipr->IsStopped());
  EXPECT_EQ(ipr->GetContext()->GetUniverse(), nullptr);
}

TEST_F(IPRendererLifeCycleTest, RestartOffTheMainThreadOnlyPostsTheRestartEvent) {
  Script({OX_RENDER_UPDATE_BEFORE_PASS, OX_RENDER_UPDATE_FINISHED});
  IPRenderer* ipr = IPRenderer::GetInstance();
  ipr->Start();
  const int begins = OxTestingGetRenderCounts().begin;
  // The finished render's timer refreshes the status line no more.
  ASSERT_TRUE(WaitFor([&] { return !ipr->GetTimerThread().IsRunning(); }));
  hosttest::ResetEvents();
  std::thread worker([&] { ipr->Restart(); });
  worker.join();
  EXPECT_EQ(IprEvents(), std::vector<Int32>{kIprEventRestart});
  EXPECT_EQ(OxTestingGetRenderCounts().begin, begins);

  // On the main thread it stops and starts again, keeping the display links.
  ipr->Restart();
  EXPECT_TRUE(ipr->IsRunning());
  EXPECT_EQ(OxTestingGetRenderCounts().begin, begins + 1);
}

TEST_F(IPRendererLifeCycleTest, RefusedBeginShowsAFailedRender) {
  Script({}, OX_ERROR);
  IPRenderer* ipr = IPRenderer::GetInstance();
  ipr->Start();
  EXPECT_TRUE(ipr->IsRunning());
  EXPECT_FALSE(ipr->IsRendering());
  EXPECT_EQ(ipr->GetLastResult(), IPRenderer::kResultFailed);
  EXPECT_EQ(ipr->GetStatusText().rfind("Render failed! ", 0), 0u) << ipr->GetStatusText();
  EXPECT_FALSE(ipr->GetTimerThread().IsRunning() && !ipr->GetTimerThread().IsStopRequested());
}

TEST_F(IPRendererLifeCycleTest, DestroyInstanceStopsTheRenderAndTheTimer) {
  // A render that stays in its pass until interrupted.
  Script({OX_RENDER_UPDATE_BEFORE_PASS});
  IPRenderer* ipr = IPRenderer::GetInstance();
  ipr->Start();
  EXPECT_TRUE(ipr->GetTimerThread().IsRunning() || ipr->GetTimerThread().IsStopRequested());
  IPRenderer::DestroyInstance();
  EXPECT_EQ(IPRenderer::PeekInstance(), nullptr);
  EXPECT_FALSE(OxRenderIsAnyActive());
}

}  // namespace

// Other plug-ins ask the plug-in whether an interactive pass is rendering.
TEST_F(IPRendererLifeCycleTest, TheRenderingQueryAnswersFromTheInteractiveRender) {
  const auto rendering = [] {
    bool answer = false;
    EXPECT_TRUE(PluginMessage(kIprRenderingQueryMessage, &answer));
    return answer;
  };
  IPRenderer::DestroyInstance();
  EXPECT_FALSE(rendering());
  EXPECT_EQ(IPRenderer::PeekInstance(), nullptr);  // asking makes no renderer

  Script({OX_RENDER_UPDATE_BEFORE_PASS});  // a pass that has not finished
  IPRenderer* ipr = IPRenderer::GetInstance();
  ASSERT_EQ(ipr->Start(), 0);
  ASSERT_TRUE(WaitFor([&] { return ipr->IsRendering(); }));
  EXPECT_TRUE(rendering());
  ipr->Stop(false);
  EXPECT_FALSE(rendering());
}

}  // namespace ip_renderer_life_cycle_test
