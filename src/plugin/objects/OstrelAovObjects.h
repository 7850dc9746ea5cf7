// Driver and AOV objects as other parts of the plug-in create and find them.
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

// Appends the object when it is a driver object, then, depth-first, every driver object
// below it; with renderableOnly only those that take part in rendering.
void CollectDriverObjects(BaseObject* object, std::vector<BaseObject*>& drivers, bool renderableOnly);
// The first AOV child of the driver whose normalised name has the id; null when none.
BaseObject* FindAovObject(BaseObject* driver, Int32 aovId);
// A new AOV object named after the AOV ("RGBA" is "beauty") under the driver, last or
// first; null when it cannot be made.
BaseObject* CreateAovObject(BaseObject* driver, const String& aovName, bool last);
// A new display driver object in the document (null: the active one) with a "beauty" AOV
// object; null when it cannot be made.
BaseObject* CreateDisplayDriverObject(BaseDocument* doc);
