/*
 * Runs a host render job by wrapping the stages of AbstractRenderer with status texts and
 * profiling scopes. doRender fills the display data that the driver works from, then renders a
 * split frame's buckets, the object mask pass or the whole image. Meanwhile core log messages
 * arrive in LogCallback and become the status text of the picture viewer. The callback is
 * registered in BeginSession and removed in Cleanup or, at the latest, in the destructor.
 */
#include "plugin/render/Renderer.h"

#include "c4d_bitmap.h"
#include "c4d_netrender.h"
#include "c4d_render.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/render/ObjectMaskPass.h"
#include "plugin/display/ProfileScope.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/RenderHintNames.h"

namespace {
constexpr Int32 kObjectMaskPassId = 1132;
}  // namespace

const char* RenderContextHintValue(Int32 renderKind) {
  switch (renderKind) {
    case RenderContext::kPictureViewer:
    case RenderContext::kTestRender: return RenderContextNames::kBatch;
    case RenderContext::kViewport: return RenderContextNames::kViewport;
    case RenderContext::kMaterialPreview:
    case RenderContext::kNodeMaterialPreview: return RenderContextNames::kMaterialSwatch;
    case RenderContext::kIpr: return RenderContextNames::kInteractive;
    case RenderContext::kCommandLine: return RenderContextNames::kHeadless;
    case RenderContext::kTeamRender: return RenderContextNames::kDistributed;
    default: return RenderContextNames::kOther;
  }
}

void SetRenderContextHint(RenderContext* context) {
  if (!context) return;
  static const OtString kHint(RenderHintNames::kRenderContext);
  OxRenderSetHintStr(context->GetRenderSession(), kHint, RenderContextHintValue(context->GetRenderKind()));
}

Renderer::~Renderer() { DeregisterLogCallback(); }

void Renderer::SetStatusText(const std::string& text) {
  RenderContext* context = GetContext();
  // Other kinds leave here, before the render call or the display data is touched, so each stage
  // can set its text without testing the kind.
  if (!context || context->GetRenderKind() != RenderContext::kPictureViewer) return;
  VideoPostStruct* call = context->GetRenderCall();
  if (!call || !call->render) return;
  MultipassBitmap* image = call->render->GetBuffer(VPBUFFER_RGBA, -1);
  if (!image) return;
  // Converted before the lock is taken, so the drawing workers wait only for the SetData call.
  const String hostText = StdStringToString(text);
  // The drawing workers write the bitmap's progress at the same time.
  std::lock_guard lock(context->GetOwnDisplayData()->bitmapDataMutex);
  image->SetData(BASEBITMAP_DATA_STATUSTEXT, GeData(hostText));
}

void Renderer::LogCallback(int, int, const char* message, OtParamValueMap* metadata, void* userData) {
  if (!userData) return;
  auto* renderer = static_cast<Renderer*>(userData);
  // An empty result means the message has nothing for the status line, and the current text stays.
  std::string text = renderer->HandleLogMessage(message, metadata);
  if (text.empty()) return;
  if (text == "rendering")
    text = "Rendering";
  else if (text == "render done")
    text.clear();
  if (!text.empty()) text += "...";
  renderer->SetStatusText(text);
}

void Renderer::CreateTranslators() {
  SetStatusText("Creating translators...");
  AbstractRenderer::CreateTranslators();
}

void Renderer::initTranslators() {
  ProfileScope scope("virtual void Renderer::initTranslators()");
  AbstractRenderer::initTranslators();
}

void Renderer::BeginSession() {
  AbstractRenderer::BeginSession();
  // The callback casts its user data back to this renderer, so it must not stay registered once
  // the object is gone.
  RegisterLogCallback(&Renderer::LogCallback);
}

void Renderer::exportScene() {
  SetStatusText("Exporting...");
  ProfileScope scope("virtual void Renderer::exportScene()");
  AbstractRenderer::exportScene();
}

void Renderer::VerifyTxFiles() {
  ProfileScope scope("virtual void Renderer::VerifyTxFiles()");
  AbstractRenderer::VerifyTxFiles();
}

void Renderer::Cleanup() {
  SetStatusText("Cleaning...");
  // Removed before the base class tears the job down, so messages logged during that work no
  // longer reach this renderer.
  DeregisterLogCallback();
  AbstractRenderer::Cleanup();
}

Int32 Renderer::render() {
  Int32 result = OX_SUCCESS;
  {
    // The inner block ends the profiling scope before the status text is cleared, so the measured
    // time covers the base render alone. The text is cleared whatever the result.
    ProfileScope scope("virtual int Renderer::render()");
    result = AbstractRenderer::render();
  }
  SetStatusText("");
  return result;
}

Int32 Renderer::doRender() {
  ProfileScope scope("virtual int Renderer::doRender()");
  SetStatusText("Rendering...");
  RenderContext* context = GetContext();
  const Int32 kind = context->GetRenderKind();
  // The remaining kinds report success without rendering and leave the display data as it was.
  if (kind != RenderContext::kPictureViewer && kind != RenderContext::kViewport &&
      kind != RenderContext::kCommandLine && kind != RenderContext::kTeamRender)
    return OX_SUCCESS;

  DisplayDriverData* display = context->GetOwnDisplayData();
  Int32 result = OX_SUCCESS;
  const VideoPostStruct* call = context->GetRenderCall();
  const BaseContainer* settings = context->GetVideoPostSettings();
  // A Team Render job without net data, or whose net data is not for a single frame, takes the
  // other branch and renders like a picture viewer job.
  if (kind == RenderContext::kTeamRender && call && call->netData && call->netData->singleFrame) {
    // A split frame's bucket client sets up the display data of each assignment itself; the
    // colour-transform and queue modes of whole frames do not apply to its buckets.
    RenderTeamRenderBuckets();
  } else {
    // The display data is filled before either render below starts, because the driver's threads
    // work while the core renders.
    display->renderThread = context->GetRenderThread();
    display->renderCall = context->GetRenderCall();
    display->bucketMarks = QueryDisplayFlag();
    // A viewport render gets only its offsets, 0 without an active view. Its colour-transform and
    // queue modes keep the values they had, as the beauty modes are set for the other kinds alone.
    if (kind == RenderContext::kViewport) {
      const RenderInfoView* view = context->GetActiveView();
      display->viewportOffsetX = view ? view->viewportOffsetX : 0;
      display->viewportOffsetY = view ? view->viewportOffsetY : 0;
    } else {
      display->colorTransformMode = DisplayDriverData::kTransformBeautyPerBucket;
      display->queueMode = DisplayDriverData::kQueueBeauty;
    }
    // A missing setting reads as false and gives the ordinary render. The pass object is local, so
    // the settings it reads last for this call only.
    if (settings && settings->GetBool(kObjectMaskPassId, false)) {
      ObjectMaskPass pass;
      pass.ReadSettings(*settings, context);
      result = pass.Run(context);
    } else {
      SetRenderContextHint(context);
      result = RenderOnCoreThread(context->GetRenderSession());
    }
  }

  // No reference to a host call that has ended stays behind, on either path.
  display->renderCall = nullptr;
  display->renderThread = nullptr;
  display->viewportOffsetX = 0;
  display->viewportOffsetY = 0;
  return result;
}
