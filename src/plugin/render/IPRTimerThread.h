// Refreshes the IPR status line once per second while a render runs. The renderer hands
// itself over and clears the stop flag before each render; the end of a render (or a stop)
// sets the flag, so the thread ends within a second after its last status line.
#pragma once
#include <atomic>

#include "c4d_thread.h"

class IPRenderer;

class IPRTimerThread : public C4DThread {
public:
  IPRTimerThread() = default;
  ~IPRTimerThread() override;

  // The renderer whose status line is refreshed; clears the stop flag.
  void SetRenderer(IPRenderer* renderer);
  void RequestStop() { _stop = true; }
  bool IsStopRequested() const { return _stop; }
  void Main() override;
  const Char* GetThreadName() override { return "IPRTimerThread"; }

private:
  std::atomic<IPRenderer*> _renderer{nullptr};
  std::atomic<bool> _stop{false};
};
