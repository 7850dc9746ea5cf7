/*
 * Renders a material swatch through the steps of the base renderer, with cheaper settings at
 * several of them. RenderRequest makes a renderer, lets PrepareRequest fill the context from the
 * host's request, then runs render() and translates its result. doRender starts the progressive
 * render and polls it on the calling thread, while StatusCallback refreshes the shared display
 * record between passes. That record is pointed at the request's bitmap before the render and
 * cleared once the render has ended.
 */
#include "plugin/render/MaterialPreviewRenderer.h"

#include <algorithm>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_bitmap.h"
#include "c4d_materialpreview.h"
#include "c4d_renderdata.h"
#include "c4d_thread.h"
#include "ox/message.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/util/documents/RenderSettingIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RenderHintNames.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/core/RenderAndWait.h"

namespace {

constexpr uint32_t kPreviewLogMask = OX_LOG_ERRORS | OX_LOG_BACKTRACE;
// Pause in milliseconds between two looks at the render status in doRender.
constexpr Int32 kPollMs = 40;
constexpr Int32 kPreviewElementRequest = 1026;

}  // namespace

MaterialPreviewRenderer::MaterialPreviewRenderer() { Reset(); }

MaterialPreviewRenderer::~MaterialPreviewRenderer() = default;

void MaterialPreviewRenderer::initTranslators() {
  // One motion key, no lights list, no refresh of cached elements and no pre-roll.
  GetContext()->SetMotionKeyCount(1);
  // The size is read anew on each turn, so translators appended to the graph during the walk are
  // reached too.
  for (size_t i = 0; i < _graph.Size(); ++i) {
    AbstractTranslator* translator = _graph.At(i);
    // A translator without update flags is passed over: it gets no motion keys here and does not
    // join _staticTranslators.
    if (!translator->HasUpdateFlags()) continue;
    translator->EnsureNode();
    translator->PrepareMotionKeys(1);
    _staticTranslators.push_back(translator);
  }
}

// Console and callback share one mask, so a swatch reports errors and backtraces and writes no log
// file.
void MaterialPreviewRenderer::FillSessionSettings(SessionSettings& settings) {
  settings.log.consoleCallback = true;
  settings.log.logMask = kPreviewLogMask;
  settings.log.logToFile = false;
  settings.record.consoleOn = true;
  settings.record.consoleMask = kPreviewLogMask;
  settings.record.fileOn = false;
}

void MaterialPreviewRenderer::exportScene() {
  // The base export goes first: the image size is read from the options afterwards, and the bucket
  // size and thread count set below are the last ones written.
  Renderer::exportScene();
  RenderContext* context = GetContext();
  OtNode* options = OxUniverseGetOptions(context->GetUniverse());
  if (!options) return;
  const bool userArea = context->GetOwnDisplayData()->previewUserArea != nullptr;
  OxNodeSetInt(options, ParamNames::kBucketSize,
               PreviewBucketSize(userArea, OxNodeGetInt(options, ParamNames::kXres), OxNodeGetInt(options, ParamNames::kYres)));
  const BaseContainer* settings = context->GetVideoPostSettings();
  // Missing settings count as automatic, which also keeps the settings pointer from being used
  // when null on the next line. Automatic is passed on as -1 threads.
  const bool automatic = !settings || settings->GetBool(RS_AUTOMATIC_THREADS, true);
  OxNodeSetInt(options, ParamNames::kThreads, automatic ? -1 : settings->GetInt32(ParamIds::kOptionsThreads, 0));
}

// Runs once before the render begins and again from StatusCallback. The bitmap comes from the copy
// that doRender took, so a target changed in the meantime is put back at the next pass.
void MaterialPreviewRenderer::RefreshJobRecord() {
  RenderContext* context = GetContext();
  DisplayDriverData* display = context->GetOwnDisplayData();
  // The driver reads these on the core's threads while the callback runs: write only changes.
  if (display->renderCall != context->GetRenderCall()) display->renderCall = context->GetRenderCall();
  if (display->renderThread.load() != context->GetRenderThread()) display->renderThread = context->GetRenderThread();
  if (display->targetBitmap != _previewTarget) display->targetBitmap = _previewTarget;
  if (display->bucketMarks.load()) display->bucketMarks = false;
}

// The returned value is the new render state. An interrupt is answered with PAUSED, which doRender
// reports as OX_INTERRUPT when it finds that state at the end.
int MaterialPreviewRenderer::StatusCallback(void* privateData, int updateKind, const OxRenderUpdateInfo*) {
  auto* renderer = static_cast<MaterialPreviewRenderer*>(privateData);
  switch (updateKind) {
    case OX_RENDER_UPDATE_INTERRUPT: return OX_RENDER_STATUS_PAUSED;
    case OX_RENDER_UPDATE_BEFORE_PASS:
    case OX_RENDER_UPDATE_IMAGERS:
      if (renderer) renderer->RefreshJobRecord();
      return OX_RENDER_STATUS_RENDERING;
    case OX_RENDER_UPDATE_FINISHED: return OX_RENDER_STATUS_FINISHED;
    case OX_RENDER_UPDATE_ERROR: return OX_RENDER_STATUS_FAILED;
    default: return OX_RENDER_STATUS_RENDERING;
  }
}

Int32 MaterialPreviewRenderer::doRender() {
  RenderContext* context = GetContext();
  DisplayDriverData* display = context->GetOwnDisplayData();
  // Must be taken before the first RefreshJobRecord, which writes _previewTarget back into the
  // record and would otherwise replace the request's bitmap with null.
  _previewTarget = display->targetBitmap;
  OtRenderSession* session = context->GetRenderSession();
  static const OtString kProgressive(RenderHintNames::kProgressive),
      kShowAll(RenderHintNames::kProgressiveShowAllOutputs), kMinAA(RenderHintNames::kProgressiveMinAaSamples),
      kTargetFps(RenderHintNames::kInteractiveTargetFps), kTargetFpsMin(RenderHintNames::kInteractiveTargetFpsMin);
  OxRenderSetHintBool(session, kProgressive, true);
  OxRenderSetHintBool(session, kShowAll, false);
  // Negative sample counts are the coarse first passes; starting at -1 brings a rough image early.
  OxRenderSetHintInt(session, kMinAA, -1);
  OxRenderSetHintFlt(session, kTargetFps, 1000.0f);
  OxRenderSetHintFlt(session, kTargetFpsMin, 5.0f);
  SetRenderContextHint(context);
  RefreshJobRecord();

  const int begun = OxRenderBegin(session, OX_RENDER_MODE_CAMERA, &MaterialPreviewRenderer::StatusCallback, this);
  // Stays FAILED when the render does not begin, so that case ends as OX_ERROR below.
  int status = OX_RENDER_STATUS_FAILED;
  // An abort or interrupt at the start still goes through the polling loop, and the final status
  // then decides the result.
  if (begun == OX_SUCCESS || begun == OX_ABORT || begun == OX_INTERRUPT) {
    for (status = OxRenderGetStatus(session); !IsRenderOver(status); status = OxRenderGetStatus(session))
      GeSleep(kPollMs);
  } else {
    // A render that did not begin may never report an end state: waiting could last forever.
    RendererLogError("Failed to begin render (error code: %d)", begun);
  }
  OxRenderEnd(session);

  // Cleared after OxRenderEnd, because a refresh from the callback would point the record at the
  // preview again. The thread and bitmap belong to the request and must not stay in the record
  // beyond it.
  display->renderThread = nullptr;
  display->renderCall = nullptr;
  display->targetBitmap = nullptr;
  _previewTarget = nullptr;
  if (status == OX_RENDER_STATUS_FAILED) return OX_ERROR;
  if (status == OX_RENDER_STATUS_PAUSED) return OX_INTERRUPT;
  return OX_SUCCESS;
}

// With an area, 150 x 90 gives 150 / 6 = 25; a longer side of 64 gives 10, raised to 16, and one
// of 512 gives 85, lowered to 32.
Int32 PreviewBucketSize(bool userArea, Int32 xres, Int32 yres) {
  if (!userArea) return 16;
  return std::clamp(std::max(xres, yres) / 6, 16, 32);
}

bool MaterialPreviewRenderer::PrepareRequest(BaseList2D* element, MaterialPreviewRenderRequest& request,
                                             ImageArea* area) {
  BaseDocument* doc = request.doc;
  if (!doc) return false;
  RenderData* active = doc->GetActiveRenderData();
  // A copy, so the preview's size and engine do not reach the document's own render settings.
  // Without active render data it starts empty.
  BaseContainer renderData = active ? *active->GetDataInstance() : BaseContainer();
  // A request without a bitmap is not refused; its size is 0 x 0.
  const Int32 width = request.bitmap ? request.bitmap->GetBw() : 0;
  const Int32 height = request.bitmap ? request.bitmap->GetBh() : 0;
  renderData.SetFloat(RDATA_XRES, width);
  renderData.SetFloat(RDATA_YRES, height);
  renderData.SetInt32(RDATA_RENDERENGINE, kRendererVideoPostId);

  RenderContext* context = GetContext();
  DisplayDriverData* display = context->GetOwnDisplayData();
  display->previewUserArea = area;
  BaseList2D* previewElement = element;
  // The element may name another one to preview in its answer; without an answer the element
  // itself is used.
  if (previewElement) {
    OstrelRequest ask(kPreviewElementRequest);
    ask.Send(element);
    if (auto* answered = static_cast<BaseList2D*>(ask.Data().GetVoid(OSTREL_REQUEST_ANSWER1))) previewElement = answered;
  }
  display->previewMaterial = static_cast<BaseMaterial*>(previewElement);
  display->targetBitmap = request.bitmap;

  context->SetRenderKind(RenderContext::kMaterialPreview);
  context->SetDocument(doc);
  context->UpdateVideoPost();
  context->SetRenderThread(request.thread);
  context->SetOwnRenderData(renderData);
  context->SetBorders(width, height);
  context->SetPathSearch(true);
  // Comes last, once document, thread, render data and borders are all in the context.
  context->FinishSetup();
  return true;
}

bool MaterialPreviewRenderer::RenderRequest(BaseList2D* element, MaterialPreviewRenderRequest& request,
                                            ImageArea* area) {
  // A renderer per request, so its context ends with the call and nothing carries over to the next
  // swatch.
  MaterialPreviewRenderer renderer;
  if (!renderer.PrepareRequest(element, request, area)) return false;
  const Int32 result = renderer.render();
  // Success becomes 0 and an interrupt 6; any other result becomes 5.
  request.result = result == OX_SUCCESS ? 0 : result == OX_INTERRUPT ? 6 : 5;
  return true;
}
