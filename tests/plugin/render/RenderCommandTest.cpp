// The Render command (1038578) on the cube example: the command starts and stops the
// interactive render (a paused one counts as active), and scripts drive it by sub-id.
#include <gtest/gtest.h>

#include "IPRendererFixture.h"
#include "plugin/commands/OstrelRenderCommand.h"

namespace render_command_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using RenderCommandTest = IPRendererTest;

// Execute gets no argument that says start or stop; it decides from the state of the interactive
// render, so the order of the calls matters.
TEST_F(RenderCommandTest, TheCommandTogglesTheInteractiveRenderAndPausedCountsAsActive) {
  Script({OX_RENDER_UPDATE_BEFORE_PASS});
  OstrelRenderCommand command;
  IPRenderer* ipr = IPRenderer::GetInstance();
  EXPECT_TRUE(command.Execute(doc, nullptr));
  EXPECT_TRUE(ipr->IsRunning());
  EXPECT_TRUE(command.Execute(doc, nullptr));
  EXPECT_TRUE(ipr->IsStopped());

  // The render is stopped at this point, so this call starts a new one and gives the pause request
  // something to act on.
  EXPECT_TRUE(command.Execute(doc, nullptr));
  EXPECT_TRUE(command.ExecuteSubID(doc, OstrelRenderCommand::kSubTogglePause, nullptr));
  EXPECT_TRUE(ipr->IsPaused());
  EXPECT_TRUE(command.Execute(doc, nullptr));
  EXPECT_TRUE(ipr->IsStopped()) << "a paused render is stopped, not started again";
}

TEST_F(RenderCommandTest, SubIdsStartStopAndIgnoreTheRest) {
  Script({OX_RENDER_UPDATE_BEFORE_PASS});
  OstrelRenderCommand command;
  IPRenderer* ipr = IPRenderer::GetInstance();
  EXPECT_TRUE(command.ExecuteSubID(doc, OstrelRenderCommand::kSubStart, nullptr));
  EXPECT_TRUE(ipr->IsRunning());
  // Ignored ids return true as well, so the return value does not tell whether anything was done;
  // the running state has to be checked after each one.
  for (const Int32 ignored : {0, 6, 100}) {
    EXPECT_TRUE(command.ExecuteSubID(doc, ignored, nullptr));
    EXPECT_TRUE(ipr->IsRunning()) << ignored;
  }
  EXPECT_TRUE(command.ExecuteSubID(doc, OstrelRenderCommand::kSubApplyChanges, nullptr));
  EXPECT_TRUE(command.ExecuteSubID(doc, OstrelRenderCommand::kSubStop, nullptr));
  EXPECT_TRUE(ipr->IsStopped());
}

TEST_F(RenderCommandTest, SubIdFiveRendersTheStoredFrameRangeSmall) {
  OstrelRenderCommand command;
  // Has to run before the range is stored below. False means a refusal here, while the ignored ids
  // answer true.
  EXPECT_FALSE(command.ExecuteSubID(doc, OstrelRenderCommand::kSubFrameRange, nullptr)) << "no stored range";
  BaseContainer range;
  range.SetInt32(OstrelRenderCommand::kFirstFrame, 0);
  range.SetInt32(OstrelRenderCommand::kLastFrame, 1);
  range.SetInt32(OstrelRenderCommand::kFrameStep, 1);
  // The command takes its range from this container in the document's settings, not from an
  // argument. Both ends count: first 0, last 1 and step 1 give frames 0 and 1, hence two render
  // begins.
  doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetContainer(kRenderOverridesId, range);
  EXPECT_TRUE(command.ExecuteSubID(doc, OstrelRenderCommand::kSubFrameRange, nullptr));
  EXPECT_EQ(OxTestingGetRenderCounts().begin, 2) << "one render per frame of the range";
}

}  // namespace

}  // namespace render_command_test
