// One blocking render, and the texture search path handed to the core through one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ox_testing_render.h"
#include "plugin/util/core/RenderAndWait.h"
#include "plugin/util/core/RendererSession.h"

namespace render_and_wait_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Gives each test an open renderer session with its own universe and render session. TearDown
// undoes this in reverse order, after removing the script so that it cannot steer a later test's
// render.
class RenderAndWaitTest : public ::testing::Test {
protected:
  void SetUp() override {
    BeginRendererSession(0, false, false, nullptr);
    universe = OxUniverse();
    session = OxRenderSession(universe, 0);
    OxTestingResetRenderCounts();
  }
  void TearDown() override {
    OxTestingClearRenderScript();
    OxRenderSessionDestroy(session);
    OxUniverseDestroy(universe);
    EndRendererSession();
  }
  // The script must be in place before the render begins, because it decides which updates and
  // statuses the blocking call meets.
  int Render(OxTestingRenderScript script, int mode) {
    OxTestingSetRenderScript(script);
    return RenderAndWait(session, mode);
  }

  OtUniverse* universe = nullptr;
  OtRenderSession* session = nullptr;
};

}  // namespace

TEST_F(RenderAndWaitTest, ResultsFollowTheFinalStatusAndTheMode) {
  // The last update decides the result. An interrupt gives 6 in mode 0 but 0 in mode 1, while an
  // error gives 9 in both modes.
  const struct {
    std::vector<int> updates;
    int mode;
    int expected;
  } cases[] = {
      {{OX_RENDER_UPDATE_BEFORE_PASS, OX_RENDER_UPDATE_FINISHED}, 0, 0},
      {{OX_RENDER_UPDATE_BEFORE_PASS, OX_RENDER_UPDATE_INTERRUPT}, 0, 6},
      {{OX_RENDER_UPDATE_BEFORE_PASS, OX_RENDER_UPDATE_INTERRUPT}, 1, 0},  // exporters: no error
      {{OX_RENDER_UPDATE_BEFORE_PASS, OX_RENDER_UPDATE_ERROR}, 0, 9},
      {{OX_RENDER_UPDATE_ERROR}, 1, 9},
  };
  for (const auto& c : cases) {
    // The counters add up across renders, so they are reset for each case to let the check below
    // expect exactly one end call.
    OxTestingResetRenderCounts();
    OxTestingRenderScript script;
    script.update_kinds = c.updates;
    EXPECT_EQ(Render(script, c.mode), c.expected);
    EXPECT_EQ(OxTestingGetRenderCounts().end, 1);
    // Starts as true, so the false expected below must have been read from the session's hint.
    bool progressive = true;
    EXPECT_TRUE(OxRenderGetHintBool(session, OtString("progressive"), progressive));
    EXPECT_FALSE(progressive);
  }
}

TEST_F(RenderAndWaitTest, WaitsWhileTheRenderRuns) {
  OxTestingRenderScript script;
  script.statuses = {OX_RENDER_STATUS_RENDERING, OX_RENDER_STATUS_RENDERING, OX_RENDER_STATUS_FINISHED};
  EXPECT_EQ(Render(script, 0), 0);
  // The script reports rendering twice before finished, so at least three reads are needed;
  // returning sooner would mean the wait was cut short.
  EXPECT_GE(OxTestingGetRenderCounts().status_reads, 3);
}

TEST_F(RenderAndWaitTest, ARenderThatCannotBeginIsNotEnded) {
  OxTestingRenderScript script;
  script.begin_result = OX_ERROR_NO_CAMERA;
  // The begin error is passed on as the result, and since nothing was started, no end call may
  // follow.
  EXPECT_EQ(Render(script, 0), OX_ERROR_NO_CAMERA);
  EXPECT_EQ(OxTestingGetRenderCounts().end, 0);
}

TEST(UpdateTextureSearchPath, HandsANewPathToTheCoreOnce) {
  RendererSessionState& state = RendererSessionState::Get(false);
  state.GetPathState().lastTextureSearchPath.clear();  // process-wide: another test may have set it
  OxTestingResetRenderCounts();
  UpdateTextureSearchPath(state, "/textures/a;/textures/b");
  EXPECT_EQ(state.GetPathState().lastTextureSearchPath, "/textures/a;/textures/b");
  // One begin shows that the new path was handed over through a render. The checks after it show
  // that the temporary session was closed and its use count returned to 0.
  EXPECT_EQ(OxTestingGetRenderCounts().begin, 1);
  EXPECT_FALSE(OxOstrelIsActive());  // its session ended again
  EXPECT_EQ(state.useCount, 0);

  UpdateTextureSearchPath(state, "/textures/a;/textures/b");
  EXPECT_EQ(OxTestingGetRenderCounts().begin, 1);  // same path: the core is not touched
}

TEST(UpdateTextureSearchPath, KeepsTheOldPathWhileARenderRuns) {
  RendererSessionState& state = RendererSessionState::Get(false);
  // Planted directly in the state, so that an unchanged value later proves the update was turned
  // down.
  state.GetPathState().lastTextureSearchPath = "/textures/old";
  BeginRendererSession(0, false, false, nullptr);
  OtUniverse* universe = OxUniverse();
  OtRenderSession* session = OxRenderSession(universe, 0);
  // The render runs until the test lets its one update end (a render that finished by itself
  // meanwhile would let the path through).
  OxTestingRenderScript script;
  script.update_kinds = {OX_RENDER_UPDATE_BEFORE_PASS};
  OxTestingSetRenderScript(script);
  // Static because the callback is passed as a plain function pointer and so cannot capture a
  // local. It keeps its value between runs of the test, hence the separate reset to false.
  static std::atomic<bool> released;
  released = false;
  const OxRenderUpdateCallback holdUntilReleased = [](void*, int, const OxRenderUpdateInfo*) {
    while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return OX_RENDER_STATUS_FINISHED;
  };
  ASSERT_EQ(OxRenderBegin(session, 0, holdUntilReleased, nullptr), OX_SUCCESS);
  ASSERT_TRUE(OxRenderIsAnyActive());

  UpdateTextureSearchPath(state, "/textures/new");
  EXPECT_EQ(state.GetPathState().lastTextureSearchPath, "/textures/old");
  // Removes the planted path from the process-wide state, so a later update is not compared with
  // it.
  state.GetPathState().lastTextureSearchPath.clear();

  // The callback loops until this flag is true, so it must be set before the render is ended.
  released = true;
  OxTestingClearRenderScript();
  OxRenderEnd(session);
  OxRenderSessionDestroy(session);
  OxUniverseDestroy(universe);
  EndRendererSession();
}

}  // namespace render_and_wait_test
