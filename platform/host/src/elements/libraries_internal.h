// The host's own libraries and world preferences (libraries.cpp), and the libraries other
// areas of the host provide: the particle library (scene/particles.cpp) and the material
// colour conversion (images/material_color_conversion.cpp).
#pragma once
#include <mutex>

#include "c4d_types.h"

struct C4DLibrary;

// The libraries the host itself provides, by id; null for another id.
C4DLibrary* FindHostLibrary(Int32 id);
C4DLibrary* FindMaterialColorConversionLibrary(Int32 id);
// Stores an empty container for a page in the world preferences unless one is there.
void AddPreferencePageContainer(Int32 pageId);

namespace host_world {
// Serialises the host's own changes of the world preferences with a script's snapshot of them
// and its update (scene/python_script.cpp), which run on the script's thread.
std::mutex& PreferencesMutex();
}  // namespace host_world
