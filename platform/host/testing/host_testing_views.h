// Test-only controls of the host stand-in's views: the record of drawing calls, the handle
// under the mouse, and helpers that play the host's drawing pass and handle drags. Plug-in
// code never includes this header.
#pragma once
#pragma GCC visibility push(default)
#include <vector>

#include "c4d_basedraw.h"
#include "c4d_nodedata.h"

class BaseObject;

namespace hosttest {

// One drawing call of a view, with the drawing matrix and pen in force when it was made.
struct ViewDrawCall {
  enum class Kind { Line, Circle, Handle, Texture, Line2D, Polygon, Poly, PointArray, EndPolygons, ShadingState };
  Kind kind = Kind::Line;
  Matrix matrix;  // drawing matrix in force
  Vector pen;     // pen in force
  Int32 flags = 0;
  // Line: its two ends; Handle: its position; Texture: its corners (pointCount of them);
  // Circle: the centre, then the ends of the two radius vectors. As given, and in world space.
  std::vector<Vector> points;
  std::vector<Vector> worldPoints;
  // Circle: the ellipse's matrix as given, and in world space.
  Matrix circle;
  Matrix worldCircle;
  // Handle: its style. Texture: bitmap, per-corner colours, normals and UVWs, alpha mode.
  // Polygon, Poly: corners, colours (and normals); PointArray: the points and colours.
  Int32 handleStyle = 0;
  const BaseBitmap* bitmap = nullptr;
  std::vector<Vector> colors, normals, uvws;
  Int32 pointCount = 0;
  Int32 alphaMode = 0;
  // Polygon: isQuad; ShadingState: the state.
  Int32 value = 0;
};

std::vector<ViewDrawCall> ViewDrawCalls(const BaseDraw* bd);
// The object PickObjectInView answers (null: nothing); forgets the recorded queries.
void ScriptViewPick(BaseObject* object);
// x, y and radius of every PickObjectInView since the last script.
std::vector<Int32> ViewPickQueries();
void ClearViewDrawCalls(BaseDraw* bd);
// The handle index the host reports under the mouse in the view (-1: none, the default).
void SetHandleUnderMouse(BaseDraw* bd, Int32 index);

// Plays one drawing pass of an object into a view (null: its document's active view),
// with a drawing helper that reports the object highlighted or not; answers the object's
// draw result (DRAWRESULT_SKIP for objects without plug-in drawing).
DRAWRESULT DrawObjectPass(BaseObject* op, DRAWPASS pass, BaseDraw* bd = nullptr, bool highlighted = false);
// Plays a handle drag to a point in world space: the point is taken into the object's space
// and projected on the line of the handle (its position and direction from GetHandle), then
// handed to SetHandle. False when the object has no plug-in handles.
bool DragHandle(BaseObject* op, Int32 index, const Vector& worldPoint);
// The handle as the object reports it (object space).
HandleInfo GetObjectHandle(BaseObject* op, Int32 index);
Int32 GetObjectHandleCount(BaseObject* op);

}  // namespace hosttest
#pragma GCC visibility pop
