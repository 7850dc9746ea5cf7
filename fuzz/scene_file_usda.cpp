// USD text scene files (.usda) as the core loads them, into a fresh universe each time, and the
// metadata lines read from the same file into a metadata store.
#include <cstddef>
#include <cstdint>

#include "ox/ox.h"
#include "support/FuzzSupport.h"
#include "support/SceneFileInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietConsoles();
  OxBegin();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::LoadSceneFileInput("scene.usda", data, size);
  return 0;
}
