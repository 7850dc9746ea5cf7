#pragma once
#pragma GCC visibility push(default)

// Version of the core library, "MAJOR.MINOR.PATCH.FIX".
const char* OxGetVersionString();
#pragma GCC visibility pop
