// Until the renderer's own video post is registered in tests: a bare video post plug-in
// under the renderer's id, so documents can carry its settings container.
#pragma once

#include "c4d.h"

// Registers the bare video post for the whole process unless a video post of the renderer's
// id is registered already.
void RegisterBareRendererVideoPost();
// Makes the renderer's own video post the one registered under its id, for the whole
// process as the plug-in's start registers it. A stand-in that another test registered
// under the id for itself alone is dropped with that test's registrations: call this before
// the fixture registers types of its own.
void RegisterRendererVideoPostForProcess();
// Adds the renderer's video post to the document's active render settings and returns its
// data container.
BaseContainer* AddRendererVideoPost(BaseDocument* document);
