#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "plugin/util/values/HashName.h"

namespace hash_name_test {  // this file's helpers and tests, apart from its neighbours'

TEST(HashName, IdsQuotedThroughoutTheSystem) {
  struct Case { const char* name; uint32_t id; } cases[] = {
      {"standard_surface", 314733630u},
      {"options.plugin_searchpath", 847386960u},
      {"color_manager_default", 1910278498u},
      {"C4D shaders", 1406076246u},
      {"color_manager_ocio.config", 1129994507u},
      {"color_manager_ocio.color_space_narrow", 2052376201u},
      {"color_manager_ocio.color_space_linear", 2121317991u},
      {"color_manager_ocio.color_space_linear_srgb", 568507578u},
      {"", 5381u},
  };
  for (const Case& c : cases) EXPECT_EQ(HashName(c.name), c.id) << c.name;
  EXPECT_EQ(HashName(nullptr), 5381u);
}

namespace {
// The same rule computed independently: unsigned bytes, 64-bit arithmetic reduced mod 2^32.
uint32_t UnsignedByteVariant(const char* name) {
  uint64_t h = 5381;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) h = (h * 33 + *p) & 0xffffffffu;
  const int64_t asSigned = h >= 0x80000000u ? static_cast<int64_t>(h) - 0x100000000LL : static_cast<int64_t>(h);
  return static_cast<uint32_t>(std::llabs(asSigned));
}
}  // namespace

TEST(HashName, BytesAboveAsciiCountAsNegative) {
  EXPECT_EQ(HashName("RGBA"), UnsignedByteVariant("RGBA"));
  EXPECT_NE(HashName("caf\xc3\xa9"), UnsignedByteVariant("caf\xc3\xa9"));
}

}  // namespace hash_name_test
