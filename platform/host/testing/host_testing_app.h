// Test-only controls of the host stand-in's application services, bitmaps and threads.
// Plug-in code never includes this header.
#pragma once
#include <string>
#include <vector>

#include "c4d_types.h"

namespace hosttest {

// Console lines written so far (`ApplicationOutput`, `GePrint`), oldest first.
std::vector<std::string> ConsoleLines();
void ClearConsole();

// Version number and process kind the host reports.
void SetVersion(Int32 version);
void SetVersionType(Int32 type);

}  // namespace hosttest
