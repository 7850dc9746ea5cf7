// Metadata files (.mtd) as the core loads them: entry and parameter blocks of typed items.
// The core keeps loaded metadata for the whole session, as it does for every file it loads.
#include <cstdint>
#include <string>

#include "ox/ox.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietConsoles();
  OxBegin();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::Scratch().Write("renderer.mtd", data, size);
  OxMetaDataLoadFile(path.c_str());
  return 0;
}
