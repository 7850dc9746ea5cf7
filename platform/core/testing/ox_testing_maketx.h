#pragma once
// Test controls of the core's make-tx.
#pragma GCC visibility push(default)
#include <string>
#include <vector>

// Number of workers (0: one per processor core, the default).
void OxTestingSetMakeTxWorkers(unsigned count);
// While held, a worker that takes a job waits before it starts the tool; releasing lets every
// waiting worker go on.
void OxTestingHoldMakeTx(bool hold);
// How many runs are waiting at the hold.
unsigned OxTestingHeldMakeTxRuns();
// Waits until at least count runs wait at the hold; false when the time ran out first.
bool OxTestingWaitHeldMakeTxRuns(unsigned count, unsigned timeoutMs = 60000);

struct OxTestingMakeTxRun {
  std::string source;
  std::string options;
  std::vector<std::string> arguments;  // the tool's argument vector (program name first)
};
// Every tool started since the last reset of this record, in start order.
std::vector<OxTestingMakeTxRun> OxTestingMakeTxRuns();
void OxTestingClearMakeTxRuns();
#pragma GCC visibility pop
