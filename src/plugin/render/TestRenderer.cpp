#include "plugin/render/TestRenderer.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "c4d_basedocument.h"
#include "c4d_bitmap.h"
#include "c4d_render.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "plugin/util/documents/RenderSettingsQueries.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/display/IPRDisplaySync.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/display/ProfileScope.h"
#include "plugin/render/Renderer.h"
#include "plugin/render/RendererHandOver.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

constexpr Int32 kTestRenderFlags = RENDERFLAGS_EXTERNAL | RENDERFLAGS_BATCHRENDER;  // 257
constexpr int kStopPollMs = 5;

BaseVideoPost* FindOrInsertRendererVideoPost(RenderData* renderData) {
  for (BaseVideoPost* post = renderData->GetFirstVideoPost(); post; post = post->GetNext())
    if (post->GetType() == kRendererVideoPostId) return post;
  BaseVideoPost* post = BaseVideoPost::Alloc(kRendererVideoPostId);
  if (post) renderData->InsertVideoPost(post, nullptr);
  return post;
}

}  // namespace

TestRenderThread::~TestRenderThread() { End(true); }

void TestRenderThread::Main() {
  BaseDocument* clone = document;
  RenderData* renderData = clone ? clone->GetActiveRenderData() : nullptr;
  if (renderData) {
    FindOrInsertRendererVideoPost(renderData);
    BaseContainer settings = *renderData->GetDataInstance();
    settings.SetInt32(RDATA_RENDERENGINE, kRendererVideoPostId);
    settings.SetInt32(RDATA_FRAMESEQUENCE, RDATA_FRAMESEQUENCE_CURRENTFRAME);
    settings.SetBool(kTestRendererSwitchId, true);
    settings.SetVoid(kTestRendererId, static_cast<AbstractRenderer*>(renderer));
    const Int32 width = static_cast<Int32>(settings.GetFloat(RDATA_XRES));
    const Int32 height = static_cast<Int32>(settings.GetFloat(RDATA_YRES));
    // The window's image area takes the render's size and starts black.
    if (IPRImageArea* area = renderer ? renderer->_imageArea : nullptr) {
      const BaseBitmap* view = area->GetViewBitmap();
      if (view && (view->GetBw() != width || view->GetBh() != height)) area->SetImageSize(width, height);
      area->ClearImage();
    }
    BaseBitmap* bitmap = BaseBitmap::Alloc();
    if (bitmap && bitmap->Init(width, height, 24) == IMAGERESULT_OK) {
      const RENDERRESULT result = RenderDocument(clone, settings, nullptr, nullptr, bitmap, kTestRenderFlags, this);
      if (result != RENDERRESULT_OK && result != RENDERRESULT_USERBREAK)
        LogError("Test render failed with error code %d", static_cast<int>(result));
    }
    BaseBitmap::Free(bitmap);
  }
  BaseDocument::Free(clone);
  document = nullptr;
  if (renderer) renderer->FinishThread();
}

TestRenderer::TestRenderer() {
  SetMotionBlur(true);  // motion blur as a final render has it
}

TestRenderer::~TestRenderer() {
  _thread.stop = true;
  _thread.End(true);
}

void TestRenderer::FinishThread() {
  if (RenderContext* context = GetContext()) context->SetDocument(nullptr);
  _state = kStopped;
  PostEvent(kIprEventStateChanged);
}

Int32 TestRenderer::Start() {
  if (!IsStopped()) Stop(false);
  // The thread would clear an image area that is not there.
  if (!_imageArea) return 0;
  _updateKind = kFullRender;
  {
    std::lock_guard lock(GetMessageLock());
    ClearMessages();
  }
  _state = kRunning;
  PostEvent(kIprEventStateChanged);

  BaseDocument* active = GetActiveDocument();
  AliasTrans* trans = AliasTrans::Alloc();
  BaseDocument* clone = nullptr;
  if (trans && active && trans->Init(active)) {
    clone = static_cast<BaseDocument*>(active->GetClone(COPYFLAGS_DOCUMENT, trans));
    if (clone) trans->Translate(true);
  }
  AliasTrans::Free(trans);
  if (!clone) {
    LogError("Failed to clone the active document");
    // No thread runs that would end the state: it goes back to stopped here.
    _state = kStopped;
    PostEvent(kIprEventStateChanged);
    return 0;
  }
  // A render that has just ended may still be leaving its thread: the thread is reused
  // only once it is gone.
  _thread.Wait(true);
  _thread.stop = false;
  _thread.document = clone;
  _thread.renderer = this;
  _thread.Start(THREADMODE::ASYNC);
  return 0;
}

void TestRenderer::Stop(bool) {
  if (IsStopped()) return;
  _state = kStopping;
  // The stop flag is the render thread's break test: the host's render, the export and the
  // display driver's watcher end on it, also before the core has begun.
  _thread.stop = true;
  // An interrupt that comes before the core has begun is lost: it is repeated until the
  // thread has ended.
  while (_thread.IsRunning()) {
    {
      const std::lock_guard lock(_sessionLock);
      if (_liveSession) OxRenderInterrupt(_liveSession, OX_NON_BLOCKING);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kStopPollMs));
  }
  _thread.End(true);
}

void TestRenderer::CreateTranslators() {
  SetStatusText("Creating translators...");
  AbstractRenderer::CreateTranslators();
  SetStatusText("");
}

void TestRenderer::initTranslators() {
  ProfileScope scope("virtual void TestRenderer::initTranslators()");
  AbstractRenderer::initTranslators();
}

void TestRenderer::BeginSession() {
  DisplayDriverData* display = RenderContext::GetSharedDisplayData();
  display->progress = 0.0f;
  {
    // Readers on other threads (the IPR's export, the display driver) use the area under
    // the read lock, and the window frees it under the write lock.
    const std::unique_lock write(display->displayStateLock);
    display->imageArea = _imageArea;
    display->displaySync = &GetOwnDisplaySync();
  }
  display->bucketMarks = QueryDisplayFlag();
  display->renderThread = GetContext()->GetRenderThread();
  IPRenderer::BeginSession();
}

void TestRenderer::Cleanup() { IPRenderer::Cleanup(); }

void TestRenderer::exportScene() {
  SetStatusText("Exporting...");
  {
    ProfileScope scope("virtual void TestRenderer::exportScene()");
    AbstractRenderer::exportScene();
  }
  SetStatusText("");
}

Int32 TestRenderer::render() {
  ProfileScope scope("virtual int TestRenderer::render()");
  return AbstractRenderer::render();
}

Int32 TestRenderer::doRender() {
  ProfileScope scope("virtual int TestRenderer::doRender()");
  PreparePass();
  {
    // The status line shows the render's own sample settings until the core reports its
    // first pass: the adaptive maximum only where adaptive sampling is on.
    OtUniverse* universe = GetContext()->GetUniverse();
    if (const OtNode* options = universe ? OxUniverseGetOptions(universe) : nullptr) {
      std::lock_guard lock(_statusLock);
      _statistics.targetAaSamples =
          OxNodeGetBool(options, "enable_adaptive_sampling") ? OxNodeGetInt(options, ParamNames::kAASamplesMax) : 0;
    }
  }
  IPRDisplaySync* sync = GetDisplaySync();
  if (sync) sync->BeginPass();
  SetRenderContextHint(GetContext());
  OtRenderSession* session = GetContext()->GetRenderSession();
  bool stopped = false;
  {
    const std::lock_guard lock(_sessionLock);
    _liveSession = session;
    stopped = _thread.stop;
  }
  const Int32 result = stopped ? OX_INTERRUPT : RenderOnCoreThread(session);
  {
    const std::lock_guard lock(_sessionLock);
    _liveSession = nullptr;
  }
  if (sync) {
    sync->PassReady(result);
    sync->ReapTimeoutThreads();
  }
  EndStatistics();
  FinishRender(result);
  UpdateStatusLine(result != OX_SUCCESS && result != OX_INTERRUPT);
  return result;
}
