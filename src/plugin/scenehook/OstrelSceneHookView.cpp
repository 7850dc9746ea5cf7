// The scene hook in the host's views: the IPR image shown in the render view (viewport mode)
// with its region dragged there, and the renderer sky drawn as the first view's background.
#include "plugin/scenehook/OstrelSceneHook.h"
#include "plugin/objects/SkyViewport.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/display/IPRDisplaySync.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/display/IprRegion.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

// Entries of the host's mouse input message.
enum : Int32 {
  kInputChannel = 1768973153,
  kInputQualifier = 1768976737,
  kInputX = 1768978040,
  kInputY = 1768978041,
  kLeftButton = 1,
};
// Drawing passes of HandleViewEvent.
enum : Int32 { kDrawScenePass = 0x01, kDrawBackgroundPass = 0x10 };

enum : Int32 { kHostSkyType = 5105, kHostBackgroundType = 5122, kSkyEnabledId = 906 };

// The image area when the IPR shows in this view: active, in viewport mode, and the view is
// the document's render view. Views draw and take input on the main thread, which alone frees
// the area, so it is used after the display lock.
IPRImageArea* ViewportImageArea(BaseDocument* doc, BaseDraw* view) {
  IPRenderer* ipr = IPRenderer::PeekInstance();
  IPRImageArea* area = RenderContext::GetSharedDisplayData()->ReadImageArea();
  if (!ipr || !ipr->IsActive() || !area || !area->viewportMode || !doc || view != doc->GetRenderBaseDraw())
    return nullptr;
  return area;
}

bool IsSkyCandidate(const BaseObject* op) {
  const Int32 type = op->GetType();
  return type == kOstrelSkyObjectId || type == kHostSkyType || type == kHostBackgroundType;
}

}  // namespace

Bool OstrelSceneHook::MouseInput(BaseSceneHook* node, BaseDocument* doc, BaseDraw* bd, void* win, const BaseContainer& msg) {
  if (IPRImageArea* area = ViewportImageArea(doc, bd);
      area && msg.GetInt32(kInputChannel) == kLeftButton && msg.GetInt32(kInputQualifier) == 0) {
    const Int32 x = msg.GetInt32(kInputX);
    const Int32 y = msg.GetInt32(kInputY);
    // The click is in the view's pixels: the rectangle as last drawn into the view, not the
    // one in the image's pixels.
    const IprPixelRegion& rect = area->regionViewport;
    const Int32 handle = HitTestRegionHandle(x, y, kIprRegionHitNearCentre, rect.x0, rect.x1, rect.y0, rect.y1);
    if (handle != kIprRegionNoHandle) {
      area->DragRegion(handle, x, y, kLeftButton, true, bd);
      return true;
    }
  }
  return SceneHookData::MouseInput(node, doc, bd, win, msg);
}

Bool OstrelSceneHook::GetCursorInfo(BaseSceneHook* node, BaseDocument* doc, BaseDraw* bd, Float x, Float y, BaseContainer& bc) {
  if (IPRImageArea* area = ViewportImageArea(doc, bd))
    area->UpdateViewportHover(static_cast<Int32>(x), static_cast<Int32>(y));
  return SceneHookData::GetCursorInfo(node, doc, bd, x, y, bc);
}

Bool OstrelSceneHook::HandleViewEvent(BaseSceneHook*, BaseDocument* doc, BaseDraw* bd, BaseDrawHelp* bh, BaseThread*,
                                      Int32 flags) {
  if (flags & kDrawBackgroundPass) {
    if (doc && bd == doc->GetBaseDraw(0))
      if (BaseObject* sky = FindViewportSky(doc)) DrawSkyViewport(sky, doc, bd, bh);
    return true;
  }
  if (flags & kDrawScenePass) {
    IPRenderer* ipr = IPRenderer::PeekInstance();
    IPRImageArea* area = RenderContext::GetSharedDisplayData()->ReadImageArea();
    if (ipr && ipr->IsActive() && ipr->IsRendering() && area && !area->viewportMode) area->RequestRedraw();
    if (IPRImageArea* shown = ViewportImageArea(doc, bd)) {
      if (IPRDisplaySync* sync = RenderContext::GetSharedDisplayData()->ReadDisplaySync()) sync->RedrawNow();
      shown->DrawInViewport(bd);
    }
  }
  return true;
}

BaseObject* OstrelSceneHook::FindSkyBelow(BaseObject* object) {
  for (BaseObject* child = object ? object->GetDown() : nullptr; child; child = child->GetNext()) {
    if (IsSkyCandidate(child)) return child;
    if (BaseObject* found = FindSkyBelow(child)) return found;
  }
  return nullptr;
}

BaseObject* OstrelSceneHook::FindViewportSky(BaseDocument* doc) {
  for (BaseObject* top = doc ? doc->GetFirstObject() : nullptr; top; top = top->GetNext()) {
    BaseObject* candidate = IsSkyCandidate(top) ? top : FindSkyBelow(top);
    if (!candidate || candidate->GetEditorMode() == MODE_OFF) continue;
    if (candidate->GetType() != kOstrelSkyObjectId) return nullptr;
    GeData enabled;
    if (!candidate->GetParameter(DescID(kSkyEnabledId), enabled, DESCFLAGS_GET_NONE) || enabled.GetBool()) return candidate;
  }
  return nullptr;
}
