// The final renderer: progress texts, the core's render messages, the render-context hint,
// the display data it hands to the driver and the render on a core thread.
#include "plugin/render/Renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../support/CoreFixture.h"
#include "../../support/DocFixture.h"
#include "c4d_bitmap.h"
#include "c4d_render.h"
#include "c4d_thread.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "host_testing_registry.h"
#include "plugin/translators/factory/BuiltinModule.h"
#include "plugin/videopost/OstrelRenderer.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/display/RenderSessionRegistry.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/RendererVideoPost.h"

namespace renderer_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// The host's render thread of a render call; never asked to stop here.
struct HostRenderThread : BaseThread {
  Bool TestBreak() override { return false; }
};

// What the display data and the session hold while the core renders, read on the render
// thread when the core reports "rendering".
struct Observed {
  // Stays false when the core never reports "rendering", which is how tests tell a job that
  // rendered from one that returned early.
  bool seen = false;
  VideoPostStruct* renderCall = nullptr;
  // The start value -1 is none of the values the tests expect (0, 2, 3 or 7), so a field that was
  // never read fails its check.
  Int32 colorTransformMode = -1, queueMode = -1, offsetX = -1, offsetY = -1;
  std::string hint;
};

// Builds a 16 x 12 render call by hand: a document with the renderer's video post, a float bitmap,
// a Render and a host thread, tied together in one VideoPostStruct. A test calls Prepare and then
// render(); Watch takes a snapshot into observed while the core runs, because much of that state
// is cleared again by the time render() returns.
class RendererTest : public CoreTest {
protected:
  void SetUp() override {
    CoreTest::SetUp();
    // A fatal failure inside a helper only leaves the helper; this wrapper makes SetUp stop as
    // well instead of going on with an unregistered video post.
    ASSERT_NO_FATAL_FAILURE(RegisterRendererVideoPostForProcess());
    // The module manager is shared by the whole process, so it is emptied before the built-in
    // module is registered and again in TearDown.
    ModuleManager::GetInstance().Clear();
    RegisterBuiltinModule();
    doc = BaseDocument::Alloc();
    videoPost = BaseVideoPost::Alloc(kRendererVideoPostId);
    // From here the render data owns the video post, which is why TearDown frees the document and
    // not the post.
    doc->GetActiveRenderData()->InsertVideoPostLast(videoPost);
    image = MultipassBitmap::Alloc(kWidth, kHeight, COLORMODE_ARGBf);
    BaseContainer renderData;
    renderData.SetFloat(RDATA_XRES, kWidth);
    renderData.SetFloat(RDATA_YRES, kHeight);
    render = std::make_unique<Render>(renderData, image);
    // The last two values are the last pixel inside the frame, 15 and 11, not the width and
    // height.
    render->GetInfoFrame() = {kWidth, kHeight, 0, 0, kWidth - 1, kHeight - 1};
    call.doc = doc;
    call.render = render.get();
    call.thread = &hostThread;
    // The fixture itself is the user pointer, so the callback must be deregistered before the
    // fixture or its renderer goes away.
    watcher = OxMsgRegisterCallback(&RendererTest::Watch, OX_LOG_RENDER, this);
  }
  void TearDown() override {
    // The order matters: first the callback that reaches into the renderer, then the renderer,
    // whose context points at the document and the render call, and only then the bitmap and the
    // document.
    OxMsgDeregisterCallback(watcher);
    renderer.reset();
    MultipassBitmap::Free(image);
    BaseDocument::Free(doc);
    ModuleManager::GetInstance().Clear();
    CoreTest::TearDown();
  }

  // A fresh job of the kind set up from the render call, as the video post does it.
  void Prepare(Int32 kind) {
    // Reset comes first so that nothing of an earlier job in the same test survives; kind and
    // video post are in place before the render call is read.
    renderer->Reset();
    renderer->GetContext()->SetRenderKind(kind);
    renderer->GetContext()->SetVideoPost(videoPost);
    renderer->SetupFromRenderCall(&call);
  }
  // A text that was never set and one that was cleared both read as "". A test that must tell them
  // apart first writes a text of its own.
  std::string StatusText() const { return StringToStdString(image->GetData(BASEBITMAP_DATA_STATUSTEXT, GeData()).GetString()); }

  // Static because the core takes a plain function pointer; the fixture comes back through the
  // user argument.
  static void Watch(int, int, const char* message, OtParamValueMap*, void* user) {
    auto* self = static_cast<RendererTest*>(user);
    // Other render messages, such as "render done", do not contain this text and are skipped. The
    // renderer is checked too, since the callback is registered for the fixture's whole life and
    // not just for one job.
    if (std::string(message).find("| rendering") == std::string::npos || !self->renderer) return;
    RenderContext* context = self->renderer->GetContext();
    DisplayDriverData* display = context->GetOwnDisplayData();
    Observed& seen = self->observed;
    seen.seen = true;
    seen.renderCall = display->renderCall;
    seen.colorTransformMode = display->colorTransformMode;
    seen.queueMode = display->queueMode;
    seen.offsetX = display->viewportOffsetX;
    seen.offsetY = display->viewportOffsetY;
    OtString hint;
    // The hint is copied only if the session has it, so a missing hint shows up as an empty string
    // in the test.
    if (OxRenderGetHintStr(context->GetRenderSession(), "RENDER_CONTEXT", hint)) seen.hint = hint.str();
  }

  static constexpr Int32 kWidth = 16;
  static constexpr Int32 kHeight = 12;
  BaseDocument* doc = nullptr;
  BaseVideoPost* videoPost = nullptr;
  MultipassBitmap* image = nullptr;
  std::unique_ptr<Render> render;
  VideoPostStruct call;
  HostRenderThread hostThread;
  std::unique_ptr<Renderer> renderer = std::make_unique<Renderer>();
  Observed observed;
  unsigned watcher = 0;
};

TEST(RenderContextHint, ValueByRenderKind) {
  // Several kinds share a value, such as 0 and 13 or 2 and 12, and numbers without a value of
  // their own, -1 included, fall back to "other".
  const std::vector<std::pair<Int32, std::string>> table = {
      {0, "batch"}, {13, "batch"}, {1, "viewport"}, {2, "material_swatch"}, {12, "material_swatch"},
      {3, "interactive"}, {5, "headless"}, {7, "distributed"}, {4, "other"}, {6, "other"},
      {8, "other"}, {11, "other"}, {14, "other"}, {-1, "other"}};
  for (const auto& [kind, value] : table) EXPECT_EQ(RenderContextHintValue(kind), value) << kind;
  SetRenderContextHint(nullptr);  // no context: nothing to do
}

TEST_F(RendererTest, PictureViewerRenderShowsProgressAndEndsWithAnEmptyText) {
  // The job begins the core itself, with profiling asked for in its settings.
  OxEnd();
  videoPost->GetDataInstance()->SetBool(4126, true);
  videoPost->GetDataInstance()->SetFilename(4127, Filename(String("/tmp/renderer-test-profile.json")));
  Prepare(RenderContext::kPictureViewer);
  EXPECT_EQ(renderer->render(), 0);
  EXPECT_TRUE(observed.seen);
  // The pointer is set only for the length of the render: here it is the fixture's call, and after
  // render() it is null.
  EXPECT_EQ(observed.renderCall, &call);
  EXPECT_EQ(observed.colorTransformMode, 2);
  EXPECT_EQ(observed.queueMode, 2);
  EXPECT_EQ(observed.hint, "batch");
  EXPECT_EQ(StatusText(), "");
  // The call has ended: the driver keeps no reference to it.
  DisplayDriverData* display = renderer->GetContext()->GetOwnDisplayData();
  EXPECT_EQ(display->renderCall, nullptr);
  EXPECT_EQ(display->renderThread.load(), nullptr);
  // The job's scopes reach the profiler, the inner ones closing first.
  std::vector<std::string> scopes;
  for (const OxTestingProfileScope& scope : OxTestingProfileScopes())
    if (scope.scope.find("Renderer::") != std::string::npos) scopes.push_back(scope.scope);
  // Whole signatures are compared, so renaming one of these methods or changing its return type or
  // parameters breaks this list. render() encloses the other three and therefore closes last.
  const std::vector<std::string> expected = {"virtual void Renderer::initTranslators()", "virtual void Renderer::exportScene()",
                                             "virtual int Renderer::doRender()", "virtual int Renderer::render()"};
  EXPECT_EQ(scopes, expected);
  // Usage analytics of the final render, in their order.
  std::vector<std::string> payloads;
  for (const OxTestingPayload& payload : OxTestingPayloads()) payloads.push_back(payload.name);
  // Fatal, because the lines below index into the list.
  ASSERT_EQ(payloads.size(), 3u);
  // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
  // rest of the name open.
  EXPECT_EQ(payloads[0].rfind("TAMRIK.DEFAULT_MATERIAL_SYSTEM.", 0), 0u);
  EXPECT_EQ(payloads[1], "TAMRIK.MATERIAL.LEGACY");
  EXPECT_EQ(payloads[2], "TAMRIK.MATERIAL.NODE");
  // Starts at -1 so that a getter which writes nothing cannot pass for the expected count of 0.
  int count = -1;
  EXPECT_TRUE(OxParamValueMapGetInt(OxTestingPayloads()[1].values, "COUNT", &count));
  EXPECT_EQ(count, 0);
  // Session and registry entry are gone.
  EXPECT_EQ(renderer->GetContext()->GetRenderSession(), nullptr);
  // The registry is read with its mutex held, as it is shared between render jobs.
  std::lock_guard lock(RenderSessionRegistry::GetMutex());
  std::vector<RenderContext*> jobs;
  RenderSessionRegistry::GetInstance().CollectGpuRenders(jobs);
  EXPECT_TRUE(jobs.empty());
}

// Calls LogCallback directly, with no render running. Messages are matched to the job by the
// universe pointer in their metadata, so the context gets a universe of its own, different from
// the fixture's.
TEST_F(RendererTest, CoreMessagesBecomeProgressTexts) {
  Prepare(RenderContext::kPictureViewer);
  RenderContext* context = renderer->GetContext();
  OtUniverse* own = OxUniverse();
  context->SetUniverse(own);
  OtParamValueMap* ownMeta = OxParamValueMap();
  OxParamValueMapSetPtr(ownMeta, "universe", own);
  OtParamValueMap* otherMeta = OxParamValueMap();
  OxParamValueMapSetPtr(otherMeta, "universe", universe_);
  struct Case {
    const char* message;
    OtParamValueMap* metadata;
    const char* shown;
  };
  // The cases run in order on one bitmap, and some expect the text left by the case before. In the
  // second, the part after the bar is "  loading textures \n"; trimmed and given three dots it
  // becomes "loading textures...", which the next two cases must leave alone.
  const std::vector<Case> cases = {
      {"00:00:01 | rendering", ownMeta, "Rendering..."},
      {"00:00:02 |  loading textures \n", ownMeta, "loading textures..."},
      {"00:00:03 | ", ownMeta, "loading textures..."},         // empty: unchanged
      {"00:00:03 | elsewhere", otherMeta, "loading textures..."},  // another job's universe
      {"no bar at all", ownMeta, "no bar at all..."},
      {"00:00:04 | render done", ownMeta, ""},
  };
  for (const Case& c : cases) {
    Renderer::LogCallback(OX_LOG_RENDER, OX_SEVERITY_INFO, c.message, c.metadata, renderer.get());
    EXPECT_EQ(StatusText(), c.shown) << c.message;
  }
  Renderer::LogCallback(OX_LOG_RENDER, OX_SEVERITY_INFO, "00:00:05 | rendering", ownMeta, nullptr);  // no user data
  EXPECT_EQ(StatusText(), "");
  OxParamValueMapDestroy(ownMeta);
  OxParamValueMapDestroy(otherMeta);
  // Detached before it is destroyed, so the context does not keep a dangling pointer until
  // TearDown deletes the renderer.
  context->SetUniverse(nullptr);
  OxUniverseDestroy(own);
}

TEST_F(RendererTest, HeadlessAndTeamRenderJobsSetTheirModesWithoutProgressText) {
  for (Int32 kind : {RenderContext::kCommandLine, RenderContext::kTeamRender}) {
    // Cleared for each kind, or the second pass could succeed on the values of the first.
    observed = {};
    // A marker text: a Picture Viewer render ends with "", so only a text that is not empty can
    // prove that nothing was written.
    image->SetData(BASEBITMAP_DATA_STATUSTEXT, GeData(String("before")));
    Prepare(kind);
    EXPECT_EQ(renderer->render(), 0) << kind;
    EXPECT_TRUE(observed.seen);
    EXPECT_EQ(observed.colorTransformMode, 2);
    EXPECT_EQ(observed.queueMode, 2);
    EXPECT_EQ(observed.hint, kind == RenderContext::kCommandLine ? "headless" : "distributed");
    EXPECT_EQ(StatusText(), "before") << kind;  // only Picture Viewer renders show texts
  }
}

TEST_F(RendererTest, ViewportRenderTakesItsOffsetsFromTheView) {
  render->GetInfoView().viewportOffsetX = 7;
  render->GetInfoView().viewportOffsetY = 3;
  Prepare(RenderContext::kViewport);
  EXPECT_EQ(renderer->render(), 0);
  EXPECT_EQ(observed.offsetX, 7);
  EXPECT_EQ(observed.offsetY, 3);
  EXPECT_EQ(observed.colorTransformMode, 0);  // left to the driver's own choice
  EXPECT_EQ(observed.hint, "viewport");
  // The offset was 7 while rendering and is back to 0 once the job has ended.
  EXPECT_EQ(renderer->GetContext()->GetOwnDisplayData()->viewportOffsetX, 0);

  // Without a view the offsets are 0.
  observed = {};
  // Fills the context by hand instead of calling SetupFromRenderCall, so document, call and thread
  // are present but the view is not.
  renderer->Reset();
  renderer->GetContext()->SetRenderKind(RenderContext::kViewport);
  renderer->GetContext()->SetDocument(doc);
  renderer->GetContext()->SetRenderCall(&call);
  renderer->GetContext()->SetRenderThread(&hostThread);
  EXPECT_EQ(renderer->render(), 0);
  EXPECT_TRUE(observed.seen);
  // observed was reset to -1, so 0 here is a value really read during the second render.
  EXPECT_EQ(observed.offsetX, 0);
  EXPECT_EQ(observed.offsetY, 0);
}

TEST_F(RendererTest, KindsItDoesNotRenderReturnZeroWithoutRendering) {
  for (Int32 kind : {RenderContext::kSceneExport, RenderContext::kFlushCaches}) {
    observed = {};
    Prepare(kind);
    EXPECT_EQ(renderer->render(), 0) << kind;
    EXPECT_FALSE(observed.seen) << kind;
  }
}

TEST_F(RendererTest, ACoreFailureIsTheJobsResult) {
  Prepare(RenderContext::kPictureViewer);
  // The script makes the core's render loop report an error, and the 9 that follows must come out
  // of render() unchanged.
  OxTestingRenderScript script;
  script.update_kinds = {OX_RENDER_UPDATE_ERROR};  // the render loop fails
  OxTestingSetRenderScript(script);
  EXPECT_EQ(renderer->render(), 9);
  // The script is not tied to this fixture; left in place it would make later renders fail too.
  OxTestingClearRenderScript();
  // The failing path must clear the progress text just as a finished render does.
  EXPECT_EQ(StatusText(), "");
}

}  // namespace

}  // namespace renderer_test
