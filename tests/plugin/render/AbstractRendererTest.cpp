/*
 * Exercises the renderer's frame sequence with a subclass that records each step and returns a
 * preset result instead of rendering. Some tests run the whole of render(); others call a single
 * stage, such as translator set-up, driver cloning or the merging of search paths, and read the
 * outcome from the context, the nodes and the logged messages. Tests that call a node stage
 * directly may put the fixture's universe into the context themselves and take it out again at the
 * end. GPU admission works through one shared session registry, whose job list is read under its
 * mutex, so jobs left behind would affect later tests.
 */
#include "plugin/render/AbstractRenderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../../support/CoreFixture.h"
#include "../../support/DocFixture.h"
#include "../../support/RendererElements.h"
#include "support/TempFolderTree.h"
#include "c4d_renderdata.h"
#include "host_testing_app.h"
#include "c4d_videopost.h"
#include "plugin/entry/CommandLine.h"
#include "plugin/display/RenderSessionRegistry.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/tags/OstrelBkgObjectMaskTagTranslator.h"

namespace abstract_renderer_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// A renderer that records its steps and renders nothing.
class StepRenderer : public AbstractRenderer {
public:
  // Each name is added before the base class runs, so the list shows the order in which steps were
  // entered.
  std::vector<std::string> steps;
  // Simulates a user's stop that arrives once the translators exist but before a session begins.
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
  // Unlike the other overrides this one does not call the base class, so no image is computed.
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
    // The base fixture is set up first and torn down last, so the document lives entirely within
    // it.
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
  // A value that only doRender supplies here, which shows that render() passes its result on after
  // the cleanup.
  renderer.renderResult = 9;
  EXPECT_EQ(renderer.render(), 9);
  EXPECT_EQ(renderer.steps, (std::vector<std::string>{"create", "begin", "export", "render", "cleanup"}));
  RenderContext* ctx = renderer.GetContext();
  // Cleanup leaves the context without universe and session, and the graph without translators.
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
  // The stop is noticed before the session begins, so neither export nor cleanup is entered.
  EXPECT_EQ(renderer.steps, (std::vector<std::string>{"create"}));
}

TEST_F(AbstractRendererTest, GpuAdmission) {
  // Another GPU job (a Picture Viewer render) holds a session.
  RenderContext other;
  // In these tests a device override of 1 makes a GPU job and 0 a CPU job.
  other.SetDeviceOverride(1);
  OtRenderSession* otherSession = OxRenderSession(universe_);
  RenderSessionRegistry::GetInstance().Insert(otherSession, &other);

  StepRenderer cpu;
  cpu.GetContext()->SetDocument(doc);
  cpu.GetContext()->SetDeviceOverride(0);
  // A CPU job is admitted even while a GPU job holds a session.
  EXPECT_TRUE(cpu.CanStartRender());

  StepRenderer gpu;
  gpu.GetContext()->SetDocument(doc);
  gpu.GetContext()->SetDeviceOverride(1);
  gpu.GetContext()->SetRenderKind(RenderContext::kCommandLine);  // headless: logged, no box
  EXPECT_EQ(gpu.render(), 9);  // a refused frame fails
  // Refusal comes before the first step: no translators are created, and the context is marked as
  // interrupted.
  EXPECT_TRUE(gpu.steps.empty());
  EXPECT_TRUE(gpu.GetContext()->IsInterrupted());
  bool logged = false;
  // The message lists the running jobs by kind, one indented line for each, so the user can see
  // what blocks the render.
  for (const std::string& m : Messages()) logged |= m.find("   - Picture Viewer") != std::string::npos;
  EXPECT_TRUE(logged);

  // A lone interactive GPU render gives way.
  other.SetRenderKind(RenderContext::kIpr);
  StepRenderer next;
  next.GetContext()->SetDeviceOverride(1);
  EXPECT_TRUE(next.CanStartRender());
  // The admitted job holds its place before it has a session: a third GPU job is refused.
  // Refused: a Team Render job (no one at its screen) only logs; a Picture Viewer render shows
  // the box.
  const size_t boxes = hosttest::Dialogs().size();
  StepRenderer third;
  third.GetContext()->SetDeviceOverride(1);
  third.GetContext()->SetRenderKind(RenderContext::kTeamRender);
  EXPECT_FALSE(third.CanStartRender());
  EXPECT_EQ(hosttest::Dialogs().size(), boxes);
  StepRenderer viewer;
  viewer.GetContext()->SetDeviceOverride(1);
  // No render kind is set here: a new context counts as a Picture Viewer render.
  EXPECT_FALSE(viewer.CanStartRender());
  ASSERT_EQ(hosttest::Dialogs().size(), boxes + 1);
  // Comparing rfind from position 0 with 0 checks that the text begins with this sentence.
  EXPECT_EQ(hosttest::Dialogs().back().text.rfind("Multiple GPU renders are not allowed.\n", 0), 0u);

  // Taken out of the registry before it is destroyed, so that the registry never lists a dead
  // session.
  RenderSessionRegistry::GetInstance().Remove(otherSession);
  OxRenderSessionDestroy(otherSession);
}

// Checking for other jobs and taking the place must be one step. If they were separate, both
// threads could find the registry free and both be admitted. Twenty rounds give such an overlap
// more chances to occur.
TEST_F(AbstractRendererTest, TwoGpuJobsStartingTogetherCannotBothPass) {
  for (int round = 0; round < 20; ++round) {
    // Declared inside the loop, so both renderers and the place one of them took are gone before
    // the next round.
    StepRenderer a, b;
    for (StepRenderer* r : {&a, &b}) {
      r->GetContext()->SetDeviceOverride(1);
      // The command-line kind only logs a refusal, so neither thread opens a box.
      r->GetContext()->SetRenderKind(RenderContext::kCommandLine);
    }
    std::atomic<int> admitted{0};
    std::thread ta([&] { admitted += a.CanStartRender() ? 1 : 0; });
    std::thread tb([&] { admitted += b.CanStartRender() ? 1 : 0; });
    ta.join();
    tb.join();
    // Exactly one: 2 would mean that both slipped through, 0 that they refused each other.
    EXPECT_EQ(admitted.load(), 1) << round;
  }
  // The renderers' places ended with them.
  std::lock_guard lock(RenderSessionRegistry::GetMutex());
  std::vector<RenderContext*> jobs;
  RenderSessionRegistry::GetInstance().CollectGpuRenders(jobs);
  EXPECT_TRUE(jobs.empty());
}

TEST_F(AbstractRendererTest, AnAdmittedJobGivesUpItsPlaceOnEveryExit) {
  // Takes the registry's lock for each count and releases it on return.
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
  // The stop flag is cleared by hand so that the second run of the same renderer goes through to
  // its end.
  renderer.GetContext()->SetStopped(false);
  EXPECT_EQ(renderer.render(), 0);
  EXPECT_EQ(gpuJobs(), 0u);
}

// Blur needs at least two points in time. A key count of 0 or 1 therefore becomes a single key
// without motion translators, even with the switch on, while 3 is kept as it is.
TEST_F(AbstractRendererTest, FewerThanTwoMotionKeysMeanMotionBlurOff) {
  RenderContext* ctx = renderer.GetContext();
  // Fetches the video post settings into the context; the test needs them before it can change
  // values.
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
  // Each kept name pairs the driver with a postfix, and the clone is named from both: "/out" and
  // "left" give "/out_left".
  ctx->AddKeptName("/out", {nullptr, "left"});
  ctx->AddKeptName("/out", {nullptr, "right"});
  renderer.ExpandDriverPostfixes();
  renderer.ExpandDriverPostfixes();  // a second pass replaces the clones
  OtNode* left = OxNodeLookUpByName(universe_, "/out_left");
  OtNode* right = OxNodeLookUpByName(universe_, "/out_right");
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  // The $STEREO token is resolved separately in each clone, so the two eyes do not write to the
  // same file.
  EXPECT_NE(OxNodeGetStr(left, "filename").str(), OxNodeGetStr(right, "filename").str());
  EXPECT_NE(OxNodeLookUpByName(universe_, "/out"), nullptr);  // the driver itself stays
  ctx->SetUniverse(nullptr);
}

}  // namespace

namespace {

// Each level from 0 to 3 keeps the bits of the one below: 0xe06 is 0xe04 plus 0x2, and 0xed7 adds
// 0xd1 to that. Values outside this range give 0, so nothing is logged.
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
  // The overrides are shared by the whole process, so they are copied here and put back at the
  // end.
  const CommandLineOverrides saved = overrides;
  overrides = CommandLineOverrides();
  // Whether the option was given is kept apart from its value, so an explicit "off" can be told
  // from no option.
  overrides.logToConsoleGiven = true;
  overrides.logToConsole = true;
  overrides.logLevel = 7;  // no such verbosity: nothing is logged
  renderer.render();
  // The overrides are written into the job's own settings: the verbosity of 2 set above is now 7,
  // which gives the mask 0.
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
  // Called directly, without a render, to see how the settings alone fill the session.
  renderer.FillSessionSettings(session);
  // Verbosity 1 gives 0xe06, and the same mask goes to the log and to the file record.
  EXPECT_EQ(session.log.logMask, 0xe06u);
  EXPECT_EQ(session.record.fileMask, 0xe06u);
  EXPECT_TRUE(session.log.logToFile);
  EXPECT_EQ(session.log.logFile, "/tmp/job.log");
  overrides = saved;
}

}  // namespace

namespace {

TEST_F(AbstractRendererTest, SearchPathsMergeWithoutRepeatingFoldersOfTheDocument) {
  RenderContext* ctx = renderer.GetContext();
  ctx->SetUniverse(universe_);
  doc->SetDocumentPath(Filename(String("/proj")));
  OtNode* options = OxUniverseGetOptions(universe_);
  OxNodeSetStr(options, "texture_searchpath", "tex");
  renderer.MergeSearchPaths({"/proj", "/proj/tex", "/other", "tex"}, "texture_searchpath");
  // "tex" was there already and stays first. "/proj/tex" is the same folder seen from the
  // document's path "/proj", and the second "tex" repeats it, so both are dropped. "/other" is
  // added, and the document's own folder goes last although it was passed first.
  EXPECT_EQ(OxNodeGetStr(options, "texture_searchpath").str(), "tex;/other;/proj");
  OxNodeSetStr(options, "procedural_searchpath", "");
  renderer.MergeSearchPaths({"/procs"}, "procedural_searchpath");
  EXPECT_EQ(OxNodeGetStr(options, "procedural_searchpath").str(), "/procs");
  ctx->SetUniverse(nullptr);
}

// The network is far_curvature > upstream > add > disp, with near_curvature feeding the other
// input of add. The check walks it from the displacement shader and cuts just the two links that
// come from curvature nodes.
TEST_F(AbstractRendererTest, CurvatureShadersAreCutOutOfDisplacementNetworks) {
  RenderContext* ctx = renderer.GetContext();
  OtNode* displacement = OxNode(universe_, "multiply", "disp");
  OtNode* add = OxNode(universe_, "add", "add");
  OtNode* near = OxNode(universe_, "curvature", "near_curvature");
  OtNode* upstream = OxNode(universe_, "multiply", "upstream");
  OtNode* far = OxNode(universe_, "curvature", "far_curvature");
  ASSERT_TRUE(OxNodeLink(add, "input1", displacement));
  ASSERT_TRUE(OxNodeLink(near, "input1", add));
  ASSERT_TRUE(OxNodeLink(upstream, "input2", add));
  ASSERT_TRUE(OxNodeLink(far, "input2", upstream));
  ctx->GetDisplacementShaders().insert(displacement);
  ctx->CheckDisplacementShaders();
  EXPECT_TRUE(OxNodeIsLinked(displacement, "input1"));
  EXPECT_FALSE(OxNodeIsLinked(add, "input1"));
  EXPECT_TRUE(OxNodeIsLinked(add, "input2"));
  EXPECT_FALSE(OxNodeIsLinked(upstream, "input2"));  // further upstream, still visited
  int warnings = 0;
  for (const std::string& m : Messages())
    warnings += m.find("curvature shader is not valid in displacement context, ignoring") != std::string::npos;
  // One warning for each link that was cut.
  EXPECT_EQ(warnings, 2);
  // The set is used up by the check, so shaders must be collected again for another one.
  EXPECT_TRUE(ctx->GetDisplacementShaders().empty());
}

}  // namespace

namespace {

// The least a translator needs to pass as the scene's background; the mask tags are read from the
// object it is given.
class BackgroundTranslator : public AbstractTranslator {
public:
  BackgroundTranslator(BaseList2D* element, RenderContext* context)
      : AbstractTranslator("BackgroundTranslator", element, context) {}
  const char* GetNodeEntryName() override { return "flat"; }
  bool IsBackground() const override { return true; }
};

TEST_F(AbstractRendererTest, BackgroundMaskTagsBecomeAovShadersOnce) {
  StepRenderer masks;
  RenderContext* ctx = masks.GetContext();
  ctx->SetDocument(doc);
  ctx->SetUniverse(universe_);
  // The test calls UpdateAovShaders without render(), so document, universe and graph are
  // connected by hand.
  ctx->SetTranslationGraph(&masks.GetGraph());
  renderer_elements::RegisterRendererElements();
  BaseObject* sky = doc_fixture::AddObject(doc, Onull, "sky");
  renderer_elements::AddObjectMaskTag(sky, "mask_a", 0);
  renderer_elements::AddObjectMaskTag(sky, "mask_b", 0);
  BackgroundTranslator background(sky, ctx);
  ctx->SetBackgroundTranslator(&background);
  OtNode* options = OxUniverseGetOptions(universe_);
  // Stands for a shader that is already in the options' list. It must survive each pass and keep
  // its first place.
  OtNode* other = OxNode(universe_, "multiply", "user_aov_shader");
  OtArray* existing = OxArrayAllocate(1, 1, OX_TYPE_NODE);
  OxArraySetPtr(existing, 0, other);
  OxNodeSetArray(options, "aov_shaders", existing);

  auto listed = [&] {
    std::vector<OtNode*> nodes;
    // The array may be null, in which case the loop ends at once and the list is empty.
    const OtArray* array = OxNodeGetArray(options, "aov_shaders");
    for (uint32_t i = 0; array && i < OxArrayGetNumElements(array); ++i)
      nodes.push_back(static_cast<OtNode*>(OxArrayGetPtr(array, i)));
    return nodes;
  };
  masks.UpdateAovShaders();
  ASSERT_EQ(masks.GetMaskTranslators().size(), 2u);
  std::vector<OtNode*> first = listed();
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0], other);
  EXPECT_FALSE(ctx->AreAovShadersPending());
  // Each tag's mask is written only where a ray reaches the background (shading context 2).
  std::set<std::string> names;
  for (size_t i = 0; i < 2; ++i) {
    // Confirms the type before the static_cast on the next line relies on it.
    ASSERT_TRUE(masks.GetMaskTranslators()[i]->IsA("OstrelBkgObjectMaskTagTranslator"));
    auto* mask = static_cast<OstrelBkgObjectMaskTagTranslator*>(masks.GetMaskTranslators()[i].get());
    // The masks follow the existing shader in the order of their translators, hence the offset of
    // one.
    EXPECT_EQ(first[i + 1], mask->GetNode());
    EXPECT_STREQ(OxNodeEntryGetName(OxNodeGetNodeEntry(mask->GetNode())).c_str(), "aov_write_float");
    names.insert(OxNodeGetStr(mask->GetNode(), "aov_name").str());
    ASSERT_NE(mask->GetCompareNode(), nullptr);
    EXPECT_EQ(OxNodeGetLink(mask->GetNode(), "aov_input"), mask->GetCompareNode());
    EXPECT_FLOAT_EQ(OxNodeGetFlt(mask->GetCompareNode(), "input2"), 2.0f);
  }
  EXPECT_EQ(names, (std::set<std::string>{"mask_a", "mask_b"}));
  // The name is copied into a string because the node itself does not outlive the next pass.
  const std::string firstCompare = OxNodeGetName(
      static_cast<OstrelBkgObjectMaskTagTranslator*>(masks.GetMaskTranslators()[0].get())->GetCompareNode()).c_str();

  // The next pass replaces the mask shaders rather than adding to them.
  masks.UpdateAovShaders();
  std::vector<OtNode*> second = listed();
  // Still 1 + 2 = 3; if the old masks had stayed, there would be 5.
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(second[0], other);
  EXPECT_EQ(second[1], masks.GetMaskTranslators()[0]->GetNode());
  EXPECT_EQ(second[2], masks.GetMaskTranslators()[1]->GetNode());
  // The previous pass's helper nodes went with its translators: a node of that name is a
  // new one.
  const OtNode* named = OxNodeLookUpByName(universe_, OtString(firstCompare.c_str()));
  // Either the name is gone, or a new compare node has taken it. In the second case the node found
  // must belong to one of the present translators.
  bool current = named == nullptr;
  for (const auto& mask : masks.GetMaskTranslators())
    current |= named == static_cast<OstrelBkgObjectMaskTagTranslator*>(mask.get())->GetCompareNode();
  EXPECT_TRUE(current);
  // The background translator is a local object, so the context must let go of it before the test
  // ends.
  ctx->SetBackgroundTranslator(nullptr);
  ctx->SetUniverse(nullptr);
}

}  // namespace

namespace {

// Mode 1 means .tx files only and mode 2 automatic conversion, and both depend on texture checks
// being on. The two material previews never convert automatically: mode 2 gives true for a Picture
// Viewer render and false for them. Mode 0 turns both off.
TEST_F(AbstractRendererTest, TextureModesFollowTheRenderSettings) {
  RenderContext* ctx = renderer.GetContext();
  ctx->UpdateVideoPost();
  BaseContainer* settings = ctx->GetVideoPostSettings();
  ASSERT_NE(settings, nullptr);
  struct Case {
    Int32 mode, kind;
    bool checks, txOnly, automatic;
  };
  const std::vector<Case> cases = {
      {1, RenderContext::kPictureViewer, true, true, false},
      {2, RenderContext::kPictureViewer, true, false, true},
      {2, RenderContext::kMaterialPreview, true, false, false},
      {2, RenderContext::kNodeMaterialPreview, true, false, false},
      {2, RenderContext::kIpr, false, false, false},
      {0, RenderContext::kPictureViewer, true, false, false},
  };
  for (const Case& c : cases) {
    settings->SetInt32(1128, c.mode);
    ctx->SetRenderKind(c.kind);
    ctx->SetTextureChecks(c.checks);
    EXPECT_EQ(ctx->IsTxOnlyMode(), c.txOnly) << c.mode << " " << c.kind;
    EXPECT_EQ(ctx->IsAutoTxMode(), c.automatic) << c.mode << " " << c.kind;
  }
}

TEST_F(AbstractRendererTest, TexturesWithoutTxFilesAreReportedOnce) {
  TempFolderTree tree;
  const std::string folder = tree.AddFolder("verify_tx");
  const std::string wood = folder + "/wood.png", stone = folder + "/stone.png";
  std::ofstream(wood) << "x";
  std::ofstream(stone) << "x";
  // Removes leftovers so that the first check finds no .tx files; a file that does not exist is no
  // error here.
  std::filesystem::remove(folder + "/wood.tx");
  std::filesystem::remove(folder + "/stone.tx");
  RenderContext* ctx = renderer.GetContext();
  auto warnings = [&] {
    int count = 0;
    for (const std::string& m : Messages()) count += m.find("Some textures are not converted to Tx.") != std::string::npos;
    return count;
  };
  // Three records for two files: wood is listed twice, as when two nodes use the same texture.
  ctx->GetTextureRecords() = {{nullptr, nullptr, wood, "auto"}, {nullptr, nullptr, stone, "auto"},
                              {nullptr, nullptr, wood, "auto"}};
  renderer.VerifyTxFiles();
  // A single message covers all the textures, not one for each record or file.
  EXPECT_EQ(warnings(), 1);
  std::ofstream(folder + "/wood.tx") << "x";
  std::ofstream(folder + "/stone.tx") << "x";
  renderer.VerifyTxFiles();
  EXPECT_EQ(warnings(), 1);  // every texture has its .tx file
}

}  // namespace

}  // namespace abstract_renderer_test
