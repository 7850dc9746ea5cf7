// The function table the fluid plug-in installs in the host (interface version 6): a
// container's placement and bounds, its cache folder and frame, and its shading settings.
#pragma once

namespace turbulencefd {

// False when the host refuses it.
bool InstallLibrary();

}  // namespace turbulencefd
