/*
 * Drives the interactive render and starts small batch renders. Execute toggles the one IPRenderer
 * instance, while ExecuteSubID maps fixed sub-ids to its start, stop and pause calls. Applying
 * changes goes to the scene hook as a message, and the frame range goes to RenderFrameRange, which
 * works on a copy of the active render settings.
 */
#include "plugin/commands/OstrelRenderCommand.h"

#include <memory>

#include "plugin/render/IPRenderer.h"
#include "plugin/scenehook/OstrelSceneHook.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/PluginSharedIds.h"

namespace {

constexpr Int32 kPreviewSize = 64;

// Lets unique_ptr give the bitmap back through BaseBitmap::Free, the counterpart of its Alloc,
// instead of delete.
struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};

// A 64 x 64 render of the stored frame range through the renderer, in the background.
Bool RenderFrameRange(BaseDocument* doc) {
  BaseContainer* documentSettings = doc ? doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT) : nullptr;
  const BaseContainer* range =
      documentSettings ? documentSettings->GetContainerInstance(kRenderOverridesId) : nullptr;
  RenderData* renderData = doc ? doc->GetActiveRenderData() : nullptr;
  // Missing render data or an absent range container ends the render here; a missing single entry
  // falls back to frame 0 or step 1.
  if (!range || !renderData) return false;
  const Int32 first = range->GetInt32(OstrelRenderCommand::kFirstFrame, 0);
  const Int32 last = range->GetInt32(OstrelRenderCommand::kLastFrame, 0);
  const Int32 step = range->GetInt32(OstrelRenderCommand::kFrameStep, 1);
  const Int32 fps = doc->GetFps();
  // Inserted into the document's own render data, not the copy below, so it stays there after the
  // render.
  if (!renderData->FindVideoPost(kRendererVideoPostId)) {
    if (BaseVideoPost* renderer = BaseVideoPost::Alloc(kRendererVideoPostId)) renderData->InsertVideoPost(renderer);
  }
  // A copy: the size, engine and range set from here on do not change the user's settings.
  BaseContainer settings = *renderData->GetDataInstance();
  settings.SetFloat(RDATA_XRES, kPreviewSize);
  settings.SetFloat(RDATA_YRES, kPreviewSize);
  settings.SetInt32(RDATA_RENDERENGINE, kRendererVideoPostId);
  settings.SetInt32(RDATA_FRAMESEQUENCE, 0);
  // Frame numbers become times through the document's rate: frame 50 at 25 fps is 2 seconds.
  settings.SetTime(RDATA_FRAMEFROM, BaseTime(first, fps));
  settings.SetTime(RDATA_FRAMETO, BaseTime(last, fps));
  settings.SetInt32(RDATA_FRAMESTEP, step);
  // The picture is not used afterwards: it goes with the call.
  std::unique_ptr<BaseBitmap, BitmapDeleter> bitmap(BaseBitmap::Alloc());
  if (!bitmap || bitmap->Init(kPreviewSize, kPreviewSize, 24) != IMAGERESULT_OK) return false;
  return RenderDocument(doc, settings, nullptr, nullptr, bitmap.get(), RENDERFLAGS_EXTERNAL | RENDERFLAGS_BATCHRENDER,
                        nullptr) == RENDERRESULT_OK;
}

}  // namespace

Bool OstrelRenderCommand::Execute(BaseDocument*, GeDialog*) {
  IPRenderer* ipr = IPRenderer::GetInstance();
  if (ipr->IsActive())
    ipr->Stop(false);
  else
    ipr->Start();
  return true;
}

Bool OstrelRenderCommand::ExecuteSubID(BaseDocument* doc, Int32 subid, GeDialog*) {
  switch (subid) {
    case kSubStart:
      IPRenderer::GetInstance()->Start();
      return true;
    case kSubStop:
      IPRenderer::GetInstance()->Stop(false);
      return true;
    case kSubTogglePause:
      IPRenderer::GetInstance()->TogglePause();
      return true;
    case kSubApplyChanges:
      // Without a document or its scene hook the request is dropped and the call still succeeds.
      if (BaseSceneHook* hook = doc ? doc->FindSceneHook(kOstrelSceneHookId) : nullptr) {
        BaseContainer request;
        request.SetInt32(OSTREL_REQUEST_CODE, kHookRequestIprUpdate);
        hook->Message(MSG_OSTREL_REQUEST, &request);
      }
      return true;
    case kSubFrameRange:
      // This sub-id alone can return false; the others report true whatever happens.
      return RenderFrameRange(doc);
    default:
      return true;
  }
}
