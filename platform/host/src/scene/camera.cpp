// Camera objects: projection, focus, zoom and the stereoscopic eyes.
#include <algorithm>
#include "c4d_baseobject.h"
#include "c4d_hosttypes.h"
#include "stereo_eyes_internal.h"

CameraObject* CameraObject::Alloc() {
  BaseObject* op = BaseObject::Alloc(Ocamera);
  // An object that is not a CameraObject is given back below, so the caller gets either a usable
  // camera or null.
  if (auto* cam = dynamic_cast<CameraObject*>(op)) return cam;
  BaseObject::Free(op);
  return nullptr;
}

Int32 CameraObject::GetProjection() const { return _data.GetInt32(CAMERA_PROJECTION, Pperspective); }
// The setters go through SetParameter instead of writing to _data, while the getters read the
// container directly with their own fallback values.
void CameraObject::SetProjection(Int32 projection) { SetParameter(DescID(CAMERA_PROJECTION), GeData(projection)); }
Float CameraObject::GetFocus() const { return _data.GetFloat(CAMERA_FOCUS, 36.0); }
void CameraObject::SetFocus(Float focus) { SetParameter(DescID(CAMERA_FOCUS), GeData(focus)); }
Float CameraObject::GetAperture() const { return _data.GetFloat(CAMERAOBJECT_APERTURE, 36.0); }
void CameraObject::SetAperture(Float aperture) { SetParameter(DescID(CAMERAOBJECT_APERTURE), GeData(aperture)); }
Float CameraObject::GetZoom() const { return _data.GetFloat(CAMERA_ZOOM, 1.0); }
void CameraObject::SetZoom(Float zoom) { SetParameter(DescID(CAMERA_ZOOM), GeData(zoom)); }
Int32 CameraObject::GetStereoMode() const { return _data.GetInt32(CAMERAOBJECT_STEREO_MODE, CAMERA_STEREO_MONO); }
void CameraObject::SetStereoMode(Int32 mode) { SetParameter(DescID(CAMERAOBJECT_STEREO_MODE), GeData(mode)); }
// The count doubles as the index limit in GetStereoEye, so a mono camera has no valid eye index.
Int32 CameraObject::GetStereoCameraCount(const BaseDocument*, const BaseDraw*, const RenderData*) const {
  return GetStereoMode() == CAMERA_STEREO_MONO ? 0 : 2;
}

Bool CameraObject::GetStereoEye(const BaseDocument* doc, const BaseDraw* view, const RenderData* renderData,
                                Int32 index, StereoEye& eye) const {
  // A refused index returns before anything is written, so the caller's eye keeps its old
  // contents.
  if (index < 0 || index >= GetStereoCameraCount(doc, view, renderData) || host_scene::IsStereoEyeFailed(this, index)) return false;
  const Float separation = _data.GetFloat(CAMERAOBJECT_STEREO_EYESEPARATION, 6.5);
  // The lower limit keeps the division by the distance below from dividing by zero.
  const Float zeroParallax = std::max(_data.GetFloat(CAMERAOBJECT_STEREO_ZEROPARALLAX, 500.0), 1e-6);
  // Index 0 is the left eye: the default separation of 6.5 puts the eyes at -3.25 and 3.25.
  const Float side = index == 0 ? -0.5 * separation : 0.5 * separation;
  const Matrix mg = GetMg();
  eye.m = mg;
  // The axis is normalized so that a scaled camera does not stretch the eye separation.
  eye.m.off = mg.off + mg.v1.GetNormalized() * side;
  eye.filmOffsetX = _data.GetFloat(CAMERAOBJECT_FILM_OFFSET_X);
  eye.filmOffsetY = _data.GetFloat(CAMERAOBJECT_FILM_OFFSET_Y);
  const Int32 mode = GetStereoMode();
  if (mode == CAMERA_STEREO_OFFAXIS) {
    // The eye's frustum slides on the film until both meet at the zero-parallax distance:
    // the shift on the film is side * focal / distance, in film widths.
    const Float aperture = GetAperture();
    // With the defaults (focus and aperture 36, distance 500) the left eye's offset grows by 3.25
    // * 36 / (500 * 36) = 0.0065 and the right eye's shrinks by as much.
    if (aperture > 0.0) eye.filmOffsetX -= side * GetFocus() / (zeroParallax * aperture);
  } else if (mode == CAMERA_STEREO_ONAXIS) {
    // Turned about the camera's y axis towards the zero-parallax point.
    const Vector target = mg.off + mg.v3.GetNormalized() * zeroParallax;
    // Measured from the shifted eye, not the camera, so the two viewing axes cross at the target.
    const Vector forward = (target - eye.m.off).GetNormalized();
    const Vector up = mg.v2.GetNormalized();
    eye.m.v3 = forward;
    // The side and up axes are rebuilt from the new forward axis to keep the matrix at right
    // angles; this also drops any scale of the camera.
    eye.m.v1 = Cross(up, forward).GetNormalized();
    eye.m.v2 = Cross(forward, eye.m.v1);
  }
  eye.name = String(index == 0 ? "Left" : "Right");
  return true;
}
