// The IPR window's view and region operations: centre, fit and zoom the image, switch, frame
// and copy the render region, render into the host viewport, pause and stop, reload
// textures, debug shading, the clipboard and the diagnostic scene dump.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "c4d_basecontainer.h"
#include "c4d_basedocument.h"
#include "c4d_general.h"
#include "c4d_renderdata.h"
#include "c4d_scenehook.h"
#include "plugin/iprwindow/IprViewMath.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/display/IPRBuffer.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/files/FileUtils.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/PluginSharedIds.h"

namespace {

constexpr Int32 kWidthField = 1025;
constexpr Int32 kHeightField = 1026;
constexpr const char* kFallbackDebugPreset = "builtin/Diffuse";

}  // namespace

// ---- zoom and fit ----------------------------------------------------------------------------

void OstrelIprWindow::CenterBitmap() {
  // Redraw is asked for separately, after the new position is set.
  GetImageArea()->CenterImage();
  GetImageArea()->Redraw(false);
}

void OstrelIprWindow::FitToWindow() {
  // A width of 0 means there is no image to fit yet.
  if (GetImageArea()->GetImageWidth() == 0) return;
  FitImageToWindow();
}

// Remembers the zoom in use, then fits the image into the view less 4 pixels each way: a visible
// area of 804 by 604 leaves 800 by 600. If FitIprZoom finds no zoom, the view and the field stay
// as they were.
void OstrelIprWindow::FitImageToWindow() {
  IPRImageArea* area = GetImageArea();
  Float previous = 1.0;
  // Read before ShowZoom overwrites the field, or the earlier zoom would be lost.
  GetFloat(kZoomField, previous);
  previousZoom = static_cast<float>(previous);
  Int32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  GetVisibleArea(kViewGroup, &x1, &y1, &x2, &y2);
  float zoom = 1.0f;
  if (!FitIprZoom(static_cast<float>(x2 - x1 - 4), static_cast<float>(y2 - y1 - 4), area->GetImageWidth(),
                  area->GetImageHeight(), static_cast<float>(area->GetPixelRatio()), zoom))
    return;
  ShowZoom(zoom);
  // Negative coordinates mean that no point of the view is given as anchor; CenterImage then
  // places the image at its new size.
  area->SetZoom(-1, -1, zoom);
  SaveSettings();
  area->CenterImage();
}

// The value is a factor shown as a percentage: 0.5 reads as 50%, and the step of 0.01 is one
// percent.
void OstrelIprWindow::ShowZoom(Float zoom) {
  SetFloat(kZoomField, zoom, kIprMinZoom, kIprMaxZoom, 0.01, FORMAT_PERCENT);
}

void OstrelIprWindow::SetZoomAt(Int32 x, Int32 y, float zoom) {
  // The field's range limits typing only; the view keeps any zoom finite and positive.
  zoom = ClampIprZoom(zoom);
  // Shown after clamping, so the field and the image area agree on the zoom.
  ShowZoom(zoom);
  IPRImageArea* area = GetImageArea();
  // Incoming points are in window coordinates and the image area needs its own. A negative
  // coordinate stands for "no point" and must pass through unconverted.
  if (x >= 0 && y >= 0) area->Global2Local(&x, &y);
  area->SetZoom(x, y, zoom);
  SaveSettings();
}

// ---- region ----------------------------------------------------------------------------------

// Steps shared by the region frames: nothing while the region cannot be edited; a region that
// is off is switched on first.
static bool PrepareRegionFrame(OstrelIprWindow& window) {
  IPRImageArea* area = window.GetImageArea();
  if (!area->regionEditable) return false;
  if (!area->region.on) {
    // The flag is set on the renderer; ApplyRegion then copies the region into the image area,
    // where the callers read it.
    IPRenderer::GetInstance()->SetRegionOn(true);
    window.ApplyRegion();
  }
  return true;
}

void OstrelIprWindow::FitToRegion() {
  if (!PrepareRegionFrame(*this)) return;
  IPRImageArea* area = GetImageArea();
  Int32 w = 0, h = 0;
  GetItemDim(kViewGroup, nullptr, nullptr, &w, &h);
  Int32 x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  // The results come back as left, right, top, bottom, not as two corner points.
  area->region.ToPixels(0, 0, area->GetImageWidth(), area->GetImageHeight(), x0, x1, y0, y1);
  const Int32 rw = x1 - x0, rh = y1 - y0;
  float zoom = 1.0f;
  // A region without size has nothing to frame.
  if (!FitIprRegionZoom(w, h, static_cast<float>(area->GetPixelRatio()), rw, rh, zoom)) return;
  ShowZoom(zoom);
  area->SetZoom(-1, -1, zoom);
  SaveSettings();
  // Discards the zoom that FitImageToWindow remembered.
  previousZoom = -1.0f;
  // Centre of the region in image pixels: x from 100 to 300 and y from 50 to 150 give a size of
  // 200 by 100 and the point 200, 100.
  area->CenterOn(x0 + rw / 2, y0 + rh / 2);
}

// Moves the view to the middle of the region and keeps the zoom, unlike FitToRegion.
void OstrelIprWindow::CenterRegion() {
  if (!PrepareRegionFrame(*this)) return;
  IPRImageArea* area = GetImageArea();
  Int32 x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  area->region.ToPixels(0, 0, area->GetImageWidth(), area->GetImageHeight(), x0, x1, y0, y1);
  area->CenterOn(x0 + (x1 - x0) / 2, y0 + (y1 - y0) / 2);
}

void OstrelIprWindow::ToggleRegion() {
  IPRenderer* ipr = IPRenderer::GetInstance();
  ipr->SetRegionOn(!ipr->GetRegion().on);
  ApplyRegion();
}

// The renderer holds the leading copy of the region and the image area gets a duplicate, so a
// change must reach the renderer before this is called. An active render has its video post queued
// first and is then asked to restart if something changed.
void OstrelIprWindow::ApplyRegion() {
  SaveSettings();
  UpdateToolbar();
  IPRenderer* ipr = IPRenderer::GetInstance();
  GetImageArea()->region = ipr->GetRegion();
  if (ipr->IsActive()) {
    QueueRendererVideoPost(ipr);
    ipr->RestartIfChanged();
  }
}

void OstrelIprWindow::CopyRegion() {
  if (!GetImageArea()->IsRegionActive()) return;
  BaseDocument* doc = GetActiveDocument();
  RenderData* renderData = doc ? doc->GetActiveRenderData() : nullptr;
  if (!renderData) return;
  BaseContainer* data = renderData->GetDataInstance();
  // The borders are worked out for the document's render resolution, not for the size of the IPR
  // image. The resolution is stored as a float and its fraction is cut off.
  const Int32 width = static_cast<Int32>(data->GetFloat(RDATA_XRES));
  const Int32 height = static_cast<Int32>(data->GetFloat(RDATA_YRES));
  const IprRegionBorders borders = IprRegionToBorders(GetImageArea()->region, width, height);
  data->SetInt32(RDATA_RENDERREGION_LEFT, borders.left);
  data->SetInt32(RDATA_RENDERREGION_RIGHT, borders.right);
  data->SetInt32(RDATA_RENDERREGION_TOP, borders.top);
  data->SetInt32(RDATA_RENDERREGION_BOTTOM, borders.bottom);
  // Tells the host that the document changed, so its dialogs show the new borders.
  EventAdd();
}

// ---- viewport, pause, stop -------------------------------------------------------------------

void OstrelIprWindow::ToggleViewportMode() {
  IPRImageArea* area = GetImageArea();
  // The flag is flipped first because the steps below depend on it; UpdateToolbar, for one,
  // disables the camera list while it is set.
  area->viewportMode = !area->viewportMode;
  MenuInitString(kViewportMode, true, area->viewportMode);
  SaveSettings();
  ApplyCameraSelection();
  UpdateToolbar();
  IPRenderer* ipr = IPRenderer::GetInstance();
  if (ipr->IsActive()) {
    QueueRendererVideoPost(ipr);
    ipr->RestartIfChanged();
  }
  // The views are redrawn in both directions, whether the mode was just switched on or off.
  DrawViews(kViewRedrawFlags);
}

void OstrelIprWindow::TogglePause() {
  IPRenderer::GetInstance()->TogglePause();
  UpdateToolbar();
}

// Also switches the window's timer off with 0. In viewport mode the host views are redrawn, since
// the rendered picture was shown there.
void OstrelIprWindow::StopFromWindow() {
  IPRenderer::GetInstance()->Stop(false);
  UpdateToolbar();
  SetTimer(0);
  if (GetImageArea()->viewportMode) DrawViews(kViewRedrawFlags);
}

// Stops the renderer bound to this window, if there is one, before the image buffers are
// destroyed, so the order must stay. With keepViewport set, the host views are not redrawn.
void OstrelIprWindow::Shutdown(bool keepViewport) {
  if (IPRenderer* bound = BoundRenderer()) bound->Stop(false);
  IPRImageArea* area = GetImageArea();
  if (!keepViewport && area->viewportMode) DrawViews(kViewRedrawFlags);
  area->EditBuffers([](std::vector<std::unique_ptr<IPRBuffer>>& buffers) { buffers.clear(); });
}

void OstrelIprWindow::ReloadTextures() {
  IPRenderer* ipr = IPRenderer::GetInstance();
  RenderContext* context = ipr->IsActive() ? ipr->GetContext() : nullptr;
  // The texture cache belongs to a live universe, so without an active render there is nothing to
  // flush.
  if (!context || !context->GetUniverse()) return;
  OxUniverseCacheFlush(context->GetUniverse(), OX_CACHE_TEXTURES);
  // A plain Restart, not RestartIfChanged: the image has to be rendered again even if nothing else
  // changed.
  ipr->Restart();
}

// ---- resolution fields -----------------------------------------------------------------------

void OstrelIprWindow::OnResolutionFieldChanged(Int32 id) {
  // With the ratio locked, the field that was edited leads and the other one follows, within 0 to
  // 100000. This happens before saving, so the settings hold the matching pair.
  if (lockRatio) {
    Int32 width = 0, height = 0;
    GetInt32(kWidthField, width);
    GetInt32(kHeightField, height);
    if (id == kWidthField) SetInt32(kHeightField, IprLockedHeight(width, aspectRatio), 0, 100000);
    if (id == kHeightField) SetInt32(kWidthField, IprLockedWidth(height, aspectRatio), 0, 100000);
  }
  SaveSettings();
  UpdateResolution();
}

// ---- debug shading ---------------------------------------------------------------------------

PresetMenuEntry OstrelIprWindow::GetDebugShadingMode() {
  // Returns an empty entry when debug shading is off or when neither the chosen preset nor the
  // fallback is in the list. If the chosen one is gone, the fallback is returned and also stored
  // in debugPresetId, so the lookup can change the selection.
  if (!debugShadingOn) return PresetMenuEntry();
  for (const PresetMenuEntry& entry : debugPresets)
    if (entry.id == debugPresetId) return entry;
  // Matches only if the menu entries took their ids from the same hash of the name.
  const Int32 fallback = static_cast<Int32>(HashName(kFallbackDebugPreset));
  for (const PresetMenuEntry& entry : debugPresets)
    if (entry.id == fallback) {
      debugPresetId = fallback;
      return entry;
    }
  return PresetMenuEntry();
}

void OstrelIprWindow::ApplyDebugShading() {
  for (const PresetMenuEntry& entry : debugPresets) MenuInitString(entry.id, true, entry.id == debugPresetId);
  SaveSettings();
  UpdateToolbar();
  IPRenderer* ipr = IPRenderer::GetInstance();
  const PresetMenuEntry mode = GetDebugShadingMode();
  ipr->SetDebugShading(mode);
  if (!ipr->IsActive()) return;
  // With isolation on and a preset that has a value, the render starts over unconditionally;
  // otherwise the change is queued and a restart follows only if needed.
  if (ipr->GetIsolation().on && !mode.value.empty()) {
    ipr->Restart();
  } else {
    QueueRendererVideoPost(ipr);
    ipr->RestartIfChanged();
  }
}

void OstrelIprWindow::ToggleDebugShading() {
  debugShadingOn = !debugShadingOn;
  ApplyDebugShading();
}

// ---- clipboard and diagnostics ---------------------------------------------------------------

void OstrelIprWindow::CopyImageToClipboard() {
  if (BaseBitmap* bitmap = GetImageArea()->GetDisplayBitmap()) CopyBitmapToClipboard(bitmap, kClipboardOwner);
}

void OstrelIprWindow::DumpScene() {
  IPRenderer* ipr = IPRenderer::GetInstance();
  if (!ipr->IsActive()) return;
  // A new file of our own in the temporary folder: a fixed name there could be another
  // user's file or a link planted in its place.
  std::string path = GetTempFolder() + "/tamrik_ipr_XXXXXX.osc";
  // Replaces the six X characters in path itself and creates the file. The 4 is the length of the
  // ".osc" suffix, which has to change along with the template.
  const int fd = mkstemps(path.data(), 4);
  if (fd < 0) {
    LogError("Could not create a file for the IPR scene in %s", GetTempFolder().c_str());
    return;
  }
  // Only the name is needed from here on, because the scene is written through the path; the
  // descriptor would leak otherwise.
  close(fd);
  // A failed dump removes the file that mkstemps created, so no empty one is left behind.
  if (ipr->DumpScene(path.c_str()))
    LogInfo("IPR scene written to %s", path.c_str());
  else
    unlink(path.c_str());
}

void OstrelIprWindow::RequestTrackChangesTest() {
  IPRenderer* ipr = IPRenderer::GetInstance();
  if (!ipr->IsActive()) return;
  // The request goes to the scene hook of the renderer's document; if there is no document or no
  // hook, nothing is sent.
  BaseDocument* doc = IprDocument(ipr);
  BaseSceneHook* hook = doc ? doc->FindSceneHook(kOstrelSceneHookId) : nullptr;
  if (!hook) return;
  BaseContainer request;
  request.SetInt32(OSTREL_REQUEST_CODE, kHookRequestTrackChangesTest);
  hook->Message(MSG_OSTREL_REQUEST, &request);
}
