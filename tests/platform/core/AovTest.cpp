// The standard AOVs of a core render and its light groups: each filled where the caster
// has a meaning for it, black where it has none, and the groups adding up to the beauty.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ox/ox.h"
#include "support/CoreQuadScene.h"

namespace aov_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using testsupport::CapturedRender;

class AovTest : public testsupport::CoreQuadSceneTest {
 protected:
  void SetUp() override {
    CoreQuadSceneTest::SetUp();
    // Two lights in groups of their own and the sky in the default group; the quad covers
    // the middle half of the picture, a background colour the rest.
    OxNodeSetVec2(camera_, "screen_window_min", -2, -2);
    OxNodeSetVec2(camera_, "screen_window_max", 2, 2);
    OxNodeSetFlt(sky_, "intensity", 0.25f);
    key_ = Node("distant_light", "key");
    OxNodeSetStr(key_, "aov", "key");
    OxNodeSetFlt(key_, "intensity", 2.0f);
    fill_ = Node("point_light", "fill");
    OxNodeSetStr(fill_, "aov", "fill");
    OxNodeSetVec(fill_, "position", 0.5f, 0, 1);
    OxNodeSetRGB(fill_, "color", 0.2f, 0.4f, 1.0f);
    OxNodeSetRGB(surface_, "base_color", 0.8f, 0.5f, 0.25f);
    OxNodeSetFlt(surface_, "emission", 0.5f);
    OxNodeSetRGB(surface_, "emission_color", 0.1f, 0, 0);
    background_ = Node("flat", "backdrop");
    OxNodeSetRGB(background_, "color", 0.05f, 0.1f, 0.15f);
    OxNodeSetPtr(options_, "background", background_);
  }

  OtNode* key_ = nullptr;
  OtNode* fill_ = nullptr;
  OtNode* background_ = nullptr;
};

void ExpectNear(const std::vector<float>& a, const std::vector<float>& b, const std::string& what) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[static_cast<size_t>(c)], b[static_cast<size_t>(c)], 1e-5f) << what << " channel " << c;
}

std::vector<float> Sum(const std::vector<std::vector<float>>& values) {
  std::vector<float> sum(3, 0.0f);
  for (const auto& v : values)
    for (int c = 0; c < 3; ++c) sum[static_cast<size_t>(c)] += v[static_cast<size_t>(c)];
  return sum;
}

TEST_F(AovTest, LightGroupsAddUpToTheBeautyAndEachHoldsOnlyItsLights) {
  SetOutputs({"RGBA RGBA filter capture", "RGBA_key RGBA filter capture", "RGBA_fill RGBA filter capture",
              "RGBA_default RGBA filter capture", "diffuse_key RGB filter capture"});
  const CapturedRender all = Render();
  ASSERT_EQ(all.result, OX_SUCCESS);
  for (const auto& [x, y] : {std::pair{8, 8}, {5, 9}, {0, 0}, {12, 4}}) {
    const std::string at = std::to_string(x) + "," + std::to_string(y);
    ExpectNear(Sum({all.At("RGBA_key", x, y), all.At("RGBA_fill", x, y), all.At("RGBA_default", x, y)}),
               all.At("RGBA", x, y), "groups at " + at);
    ExpectNear(all.At("diffuse_key", x, y), all.At("RGBA_key", x, y), "key's diffuse at " + at);
  }
  // The key group is what the key light alone gives; the fill light is not in it.
  EXPECT_GT(all.At("RGBA_fill", 8, 8)[2], 0.01f);
  OxNodeSetDisabled(fill_, true);
  OxNodeSetFlt(sky_, "intensity", 0.0f);
  OxNodeSetFlt(surface_, "emission", 0.0f);
  const CapturedRender key_only = Render();
  ExpectNear(all.At("RGBA_key", 8, 8), key_only.At("RGBA", 8, 8), "key alone");
}

TEST_F(AovTest, StandardAovsHoldTheirPartOfTheLight) {
  SetOutputs({"RGBA RGBA filter capture", "diffuse RGB filter capture", "direct RGB filter capture",
              "emission RGB filter capture", "albedo RGB filter capture", "background RGB filter capture",
              "specular RGB filter capture", "indirect RGB filter capture", "diffuse_indirect RGB filter capture"});
  const CapturedRender image = Render();
  ASSERT_EQ(image.result, OX_SUCCESS);
  EXPECT_EQ(image.CountWarnings("is not computed"), 0);
  // On the quad: diffuse (the same as direct) and emission make the beauty; albedo is the
  // surface's colour; no background.
  ExpectNear(Sum({image.At("diffuse", 8, 8), image.At("emission", 8, 8)}), image.At("RGBA", 8, 8), "beauty");
  ExpectNear(image.At("direct", 8, 8), image.At("diffuse", 8, 8), "direct");
  ExpectNear(image.At("emission", 8, 8), {0.05f, 0, 0}, "emission");
  ExpectNear(image.At("albedo", 8, 8), {0.8f, 0.5f, 0.25f}, "albedo");
  ExpectNear(image.At("background", 8, 8), {0, 0, 0}, "background on the quad");
  // Where camera rays miss: the background, nothing else.
  ExpectNear(image.At("background", 0, 0), {0.05f, 0.1f, 0.15f}, "background");
  ExpectNear(image.At("RGBA", 0, 0), {0.05f, 0.1f, 0.15f}, "beauty on the background");
  ExpectNear(image.At("albedo", 0, 0), {0, 0, 0}, "albedo on the background");
  // No specular or indirect light in this renderer.
  for (const char* black : {"specular", "indirect", "diffuse_indirect"}) ExpectNear(image.Mean(black), {0, 0, 0}, black);
}

TEST_F(AovTest, AGroupNoLightNamesStaysBlackWithAWarning) {
  SetOutputs({"RGBA RGBA filter capture", "RGBA_rim RGBA filter capture"});
  const CapturedRender image = Render();
  ASSERT_EQ(image.result, OX_SUCCESS);
  EXPECT_EQ(image.CountWarnings("AOV \"RGBA_rim\" is not computed"), 1);
  ExpectNear(image.Mean("RGBA_rim"), {0, 0, 0}, "RGBA_rim");
}

}  // namespace

}  // namespace aov_test
