// The swatch of the shader-network material (host message 1011148): a cached image per
// material, rendered again only when the material changed or the cache cannot serve the
// requested size, framed grey while previews are off and red when the render failed.
#include <algorithm>

#include "c4d_basedocument.h"
#include "c4d_bitmap.h"
#include "c4d_render.h"
#include "c4d_materialpreview.h"
#include "c4d_materialpreview_library.h"
#include "plugin/customgui/MatPreviewRegistry.h"
#include "plugin/datatypes/OstrelMatPreviewData.h"
#include "plugin/customgui/OstrelMatPreviewWindow.h"
#include "plugin/material/OstrelShaderNetworkMaterial.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/render/MaterialPreviewRenderer.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"

namespace {

constexpr Int32 kAllDirtyKinds = 0x7FFFFFFF;
constexpr Int32 kSwatchEvent = 1055;
const Vector kPreviewOffFrame(190, 190, 190);
const Vector kFailedFrame(250, 10, 0);
// The host's preview sizes by its preview-size setting.
struct PreviewSizeRow {
  Int32 setting;
  Int32 pixels;
};
constexpr PreviewSizeRow kPreviewSizes[] = {{2000, 120}, {2001, 90}, {2002, 90}, {2003, 120}, {2004, 150}};
constexpr Int32 kDefaultPreviewSizeSetting = 2000;

// The pixels of the size setting in the material's host preview settings.
Int32 PreviewSize(const BaseList2D* material) {
  const auto* settings = static_cast<const MaterialPreviewData*>(
      material->GetDataInstance()->GetCustomDataType(MATERIAL_PREVIEW_SETTINGS, CUSTOMDATATYPE_MATPREVIEW));
  if (!settings) return 120;
  Int32 setting = kDefaultPreviewSizeSetting;
  if (!MaterialPreviewGetPreviewSize(*settings, setting)) setting = kDefaultPreviewSizeSetting;
  for (const PreviewSizeRow& row : kPreviewSizes)
    if (row.setting == setting) return row.pixels;
  return 0;
}

bool CacheServes(const BaseBitmap* cache, UInt32 dirty, Int32 cachedDirty, Int32 w, Int32 h) {
  if (!cache || static_cast<Int32>(dirty) != cachedDirty) return false;
  const Int32 cw = cache->GetBw(), ch = cache->GetBh();
  if (cw < w || ch < h) return false;
  return static_cast<Float32>(w) / static_cast<Float32>(h) == static_cast<Float32>(cw) / static_cast<Float32>(ch);
}

// One render of the prepared preview document into the bitmap, at width × height: for the
// swatch of the material, or for the preview window's area.
Int32 RenderMaterialPreview(BaseMaterial* node, MaterialPreviewRenderRequest& host, BaseBitmap* bitmap, Int32 width,
                            Int32 height, ImageArea* windowArea = nullptr) {
  if (!host.doc) return RENDERRESULT_OK;
  if (width >= 0 && height >= 0 && (bitmap->GetBw() != width || bitmap->GetBh() != height))
    bitmap->Init(width, height, 24);
  MaterialPreviewRenderRequest request{host.doc, bitmap, host.thread, RENDERRESULT_OK};
  MaterialPreviewRenderer::RenderRequest(node, request, windowArea);
  host.result = request.result;
  return request.result;
}

// A render into the material-preview window at its size, when the window asks for this
// material; the window shows "Rendering..." meanwhile. A failed render shows black in a red
// frame (the host gets 0, as for a swatch); the render's result is answered.
Int32 RenderIntoPreviewWindow(BaseMaterial* node, BaseMaterial* shown, MaterialPreviewRenderRequest& host) {
  OstrelMatPreviewWindow* window = PeekMatPreviewWindow();
  if (!window || !host.doc || !window->IsShowing(shown)) return RENDERRESULT_OK;
  const Int32 width = window->GetRenderWidth(), height = window->GetRenderHeight();
  if (width <= 0 || height <= 0) return RENDERRESULT_OK;
  ImageArea& area = window->GetArea();
  if (area.GetImageWidth() != width || area.GetImageHeight() != height) {
    // The old picture stays, scaled, until the new one is there.
    BaseBitmap* old = area.GetImage() ? area.GetImage()->GetClone() : nullptr;
    area.InitImage(width, height);
    area.SetImage(old);
    BaseBitmap::Free(old);
  }
  BaseBitmap* picture = BaseBitmap::Alloc();
  if (!picture) return RENDERRESULT_OK;
  SpecialEventAdd(kMatPreviewWindowId, kMatPreviewRenderStarted);
  const Int32 result = RenderMaterialPreview(node, host, picture, width, height, &area);
  SpecialEventAdd(kMatPreviewWindowId, kMatPreviewRenderEnded);
  if (result == OX_INTERRUPT) {
    BaseBitmap::Free(picture);
    return result;
  }
  if (result != RENDERRESULT_OK) {
    picture->Init(width, height, 24);
    picture->Clear(0, 0, 0);
    DrawBitmapBorder(picture, kFailedFrame);
    host.result = RENDERRESULT_OK;
    LogError("Material preview render failed: %s", StringToStdString(node->GetName()).c_str());
  }
  area.SetImage(picture);
  area.Redraw(true);
  BaseBitmap::Free(picture);
  return result;
}

}  // namespace

bool IsMaterialPreviewOn(const BaseList2D* node) {
  return IsMaterialPreviewEnabled() && node->GetDataInstance()->GetBool(SHADER_NETWORK_RENDER_PREVIEW);
}

Bool OstrelShaderNetworkMaterial::GenerateSwatch(BaseMaterial* node, MaterialPreviewRenderRequest& data) {
  auto* shown = static_cast<BaseMaterial*>(GetPreviewSource());
  if (!shown) shown = node;
  if (!GetMatPreviewData(shown)) ResetMatPreviewData(shown);
  if (OstrelMatPreviewData* record = GetMatPreviewData(shown)) record->material = shown;
  // The window renders whenever it asks, whatever the swatch cache holds; a render the user
  // stopped makes no swatch either.
  if (RenderIntoPreviewWindow(node, shown, data) == OX_INTERRUPT) return true;

  OstrelRequest ask(OSTREL_REQUEST_SWATCH_CACHE);
  ask.Send(shown);
  auto* swatch = static_cast<SwatchCache*>(ask.Data().GetVoid(OSTREL_REQUEST_ANSWER1));
  BaseBitmap* target = data.bitmap;
  if (!swatch || !target) return true;
  const Int32 w = target->GetBw(), h = target->GetBh();
  const UInt32 dirty = shown->GetDirty(kAllDirtyKinds);

  std::lock_guard<std::mutex> lock(swatch->mutex);
  if (CacheServes(swatch->bitmap, dirty, swatch->dirtyCount, w, h)) {
    swatch->bitmap->ScaleIt(target, 256, true, false);
    data.result = RENDERRESULT_OK;
    return true;
  }
  const Int32 p = PreviewSize(node);
  const Int32 renderWidth = std::max(p, w), renderHeight = std::max(p, h);
  if (!swatch->bitmap) {
    swatch->bitmap = BaseBitmap::Alloc();
    if (!swatch->bitmap || swatch->bitmap->Init(renderWidth, renderHeight, 24) != IMAGERESULT_OK) return true;
  }
  if (!data.doc) return true;
  SpecialEventAdd(kShaderNetworkEditorId, kSwatchEvent, reinterpret_cast<UInt64>(shown));
  BaseBitmap* cache = swatch->bitmap;
  const bool smaller = std::min(w, h) < p;
  if (IsMaterialPreviewOn(node)) {
    const Int32 result = RenderMaterialPreview(node, data, cache, renderWidth, renderHeight);
    if (result == RENDERRESULT_OK) {
      if (smaller) cache->ScaleIt(target, 256, true, false);
      else cache->CopyTo(target);
      swatch->dirtyCount = static_cast<Int32>(dirty);
    } else if (result != OX_INTERRUPT) {
      if (smaller) cache->Init(w, h, 24);
      cache->Clear(0, 0, 0);
      DrawBitmapBorder(cache, kFailedFrame);
      cache->CopyTo(target);
      GetMatPreviewRegistry().Refresh(shown, cache);
      LogError("Material preview render failed: %s", StringToStdString(node->GetName()).c_str());
      data.result = RENDERRESULT_OK;
    }
    swatch->rendered = true;
    return true;
  }
  if (smaller) {
    cache->ScaleIt(target, 256, true, false);
    cache->Init(w, h, 24);
    target->CopyTo(cache);
  }
  DrawBitmapBorder(cache, kPreviewOffFrame);
  cache->CopyTo(target);
  GetMatPreviewRegistry().Refresh(shown, cache);
  data.result = RENDERRESULT_OK;
  return true;
}
