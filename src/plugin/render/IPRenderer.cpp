// Life cycle, resolution, render preparation and begin of the interactive renderer. Scene
// updates, status, isolation and the motion-blur override document live in the
// IPRenderer*.cpp files beside this one.
#include "plugin/render/IPRenderer.h"

#include <cmath>
#include <memory>
#include <shared_mutex>

#include "c4d_basedocument.h"
#include "c4d_basedraw.h"
#include "c4d_bitmap.h"
#include "c4d_general.h"
#include "c4d_renderdata.h"
#include "c4d_thread.h"
#include "c4d_videopost.h"
#include "plugin/render/SceneHookMessages.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/display/ProfileScope.h"
#include "plugin/render/Renderer.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/documents/RenderSettingIds.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/ids/RenderHintNames.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/HeldRendererLines.h"
#include "plugin/util/core/OxSceneFiles.h"
#include "plugin/util/documents/RenderSettingsQueries.h"
#include "plugin/util/maths/Units.h"
#include "plugin/util/ids/PluginSharedIds.h"

namespace {

// Null until SetDefaultDenoiserApplier is called, which is why Start tests it first. A true result
// from the applier makes Start post a host update.
Bool (*defaultDenoiserApplier)(RenderData* renderData) = nullptr;

// The overrides of the document's IPR sub-container (kRenderOverridesId, document settings kind 2).
constexpr Int32 kIprProgressiveId = 1020;
constexpr Int32 kIprMinAaSamplesId = 1021;
constexpr Int32 kDocumentValue1006 = 1006;
// Update bit of the options translator: search paths and colour management changed.
constexpr Int32 kOptionsPathsBit = 64;
// Update bit of the environment translators.
constexpr Int32 kEnvironmentBit = 8;

// A function-local static is built on first call, so the holder does not depend on the start-up
// order of other globals. It is returned by reference because GetInstance fills it and
// DestroyInstance empties it.
std::unique_ptr<IPRenderer>& Instance() {
  static std::unique_ptr<IPRenderer> instance;
  return instance;
}

DisplayDriverData* SharedDisplay() { return RenderContext::GetSharedDisplayData(); }

// A translator that is both environment and background is ruled out, so a change to a background
// alone does not make UpdateContext ask for an environment update.
bool IsEnvironmentChange(AbstractTranslator* translator) {
  return translator->IsEnvironment() && !translator->IsBackground();
}

}  // namespace

void SetDefaultDenoiserApplier(Bool (*apply)(RenderData* renderData)) { defaultDenoiserApplier = apply; }

// ---- Process-wide instance ----

IPRenderer* IPRenderer::GetInstance() {
  std::unique_ptr<IPRenderer>& instance = Instance();
  if (!instance) instance = std::make_unique<IPRenderer>();
  return instance.get();
}

IPRenderer* IPRenderer::PeekInstance() { return Instance().get(); }

void IPRenderer::DestroyInstance() {
  std::unique_ptr<IPRenderer>& instance = Instance();
  if (!instance) return;
  // A render left running would call back into the freed renderer.
  if (!instance->IsStopped()) instance->Stop(false);
  instance.reset();
}

IPRenderer::IPRenderer() = default;

IPRenderer::~IPRenderer() {
  // The shared display data must not keep naming the sync that goes with this renderer.
  {
    DisplayDriverData* display = SharedDisplay();
    const std::unique_lock write(display->displayStateLock);
    // Compared first, so that a sync registered by another renderer stays in place. The exclusive
    // lock keeps readers on other threads from fetching the pointer while it changes.
    if (display->displaySync == &_displaySync) display->displaySync = nullptr;
  }
  // The timer thread reads this renderer: it ends before the fields go.
  _timerThread.RequestStop();
  _timerThread.End(true);
  // Cleanup zeroes the id once it has deregistered the callback, so this does nothing after a
  // normal Stop. It covers a renderer destroyed while its callback is still registered, which
  // would otherwise be called with a dangling pointer.
  if (_coreMessageCallbackId != 0) {
    OxMsgDeregisterCallback(_coreMessageCallbackId);
    _coreMessageCallbackId = 0;
  }
  DeregisterLogCallback();
}

// ---- Events and requests ----

void IPRenderer::PostEvent(Int32 value) { SpecialEventAdd(kIprWindowId, static_cast<UInt64>(value)); }

// The message is delivered synchronously, and Start and Stop send it while they hold _renderLock.
// A receiver must therefore not call Start or Stop or take that lock on the same thread, because
// std::mutex is not recursive. Without a context or document nothing is sent.
void IPRenderer::BroadcastRequest(Int32 code) {
  BaseDocument* doc = _context ? _context->GetDocument() : nullptr;
  if (!doc) return;
  BaseContainer request;
  request.SetInt32(OSTREL_REQUEST_CODE, code);
  doc->MultiMessage(MULTIMSG_ROUTE_BROADCAST, MSG_OSTREL_REQUEST, &request);
}

IPRDisplaySync* IPRenderer::GetDisplaySync() const { return SharedDisplay()->ReadDisplaySync(); }

IPRImageArea* IPRenderer::GetImageArea() const { return SharedDisplay()->ReadImageArea(); }

// ---- Life cycle ----

Int32 IPRenderer::Start() {
  // Stop takes _renderLock itself, so it has to finish before the lock is taken here; the other
  // order would deadlock on the non-recursive mutex.
  if (!IsStopped()) Stop(false);
  std::lock_guard lock(_renderLock);
  _firstPass = true;
  _savedLogMask = -1;
  _updateKind = kFullRender;
  _imagerOnlyUpdates = false;
  {
    std::lock_guard messages(_messageLock);
    ClearMessages();
  }
  SceneHookMessageScope hookMessage;
  CreateRenderContext();
  _context->SetRenderKind(RenderContext::kIpr);
  // With the scene-update flag off, UpdateContext leaves out the SetColorManager call and the
  // camera translator look-up, which belong to a re-export. With the environment flag already on,
  // it also skips its scan of the pending changes.
  _context->SetSceneUpdate(false);
  _context->SetEnvironmentUpdate(true);
  _context->SetDocument(GetActiveDocument());
  _context->UpdateVideoPost();
  // The applier may change the active render data, so it runs before UpdateContext reads the
  // settings.
  if (BaseDocument* doc = _context->GetDocument())
    if (defaultDenoiserApplier && defaultDenoiserApplier(doc->GetActiveRenderData())) EventAdd(0);
  UpdateContext();
  // The state is still stopped here, so nothing has been broadcast and no stop is owed. The result
  // is 0 as for a successful start: a caller that needs to know asks IsStopped.
  if (!CanStartRender()) return 0;
  // Set before the broadcast and the event, so that whoever reacts to them already sees a running
  // renderer.
  _state = kRunning;
  BroadcastRequest(kRequestIprStarts);
  PostEvent(kIprEventStateChanged);
  _context->SetTranslationGraph(&_graph);
  HeldRendererLines creationLines;
  CreateTranslators();
  BeginSession();
  creationLines.HandToSession();
  exportScene();
  BeginIfSized();
  return 0;
}

void IPRenderer::Stop(bool keepOutputs) {
  std::lock_guard lock(_renderLock);
  // Tested under the lock: a second caller that waited for the first Stop finds the work done and
  // leaves without a second broadcast.
  if (IsStopped()) return;
  // While this state holds, both compare-exchanges in SetPaused fail, so a pause or resume cannot
  // overwrite it during the teardown.
  _state = kStopping;
  // An interrupted render ends without a final update: the timer would go on refreshing.
  _timerThread.RequestStop();
  _timerThread.End(true);
  if (_context) _context->SetSceneUpdate(false);
  InterruptRender();
  // The session has to end before Cleanup and ClearTranslators, because render threads may use the
  // universe and call back into this renderer until then.
  if (_context && _context->GetRenderSession()) OxRenderEnd(_context->GetRenderSession());
  Cleanup();
  ClearTranslators();
  if (!keepOutputs) SharedDisplay()->ClearOutputs();
  _rendering = false;
  // Set after the teardown, so a thread that polls IsStopped does not take the renderer for idle
  // while its session and translators are still going away.
  _state = kStopped;
  BroadcastRequest(kRequestIprStops);
  PostEvent(kIprEventStateChanged);
}

void IPRenderer::Restart() {
  if (!GeIsMainThread()) {
    PostEvent(kIprEventRestart);
    return;
  }
  DisplayDriverData* display = SharedDisplay();
  IPRImageArea* imageArea = nullptr;
  IPRDisplaySync* displaySync = nullptr;
  {
    // Stop(false) drops both links together with the outputs. They are copied here and put back
    // before Start, because UpdateContext and BeginSession look up the image area through the
    // shared display data.
    const std::shared_lock read(display->displayStateLock);
    imageArea = display->imageArea;
    displaySync = display->displaySync;
  }
  Stop(false);
  display->progress = 0.0f;
  {
    const std::unique_lock write(display->displayStateLock);
    display->imageArea = imageArea;
    display->displaySync = displaySync;
  }
  Start();
}

// On a stopped renderer this asks for a pause, which SetPaused refuses because the state is not
// running, so toggling never starts a render.
void IPRenderer::TogglePause() { SetPaused(!IsPaused()); }

void IPRenderer::SetPaused(bool pause) {
  if (pause) {
    // Only running can turn into paused; in any other state the exchange fails and nothing
    // changes. The local variable is needed because a failed exchange writes the found state into
    // it. The pass in progress is not interrupted here.
    Int32 running = kRunning;
    _state.compare_exchange_strong(running, kPaused);
    return;
  }
  Int32 paused = kPaused;
  if (!_state.compare_exchange_strong(paused, kRunning)) return;
  // Edits still queued at this point are exported on resume. With an empty queue the state change
  // is all that happens and the render is not restarted.
  if (HasPendingChanges()) RestartWithChanges();
}

void IPRenderer::InterruptRender() {
  // Raised before the interrupt and left on afterwards: PreparePass clears it just before the next
  // begin or restart.
  SharedDisplay()->suspended = true;
  OtRenderSession* session = _context ? _context->GetRenderSession() : nullptr;
  // Callers change the universe or the image buffers next: off the core's threads the
  // interrupt waits until the pass has stopped (the core never waits on its own threads).
  if (session) OxRenderInterrupt(session, OX_BLOCKING);
  _rendering = false;
  if (_context) _context->SetStopped(false);
  // A failed session is ended here, since SetRenderHints does not restart one in that state but
  // sends it through a new begin.
  if (session && OxRenderGetStatus(session) == OX_RENDER_STATUS_FAILED) OxRenderEnd(session);
}

// ---- Settings and resolution ----

void IPRenderer::SetFixedResolution(Int32 width, Int32 height) {
  _fixedWidth = width;
  _fixedHeight = height;
  _fixedResolution = true;
}

void IPRenderer::SetResolutionScale(float scale) {
  _resolutionScale = scale;
  // The fixed size stays stored, but GetResolution ignores it until SetFixedResolution is called
  // again.
  _fixedResolution = false;
}

void IPRenderer::GetBaseResolution(double& width, double& height) {
  // Zeroed first, so each early return below reports "no size" as 0 by 0. GetFitScale tests for
  // that, and BeginIfSized begins nothing for a zero-sized context.
  width = 0.0;
  height = 0.0;
  BaseDocument* doc = _context ? _context->GetDocument() : GetActiveDocument();
  if (!doc) return;
  // A view that renders into the host viewport takes the render view's frame as its base size.
  if (IPRImageArea* area = GetImageArea(); area && area->viewportMode) {
    BaseDraw* view = doc->GetRenderBaseDraw();
    if (!view) return;
    Int32 left = 0, top = 0, right = 0, bottom = 0;
    view->GetFrame(&left, &top, &right, &bottom);
    width = right - left;
    height = bottom - top;
    return;
  }
  RenderData* renderData = doc->GetActiveRenderData();
  if (!renderData) return;
  const BaseContainer* data = renderData->GetDataInstance();
  width = static_cast<float>(data->GetFloat(RDATA_XRES));
  height = static_cast<float>(data->GetFloat(RDATA_YRES));
}

void IPRenderer::GetResolution(Int32& width, Int32& height) {
  if (_fixedResolution) {
    width = _fixedWidth;
    height = _fixedHeight;
    return;
  }
  double baseWidth = 0.0, baseHeight = 0.0;
  GetBaseResolution(baseWidth, baseHeight);
  // The cast truncates: a base width of 1279 at scale 0.5 gives 639.5 and so 639. A very small
  // scale can bring a side down to 0.
  width = static_cast<Int32>(static_cast<float>(baseWidth) * _resolutionScale);
  height = static_cast<Int32>(static_cast<float>(baseHeight) * _resolutionScale);
}

double IPRenderer::GetFitScale(Int32 viewWidth, Int32 viewHeight) {
  double baseWidth = 0.0, baseHeight = 0.0;
  GetBaseResolution(baseWidth, baseHeight);
  // Without a size there is nothing to fit (the ratio would divide by zero): the image stays
  // at its own scale.
  if (baseWidth <= 0.0 || baseHeight <= 0.0) return 1.0;
  // The smaller ratio keeps the whole image visible. A 1920 by 1080 base in a 960 by 720 view
  // gives 0.5 and 0.667, so 0.5 is used and the image covers 960 by 540. A view larger than the
  // base gives a scale above 1.
  return std::min(viewWidth / baseWidth, viewHeight / baseHeight);
}

bool IPRenderer::DumpScene(const char* path) {
  OtUniverse* universe = _context ? _context->GetUniverse() : nullptr;
  // Nothing has been touched yet, so this failure leaves the current render running, while a
  // failed write further down still restarts it.
  if (!universe || !path) return false;
  // The outputs array is emptied before writing, so the file does not carry the outputs of the
  // interactive display.
  if (OtNode* options = OxUniverseGetOptions(universe)) OxNodeSetArray(options, ParamNames::kOutputs, nullptr);
  const bool written = WriteSceneFile(universe, path, 0xffff, false, false) == 0;
  if (!written) LogError("Failed to write the IPR scene to %s", path);
  // The outputs are gone: a fresh start rebuilds the universe either way.
  Restart();
  return written;
}

// ---- Overrides of the render job ----

bool IPRenderer::QueryDisplayFlag() {
  const BaseContainer* settings = _context ? _context->GetVideoPostSettings() : nullptr;
  if (!settings) return true;
  // The setting works in reverse: a nonzero value turns the marks off. A GPU device turns them off
  // as well, and without settings they are on.
  if (settings->GetInt32(RS_BUCKET_MARKS) != 0) return false;
  return !IsGpuRenderDevice(settings);
}

// Both switches must be on: the window's own and the one the base class answers for. Turning blur
// off in the window therefore wins over the render settings.
bool IPRenderer::IsMotionBlurEnabled() { return _motionBlur && AbstractRenderer::IsMotionBlurEnabled(); }

void IPRenderer::CreateTranslators() {
  SetStatusText("Creating translators...");
  // Link pairs apply at once while the scene is first translated; from then on they wait in
  // the pending record for the next update.
  _graph.EndBatch();
  AbstractRenderer::CreateTranslators();
  _graph.BeginBatch();
}

void IPRenderer::initTranslators() {
  ProfileScope scope("virtual void IPRenderer::initTranslators()");
  AbstractRenderer::initTranslators();
}

void IPRenderer::BeginSession() {
  // The base class goes first because the session settings and the colour manager used below come
  // from the session it begins.
  AbstractRenderer::BeginSession();
  if (_context->GetSessionSettings()->consoleOn)
    _coreMessageCallbackId = OxMsgRegisterCallback(&IPRenderer::CoreMessageCallback, OX_LOG_WARNINGS | OX_LOG_ERRORS, this);
  RegisterLogCallback(&IPRenderer::LogCallback);
  if (IPRImageArea* area = GetImageArea()) area->SetColorManager(true, _context->GetColorManager().GetColorManagerNode());
}

void IPRenderer::Cleanup() {
  if (_coreMessageCallbackId != 0) {
    OxMsgDeregisterCallback(_coreMessageCallbackId);
    _coreMessageCallbackId = 0;
  }
  // The callbacks and the image area's colour manager node go before the base class cleans up, so
  // that neither a late message nor a redraw reaches a session being torn down.
  DeregisterLogCallback();
  if (IPRImageArea* area = GetImageArea()) area->ClearColorManager();
  AbstractRenderer::Cleanup();
}

// ---- Render preparation ----

void IPRenderer::UpdateContext() {
  if (!_context) return;
  RenderContext& context = *_context;
  Int32 width = 0, height = 0;
  GetResolution(width, height);
  context.SetBorders(width, height);
  context.SetFoldPixelAspect(_anamorphic);

  const BaseContainer* renderData = context.GetRenderData();
  if (renderData && renderData->GetBool(RDATA_RENDERREGION)) {
    // The margins refer to the full render size and are scaled to the IPR size. With W 1920, width
    // 960 and both side margins 480, the left edge is 960 * 480 / 1920 = 240 and the right edge is
    // 1439 / 1920 * 960 = 719.5, cut to 719. The extra 1 makes the right edge the last column
    // inside the region. Top and bottom follow the same rule with H.
    const float W = static_cast<float>(renderData->GetFloat(RDATA_XRES));
    const float H = static_cast<float>(renderData->GetFloat(RDATA_YRES));
    const float L = static_cast<float>(renderData->GetInt32(RDATA_RENDERREGION_LEFT));
    const float R = static_cast<float>(renderData->GetInt32(RDATA_RENDERREGION_RIGHT));
    const float T = static_cast<float>(renderData->GetInt32(RDATA_RENDERREGION_TOP));
    const float B = static_cast<float>(renderData->GetInt32(RDATA_RENDERREGION_BOTTOM));
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // A zero-sized setting has no margins to scale.
    if (W > 0.0f && H > 0.0f)
      context.SetRegion(static_cast<Int32>(w * (L / W)), static_cast<Int32>((W - 1.0f - R) / W * w),
                        static_cast<Int32>(h * (T / H)), static_cast<Int32>((H - 1.0f - B) / H * h));
    else
      context.SetRegion(0, 0, 0, 0);
  } else {
    context.SetRegion(0, 0, 0, 0);
  }

  // This is the region drawn in the window, separate from the render-settings margins above. As
  // fractions it keeps its place when the resolution changes; four zeros stand for no region.
  if (_region.on)
    context.SetRegionFractions(_region.x0, _region.x1, _region.y0, _region.y1);
  else
    context.SetRegionFractions(0.0f, 0.0f, 0.0f, 0.0f);
  if (IPRImageArea* area = GetImageArea()) {
    area->region = _region;
    area->EndRegionDrag();
  }

  AbstractTranslator* options = context.GetOptionsTranslator();
  // The full setup runs when there is no options translator yet or when paths or colour management
  // changed. Any other update just hands the path resolver the document's current frame.
  if (!options || options->IsDirtyFor(kOptionsPathsBit)) {
    context.FinishSetup();
    if (context.IsSceneUpdate()) context.SetColorManager();
  } else {
    context.GetPathResolver().SetFrame(context.GetDocumentFrame());
  }

  BaseDocument* doc = context.GetDocument();
  // The link is resolved against this document, so a camera that has been deleted gives null and
  // the document's render camera is followed again.
  context.SetCameraLink(doc ? _cameraLink.GetLink(doc) : nullptr);
  const PresetMenuEntry debugShading = GetDebugShading();
  context.SetDebugShader(debugShading.value.empty() ? String() : String(debugShading.value.c_str()));
  context.SetTextureChecks(_autoTx);
  context.GetRenderSettingsSubcontainer();

  const Int32 contextWidth = context.GetWidth();
  const Int32 contextHeight = context.GetHeight();
  if (IPRImageArea* area = GetImageArea(); area && area->GetViewBitmap()) {
    const BaseBitmap* bitmap = area->GetViewBitmap();
    if (bitmap->GetBw() != contextWidth || bitmap->GetBh() != contextHeight) {
      // The buffers are reallocated next: the pass writing them stops first.
      InterruptRender();
      area->SetImageSize(contextWidth, contextHeight);
    }
  }

  if (context.IsSceneUpdate()) {
    BaseObject* camera = context.GetRenderCamera();
    AbstractTranslator* cameraTranslator = camera ? context.FindTranslator(camera) : nullptr;
    context.SetCameraTranslator(cameraTranslator);
    // On a re-export the render camera may be one that has no translator yet, for example after
    // another camera was chosen. It is created and queued as an addition here, so that the pending
    // update exports it. A first build skips this block, since the translators are created after
    // UpdateContext.
    if (!cameraTranslator && camera) {
      cameraTranslator = CreateTranslator(camera, &context, true);
      if (cameraTranslator) {
        context.SetCameraTranslator(cameraTranslator);
        QueueTranslatorAddition(cameraTranslator);
      }
    }
  }

  context.SetUnitScale(GetUnitScaleFactor(doc, context.GetVideoPostSettings(), RS_SCENE_SCALE));

  if (!context.IsEnvironmentUpdate()) {
    const PendingChanges& pending = _graph.GetPendingChanges();
    bool environment = false;
    // Adding or removing an environment translator is enough, while an updated one must also be
    // dirty for the environment bit. The loops stop at the first match, and the flag is only ever
    // turned on here, so a request made earlier is kept.
    for (auto it = pending.Added().Begin(); !environment && it != pending.Added().End(); ++it)
      environment = IsEnvironmentChange(*it);
    for (auto it = pending.Removed().Begin(); !environment && it != pending.Removed().End(); ++it)
      environment = IsEnvironmentChange(*it);
    for (auto it = pending.Updated().Begin(); !environment && it != pending.Updated().End(); ++it)
      environment = IsEnvironmentChange(*it) && (*it)->IsDirtyFor(kEnvironmentBit);
    if (environment) context.SetEnvironmentUpdate(true);
  }
  context.GetInstanceHelpers().clear();
}

// Runs before every begin and every restart made by SetRenderHints. _updateKind must be set by
// then, since it decides whether the statistics start over, count post-processing or carry on.
void IPRenderer::PreparePass() {
  switch (_updateKind) {
    case kFullRender: {
      std::lock_guard lock(_statusLock);
      _statistics.Begin(_context.get());
      break;
    }
    case kPostProcessingUpdate: {
      std::lock_guard lock(_statusLock);
      _statistics.BeginPostProcessing();
      break;
    }
    default: break;  // an imager update keeps the running statistics
  }
  _rendering = true;
  // A pass counts as finished until a failure is reported, so the result of an earlier failed pass
  // does not linger.
  _lastResult = kResultFinished;
  OtUniverse* universe = _context ? _context->GetUniverse() : nullptr;
  OtNode* options = universe ? OxUniverseGetOptions(universe) : nullptr;
  // Read from the exported options node rather than the render settings, so the flag tells what
  // this universe renders with even if the setting has been edited since.
  _gpu = options && OxNodeGetInt(options, ParamNames::kRenderDevice) == OX_DEVICE_TYPE_GPU;

  DisplayDriverData* display = SharedDisplay();
  display->suspended = false;
  if (IPRImageArea* area = GetImageArea()) {
    area->ClearBuckets();
    area->unitScale = _context ? _context->GetUnitScale() : 1.0;
    area->SetStereo(_context && _context->IsCameraVisibleInIpr());
  }

  if (_isolation.on) {
    // With keep on, the list collected for an earlier pass is applied again, whatever is selected
    // now. Otherwise it starts from an empty container, so links from a longer earlier list cannot
    // remain behind the new ones.
    if (!_isolation.keep) {
      _isolatedElements = BaseContainer();
      CollectIsolation(_isolatedElements, _isolation);
    }
    ApplyIsolation();
  }

  // A thread told to stop may still be winding down and would never take the new renderer:
  // it ends before it is started again.
  if (_timerThread.IsRunning() && _timerThread.IsStopRequested()) _timerThread.End(true);
  // SetRenderer clears the stop flag, so it must come after the test above, which needs that flag
  // to recognise a thread that is winding down. A thread still running normally is kept and just
  // given the renderer.
  _timerThread.SetRenderer(this);
  if (!_timerThread.IsRunning()) _timerThread.Start(THREADMODE::ASYNC, THREADPRIORITY::NORMAL);
}

Int32 IPRenderer::SetRenderHints() {
  PreparePass();
  OtRenderSession* session = _context ? _context->GetRenderSession() : nullptr;
  const int status = OxRenderGetStatus(session);
  // A session that has already begun is restarted and keeps the hints of its begin; only the
  // imager-only hint is refreshed. Changes to the progressive settings or the document overrides
  // below therefore take effect at the next full begin.
  if (status != OX_RENDER_STATUS_NOT_STARTED && status != OX_RENDER_STATUS_FAILED) {
    OxRenderSetHintBool(session, RenderHintNames::kImagerOnlyUpdates, _imagerOnlyUpdates);
    return OxRenderRestart(session);
  }

  const BaseContainer* settings = _context ? _context->GetVideoPostSettings() : nullptr;
  bool progressive = settings && settings->GetBool(RS_IPR_PROGRESSIVE);
  Int32 minAaSamples = settings ? settings->GetInt32(RS_IPR_FIRST_PASS) : 0;
  _bucketMarks = QueryDisplayFlag();
  if (BaseDocument* doc = _context ? _context->GetDocument() : nullptr)
    if (BaseContainer* documentSettings = doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT))
      if (const BaseContainer* ipr = documentSettings->GetContainerInstance(kRenderOverridesId)) {
        // Testing for the entry itself tells a stored false from a missing one, so a document can
        // switch progressive rendering off although the video post has it on.
        if (ipr->FindIndex(kIprProgressiveId) >= 0) progressive = ipr->GetBool(kIprProgressiveId);
        if (ipr->FindIndex(kIprMinAaSamplesId) >= 0) minAaSamples = ipr->GetInt32(kIprMinAaSamplesId, -3);
      }

  OxRenderSetHintBool(session, RenderHintNames::kProgressive, progressive);
  OxRenderSetHintBool(session, RenderHintNames::kProgressiveShowAllOutputs, true);
  OxRenderSetHintInt(session, RenderHintNames::kProgressiveMinAaSamples, minAaSamples);
  OxRenderSetHintFlt(session, RenderHintNames::kInteractiveTargetFps, 1000.0f);
  OxRenderSetHintFlt(session, RenderHintNames::kInteractiveTargetFpsMin, 5.0f);
  OxRenderSetHintStr(session, RenderHintNames::kRenderContext,
                     RenderContextHintValue(_context ? _context->GetRenderKind() : 0));

  const int result = OxRenderBegin(session, OX_RENDER_MODE_CAMERA, &IPRenderer::RenderStatusCallback, this);
  // Abort and interrupt are ordinary ways for a render to end, so they are returned to the caller
  // without being shown as a failure.
  if (result != OX_SUCCESS && result != OX_ABORT && result != OX_INTERRUPT) {
    RendererLogError("Failed to begin render (error code: %d)", result);
    // Nothing renders: the IPR says so instead of showing a running render.
    FinishRender(kResultFailed);
    UpdateStatusLine(true);
  }
  return result;
}

// With a zero width or height no pass begins, yet Start has already set the state to running. The
// renderer then counts as active without rendering until a later call finds a size.
void IPRenderer::BeginIfSized() {
  if (_context && _context->GetWidth() != 0 && _context->GetHeight() != 0) SetRenderHints();
}

void IPRenderer::ReadSettingsSnapshot() {
  // Filled locally and assigned as a whole at the end, so whatever cannot be read keeps its
  // default instead of a value from the previous export.
  IprSettingsSnapshot snapshot;
  if (const BaseContainer* settings = _context ? _context->GetVideoPostSettings() : nullptr) {
    snapshot.motionBlur = settings->GetBool(RS_MOTION_BLUR);
    snapshot.setting1204 = settings->GetBool(RS_DEFORM_MOTION);
    snapshot.setting1202 = settings->GetBool(RS_CAMERA_MOTION);
    snapshot.setting1210 = settings->GetInt32(RS_MOTION_KEYS, 2);
    snapshot.shutterPosition = settings->GetInt32(RS_SHUTTER_POSITION);
    snapshot.shutterLength = static_cast<float>(settings->GetFloat(RS_SHUTTER_LENGTH));
    snapshot.customShutterStart = static_cast<float>(settings->GetFloat(RS_SHUTTER_START));
    snapshot.customShutterEnd = static_cast<float>(settings->GetFloat(RS_SHUTTER_END));
    snapshot.renderDevice = settings->GetInt32(kRenderDeviceId);
    snapshot.enableProgressiveRender = settings->GetBool(kEnableProgressiveRenderId);
  }
  GetResolution(snapshot.width, snapshot.height);
  // With the region switch off the margins stay 0, so editing them then makes no difference
  // between two snapshots.
  if (const BaseContainer* renderData = _context ? _context->GetRenderData() : nullptr)
    if (renderData->GetBool(RDATA_RENDERREGION)) {
      snapshot.regionLeft = renderData->GetInt32(RDATA_RENDERREGION_LEFT);
      snapshot.regionRight = renderData->GetInt32(RDATA_RENDERREGION_RIGHT);
      snapshot.regionTop = renderData->GetInt32(RDATA_RENDERREGION_TOP);
      snapshot.regionBottom = renderData->GetInt32(RDATA_RENDERREGION_BOTTOM);
    }
  if (BaseDocument* doc = _context ? _context->GetDocument() : nullptr) {
    GeData value;
    if (doc->GetParameter(DescID(kDocumentValue1006), value) && value.GetType() != DA_NIL)
      snapshot.documentValue1006 = static_cast<float>(value.GetFloat());
    // Recorded beside the listed settings: motion keys lie at times the frame rate sets, so
    // the scene hook must see a new rate to update the render.
    snapshot.frameRate = static_cast<float>(doc->GetFps());
  }
  // Taken from the context, so UpdateContext must have set the scale before the snapshot is read.
  if (_context) snapshot.unitScale = _context->GetUnitScale();
  _settingsSnapshot = snapshot;
}

void IPRenderer::UpdateBucketMarkFlag() {
  AbstractTranslator* options = _context ? _context->GetOptionsTranslator() : nullptr;
  // Without update flags on the options the previous answer stands. The call must therefore come
  // while the flags are still set, or a changed bucket mark setting goes unnoticed.
  if (options && options->HasUpdateFlags()) _bucketMarks = QueryDisplayFlag();
}

void IPRenderer::exportScene() {
  ProfileScope scope("virtual void IPRenderer::exportScene()");
  SetStatusText("Exporting...");
  // Read before the export, so that an edit made afterwards differs from the snapshot and is
  // noticed.
  ReadSettingsSnapshot();
  // Asked once and kept, so that preparing and releasing the override document stay paired
  // whatever happens to the switches during the export.
  const bool blur = IsMotionBlurEnabled();
  if (blur) PrepareOverrideDocument();
  AbstractRenderer::exportScene();
  // Once the export has evaluated the scene, the document's caches are built again. The animation
  // and expression passes stay off, so values the user changed without setting a key are not
  // overwritten.
  if (_context->IsSceneEvaluated())
    if (BaseDocument* doc = _context->GetDocument()) doc->ExecutePasses(nullptr, false, false, true, BUILDFLAGS_NONE);
  if (blur) ReleaseOverrideDocument();
  ReleaseTranslators();
  _context->SetLastExportedFrame(_context->GetRenderFrame());
  SetStatusText("");
}
