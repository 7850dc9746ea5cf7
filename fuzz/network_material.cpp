// Shader-network materials as documents store them: the first byte picks the disk level the
// material is read at (current, or one of the older levels that read the swatch cache
// differently or upgrade the network), the rest is the stored material. A material that
// reads back is written again, and that copy must read back at the current level.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "c4d.h"
#include "c4d_hyperfile.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/entry/PluginRegistrations.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/FuzzSupport.h"

namespace {

constexpr Int32 kLevels[] = {1000167, 1000003, 1000010, 1000016, 1000050, 1000101, 1000122, 1000150};

bool ReadMaterial(const std::vector<unsigned char>& bytes, Int32 level, std::vector<unsigned char>* rewritten) {
  BaseMaterial* material = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
  if (!material) return false;
  HyperFile in(bytes);
  bool ok = material->Read(&in, level);
  if (ok && rewritten) {
    HyperFile out;
    ok = material->Write(&out);
    *rewritten = out.GetBytes();
  }
  BaseMaterial::Free(material);
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietConsoles();
  RegisterCustomDataTypesAndGuis();
  RegisterShaderGvNode();
  RegisterShaderNetworkMaterial();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const Int32 level = kLevels[data[0] % (sizeof kLevels / sizeof kLevels[0])];
  std::vector<unsigned char> rewritten;
  if (ReadMaterial(std::vector<unsigned char>(data + 1, data + size), level, &rewritten) &&
      !ReadMaterial(rewritten, 1000167, nullptr))
    std::abort();
  fuzz::ClearHostConsole();
  return 0;
}
