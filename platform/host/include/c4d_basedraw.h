// Views of a document: the camera they look through and whether they are open. Headless,
// a document has one view, which is both its active view and its render view.
#pragma once
#include "c4d_baselist.h"

class BaseDocument;
class BaseObject;

class BaseDraw {
public:
  BaseDraw() = default;
  ~BaseDraw();
  BaseDraw(const BaseDraw&) = delete;
  BaseDraw& operator=(const BaseDraw&) = delete;

  // The scene camera the view looks through (when it lives in doc), or null for the editor camera.
  BaseObject* GetSceneCamera(const BaseDocument* doc) const;
  void SetSceneCamera(BaseObject* camera);
  // The view's own camera (made on first use).
  BaseObject* GetEditorCamera() const;
  Bool IsViewOpen(const BaseDocument* doc) const;
  void SetViewOpen(Bool open) { _open = open; }
  // The view's frame rectangle in pixels (right and bottom exclusive); empty until the host's
  // layout (or a test) gives the view a size.
  void GetFrame(Int32* left, Int32* top, Int32* right, Int32* bottom) const {
    if (left) *left = _frameLeft;
    if (top) *top = _frameTop;
    if (right) *right = _frameRight;
    if (bottom) *bottom = _frameBottom;
  }
  void SetFrame(Int32 left, Int32 top, Int32 right, Int32 bottom) {
    _frameLeft = left;
    _frameTop = top;
    _frameRight = right;
    _frameBottom = bottom;
  }

private:
  BaseLink _sceneCamera;
  mutable BaseObject* _editorCamera = nullptr;
  Bool _open = false;
  Int32 _frameLeft = 0, _frameTop = 0, _frameRight = 0, _frameBottom = 0;
};
