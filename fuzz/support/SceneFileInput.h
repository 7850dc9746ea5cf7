// Shared by the scene-file targets: the input written under the given file name (its
// extension chooses plain or compressed reading), loaded into a fresh universe whole and once
// more with the options and operators only (references to the rest dropped), and the
// metadata lines of the same file read into a metadata store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ox/ox.h"
#include "support/FuzzSupport.h"

namespace fuzz {

inline void LoadSceneFileInput(const std::string& fileName, const std::uint8_t* data, std::size_t size) {
  struct UniverseDeleter {
    void operator()(OtUniverse* universe) const { OxUniverseDestroy(universe); }
  };
  struct StoreDeleter {
    void operator()(OtMetadataStore* store) const { OxMetadataStoreDestroy(store); }
  };
  const std::string path = Scratch().Write(fileName, data, size);
  const std::unique_ptr<OtUniverse, UniverseDeleter> universe(OxUniverse());
  OxSceneLoad(universe.get(), path.c_str(), nullptr);
  const std::unique_ptr<OtUniverse, UniverseDeleter> masked(OxUniverse());
  OtParamValueMap* params = OxParamValueMap();
  OxParamValueMapSetInt(params, "mask", OX_NODE_OPTIONS | OX_NODE_OPERATOR);
  OxSceneLoad(masked.get(), path.c_str(), params);
  OxParamValueMapDestroy(params);
  const std::unique_ptr<OtMetadataStore, StoreDeleter> store(OxMetadataStore());
  OxMetadataStoreLoadFromOSC(store.get(), path.c_str());
}

}  // namespace fuzz
