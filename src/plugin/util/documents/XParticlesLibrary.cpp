/*
 * Asks the host for the X-Particles function table and parses the leading digits of its version
 * string; a missing library, function or string yields 0.
 */
#include "plugin/util/documents/XParticlesLibrary.h"

#include <cstdlib>

Int32 XParticlesMajorVersion() {
  C4DLibrary* cache = nullptr;
  constexpr Int offset = static_cast<Int>(sizeof(XParticlesLibrary));
  auto* library = reinterpret_cast<XParticlesLibrary*>(CheckLib(kXParticlesLibraryId, offset, &cache));
  const char* version = library && library->GetVersion ? library->GetVersion() : nullptr;
  return version ? static_cast<Int32>(std::strtol(version, nullptr, 10)) : 0;
}
