// Element containers as documents store them, holding the plug-in's own data values (vertex
// colour, save path, float per channel, pixel filter, array) at the levels written with them.
// A container that reads back is written again: reading that copy gives the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "c4d.h"
#include "c4d_hyperfile.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "support/FuzzSupport.h"

namespace {

// The container read back, written again; false when the bytes hold no container.
bool Rewrite(const std::vector<unsigned char>& bytes, std::vector<unsigned char>& out) {
  HyperFile in(bytes);
  BaseContainer bc;
  if (!in.ReadContainer(&bc, true)) return false;
  HyperFile again;
  if (!again.WriteContainer(bc)) return false;
  out = again.GetBytes();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietConsoles();
  RegisterCustomDataTypesAndGuis();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<unsigned char> once, twice;
  if (Rewrite(std::vector<unsigned char>(data, data + size), once)) {
    if (!Rewrite(once, twice) || twice != once) std::abort();
  }
  fuzz::ClearHostConsole();
  return 0;
}
