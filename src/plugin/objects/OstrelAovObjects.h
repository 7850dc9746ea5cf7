// Driver and AOV objects as other parts of the plug-in create, find and remove them. The
// outputs of a render live only here, in the document: drivers with their AOV objects as
// children.
#pragma once
#include <vector>

#include "c4d.h"

// Requests (MSG_OSTREL_REQUEST) to driver and AOV objects: set up a new AOV object; set up
// a driver object for the driver entry whose id is in Int32 1007.
enum : Int32 {
  OSTREL_REQUEST_SETUP_DRIVER_OBJECT = 1006,
  OSTREL_REQUEST_DRIVER_ENTRY = 1007,
  OSTREL_REQUEST_SETUP_AOV_OBJECT = 1011,
};

// The id of the renderer's "RGBA" AOV (the "beauty" AOV object).
Int32 BeautyAovId();

// Appends the object when it is a driver object, then, depth-first, every driver object
// below it; with renderableOnly only those that take part in rendering.
void CollectDriverObjects(BaseObject* object, std::vector<BaseObject*>& drivers, bool renderableOnly);
// Every driver object of the document, top-level objects in order, each followed by the
// drivers of its subtree; empty without a document.
std::vector<BaseObject*> CollectDocumentDrivers(BaseDocument* doc);
// The first AOV child of the driver whose normalised name (its first 127 bytes) has the
// id; null when none or without a driver.
BaseObject* FindAovObject(BaseObject* driver, Int32 aovId);
// A new AOV object named after the AOV under the driver, last or first, with a new-object
// undo entry in the driver's document. "RGBA" is named "beauty", and a caller's String
// reads "beauty" afterwards. Null when it cannot be made.
BaseObject* CreateAovObject(BaseObject* driver, String& aovName, bool last);
BaseObject* CreateAovObject(BaseObject* driver, const String& aovName, bool last);
// The document's display driver: the first driver, all levels in pre-order, of the display
// type; null when none. A null document means the active one. Only reads the document, so
// an export thread may call it.
BaseObject* FindDisplayDriverObject(BaseDocument* doc);
// A new display driver object at the top of the document (null: the active one) with a
// "beauty" AOV object and new-object undo entries; null without a document.
BaseObject* CreateDisplayDriverObject(BaseDocument* doc);
// Whether the driver still looks as CreateDisplayDriverObject left it: enabled, its own
// filter, and no child or only a fresh "beauty" AOV.
bool IsDisplayDriverUntouched(BaseObject* driver);
// Removes the document's drivers that have no AOV object, and with alsoUntouchedDisplay
// display drivers nobody changed. A driver that holds other objects is kept, so nothing
// the user put there goes; each removal is recorded in one undo step of the document,
// which then owns the driver. The number removed.
Int32 RemoveDriversWithoutAovs(BaseDocument* doc, bool alsoUntouchedDisplay);
