#include "plugin/render/IPRTimerThread.h"

#include "plugin/render/IPRenderer.h"

namespace {
constexpr Int32 kRefreshMs = 1000;
// The wait is cut into slices so that a stop ends the thread without waiting a whole second.
constexpr Int32 kSliceMs = 20;
}  // namespace

IPRTimerThread::~IPRTimerThread() {
  RequestStop();
  End(true);
}

void IPRTimerThread::SetRenderer(IPRenderer* renderer) {
  _renderer = renderer;
  _stop = false;
}

void IPRTimerThread::Main() {
  while (!_stop && !TestBreak()) {
    if (IPRenderer* renderer = _renderer) renderer->UpdateStatusLine(false);
    for (Int32 waited = 0; waited < kRefreshMs && !_stop && !TestBreak(); waited += kSliceMs) GeSleep(kSliceMs);
  }
}
