// The attribute manager: which element it shows. Mode 5 (ACTIVEOBJECTMODE_SHADER) shows a
// shader or another element that is neither object nor material; flag 1 opens the manager.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_baselist.h"

constexpr Int32 ACTIVEOBJECTMODE_OBJECT = 1;
constexpr Int32 ACTIVEOBJECTMODE_SHADER = 5;
constexpr Int32 ACTIVEOBJECTMANAGER_SETOBJECTS_OPEN = 1;

void ActiveObjectManager_SetObject(Int32 mode, BaseList2D* element, Int32 flags, const DescID& activeId);
// Shows several elements at once (their common parameters).
void ActiveObjectManager_SetObjects(Int32 mode, const AtomArray& elements, Int32 flags, const DescID& activeId);
// The mode the manager is in: the one its last SetObject(s) or SetMode chose (0 before any).
Int32 ActiveObjectManager_GetMode();
// Switches the manager to a mode (what it shows there is not changed).
void ActiveObjectManager_SetMode(Int32 mode, Bool openManager);
#pragma GCC visibility pop
