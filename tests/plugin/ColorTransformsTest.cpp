// Conversions of the colour manager: the transform life cycle, roles and names, pixel arrays
// and bitmaps through the core.
#include <array>
#include <string>
#include <vector>

#include "ColorManagerFixture.h"

namespace {

// A manager whose role names are chosen by the test.
class RoleManager : public OstrelColorManager {
public:
  // Tests overwrite these strings directly. The getters return references to them, so the manager
  // gets the new text the next time it asks.
  std::string linear = kSceneLinearRec709;
  std::string display = "ACES 1.0 SDR-video (sRGB)";
  const std::string& GetLinearSpace() override { return linear; }
  const std::string& GetDisplayView() override { return display; }
};

// Runs each test inside a renderer session and adds helpers that move 32-bit float pixels into and
// out of bitmaps. Tests that convert through the core open and close the transforms themselves,
// because the number of open pairs is part of what is tested.
class ColorTransformsTest : public ColorManagerTest {
protected:
  void SetUp() override {
    ColorManagerTest::SetUp();
    BeginRendererSession(0, true, true, nullptr);
  }
  // Reverse order of SetUp: the session ends before the base fixture is taken down.
  void TearDown() override {
    EndRendererSession();
    ColorManagerTest::TearDown();
  }

  // Writes the same line into every row, so firstLine must hold width times channels floats. The
  // caller owns the bitmap and releases it with MultipassBitmap::Free.
  MultipassBitmap* Bitmap(COLORMODE mode, const std::vector<Float32>& firstLine, Int32 width, Int32 height) {
    MultipassBitmap* bitmap = MultipassBitmap::Alloc(width, height, mode);
    for (Int32 y = 0; y < height; ++y) bitmap->SetLine(0, y, width, firstLine.data(), 32, false);
    return bitmap;
  }
  // Returns one row interleaved: a bitmap 2 pixels wide with 3 channels gives 6 floats, and index
  // 3 is the first channel of the second pixel.
  std::vector<Float32> Line(MultipassBitmap* bitmap, Int32 y) {
    std::vector<Float32> line(static_cast<std::size_t>(bitmap->GetInfo(MultipassBitmap::INFO_WIDTH)) *
                              bitmap->GetInfo(MultipassBitmap::INFO_CHANNELS));
    bitmap->GetLine(0, y, bitmap->GetInfo(MultipassBitmap::INFO_WIDTH), line.data(), 32, false);
    return line;
  }
};

TEST_F(ColorTransformsTest, UniverseLivesFromTheFirstBeginToTheLastEnd) {
  // Counts are compared with this starting value, as other universes may already exist in the
  // process.
  const int universes = OxTestingUniverseCount();
  manager.BeginTransforms();
  manager.BeginTransforms();
  EXPECT_EQ(OxTestingUniverseCount(), universes + 1);
  manager.EndTransforms();
  EXPECT_EQ(OxTestingUniverseCount(), universes + 1);
  manager.EndTransforms();
  EXPECT_EQ(OxTestingUniverseCount(), universes);

  // A stray end is refused and reported; the next pair works as before.
  hosttest::ClearConsole();
  // The count must stay at 0 here. If it fell to -1, the next begin would only bring it back to 0
  // and make no universe.
  manager.EndTransforms();
  ASSERT_EQ(hosttest::ConsoleLines().size(), 1u);
  EXPECT_NE(hosttest::ConsoleLines()[0].find("EndTransforms without a matching BeginTransforms"), std::string::npos);
  manager.BeginTransforms();
  EXPECT_EQ(OxTestingUniverseCount(), universes + 1);
  manager.EndTransforms();
  EXPECT_EQ(OxTestingUniverseCount(), universes);
}

TEST_F(ColorTransformsTest, ModeAndFlagAreReadWhenTheUniverseIsMade) {
  BaseContainer* documentSettings = doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
  documentSettings->SetInt32(kDocumentLinearWorkflowId, 1);
  manager.BeginTransforms();
  EXPECT_EQ(manager.GetProfileConversionMode(), 0);
  EXPECT_EQ(manager.GetHostOcioFlag(), 1);
  // Later changes are seen by the next universe only.
  documentSettings->SetInt32(kDocumentLinearWorkflowId, 0);
  // A nested begin keeps the existing universe, so the mode stays 0 although the linear workflow
  // is now off.
  manager.BeginTransforms();
  EXPECT_EQ(manager.GetProfileConversionMode(), 0);
  manager.EndTransforms();
  // Closes the outer pair. Only now can the next begin make a new universe and read the settings
  // again; with linear workflow still off and colour mode 0 it reports mode 2.
  manager.EndTransforms();
  DocumentColorSettings().SetInt32(kDocumentColorModeId, 0);
  manager.BeginTransforms();
  EXPECT_EQ(manager.GetProfileConversionMode(), 2);
  manager.EndTransforms();
  DocumentColorSettings().SetInt32(kDocumentColorModeId, 1);
  manager.BeginTransforms();
  EXPECT_EQ(manager.GetHostOcioFlag(), 0);
  EXPECT_EQ(manager.GetProfileConversionMode(), 0);  // host OCIO works linearly
  manager.EndTransforms();
}

// The flag gives the direction: true converts into the linear space, false back out of it. The
// sRGB curve takes 0.5 to ((0.5 + 0.055) / 1.055)^2.4, about 0.2140, and the way back returns 0.5.
TEST_F(ColorTransformsTest, SingleColoursByRoleAndName) {
  manager.BeginTransforms();
  const OtRGB grey{0.5f, 0.5f, 0.5f};
  EXPECT_EQ(manager.ConvertRGB(grey, kRoleNone, true), grey);
  const OtRGB linear = manager.ConvertRGB(grey, kRoleNarrow, true);
  EXPECT_NEAR(linear.r, 0.2140, 1e-4);
  const OtRGB back = manager.TransformRGB(linear, "sRGB", false);
  EXPECT_NEAR(back.g, 0.5, 1e-5);
  EXPECT_EQ(manager.ConvertRGB(grey, 7, true), grey);  // any other role: the linear space
  EXPECT_EQ(manager.TransformRGB(grey, "", true), grey);

  const Vector precise(0.1, 0.2, 0.3);
  // Exact equality matters: without a role the colour is handed back at full precision, not
  // rounded to 32 bits.
  EXPECT_EQ(manager.ConvertColor(precise, kRoleNone, true), precise);
  const ColorA withAlpha(0.5, 0.5, 0.5, 0.3);
  const ColorA converted = manager.ConvertColorA(withAlpha, kRoleNarrow, true);
  EXPECT_NEAR(converted.x, 0.2140, 1e-4);
  // Alpha bypasses the conversion and keeps its full precision; a trip through Float32 would
  // already change 0.3.
  EXPECT_EQ(converted.w, 0.3);
  const Vector named = manager.ConvertVectorNamed(Vector(0.5, 0.5, 0.5), "sRGB", true);
  EXPECT_NEAR(named.z, 0.2140, 1e-4);
  manager.EndTransforms();
}

TEST_F(ColorTransformsTest, EmptyRoleNamesStillRoundToFloat) {
  RoleManager roles;
  roles.display.clear();
  const Vector precise(0.1, 0.2, 0.3);
  // Unlike kRoleNone, this path passes through 32-bit floats even when nothing is converted: 0.1
  // comes back as about 0.1000000015.
  const Vector rounded = roles.ConvertColor(precise, kRoleDisplayView, true);
  EXPECT_EQ(rounded.x, static_cast<Float>(static_cast<Float32>(0.1)));
  EXPECT_NE(rounded.x, 0.1);
  EXPECT_EQ(roles.ConvertColorNamed(precise, "", true), rounded);
}

TEST_F(ColorTransformsTest, PixelArraysSkipTheLinearSpaceAndEmptyNames) {
  RoleManager roles;
  roles.linear = "sRGB";  // the core would convert sRGB; the manager must not ask it
  roles.BeginTransforms();
  std::array<OtRGB, 2> pixels{OtRGB{0.5f, 0.2f, 0.1f}, OtRGB{0.1f, 0.2f, 0.5f}};
  const auto original = pixels;
  // Skipped because the name equals the manager's linear space. Had the core been asked, 0.5 would
  // have become about 0.2140.
  roles.ConvertImageNamed(pixels.data(), 2, "sRGB", true);
  roles.ConvertImageNamed(pixels.data(), 2, "", true);
  // A null array is ignored even with a count of 2.
  roles.ConvertImageNamed(nullptr, 2, "ACEScg", true);
  roles.ConvertImage(pixels.data(), 2, kRoleNone, true);
  EXPECT_EQ(pixels, original);
  roles.ConvertImage(pixels.data(), 2, kRoleRendering, false);  // rendering space: the working space itself
  EXPECT_NEAR(pixels[0].r, 0.5, 1e-6);
  // ACEScg has wider primaries than the working space, so the same saturated colour needs a larger
  // number there. The count is in pixels, not floats: the check on the second pixel shows that
  // both were converted.
  roles.ConvertImageNamed(pixels.data(), 2, "ACEScg", true);
  EXPECT_GT(pixels[0].r, 0.6f);
  EXPECT_GT(pixels[1].b, 0.5f);
  roles.EndTransforms();
}

TEST_F(ColorTransformsTest, BitmapsLineByLine) {
  manager.BeginTransforms();
  // Two pixels of three channels, repeated over three rows. Checking each row shows that the
  // conversion does not stop after the first.
  MultipassBitmap* rgb = Bitmap(COLORMODE_RGBf, {0.5f, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f}, 2, 3);
  manager.ConvertBitmapNamed(rgb, "sRGB", true);
  for (Int32 y = 0; y < 3; ++y) EXPECT_NEAR(Line(rgb, y)[0], 0.2140, 1e-4) << y;

  // Lines hold alpha last, at index 3, whatever the mode's name suggests. It must come through
  // unchanged while blue, at index 2, is converted.
  MultipassBitmap* rgba = Bitmap(COLORMODE_ARGBf, {0.5f, 0.5f, 0.5f, 0.25f}, 1, 2);
  manager.ConvertBitmapChecked(rgba, kRoleNarrow, true);
  EXPECT_NEAR(Line(rgba, 1)[2], 0.2140, 1e-4);
  EXPECT_EQ(Line(rgba, 1)[3], 0.25f);

  // One channel per pixel does not fit the core's layouts: left alone.
  MultipassBitmap* grey = Bitmap(COLORMODE_GRAYf, {0.5f, 0.5f}, 2, 1);
  manager.ConvertBitmapNamedChecked(grey, "sRGB", true);
  EXPECT_EQ(Line(grey, 0), (std::vector<Float32>{0.5f, 0.5f}));
  manager.ConvertBitmapNamed(nullptr, "sRGB", true);
  // rgba is already converted, so this call must leave it alone; a second conversion would take
  // 0.2140 down to about 0.038.
  manager.ConvertBitmap(rgba, kRoleNone, true);
  EXPECT_NEAR(Line(rgba, 0)[0], 0.2140, 1e-4);

  MultipassBitmap::Free(rgb);
  MultipassBitmap::Free(rgba);
  MultipassBitmap::Free(grey);
  manager.EndTransforms();
}

}  // namespace
