// Core threads over std::thread.
#include <thread>

#include "core_internal.h"
#include "ox/thread.h"

namespace {
// Counts threads that were started successfully; atomic because creators may run on different
// threads.
std::atomic<int> g_threads_started{0};
thread_local bool t_core_thread = false;
}  // namespace

namespace ox {
bool OnCoreThread() { return t_core_thread; }
int CoreThreadsStarted() { return g_threads_started; }
void ResetCoreThreadCount() { g_threads_started = 0; }
}  // namespace ox

struct OtThread {
  std::thread thread;
};

OtThread* OxThreadCreate(unsigned (*entry)(void*), void* data, int /*priority*/) {
  if (!entry) return nullptr;
  try {
    auto* t = new OtThread;
    t->thread = std::thread([entry, data] {
      // Set on the new thread before the entry runs, so OnCoreThread() already answers true inside
      // it.
      t_core_thread = true;
      entry(data);
    });
    ++g_threads_started;
    return t;
  } catch (const std::system_error&) {
    return nullptr;
  }
}

void OxThreadWait(OtThread* t) {
  // A joined thread is no longer joinable, which makes a second wait return at once.
  if (t && t->thread.joinable()) t->thread.join();
}

void OxThreadClose(OtThread* t) {
  if (!t) return;
  // Destroying a std::thread that is still joinable terminates the program, so the join comes
  // first.
  OxThreadWait(t);
  delete t;
}
