// End to end: a group soloed in the light manager is the only light in the core's render.
#include <gtest/gtest.h>

#include <string>

#include "c4d_documentload.h"
#include "c4d_render.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/aovs/LightManagerFixture.h"
#include "support/RenderScript.h"

namespace light_manager_render_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// The centre pixel of the cube example, rendered small.
Vector RenderCentre(BaseDocument* scene) {
  // Light adds up in the renderer's linear values, before a display view's tone curve.
  for (BaseVideoPost* post = scene->GetActiveRenderData()->GetFirstVideoPost(); post; post = post->GetNext())
    if (post->GetType() == kRendererVideoPostId) post->GetDataInstance()->SetBool(kApplyDisplayViewId, false);
  BaseContainer settings = *scene->GetActiveRenderData()->GetDataInstance();
  settings.SetFloat(RDATA_XRES, 64);
  settings.SetFloat(RDATA_YRES, 48);
  MultipassBitmap* image = MultipassBitmap::Alloc(64, 48, COLORMODE_ARGBf);
  const RENDERRESULT result = RenderDocument(scene, settings, nullptr, nullptr, image, RENDERFLAGS_EXTERNAL, nullptr);
  Float32 r = 0, g = 0, b = 0;
  image->GetPixelFloat(32, 24, &r, &g, &b);
  MultipassBitmap::Free(image);
  EXPECT_EQ(result, RENDERRESULT_OK);
  return Vector(r, g, b);
}

TEST_F(LightManagerTest, SoloingAGroupRendersWithThatGroupsLightsOnly) {
  ASSERT_TRUE(LoadFile(Filename(String(testsupport::kCubeExample))));
  doc = GetActiveDocument();
  BaseObject* sun = doc->SearchObject(String("Sun"));
  ASSERT_NE(sun, nullptr);
  // Suns alike in three groups: key has one, fill two, rim three.
  const std::pair<const char*, int> groups[] = {{"key", 1}, {"fill", 2}, {"rim", 3}};
  for (const auto& [group, count] : groups)
    for (int i = 0; i < count; ++i) {
      const std::string name = group + std::to_string(i);
      HostLight(name.c_str(), group, LIGHT_TYPE_DISTANT)->SetMg(sun->GetMg());
    }
  sun->Remove();
  BaseObject::Free(sun);
  const Vector all = RenderCentre(doc);
  ASSERT_GT(all.x, 0.05);

  OstrelLightManagerDialog& window = Open();
  hosttest::PressButton(window, 1000 + 20 * RowOf("fill") + kColumnSolo);
  EXPECT_EQ(doc->SearchObject(String("rim0"))->GetRenderMode(), MODE_OFF);
  // Lit by the fill group's two suns alone: 2 of 6.
  EXPECT_NEAR(RenderCentre(doc).x, all.x / 3, all.x * 0.02);

  // Unsoloed, every sun lights the cube again.
  hosttest::PressButton(window, 1000 + 20 * RowOf("fill") + kColumnSolo);
  EXPECT_NEAR(RenderCentre(doc).x, all.x, all.x * 0.02);
}

}  // namespace

}  // namespace light_manager_render_test
