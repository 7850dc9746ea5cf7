#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "plugin/util/ids/HashName.h"
#include "plugin/util/ids/RetiredRendererIds.h"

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

// NameId gives the Int32 ids the tables declare at compile time; the parameter form hashes
// "<entry>.<parameter>" without building the text.
TEST(HashName, NameIdsAgreeWithTheHashOfTheirText) {
  static_assert(NameId("standard_surface") == 314733630);
  static_assert(NameId("options", "plugin_searchpath") == 847386960);
  struct Case { const char* entry; const char* parameter; } cases[] = {
      {"image", "filename"}, {"color_manager_ocio", "color_space_linear_srgb"}, {"caf\xc3\xa9", "\xc3\xa9t\xc3\xa9"}, {"", ""}};
  for (const Case& c : cases) {
    const std::string joined = std::string(c.entry) + "." + c.parameter;
    EXPECT_EQ(static_cast<uint32_t>(NameId(c.entry, c.parameter)), HashName(joined.c_str())) << joined;
    EXPECT_EQ(static_cast<uint32_t>(NameId(c.entry)), HashName(c.entry)) << c.entry;
  }
}

// The old layer shaders' switches "layer<n>on": the hash of the text, which steps by 1089 from
// layer 1 to layer 8 as files of those levels hold them.
TEST(HashName, OldLayerSwitchesAreTheHashesOfTheirNames) {
  static_assert(RetiredIds::OldLayerEnable("layer", 1) == 1838772901);
  static_assert(RetiredIds::OldLayerEnable("layer_color", 1) == 907864455);
  for (const char* entry : {"layer", "layer_color"})
    for (int n = 1; n <= 8; ++n) {
      const std::string name = std::string(entry) + ".layer" + std::to_string(n) + "on";
      EXPECT_EQ(static_cast<uint32_t>(RetiredIds::OldLayerEnable(entry, n)), HashName(name.c_str())) << name;
      EXPECT_EQ(RetiredIds::OldLayerEnable(entry, n), RetiredIds::OldLayerEnable(entry, 1) - (n - 1) * 1089) << name;
    }
}

}  // namespace hash_name_test
