// Renders material swatches: the job of the final renderer on a small preview scene, with a
// short translation step, preview-sized options and a progressive render with interactive
// hints, so that the swatch shows early and refines. The target is a host bitmap (render
// kind 2) or, for node materials, a float image (render kind 12).
//
// Its one RenderContext lives as long as the renderer (CreateRenderContext does nothing):
// owners that render several previews reset the context fields they need before each one.
// doRender runs on the caller's thread; the status callback runs on the core's threads and
// writes only the job record's thread, call, target bitmap and bucket-mark flag.
#pragma once
#include "plugin/render/Renderer.h"

class BaseList2D;
class ImageArea;
struct MaterialPreviewRenderRequest;
struct OxRenderUpdateInfo;

// The record of the plug-in message that asks for a preview render: the element that asks
// (one of the plug-in's materials) and the host's preview request.
struct MaterialPreviewRenderMessage {
  BaseList2D* element = nullptr;
  MaterialPreviewRenderRequest* request = nullptr;
};

// The preview's bucket size: 16 without a preview user area; with one the longer side / 6,
// limited to 16 ... 32.
Int32 PreviewBucketSize(bool userArea, Int32 xres, Int32 yres);

class MaterialPreviewRenderer : public Renderer {
public:
  MaterialPreviewRenderer();
  ~MaterialPreviewRenderer() override;

  void CreateRenderContext() override {}
  void initTranslators() override;
  void FillSessionSettings(SessionSettings& settings) override;
  Int32 GetSessionMode() override { return 1; }
  void exportScene() override;
  Int32 doRender() override;

  // The core's status callback of the preview's render; privateData is the renderer.
  static int StatusCallback(void* privateData, int updateKind, const OxRenderUpdateInfo* info);
  // Prepares the context for the host's preview request of the asking element (the element
  // that answers its preview request 1026, or itself): kind 2, the request's document,
  // thread and bitmap size. With an area the render is also for that window: each bucket
  // reaches the area's picture as it comes. False when the request has no document.
  bool PrepareRequest(BaseList2D* element, MaterialPreviewRenderRequest& request, ImageArea* area = nullptr);
  // Renders the host's preview request for the asking element (or the window of the area)
  // into the request's bitmap and writes its result (0, 5 or 6). False when the request has
  // no document.
  static bool RenderRequest(BaseList2D* element, MaterialPreviewRenderRequest& request, ImageArea* area = nullptr);

private:
  // Points the job record at the preview's call, thread and bitmap, without bucket marks.
  void RefreshJobRecord();

  BaseBitmap* _previewTarget = nullptr;
};
