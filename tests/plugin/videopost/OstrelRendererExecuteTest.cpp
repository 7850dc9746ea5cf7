// The video post's render calls as the host makes them: which renderer renders, with which
// render kind and stereo eye, when it is reset, and what the host gets back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/ColorManagerFixture.h"
#include "support/RendererElements.h"
#include "c4d_basedraw.h"
#include "c4d_netrender.h"
#include "host_testing_app.h"
#include "ox_testing_render.h"
#include "plugin/videopost/OstrelRenderer.h"
#include "plugin/registry/AbstractOxNodeEntries.h"

namespace ostrel_renderer_execute_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// A renderer handed in through the render data: records what the video post asks of it.
class RecordingRenderer : public AbstractRenderer {
public:
  struct Job {
    Int32 kind;
    Int32 eye;
    bool selectionFilter;
    size_t selected;
    bool hostViewTransform;
  };
  Int32 doRender() override { return 0; }
  void Reset() override {
    ++resets;
    AbstractRenderer::Reset();
  }
  void SetupFromRenderCall(VideoPostStruct* call) override { setUpPass = call->innerPassIndex; }
  Int32 render() override {
    jobs.push_back({GetContext()->GetRenderKind(), GetContext()->GetStereoEye(), _selectionFilter, _selectedObjects.size(),
                    GetContext()->GetOwnDisplayData()->displayTransformOn});
    return result;
  }
  Int32 resets = 0;
  Int32 result = 0;
  Int32 setUpPass = -1;
  std::vector<Job> jobs;
};

struct StopFlag : BaseThread {
  Bool TestBreak() override { return stop; }
  bool stop = false;
};

class ExecuteTest : public ColorManagerTest {
protected:
  OstrelRenderer& VideoPost() { return *videoPost->GetNodeData<OstrelRenderer>(); }

  // Plays the host's calls of a render of `frames` frames: sequence, frames, inner passes.
  // Answers the first non-zero result, as the host keeps it.
  RENDERRESULT Play(const BaseContainer& renderData, Int32 flags, Int32 frames = 1, Int32 innerPasses = 1,
                    BaseThread* thread = nullptr, NetRenderData* net = nullptr) {
    Render render(renderData, nullptr);
    RENDERRESULT result = RENDERRESULT_OK;
    auto send = [&](Int32 kind, bool open, Int32 pass = 0) {
      VideoPostStruct call;
      call.vp = kind;
      call.open = open;
      call.error = &result;
      call.doc = doc;
      call.thread = thread;
      call.netData = net;
      call.render = &render;
      call.innerPassIndex = pass;
      call.innerPassCount = innerPasses;
      call.renderFlags = flags;
      const RENDERRESULT r = VideoPost().Execute(videoPost, &call);
      if (r != RENDERRESULT_OK && result == RENDERRESULT_OK) result = r;
    };
    send(VIDEOPOSTCALL_FRAMESEQUENCE, true);
    for (Int32 frame = 0; frame < frames && result == RENDERRESULT_OK; ++frame) {
      send(VIDEOPOSTCALL_FRAME, true);
      for (Int32 pass = 0; pass < innerPasses; ++pass) {
        send(VIDEOPOSTCALL_INNER, true, pass);
        send(VIDEOPOSTCALL_INNER, false, pass);
      }
      send(VIDEOPOSTCALL_FRAME, false);
    }
    send(VIDEOPOSTCALL_FRAMESEQUENCE, false);
    return result;
  }
  BaseContainer WithTestRenderer(AbstractRenderer* renderer) {
    BaseContainer data;
    data.SetBool(kTestRendererSwitchId, true);
    data.SetVoid(kTestRendererId, renderer);
    return data;
  }
  BaseContainer WithExporter(AbstractRenderer* renderer) {
    BaseContainer data;
    data.SetBool(kExporterSwitchId, true);
    data.SetVoid(kExporterId, renderer);
    return data;
  }
  // Renders with a stereoscopic camera as the render camera: two eyes per frame.
  void MakeStereo() {
    BaseObject* camera = BaseObject::Alloc(Ocamera);
    static_cast<CameraObject*>(camera)->SetStereoMode(CAMERA_STEREO_PARALLEL);
    doc->InsertObject(camera, nullptr, nullptr);
    doc->GetRenderBaseDraw()->SetSceneCamera(camera);
    doc->GetActiveRenderData()->GetDataInstance()->SetBool(RDATA_STEREO, true);
  }
};

TEST(RenderKinds, FromTheCallAndTheRenderFlags) {
  struct Case {
    bool exporter, test, teamRender;
    Int32 flags;
    Int32 kind;
  };
  const Case cases[] = {
      {false, false, false, 0, 1},           {false, false, false, 0x10 | 0x08, 1}, {false, false, false, 0x08, 2},
      {false, false, false, 0x10 | 0x20, 1}, {false, false, false, 0x20 | 0x01, 0}, {false, false, false, 0x01, 5},
      {false, true, false, 0x20, 13},        {false, true, true, 0x20, 7},          {true, false, false, 0x20, 4},
      {true, false, true, 0x01, 7},          {false, false, true, 0x08, 7},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OstrelRenderer::RenderKindFor(c.exporter, c.test, c.teamRender, c.flags), c.kind)
        << c.exporter << c.test << c.teamRender << " flags " << c.flags;
}

TEST_F(ExecuteTest, AHandedInRendererIsResetOnTheFirstPassAndRendersOnTheLast) {
  RecordingRenderer renderer;
  EXPECT_EQ(Play(WithTestRenderer(&renderer), RENDERFLAGS_CREATE_PICTUREVIEWER, 2, 3), RENDERRESULT_OK);
  EXPECT_EQ(renderer.resets, 2);  // once per frame
  ASSERT_EQ(renderer.jobs.size(), 2u);
  EXPECT_EQ(renderer.jobs[0].kind, RenderContext::kTestRender);
  EXPECT_EQ(renderer.GetContext()->GetVideoPost(), videoPost);
  EXPECT_EQ(renderer.setUpPass, 2);
}

TEST_F(ExecuteTest, ResultsReachTheHost) {
  struct Case {
    Int32 rendered;
    RENDERRESULT host;
  };
  for (const Case& c : {Case{0, RENDERRESULT_OK}, Case{1, RENDERRESULT_USERBREAK}, Case{6, RENDERRESULT_USERBREAK},
                        Case{9, static_cast<RENDERRESULT>(5)}}) {
    RecordingRenderer renderer;
    renderer.result = c.rendered;
    hosttest::ResetUserInterface();
    EXPECT_EQ(Play(WithTestRenderer(&renderer), RENDERFLAGS_CREATE_PICTUREVIEWER), c.host) << c.rendered;
    EXPECT_TRUE(hosttest::Dialogs().empty());  // a test render opens no box
  }
  EXPECT_EQ(Play(WithTestRenderer(nullptr), 0), static_cast<RENDERRESULT>(1001));
  EXPECT_EQ(Play(WithExporter(nullptr), 0), static_cast<RENDERRESULT>(1001));

  // A context stopped before the render renders nothing and answers "stopped".
  RecordingRenderer stopped;
  BaseContainer data = WithExporter(&stopped);
  stopped.GetContext()->SetStopped(true);
  EXPECT_EQ(Play(data, 0), RENDERRESULT_USERBREAK);
  EXPECT_TRUE(stopped.jobs.empty());
}

// Render data hands renderers over as bare pointers; one that names no live renderer (gone,
// or never one) is a missing renderer, never called.
TEST_F(ExecuteTest, APointerToNoLiveRendererIsAMissingRenderer) {
  auto gone = std::make_unique<RecordingRenderer>();
  AbstractRenderer* stale = gone.get();
  gone.reset();
  BaseContainer notARenderer;
  for (AbstractRenderer* pointer : {stale, reinterpret_cast<AbstractRenderer*>(&notARenderer)}) {
    EXPECT_EQ(Play(WithTestRenderer(pointer), RENDERFLAGS_CREATE_PICTUREVIEWER), static_cast<RENDERRESULT>(1001));
    EXPECT_EQ(Play(WithExporter(pointer), 0), static_cast<RENDERRESULT>(1001));
  }
}

// A Team Render client flushes its render's texture cache at the end of the sequence: the
// process-wide caches once the render cleaned up its universe; a universe that another
// client's end of the core took with it is refused at once, never waited for.
TEST_F(ExecuteTest, ATeamRenderClientFlushesAtTheSequenceEndEvenWithItsUniverseGone) {
  NetRenderData net;
  auto endSequence = [&](bool exclude) {
    VideoPostStruct call;
    call.vp = VIDEOPOSTCALL_FRAMESEQUENCE;
    call.open = false;
    call.doc = doc;
    call.netData = &net;
    call.netExclude = exclude;
    return VideoPost().Execute(videoPost, &call);
  };
  const size_t before = OxTestingCacheFlushes().size();
  EXPECT_EQ(endSequence(false), RENDERRESULT_OK);
  ASSERT_EQ(OxTestingCacheFlushes().size(), before + 1);
  EXPECT_EQ(OxTestingCacheFlushes().back().universe, nullptr);
  EXPECT_EQ(OxTestingCacheFlushes().back().flags, 1);
  EXPECT_EQ(endSequence(true), RENDERRESULT_OK);  // excluded from the job: no flush
  EXPECT_EQ(OxTestingCacheFlushes().size(), before + 1);

  RenderContext* context = VideoPost().GetFinalRenderer().GetContext();
  OtUniverse* gone = OxUniverse();
  context->SetUniverse(gone);
  OxUniverseDestroy(gone);
  EXPECT_EQ(endSequence(false), RENDERRESULT_OK);
  context->SetUniverse(nullptr);
  EXPECT_EQ(OxTestingCacheFlushes().size(), before + 1);  // refused, nothing flushed
}

TEST_F(ExecuteTest, ATestBreakStopsAllWork) {
  RecordingRenderer renderer;
  StopFlag thread;
  thread.stop = true;
  EXPECT_EQ(Play(WithTestRenderer(&renderer), 0, 1, 1, &thread), RENDERRESULT_OK);
  EXPECT_EQ(renderer.resets, 0);
  EXPECT_TRUE(renderer.jobs.empty());
}

TEST_F(ExecuteTest, BothHandedInTheTestRendererIsResetButTheExporterRenders) {
  RecordingRenderer test;
  RecordingRenderer exporter;
  BaseContainer data = WithTestRenderer(&test);
  data.SetBool(kExporterSwitchId, true);
  data.SetVoid(kExporterId, &exporter);
  EXPECT_EQ(Play(data, 0), RENDERRESULT_OK);
  EXPECT_EQ(test.resets, 1);
  EXPECT_TRUE(test.jobs.empty());
  EXPECT_EQ(exporter.resets, 0);
  ASSERT_EQ(exporter.jobs.size(), 1u);
  EXPECT_EQ(exporter.jobs[0].kind, RenderContext::kSceneExport);
}

TEST_F(ExecuteTest, AnExporterOnATeamRenderClientTakesTheJobsOutputPaths) {
  // The host's render notification of the network job records its output paths.
  BaseContainer jobData;
  jobData.SetFilename(RDATA_PATH, Filename(String("/job/frame")));
  Render job(jobData, nullptr);
  RenderNotificationData notification;
  notification.doc = doc;
  notification.start = true;
  notification.render = &job;
  notification.flags = RENDERNOTIFICATION_FLAG_NETWORK;
  videoPost->Message(MSG_MULTI_RENDERNOTIFICATION, &notification);

  RecordingRenderer exporter;
  NetRenderData net;
  EXPECT_EQ(Play(WithExporter(&exporter), 0, 1, 1, nullptr, &net), RENDERRESULT_OK);
  ASSERT_EQ(exporter.jobs.size(), 1u);
  EXPECT_EQ(exporter.jobs[0].kind, RenderContext::kTeamRender);
  const BaseContainer* renderData = exporter.GetContext()->GetRenderData();
  ASSERT_NE(renderData, nullptr);
  EXPECT_EQ(StringToStdString(renderData->GetFilename(RDATA_PATH).GetString()), "/job/frame");
}

TEST_F(ExecuteTest, StereoEyesAlternateAndAnExporterExportsOnTheLastEye) {
  MakeStereo();
  RecordingRenderer test;
  EXPECT_EQ(Play(WithTestRenderer(&test), 0, 4), RENDERRESULT_OK);
  std::vector<Int32> eyes;
  for (const auto& job : test.jobs) eyes.push_back(job.eye);
  EXPECT_EQ(eyes, (std::vector<Int32>{1, 2, 1, 2}));

  RecordingRenderer exporter;
  EXPECT_EQ(Play(WithExporter(&exporter), 0, 4), RENDERRESULT_OK);
  ASSERT_EQ(exporter.jobs.size(), 2u);  // one export per stereo frame
  EXPECT_EQ(exporter.jobs[0].eye, 0);   // the eye is back at 0 for the export
  EXPECT_EQ(exporter.jobs[1].eye, 0);

  // A material preview asks for no stereo count: the eye keeps its value.
  RecordingRenderer preview;
  EXPECT_EQ(Play(WithTestRenderer(&preview), RENDERFLAGS_PREVIEWRENDER, 2), RENDERRESULT_OK);
  EXPECT_EQ(preview.jobs[0].eye, 0);
  EXPECT_EQ(preview.jobs[1].eye, 0);
}

TEST_F(ExecuteTest, ActiveObjectsOnlySwitchesTheSelectionFilterOn) {
  RecordingRenderer renderer;
  BaseContainer data = WithTestRenderer(&renderer);
  data.SetBool(RDATA_RENDERACTIVEOBJECTS, true);
  EXPECT_EQ(Play(data, 0), RENDERRESULT_OK);
  ASSERT_EQ(renderer.jobs.size(), 1u);
  EXPECT_TRUE(renderer.jobs[0].selectionFilter);
  EXPECT_EQ(renderer.jobs[0].selected, 0u);  // no active object: nothing is exported
}

TEST_F(ExecuteTest, RenderOverridesAreKeptForTheSequence) {
  BaseContainer overrides;
  overrides.SetBool(1020, true);
  doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetContainer(1038579, overrides);
  struct OverrideReader : RecordingRenderer {
    Int32 render() override {
      BaseContainer* settings = lastDoc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
      seen = settings->GetContainerInstance(1038579) && settings->GetContainerInstance(1038579)->GetBool(1020);
      return RecordingRenderer::render();
    }
    BaseDocument* lastDoc = nullptr;
    bool seen = false;
  } renderer;
  renderer.lastDoc = doc;
  BaseContainer data = WithTestRenderer(&renderer);
  Render render(data, nullptr);
  RENDERRESULT result = RENDERRESULT_OK;
  VideoPostStruct call;
  call.error = &result;
  call.doc = doc;
  call.render = &render;
  call.vp = VIDEOPOSTCALL_FRAMESEQUENCE;
  call.open = true;
  VideoPost().Execute(videoPost, &call);
  // Something removes the document's overrides during the sequence; the kept copy returns.
  doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->RemoveData(1038579);
  call.vp = VIDEOPOSTCALL_INNER;
  call.open = false;
  VideoPost().Execute(videoPost, &call);
  EXPECT_TRUE(renderer.seen);
}

TEST_F(ExecuteTest, BuffersForAlphaAndEachDistinctLayer) {
  renderer_elements::RegisterRendererElements();
  BaseObject* driver = renderer_elements::AllocDriver("Display", "driver_c4d_display");
  driver->GetDataInstance()->SetBool(103, true);
  doc->InsertObject(driver, nullptr, nullptr);
  for (const char* name : {"diffuse", "beauty", "diffuse", "specular"}) {
    BaseObject* aov = renderer_elements::AllocAovObject(name, 5);
    aov->GetDataInstance()->SetBool(201, true);
    aov->InsertUnderLast(driver);
  }
  MultipassBitmap* image = MultipassBitmap::Alloc(8, 8, COLORMODE_ARGBf);
  const Int32 layersBefore = image->GetLayerCount();
  Render render(BaseContainer(), image);
  ASSERT_TRUE(VideoPost().AllocateBuffers(videoPost, &render, doc));
  // "alpha", then one buffer per layer id: the beauty has none and the second "diffuse"
  // shares the first one's.
  EXPECT_EQ(image->GetLayerCount() - layersBefore, 3);
  const auto& buffers = VideoPost().GetLayerBuffers();
  ASSERT_EQ(buffers.size(), 2u);
  EXPECT_TRUE(buffers.count(ParamIdHash("diffuse")));
  EXPECT_TRUE(buffers.count(ParamIdHash("specular")));
  EXPECT_NE(buffers.at(ParamIdHash("diffuse")), buffers.at(ParamIdHash("specular")));

  // With an exporter handed in nothing is asked for.
  MultipassBitmap* second = MultipassBitmap::Alloc(8, 8, COLORMODE_ARGBf);
  BaseContainer exporting;
  exporting.SetBool(kExporterSwitchId, true);
  Render exportRender(exporting, second);
  VideoPost().AllocateBuffers(videoPost, &exportRender, doc);
  EXPECT_EQ(second->GetLayerCount(), layersBefore);
  MultipassBitmap::Free(second);
  MultipassBitmap::Free(image);
}

// The final renderer itself, with a core that refuses to begin the render.
TEST_F(ExecuteTest, AFailedFinalRenderShowsOneBoxInThePictureViewerOnly) {
  OxTestingRenderScript script;
  script.begin_result = OX_ERROR_VALIDATION;
  OxTestingSetRenderScript(script);
  struct Case {
    Int32 flags;
    size_t boxes;
  };
  for (const Case& c : {Case{RENDERFLAGS_CREATE_PICTUREVIEWER, 1}, Case{RENDERFLAGS_EXTERNAL, 0}}) {
    hosttest::ResetUserInterface();
    BaseContainer settings = *doc->GetActiveRenderData()->GetDataInstance();
    settings.SetFloat(RDATA_XRES, 16);
    settings.SetFloat(RDATA_YRES, 12);
    MultipassBitmap* image = MultipassBitmap::Alloc(16, 12, COLORMODE_ARGBf);
    EXPECT_EQ(RenderDocument(doc, settings, nullptr, nullptr, image, c.flags | RENDERFLAGS_NODOCUMENTCLONE, nullptr),
              static_cast<RENDERRESULT>(5));
    MultipassBitmap::Free(image);
    size_t boxes = 0;
    for (const auto& dialog : hosttest::Dialogs()) boxes += dialog.text.rfind("Render failed! ", 0) == 0;
    EXPECT_EQ(boxes, c.boxes) << "flags " << c.flags;
  }
  OxTestingClearRenderScript();
}

TEST_F(ExecuteTest, TheHostViewTransformFollowsTheDocumentsColourManagement) {
  struct Case {
    Int32 documentMode;
    Int32 kind;
    bool on;
  };
  DocumentColorSettings();
  for (const Case& c : {Case{1, EntryIds::kColorManagerDefault, true}, Case{0, EntryIds::kColorManagerDefault, false},
                        Case{1, EntryIds::kColorManagerC4d, false}}) {
    DocumentColorSettings().SetInt32(DOCUMENT_COLOR_MANAGEMENT, c.documentMode);
    settings->SetInt32(kColorManagerKindId, c.kind);
    VideoPost().GetColorManager().Invalidate();
    RecordingRenderer renderer;
    EXPECT_EQ(Play(WithTestRenderer(&renderer), 0), RENDERRESULT_OK);
    ASSERT_EQ(renderer.jobs.size(), 1u);
    EXPECT_EQ(renderer.jobs[0].hostViewTransform, c.on) << c.documentMode << " " << c.kind;
  }
}

TEST_F(ExecuteTest, ClearBoundaryInfoKeepsTheRequest) {
  VideoPostBoundaryInfo info{7, 1, 2, 3, 4};
  VideoPost().ClearBoundaryInfo(videoPost, &info);
  EXPECT_EQ(info.request, 7);
  EXPECT_EQ(info.left + info.top + info.right + info.bottom, 0);
}

}  // namespace

}  // namespace ostrel_renderer_execute_test
