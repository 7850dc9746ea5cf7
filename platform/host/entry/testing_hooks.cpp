// Test control of the module-local SDK state, for tests that link a plug-in's code directly.
#include <string>

#include "module_state.h"

namespace hosttest {
void SetModuleFolder(const std::string& folder) { module_state::SetFolder(folder.c_str()); }
}  // namespace hosttest
