// The reference pose of a polygon mesh: "Pref" (rest positions) and "Nref" (rest normals per
// face vertex, indexed by "Nrefidxs"), read from a Stick Texture tag or from the pose recorded in the object tag.
// Both are written at step 0 of a full export; a world-space "Pref" also follows a
// matrix-only change, since its values depend on the object's placement.
#include <string>

#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "plugin/display/RenderContext.h"
#include "plugin/objects/ReferenceGeometry.h"
#include "plugin/translators/geometry/GeometryTranslator.h"
#include "plugin/util/documents/ObjectTagIds.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/core/MappedOxArray.h"
#include "plugin/util/core/ValueConversions.h"

namespace {

constexpr size_t kMaxObjectNameLength = 127;

std::string ShortName(const BaseList2D* element) {
  std::string name = element ? StringToUtf8(element->GetName()) : std::string();
  if (name.size() > kMaxObjectNameLength) name.resize(kMaxObjectNameLength);
  return name;
}

// A user parameter is declared once; a rebuilt node has none yet.
void DeclareVaryingVector(OtNode* node, const char* name) {
  if (!OxNodeLookUpUserParameter(node, name)) OxNodeDeclare(node, name, "varying VECTOR");
}

void DeclareIndexedVector(OtNode* node, const char* name) {
  if (!OxNodeLookUpUserParameter(node, name)) OxNodeDeclare(node, name, "indexed VECTOR");
}

}  // namespace

void GeometryTranslator::ExportStickTexturePref() {
  static const OtString kPref("Pref");
  BaseObject* geometry = GetGeometryObject();
  OtNode* node = GetNode();
  if (!geometry || !node) return;
  const StickTextureTag* stick = nullptr;
  for (BaseTag* tag = geometry->GetFirstTag(); tag && !stick; tag = tag->GetNext())
    if (tag->GetType() == Tsticktexture && tag->GetDataInstance()->GetBool(STICKTEXTURETAG_ACTIVE, false))
      stick = dynamic_cast<const StickTextureTag*>(tag);
  if (!stick) return;
  const Int32 count = stick->GetRecordedPointCount();
  if (count != _pointCount) {
    OxMsgWarning("%s: Stick Texture Tag reference object has wrong point count (%d instead of %d)",
                 ShortName(geometry).c_str(), count, _pointCount);
    return;
  }
  const Vector* points = stick->GetRecordedPoints();
  if (!points || count <= 0) return;
  const Float scale = GetRenderContext() ? GetRenderContext()->GetUnitScale() : 1.0;
  DeclareVaryingVector(node, "Pref");
  OtArray* array = OxArrayAllocate(static_cast<uint32_t>(count), 1, OX_TYPE_VECTOR);
  {
    // The recorded points stay in object space, like "vlist".
    MappedOxArray mapped(array);
    OtVector* data = mapped.As<OtVector>();
    for (Int32 i = 0; i < count; ++i) ConvertVectorToOx(points[i], data[i], true, scale);
  }
  OxNodeSetArray(node, kPref, array);
}

void GeometryTranslator::ExportReferencePose() {
  static const OtString kPref("Pref");
  static const OtString kNref("Nref");
  static const OtString kNrefIndices("Nrefidxs");
  BaseObject* geometry = GetGeometryObject();
  _prefWorldSpace = false;
  OtNode* node = GetNode();
  BaseTag* tag = GetHostObject(false);
  if (!node || !geometry || !tag) return;
  const BaseContainer* settings = tag->GetDataInstance();
  const bool usePref = settings->GetBool(OSTREL_TAG_EXPORT_PREF, false);
  const bool useNref = settings->GetBool(OSTREL_TAG_EXPORT_NREF, false);
  if (!usePref && !useNref) return;
  BaseContainer request;
  request.SetInt32(OSTREL_REQUEST_CODE, OSTREL_REQUEST_REFERENCE_GEOMETRY);
  tag->Message(MSG_OSTREL_REQUEST, &request);
  const auto* record = static_cast<const ReferenceGeometry*>(request.GetVoid(OSTREL_REQUEST_ANSWER1));
  if (!record) return;

  const Float scale = GetRenderContext() ? GetRenderContext()->GetUnitScale() : 1.0;
  if (usePref && record->refPointCount != 0 && record->refPoints) {
    if (record->refPointCount != _pointCount) {
      OxMsgWarning("%s reference object has wrong point count: %d (required %d)", ShortName(geometry).c_str(),
                   record->refPointCount, _pointCount);
      return;
    }
    const bool world = settings->GetInt32(OSTREL_TAG_PREF_SPACE) == OSTREL_TAG_PREF_SPACE_WORLD;
    DeclareVaryingVector(node, "Pref");
    OtArray* array = OxArrayAllocate(static_cast<uint32_t>(record->refPointCount), 1, OX_TYPE_VECTOR);
    OtMatrix toWorld;
    if (world) ConvertMatrixToOx(geometry->GetMg(), toWorld, true, scale);
    {
      // Stored points are already in the renderer's handedness; only the scale is applied
      // (and, in world space, the object's placement).
      MappedOxArray mapped(array);
      OtVector* data = mapped.As<OtVector>();
      const float s = static_cast<float>(scale);
      for (Int32 i = 0; i < record->refPointCount; ++i) {
        const float* p = &record->refPoints[static_cast<size_t>(i) * 3];
        const OtVector scaled{p[0] * s, p[1] * s, p[2] * s};
        data[i] = world ? OxM4PointByMatrixMult(toWorld, scaled) : scaled;
      }
    }
    OxNodeSetArray(node, kPref, array);
    _prefWorldSpace = world;
  }

  if (useNref && record->refNormalCount != 0 && record->refNormals) {
    if (record->refNormalCount != _faceVertexCount) {
      OxMsgWarning("%s reference object has wrong vertex count", ShortName(geometry).c_str());
      return;
    }
    // One normal a polygon corner, in the corners' order of "vidxs": an indexed parameter whose
    // indices run through the corners, as "nlist" and "nidxs" are (varying would read it a point).
    DeclareIndexedVector(node, "Nref");
    const auto count = static_cast<uint32_t>(record->refNormalCount);
    OtArray* indices = OxArrayAllocate(count, 1, OX_TYPE_UINT);
    {
      MappedOxArray mapped(indices);
      uint32_t* data = mapped.As<uint32_t>();
      for (uint32_t i = 0; i < count; ++i) data[i] = i;
    }
    OxNodeSetArray(node, kNrefIndices, indices);
    OtArray* array = OxArrayAllocate(count, 1, OX_TYPE_VECTOR);
    {
      // Normals are directions: no scale and no placement, in world space too.
      MappedOxArray mapped(array);
      OtVector* data = mapped.As<OtVector>();
      for (Int32 i = 0; i < record->refNormalCount; ++i) {
        const float* n = &record->refNormals[static_cast<size_t>(i) * 3];
        data[i] = OtVector{n[0], n[1], n[2]};
      }
    }
    OxNodeSetArray(node, kNref, array);
  }
}
