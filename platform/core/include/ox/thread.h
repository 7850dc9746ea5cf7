#pragma once
// Core threads.
#pragma GCC visibility push(default)
#include "ox/types.h"

constexpr int OX_PRIORITY_LOW = 0;
constexpr int OX_PRIORITY_NORMAL = 1;
constexpr int OX_PRIORITY_HIGH = 2;

// Runs `entry(data)` on a new thread; null when no thread can be made.
OtThread* OxThreadCreate(unsigned (*entry)(void*), void* data, int priority);
// Waits for the thread to end.
void OxThreadWait(OtThread* thread);
// Releases the handle (waits first when the thread was not waited for).
void OxThreadClose(OtThread* thread);
#pragma GCC visibility pop
