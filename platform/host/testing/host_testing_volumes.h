// Test-only controls of the host stand-in's volumes. Plug-in code never includes this header.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_types.h"

namespace hosttest {
// The next `count` VDB saves fail with an error and write nothing.
void FailNextVolumeSaves(Int32 count);
// The next `count` in-memory files cannot be created (out of memory).
void FailNextInMemoryFiles(Int32 count);
// The next `count` reads of in-memory files fail.
void FailNextInMemoryFileReads(Int32 count);
}  // namespace hosttest
#pragma GCC visibility pop
