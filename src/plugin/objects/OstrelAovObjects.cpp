#include "plugin/objects/OstrelAovObjects.h"

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "plugin/util/PluginIds.h"
#include "plugin/registry/AovNames.h"
#include "plugin/registry/C4DOxDrivers.h"
#include "plugin/shader/OstrelRequest.h"
#include "plugin/util/ObjectHierarchy.h"

namespace {

bool SendRequest(BaseObject* object, BaseContainer& request) { return object->Message(MSG_OSTREL_REQUEST, &request); }

}  // namespace

void CollectDriverObjects(BaseObject* object, std::vector<BaseObject*>& drivers, bool renderableOnly) {
  if (!object) return;
  if (object->GetType() == kOstrelDriverObjectId && (!renderableOnly || IsObjectRenderable(object)))
    drivers.push_back(object);
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext())
    CollectDriverObjects(child, drivers, renderableOnly);
}

BaseObject* FindAovObject(BaseObject* driver, Int32 aovId) {
  for (BaseObject* child = driver ? driver->GetDown() : nullptr; child; child = child->GetNext())
    if (child->GetType() == kOstrelAovObjectId && GetAovId(child) == aovId) return child;
  return nullptr;
}

BaseObject* CreateAovObject(BaseObject* driver, const String& aovName, bool last) {
  BaseObject* aov = BaseObject::Alloc(kOstrelAovObjectId);
  if (!aov) return nullptr;
  aov->SetName(aovName == String("RGBA") ? String("beauty") : aovName);
  BaseContainer request;
  request.SetInt32(OSTREL_REQUEST_CODE, OSTREL_REQUEST_SETUP_AOV_OBJECT);
  SendRequest(aov, request);
  if (driver) {
    if (last)
      aov->InsertUnderLast(driver);
    else
      aov->InsertUnder(driver);
  }
  return aov;
}

BaseObject* CreateDisplayDriverObject(BaseDocument* doc) {
  if (!doc) doc = GetActiveDocument();
  if (!doc) return nullptr;
  BaseObject* driver = BaseObject::Alloc(kOstrelDriverObjectId);
  if (!driver) return nullptr;
  driver->SetName(String("<display driver>"));
  BaseContainer request;
  request.SetInt32(OSTREL_REQUEST_CODE, OSTREL_REQUEST_SETUP_DRIVER_OBJECT);
  request.SetInt32(OSTREL_REQUEST_DRIVER_ENTRY, kDisplayDriverEntryId);
  SendRequest(driver, request);
  doc->InsertObject(driver, nullptr, nullptr);
  doc->AddUndo(UNDOTYPE_NEWOBJ, driver);
  bool hasAov = false;
  for (BaseObject* child = driver->GetDown(); child && !hasAov; child = child->GetNext())
    hasAov = child->GetType() == kOstrelAovObjectId;
  if (!hasAov) CreateAovObject(driver, String("beauty"), true);
  return driver;
}
