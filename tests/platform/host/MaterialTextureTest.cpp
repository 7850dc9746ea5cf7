// The viewport asking a material's plug-in for its texture.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "c4d.h"
#include "host_testing.h"
#include "hostapp/material_texture.h"

namespace material_texture_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Requests textures through hostapp::RequestMaterialTexture for a material whose plug-in is
// registered by the fixture. The plug-in's InitGLImage notes its arguments in g_call and paints
// the bitmap, and the tests compare those notes and the final pixels with what was requested.
// g_call and g_decline are globals because the host makes the plug-in's instances through Alloc,
// which has no way to reach the fixture. SetUp resets both, so a test starts from a count of zero.
constexpr Int32 kPaintingMaterial = 1999131;

// What the last texture request handed the plug-in.
struct Call {
  int count = 0;
  // The colour space starts at -1 so that a reported 0 can be told from a plug-in that was not
  // called.
  Int32 width = 0, height = 0, colorSpace = -1;
  Bool linear = false;
  bool stopped = false;
  BaseDocument* doc = nullptr;
};
Call g_call;
bool g_decline = false;

// Paints its texture one colour; a stopped request or a declining material leaves a stain.
class PaintingMaterial : public MaterialData {
public:
  static NodeData* Alloc() { return NewObjClear<PaintingMaterial>(); }
  Bool InitGLImage(BaseMaterial*, BaseDocument* doc, BaseThread* th, BaseBitmap* bmp, Int32 colorSpace,
                   Bool linearWorkflow) override {
    // The count adds up over a test's requests, while the other fields keep just the latest one.
    ++g_call.count;
    g_call.width = bmp->GetBw();
    g_call.height = bmp->GetBh();
    g_call.colorSpace = colorSpace;
    g_call.linear = linearWorkflow;
    g_call.doc = doc;
    // The thread may be null, which counts as work that is not stopped.
    g_call.stopped = th && th->TestBreak();
    // Painting comes before the refusal on purpose: if the host kept a refused texture, 10, 20, 30
    // would show where the tests expect 128, 128, 128.
    bmp->Clear(10, 20, 30);
    return !g_call.stopped && !g_decline;
  }
};

class StoppedWork : public BaseThread {
public:
  Bool TestBreak() override { return true; }
};

class MaterialTexture : public ::testing::Test {
protected:
  void SetUp() override {
    // The plug-in has to be registered before a material of its type can be allocated. TearDown
    // goes the other way and frees the material before the registry is reset.
    ASSERT_TRUE(RegisterMaterialPlugin(kPaintingMaterial, String("Painting"), 0, &PaintingMaterial::Alloc, String(), 0));
    material = BaseMaterial::Alloc(kPaintingMaterial);
    ASSERT_NE(material, nullptr);
    doc = BaseDocument::Alloc();
    g_call = Call();
    g_decline = false;
  }
  void TearDown() override {
    BaseMaterial::Free(material);
    BaseDocument::Free(doc);
    HostTestResetRegistry();
  }
  // Stops at the first wrong pixel and names its position. A bitmap without pixels would pass, so
  // the size has to be checked separately.
  static void ExpectEveryPixel(const BaseBitmap& bitmap, int r, int g, int b) {
    std::uint16_t pr = 0, pg = 0, pb = 0;
    for (Int32 y = 0; y < bitmap.GetBh(); ++y)
      for (Int32 x = 0; x < bitmap.GetBw(); ++x) {
        bitmap.GetPixel(x, y, &pr, &pg, &pb);
        ASSERT_EQ(std::vector<int>({pr, pg, pb}), std::vector<int>({r, g, b})) << x << "," << y;
      }
  }

  BaseMaterial* material = nullptr;
  BaseDocument* doc = nullptr;
  BaseBitmap bitmap;
  BaseBitmap* texture = &bitmap;
};

TEST_F(MaterialTexture, ThePluginFillsATextureOfTheViewportsSizeWithTheDocumentsColourSettings) {
  doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetInt32(DOCUMENT_LINEARWORKFLOW, 1);
  ASSERT_TRUE(hostapp::RequestMaterialTexture(material, doc, 12, 5, nullptr, texture));
  EXPECT_EQ(g_call.count, 1);
  EXPECT_EQ(g_call.width, 12);
  EXPECT_EQ(g_call.height, 5);
  EXPECT_EQ(g_call.doc, doc);
  EXPECT_EQ(g_call.colorSpace, 0);
  EXPECT_TRUE(g_call.linear);
  EXPECT_FALSE(g_call.stopped) << "work nobody stops";
  ExpectEveryPixel(*texture, 10, 20, 30);

  BaseContainer ocio;
  ocio.SetInt32(50050, 1);
  // The document's own linear switch is turned off here, so the linear flag expected below can
  // come only from the colour management container.
  doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetInt32(DOCUMENT_LINEARWORKFLOW, 0);
  doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetContainer(DOCUMENT_COLORMANAGEMENT, ocio);
  ASSERT_TRUE(hostapp::RequestMaterialTexture(material, doc, 4, 4, nullptr, texture));
  EXPECT_EQ(g_call.colorSpace, 1);
  EXPECT_TRUE(g_call.linear) << "OCIO documents work linearly";
}

TEST_F(MaterialTexture, ADecliningOrStoppedRequestShowsTheDefaultTexture) {
  StoppedWork stopped;
  EXPECT_FALSE(hostapp::RequestMaterialTexture(material, doc, 6, 3, &stopped, texture));
  EXPECT_TRUE(g_call.stopped) << "the plug-in sees the viewport's stop request";
  ExpectEveryPixel(*texture, 128, 128, 128);
  EXPECT_EQ(texture->GetBw(), 6);
  EXPECT_EQ(texture->GetBh(), 3);

  g_decline = true;
  EXPECT_FALSE(hostapp::RequestMaterialTexture(material, doc, 6, 3, nullptr, texture));
  ExpectEveryPixel(*texture, 128, 128, 128);

  // The count is kept to show that the three requests below are turned down before the plug-in is
  // called.
  const int calls = g_call.count;
  BaseMaterial* plain = BaseMaterial::Alloc(Mmaterial);
  EXPECT_FALSE(hostapp::RequestMaterialTexture(plain, doc, 6, 3, nullptr, texture)) << "the host's own material";
  EXPECT_FALSE(hostapp::RequestMaterialTexture(material, doc, 0, 3, nullptr, texture));
  EXPECT_FALSE(hostapp::RequestMaterialTexture(nullptr, doc, 6, 3, nullptr, texture));
  EXPECT_EQ(g_call.count, calls);
  BaseMaterial::Free(plain);
}

}  // namespace

}  // namespace material_texture_test
