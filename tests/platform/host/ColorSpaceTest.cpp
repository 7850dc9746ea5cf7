// The document's colour converter follows the document's colour settings: basic colour
// management with and without the linear workflow, and OCIO colour management through the
// document's configuration.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "c4d.h"
#include "c4d_colorspace.h"
#include "support/TempFolderTree.h"

namespace color_space_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// The path starts from a build-time macro, so the tests load the configuration in the source tree
// rather than a copy.
const std::string kShippedConfig = std::string(TAMRIK_SOURCE_DIR) + "/platform/core/ocio/config.ocio";

// Documents are released through BaseDocument::Free rather than delete, also when a failed ASSERT
// leaves the test early.
struct DocumentDeleter {
  void operator()(BaseDocument* doc) const { BaseDocument::Free(doc); }
};
using DocumentPtr = std::unique_ptr<BaseDocument, DocumentDeleter>;

// Writes only the workflow flag; colour management stays at what a newly allocated document has,
// which the basic tests rely on.
DocumentPtr BasicDocument(bool linearWorkflow) {
  DocumentPtr doc(BaseDocument::Alloc());
  doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetBool(DOCUMENT_LINEARWORKFLOW, linearWorkflow);
  return doc;
}

// The settings are built in a container of their own and stored under one id, so they replace the
// document's colour settings as a whole.
DocumentPtr OcioDocument(const std::string& config, const char* rendering, const char* view) {
  DocumentPtr doc(BaseDocument::Alloc());
  BaseContainer colour;
  colour.SetInt32(50050, 1);  // OCIO colour management
  colour.SetFilename(50030, Filename(String(config.c_str())));
  colour.SetString(50033, String(rendering));
  colour.SetString(50035, String("sRGB"));
  colour.SetString(50034, String(view));
  doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetContainer(DOCUMENT_COLORMANAGEMENT, colour);
  return doc;
}

// Converts its own copy of the colour in place and returns it. A missing converter records a
// failure and hands the input back unchanged; ASSERT_NE cannot be used here, as it returns without
// a value.
Vector32 Transform(const BaseDocument* doc, Vector32 colour, COLORSPACETRANSFORMATION transformation) {
  const OcioConverter* converter = GetDocumentOcioConverter(doc);
  EXPECT_NE(converter, nullptr);
  if (converter) converter->TransformColors(&colour, 1, transformation);
  return colour;
}

// 1.055 * 0.5^(1/2.4) - 0.055 = 0.73536.
constexpr float kEncodedHalf = 0.7353569f;  // 0.5 linear on the sRGB curve

TEST(DocumentColorConverter, BasicManagementFollowsTheLinearWorkflow) {
  const DocumentPtr linear = BasicDocument(true);
  EXPECT_NEAR(Transform(linear.get(), Vector32(0.5f), COLORSPACETRANSFORMATION_LINEAR_TO_SRGB).x, kEncodedHalf, 1e-5);
  EXPECT_NEAR(Transform(linear.get(), Vector32(kEncodedHalf), COLORSPACETRANSFORMATION_OCIO_VIEW_TO_RENDERING).y, 0.5f,
              1e-5);
  // Compared exactly: the rendering space is already linear, so the value must pass through
  // untouched.
  EXPECT_EQ(Transform(linear.get(), Vector32(0.5f), COLORSPACETRANSFORMATION_OCIO_RENDERING_TO_LINEAR).z, 0.5f);

  // Without the linear workflow the document renders in sRGB.
  const DocumentPtr srgb = BasicDocument(false);
  // With the workflow off this transformation leaves 0.5 alone, while going from rendering to
  // linear below still decodes the curve.
  EXPECT_EQ(Transform(srgb.get(), Vector32(0.5f), COLORSPACETRANSFORMATION_LINEAR_TO_SRGB).x, 0.5f);
  EXPECT_NEAR(Transform(srgb.get(), Vector32(kEncodedHalf), COLORSPACETRANSFORMATION_OCIO_RENDERING_TO_LINEAR).x, 0.5f,
              1e-5);
  EXPECT_EQ(GetDocumentOcioConverter(nullptr), nullptr);
}

TEST(DocumentColorConverter, OcioManagementUsesTheDocumentsConfiguration) {
  const DocumentPtr linear709 = OcioDocument(kShippedConfig, "scene-linear Rec.709-sRGB", "Un-tone-mapped");
  EXPECT_NEAR(Transform(linear709.get(), Vector32(0.5f), COLORSPACETRANSFORMATION_OCIO_RENDERING_TO_SRGB).x,
              kEncodedHalf, 1e-4);
  // Without tone mapping the view adds only the display's curve, hence the same number as the
  // direct way to sRGB.
  EXPECT_NEAR(Transform(linear709.get(), Vector32(0.5f), COLORSPACETRANSFORMATION_OCIO_RENDERING_TO_VIEW).x,
              kEncodedHalf, 1e-4);

  // The rendering space of the settings decides: ACEScg red is beyond the Rec.709 gamut.
  const DocumentPtr acescg = OcioDocument(kShippedConfig, "ACEScg", "Un-tone-mapped");
  // Rec.709 needs about 1.7 red and -0.13 green to express this colour.
  const Vector32 red = Transform(acescg.get(), Vector32(1, 0, 0), COLORSPACETRANSFORMATION_OCIO_RENDERING_TO_LINEAR);
  EXPECT_GT(red.x, 1.5f);
  EXPECT_LT(red.y, 0.0f);
  // Coming back to pure red shows that nothing was clamped on the way: red cut to 1 and green to 0
  // would return as about 0.61 red.
  const Vector32 back = Transform(acescg.get(), red, COLORSPACETRANSFORMATION_OCIO_LINEAR_TO_RENDERING);
  EXPECT_NEAR(back.x, 1.0f, 1e-4);
  EXPECT_NEAR(back.y, 0.0f, 1e-4);

  // So does the view: the tone-mapping view does not give the plain sRGB curve.
  const DocumentPtr toneMapped = OcioDocument(kShippedConfig, "scene-linear Rec.709-sRGB", "ACES 1.0 SDR-video");
  // Only a minimum distance from the plain curve is required, which is enough to catch a view that
  // is ignored.
  const float mapped = Transform(toneMapped.get(), Vector32(0.5f), COLORSPACETRANSFORMATION_OCIO_RENDERING_TO_VIEW).x;
  EXPECT_GT(std::abs(mapped - kEncodedHalf), 0.01f);
}

TEST(DocumentColorConverter, UnusableOcioSettingsGiveNoConverter) {
  TempFolderTree folder;
  // The temporary document is freed at the end of the statement, so the result may be compared
  // with null but not used.
  EXPECT_EQ(GetDocumentOcioConverter(OcioDocument(folder.MissingPath("config.ocio"), "ACEScg", "Un-tone-mapped").get()), nullptr);
  // Here the configuration exists and only the rendering space is unknown to it.
  EXPECT_EQ(GetDocumentOcioConverter(OcioDocument(kShippedConfig, "no such space", "Un-tone-mapped").get()), nullptr);
}

TEST(DocumentColorConverter, TheQuerySaysWhyThereIsNoConverter) {
  TempFolderTree folder;
  const std::string config = folder.MissingPath("config.ocio");
  const maxon::Result<const OcioConverter*> missing = QueryDocumentOcioConverter(OcioDocument(config, "ACEScg", "Raw").get());
  ASSERT_FALSE(missing);
  // The message has to name the path that was tried.
  EXPECT_NE(missing.GetError().ToString().GetUtf8().find(config), std::string::npos);
  const maxon::Result<const OcioConverter*> space = QueryDocumentOcioConverter(OcioDocument(kShippedConfig, "no such space", "Raw").get());
  ASSERT_FALSE(space);
  EXPECT_NE(space.GetError().ToString().GetUtf8().find("no such space"), std::string::npos) << space.GetError().ToString().GetUtf8();
  EXPECT_FALSE(QueryDocumentOcioConverter(nullptr));
  const DocumentPtr basic = BasicDocument(true);
  const maxon::Result<const OcioConverter*> found = QueryDocumentOcioConverter(basic.get());
  ASSERT_TRUE(found);
  // Both functions must hand out the same converter object, not merely an equal one.
  EXPECT_EQ(found.GetValue(), GetDocumentOcioConverter(basic.get()));
}

}  // namespace

}  // namespace color_space_test
