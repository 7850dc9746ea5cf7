// The plug-in's own scene elements for tests: its driver, AOV, light, sky and volume objects
// and its renderer tags and the imager video post with its imager shader, registered by the
// plug-in's own registration routines (once per process).
#pragma once
#include <string>

#include "c4d.h"

namespace renderer_elements {

void RegisterRendererElements();

// A driver object for the entry (its Int32 101), named as given.
BaseObject* AllocDriver(const char* name, const char* entryName);
// An AOV object of that name; type -1 means not set.
BaseObject* AllocAovObject(const char* name, Int32 type = -1);
// A custom-AOV or object-mask tag on the object carrying the AOV name and type index.
BaseTag* AddCustomAovTag(BaseObject* object, const char* aovName, Int32 typeIndex);
BaseTag* AddObjectMaskTag(BaseObject* object, const char* aovName, Int32 typeIndex);
// An imager video post (not inserted) owning an imager shader of the entry; the shader's
// settings are returned through `settings`.
BaseVideoPost* AllocImager(const char* name, const char* entryName, BaseContainer** settings = nullptr);

}  // namespace renderer_elements
