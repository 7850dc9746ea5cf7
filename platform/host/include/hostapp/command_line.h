// What the plug-ins answered when the host handed them its command line: a plug-in that ran
// a job of its own from the arguments (an export, a bake) answers C4DPL_COMMANDLINEARGS with
// true, and the command line is then that job's, not a render of the host's. Services of the
// host program; plug-ins never include this header.
#pragma once
#pragma GCC visibility push(default)

namespace hostapp {

// True when a plug-in answered the last start's C4DPL_COMMANDLINEARGS with true.
bool CommandLineTakenByPlugin();

}  // namespace hostapp
#pragma GCC visibility pop
