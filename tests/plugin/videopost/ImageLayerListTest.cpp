// The image layers of a render, from the document's display driver and its AOVs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/DocFixture.h"
#include "support/RendererElements.h"
#include "plugin/render/ImageLayerList.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxImagers.h"

namespace image_layer_list_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using renderer_elements::AllocAovObject;
using renderer_elements::AllocDriver;

// Gives each test a fresh document, in which drivers are top-level objects and their AOVs are
// children. Objects inserted into it belong to the document and are freed with it, so the tests
// don't free them one by one.
class ImageLayerListTest : public ::testing::Test {
protected:
  // Runs before each test, so registering the elements has to tolerate being repeated within one
  // process.
  void SetUp() override {
    renderer_elements::RegisterRendererElements();
    doc = BaseDocument::Alloc();
  }
  void TearDown() override { BaseDocument::Free(doc); }

  // Appends the driver after the last top-level object, so the order of calls is the document
  // order that decides which display driver comes first. Entry 103 holds its on switch.
  BaseObject* AddDriver(const char* entry = "driver_c4d_display", bool on = true) {
    BaseObject* driver = AllocDriver("Display", entry);
    driver->GetDataInstance()->SetBool(103, on);
    BaseObject* last = doc->GetFirstObject();
    while (last && last->GetNext()) last = last->GetNext();
    doc->InsertObject(driver, nullptr, last);
    return driver;
  }
  // Adds the AOV as the driver's last child, keeping call order as layer order. Entry 201 governs
  // the AOV's whole layer only; light group layers can still come from an AOV where it is off.
  BaseObject* AddAov(BaseObject* driver, const char* name, bool on = true, Int32 type = 5) {
    BaseObject* aov = AllocAovObject(name, type);
    aov->GetDataInstance()->SetBool(201, on);
    aov->InsertUnderLast(driver);
    return aov;
  }
  // Builds a new list on each call and joins name and type, since the two can differ, as in
  // "beauty:RGBA".
  std::vector<std::string> Names(bool renderableOnly = true) {
    ImageLayerList list;
    BuildImageLayerList(list, doc, renderableOnly);
    std::vector<std::string> names;
    for (const ImageLayer& layer : list) names.push_back(layer.name + ":" + layer.type);
    return names;
  }

  BaseDocument* doc = nullptr;
};

TEST_F(ImageLayerListTest, WithoutDisplayDriverOnlyTheBeauty) {
  AddDriver("driver_exr");  // not a display driver
  ImageLayerList list;
  BuildImageLayerList(list, doc, true);
  ASSERT_EQ(list.size(), 1u);
  // The id is the hash of the type, not of the displayed name "beauty". With no AOV behind the
  // layer, its object is null.
  EXPECT_EQ(list[0].id, ParamIdHash("RGBA"));
  EXPECT_EQ(list[0].type, "RGBA");
  EXPECT_EQ(list[0].name, "beauty");
  EXPECT_EQ(list[0].object, nullptr);
  EXPECT_EQ(list[0].dataType, 6);
}

TEST_F(ImageLayerListTest, AovsInChildOrderWithLightGroups) {
  BaseObject* driver = AddDriver();
  AddAov(driver, "beauty");
  BaseObject* alpha = AddAov(driver, "alpha", true, 4);
  BaseObject* diffuse = AddAov(driver, "diffuse");
  // Entry 202 adds a layer for each light group beside the whole one, hence both "diffuse" and
  // "diffuse_default".
  diffuse->GetDataInstance()->SetBool(202, true);
  BaseObject* specular = AddAov(driver, "specular", false);
  // Of the listed groups only "default" exists (a document without lights has no other).
  specular->GetDataInstance()->SetString(203, String("key;default;missing"));
  // Its own switch is on, but the render mode turns it off, which drops it from the
  // renderable-only list.
  AddAov(driver, "hidden")->SetRenderMode(MODE_OFF);

  const std::vector<std::string> expected{"beauty:RGBA", "alpha:alpha", "diffuse:diffuse",
                                          "diffuse_default:diffuse_default", "specular_default:specular_default"};
  EXPECT_EQ(Names(), expected);

  ImageLayerList list;
  BuildImageLayerList(list, doc, true);
  EXPECT_EQ(list[0].id, ParamIdHash("RGBA"));
  // Unlike the beauty of a document without a display driver, this one points to its AOV object.
  EXPECT_EQ(list[0].object, driver->GetDown());
  // The alpha layer has an RGBA layer as its child but keeps its own data type, 4.
  ASSERT_EQ(list[1].children.size(), 1u);
  EXPECT_EQ(list[1].children[0].type, "RGBA");
  EXPECT_EQ(list[1].object, alpha);
  EXPECT_EQ(list[1].dataType, 4);
  // Copies carry the children.
  const ImageLayer copy = list[1];
  EXPECT_EQ(copy.children.size(), 1u);
  // Without the renderable-only flag the switched-off AOV counts too.
  EXPECT_EQ(Names(false).size(), expected.size() + 1);
}

TEST_F(ImageLayerListTest, ASwitchedOffDisplayDriverGivesNothingWhenRenderableOnly) {
  BaseObject* driver = AddDriver("driver_c4d_display", false);
  AddAov(driver, "diffuse");
  // The AOV itself is on; the driver's switch alone empties the list, without falling back to the
  // beauty.
  EXPECT_TRUE(Names(true).empty());
  EXPECT_EQ(Names(false), std::vector<std::string>{"diffuse:diffuse"});
}

TEST_F(ImageLayerListTest, OnlyTheFirstDisplayDriverCounts) {
  // The driver is created and appended before its AOV is attached, so this statement fixes the
  // first display driver.
  AddAov(AddDriver(), "diffuse");
  AddAov(AddDriver(), "specular");
  EXPECT_EQ(Names(), std::vector<std::string>{"diffuse:diffuse"});
}

// Denoisers of the display driver's imager chain write suffixed copies of the layers they
// select; those follow the driver's own layers, each with its source as child.
TEST_F(ImageLayerListTest, DenoisersOfTheDisplayChainAddSuffixedLayers) {
  BaseObject* display = AddDriver();
  BaseObject* diffuse = AddAov(display, "diffuse");
  AddAov(display, "specular");
  BaseObject* other = AddDriver("driver_exr");
  RenderData* renderData = doc->GetActiveRenderData();
  // Adds an imager to the render data and returns its settings for further changes. Selection mode
  // 2 goes with the custom layer text, and the suffix ids are hashes of the imager's entry name
  // plus the parameter, so each kind of denoiser has its own.
  const auto addDenoiser = [&](const char* name, const char* entry, const char* selection, const char* suffix) {
    BaseContainer* settings = nullptr;
    renderData->InsertVideoPostLast(renderer_elements::AllocImager(name, entry, &settings));
    settings->SetInt32(IMAGER_LAYER_SELECTION, 2);
    settings->SetString(IMAGER_LAYER_CUSTOM, String(selection));
    const std::string prefix = entry;
    settings->SetBool(ParamIdHash(prefix + ".use_suffix"), true);
    settings->SetString(ParamIdHash(prefix + ".output_suffix"), String(suffix));
    return settings;
  };
  addDenoiser("denoise", "imager_denoiser_oidn", "diffuse", "_dn");
  // Limited to another driver: nothing for the display.
  BaseContainer* elsewhere = addDenoiser("elsewhere", "imager_denoiser_vexel", "*", "_x");
  InExcludeData drivers;
  drivers.InsertObject(other, 0);
  elsewhere->SetData(IMAGER_DRIVERS, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, drivers));
  // Mode 1 makes the list name the drivers the imager applies to, here only the other one.
  elsewhere->SetInt32(IMAGER_DRIVER_MODE, 1);
  // The light mixer's output is no denoiser layer.
  BaseContainer* mixer = nullptr;
  renderData->InsertVideoPostLast(renderer_elements::AllocImager("mix", "imager_light_mixer", &mixer));
  mixer->SetBool(ParamIdHash("imager_light_mixer.use_output_name"), true);
  mixer->SetString(ParamIdHash("imager_light_mixer.output_name"), String("mix"));

  ImageLayerList list;
  BuildImageLayerList(list, doc, true);
  // Two AOV layers and one denoised copy. The "*" selection would have added "_x" copies if its
  // driver limit were ignored.
  ASSERT_EQ(list.size(), 3u);
  const ImageLayer& written = list[2];
  EXPECT_EQ(written.name, "diffuse_dn");
  EXPECT_EQ(written.type, "diffuse_dn");
  EXPECT_EQ(written.id, ParamIdHash("diffuse_dn"));
  // The copy refers to the AOV of its source layer, and takes over its data type.
  EXPECT_EQ(written.object, diffuse);
  EXPECT_EQ(written.dataType, list[0].dataType);
  ASSERT_EQ(written.children.size(), 1u);
  EXPECT_EQ(written.children[0].id, ParamIdHash("diffuse"));

  // Without a display driver the beauty is what the denoisers of every driver see.
  BaseObject::Free(display);
  addDenoiser("beauty", "imager_denoiser_optix", "beauty", "_clean");
  // The suffix goes on both name and type. The first denoiser adds nothing now, as no "diffuse"
  // layer is left for it to select.
  EXPECT_EQ(Names(), (std::vector<std::string>{"beauty:RGBA", "beauty_clean:RGBA_clean"}));
}

}  // namespace

}  // namespace image_layer_list_test
