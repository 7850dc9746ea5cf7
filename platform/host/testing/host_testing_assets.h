// Test-only controls of the host stand-in's asset framework. Plug-in code never includes this
// header.
#pragma once
#pragma GCC visibility push(default)

namespace hosttest {

// Makes WaitForDatabaseLoading fail (true) or succeed again (false).
void FailAssetDatabaseLoading(bool fail);

}  // namespace hosttest
#pragma GCC visibility pop
