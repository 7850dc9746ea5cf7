// Drivers of older files with AOVs marked for denoising become OptiX denoiser imagers.
#include <string>
#include <vector>

#include "support/RendererElements.h"
#include "support/RendererVideoPost.h"
#include "support/TranslatorFixture.h"
#include "c4d_baseshader.h"
#include "c4d_customdata.h"
#include "c4d_videopost.h"
#include "plugin/parameters/RenderFilterType.h"
#include "plugin/imagers/LegacyDenoiserConversion.h"
#include "plugin/objects/OstrelDriver.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/util/host/HostConversions.h"

namespace legacy_denoiser_conversion_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// Gives the id of a "kind.parameter" name. It also names node kinds and filter types, which are
// stored as hashes in the same way.
Int32 Id(const char* name) { return ParamIdHash(name); }
// The setting on an AOV object that marks it for denoising. The tests write it directly, as if it
// had been read from an older file.
constexpr Int32 kAovDenoiseMark = 110;

// Tests put drivers with marked AOVs into the document, run ConvertLegacyDenoiserSettings and read
// the resulting imagers back. What makes a driver a candidate is the level stored under
// DRIVER_LEGACY_LEVEL together with the marks on the AOVs below it.
class LegacyDenoiserConversionTest : public TranslatorTest {
protected:
  void SetUp() override {
    RegisterRendererVideoPostForProcess();
    TranslatorTest::SetUp();
    renderer_elements::RegisterRendererElements();
  }
  // A driver as an older file leaves it: its file's level stored by its Read.
  BaseObject* OldDriver(const char* name, Int32 level, std::initializer_list<std::pair<const char*, bool>> aovs) {
    BaseObject* driver = renderer_elements::AllocDriver(name, "driver_exr");
    // Each driver goes behind the last object, so document order equals the order of the calls. In
    // an empty document last stays null and the driver becomes the first object.
    BaseObject* last = doc->GetFirstObject();
    while (last && last->GetNext()) last = last->GetNext();
    doc->InsertObject(driver, nullptr, last);
    // Read is called directly without a file, since the level is all that matters here. It leaves
    // the level in the driver's settings, where the conversion finds it.
    driver->GetNodeData<NodeData>()->Read(driver, nullptr, level);
    for (const auto& [aovName, marked] : aovs) {
      BaseObject* aov = renderer_elements::AllocAovObject(aovName);
      // Written for unmarked AOVs too, so they hold an explicit false and not a missing value.
      aov->GetDataInstance()->SetBool(kAovDenoiseMark, marked);
      aov->InsertUnderLast(driver);
    }
    return driver;
  }
  // Collects the imagers in chain order. It needs active render data, so it cannot be used once a
  // test has removed the render settings.
  std::vector<BaseVideoPost*> Imagers() {
    std::vector<BaseVideoPost*> out;
    for (BaseVideoPost* vp = doc->GetActiveRenderData()->GetFirstVideoPost(); vp; vp = vp->GetNext())
      if (vp->GetType() == kOstrelImagerVideoPostId) out.push_back(vp);
    return out;
  }
  static std::string Name(BaseList2D* element) { return StringToStdString(element->GetName()); }
};

TEST_F(LegacyDenoiserConversionTest, ASingleDriversMarksMakeOneImagerForAllDrivers) {
  struct Case {
    std::vector<std::pair<const char*, bool>> aovs;
    Int32 aovMode;
    const char* expression;
  };
  // With both AOVs marked, the layers are listed by name, "beauty" appearing as "RGBA", under
  // selection 2. With just "beauty" marked, the selection is 0 and the expression "*".
  const Case cases[] = {
      {{{"beauty", true}, {"N", true}}, 2, "RGBA N"},
      {{{"beauty", true}, {"N", false}}, 0, "*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    // Built by hand because OldDriver takes an initializer list, while the cases keep their AOVs
    // in a vector.
    BaseObject* driver = renderer_elements::AllocDriver("EXR", "driver_exr");
    doc->InsertObject(driver, nullptr, nullptr);
    driver->GetNodeData<NodeData>()->Read(driver, nullptr, 1000100);
    for (const auto& [aovName, marked] : c.aovs) {
      BaseObject* aov = renderer_elements::AllocAovObject(aovName);
      aov->GetDataInstance()->SetBool(kAovDenoiseMark, marked);
      aov->InsertUnderLast(driver);
    }
    ConvertLegacyDenoiserSettings(doc);
    const auto imagers = Imagers();
    ASSERT_EQ(imagers.size(), 1u);
    // A lone driver's imager carries no driver name and, with driver mode 0, no list of drivers.
    EXPECT_EQ(Name(imagers[0]), "Ostrel optix denoiser");
    const BaseContainer* bc = GetImagerSettings(imagers[0]);
    EXPECT_EQ(bc->GetInt32(IMAGER_TYPE), Id("imager_denoiser_optix"));
    EXPECT_EQ(bc->GetInt32(IMAGER_DRIVER_MODE), 0);
    EXPECT_EQ(bc->GetInt32(IMAGER_LAYER_SELECTION), c.aovMode);
    EXPECT_EQ(StringToStdString(bc->GetString(IMAGER_LAYER_CUSTOM)), c.expression);
    EXPECT_TRUE(bc->GetBool(Id("imager_denoiser_optix.use_suffix")));
    EXPECT_EQ(StringToStdString(bc->GetString(Id("imager_denoiser_optix.output_suffix"))), "_denoise");
    // The conversion removes the stored level. A missing level reads as 0, which does not convert,
    // and so the second call below finds nothing to do.
    EXPECT_EQ(driver->GetDataInstance()->GetType(DRIVER_LEGACY_LEVEL), DA_NIL);
    EXPECT_EQ(GetRenderFilterType(doc), Id("box_filter"));
    // Once converted, nothing more happens.
    ConvertLegacyDenoiserSettings(doc);
    EXPECT_EQ(Imagers().size(), 1u);
    // The imager and the driver are both taken out before the next case. A driver left behind
    // would make two, and with several drivers the names and the driver mode differ.
    BaseVideoPost* imager = imagers[0];
    imager->Remove();
    BaseVideoPost::Free(imager);
    BaseObject::Free(driver);
  }
}

TEST_F(LegacyDenoiserConversionTest, SeveralDriversGetOneImagerEachInDriverOrder) {
  // The drivers mark different AOVs, yet each gets an imager of its own and neither mark is merged
  // into the other's.
  BaseObject* first = OldDriver("First", 1000100, {{"diffuse", true}});
  BaseObject* second = OldDriver("Second", 1000100, {{"beauty", true}});
  ConvertLegacyDenoiserSettings(doc);
  const auto imagers = Imagers();
  ASSERT_EQ(imagers.size(), 2u);
  BaseObject* drivers[] = {first, second};
  const char* names[] = {"Ostrel optix denoiser of First", "Ostrel optix denoiser of Second"};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Name(imagers[i]), names[i]);
    const BaseContainer* bc = GetImagerSettings(imagers[i]);
    // Mode 1 restricts the imager to the drivers in its list, which must hold exactly its own
    // driver.
    EXPECT_EQ(bc->GetInt32(IMAGER_DRIVER_MODE), 1);
    // The custom data comes back as a general type and is null when the setting is absent, hence
    // the cast and the check after it.
    const auto* list = static_cast<const InExcludeData*>(bc->GetCustomDataType(IMAGER_DRIVERS, CUSTOMDATATYPE_INEXCLUDE_LIST));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetObjectCount(), 1);
    EXPECT_EQ(list->ObjectFromIndex(doc, 0), drivers[i]);
  }
}

TEST_F(LegacyDenoiserConversionTest, OnlyLevelsUpToTheLastLegacyVersionConvert) {
  struct Case {
    Int32 level;
    bool converts;
  };
  // Both borders of the accepted range, 1 to 1000144, and the values just outside it. 0 is also
  // what a driver without a stored level reads as.
  for (const Case c : {Case{0, false}, Case{1000145, false}, Case{1, true}, Case{1000144, true}}) {
    SCOPED_TRACE(c.level);
    BaseObject* driver = OldDriver("EXR", 1000100, {{"N", true}});
    // Replaces the level that Read stored, so the case tests the conversion's own limits and not
    // what Read chooses to keep.
    driver->GetDataInstance()->SetInt32(DRIVER_LEGACY_LEVEL, c.level);
    ConvertLegacyDenoiserSettings(doc);
    auto imagers = Imagers();
    EXPECT_EQ(imagers.size(), c.converts ? 1u : 0u);
    // A loop, because the refused cases have no imager to free.
    for (BaseVideoPost* imager : imagers) {
      imager->Remove();
      BaseVideoPost::Free(imager);
    }
    BaseObject::Free(driver);
  }
}

TEST_F(LegacyDenoiserConversionTest, TheGpuKeepsItsPixelFilter) {
  BaseContainer* renderer = AddRendererVideoPost(doc);
  renderer->SetInt32(Id("options.render_device"), 1);
  // Any filter but the box filter would do: the CPU conversion switches to that one, so a change
  // would be seen here.
  SetRenderFilterType(doc, Id("gaussian_filter"));
  OldDriver("EXR", 1000100, {{"N", true}});
  ConvertLegacyDenoiserSettings(doc);
  EXPECT_EQ(Imagers().size(), 1u);
  EXPECT_EQ(GetRenderFilterType(doc), Id("gaussian_filter"));
}

// Marks found while the document has no render settings wait for a later conversion.
TEST_F(LegacyDenoiserConversionTest, WithoutRenderSettingsTheMarksStay) {
  BaseObject* driver = OldDriver("EXR", 1000100, {{"N", true}});
  // Asks for the first entry again in each round, since removing one changes the list. The loop
  // ends when none is left.
  while (RenderData* rd = doc->GetFirstRenderData()) {
    rd->Remove();
    RenderData::Free(rd);
  }
  ConvertLegacyDenoiserSettings(doc);
  // The level is the trace that a finished conversion deletes. With it still in place, a later
  // call can pick the driver up again.
  EXPECT_EQ(driver->GetDataInstance()->GetInt32(DRIVER_LEGACY_LEVEL), 1000100);
}

}  // namespace

}  // namespace legacy_denoiser_conversion_test
