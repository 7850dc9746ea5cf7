/*
 * Edits drivers and the AOV objects below them directly in the document's object tree. The
 * functions that stand for a whole user action open and close their own undo step; SetAovOnDrivers
 * opens none and relies on its caller, as AddCustomAov shows. Removals go through RemoveRecorded,
 * which settles who owns the detached object. TidyDriversOnClose depends on the mark that
 * EnsureDisplayDriver leaves in the driver's container.
 */
#include "plugin/objects/AovListEdits.h"

#include <algorithm>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "plugin/objects/OstrelAovObjects.h"
#include "plugin/objects/OstrelDriver.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/AovNames.h"
#include "plugin/registry/C4DOxAovs.h"
#include "plugin/registry/C4DOxDrivers.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

// Records the removal in the element's document when it is in an undo step there; the step
// then owns the element, otherwise nothing does and it is freed.
void RemoveRecorded(BaseObject* object) {
  // The document is fetched and the undo recorded before Remove, because a detached object no
  // longer has a document and the undo needs its place in the tree.
  BaseDocument* doc = object->GetDocument();
  const bool recorded = doc && doc->AddUndo(UNDOTYPE_DELETEOBJ, object);
  object->Remove();
  if (!recorded) BaseObject::Free(object);
}

bool IsDisplayDriver(const BaseObject* driver) {
  return driver->GetDataInstance()->GetInt32(DRIVER_TYPE) == kDisplayDriverEntryId;
}

}  // namespace

std::vector<BaseObject*> CollectListedDrivers(BaseDocument* doc, BaseObject* linkedDriver) {
  std::vector<BaseObject*> drivers = CollectDocumentDrivers(doc);
  if (!linkedDriver) return drivers;
  const bool listed = std::find(drivers.begin(), drivers.end(), linkedDriver) != drivers.end();
  // A linked driver that is not in the document gives an empty list, not the full one.
  return listed ? std::vector<BaseObject*>{linkedDriver} : std::vector<BaseObject*>{};
}

void SetAovOnDrivers(const std::vector<BaseObject*>& drivers, const AovListRow& row) {
  for (BaseObject* driver : drivers) {
    if (row.add) {
      // An AOV that is already there is left as it is, so applying the same row twice makes no
      // duplicate.
      if (!FindAovObject(driver, row.id)) CreateAovObject(driver, row.name, true);
      continue;
    }
    if (row.id == BeautyAovId() && IsDisplayDriver(driver)) continue;
    if (BaseObject* aov = FindAovObject(driver, row.id)) RemoveRecorded(aov);
  }
}

BaseObject* AddDriver(BaseDocument* doc, Int32 driverType, const String& name) {
  if (!doc) doc = GetActiveDocument();
  if (!doc) return nullptr;
  BaseObject* driver = BaseObject::Alloc(kOstrelDriverObjectId);
  if (!driver) return nullptr;
  driver->SetName(name);
  // The driver receives its type by message before it is inserted, so it is already set up when
  // the undo step records it as new.
  BaseContainer request;
  request.SetInt32(OSTREL_REQUEST_CODE, OSTREL_REQUEST_SETUP_DRIVER_OBJECT);
  request.SetInt32(OSTREL_REQUEST_DRIVER_ENTRY, driverType);
  driver->Message(MSG_OSTREL_REQUEST, &request);

  // The display driver is looked up before the new one joins, which may be one itself.
  BaseObject* display = FindDisplayDriverObject(doc);
  doc->StartUndo();
  doc->InsertObject(driver, nullptr, nullptr);
  doc->AddUndo(UNDOTYPE_NEWOBJ, driver);
  if (!FindAovObject(driver, BeautyAovId())) CreateAovObject(driver, String("beauty"), true);
  // Without a display driver the loop does not run. Children named beauty or RGBA are skipped
  // because the new driver has its beauty AOV by now.
  for (BaseObject* child = display ? display->GetDown() : nullptr; child; child = child->GetNext()) {
    const String childName = child->GetName();
    if (childName == String("beauty") || childName == String("RGBA")) continue;
    if (auto* clone = static_cast<BaseObject*>(child->GetClone(COPYFLAGS_NONE))) {
      clone->InsertUnderLast(driver);
      doc->AddUndo(UNDOTYPE_NEWOBJ, clone);
    }
  }
  doc->EndUndo();
  EventAdd();
  return driver;
}

Int32 AddCustomAov(BaseDocument* doc, const std::vector<BaseObject*>& drivers, const String& name, Int32 type,
                   const String& expression) {
  const std::string rendererName = NormalizeAovName(StringToStdString(name).c_str());
  if (rendererName.empty()) return 0;
  const Int32 id = ParamIdHash(rendererName);
  C4DOxAovs* aovs = C4DOxAovs::GetInstance(true);
  // An AOV that is already registered keeps its type and expression; the arguments are then
  // ignored and only the activation below takes place.
  if (!aovs->Contains(id)) {
    C4DOxAovInfo* entry = aovs->AddAov(rendererName.c_str(), static_cast<uint8_t>(type), false);
    if (entry && !expression.IsEmpty()) {
      entry->hasExpression = true;
      entry->expression = StringToStdString(expression);
    }
  }
  if (doc) doc->StartUndo();
  SetAovOnDrivers(drivers, AovListRow{id, name, true});
  if (doc) doc->EndUndo();
  return id;
}

void DeleteDrivers(BaseDocument* doc, const std::vector<BaseObject*>& drivers) {
  if (!doc) return;
  doc->StartUndo();
  // Drivers that belong to another document, or to none, are skipped, since this step could not
  // restore them.
  for (BaseObject* driver : drivers)
    if (driver->GetDocument() == doc) RemoveRecorded(driver);
  doc->EndUndo();
}

BaseObject* EnsureDisplayDriver(BaseDocument* doc) {
  // Null is also the answer when a display driver exists already, so it does not by itself mean
  // failure.
  if (!doc || FindDisplayDriverObject(doc)) return nullptr;
  doc->StartUndo();
  BaseObject* driver = CreateDisplayDriverObject(doc);
  if (driver) driver->GetDataInstance()->SetBool(DRIVER_MADE_BY_AOV_LIST, true);
  doc->EndUndo();
  EventAdd();
  return driver;
}

void TidyDriversOnClose(BaseDocument* doc, bool manageDisplayDriver) {
  if (!doc) return;
  doc->StartUndo();
  BaseObject* display = manageDisplayDriver ? FindDisplayDriverObject(doc) : nullptr;
  if (display && display->GetDataInstance()->GetBool(DRIVER_MADE_BY_AOV_LIST)) {
    // Once the mark is gone, later closings treat the driver as the user's and no longer consider
    // it here.
    if (IsDisplayDriverUntouched(display))
      RemoveRecorded(display);
    else
      display->GetDataInstance()->RemoveData(DRIVER_MADE_BY_AOV_LIST);
  }
  RemoveDriversWithoutAovs(doc, false);
  doc->EndUndo();
  EventAdd();
}
