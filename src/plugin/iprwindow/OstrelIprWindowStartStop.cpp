// Starting, stopping and restarting the interactive render from its window: the start
// sequence that binds the image area, resolution, camera and debug shading to the IPR, the
// start/stop toggle, the test render, the resolution and camera updates of a running IPR and
// the reaction to an AOV's pixel type change.
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "c4d_basecontainer.h"
#include "c4d_general.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/objects/OstrelAov.h"
#include "plugin/registry/AovNames.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/display/IPRBuffer.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/display/RenderContext.h"
#include "plugin/render/TestRenderer.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/logging/Logging.h"

namespace {

// The refusals a start may report, with the words shown to the user.
struct StartRefusal {
  // Compared with the return value of IPRenderer::Start().
  Int32 result;
  const char* message;
};
// Only the codes listed here raise a message box; StartRender lets any other result pass without
// one.
constexpr StartRefusal kStartRefusals[] = {
    {101, "Another render process is running. Please wait until it is finished."},
    {102, "Ostrel Renderer plugin is not found."},
    {103, "No active camera found in the scene."},
};

// Falls back to 1.0, the unscaled size, when the zoom field can't be read.
float ReadZoom(const GeDialog& dialog) {
  Float zoom = 1.0;
  if (!dialog.GetFloat(OstrelIprWindow::kZoomField, zoom)) zoom = 1.0;
  return static_cast<float>(zoom);
}

}  // namespace

// Decides by the IPR's own state, so a running test render doesn't count as active here;
// StartRender then stops it.
void OstrelIprWindow::StartStop() {
  IPRenderer* ipr = IPRenderer::GetInstance();
  if (ipr->IsActive()) {
    ipr->Stop(false);
    UpdateToolbar();
    // An interval of 0 switches the dialog's timer off.
    SetTimer(0);
    // In viewport mode the editor views are redrawn after the stop.
    if (GetImageArea()->viewportMode) DrawViews(kViewRedrawFlags);
    return;
  }
  RefreshAovSelector(0);
  StartRender();
}

// Both renderers are stopped before anything is bound, because they share the image area.
// Resolution, zoom, buffers, camera and debug shading are all set before Start(), so the first
// pass already uses them.
void OstrelIprWindow::StartRender() {
  if (testRenderer_->IsActive()) testRenderer_->Stop(false);
  testRenderMode = false;
  IPRenderer* ipr = IPRenderer::GetInstance();
  renderer = ipr;
  if (!ipr->IsStopped()) ipr->Stop(false);

  DisplayDriverData* shared = RenderContext::GetSharedDisplayData();
  shared->progress = 0.0f;
  {
    // Both pointers change under one lock, so whoever holds it never sees the new image area
    // together with the old sync object.
    const std::unique_lock write(shared->displayStateLock);
    shared->imageArea = GetImageArea();
    shared->displaySync = &ipr->GetOwnDisplaySync();
  }
  const std::string colorSpace = GetDisplayColorSpace().GetUtf8();
  GetImageArea()->SetDisplayColorSpace(colorSpace.c_str());
  ApplyResolution();
  GetImageArea()->SetZoom(-1, -1, ReadZoom(*this));
  SyncDisplayBuffers();
  ApplyCameraSelection();
  ipr->SetDebugShading(GetDebugShadingMode());
  // Undoes the DisableRegionEditing of an earlier test render.
  GetImageArea()->EnableRegionEditing();

  const Int32 result = ipr->Start();
  // The codes in the table differ, so at most one row matches. After the message the IPR is
  // stopped and its status text cleared, and the toolbar below is refreshed either way.
  for (const StartRefusal& refusal : kStartRefusals) {
    if (refusal.result != result) continue;
    ShowWarningBox("%s", refusal.message);
    ipr->Stop(false);
    ipr->SetStatusText(std::string());
  }
  UpdateToolbar();
}

// Works as a toggle: a second call while the test runs only stops it. testRenderMode and renderer
// then keep pointing to the test render until StartRender sets them back.
void OstrelIprWindow::TestRender() {
  if (testRenderer_->IsActive()) {
    testRenderer_->Stop(false);
    return;
  }
  // The IPR has to let go first, as the test renderer takes over the same image area.
  IPRenderer::GetInstance()->Stop(false);
  renderer = testRenderer_.get();
  testRenderMode = true;
  testRenderer_->SetImageArea(GetImageArea());
  SyncDisplayBuffers();
  GetImageArea()->DisableRegionEditing();
  testRenderer_->Start();
}

void OstrelIprWindow::GetViewSize(Int32& width, Int32& height) {
  // The part of the view group that shows, not its whole frame: a scrolled or clipped group
  // is larger than what the image can fill.
  Int32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  GetVisibleArea(kViewGroup, &x1, &y1, &x2, &y2);
  // Converts layout units to image pixels. A visible area 804 by 604 at ratio 2 gives 1600 by
  // 1200; an area smaller than the 4 units taken off gives 0, not a negative size.
  const Float ratio = GetImageArea()->GetPixelRatio();
  width = static_cast<Int32>(std::max<Int32>(x2 - x1 - 4, 0) * ratio);
  height = static_cast<Int32>(std::max<Int32>(y2 - y1 - 4, 0) * ratio);
}

// Hands the size to the IPR according to the mode. A mode without a case leaves the renderer's
// resolution untouched.
void OstrelIprWindow::ApplyResolution() {
  IPRenderer* ipr = IPRenderer::GetInstance();
  switch (resolutionMode) {
    case kFixedResolution: {
      // A field that can't be read leaves its side at 0.
      Int32 width = 0, height = 0;
      GetInt32(kWidthField, width);
      GetInt32(kHeightField, height);
      ipr->SetFixedResolution(width, height);
      break;
    }
    case kScaledResolution: {
      Float scale = 1.0;
      if (!GetFloat(kScaleField, scale)) scale = 1.0;
      ipr->SetResolutionScale(static_cast<float>(scale));
      break;
    }
    // Uses a scale chosen to fit the view, whereas kFitView below sets the view's own size as a
    // fixed resolution.
    case kFitScaled: {
      Int32 width = 0, height = 0;
      GetViewSize(width, height);
      ipr->SetResolutionScale(static_cast<float>(ipr->GetFitScale(width, height)));
      break;
    }
    case kFitView: {
      Int32 width = 0, height = 0;
      GetViewSize(width, height);
      ipr->SetFixedResolution(width, height);
      break;
    }
    default: break;
  }
  UpdateFitDisplay();
}

// Only fills the read-out fields of the two fit modes and changes nothing in the renderer.
void OstrelIprWindow::UpdateFitDisplay() {
  if (resolutionMode == kFitScaled) {
    Int32 width = 0, height = 0;
    GetViewSize(width, height);
    const double scale = IPRenderer::GetInstance()->GetFitScale(width, height);
    // Rounds to whole percents for display: 0.3333 becomes 0.33. The renderer itself gets the
    // unrounded scale in ApplyResolution.
    SetFloat(kFittedScaleField, std::floor(100.0 * scale + 0.5) / 100.0, 0.0, 10.0, 0.01, FORMAT_PERCENT);
  } else if (resolutionMode == kFitView) {
    Int32 width = 0, height = 0;
    GetViewSize(width, height);
    SetFloat(kFittedWidthField, width, 0.0, 100000.0, 1.0);
    SetFloat(kFittedHeightField, height, 0.0, 100000.0, 1.0);
  }
}

// Does nothing while the IPR is inactive, since StartRender applies the resolution itself.
void OstrelIprWindow::UpdateResolution() {
  IPRenderer* ipr = IPRenderer::GetInstance();
  if (!ipr->IsActive()) return;
  ApplyResolution();
  GetImageArea()->SetZoom(-1, -1, ReadZoom(*this));
  QueueRendererVideoPost(ipr);
  ipr->RestartIfChanged();
}

void OstrelIprWindow::OnCameraChanged() {
  Int32 value = kActiveCamera;
  GetInt32(kCameraCombo, value);
  // Remembered and stored before the activity check, so a choice made while the IPR is stopped
  // isn't lost.
  cameraValue = value;
  if (BaseContainer* settings = GetPluginSettingsContainer(kIprWindowId)) settings->SetInt32(kCameraCombo, value);
  IPRenderer* ipr = IPRenderer::GetInstance();
  if (!ipr->IsActive()) return;
  ApplyCameraSelection();
  QueueRendererVideoPost(ipr);
  // The camera's translator is marked for a full update only if a context, a selected camera and a
  // translator for it all exist; otherwise the restart check below runs without it.
  if (RenderContext* context = ipr->GetContext())
    if (BaseObject* camera = GetSelectedCamera())
      if (AbstractTranslator* translator = context->FindTranslator(camera))
        ipr->QueueTranslatorUpdate(translator, kAllUpdateFlags);
  ipr->RestartIfChanged();
}

void OstrelIprWindow::OnAovPixelTypeChanged(BaseList2D* aov) {
  if (!aov) return;
  char name[128] = {};
  const std::string normalized = NormalizeAovName(aov->GetName().GetUtf8().c_str());
  // Copies at most 127 characters; the zeroed array keeps the name terminated. The buffer is then
  // found by the hash of this normalized name.
  std::strncpy(name, normalized.c_str(), sizeof(name) - 1);
  IPRBuffer* buffer = GetImageArea()->FindBufferById(static_cast<Int32>(HashName(name)));
  if (!buffer) return;
  const BaseContainer* data = aov->GetDataInstance();
  // Without a data container the current type is kept, so the next line returns.
  const uint8_t type = static_cast<uint8_t>(data ? data->GetInt32(AOV_DATA_TYPE) : buffer->type);
  if (type == buffer->type) return;
  IPRenderer* ipr = IPRenderer::GetInstance();
  // Only a pass in progress is interrupted and restarted. For a stopped or paused IPR just the
  // buffer changes.
  const bool restart = ipr->IsActive() && !ipr->IsPaused() && ipr->IsRendering();
  if (restart) ipr->InterruptRender();
  {
    // A paused IPR may still finish its pass: the driver copies buckets under this lock and
    // drops those that no longer match the buffer.
    const std::unique_lock write(RenderContext::GetSharedDisplayData()->displayStateLock);
    // The type and its storage change under the same lock, so a bucket copy never meets one
    // without the other. The dimensions stay the same.
    buffer->type = type;
    buffer->Allocate(buffer->width, buffer->height);
  }
  if (!restart) return;
  QueueRendererVideoPost(ipr);
  ipr->RestartWithChanges();
}
