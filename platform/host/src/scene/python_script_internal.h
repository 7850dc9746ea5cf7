// The host's end and the scripts still running (python_script.cpp).
#pragma once

namespace host_python {

// Stops the python processes of scripts now running (their callers get their output so far)
// and refuses further scripts, as the host does when it ends.
void StopRunningScripts();
// Runs scripts again, as a host that starts.
void AllowScripts();

}  // namespace host_python
