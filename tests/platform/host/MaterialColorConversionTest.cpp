// The host's material colour conversion library: contexts from a document's OCIO
// configuration that move the standard material's colours between two of its spaces.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "c4d.h"
#include "c4d_materialcolorconversion.h"
#include "host_testing_colorconversion.h"
#include "support/TempFolderTree.h"

namespace material_color_conversion_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Drives the material colour conversion library through its function table. A test puts a
// configuration file into the fixture's document, asks for a context between two named spaces, and
// checks either the converted colours or the refusal. UseConfig has to run before NewContext,
// which is handed that document and depends on its settings. The records of converted materials
// are kept by the host and not by the fixture, so they are cleared both before and after a test.
const std::string kShippedConfig = std::string(TAMRIK_SOURCE_DIR) + "/platform/core/ocio/config.ocio";

struct DocumentDeleter {
  void operator()(BaseDocument* doc) const { BaseDocument::Free(doc); }
};

class MaterialColorConversionLib : public ::testing::Test {
protected:
  void SetUp() override {
    library = static_cast<MaterialColorConversionLibrary*>(CheckLib(
        ID_MATERIAL_COLOR_CONVERSION_LIBRARY, static_cast<Int>(sizeof(MaterialColorConversionLibrary)), nullptr));
    ASSERT_NE(library, nullptr);
    hosttest::ClearMaterialColorConversions();
  }
  void TearDown() override { hosttest::ClearMaterialColorConversions(); }

  // Fills a fresh container and stores it over the document's colour management settings, so a
  // second call replaces the file named by the first.
  void UseConfig(const std::string& file) {
    BaseContainer colour;
    colour.SetInt32(50050, 1);
    colour.SetFilename(50030, Filename(String(file.c_str())));
    doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetContainer(DOCUMENT_COLORMANAGEMENT, colour);
  }
  MaterialColorConversion* NewContext(const char* from, const char* to) {
    return library->NewContext(doc.get(), String(from), String(to), String("ACEScg"), String("sRGB - Display"),
                               String("Un-tone-mapped"), String("Raw view"), true);
  }

  MaterialColorConversionLibrary* library = nullptr;
  std::unique_ptr<BaseDocument, DocumentDeleter> doc{BaseDocument::Alloc()};
};

TEST_F(MaterialColorConversionLib, ConvertsTheStandardMaterialsColoursAndRecordsEveryMaterial) {
  UseConfig(kShippedConfig);
  MaterialColorConversion* context = NewContext("sRGB", "scene-linear Rec.709-sRGB");
  ASSERT_NE(context, nullptr);
  BaseMaterial* standard = BaseMaterial::Alloc(Mmaterial);
  standard->SetName(String("Floor"));
  // 0.5 lies on the curved part of the sRGB transfer function: ((0.5 + 0.055) / 1.055)^2.4 is
  // about 0.2140. 1 and 0 map to themselves.
  standard->GetDataInstance()->SetVector(MATERIAL_COLOR_COLOR, Vector(0.5, 1.0, 0.0));
  // 0.04 lies just below the curve's threshold of 0.04045, so this colour takes the straight part
  // and is divided by 12.92, giving about 0.0031.
  standard->GetDataInstance()->SetVector(MATERIAL_LUMINANCE_COLOR, Vector(0.04, 0.04, 0.04));
  EXPECT_TRUE(library->ConvertMaterial(context, standard));
  const Vector colour = standard->GetDataInstance()->GetVector(MATERIAL_COLOR_COLOR);
  EXPECT_NEAR(colour.x, 0.2140, 1e-3);
  EXPECT_NEAR(colour.y, 1.0, 1e-5);
  EXPECT_NEAR(colour.z, 0.0, 1e-6);
  EXPECT_NEAR(standard->GetDataInstance()->GetVector(MATERIAL_LUMINANCE_COLOR).x, 0.04 / 12.92, 1e-4);
  EXPECT_EQ(standard->GetDataInstance()->GetType(MATERIAL_TRANSPARENCY_COLOR), DA_NIL) << "no colour is added";
  EXPECT_FALSE(library->ConvertMaterial(context, nullptr));

  const auto records = hosttest::MaterialColorConversions();
  // Two calls were made, but the one with a null material leaves no record.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].material, "Floor");
  EXPECT_EQ(records[0].from, "sRGB");
  EXPECT_EQ(records[0].to, "scene-linear Rec.709-sRGB");
  EXPECT_EQ(records[0].renderingSpace, "ACEScg");
  EXPECT_EQ(records[0].display, "sRGB - Display");
  EXPECT_EQ(records[0].view, "Un-tone-mapped");
  EXPECT_EQ(records[0].thumbnailView, "Raw view");
  EXPECT_TRUE(records[0].flag);
  library->FreeContext(context);
  BaseMaterial::Free(standard);
}

TEST_F(MaterialColorConversionLib, NoContextWithoutAUsableConfigurationOrAKnownSpace) {
  // This check must come before the first UseConfig, while the document still has no
  // configuration.
  EXPECT_EQ(NewContext("sRGB", "scene-linear Rec.709-sRGB"), nullptr) << "no configuration";
  TempFolderTree folder;
  UseConfig(folder.MissingPath("config.ocio"));
  EXPECT_EQ(NewContext("sRGB", "scene-linear Rec.709-sRGB"), nullptr);
  UseConfig(kShippedConfig);
  EXPECT_EQ(NewContext("sRGB", "no such space"), nullptr);
  // Source and target are the same known space and the fixture's document has a usable
  // configuration by now, which leaves the null document as the reason for the refusal.
  EXPECT_EQ(library->NewContext(nullptr, String("sRGB"), String("sRGB"), String(), String(), String(), String(), false),
            nullptr);
}

}  // namespace

}  // namespace material_color_conversion_test
