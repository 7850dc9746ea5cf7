// The renderer's own video post in tests: registered for the whole process, as the plug-in's
// start registers it, and added to documents' render settings.
#pragma once

#include "c4d.h"

// Makes the renderer's own video post the one registered under its id, for the whole
// process as the plug-in's start registers it. A stand-in that another test registered
// under the id for itself alone is dropped with that test's registrations: call this before
// the fixture registers types of its own.
void RegisterRendererVideoPostForProcess();
// Adds the renderer's video post (registered for the process when it is not yet) to the
// document's active render settings and returns its data container.
BaseContainer* AddRendererVideoPost(BaseDocument* document);
