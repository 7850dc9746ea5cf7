// A stable id per host element: an unsigned 32-bit value kept in the element's own
// container, so it survives saving, reloading, renaming and reordering. Lists that must
// find an element again after the document changed (the interactive render's imager list)
// keep this id instead of a pointer.
#pragma once
#include "c4d_types.h"

class BaseList2D;

// The container key of the id (the camera list keeps its camera numbers under it too).
inline constexpr Int32 kNodeUniqueIdKey = 99887768;

// The element's id; made from the hash of a new uuid and stored when the element has none.
// 0 for null.
UInt32 GetNodeUniqueId(BaseList2D* element);
// Gives the element a new id (copies that stand for a new element); 0 for null.
UInt32 AssignNewNodeUniqueId(BaseList2D* element);
