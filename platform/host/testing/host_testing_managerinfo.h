// Test-only view of the host's window manager entries and input contexts. Plug-in code
// never includes this header.
#pragma once
#pragma GCC visibility push(default)
#include <string>
#include <vector>

#include "c4d_types.h"

namespace hosttest {

struct ManagerEntry {
  Int32 id = 0;
  std::string name;
  Int32 info = 0;
};
// Every declared window, by id (a later declaration of an id replaces the earlier one).
std::vector<ManagerEntry> ManagerInformation();
// Every declared input context, by id (info holds its flags).
std::vector<ManagerEntry> HostContexts();

}  // namespace hosttest
#pragma GCC visibility pop
