/*
 * Keeps track of the running render jobs: a map from render session to context, and a list of
 * contexts reserved before their session is registered. Insert moves a context from the list to
 * the map. Insert, Release and Remove lock the mutex themselves, while ReserveLocked,
 * FindByUniverse and CollectGpuRenders expect the caller to hold it through GetMutex. The mutex is
 * not recursive, so a caller holding it must not call the first group.
 */
#include "plugin/render/RenderSessionRegistry.h"

#include <algorithm>

#include "plugin/render/RenderContext.h"

namespace {

// Constant-initialised, so it exists before any code of the library runs.
std::mutex registryMutex;

}  // namespace

RenderSessionRegistry& RenderSessionRegistry::GetInstance() {
  static RenderSessionRegistry instance;
  return instance;
}

std::mutex& RenderSessionRegistry::GetMutex() { return registryMutex; }

void RenderSessionRegistry::Insert(OtRenderSession* session, RenderContext* context) {
  if (!session || !context) return;
  std::lock_guard lock(registryMutex);
  _jobs[session] = context;
  // Dropping the reservation under the same lock keeps CollectGpuRenders from listing the job
  // twice.
  std::erase(_reserved, context);
}

void RenderSessionRegistry::ReserveLocked(RenderContext* context) {
  if (context && std::find(_reserved.begin(), _reserved.end(), context) == _reserved.end()) _reserved.push_back(context);
}

void RenderSessionRegistry::Release(RenderContext* context) {
  std::lock_guard lock(registryMutex);
  std::erase(_reserved, context);
}

void RenderSessionRegistry::Remove(OtRenderSession* session) {
  if (!session) return;
  std::lock_guard lock(registryMutex);
  _jobs.erase(session);
}

RenderContext* RenderSessionRegistry::FindByUniverse(const OtUniverse* universe) const {
  if (!universe) return nullptr;
  const OtRenderSession* session = OxUniverseGetRenderSession(universe);
  if (!session) return nullptr;
  const auto it = _jobs.find(session);
  return it == _jobs.end() ? nullptr : it->second;
}

void RenderSessionRegistry::CollectGpuRenders(std::vector<RenderContext*>& out) const {
  for (const auto& [session, context] : _jobs)
    if (context && context->IsGpuRender()) out.push_back(context);
  for (RenderContext* context : _reserved)
    if (context->IsGpuRender()) out.push_back(context);
}
