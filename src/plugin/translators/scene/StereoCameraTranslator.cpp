/*
 * Presents one eye of a stereo camera as a camera translator of its own. The matrix and lens shift
 * overrides both go through QueryEye and fall back to the plain camera when it fails, so the two
 * values come from the same source.
 */
#include "plugin/translators/scene/StereoCameraTranslator.h"

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "plugin/display/RenderContext.h"

StereoCameraTranslator::StereoCameraTranslator(BaseList2D* element, RenderContext* context, Int32 eyeIndex)
    : CameraTranslator(element, context), _eyeIndex(eyeIndex) {
  AddClassName("StereoCameraTranslator");
}

String StereoCameraTranslator::GetElementPath() {
  const String path = CameraTranslator::GetElementPath();
  // The suffix keeps the two eyes' nodes apart; an index other than 0 or 1 leaves the camera's own
  // path.
  if (_eyeIndex == 0) return path + String("_left");
  if (_eyeIndex == 1) return path + String("_right");
  return path;
}

bool StereoCameraTranslator::QueryEye(CameraObject::StereoEye& eye) const {
  BaseList2D* element = GetElement();
  if (!element || !element->IsInstanceOf(Ocamera)) return false;
  BaseDocument* doc = RenderDocument();
  // Without a document the host is still asked, with null for the document, view and render data.
  return static_cast<CameraObject*>(element)->GetStereoEye(
      doc, doc ? doc->GetRenderBaseDraw() : nullptr, doc ? doc->GetActiveRenderData() : nullptr, _eyeIndex, eye);
}

Matrix StereoCameraTranslator::GetGlobalMatrix() {
  if (!GetElement()) return Matrix();
  CameraObject::StereoEye eye;
  return QueryEye(eye) ? eye.m : CameraTranslator::GetGlobalMatrix();
}

void StereoCameraTranslator::GetLensShift(float& x, float& y) {
  // Zeroed first, so both outputs are defined even when there is no element.
  x = y = 0.0f;
  if (!GetElement()) return;
  CameraObject::StereoEye eye;
  if (!QueryEye(eye)) {
    CameraTranslator::GetLensShift(x, y);
    return;
  }
  x = static_cast<float>(eye.filmOffsetX);
  y = static_cast<float>(eye.filmOffsetY);
}
