// What the AOV-list GUI does to the document's drivers and AOV objects: the drivers it
// lists, adding and removing an AOV on the selected drivers, new drivers and custom AOVs,
// deleting drivers, and the display driver it makes while open and tidies when it closes.
// Each user action is one undo step on the GUI's document; removed objects are recorded as
// deleted and then belong to that step.
#pragma once
#include <vector>

#include "c4d.h"

// Setting of a display driver the AOV-list GUI made by itself.
inline constexpr Int32 DRIVER_MADE_BY_AOV_LIST = 990000;

// One AOV as the GUI's trees hand it over: its id, its name and whether to add or remove it.
struct AovListRow {
  Int32 id = 0;
  String name;
  bool add = true;
};

// The drivers the GUI lists: every driver of the document (top-level objects in order, each
// followed by the drivers below it), or only the linked driver when it is among them.
std::vector<BaseObject*> CollectListedDrivers(BaseDocument* doc, BaseObject* linkedDriver);
// Adds the AOV as last child of each driver that lacks it, or removes it from each driver
// (the display driver keeps its beauty AOV). Callers handling several rows group them in
// one undo step.
void SetAovOnDrivers(const std::vector<BaseObject*>& drivers, const AovListRow& row);
// A new driver of the type at the top of the document (null: the active one) with a beauty
// AOV and copies of the display driver's other AOV objects, in one undo step; null without
// a document.
BaseObject* AddDriver(BaseDocument* doc, Int32 driverType, const String& name);
// Registers a custom AOV (when its renderer name is not registered yet; an expression marks
// it as an expression AOV) and activates it on the drivers in one undo step. The AOV is
// identified by its renderer name, as AOV objects are, so adding it again finds the objects
// made before. Returns its id; 0 for an empty name.
Int32 AddCustomAov(BaseDocument* doc, const std::vector<BaseObject*>& drivers, const String& name, Int32 type,
                   const String& expression);
// Removes the drivers in one undo step.
void DeleteDrivers(BaseDocument* doc, const std::vector<BaseObject*>& drivers);
// When the document has no display driver, makes one marked as the GUI's own, in one undo
// step; the driver made, or null.
BaseObject* EnsureDisplayDriver(BaseDocument* doc);
// When the GUI closes: its own display driver goes if nobody touched it (else it loses the
// mark), and every driver without AOV objects and without other children goes; all in one
// undo step of the document.
void TidyDriversOnClose(BaseDocument* doc, bool manageDisplayDriver);
