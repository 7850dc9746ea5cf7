// Keeps the three places that name a document's AOVs consistent when a tag or an aov_write
// shader node renames its AOV or changes its type: AOV objects under the drivers, custom-AOV
// and object-mask tags, and aov_write nodes of shader-network materials. Main thread only;
// a null document changes nothing.
#pragma once
#include "c4d.h"

// Whether a carrier other than `except` still uses the name.
bool IsAovNameUsed(BaseDocument* doc, const String& name, BaseList2D* except);
// Gives every tag and AOV object of the name that type.
void SetAovType(BaseDocument* doc, const String& name, Int32 type);
// After a tag changed: gives the name's carriers the type it already has.
void SyncAovType(BaseDocument* doc, BaseTag* except, const String& name);
// The AOV object of the new name exists under every driver and the display driver; the
// one of the old name is renamed or removed when nothing else uses the old name.
void EnsureAovObject(BaseDocument* doc, const String& newName, const String& oldName, Int32 type, BaseList2D* except);
