// The two function tables the particle plug-in installs in the host for other plug-ins: the
// system library (its version) and the particle library (an emitter's particles and the
// material sampling), each entry at the byte offset its users call it at.
#pragma once

namespace xparticles {

// Installs both tables; false when the host refuses one.
bool InstallLibraries();

}  // namespace xparticles
