// Universes and node iteration.
#include <algorithm>

#include "base/core_internal.h"
#include "base/core_state.h"
#include "textures/texture_internal.h"

namespace ox {

namespace {
UniverseHook g_universe_destroy_hook = nullptr;
}

void SetUniverseDestroyHook(UniverseHook hook) { g_universe_destroy_hook = hook; }

std::vector<OtUniverse*> AllUniverses() {
  CoreState& core = Core();
  std::lock_guard lock(core.mutex);
  return core.universes;
}

OtUniverse* DefaultUniverse() {
  CoreState& core = Core();
  std::lock_guard lock(core.mutex);
  if (!core.default_universe) {
    core.default_universe = NewUniverseLocked(core);
  }
  return core.default_universe;
}

OtUniverse* NewUniverseLocked(CoreState& core) {
  auto* u = new OtUniverse;
  core.universes.push_back(u);
  u->options = CreateNodeIn(u, FindEntry("options"), OtString("options"));
  return u;
}

void DestroyUniverse(OtUniverse* u) {
  if (g_universe_destroy_hook) g_universe_destroy_hook(u);
  // Finish custom nodes first, newest first, while every node still exists.
  std::vector<OtNode*> nodes;
  {
    std::lock_guard lock(u->mutex);
    for (auto& n : u->nodes) nodes.push_back(n.get());
  }
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) CallNodeFinish(*it);
  {
    CoreState& core = Core();
    std::lock_guard lock(core.mutex);
    core.universes.erase(std::remove(core.universes.begin(), core.universes.end(), u), core.universes.end());
    if (core.default_universe == u) core.default_universe = nullptr;
  }
  delete u;
}

OtUniverse* Resolve(const OtUniverse* universe) {
  return universe ? const_cast<OtUniverse*>(universe) : DefaultUniverse();
}

}  // namespace ox

OtUniverse* OxUniverse() {
  ox::CoreState& core = ox::Core();
  std::lock_guard lock(core.mutex);
  return ox::NewUniverseLocked(core);
}

void OxUniverseDestroy(OtUniverse* universe) {
  if (!universe) return;
  {
    ox::CoreState& core = ox::Core();
    std::lock_guard lock(core.mutex);
    if (std::find(core.universes.begin(), core.universes.end(), universe) == core.universes.end()) {
      ox::EmitMessage(OX_LOG_ERRORS, OX_SEVERITY_ERROR, nullptr, "OxUniverseDestroy: unknown universe");
      return;
    }
  }
  ox::DestroyUniverse(universe);
}

OtUniverse* OxUniverseDefault() { return ox::DefaultUniverse(); }

OtNode* OxUniverseGetOptions(const OtUniverse* universe) { return ox::Resolve(universe)->options; }

bool OxUniverseCacheFlush(const OtUniverse* universe, int flags) {
  // Renders of other threads may end the core (taking every universe with it) at any time:
  // the universe is looked up and marked under the core's lock, which its destruction needs
  // first. No universe means the process-wide caches; none is created for a flush.
  // Caches in use by a render cannot be emptied: a flush fails while a pass renders on the
  // universe (for the process-wide caches: on any universe).
  const bool rendering = ox::IsRenderRunningOn(universe);
  ox::CoreState& core = ox::Core();
  std::lock_guard core_lock(core.mutex);
  OtUniverse* u = universe ? const_cast<OtUniverse*>(universe) : core.default_universe;
  if (universe && std::find(core.universes.begin(), core.universes.end(), u) == core.universes.end()) {
    ox::EmitMessage(OX_LOG_ERRORS, OX_SEVERITY_ERROR, nullptr, "OxUniverseCacheFlush: unknown universe");
    return false;
  }
  core.cache_flush_calls.push_back({universe, flags});
  if (core.fail_cache_flushes > 0) {
    --core.fail_cache_flushes;
    ox::EmitMessage(OX_LOG_ERRORS, OX_SEVERITY_ERROR, nullptr, "OxUniverseCacheFlush: the caches could not be flushed");
    return false;
  }
  if (rendering) {
    ox::EmitMessage(OX_LOG_ERRORS, OX_SEVERITY_ERROR, nullptr, "OxUniverseCacheFlush: a render is in progress");
    return false;
  }
  if (u) {
    std::lock_guard lock(u->mutex);  // the core's lock before a universe's, as everywhere
    u->cache_flushes |= flags;
  }
  // The texture system forgets the files it read, so changed files are read again.
  if (flags & OX_CACHE_TEXTURES) ox::FlushTextureCache();
  return true;
}

struct OtNodeIterator {
  std::vector<OtNode*> nodes;
  size_t next = 0;
};

OtNodeIterator* OxUniverseGetNodeIterator(const OtUniverse* universe, int node_mask) {
  OtUniverse* u = ox::Resolve(universe);
  auto* it = new OtNodeIterator;
  std::lock_guard lock(u->mutex);
  for (auto& n : u->nodes)
    if (n->entry->type & node_mask) it->nodes.push_back(n.get());
  return it;
}
OtNode* OxNodeIteratorGetNext(OtNodeIterator* it) {
  return it && it->next < it->nodes.size() ? it->nodes[it->next++] : nullptr;
}
bool OxNodeIteratorFinished(const OtNodeIterator* it) { return !it || it->next >= it->nodes.size(); }
void OxNodeIteratorDestroy(OtNodeIterator* it) { delete it; }
