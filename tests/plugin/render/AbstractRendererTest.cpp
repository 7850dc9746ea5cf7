#include "plugin/render/AbstractRenderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "../../support/CoreFixture.h"
#include "../../support/DocFixture.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "plugin/CommandLine.h"
#include "plugin/render/RenderSessionRegistry.h"

namespace {

// A renderer that records its steps and renders nothing.
class StepRenderer : public AbstractRenderer {
public:
  std::vector<std::string> steps;
  bool stopAfterCreation = false;
  Int32 renderResult = 0;

  void CreateTranslators() override {
    steps.push_back("create");
    AbstractRenderer::CreateTranslators();
    if (stopAfterCreation) GetContext()->SetStopped(true);
  }
  void BeginSession() override {
    steps.push_back("begin");
    AbstractRenderer::BeginSession();
  }
  void exportScene() override {
    steps.push_back("export");
    AbstractRenderer::exportScene();
  }
  Int32 doRender() override {
    steps.push_back("render");
    return renderResult;
  }
  void Cleanup() override {
    steps.push_back("cleanup");
    AbstractRenderer::Cleanup();
  }
};

class AbstractRendererTest : public CoreTest {
protected:
  void SetUp() override {
    CoreTest::SetUp();
    doc_fixture::RegisterTestGenerators();
    doc = BaseDocument::Alloc();
    renderer.GetContext()->SetDocument(doc);
  }
  void TearDown() override {
    BaseDocument::Free(doc);
    CoreTest::TearDown();
  }
  BaseDocument* doc = nullptr;
  StepRenderer renderer;
};

TEST_F(AbstractRendererTest, RunsTheStepsInOrderAndReleasesTheSession) {
  renderer.renderResult = 9;
  EXPECT_EQ(renderer.render(), 9);
  EXPECT_EQ(renderer.steps, (std::vector<std::string>{"create", "begin", "export", "render", "cleanup"}));
  RenderContext* ctx = renderer.GetContext();
  EXPECT_EQ(ctx->GetUniverse(), nullptr);
  EXPECT_EQ(ctx->GetRenderSession(), nullptr);
  EXPECT_EQ(renderer.GetGraph().Size(), 0u);
  std::lock_guard lock(RenderSessionRegistry::GetMutex());
  std::vector<RenderContext*> jobs;
  RenderSessionRegistry::GetInstance().CollectGpuRenders(jobs);
  EXPECT_TRUE(jobs.empty());
}

TEST_F(AbstractRendererTest, InterruptionAfterCreationReturnsSixWithoutASession) {
  renderer.stopAfterCreation = true;
  EXPECT_EQ(renderer.render(), 6);
  EXPECT_EQ(renderer.steps, (std::vector<std::string>{"create"}));
}

TEST_F(AbstractRendererTest, GpuAdmission) {
  // Another GPU job (a Picture Viewer render) holds a session.
  RenderContext other;
  other.SetDeviceOverride(1);
  OtRenderSession* otherSession = OxRenderSession(universe_);
  RenderSessionRegistry::GetInstance().Insert(otherSession, &other);

  StepRenderer cpu;
  cpu.GetContext()->SetDocument(doc);
  cpu.GetContext()->SetDeviceOverride(0);
  EXPECT_TRUE(cpu.CanStartRender());

  StepRenderer gpu;
  gpu.GetContext()->SetDocument(doc);
  gpu.GetContext()->SetDeviceOverride(1);
  gpu.GetContext()->SetRenderKind(RenderContext::kCommandLine);  // headless: logged, no box
  EXPECT_EQ(gpu.render(), 9);  // a refused frame fails
  EXPECT_TRUE(gpu.steps.empty());
  EXPECT_TRUE(gpu.GetContext()->IsInterrupted());
  bool logged = false;
  for (const std::string& m : Messages()) logged |= m.find("   - Picture Viewer") != std::string::npos;
  EXPECT_TRUE(logged);

  // A lone interactive GPU render gives way.
  other.SetRenderKind(RenderContext::kIpr);
  StepRenderer next;
  next.GetContext()->SetDeviceOverride(1);
  EXPECT_TRUE(next.CanStartRender());
  // The admitted job holds its place before it has a session: a third GPU job is refused.
  StepRenderer third;
  third.GetContext()->SetDeviceOverride(1);
  third.GetContext()->SetRenderKind(RenderContext::kTeamRender);
  EXPECT_FALSE(third.CanStartRender());

  RenderSessionRegistry::GetInstance().Remove(otherSession);
  OxRenderSessionDestroy(otherSession);
}

TEST_F(AbstractRendererTest, TwoGpuJobsStartingTogetherCannotBothPass) {
  for (int round = 0; round < 20; ++round) {
    StepRenderer a, b;
    for (StepRenderer* r : {&a, &b}) {
      r->GetContext()->SetDeviceOverride(1);
      r->GetContext()->SetRenderKind(RenderContext::kCommandLine);
    }
    std::atomic<int> admitted{0};
    std::thread ta([&] { admitted += a.CanStartRender() ? 1 : 0; });
    std::thread tb([&] { admitted += b.CanStartRender() ? 1 : 0; });
    ta.join();
    tb.join();
    EXPECT_EQ(admitted.load(), 1) << round;
  }
  // The renderers' places ended with them.
  std::lock_guard lock(RenderSessionRegistry::GetMutex());
  std::vector<RenderContext*> jobs;
  RenderSessionRegistry::GetInstance().CollectGpuRenders(jobs);
  EXPECT_TRUE(jobs.empty());
}

TEST_F(AbstractRendererTest, AnAdmittedJobGivesUpItsPlaceOnEveryExit) {
  auto gpuJobs = [] {
    std::lock_guard lock(RenderSessionRegistry::GetMutex());
    std::vector<RenderContext*> jobs;
    RenderSessionRegistry::GetInstance().CollectGpuRenders(jobs);
    return jobs.size();
  };
  renderer.GetContext()->SetDeviceOverride(1);
  renderer.stopAfterCreation = true;
  EXPECT_EQ(renderer.render(), 6);
  EXPECT_EQ(gpuJobs(), 0u);
  renderer.stopAfterCreation = false;
  renderer.GetContext()->SetStopped(false);
  EXPECT_EQ(renderer.render(), 0);
  EXPECT_EQ(gpuJobs(), 0u);
}

TEST_F(AbstractRendererTest, FewerThanTwoMotionKeysMeanMotionBlurOff) {
  RenderContext* ctx = renderer.GetContext();
  ctx->UpdateVideoPost();
  ASSERT_NE(ctx->GetVideoPostSettings(), nullptr);
  ctx->GetVideoPostSettings()->SetBool(1200, true);
  for (Int32 keys : {0, 1}) {
    ctx->GetVideoPostSettings()->SetInt32(1210, keys);
    renderer.initTranslators();
    EXPECT_EQ(ctx->GetMotionKeyCount(), 1) << keys;
    EXPECT_TRUE(renderer.GetMotionTranslators().empty());
  }
  ctx->GetVideoPostSettings()->SetInt32(1210, 3);
  renderer.initTranslators();
  EXPECT_EQ(ctx->GetMotionKeyCount(), 3);
}

TEST_F(AbstractRendererTest, DriverPostfixesCloneTheDriverPerEye) {
  RenderContext* ctx = renderer.GetContext();
  ctx->SetUniverse(universe_);
  OtNode* driver = OxNode(universe_, "driver_exr", "/out");
  ASSERT_NE(driver, nullptr);
  OxNodeSetStr(driver, "filename", "/renders/shot_$STEREO.exr");
  ctx->AddKeptName("/out", {nullptr, "left"});
  ctx->AddKeptName("/out", {nullptr, "right"});
  renderer.ExpandDriverPostfixes();
  renderer.ExpandDriverPostfixes();  // a second pass replaces the clones
  OtNode* left = OxNodeLookUpByName(universe_, "/out_left");
  OtNode* right = OxNodeLookUpByName(universe_, "/out_right");
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  EXPECT_NE(OxNodeGetStr(left, "filename").str(), OxNodeGetStr(right, "filename").str());
  EXPECT_NE(OxNodeLookUpByName(universe_, "/out"), nullptr);  // the driver itself stays
  ctx->SetUniverse(nullptr);
}

}  // namespace

namespace {

TEST(LogMasks, ByVerbosity) {
  const std::vector<std::pair<Int32, uint32_t>> table = {{0, 0xe04}, {1, 0xe06}, {2, 0xed7}, {3, 0x1fff}, {4, 0}, {7, 0}, {-1, 0}};
  for (const auto& [verbosity, mask] : table) EXPECT_EQ(LogMaskForVerbosity(verbosity), mask) << verbosity;
}

TEST_F(AbstractRendererTest, CommandLineOverridesReachTheJobsLogSettings) {
  RenderContext* ctx = renderer.GetContext();
  ctx->UpdateVideoPost();
  BaseContainer* settings = ctx->GetVideoPostSettings();
  ASSERT_NE(settings, nullptr);
  settings->SetInt32(4120, 2);
  ctx->SetRenderKind(RenderContext::kCommandLine);
  CommandLineOverrides& overrides = GetCommandLineOverrides();
  const CommandLineOverrides saved = overrides;
  overrides = CommandLineOverrides();
  overrides.logToConsoleGiven = true;
  overrides.logToConsole = true;
  overrides.logLevel = 7;  // no such verbosity: nothing is logged
  renderer.render();
  EXPECT_TRUE(settings->GetBool(4121));
  EXPECT_EQ(settings->GetInt32(4120), 7);
  EXPECT_TRUE(ctx->GetSessionSettings()->consoleOn);
  EXPECT_EQ(ctx->GetSessionSettings()->consoleMask, 0u);
  EXPECT_EQ(ctx->GetDeviceOverride(), -1);  // no device given: the settings decide

  // Verbosity 1 from the settings themselves, for any other kind.
  overrides = CommandLineOverrides();
  settings->SetInt32(4120, 1);
  settings->SetBool(4100, true);
  settings->SetFilename(4101, Filename(String("/tmp/job.log")));
  ctx->SetRenderKind(RenderContext::kPictureViewer);
  SessionSettings session;
  renderer.FillSessionSettings(session);
  EXPECT_EQ(session.log.logMask, 0xe06u);
  EXPECT_EQ(session.record.fileMask, 0xe06u);
  EXPECT_TRUE(session.log.logToFile);
  EXPECT_EQ(session.log.logFile, "/tmp/job.log");
  overrides = saved;
}

}  // namespace
