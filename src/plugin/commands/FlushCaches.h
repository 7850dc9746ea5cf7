// Emptying the caches that outlive a render: the core's caches (textures, importance tables
// of skydome and quad lights) and the Substance textures written into the cache folders
// "tex/substance_cache" beside the document and in the plug-in's user folder. Progress and
// results go to the host's status bar; failures also to the console. Main thread.
#pragma once
#include "c4d.h"

// Flushes the core caches of the flags (the core's OX_CACHE_*); false when the core refused
// (a render in progress, say), which is written to the console and shown in a message box.
bool FlushUniverseCache(Int32 flags);
// Flushes the core's textures, forgets which Substance textures were written and deletes
// both Substance cache folders; false when a folder could not be deleted. Missing folders
// count as flushed; a folder reached through a symbolic link is never deleted and counts
// as failed.
bool FlushSubstanceTextureCache(BaseDocument* doc);
