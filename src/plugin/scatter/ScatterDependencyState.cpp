/*
 * Condenses the inputs that decide a scatter object's points into plain values, so that two
 * moments can be told apart. Capture resets all fields first and then reads just the positions
 * that the current up and face modes use, so an unused target leaves no trace. Differs takes two
 * such captures and stops at the first mismatch.
 */
#include "plugin/scatter/ScatterDependencyState.h"

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_customdata.h"
#include "plugin/scatter/ScatterParameters.h"
#include "plugin/util/documents/DocumentServices.h"

namespace {

constexpr Int32 kUpModeTarget = 2;
enum : Int32 { kFaceSurface = 1, kFaceCamera = 2, kFaceTarget = 3 };

// A missing link, or one to something other than an object, counts as the zero vector.
Vector PositionOf(const BaseList2D* element) {
  return element && element->IsInstanceOf(Obase) ? static_cast<const BaseObject*>(element)->GetMg().off : Vector();
}

}  // namespace

Int32 ScatterDependencyState::Capture(BaseObject* scatter, BaseDocument* doc) {
  self = ObjectDirtyStamp();
  if (scatter) self.Set(scatter);
  surface.ResetToEmpty();
  upTarget = faceTarget = camera = surfacePosition = Vector();
  effectors.clear();
  if (!scatter) return 0;
  surface.Update(scatter);
  const BaseContainer* data = scatter->GetDataInstance();
  // Targets count also when they are not in the document.
  if (data->GetInt32(SCATTER_UP_MODE, 1) == kUpModeTarget) upTarget = PositionOf(data->GetLink(SCATTER_UP_TARGET, nullptr));
  // Just one of the three positions is read. In target mode, for instance, the camera field stays
  // zero, so moving the camera leaves it equal.
  switch (data->GetInt32(SCATTER_FACE_MODE, 0)) {
    case kFaceTarget: faceTarget = PositionOf(data->GetLink(SCATTER_FACE_TARGET, nullptr)); break;
    case kFaceCamera: camera = PositionOf(GetRenderViewCamera(doc)); break;
    case kFaceSurface: surfacePosition = PositionOf(data->GetLink(SCATTER_SURFACE, doc)); break;
    default: break;
  }
  const auto* list =
      static_cast<const InExcludeData*>(data->GetCustomDataType(SCATTER_EFFECTORS, CUSTOMDATATYPE_INEXCLUDE_LIST));
  if (!list) return 0;
  for (Int32 i = 0; i < list->GetObjectCount(); ++i) {
    BaseList2D* effector = list->ObjectFromIndex(doc, i);
    // Disabled effectors leave no stamp, though the returned count includes them.
    if (!effector || !effector->IsInstanceOf(Obase) || !(list->GetFlags(i) & 1)) continue;
    ObjectDirtyStamp stamp;
    stamp.Set(static_cast<BaseObject*>(effector));
    effectors.push_back(stamp);
  }
  return list->GetObjectCount();
}

bool ScatterDependencyState::Differs(const ScatterDependencyState& other) const {
  if (self.Differs(other.self) || surface.Differs(other.surface)) return true;
  if (!(upTarget == other.upTarget && faceTarget == other.faceTarget && camera == other.camera &&
        surfacePosition == other.surfacePosition))
    return true;
  if (effectors.size() != other.effectors.size()) return true;
  // Stamps are compared by list position, so the order of the effectors matters too.
  for (size_t i = 0; i < effectors.size(); ++i)
    if (effectors[i].Differs(other.effectors[i])) return true;
  return false;
}
