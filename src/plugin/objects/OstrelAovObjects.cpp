/*
 * Creates, finds and removes driver objects and the AOV objects below them, keeping no list of its
 * own: the document's object tree is walked afresh for each question. A new object gets its name,
 * then a setup request that lets it fill in its own settings, and after that its place in the tree
 * and an undo entry. AOVs are matched by the hash of their normalised name, display drivers by the
 * type id in their container. The clean-up at the end builds on these parts: it collects the
 * drivers, judges each one, and only then removes any.
 */
#include "plugin/objects/OstrelAovObjects.h"

#include <cstring>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "plugin/objects/OstrelDriver.h"
#include "plugin/registry/AovNames.h"
#include "plugin/registry/C4DOxDrivers.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/documents/Collections.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererAovs.h"

namespace {

// AOV names are compared on the bytes a 128-byte buffer holds.
constexpr std::size_t kAovNameBytes = 127;

bool SendRequest(BaseObject* object, BaseContainer& request) { return object->Message(MSG_OSTREL_REQUEST, &request); }

void SetUpAov(BaseObject* aov) {
  BaseContainer request;
  request.SetInt32(OSTREL_REQUEST_CODE, OSTREL_REQUEST_SETUP_AOV_OBJECT);
  SendRequest(aov, request);
}

// The cut to 127 bytes is made before and again after normalising, so names that differ only
// beyond that length give the same id.
Int32 AovIdOfName(const BaseList2D* object) {
  std::string name = StringToStdString(object->GetName());
  if (name.size() > kAovNameBytes) name.resize(kAovNameBytes);
  std::string normalised = NormalizeAovName(name.c_str());
  if (normalised.size() > kAovNameBytes) normalised.resize(kAovNameBytes);
  return ParamIdHash(normalised);
}

bool IsDisplayDriver(const BaseObject* driver) {
  return driver->GetDataInstance()->GetInt32(DRIVER_TYPE) == kDisplayDriverEntryId;
}

// Looks at direct children only; an AOV object nested deeper does not count.
bool HasAovChild(const BaseObject* driver) {
  for (BaseObject* child = driver->GetDown(); child; child = child->GetNext())
    if (child->GetType() == kOstrelAovObjectId) return true;
  return false;
}

}  // namespace

Int32 BeautyAovId() {
  return AovIds::kBeauty;
}

void CollectDriverObjects(BaseObject* object, std::vector<BaseObject*>& drivers, bool renderableOnly) {
  if (!object) return;
  // The renderable test guards only the push. A driver that fails it is left out, but the objects
  // below it are still searched.
  if (object->GetType() == kOstrelDriverObjectId && (!renderableOnly || IsObjectRenderable(object)))
    drivers.push_back(object);
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext())
    CollectDriverObjects(child, drivers, renderableOnly);
}

std::vector<BaseObject*> CollectDocumentDrivers(BaseDocument* doc) {
  std::vector<BaseObject*> drivers;
  if (!doc) return drivers;
  for (BaseObject* top = doc->GetFirstObject(); top; top = top->GetNext()) CollectDriverObjects(top, drivers, false);
  return drivers;
}

BaseObject* FindAovObject(BaseObject* driver, Int32 aovId) {
  for (BaseObject* child = driver ? driver->GetDown() : nullptr; child; child = child->GetNext())
    if (child->GetType() == kOstrelAovObjectId && AovIdOfName(child) == aovId) return child;
  return nullptr;
}

BaseObject* CreateAovObject(BaseObject* driver, String& aovName, bool last) {
  BaseObject* aov = BaseObject::Alloc(kOstrelAovObjectId);
  if (!aov) return nullptr;
  if (aovName == String(AovNames::kBeauty)) aovName = String(AovNames::kBeautyObject);
  aov->SetName(aovName);
  // The name has to be set before this request, because an AOV object takes its defaults from the
  // registry entry of its name.
  SetUpAov(aov);
  // Without a driver the object stays outside any document and belongs to the caller.
  if (driver) {
    if (last)
      aov->InsertUnderLast(driver);
    else
      aov->InsertUnder(driver);
    // A new-object undo entry is recorded after the insertion, when the object already has its
    // place in the tree.
    if (BaseDocument* doc = driver->GetDocument()) doc->AddUndo(UNDOTYPE_NEWOBJ, aov);
  }
  return aov;
}

BaseObject* CreateAovObject(BaseObject* driver, const String& aovName, bool last) {
  // The other overload may rewrite the string to "beauty"; the copy takes that change.
  String name = aovName;
  return CreateAovObject(driver, name, last);
}

BaseObject* FindDisplayDriverObject(BaseDocument* doc) {
  if (!doc) doc = GetActiveDocument();
  if (!doc) return nullptr;
  ObjectArray drivers;
  CollectObjectsOfType(drivers, kOstrelDriverObjectId, true, doc);
  for (BaseObject* driver : drivers)
    if (IsDisplayDriver(driver)) return driver;
  return nullptr;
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
  // The search comes first so that a beauty AOV made during setup is not doubled.
  if (!FindAovObject(driver, BeautyAovId())) CreateAovObject(driver, String("beauty"), true);
  return driver;
}

bool IsDisplayDriverUntouched(BaseObject* driver) {
  if (!driver) return false;
  const BaseContainer* data = driver->GetDataInstance();
  if (!data->GetBool(DRIVER_USE_RENDER_FILTER) || !data->GetBool(DRIVER_ENABLED)) return false;
  BaseObject* only = driver->GetDown();
  // A driver without children counts as untouched too.
  if (!only) return true;
  if (only->GetNext() || only->GetName() != String("beauty")) return false;
  // A throwaway AOV is set up the same way and its whole container compared with the child's, so
  // one differing setting makes the driver count as changed. It is never inserted and so must be
  // freed here.
  BaseObject* fresh = BaseObject::Alloc(kOstrelAovObjectId);
  // When the comparison cannot be made the answer is "changed", which keeps the driver.
  if (!fresh) return false;
  fresh->SetName(String("beauty"));
  SetUpAov(fresh);
  const bool same = *fresh->GetDataInstance() == *only->GetDataInstance();
  BaseObject::Free(fresh);
  return same;
}

Int32 RemoveDriversWithoutAovs(BaseDocument* doc, bool alsoUntouchedDisplay) {
  std::vector<BaseObject*> doomed;
  for (BaseObject* driver : CollectDocumentDrivers(doc)) {
    // A driver with an AOV child goes only if the flag is set and it is an untouched display
    // driver. One without goes only if it has no children at all: a driver holding a single null
    // object stays.
    const bool remove = HasAovChild(driver)
                            ? alsoUntouchedDisplay && IsDisplayDriver(driver) && IsDisplayDriverUntouched(driver)
                            : driver->GetDown() == nullptr;
    if (remove) doomed.push_back(driver);
  }
  // Returning here avoids an empty undo step, and also covers a null document, for which the list
  // is empty.
  if (doomed.empty()) return 0;
  doc->StartUndo();
  // A driver that goes holds no other driver (at most a "beauty" AOV), so none is inside another.
  for (BaseObject* driver : doomed) {
    // The delete entry has to come before Remove, while the object still has the position that an
    // undo restores.
    doc->AddUndo(UNDOTYPE_DELETEOBJ, driver);
    driver->Remove();
  }
  doc->EndUndo();
  return static_cast<Int32>(doomed.size());
}
