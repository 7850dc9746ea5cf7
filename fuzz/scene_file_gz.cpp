// Compressed scene files (.osc.gz) as the core loads them: the input is the compressed
// bytes, loaded into a fresh universe each time, and the metadata lines read from the same
// file into a metadata store.
#include <cstdint>
#include <memory>
#include <string>

#include "ox/ox.h"
#include "support/FuzzSupport.h"

namespace {

struct UniverseDeleter {
  void operator()(OtUniverse* universe) const { OxUniverseDestroy(universe); }
};
struct StoreDeleter {
  void operator()(OtMetadataStore* store) const { OxMetadataStoreDestroy(store); }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietConsoles();
  OxBegin();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::Scratch().Write("scene.osc.gz", data, size);
  const std::unique_ptr<OtUniverse, UniverseDeleter> universe(OxUniverse());
  OxSceneLoad(universe.get(), path.c_str(), nullptr);
  const std::unique_ptr<OtMetadataStore, StoreDeleter> store(OxMetadataStore());
  OxMetadataStoreLoadFromOSC(store.get(), path.c_str());
  return 0;
}
