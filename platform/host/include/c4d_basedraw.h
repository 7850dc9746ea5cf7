// Views of a document: the camera they look through and whether they are open. Headless,
// a document has one view, which is both its active view and its render view.
#pragma once
#include <string>
#include <vector>

#include "c4d_baselist.h"
#include "c4d_math.h"

class BaseBitmap;
class BaseDocument;
class BaseObject;

// A 2D drawing call of a view, as tests read it back.
struct ViewDrawCall {
  std::string kind;  // "line2d", "texture", "screen"
  Vector a, b, c, d;  // line: a to b; texture: the four corners
  Vector pen;
  Int32 alphaMode = 0;
  Int32 flags = 0;
  Int32 width = 0, height = 0;  // texture: the bitmap's size
};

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

  // The view's camera frame in pixels (inclusive corners).
  void GetFrame(Int32* left, Int32* top, Int32* right, Int32* bottom) const;
  void SetFrame(Int32 left, Int32 top, Int32 right, Int32 bottom);
  // Drawing in the view (recorded): following calls in screen pixels; pen; 2D line; a
  // bitmap as a textured quad over four corners.
  void SetMatrix_Screen();
  void SetPen(const Vector& colour);
  void DrawLine2D(const Vector& a, const Vector& b);
  void DrawTexture(const BaseBitmap* bitmap, const Vector* corners, Int32 alphaMode, Int32 flags);
  const std::vector<ViewDrawCall>& GetDrawCalls() const { return _drawCalls; }
  void ClearDrawCalls() { _drawCalls.clear(); }

private:
  BaseLink _sceneCamera;
  mutable BaseObject* _editorCamera = nullptr;
  Bool _open = false;
  Int32 _frame[4] = {0, 0, 639, 479};
  Vector _pen;
  std::vector<ViewDrawCall> _drawCalls;
};

// The object the host finds under a point of a view (within radius pixels); null when none.
BaseObject* PickObjectInView(BaseDraw* view, BaseDocument* doc, Int32 x, Int32 y, Int32 radius);
