// Colour management of the core stand-in through real OpenColorIO configurations.
#include <array>
#include <string>
#include <thread>
#include <vector>

#include "support/CoreFixture.h"
#include "support/ScopedEnvironment.h"

namespace color_manager_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Ends in a slash, so tests append a bare file name such as "snapping.ocio" to get a full path.
const std::string kSupportConfigs = std::string(TAMRIK_SOURCE_DIR) + "/tests/support/ocio/";

// Asks for the count again before every step, so n names cost n + 1 count queries and n name
// queries. A null family lists the spaces of all families.
std::vector<std::string> Spaces(const OtNode* node, OtString family) {
  std::vector<std::string> names;
  for (unsigned i = 0; i < OxColorManagerGetNumColorSpaces(node, family); ++i)
    names.push_back(OxColorManagerGetColorSpaceNameByIndex(node, i, family).str());
  return names;
}

// Walks the list the way Spaces does. The query-counting test depends on this exact pattern of
// calls, so caching the count here would break its expected number.
std::vector<std::string> Families(const OtNode* node) {
  std::vector<std::string> names;
  for (unsigned i = 0; i < OxColorManagerGetNumFamilies(node); ++i)
    names.push_back(OxColorManagerGetFamilyNameByIndex(node, i).str());
  return names;
}

// The stride is in bytes: four 4-byte floats make 16 for RGBA, and three make 12 for any other
// type. The component type keeps the struct's default, which the conversions below use with float
// data.
OtPixelLayout Layout(uint8_t pixelType) {
  OtPixelLayout layout;
  layout.pixel_type = pixelType;
  layout.pixel_stride = pixelType == OX_TYPE_RGBA ? 16 : 12;
  return layout;
}

// Both corners are inclusive, so equal minimum and maximum still cover one pixel.
constexpr OtBBox2 kOnePixel{0, 0, 0, 0};

class CoreColorManagerTest : public CoreTest {
 protected:
  // Sets "config" even when the string is empty, which is how a test asks for the environment's
  // configuration. All nodes made here share the name "cm", so keep the returned pointer instead
  // of looking one up by name.
  OtNode* OcioNode(const std::string& config) {
    OtNode* node = OxNode(universe_, "color_manager_ocio", "cm", nullptr);
    OxNodeSetStr(node, "config", config.c_str());
    return node;
  }
};

TEST_F(CoreColorManagerTest, ShippedConfigurationAnswersForANullNode) {
  // Comparing whole vectors fixes the order as well as the names.
  EXPECT_EQ(Families(nullptr), (std::vector<std::string>{"Display", "Linear", "ACES", "Texture", "Utility"}));
  EXPECT_EQ(Spaces(nullptr, OtString()),
            (std::vector<std::string>{"sRGB - Display", "scene-linear Rec.709-sRGB", "ACEScg", "sRGB", "Raw"}));
  // An empty family string means the same as a null one: no filter.
  EXPECT_EQ(Spaces(nullptr, ""), Spaces(nullptr, OtString()));
  EXPECT_EQ(Spaces(nullptr, "ACES"), (std::vector<std::string>{"ACEScg"}));
  // Display views are listed only under this special family; the unfiltered list above does not
  // contain them.
  EXPECT_EQ(Spaces(nullptr, OX_COLOR_FAMILY_VIEWS),
            (std::vector<std::string>{"ACES 1.0 SDR-video (sRGB)", "Un-tone-mapped (sRGB)"}));
  EXPECT_TRUE(Spaces(nullptr, "No such family").empty());
  // An index past the end gives a null string, not an error, as the error count at the end
  // confirms.
  EXPECT_TRUE(OxColorManagerGetFamilyNameByIndex(nullptr, 99).IsNull());
  OtString narrow, linear;
  OxColorManagerGetDefaults(nullptr, narrow, linear);
  EXPECT_EQ(narrow.str(), "sRGB");
  EXPECT_EQ(linear.str(), "scene-linear Rec.709-sRGB");
  // Entries without "config" read the shipped file too.
  OtNode* builtin = OxNode(universe_, "color_manager_builtin", "b", nullptr);
  EXPECT_EQ(Spaces(builtin, OtString()), Spaces(nullptr, OtString()));
  EXPECT_EQ(Errors(), 0);
}

TEST_F(CoreColorManagerTest, ConvertsIntoAndOutOfTheWorkingSpace) {
  std::array<float, 3> rgb{0.5f, 0.5f, 1.0f};
  // The first flag is the direction: false converts from the named space into the working space,
  // true converts back out. The pixels are changed in place.
  ASSERT_TRUE(OxColorManagerTransform(nullptr, "sRGB", false, false, kOnePixel, rgb.data(), Layout(OX_TYPE_RGB),
                                      nullptr, nullptr));
  // The sRGB curve gives ((0.5 + 0.055) / 1.055)^2.4, about 0.2140, while 1.0 maps to itself.
  EXPECT_NEAR(rgb[0], 0.2140, 1e-4);
  EXPECT_NEAR(rgb[2], 1.0, 1e-5);
  // Starts from the linear values the first call left in the buffer, so getting 0.5 back proves
  // the two directions are inverses.
  ASSERT_TRUE(OxColorManagerTransform(nullptr, "sRGB", true, false, kOnePixel, rgb.data(), Layout(OX_TYPE_RGB),
                                      nullptr, nullptr));
  EXPECT_NEAR(rgb[0], 0.5, 1e-5);

  // A line of RGBA pixels with their alpha, and a display view both ways.
  std::array<float, 8> line{0.18f, 0.18f, 0.18f, 0.25f, 0.5f, 0.5f, 0.5f, 0.75f};
  // Inclusive again: x from 0 to 1 is two pixels, or eight floats of RGBA.
  const OtBBox2 twoPixels{0, 0, 1, 0};
  ASSERT_TRUE(OxColorManagerTransform(nullptr, "ACES 1.0 SDR-video (sRGB)", true, false, twoPixels, line.data(),
                                      Layout(OX_TYPE_RGBA), nullptr, nullptr));
  EXPECT_GT(line[0], 0.3f);
  // Alpha is compared exactly because it has to pass through untouched, not merely survive a round
  // trip.
  EXPECT_EQ(line[3], 0.25f);
  EXPECT_EQ(line[7], 0.75f);
  ASSERT_TRUE(OxColorManagerTransform(nullptr, "ACES 1.0 SDR-video (sRGB)", false, false, twoPixels, line.data(),
                                      Layout(OX_TYPE_RGBA), nullptr, nullptr));
  // The tolerance is wider than for plain sRGB, as the way back has to invert a tone-mapping view.
  EXPECT_NEAR(line[0], 0.18, 1e-3);
  EXPECT_NEAR(line[4], 0.5, 1e-3);

  // Raw data is never converted.
  std::array<float, 3> data{0.5f, 0.25f, 2.0f};
  // The 2.0 shows that values above one are not clamped either.
  ASSERT_TRUE(OxColorManagerTransform(nullptr, "Raw", false, false, kOnePixel, data.data(), Layout(OX_TYPE_RGB),
                                      nullptr, nullptr));
  EXPECT_EQ(data, (std::array<float, 3>{0.5f, 0.25f, 2.0f}));
  EXPECT_EQ(Errors(), 0);
}

TEST_F(CoreColorManagerTest, NodeChoosesConfigurationAndWorkingSpace) {
  OtNode* node = OcioNode(kSupportConfigs + "snapping.ocio");
  EXPECT_EQ(Families(node), (std::vector<std::string>{"gains"}));
  OtString narrow, linear;
  OxColorManagerGetDefaults(node, narrow, linear);
  EXPECT_EQ(narrow.str(), "uneven");
  EXPECT_EQ(linear.str(), "linear");
  std::array<float, 3> rgb{1.0f, 0.5f, 1.0f};
  ASSERT_TRUE(OxColorManagerTransform(node, "uneven", false, false, kOnePixel, rgb.data(), Layout(OX_TYPE_RGB),
                                      nullptr, nullptr));
  // The space scales each channel by its own gain: 0.5 x 0.8 gives the 0.4 in green. Red and blue
  // move by only 0.00005 and 0.0002, so EXPECT_FLOAT_EQ, which allows a few units in the last
  // place, would expose a conversion that rounds them to 1.
  EXPECT_FLOAT_EQ(rgb[0], 0.99995f);
  EXPECT_FLOAT_EQ(rgb[1], 0.4f);
  EXPECT_FLOAT_EQ(rgb[2], 1.0002f);

  // The node's own spaces replace the roles, and its linear space is the working space.
  OxNodeSetStr(node, "color_space_narrow", "half");
  // The parameters change on a node that has already answered queries, so the next calls must see
  // the new values and not results kept from before.
  OxNodeSetStr(node, "color_space_linear", "half");
  OxColorManagerGetDefaults(node, narrow, linear);
  EXPECT_EQ(narrow.str(), "half");
  EXPECT_EQ(linear.str(), "half");
  // With "half" as both source and working space, the conversion has to be an identity.
  std::array<float, 3> same{0.3f, 0.3f, 0.3f};
  ASSERT_TRUE(OxColorManagerTransform(node, "half", false, false, kOnePixel, same.data(), Layout(OX_TYPE_RGB),
                                      nullptr, nullptr));
  EXPECT_FLOAT_EQ(same[0], 0.3f);
}

TEST_F(CoreColorManagerTest, EmptyConfigFollowsTheEnvironmentUnlessIgnored) {
  // Has to stay in scope for the whole test, since the later queries are also meant to run with
  // OCIO set.
  const ScopedEnvironment ocio("OCIO", (kSupportConfigs + "families.ocio").c_str());
  OtNode* node = OcioNode("");
  EXPECT_EQ(Families(node), (std::vector<std::string>{"ACES", "utility", "Output"}));
  OxNodeSetBool(node, "ignore_environment_variable", true);
  // With the variable ignored, an empty config falls back to the shipped configuration, the one a
  // null node reads.
  EXPECT_EQ(Families(node), Families(nullptr));
  // The environment never reaches a null node or an entry without "config".
  EXPECT_EQ(Families(nullptr).front(), "Display");
}

TEST_F(CoreColorManagerTest, FailuresLeaveThePixelsAlone) {
  const std::array<float, 4> original{0.5f, 0.5f, 0.5f, 1.0f};
  struct Case {
    const char* what;
    std::string config;
    const char* space;
    OtPixelLayout layout;
  };
  // Each bad layout differs from a valid one in a single field, so only that field can cause the
  // refusal.
  OtPixelLayout bytes = Layout(OX_TYPE_RGB);
  bytes.component_type = OX_TYPE_BYTE;
  OtPixelLayout grey = Layout(OX_TYPE_RGB);
  grey.pixel_type = OX_TYPE_FLOAT;
  OtPixelLayout tight = Layout(OX_TYPE_RGBA);
  // Four floats need 16 bytes; at a stride of 12, neighbouring pixels would overlap.
  tight.pixel_stride = 12;
  const std::vector<Case> cases = {
      {"unknown space", "", "No such space", Layout(OX_TYPE_RGB)},
      {"unreadable configuration", kSupportConfigs + "missing.ocio", "sRGB", Layout(OX_TYPE_RGB)},
      {"byte components", "", "sRGB", bytes},
      {"single channel", "", "sRGB", grey},
      {"stride below the pixel size", "", "sRGB", tight},
      {"no space", "", "", Layout(OX_TYPE_RGB)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases without a configuration use the shipped one through a null node, so there the space or
    // the layout is at fault.
    OtNode* node = c.config.empty() ? nullptr : OcioNode(c.config);
    // Errors add up over the cases, so each one is measured against the count just before its own
    // call.
    const int errorsBefore = Errors();
    // Four floats are enough for the RGBA case too, and a fresh copy keeps one case from affecting
    // the next.
    std::array<float, 4> pixel = original;
    EXPECT_FALSE(OxColorManagerTransform(node, c.space, false, false, kOnePixel, pixel.data(), c.layout, nullptr,
                                         nullptr));
    EXPECT_EQ(pixel, original);
    EXPECT_GE(Errors(), errorsBefore + 1);
  }
  OtNode* missing = OcioNode(kSupportConfigs + "missing.ocio");
  EXPECT_EQ(OxColorManagerGetNumFamilies(missing), 0u);
  EXPECT_EQ(OxColorManagerGetNumColorSpaces(missing, OtString()), 0u);
  // Starting from non-null strings proves that the failed call clears both outputs instead of
  // leaving them as they were.
  OtString narrow = "x", linear = "y";
  OxColorManagerGetDefaults(missing, narrow, linear);
  EXPECT_TRUE(narrow.IsNull());
  EXPECT_TRUE(linear.IsNull());
}

TEST_F(CoreColorManagerTest, ListQueriesAreCountedAndResetForgetsConfigurations) {
  // The exact numbers below only hold if the count starts at zero for this test.
  EXPECT_EQ(OxTestingColorManagerListQueries(), 0);
  Families(nullptr);  // the count before each of the five names and after the last
  // Six count queries and five name queries make 11.
  EXPECT_EQ(OxTestingColorManagerListQueries(), 1 + 5 * 2);
  OxTestingReset();
  EXPECT_EQ(OxTestingColorManagerListQueries(), 0);
}

TEST_F(CoreColorManagerTest, ConvertsOnSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  // One slot per thread, so the threads share no result and need no lock.
  std::array<std::array<float, 3>, 4> results{};
  for (size_t t = 0; t < results.size(); ++t)
    threads.emplace_back([&results, t] {
      for (int i = 0; i < 50; ++i) {
        std::array<float, 3> rgb{0.5f, 0.5f, 0.5f};
        // Odd threads convert sRGB and even ones ACEScg, so two different conversions run side by
        // side. The returned flag is not checked here; failures show up in the values and the
        // error count.
        OxColorManagerTransform(nullptr, t % 2 ? "sRGB" : "ACEScg", false, false, kOnePixel, rgb.data(),
                                Layout(OX_TYPE_RGB), nullptr, nullptr);
        results[t] = rgb;
      }
    });
  // The results may only be read once every thread has been joined.
  for (std::thread& thread : threads) thread.join();
  EXPECT_NEAR(results[1][0], 0.2140, 1e-4);
  // Threads 0 and 2 do the same ACEScg conversion, so their results must match exactly.
  EXPECT_EQ(results[0], results[2]);
  EXPECT_EQ(Errors(), 0);
}

}  // namespace

}  // namespace color_manager_test
