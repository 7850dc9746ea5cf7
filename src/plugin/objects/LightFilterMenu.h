// The menu that adds light-filter materials to a light's filter list (lights, the sky, the
// object tag and the mesh-light tag).
#pragma once
#include "c4d.h"

// Offers the renderer's light-filter shaders at the mouse and adds the chosen one.
void ShowLightFilterMenu(BaseList2D* element, Int32 listId);
// Makes a material for the light-filter shader, named after the element (a tag's object)
// and the entry, and adds it to the element's in/exclude list under listId, with undo.
void AddLightFilterMaterial(BaseList2D* element, Int32 listId, const char* entryName);
