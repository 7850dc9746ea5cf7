// One eye of a host stereoscopic camera (Ocamera) → the camera's entry, in a node of its own
// named after the camera's path plus "_left" (eye 0) or "_right" (eye 1). Made and linked
// by the CameraTranslator of the camera, kept out of the element map. The perspective
// writers use the eye's matrix and film offsets from the host's eye query (the camera's own
// when the query fails); the orthographic writers keep the camera object's matrix. Dirty
// state and motion keys are the camera's.
#pragma once
#include "plugin/translators/scene/CameraTranslator.h"

class StereoCameraTranslator : public CameraTranslator {
public:
  StereoCameraTranslator(BaseList2D* element, RenderContext* context, Int32 eyeIndex);

  // The eyes make no translators of their own.
  void Init() override {}
  String GetElementPath() override;
  Matrix GetGlobalMatrix() override;
  void GetLensShift(float& x, float& y) override;

  Int32 GetEyeIndex() const { return _eyeIndex; }

private:
  // The host's answer for this eye; false when it has none.
  bool QueryEye(CameraObject::StereoEye& eye) const;

  Int32 _eyeIndex;
};
