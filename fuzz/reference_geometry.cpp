// The reference pose saved in the renderer object tag's data, read back from the bytes of a
// host file stream; a record read without error is written and read again.
#include <cstdint>
#include <vector>

#include "c4d_hyperfile.h"
#include "plugin/objects/ReferenceGeometry.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietConsoles();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  HyperFile file(std::vector<unsigned char>(data, data + size));
  ReferenceGeometry record;
  if (!record.Read(&file)) return 0;
  HyperFile again;
  record.Write(&again);
  again.Rewind();
  ReferenceGeometry copy;
  copy.Read(&again);
  return 0;
}
