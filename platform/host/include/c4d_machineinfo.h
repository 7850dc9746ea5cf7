// What the host knows about the machine and the person using it.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_basecontainer.h"

// Kinds of GetMachineFeatures.
enum : Int32 { MACHINEINFO_LOCAL = 0 };
// Entries of its result.
enum : Int32 { MACHINEINFO_USERNAME = 2008 };  // String: the user's login name

// The machine information container of the kind asked for; empty for other kinds.
BaseContainer GetMachineFeatures(Int32 kind);
#pragma GCC visibility pop
