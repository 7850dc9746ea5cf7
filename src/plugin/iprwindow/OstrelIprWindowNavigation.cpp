// Moving the render camera in the IPR image as the host's views do: orbit, pan and dolly by
// dragging, dolly steps by the wheel. The camera is the one the window's camera list
// selects; the IPR re-renders through its scene updates. No undo step is recorded.
#include <cmath>
#include <memory>

#include "c4d_basecontainer.h"
#include "c4d_basedocument.h"
#include "c4d_basedraw.h"
#include "c4d_baseobject.h"
#include "c4d_general.h"
#include "c4d_gui.h"
#include "c4d_hosttypes.h"
#include "c4d_thread.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/display/RenderContext.h"

namespace {

// Redraw of the host views after a camera move.
constexpr Int32 kCameraMoveDrawFlags = 0x30000;
// Wait between a camera move and the image area's redraw.
constexpr Int32 kCameraMoveWaitMs = 33;
// Units per pixel of pointer travel.
constexpr double kPanUnitsPerPixel = 5.0;
constexpr double kDollyUnitsPerPixelX = 16.0;
constexpr double kDollyUnitsPerPixelY = 10.0;
constexpr double kOrbitRadiansPerPixel = 0.01;
constexpr double kPi = 3.14159265358979323846;
// World preferences of the orbit pivot.
constexpr Int32 kPrefOrbitPivot = 1027;
constexpr Int32 kPrefOrbitPivotCursorMode = 1028;

struct FreeObject {
  void operator()(BaseObject* object) const { BaseObject::Free(object); }
};

// Runs step(dx, dy) for every pointer position while the button stays down.
template <typename Step>
void DragLoop(const BaseContainer& input, Int32 channel, Step step) {
  const Int32 startX = input.GetInt32(BFM_INPUT_X);
  const Int32 startY = input.GetInt32(BFM_INPUT_Y);
  BaseContainer state;
  while (GetInputState(BFM_INPUT_MOUSE, channel, state) && state.GetInt32(BFM_INPUT_VALUE) != 0)
    step(static_cast<double>(state.GetInt32(BFM_INPUT_X) - startX),
         static_cast<double>(state.GetInt32(BFM_INPUT_Y) - startY));
}

}  // namespace

void OstrelIprWindow::RedrawAfterCameraMove() const {
  DrawViews(kCameraMoveDrawFlags);
  GeSleep(kCameraMoveWaitMs);
  if (IPRImageArea* area = RenderContext::GetSharedDisplayData()->ReadImageArea()) area->Redraw(true);
}

void OstrelIprWindow::PanCamera(const BaseContainer& input, Int32 channel) {
  BaseObject* camera = GetSelectedCamera();
  if (!camera) return;
  const Matrix start = camera->GetMg();
  DragLoop(input, channel, [&](double dx, double dy) {
    Matrix m = start;
    m.off = start.off - start.v1 * (kPanUnitsPerPixel * dx) + start.v2 * (kPanUnitsPerPixel * dy);
    camera->SetMg(m);
    RedrawAfterCameraMove();
  });
}

void OstrelIprWindow::DollyCamera(const BaseContainer& input, Int32 channel, float step) {
  BaseObject* camera = GetSelectedCamera();
  if (!camera) return;
  const Matrix start = camera->GetMg();
  if (step != 0.0f) {
    Matrix m = start;
    m.off = start.off + start.v3 * static_cast<double>(step);
    camera->SetMg(m);
    RedrawAfterCameraMove();
    return;
  }
  DragLoop(input, channel, [&](double dx, double dy) {
    Matrix m = start;
    m.off = start.off + start.v3 * (kDollyUnitsPerPixelX * dx - kDollyUnitsPerPixelY * dy);
    camera->SetMg(m);
    RedrawAfterCameraMove();
  });
}

Vector OstrelIprWindow::OrbitPivot(const BaseContainer& input, BaseDocument* doc) const {
  const BaseContainer* prefs = GetWorldContainerInstance();
  const Int32 mode = prefs ? prefs->GetInt32(kPrefOrbitPivot) : 0;
  const Int32 cursorMode = prefs ? prefs->GetInt32(kPrefOrbitPivotCursorMode) : 0;
  if (mode == 2) {
    BaseObject* active = doc ? doc->GetActiveObject() : nullptr;
    return active ? active->GetMg().off : Vector();
  }
  if (mode == 4 || (mode == 1 && cursorMode != 1)) {
    BaseDraw* view = doc ? doc->GetRenderBaseDraw() : nullptr;
    if (!view || !imageArea_) return Vector();
    Int32 vx = 0, vy = 0;
    imageArea_->MapToViewFrame(input.GetInt32(BFM_INPUT_X), input.GetInt32(BFM_INPUT_Y), view, vx, vy);
    BaseObject* picked = PickObjectInView(view, doc, vx, vy, 1);
    return picked ? picked->GetMg().off : Vector();
  }
  return Vector();
}

void OstrelIprWindow::OrbitCamera(const BaseContainer& input, Int32 channel) {
  BaseObject* camera = GetSelectedCamera();
  if (!camera) return;
  BaseDocument* doc = GetActiveDocument();
  const BaseContainer* prefs = GetWorldContainerInstance();
  const bool turnInPlace = prefs && prefs->GetInt32(kPrefOrbitPivot) == 3;
  const Matrix start = camera->GetMg();
  const Vector pivot = turnInPlace ? start.off : OrbitPivot(input, doc);
  const Vector r = start.off - pivot;
  const double radius = turnInPlace ? 0.0 : std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  double azimuth = 0.0;
  if (r.z != 0.0) {
    azimuth = std::atan(-r.x / r.z);
    if (r.z > 0.0) azimuth += kPi;
    else if (r.x < 0.0) azimuth += 2.0 * kPi;
  } else {
    azimuth = r.x > 0.0 ? kPi / 2.0 : 3.0 * kPi / 2.0;
  }
  double polar = 0.0;
  if (radius != 0.0) {
    const double c = r.y / radius;
    polar = c >= 1.0 ? 0.0 : c <= -1.0 ? kPi : std::acos(c);
  }
  // The start rotation as the host's objects read it, through a temporary null object.
  Vector hpb = MatrixToHPB(start);
  if (const std::unique_ptr<BaseObject, FreeObject> probe(BaseObject::Alloc(Onull)); probe) {
    probe->SetMg(start);
    hpb = probe->GetRelRot();
  }
  DragLoop(input, channel, [&](double dx, double dy) {
    const double a = azimuth - kOrbitRadiansPerPixel * dx;
    const double b = polar - kOrbitRadiansPerPixel * dy;
    Matrix m = HPBToMatrix(Vector(hpb.x - kOrbitRadiansPerPixel * dx, hpb.y - kOrbitRadiansPerPixel * dy, hpb.z));
    m.off = radius != 0.0 ? pivot + Vector(radius * std::sin(b) * std::sin(a), radius * std::cos(b),
                                           -radius * std::sin(b) * std::cos(a))
                          : start.off;
    camera->SetMg(m);
    RedrawAfterCameraMove();
  });
}
