// MaterialX files as the core reads their materials, into a fresh universe each time; a
// file that reads is then appended to, as the material export does.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ox/materialx.h"
#include "ox/ox.h"
#include "support/FuzzSupport.h"

namespace {

struct UniverseDeleter {
  void operator()(OtUniverse* universe) const { OxUniverseDestroy(universe); }
};

void Count(const char*, OtNode*, OtNode*, OtNode*, void* data) { ++*static_cast<int*>(data); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietConsoles();
  OxBegin();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::Scratch().Write("materials.mtlx", data, size);
  const std::unique_ptr<OtUniverse, UniverseDeleter> universe(OxUniverse());
  int materials = 0;
  if (OxMaterialxReadMaterials(universe.get(), path.c_str(), &Count, &materials) == 0)
    OxMaterialxWriteMaterial(path.c_str(), "Appended", nullptr, nullptr, nullptr);
  return 0;
}
