#pragma once
// Universes: containers of nodes, each with one "options" node.
#pragma GCC visibility push(default)
#include "ox/types.h"

// A new, empty universe with its options node.
OtUniverse* OxUniverse();
// Destroys a universe and every node in it (custom nodes are finished first).
void OxUniverseDestroy(OtUniverse* universe);
// The universe's "options" node; a null universe means the default universe.
OtNode* OxUniverseGetOptions(const OtUniverse* universe);
// Caches of OxUniverseCacheFlush, a bit set: textures, the background/skydome lights', the
// quad lights'; OX_CACHE_ALL every cache of the core.
enum : int { OX_CACHE_TEXTURES = 1, OX_CACHE_SKYDOME_LIGHTS = 2, OX_CACHE_QUAD_LIGHTS = 4, OX_CACHE_ALL = 15 };
// Drops cached data of the universe (null: the default universe), the caches of the flags
// (OX_CACHE_*). Answers success; fails while a render of the universe (for none: of any
// universe) is building or rendering.
bool OxUniverseCacheFlush(const OtUniverse* universe, int flags);
// The default universe (exists while the core is active; made on first use).
OtUniverse* OxUniverseDefault();

// Nodes of the universe whose entry type is in `node_mask`, in creation order.
OtNodeIterator* OxUniverseGetNodeIterator(const OtUniverse* universe, int node_mask);
OtNode* OxNodeIteratorGetNext(OtNodeIterator* iter);
bool OxNodeIteratorFinished(const OtNodeIterator* iter);
void OxNodeIteratorDestroy(OtNodeIterator* iter);
#pragma GCC visibility pop
