// Camera object (Ocamera) → "persp_camera" or "ortho_camera" by the host projection, or the
// camera entry chosen in the camera's renderer object tag. Writes the lens (field of view,
// screen windows of the orthographic and fixed views, depth of field), clipping and shutter.
// Dirty state read: the framework's counts, the global matrix, the focus object's position
// and the filter-map shader. Motion keys: "matrix", and "fov", "focus_distance" and
// "aperture_size" where the entry has them.
// A host stereoscopic camera also gets one StereoCameraTranslator per eye (linked, kept out
// of the element map, owned by the translation graph). The job's default camera (made when
// the view's camera is no camera object) follows the object it was made from.
#pragma once
#include <string>
#include <vector>

#include "c4d.h"
#include "plugin/translators/framework/AbstractTranslator.h"

class BaseTag;
class CameraObject;
class StereoCameraTranslator;

class CameraTranslator : public AbstractTranslator {
public:
  CameraTranslator(BaseList2D* element, RenderContext* context);
  // The eyes belong to the translation graph; only the list goes.
  ~CameraTranslator() override = default;

  // The default camera has nothing to re-resolve.
  bool RefreshElement() override;
  String GetElementName() override;
  // Links the filter-map shader and makes (or keeps) one eye translator per stereo eye.
  void Init() override;
  // The default camera stands where its source object stands now.
  Matrix GetGlobalMatrix() override;
  bool IsMotionBlurred() override;
  void StoreDirtySnapshot() override;
  void ComputeDirtyFlags() override;
  // Empty (no node) for an entry chosen in the tag that the camera registry does not hold.
  const char* GetNodeEntryName() override;
  void PrepareMotionKeys(Int32 keyCount) override;
  void Export(Int32 step) override;
  // The object tag's parameters, attributes and ids; the lens values the camera keys itself
  // keep their keys.
  void ExportUserIds(Int32 key) override;

  // ---- Camera operations. ----
  // The default camera: its source is gone; any other: the element was replaced.
  virtual bool IsCameraStale();
  virtual bool IsDepthOfFieldEnabled();
  // Film offsets x and y.
  virtual void GetLensShift(float& x, float& y);
  // The perspective screen window of the film offsets (one unit of offset is a whole window).
  void ExportLensShiftWindow();
  // Horizontal field of view in degrees.
  virtual float GetFieldOfView();
  virtual void ExportGenericLens(Int32 step);
  virtual void ExportFieldOfView(Int32 step);
  // Stores the matrix as key `step` of "matrix" and, at step 0, the orthographic window.
  virtual void ExportScreenWindow(const OtMatrix& matrix, Int32 step);
  virtual void ExportViewFromNegativeX(Int32 step);
  virtual void ExportViewFromPositiveX(Int32 step);
  virtual void ExportViewFromPositiveZ(Int32 step);
  virtual void ExportViewFromNegativeZ(Int32 step);
  virtual void ExportViewFromPositiveY(Int32 step);
  virtual void ExportViewFromNegativeY(Int32 step);
  virtual void ExportParallelView(Int32 step) { ExportCameraMatrix(step); }
  virtual void ExportIsometricView(Int32 step);
  virtual void ExportDimetricView(Int32 step);
  virtual void ExportCameraMatrix(Int32 step);
  virtual void ExportCylindricalLens(Int32 step) { GetStepMatrix(step); }
  virtual void ExportFisheyeLens(Int32 step);
  virtual void ExportSphericalLens(Int32 step) { GetStepMatrix(step); }
  virtual void ExportVrLens(Int32 step) { GetStepMatrix(step); }

  const std::vector<StereoCameraTranslator*>& GetStereoTranslators() const { return _stereoTranslators; }
  // The element is the job's default camera.
  bool IsDefaultCamera() const;

protected:
  // The override object when set, else the element, as a camera; null when it is none.
  CameraObject* Camera() const;
  // The renderer object tag the camera carries; null without one.
  BaseTag* CameraTag() const;
  BaseDocument* RenderDocument() const;
  // The filter-map shader linked in the camera's tag for its entry.
  BaseList2D* GetFilterMapShader();
  void ExportDepthOfField(Int32 step);
  // One of the fixed views of projections 2 to 7: the axis (0 x, 1 y, 2 z) whose
  // translation is replaced and the sign of the replaced component.
  void ExportFixedView(Int32 step, int axis, float sign, bool aboutX, float degrees);
  void ExportProjectionView(Int32 projection, Int32 step);
  Vector CameraPosition() const;
  // The focus object's global position; zero without one.
  Vector FocusObjectPosition();
  bool EntryHas(const char* parameter) const;

  Vector _focusObjectPosition;
  std::vector<StereoCameraTranslator*> _stereoTranslators;  // linked, not owned
  BaseList2D* _filterMapElement = nullptr;  // not owned
  std::string _entryName;
};
