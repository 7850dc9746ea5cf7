/*
 * Alternates main-loop steps with bounded waits for running work, testing for idleness after both.
 */
#include "MainLoop.h"

#include <algorithm>

#include "c4d.h"
#include "hostapp/host.h"

bool TurnMainLoopUntilIdle(std::uint64_t mark, std::chrono::steady_clock::time_point deadline) {
  do {
    hostapp::RunMainLoopStep();
    // Rounded up, so 0.3 ms left still waits 1 ms.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    // The one-day cap keeps the cast within Int32.
    if (left <= 0 || !hostapp::FinishRunningWork(mark, static_cast<Int32>(std::min<long long>(left, 86400000)))) return false;
  } while (!hostapp::MainLoopIdle());
  return true;
}
