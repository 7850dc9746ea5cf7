// Test-only controls of the host's resource folders: a test that registers a folder (through
// GeResource::Init or RegisterResourceFolder) forgets it again. Plug-in code never includes
// this header.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_string.h"

namespace hosttest {

// Description resources are no longer looked up in the folder (the "res" folder given).
void ForgetResourceFolder(const Filename& resourceFolder);

}  // namespace hosttest
#pragma GCC visibility pop
