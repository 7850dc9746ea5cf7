#include "plugin/scatter/ScatterDependencyState.h"

#include "c4d_basedocument.h"
#include "c4d_basedraw.h"
#include "c4d_baseobject.h"
#include "c4d_customdata.h"

namespace {

constexpr Int32 kScatterCameraMode = 214;
constexpr Int32 kCameraModeRenderView = 2;
constexpr Int32 kScatterInExclude = 2009;

ObjectDirtyStamp StampOf(const BaseList2D* element) {
  ObjectDirtyStamp stamp;
  if (element && element->IsInstanceOf(Obase)) stamp.Set(static_cast<const BaseObject*>(element));
  return stamp;
}

}  // namespace

void ScatterDependencyState::Capture(BaseObject* scatter, BaseDocument* doc) {
  self = StampOf(scatter);
  dependencies.clear();
  if (!scatter) return;
  const BaseContainer* data = scatter->GetDataInstance();
  for (Int i = 0; i < data->GetCount(); ++i) {
    const GeData* value = data->GetIndexData(i);
    if (value && value->GetType() == DA_ALIASLINK)
      if (BaseList2D* linked = value->GetLink(doc)) dependencies.push_back(StampOf(linked));
  }
  if (const auto* list = static_cast<const InExcludeData*>(
          data->GetCustomDataType(kScatterInExclude, CUSTOMDATATYPE_INEXCLUDE_LIST)))
    for (Int32 i = 0; i < list->GetObjectCount(); ++i) dependencies.push_back(StampOf(list->ObjectFromIndex(doc, i)));
  if (doc && data->GetInt32(kScatterCameraMode, 0) == kCameraModeRenderView)
    if (BaseDraw* view = doc->GetActiveBaseDraw()) dependencies.push_back(StampOf(view->GetSceneCamera(doc)));
}

Int32 ScatterDependencyState::Differs(const ScatterDependencyState& other) const {
  if (self.Differs(other.self) || dependencies.size() != other.dependencies.size()) return 4;
  for (size_t i = 0; i < dependencies.size(); ++i)
    if (dependencies[i].Differs(other.dependencies[i])) return 4;
  return 0;
}
