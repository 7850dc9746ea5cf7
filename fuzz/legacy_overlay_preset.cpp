// Legacy text-overlay preset files (".preset" text in the presets folder's "text_overlay"),
// read onto an overlay node at plug-in start.
#include <cstdint>
#include <string>

#include "ox/ox.h"
#include "plugin/imagers/LegacyTextOverlay.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietConsoles();
  OxBegin();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  OtUniverse* universe = OxUniverse();
  OtNode* overlay = OxNode(universe, OtString("imager_overlay"), OtString("Ostrel_overlay"));
  ReadLegacyOverlayPreset(std::string(reinterpret_cast<const char*>(data), size), overlay);
  OxUniverseDestroy(universe);
  return 0;
}
