// The host program's wait for the main loop to come to rest, as its event loop runs between a
// user's actions.
#pragma once
#include <chrono>
#include <cstdint>

// Turns the host's main loop (hostapp::RunMainLoopStep) and lets the work it starts end (the
// jobs queued for the main thread, the threads started since the mark: hostapp::FinishRunningWork)
// until the loop is idle: every EventAdd answered, every event delivered, and what the managers
// do in the loop's idle time (the material manager's swatches) done. False when it is still
// busy at the deadline.
bool TurnMainLoopUntilIdle(std::uint64_t mark, std::chrono::steady_clock::time_point deadline);
