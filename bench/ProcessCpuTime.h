// The CPU time of the whole process, every thread's, in seconds. A figure whose work runs on
// worker threads is timed in it, and so is its baseline: on a machine other programs load, the
// time a thread waits for a core is no one's work, and wall times would charge it to the side
// that has more threads to wait for.
#pragma once
#include <time.h>

inline double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
