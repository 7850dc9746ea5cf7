/*
 * Links core render sessions to the render jobs that own them and uses that link to filter core
 * messages. Two callbacks are handed to the renderer session: one installs the display driver
 * node, the other goes from a message's universe to its session and job, whose log record decides
 * whether the message passes. A job without a session waits in the reserved list until Insert
 * moves it to the map or Release drops it. One non-recursive mutex guards both containers.
 */
#include "plugin/display/RenderSessionRegistry.h"

#include <algorithm>
#include <ctime>
#include <string>

#include "plugin/display/C4DDisplayDriver.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/core/RendererSession.h"

namespace {

// Constant-initialised, so it exists before any code of the library runs.
std::mutex registryMutex;

void InstallDisplayDriver(const char* coreVersion) {
  OxNodeEntryInstall(OX_NODE_DRIVER, OX_TYPE_UNDEFINED, kDisplayDriverEntryName, nullptr, &DisplayDriverNodeMethods,
                     coreVersion);
}

void PrintRenderBanner(const RenderContext& job, bool firstOfSession) {
  char time[32] = {};
  const std::time_t start = job.GetSessionStartTime();
  // ctime_r writes 26 characters including a newline and the terminator, so 32 are enough. The
  // newline is cut below to keep the banner on one line.
  if (!ctime_r(&start, time)) time[0] = '\0';
  std::string when(time);
  if (!when.empty() && when.back() == '\n') when.pop_back();
  PrintRendererBanner(" Ostrel " + job.GetRenderKindName().GetUtf8() + " started at " + when, firstOfSession);
}

// A core message about a universe: a render's own messages follow its console mask, note its
// warnings and errors and come after its banner.
bool RenderMessage(void* universe, int mask, int severity, bool firstOfSession) {
  // Held to the end: Remove needs the same mutex, so the job cannot leave the table while its
  // record is read and changed.
  std::lock_guard lock(registryMutex);
  RenderContext* job = RenderSessionRegistry::GetInstance().FindByUniverse(static_cast<const OtUniverse*>(universe));
  if (!job) return true;
  RenderLogRecord* record = job->GetSessionSettings();
  // A masked-out message leaves here, so it sets neither flag and does not bring out the banner.
  if ((static_cast<uint32_t>(mask) & record->consoleMask) == 0) return false;
  if (severity == OX_SEVERITY_WARNING) record->warningSeen = true;
  if (severity == OX_SEVERITY_ERROR) record->errorSeen = true;
  if (record->headerPending) {
    PrintRenderBanner(*job, firstOfSession);
    record->headerPending = false;
  }
  return true;
}

}  // namespace

bool RegisterDisplayWithRendererSession() {
  SetRendererSessionDisplay({&InstallDisplayDriver, &RenderMessage});
  return true;
}

RenderSessionRegistry& RenderSessionRegistry::GetInstance() {
  static RenderSessionRegistry instance;
  return instance;
}

std::mutex& RenderSessionRegistry::GetMutex() { return registryMutex; }

void RenderSessionRegistry::Insert(OtRenderSession* session, RenderContext* context) {
  if (!session || !context) return;
  std::lock_guard lock(registryMutex);
  _jobs[session] = context;
  // Done under the same lock as the insertion, so CollectGpuRenders finds the job exactly once
  // during the change.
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
