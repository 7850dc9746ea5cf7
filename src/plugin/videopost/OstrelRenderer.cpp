// The video post's final-render execution: the host's render calls, followed step by step,
// choose a renderer and its render kind, prepare its context and hand the result back.
#include "plugin/videopost/OstrelRenderer.h"
#include "c4d_colorspace.h"

#include "plugin/colour/OstrelColorManager.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/translators/scene/ColorManagerTranslator.h"
#include "plugin/render/ImageLayerList.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/ids/PluginVersion.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/RendererAovs.h"

namespace {

constexpr const char* kDescriptionResource = "ostrel_renderer";
// The host's registration flags of a video post that is a render engine.
constexpr Int32 kRegistrationInfo = 72;
constexpr RENDERRESULT kRendererMissing = static_cast<RENDERRESULT>(1001);
constexpr RENDERRESULT kRenderFailed = static_cast<RENDERRESULT>(5);
// Picture-viewer status of a render bitmap.
enum : Int32 { kBitmapProgress = 1006, kBitmapStatusText = 1005, kBitmapTimer = 1012, kBitmapState = 1013 };

// A call without a thread counts as not interrupted.
bool IsTestBreak(const VideoPostStruct* call) { return call->thread && call->thread->TestBreak(); }

bool IsTeamRenderClient(const VideoPostStruct* call) { return call->netData && !call->netExclude; }

}  // namespace

// Both hooks are installed before the host is asked, so they stay set even if it refuses the
// plug-in; the result reports the registration alone.
Bool OstrelRenderer::Register() {
  SetDefaultDenoiserApplier(&OstrelRenderer::ApplyDefaultDenoiser);
  SetColorManagerNodeMaker(&MakeColorManagerNode);
  return RegisterVideoPostPlugin(kRendererVideoPostId, GeLoadString(kRendererVideoPostId), kRegistrationInfo,
                                 &OstrelRenderer::Alloc, String(kDescriptionResource), kTamrikDataLevel, 0);
}

OstrelRenderer::OstrelRenderer() = default;
OstrelRenderer::~OstrelRenderer() {
  // The watch of a split frame ends before the frame state it reads goes.
  clientDiagnose_.RequestStop();
  clientDiagnose_.End(true);
}

// The tests run from strongest to weakest, so the first match wins. An exporter on a Team Render
// client is kTeamRender, not kSceneExport, and flags holding both RENDERFLAGS_IRR and
// RENDERFLAGS_PREVIEWRENDER give kViewport. Without a known flag the kind is kViewport too.
Int32 OstrelRenderer::RenderKindFor(bool exporter, bool test, bool teamRender, Int32 renderFlags) {
  if (exporter) return teamRender ? RenderContext::kTeamRender : RenderContext::kSceneExport;
  if (teamRender) return RenderContext::kTeamRender;
  if (test) return RenderContext::kTestRender;
  if (renderFlags & RENDERFLAGS_IRR) return RenderContext::kViewport;
  if (renderFlags & RENDERFLAGS_PREVIEWRENDER) return RenderContext::kMaterialPreview;
  if (renderFlags & RENDERFLAGS_CREATE_PICTUREVIEWER) return RenderContext::kPictureViewer;
  if (renderFlags & RENDERFLAGS_EXTERNAL) return RenderContext::kCommandLine;
  return RenderContext::kViewport;
}

// Reserves the host buffers a frame is written into and remembers their ids, which RenderFrame
// later hands to the display driver. An exporter render gets none, and a missing render pointer
// still counts as success.
Bool OstrelRenderer::AllocateBuffers(BaseVideoPost* node, void* renderPointer, BaseDocument* doc) {
  auto* render = static_cast<Render*>(renderPointer);
  if (!render) return true;
  if (render->GetRenderData().GetBool(kExporterSwitchId)) return true;
  alphaBufferId_ = render->AllocateBufferFX(VPBUFFER_POSTEFFECT, String(AovNames::kAlpha), 32, true);
  // Buffer ids belong to one render, so those of the previous one must go before new ones are
  // collected; otherwise the duplicate test below would skip layers on account of stale entries.
  layerBuffers_.clear();
  ImageLayerList layers;
  BuildImageLayerList(layers, doc ? doc : node->GetDocument(), true);
  for (const ImageLayer& layer : layers) {
    // Two AOV objects of one name share the first one's buffer: a second buffer of the same
    // name would be shown but never written, and stay black.
    if (layer.id == AovIds::kBeauty || layerBuffers_.count(layer.id)) continue;
    layerBuffers_[layer.id] = render->AllocateBufferFX(VPBUFFER_POSTEFFECT, String(layer.name.c_str()), 32, true);
  }
  return true;
}

// Opening calls only prepare state; the picture is made on a closing call, that of the last inner
// pass. Every other closing call returns success without work, apart from the end of the sequence.
RENDERRESULT OstrelRenderer::Execute(BaseVideoPost* node, VideoPostStruct* call) {
  if (!call) return RENDERRESULT_OK;
  if (call->open) return ExecuteOpening(call);

  // After an error or a break no frame is started, but the end of the sequence still runs its
  // clean-up.
  const bool failedSoFar = call->error && *call->error != RENDERRESULT_OK;
  if (failedSoFar || IsTestBreak(call)) {
    if (call->vp == VIDEOPOSTCALL_FRAMESEQUENCE) EndSequence(call);
    return RENDERRESULT_OK;
  }
  if (call->vp == VIDEOPOSTCALL_FRAMESEQUENCE) {
    renderOverrides_.reset();
    EndSequence(call);
    return RENDERRESULT_OK;
  }
  // With three inner passes only the closing call of index 2 goes on to RenderFrame, so a frame is
  // rendered once.
  if (call->vp != VIDEOPOSTCALL_INNER || call->innerPassIndex != call->innerPassCount - 1) return RENDERRESULT_OK;
  return RenderFrame(node, call);
}

// Prepares at three levels: the sequence copies the overrides and counts the stereo cameras, the
// frame picks the eye, and the first inner pass resets the renderer that RenderFrame will use
// later.
RENDERRESULT OstrelRenderer::ExecuteOpening(VideoPostStruct* call) {
  if (IsTestBreak(call)) return RENDERRESULT_OK;
  const bool preview = call->renderFlags & RENDERFLAGS_PREVIEWRENDER;
  switch (call->vp) {
    case VIDEOPOSTCALL_FRAMESEQUENCE: {
      BaseContainer* documentSettings = call->doc ? call->doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT) : nullptr;
      // The container is copied, so later changes to the document's own one do not reach it;
      // RenderFrame writes this copy back before each frame.
      if (const BaseContainer* overrides = documentSettings ? documentSettings->GetContainerInstance(kRenderOverridesId) : nullptr)
        renderOverrides_ = std::make_unique<BaseContainer>(*overrides);
      stereoCameraCount_ = 0;
      if (!preview) {
        // A temporary stereo video post is made only to ask for the camera count and is freed at
        // once. If it cannot be allocated the count stays 0, which turns the stereo steps off.
        if (BaseVideoPost* stereo = BaseVideoPost::Alloc(VPstereo)) {
          stereoCameraCount_ =
              stereo->StereoGetCameraCountRenderer(call->doc, call->doc ? call->doc->GetActiveRenderData() : nullptr);
          BaseVideoPost::Free(stereo);
        }
        stereoEye_ = RenderContext::kNoEye;
      }
      break;
    }
    case VIDEOPOSTCALL_FRAME:
      // Each frame opening moves to the next eye and wraps after the last: with two cameras, eye 2
      // is followed by kLeftEye. The sequence opening must have set the count first.
      if (stereoCameraCount_ >= 1) stereoEye_ = stereoEye_ == stereoCameraCount_ ? RenderContext::kLeftEye : stereoEye_ + 1;
      break;
    case VIDEOPOSTCALL_INNER: {
      // Resetting on a later inner pass would repeat the work within one frame, so only index 0
      // passes.
      if (call->innerPassIndex != 0 || !call->render) break;
      const BaseContainer renderData = call->render->GetRenderData();
      if (renderData.GetBool(kTestRendererSwitchId)) {
        // A test renderer that is no longer live is passed over here; RenderFrame reports it as
        // missing.
        if (AbstractRenderer* test = AbstractRenderer::FindLive(renderData.GetVoid(kTestRendererId))) test->Reset();
      } else if (!renderData.GetBool(kExporterSwitchId) && !preview) {
        finalRenderer_.Reset();
      }
      break;
    }
    default: break;
  }
  return RENDERRESULT_OK;
}

// Picks the renderer, fills its context from the call, the settings and the buffers, then runs it
// and translates its result. The exporter switch outranks the test switch when both are set.
RENDERRESULT OstrelRenderer::RenderFrame(BaseVideoPost* node, VideoPostStruct* call) {
  const BaseContainer renderData = call->render ? call->render->GetRenderData() : BaseContainer();
  const bool exporter = renderData.GetBool(kExporterSwitchId);
  const bool test = !exporter && renderData.GetBool(kTestRendererSwitchId);
  AbstractRenderer* renderer = nullptr;
  if (exporter) {
    // With two cameras, the call for eye 1 returns here and the call for eye 2 does the export.
    if (stereoCameraCount_ > 0 && stereoEye_ < stereoCameraCount_) return RENDERRESULT_OK;  // exported on the last eye
    // The context then receives kNoEye further down, so the single export is not tied to one eye.
    if (stereoCameraCount_ > 0) stereoEye_ = RenderContext::kNoEye;
    // The render data carries the renderer as a bare pointer: only a live one is used.
    renderer = AbstractRenderer::FindLive(renderData.GetVoid(kExporterId));
    if (!renderer) return kRendererMissing;
  } else if (test) {
    renderer = AbstractRenderer::FindLive(renderData.GetVoid(kTestRendererId));
    if (!renderer) return kRendererMissing;
  } else {
    // The casts give both branches the common base type, which the conditional operator needs for
    // two unrelated addresses.
    renderer = (call->renderFlags & RENDERFLAGS_PREVIEWRENDER) ? static_cast<AbstractRenderer*>(&previewRenderer_)
                                                           : static_cast<AbstractRenderer*>(&finalRenderer_);
  }

  if (renderOverrides_ && call->doc)
    call->doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetContainer(kRenderOverridesId, *renderOverrides_);
  RenderContext* context = renderer->GetContext();
  // A stop that came in before the set-up ends the frame as a user break rather than as a failure.
  if (context->IsStopped()) return RENDERRESULT_USERBREAK;
  // The opening pass resets the other renderers but leaves an exporter's alone, so its context is
  // emptied here, before anything new is put in.
  if (exporter) context->Clear();
  const Int32 kind = RenderKindFor(exporter, test, IsTeamRenderClient(call), call->renderFlags);
  context->SetRenderKind(kind);
  context->SetVideoPost(node);
  renderer->SetupFromRenderCall(call);
  // This comes after the general set-up because it adjusts the context that the set-up has filled.
  if (kind == RenderContext::kTeamRender) PrepareTeamRenderClient(context, call);

  if (!exporter && renderData.GetBool(RDATA_RENDERACTIVEOBJECTS) && call->doc) {
    AtomArray selection;
    call->doc->GetActiveObjects(selection, GETACTIVEOBJECTFLAGS_NONE);
    for (Int32 i = 0; i < selection.GetCount(); ++i)
      renderer->AddSelectedObject(static_cast<BaseList2D*>(selection.GetIndex(i)), false);
    // The filter is switched on even when nothing is selected, so an empty selection is still a
    // restriction.
    renderer->SetSelectionFilter(true);
  }
  context->SetStereoEye(stereoEye_);
  DisplayDriverData* display = context->GetOwnDisplayData();
  // These ids come from AllocateBuffers and tell the driver which host buffers receive alpha and
  // each layer.
  display->alphaLayerId = alphaBufferId_;
  display->aovLayers = layerBuffers_;
  // The host's own view transform applies when the document manages colour through OCIO and
  // the renderer's colour manager names a display view.
  display->displayTransformOn = false;
  // The driver data may still hold the transform of an earlier frame, so it is cleared before the
  // conditions below decide on a new one.
  display->displayTransform.reset();
  const Int32 colorManagerKind = node->GetDataInstance()->GetInt32(kColorManagerKindId, EntryIds::kColorManagerDefault);
  // A configuration the host cannot use (malformed, or not there) is named with the reason,
  // as a Team Render frame names it, and the frame goes on; it once changed the picture without
  // a word. The host-following kind reads the same file and fails the render with its own line.
  if (!IsHostColorManagerKind(colorManagerKind) && GetDocumentColorMode(context->GetDocument()) == DOCUMENT_COLOR_MANAGEMENT_OCIO) {
    // The converter is queried only to learn whether it can be had: a failure is logged and the
    // render carries on.
    const maxon::Result<const OcioConverter*> converter = QueryDocumentOcioConverter(context->GetDocument(), -1);
    if (!converter) LogErrorResult(converter.GetError(), "Failed to initialize OCIO converter");
  }
  if (!IsHostColorManagerKind(colorManagerKind) && GetDocumentColorMode(context->GetDocument()) == DOCUMENT_COLOR_MANAGEMENT_OCIO &&
      !GetActiveDisplayView(colorManager_).empty()) {
    display->displayTransformOn = true;
    display->displayTransform = DisplayColorTransform::Create(context->GetDocument());
  }

  if ((kind == RenderContext::kPictureViewer || kind == RenderContext::kCommandLine) && call->render) {
    if (BaseBitmap* image = call->render->GetBuffer(VPBUFFER_RGBA, -1)) {
      // The status is set before the render starts, so the viewer shows a started timer and zero
      // progress while the scene is prepared.
      image->SetData(kBitmapState, GeData(Int32(1)));
      image->SetData(kBitmapProgress, GeData(0.0));
      image->SetData(kBitmapTimer, GeData(GeGetTimer()));
      image->SetData(kBitmapStatusText, GeData(String("Preparing...")));
    }
  }

  // The renderer's codes become host results: 0 is success, 1 and 6 are a user break, and any
  // other value, say 3, becomes kRenderFailed.
  const Int32 result = renderer->render();
  if (result == 0) return RENDERRESULT_OK;
  if (result == 1 || result == 6) return RENDERRESULT_USERBREAK;
  // Only a picture-viewer render raises a dialog; other kinds, such as command-line and Team
  // Render jobs, just return the code.
  if (kind == RenderContext::kPictureViewer)
    MessageDialog(String("Render failed! ") + String(LogHintText(true).c_str()));
  return kRenderFailed;
}

// Also reached after an error or a break. It looks only at the two renderers this object owns,
// never at one handed in through the render data.
void OstrelRenderer::EndSequence(VideoPostStruct* call) {
  AbstractRenderer& renderer = (call->renderFlags & RENDERFLAGS_PREVIEWRENDER) ? static_cast<AbstractRenderer&>(previewRenderer_)
                                                                          : static_cast<AbstractRenderer&>(finalRenderer_);
  // Only a Team Render client drops its cached textures here; elsewhere the cache is left as it
  // is.
  if (IsTeamRenderClient(call)) OxUniverseCacheFlush(renderer.GetContext()->GetUniverse(), OX_CACHE_TEXTURES);
}
