/*
 * Captures a mesh's points and corner normals as plain float arrays, copies them between records
 * and moves them through the host's file stream. RecordReferenceGeometry is the entry for
 * arbitrary objects: it passes polygon objects straight to RecordFromPolygonObject and converts
 * others in a scratch document first. Read and Write share one layout, points before normals, so a
 * change to one needs the same change in the other. Counts are in triples throughout, three floats
 * to each.
 */
#include "plugin/objects/ReferenceGeometry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "c4d_hyperfile.h"
#include "c4d_memory.h"
#include "c4d_modeling.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"

namespace {

// Phong tag settings of the smoothing used when the object has no phong tag.
constexpr size_t kMaxNameLength = 127;

// Reads one float-triple array of the saved form; null with count 0 for an empty one.
bool ReadTriples(HyperFile* file, std::unique_ptr<float[]>& values, Int32& count) {
  values.reset();
  Int32 stored = 0;
  if (!file->ReadInt32(&stored)) return false;
  count = 0;
  if (stored == 0) return true;
  // A count below zero, one whose × 3 overflows, or one the stream cannot hold is refused
  // before anything is allocated.
  if (stored < 0 || stored > std::numeric_limits<Int32>::max() / 3) return false;
  const size_t floats = static_cast<size_t>(stored) * 3;
  if (floats * sizeof(float) > file->GetBytes().size()) return false;
  // The floats land in a local buffer first, so values and count change together and only after a
  // full read; a failed read leaves a null array and count 0.
  auto buffer = std::make_unique<float[]>(floats);
  if (!file->ReadArray(buffer.get(), HYPERFILEARRAY_SREAL, sizeof(float), static_cast<Int32>(floats))) return false;
  values = std::move(buffer);
  count = stored;
  return true;
}

void WriteTriples(HyperFile* file, const float* values, Int32 count) {
  // A missing array is stored as count 0 with nothing after it, which is where ReadTriples stops
  // as well.
  file->WriteInt32(values ? count : 0);
  if (values && count > 0) file->WriteArray(values, HYPERFILEARRAY_SREAL, sizeof(float), count * 3);
}

std::unique_ptr<float[]> CopyFloats(const float* values, Int32 count) {
  if (!values) return nullptr;
  auto copy = std::make_unique<float[]>(static_cast<size_t>(count) * 3);
  std::memcpy(copy.get(), values, static_cast<size_t>(count) * 3 * sizeof(float));
  return copy;
}

// Phong normals of the object, four per polygon; an object without phong tag is smoothed
// everywhere through a clone. Free with DeleteMem.
Vector32* PhongNormals(const PolygonObject* object) {
  if (object->GetTag(Tphong)) return object->CreatePhongNormals();
  // The tag is added to a clone so that recording leaves the user's object as it was.
  auto* clone = static_cast<PolygonObject*>(object->GetClone(COPYFLAGS_NONE));
  if (!clone) return nullptr;
  if (BaseTag* phong = clone->MakeTag(Tphong)) {
    phong->GetDataInstance()->SetBool(PHONGTAG_PHONG_ANGLELIMIT, true);
    phong->GetDataInstance()->SetFloat(PHONGTAG_PHONG_ANGLE, 0.0);
  }
  Vector32* normals = clone->CreatePhongNormals();
  // Free takes a reference to a BaseObject pointer, which the PolygonObject pointer cannot bind
  // to, hence the extra variable. The normals are a separate allocation and outlive the clone.
  BaseObject* doomed = clone;
  BaseObject::Free(doomed);
  return normals;
}

}  // namespace

void ReferenceGeometry::Clear() {
  refPoints.reset();
  refNormals.reset();
  refPointCount = refNormalCount = 0;
}

void ReferenceGeometry::CopyTo(ReferenceGeometry& target) const {
  // Without this test, copying a record onto itself would clear the source before it is read.
  if (&target == this) return;
  target.Clear();
  if (refPoints) {
    target.refPoints = CopyFloats(refPoints.get(), refPointCount);
    target.refPointCount = refPointCount;
  }
  if (refNormals) {
    target.refNormals = CopyFloats(refNormals.get(), refNormalCount);
    target.refNormalCount = refNormalCount;
  }
}

bool ReferenceGeometry::Read(HyperFile* file) {
  Clear();
  if (!file) return false;
  if (ReadTriples(file, refPoints, refPointCount) && ReadTriples(file, refNormals, refNormalCount)) return true;
  // Valid points followed by broken normals are dropped too, so a record is never half loaded.
  Clear();
  return false;
}

bool ReferenceGeometry::Write(HyperFile* file) const {
  if (!file) return false;
  WriteTriples(file, refPoints.get(), refPointCount);
  WriteTriples(file, refNormals.get(), refNormalCount);
  return file->GetError() == FILEERROR_NONE;
}

void ReferenceGeometry::RecordFromPolygonObject(const PolygonObject* object) {
  Clear();
  if (!object) return;
  const Int32 pointCount = object->GetPointCount();
  const Vector* points = object->GetPointR();
  refPoints = std::make_unique<float[]>(static_cast<size_t>(pointCount) * 3);
  refPointCount = pointCount;
  const auto store = [](float* at, const OtVector& v) {
    at[0] = v.x;
    at[1] = v.y;
    at[2] = v.z;
  };
  for (Int32 i = 0; i < pointCount; ++i) {
    // The renderer's handedness: z negated.
    OtVector point;
    ConvertVectorToOx(points[i], point, true);
    store(&refPoints[static_cast<size_t>(i) * 3], point);
  }
  const Int32 polygonCount = object->GetPolygonCount();
  const CPolygon* polygons = object->GetPolygonR();
  Int32 corners = 0;
  // Equal c and d mark a triangle. One quad and two triangles give 4 + 3 + 3 = 10 normals, or 30
  // floats.
  for (Int32 i = 0; i < polygonCount; ++i) corners += polygons[i].c == polygons[i].d ? 3 : 4;
  // Zero-filled: an object the host gives no normals for keeps zero normals.
  refNormals = std::make_unique<float[]>(static_cast<size_t>(corners) * 3);
  refNormalCount = corners;
  Vector32* normals = PhongNormals(object);
  if (!normals) return;
  size_t at = 0;
  for (Int32 i = 0; i < polygonCount; ++i) {
    // Negating z turns the winding around, so corners are taken in reverse to keep the faces'
    // orientation.
    static constexpr int kQuad[4] = {0, 3, 2, 1};
    static constexpr int kTriangle[3] = {2, 1, 0};
    const bool triangle = polygons[i].c == polygons[i].d;
    const int* slots = triangle ? kTriangle : kQuad;
    for (int k = 0; k < (triangle ? 3 : 4); ++k) {
      OtVector normal;
      // The host's array has four slots per polygon, triangles included, while the record is
      // packed. A triangle at index 2 reads slots 10, 9 and 8, and at moves on by only three
      // normals.
      ConvertVector32ToOx(normals[static_cast<size_t>(i) * 4 + static_cast<size_t>(slots[k])], normal, true);
      store(&refNormals[at], normal);
      at += 3;
    }
  }
  DeleteMem(normals);
}

bool RecordReferenceGeometry(BaseObject* object, ReferenceGeometry& record) {
  record.Clear();
  if (!object) return false;
  if (object->GetType() == Opolygon) {
    record.RecordFromPolygonObject(static_cast<PolygonObject*>(object));
    return true;
  }
  bool recorded = false;
  // The conversion runs on a clone in a document of its own, so neither the object nor its
  // document is touched.
  if (BaseDocument* scratch = BaseDocument::Alloc()) {
    if (auto* clone = static_cast<BaseObject*>(object->GetClone(COPYFLAGS_NONE))) {
      // From here the scratch document owns the clone and frees it with itself, so it needs no
      // Free of its own.
      scratch->InsertObject(clone, nullptr, nullptr);
      ModelingCommandData command;
      command.doc = scratch;
      command.op = clone;
      if (SendModelingCommand(MCOMMAND_CURRENTSTATETOOBJECT, command) && command.result) {
        for (Int32 i = 0; i < command.result->GetCount(); ++i) {
          BaseObject* made = static_cast<BaseObject*>(command.result->GetIndex(i));
          if (!made) continue;
          // Only the first result is recorded, and only if it is a polygon object. The record
          // copies the data, so every result can be freed right after.
          if (i == 0 && made->GetType() == Opolygon) {
            record.RecordFromPolygonObject(static_cast<PolygonObject*>(made));
            recorded = true;
          }
          BaseObject::Free(made);
        }
      }
    }
    BaseDocument::Free(scratch);
  }
  if (!recorded) {
    std::string name = StringToUtf8(object->GetName());
    if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
    ShowWarningBox("%s can not be converted to a polygon object", name.c_str());
  }
  return recorded;
}

String FormatReferenceGeometryStatus(const ReferenceGeometry& record) {
  // Two 32-bit counts take at most 11 characters each, so the line fits the buffer with room to
  // spare.
  char text[128];
  std::snprintf(text, sizeof text, "%d points and %d normals are stored", record.refPointCount, record.refNormalCount);
  return String(text);
}
