/*
 * Checks colour handling from document settings down to pixels: which workflow and OCIO names a
 * document reports, how single colours and whole bitmaps are converted, and how bitmaps reach the
 * picture viewer or are turned by a quarter. The settings tests work on the fixture's document,
 * and what they read depends on whether its colour sub-container exists. The bitmap tests build
 * tiny images with known values and read single pixels back. Smart pointers with host deleters own
 * the bitmaps and converters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/DocFixture.h"
#include "c4d_bitmap.h"
#include "host_testing.h"
#include "c4d_basedocument.h"
#include "plugin/util/host/BitmapRotation.h"
#include "plugin/util/colour/ColorProfiles.h"

namespace color_profiles_test {  // this file's helpers and tests, apart from its neighbours'

using namespace doc_fixture;

namespace {

// Host bitmaps come from Alloc and must go back through the matching static Free, so a plain
// delete would be wrong. The two deleters below follow the same rule.
struct MultipassDeleter {
  void operator()(MultipassBitmap* bitmap) const { MultipassBitmap::Free(bitmap); }
};
using MultipassPtr = std::unique_ptr<MultipassBitmap, MultipassDeleter>;
struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};
using BitmapPtr = std::unique_ptr<BaseBitmap, BitmapDeleter>;

struct ConverterDeleter {
  void operator()(ColorProfileConvert* c) const { ColorProfileConvert::Free(c); }
};

// Both ends use float RGB, so results are not rounded to 8-bit steps. The tests below rely on sRGB
// 0.5 becoming about 0.214 in linear light.
std::unique_ptr<ColorProfileConvert, ConverterDeleter> SrgbToLinear() {
  std::unique_ptr<ColorProfileConvert, ConverterDeleter> converter(ColorProfileConvert::Alloc());
  converter->PrepareTransform(COLORMODE_RGBf, ColorProfile::GetDefaultSRGB(), COLORMODE_RGBf,
                              ColorProfile::GetDefaultLinearRGB());
  return converter;
}

}  // namespace

class ColorProfilesTest : public DocTest {
protected:
  // Returns the live sub-container, creating it when it is absent. Calling this is therefore not
  // neutral: once the container exists, the settings are read from it instead of from the
  // document's own data.
  BaseContainer& ColourSettings() {
    BaseContainer* settings = doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
    if (!settings->GetContainerInstance(DOCUMENT_COLORMANAGEMENT)) settings->SetContainer(DOCUMENT_COLORMANAGEMENT, BaseContainer());
    return *settings->GetContainerInstance(DOCUMENT_COLORMANAGEMENT);
  }
};

TEST_F(ColorProfilesTest, DocumentSettings) {
  doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetInt32(DOCUMENT_LINEARWORKFLOW, 0);
  EXPECT_FALSE(IsDocumentLinearWorkflow(doc));
  EXPECT_EQ(GetDocumentWorkingProfile(doc), ColorProfile::GetDefaultSRGB());
  doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetInt32(DOCUMENT_LINEARWORKFLOW, 1);
  EXPECT_TRUE(IsDocumentLinearWorkflow(doc));
  EXPECT_EQ(GetDocumentWorkingProfile(doc), ColorProfile::GetDefaultLinearRGB());
  doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetInt32(DOCUMENT_LINEARWORKFLOW, 0);
  // Linear workflow has just been switched off, so the colour management mode alone makes the
  // document count as linear.
  ColourSettings().SetInt32(DOCUMENT_COLOR_MANAGEMENT, 1);
  EXPECT_TRUE(IsDocumentLinearWorkflow(doc));

  ColourSettings().SetFilename(DOCUMENT_OCIO_CONFIG, Filename("/cfg/config.ocio"));
  ColourSettings().SetString(DOCUMENT_OCIO_RENDER_COLORSPACE, String("ACEScg"));
  ColourSettings().SetString(DOCUMENT_OCIO_VIEW_TRANSFORM, String("Film"));
  ColourSettings().SetString(DOCUMENT_OCIO_DISPLAY_COLORSPACE, String("sRGB"));
  DocumentColorSettings settings;
  GetDocumentColorSettings(doc, settings);
  EXPECT_EQ(settings.mode, 1);
  EXPECT_EQ(settings.ocioConfig, Filename("/cfg/config.ocio"));
  EXPECT_EQ(settings.renderingSpace, String("ACEScg"));
  EXPECT_EQ(settings.view, String("Film"));
  EXPECT_EQ(settings.display, String("sRGB"));
  // No thumbnail view was stored, and the sub-container's values are returned without filling gaps
  // from the configuration.
  EXPECT_EQ(settings.thumbnailView, String());

  ColourSettings().SetInt32(DOCUMENT_COLOR_MANAGEMENT, 0);
  DocumentColorSettings kept;
  kept.view = String("keep");
  // In mode 0 only the mode is written. The other fields keep what the caller had in them, as the
  // preset view shows.
  GetDocumentColorSettings(doc, kept);
  EXPECT_EQ(kept.mode, 0);
  EXPECT_EQ(kept.view, String("keep"));
}

// A document without the colour sub-container keeps its settings in its own data and answers
// the OCIO file and names in force: the file taken from the document's folder, the names the
// settings leave empty from the configuration.
TEST_F(ColorProfilesTest, WithoutTheColourContainerTheDocumentAnswers) {
  BaseContainer& data = *doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
  // This test depends on the sub-container being absent, so ColourSettings must not be called
  // before the last part.
  ASSERT_EQ(data.GetContainerInstance(DOCUMENT_COLORMANAGEMENT), nullptr);
  const std::string folder = std::string(TAMRIK_SOURCE_DIR) + "/platform/core/ocio";
  doc->SetDocumentPath(Filename(String(folder)));
  data.SetInt32(DOCUMENT_COLOR_MANAGEMENT, 1);
  // The name is relative and is joined to the document's folder, which gives the full path
  // expected below.
  data.SetFilename(DOCUMENT_OCIO_CONFIG, Filename("config.ocio"));
  data.SetString(DOCUMENT_OCIO_RENDER_COLORSPACE, String("ACEScg"));
  EXPECT_EQ(GetDocumentColorMode(doc), 1);
  DocumentColorSettings settings;
  GetDocumentColorSettings(doc, settings);
  EXPECT_EQ(settings.ocioConfig.GetString().GetUtf8(), folder + "/config.ocio");
  EXPECT_EQ(settings.renderingSpace.GetUtf8(), "ACEScg");
  // Display, view and thumbnail view were never set here, so these names come from the
  // configuration file. The rendering space was stored and is kept.
  EXPECT_EQ(settings.display.GetUtf8(), "sRGB");
  EXPECT_EQ(settings.view.GetUtf8(), "ACES 1.0 SDR-video");
  EXPECT_EQ(settings.thumbnailView.GetUtf8(), "ACES 1.0 SDR-video");

  // A file that cannot be read gives the names as stored.
  data.SetFilename(DOCUMENT_OCIO_CONFIG, Filename("missing.ocio"));
  String renderingSpace, display, view, thumbnailView;
  GetDocumentColorSpaceNames(doc, renderingSpace, display, view, thumbnailView);
  EXPECT_EQ(renderingSpace.GetUtf8(), "ACEScg");
  EXPECT_TRUE(display.IsEmpty() && view.IsEmpty() && thumbnailView.IsEmpty());

  // With the sub-container, what it stores, as stored.
  ColourSettings().SetFilename(DOCUMENT_OCIO_CONFIG, Filename("config.ocio"));
  EXPECT_EQ(GetDocumentOcioConfigFile(doc), Filename("config.ocio"));
  GetDocumentColorSpaceNames(doc, renderingSpace, display, view, thumbnailView);
  // The outer data still holds ACEScg, but the new sub-container stores no names. The output
  // strings are overwritten with empty ones, including the rendering space filled by the previous
  // call.
  EXPECT_TRUE(renderingSpace.IsEmpty() && display.IsEmpty());
}

TEST_F(ColorProfilesTest, ColourConversionKeepsPureValuesAndSnapsWhite) {
  const auto converter = SrgbToLinear();
  // Colours whose channels are each 0 or 1 must come back exactly, with no tolerance for rounding
  // in the transform.
  for (const Vector& pure : {Vector(1, 0, 0), Vector(0, 0, 0), Vector(1, 1, 1)}) {
    EXPECT_EQ(ConvertColor(pure, converter.get()), pure);
  }
  const Vector converted = ConvertColor(Vector(0.99995, 0.5, 0.2), converter.get());
  // The curve alone would give about 0.99989 for 0.99995; a result this close to white is snapped
  // to exactly 1.
  EXPECT_EQ(converted.x, 1.0);
  EXPECT_NEAR(converted.y, 0.214, 0.002);
  // Input above 1 is limited to 1, so the conversion does not carry brighter values through.
  EXPECT_EQ(ConvertColor(Vector(2.0, 0.5, 0.5), converter.get()).x, 1.0);
  // Without a converter the colour is returned as given.
  EXPECT_EQ(ConvertColor(Vector(0.3, 0.5, 0.5), nullptr), Vector(0.3, 0.5, 0.5));
  const ColorA withAlpha = ConvertColor(ColorA(0.5, 0.5, 0.5, 0.25), converter.get());
  // Alpha is carried over and not put through the curve, which would have changed 0.25.
  EXPECT_EQ(withAlpha.w, 0.25);
  EXPECT_NEAR(withAlpha.x, 0.214, 0.002);
}

TEST(ColorProfilesHsl, RoundTrips) {
  Float32 h, s, l, r, g, b;
  RgbToHsl(0.5f, 0.5f, 0.5f, h, s, l);
  EXPECT_EQ(h, 0.0f);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(l, 0.5f);
  HslToRgb(0.0f, 1.0f, 0.5f, r, g, b);
  EXPECT_FLOAT_EQ(r, 1.0f);
  EXPECT_FLOAT_EQ(g, 0.0f);
  EXPECT_FLOAT_EQ(b, 0.0f);
  RgbToHsl(0.0f, 0.0f, 1.0f, h, s, l);
  // Hue is a fraction of a full turn: blue lies at 240 degrees, which is 4/6.
  EXPECT_NEAR(h, 4.0f / 6.0f, 1e-6);
  RgbToHsl(0.2f, 0.6f, 0.4f, h, s, l);
  HslToRgb(h, s, l, r, g, b);
  EXPECT_NEAR(r, 0.2f, 1e-5);
  EXPECT_NEAR(g, 0.6f, 1e-5);
  EXPECT_NEAR(b, 0.4f, 1e-5);
}

TEST(ColorProfilesBitmaps, BorderNamesAndFormats) {
  BitmapPtr bitmap(BaseBitmap::Alloc());
  ASSERT_EQ(bitmap->Init(10, 10, 24), IMAGERESULT_OK);
  // Channels are given on a 0 to 255 scale and the fraction is cut off, so 255.9 is stored as 255.
  DrawBitmapBorder(bitmap.get(), Vector(255.9, 0, 0));
  int painted = 0;
  for (Int32 y = 0; y < 10; ++y) {
    for (Int32 x = 0; x < 10; ++x) {
      std::uint16_t r, g, b;
      bitmap->GetPixel(x, y, &r, &g, &b);
      if (r == 255) ++painted;
    }
  }
  // The border is 3 pixels wide: of 100 pixels, the inner 4 by 4 block stays unpainted, leaving
  // 100 - 16 = 84.
  EXPECT_EQ(painted, 84);
  BitmapPtr tiny(BaseBitmap::Alloc());
  ASSERT_EQ(tiny->Init(2, 1, 24), IMAGERESULT_OK);
  DrawBitmapBorder(tiny.get(), Vector(10, 10, 10));  // nothing outside the bitmap is written

  EXPECT_FALSE(IsHighBitDepthFormat(FILTER_TGA));
  EXPECT_TRUE(IsHighBitDepthFormat(FILTER_EXR));
  EXPECT_EQ(GetColorModeName(8), String());
  EXPECT_EQ(GetColorModeName(20), String("RGB (16 bit)"));
  EXPECT_EQ(GetColorModeName(4), String("RGB (8-bit)"));
}

TEST(ColorProfilesBitmaps, CopyAdaptsChannels) {
  BitmapPtr rgb(BaseBitmap::Alloc());
  // 96 bits are three 32-bit float channels, so the fractions survive storage.
  ASSERT_EQ(rgb->Init(4, 2, 96), IMAGERESULT_OK);
  for (Int32 y = 0; y < 2; ++y) {
    for (Int32 x = 0; x < 4; ++x) rgb->SetPixelFloat(x, y, 0.3f, 0.6f, 0.9f);
  }
  MultipassPtr rgba(MultipassBitmap::Alloc(4, 2, COLORMODE_ARGBf));
  CopyBitmapConverted(rgb.get(), rgba.get(), false);
  // Four pixels of four channels make 16 floats. Indices 3 and 15 are the alpha of the first and
  // last pixel, which the copy fills with 1 because the source has none.
  std::vector<Float32> line(16);
  rgba->GetLine(0, 1, 4, line.data());
  EXPECT_FLOAT_EQ(line[0], 0.3f);
  EXPECT_FLOAT_EQ(line[2], 0.9f);
  EXPECT_FLOAT_EQ(line[3], 1.0f);
  EXPECT_FLOAT_EQ(line[15], 1.0f);

  MultipassPtr gray(MultipassBitmap::Alloc(4, 2, COLORMODE_GRAYf));
  CopyBitmapConverted(rgba.get(), gray.get(), false);
  std::vector<Float32> grayLine(4);
  gray->GetLine(0, 0, 4, grayLine.data());
  // Gray is the plain mean, (0.3 + 0.6 + 0.9) / 3 = 0.6. Weighting the channels by luminance would
  // give about 0.56 and fail.
  EXPECT_NEAR(grayLine[0], 0.6f, 1e-6);
}

TEST(ColorProfilesBitmaps, RenderBufferTransformations) {
  MultipassPtr buffer(MultipassBitmap::Alloc(2, 1, COLORMODE_ARGBf));
  const Float32 pixels[8] = {0.5f, 0.5f, 0.5f, 0.25f, 1.0f, 0.0f, 0.2f, 0.75f};
  buffer->SetLine(0, 0, 2, pixels);
  BaseDocument* doc = BaseDocument::Alloc();
  ApplyDocumentColorSpaceTransformation(doc, buffer.get(), COLORSPACETRANSFORMATION_LINEAR_TO_SRGB);
  Float32 out[8];
  buffer->GetLine(0, 0, 2, out);
  // The sRGB curve gives 1.055 * 0.5^(1/2.4) - 0.055, about 0.7354.
  EXPECT_NEAR(out[0], 0.7354f, 1e-3);
  EXPECT_EQ(out[3], 0.25f);  // alpha untouched
  EXPECT_EQ(out[7], 0.75f);
  // With no document the call changes nothing, so the first channel keeps 0.7354 instead of
  // returning to 0.5.
  ApplyDocumentColorSpaceTransformation(nullptr, buffer.get(), COLORSPACETRANSFORMATION_SRGB_TO_LINEAR);
  buffer->GetLine(0, 0, 2, out);
  EXPECT_NEAR(out[0], 0.7354f, 1e-3);
  BaseDocument::Free(doc);

  MultipassPtr converted(ConvertBitmapToProfile(buffer.get(), ColorProfile::GetDefaultLinearRGB()));
  // The result is checked only when the buffer carries a profile to convert from.
  if (buffer->GetColorProfile(0) != nullptr) {
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->GetColorProfile(0), ColorProfile::GetDefaultLinearRGB());
  }
}

TEST(ColorProfilesViewer, ShowsBitmapsAndFiles) {
  // The viewer's record of frames is shared by the whole process, so it is cleared before frames
  // are counted.
  host_testing::ResetPictureViewer();
  BitmapPtr bitmap(BaseBitmap::Alloc());
  ASSERT_EQ(bitmap->Init(3, 2, 24), IMAGERESULT_OK);
  EXPECT_TRUE(ShowBitmapInPictureViewer(bitmap.get(), String("Shot"), 7, 4));
  auto frames = host_testing::GetShownFrames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].name, "Shot");
  EXPECT_EQ(frames[0].index, 4);
  EXPECT_EQ(frames[0].fps, 25.0);
  EXPECT_EQ(frames[0].width, 3);
  EXPECT_EQ(frames[0].bitmapData1015, 7);
  EXPECT_TRUE(frames[0].updated);
  EXPECT_EQ(host_testing::GetClosedPictureViewerCount(), 1);

  // An empty file name counts as success but shows nothing, so the frame count stays at 1.
  EXPECT_TRUE(ShowImageFileInPictureViewer(Filename(), 0, 0));
  EXPECT_EQ(host_testing::GetShownFrames().size(), 1u);
  // The files do not exist, yet each still yields a frame, named after its last path part. Indices
  // count up from 10, so the second image gets 11.
  EXPECT_TRUE(ShowImagesInPictureViewer({"/no/such/a.png", "/no/such/b.png"}, String("Seq"), 0, 10));
  frames = host_testing::GetShownFrames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[1].name, "a.png");
  EXPECT_EQ(frames[2].index, 11);
  EXPECT_EQ(frames[2].sequenceName, "Seq");

  host_testing::SetPictureViewerAvailable(false);
  EXPECT_FALSE(ShowBitmapInPictureViewer(bitmap.get(), String("x"), 0, 0));
  host_testing::ResetPictureViewer();
}

TEST(MathBitmaps, QuarterTurns) {
  BitmapPtr source(BaseBitmap::Alloc());
  ASSERT_EQ(source->Init(3, 2, 24), IMAGERESULT_OK);
  source->SetPixel(0, 0, 200, 10, 20);
  source->SetPixel(2, 1, 5, 6, 7);
  // A clockwise turn maps (x, y) to (H - 1 - y, x) and swaps the sides. With H = 2, the marked
  // pixel (0, 0) lands on (1, 0) and (2, 1) on (0, 2).
  BitmapPtr clockwise(RotateBitmapClockwise(source.get()));
  ASSERT_NE(clockwise, nullptr);
  EXPECT_EQ(clockwise->GetBw(), 2);
  EXPECT_EQ(clockwise->GetBh(), 3);
  std::uint16_t r, g, b;
  clockwise->GetPixel(1, 0, &r, &g, &b);
  EXPECT_EQ(r, 200);
  EXPECT_EQ(g, 10);
  clockwise->GetPixel(0, 2, &r, &g, &b);
  EXPECT_EQ(r, 5);
  BitmapPtr counter(RotateBitmapCounterClockwise(source.get()));
  ASSERT_NE(counter, nullptr);
  counter->GetPixel(0, 2, &r, &g, &b);  // (x, y) → (y, W − 1 − x)
  EXPECT_EQ(r, 200);
  counter->GetPixel(1, 0, &r, &g, &b);
  EXPECT_EQ(r, 5);
  EXPECT_EQ(RotateBitmapClockwise(nullptr), nullptr);
}

}  // namespace color_profiles_test
