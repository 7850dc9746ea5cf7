#include "plugin/render/RenderSessionRegistry.h"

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
}
