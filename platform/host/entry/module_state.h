// State the SDK keeps per plug-in module (inside the module, not in the host).
#pragma once
#include <string>

namespace module_state {
// The folder the host loaded this module from.
void SetFolder(const char* folder);
const std::string& Folder();
// Releases what the SDK holds for this module (at the last end call).
void Release();
}  // namespace module_state
