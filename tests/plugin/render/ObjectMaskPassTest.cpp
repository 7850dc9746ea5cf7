// The object-mask pass: tiles, byte mask and regions of a mask, and a whole pass through the
// core's ray caster that changes only the chosen sphere's pixels over a black background and
// leaves the universe as it was exported.
#include <gtest/gtest.h>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_videopost.h"
#include "plugin/render/ObjectMaskPass.h"
#include "plugin/render/Renderer.h"
#include "support/SphereScene.h"

namespace {

using testsupport::kSceneHeight;
using testsupport::kSceneWidth;
using Region = ObjectMaskPass::Region;
using Tile = ObjectMaskPass::Tile;

TEST(ObjectMaskTiles, TilesOfAMask) {
  std::vector<float> mask(1920 * 1080, 0.0f);
  mask[1079 * 1920 + 1919] = 1.0f;  // the last pixel: bottom-right tile, rows 1072 to 1079 exist
  mask[20 * 1920 + 5] = 0.5f;
  const std::vector<Tile> tiles = ObjectMaskPass::CollectMaskedTiles(mask, 1920, 1080);
  EXPECT_EQ(tiles, (std::vector<Tile>{{0, 16}, {1904, 1072}}));
  const std::vector<unsigned char> bytes = ObjectMaskPass::MakeByteMask(mask);
  EXPECT_EQ(bytes[20 * 1920 + 5], 1);
  EXPECT_EQ(bytes[20 * 1920 + 6], 0);
  // 1920 x 1080 has 120 x 68 tiles.
  std::vector<float> full(1920 * 1080, 1.0f);
  EXPECT_EQ(ObjectMaskPass::CollectMaskedTiles(full, 1920, 1080).size(), 120u * 68u);
}

TEST(ObjectMaskTiles, RegionsMergeEdgesNotCornersAndStayInTheImage) {
  // Corner contact only: two regions. A shared edge: one region over both.
  EXPECT_EQ(ObjectMaskPass::MergeTilesToRegions({{0, 0}, {16, 16}}, 100, 100),
            (std::vector<Region>{{0, 15, 0, 15}, {16, 31, 16, 31}}));
  EXPECT_EQ(ObjectMaskPass::MergeTilesToRegions({{16, 0}, {0, 0}, {16, 16}}, 100, 100),
            (std::vector<Region>{{0, 31, 0, 31}}));
  // Edge tiles of a 40 x 20 image are clipped.
  EXPECT_EQ(ObjectMaskPass::MergeTilesToRegions({{32, 16}}, 40, 20), (std::vector<Region>{{32, 39, 16, 19}}));
  EXPECT_TRUE(ObjectMaskPass::MergeTilesToRegions({}, 40, 20).empty());
}

// Records the options and shapes as the mask render leaves them.
class RecordingRenderer : public Renderer {
public:
  void exportScene() override {
    Renderer::exportScene();
    OtNode* options = OxUniverseGetOptions(GetContext()->GetUniverse());
    aaBefore = OxNodeGetInt(options, "AA_samples");
    outputsBefore = OxArrayGetStr(OxNodeGetArray(options, "outputs"), 0).c_str();
    ignoreLightsBefore = OxNodeGetBool(options, "ignore_lights");
  }
  Int32 doRender() override {
    const Int32 result = Renderer::doRender();
    OtUniverse* universe = GetContext()->GetUniverse();
    OtNode* options = OxUniverseGetOptions(universe);
    aaAfter = OxNodeGetInt(options, "AA_samples");
    const OtArray* outputs = OxNodeGetArray(options, "outputs");
    outputsAfter = outputs && OxArrayGetNumElements(outputs) == 1 ? OxArrayGetStr(outputs, 0).c_str() : "";
    ignoreLightsAfter = OxNodeGetBool(options, "ignore_lights");
    OtNode* display = OxNodeLookUpByName(universe, "c4d_display");
    renderModeAfter = display ? OxNodeGetUInt(display, "render_mode") : 0;
    maskNodeKept = OxNodeLookUpByName(universe, "_object_mask") != nullptr;
    return result;
  }
  int aaBefore = 0, aaAfter = 0;
  bool ignoreLightsBefore = true, ignoreLightsAfter = true, maskNodeKept = false;
  unsigned renderModeAfter = 99;
  std::string outputsBefore, outputsAfter;
};

class ObjectMaskPassTest : public testsupport::SphereSceneTest {};

TEST_F(ObjectMaskPassTest, OnlyTheChosenSpherePixelsAreRenderedOverBlack) {
  BaseObject* red = AddSphere("red", -165, 30);  // left of the middle sphere, apart from it on the screen
  Renderer plain;
  PrepareFrame(plain, RenderContext::kPictureViewer);
  ASSERT_EQ(plain.render(), 0);
  std::vector<std::vector<float>> reference;
  for (Int32 y = 0; y < kSceneHeight; ++y) reference.push_back(ImageRow(y));

  std::vector<float> grey(static_cast<size_t>(kSceneWidth) * 4, 0.5f);
  for (Int32 y = 0; y < kSceneHeight; ++y) image->SetLine(0, y, kSceneWidth, grey.data());
  doc->SetActiveObject(red);
  videoPost->GetDataInstance()->SetBool(1132, true);
  RecordingRenderer masked;
  PrepareFrame(masked, RenderContext::kPictureViewer);
  ASSERT_EQ(masked.render(), 0);

  int redPixels = 0, otherPixels = 0;
  for (Int32 y = 0; y < kSceneHeight; ++y) {
    const std::vector<float> row = ImageRow(y);
    for (Int32 x = 0; x < kSceneWidth; ++x) {
      const float* before = &reference[y][x * 4];
      const float* after = &row[x * 4];
      // The red sphere covers x 1 to 8 of the frame, the middle sphere x 12 to 36.
      const bool isRed = before[3] > 0.5f && x < 10;
      if (isRed) {
        ++redPixels;
        for (int k = 0; k < 4; ++k) ASSERT_NEAR(after[k], before[k], 1e-5f) << x << "," << y;
      } else if (before[3] > 0.5f && x > 13) {
        ++otherPixels;
        for (int k = 0; k < 4; ++k) ASSERT_EQ(after[k], 0.0f) << "the other sphere is background: " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(ImageRow(0)[(kSceneWidth - 1) * 4], 0.0f) << "the grey picture became a black background";
  EXPECT_GT(redPixels, 10);
  EXPECT_GT(otherPixels, 10);
  // The mask render gave back every option, the outputs and the driver's mode.
  EXPECT_EQ(masked.aaAfter, masked.aaBefore);
  EXPECT_EQ(masked.outputsAfter, masked.outputsBefore);
  EXPECT_EQ(masked.ignoreLightsAfter, masked.ignoreLightsBefore);
  EXPECT_EQ(masked.renderModeAfter, static_cast<unsigned>(RenderContext::kPictureViewer));
  EXPECT_TRUE(masked.maskNodeKept);
}

TEST_F(ObjectMaskPassTest, MaterialWithoutNodeIsSkippedAndSelectionModes) {
  ObjectMaskPass pass;
  BaseObject* child = BaseObject::Alloc(Osphere);
  child->InsertUnder(sphere);
  doc->SetActiveObject(sphere);
  std::set<BaseObject*> objects;
  std::set<BaseList2D*> materials;
  pass.selectionMode = 0;
  pass.CollectSelection(doc, objects, materials);
  EXPECT_EQ(objects, (std::set<BaseObject*>{sphere, child}));
  objects.clear();
  pass.includeChildren = false;
  pass.CollectSelection(doc, objects, materials);
  EXPECT_EQ(objects, (std::set<BaseObject*>{sphere}));
  objects.clear();
  pass.selectionMode = 3;
  pass.listElements = {{nullptr, true}, {sphere, true}, {camera, false}};
  pass.CollectSelection(doc, objects, materials);
  EXPECT_EQ(objects, (std::set<BaseObject*>{sphere, child, camera}));
  objects.clear();
  pass.selectionMode = 7;
  pass.CollectSelection(doc, objects, materials);
  EXPECT_TRUE(objects.empty() && materials.empty());
}

}  // namespace
