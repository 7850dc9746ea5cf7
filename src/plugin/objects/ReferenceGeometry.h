// A recorded reference pose of a polygon mesh: point positions and per-face-vertex normals of
// a rest state, kept in the renderer object tag's saved data and written as "Pref" / "Nref".
//
// Values are stored in the renderer's handedness (z negated), unscaled; normals follow the
// polygon mesh's corner order (quad a, d, c, b; triangle c, b, a).
//
// Saved form, through the host's file stream: int32 point count, then (when not 0) an array
// of count × 3 four-byte floats; the same for the normals. Reading trusts nothing of the file:
// a negative or oversized count, or a count the stream cannot hold, leaves the record empty.
#pragma once
#include <memory>

#include "c4d.h"

class HyperFile;
class PolygonObject;

class ReferenceGeometry {
public:
  ReferenceGeometry() = default;
  ReferenceGeometry(const ReferenceGeometry&) = delete;
  ReferenceGeometry& operator=(const ReferenceGeometry&) = delete;

  void Init() { Clear(); }
  void Clear();
  bool IsEmpty() const { return !refPoints && !refNormals; }
  void CopyTo(ReferenceGeometry& target) const;
  // False (with the record empty) for a stream that does not hold a valid record.
  bool Read(HyperFile* file);
  bool Write(HyperFile* file) const;
  // Points and phong normals of the object. An object without normals keeps zero normals.
  void RecordFromPolygonObject(const PolygonObject* object);

  std::unique_ptr<float[]> refPoints;
  Int32 refPointCount = 0;
  std::unique_ptr<float[]> refNormals;
  Int32 refNormalCount = 0;
};

// Records any object, converting it to one polygon object when needed (the object and its
// document stay unchanged). False, with a message box, when it has no polygon form.
bool RecordReferenceGeometry(BaseObject* object, ReferenceGeometry& record);
// "<n> points and <m> normals are stored".
String FormatReferenceGeometryStatus(const ReferenceGeometry& record);
