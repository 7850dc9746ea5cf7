// Test-only controls of the host's script list. Plug-in code never includes this header.
#pragma once
#pragma GCC visibility push(default)
#include <functional>
#include <string>

#include "c4d_string.h"
#include "c4d_types.h"

class BaseList2D;

namespace hosttest {

// Appends a script of a type id with a name to the host's script list; the list owns it.
BaseList2D* AddScript(Int32 type, const String& name);
// Frees every script of the list.
void ClearScripts();
// Runs a function in place of python3 for the script elements' MSG_SCRIPT_EXECUTE (on the
// calling thread, with the script's text); null goes back to python3.
void SetPythonRunner(std::function<void(const std::string& script)> runner);
// What the host does with scripts as it ends (PluginModules::EndAll): the python processes of
// scripts still running are stopped and no script runs until AllowScripts, as at its start.
void StopRunningScripts();
void AllowScripts();

}  // namespace hosttest
#pragma GCC visibility pop
