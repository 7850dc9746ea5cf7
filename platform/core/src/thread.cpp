// Core threads over std::thread.
#include <thread>

#include "ox/thread.h"

// Runs an entry function on a std::thread held in a heap handle, which the caller owns and must
// close.
struct OtThread {
  std::thread thread;
};

OtThread* OxThreadCreate(unsigned (*entry)(void*), void* data, int /*priority*/) {
  if (!entry) return nullptr;
  try {
    auto* t = new OtThread;
    t->thread = std::thread([entry, data] { entry(data); });
    return t;
  } catch (const std::system_error&) {
    return nullptr;
  }
}

void OxThreadWait(OtThread* t) {
  if (t && t->thread.joinable()) t->thread.join();
}

void OxThreadClose(OtThread* t) {
  if (!t) return;
  // Destroying a std::thread that is still joinable terminates the process, so the join comes
  // first.
  OxThreadWait(t);
  delete t;
}
