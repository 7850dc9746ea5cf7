// The object-mask pass: tiles, byte mask and regions of a mask, and a whole pass through the
// core's ray caster that changes only the chosen sphere's pixels over a black background and
// leaves the universe as it was exported; image-file and clipboard backgrounds.
#include <gtest/gtest.h>

#include <algorithm>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_general.h"
#include "c4d_videopost.h"
#include "host_testing_app.h"
#include "plugin/util/ids/HashName.h"
#include "support/TempFolderTree.h"
#include "plugin/render/ObjectMaskPass.h"
#include "plugin/render/Renderer.h"
#include "support/SphereScene.h"

namespace object_mask_pass_test {  // this file's helpers and tests, apart from its neighbours'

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

TEST(ObjectMaskTiles, RegionsMergeEdgesNotCornersAndKeepWholeTiles) {
  // Corner contact only: two regions. A shared edge: one region over both.
  EXPECT_EQ(ObjectMaskPass::MergeTilesToRegions({{0, 0}, {16, 16}}),
            (std::vector<Region>{{0, 15, 0, 15}, {16, 31, 16, 31}}));
  EXPECT_EQ(ObjectMaskPass::MergeTilesToRegions({{16, 0}, {0, 0}, {16, 16}}),
            (std::vector<Region>{{0, 31, 0, 31}}));
  // An edge tile of a 40 x 20 image keeps its 16 pixels, past the image.
  EXPECT_EQ(ObjectMaskPass::MergeTilesToRegions({{32, 16}}), (std::vector<Region>{{32, 47, 16, 31}}));
  EXPECT_TRUE(ObjectMaskPass::MergeTilesToRegions({}).empty());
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
  EXPECT_EQ(masked.aaBefore, 3) << "the export's own quality";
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

// The object-mask pass with the red sphere chosen, over a background of the given mode.
class ObjectMaskBackgroundTest : public testsupport::SphereSceneTest {
protected:
  void SetUp() override {
    SphereSceneTest::SetUp();
    red = AddSphere("red", -165, 30);
    doc->SetActiveObject(red);
    BaseContainer* settings = videoPost->GetDataInstance();
    settings->SetBool(1132, true);
    FillImage(0.5f);
    hosttest::ClearConsole();
  }

  void FillImage(float value) {
    std::vector<float> row(static_cast<size_t>(kSceneWidth) * 4, value);
    for (Int32 y = 0; y < kSceneHeight; ++y) image->SetLine(0, y, kSceneWidth, row.data());
  }
  // The pixel at the top right corner, far from both spheres.
  std::vector<float> Corner() const {
    const std::vector<float> row = ImageRow(0);
    return {row.end() - 4, row.end()};
  }
  // A float image file of one colour, with a layer of one grey value named layerName.
  std::string WriteBackground(const char* name, Int32 width, Int32 height, float r, float g, float b,
                              const char* layerName = nullptr, float layerValue = 0.0f) {
    MultipassBitmap* bitmap = MultipassBitmap::Alloc(width, height, COLORMODE_ARGBf);
    for (Int32 y = 0; y < height; ++y)
      for (Int32 x = 0; x < width; ++x) bitmap->SetPixelFloat(x, y, r, g, b);
    if (layerName) {
      MultipassBitmap* layer = bitmap->AddLayer(nullptr, COLORMODE_RGBf);
      layer->SetName(String(layerName));
      for (Int32 y = 0; y < height; ++y)
        for (Int32 x = 0; x < width; ++x) layer->SetPixelFloat(x, y, layerValue, layerValue, layerValue);
    }
    const std::string path = files.Path(name);
    EXPECT_EQ(bitmap->Save(Filename(path.c_str()), FILTER_EXR, nullptr, SAVEBIT_ALPHA | SAVEBIT_MULTILAYER | SAVEBIT_32BITCHANNELS),
              IMAGERESULT_OK);
    MultipassBitmap::Free(bitmap);
    return path;
  }
  Int32 RenderMasked() {
    Renderer renderer;
    PrepareFrame(renderer, RenderContext::kPictureViewer);
    for (const auto& [id, layer] : aovLayers) renderer.GetContext()->GetOwnDisplayData()->aovLayers[id] = layer;
    return renderer.render();
  }
  bool ConsoleHas(const std::string& text) const {
    const std::vector<std::string> lines = hosttest::ConsoleLines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }
  // Whether a renderer message from the index on holds the text.
  bool MessagesHave(const std::string& text, size_t from = 0) const {
    return std::any_of(Messages().begin() + static_cast<std::ptrdiff_t>(std::min(from, Messages().size())), Messages().end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }

  BaseObject* red = nullptr;
  TempFolderTree files;
  std::map<Int32, Int32> aovLayers;
};

TEST_F(ObjectMaskBackgroundTest, ImageFileFillsTheBufferAndItsMatchingAovLayer) {
  const Int32 diffuse = render->AllocateBufferFX(VPBUFFER_POSTEFFECT, String("diffuse"), 32, true);
  aovLayers[static_cast<Int32>(HashName("diffuse"))] = diffuse;
  BaseContainer* settings = videoPost->GetDataInstance();
  settings->SetInt32(1134, 1);
  settings->SetFilename(1136, Filename(WriteBackground("bg.exr", kSceneWidth, kSceneHeight, 0.25f, 0.5f, 0.75f, "diffuse", 0.3f).c_str()));
  ASSERT_EQ(RenderMasked(), 0);
  const std::vector<float> corner = Corner();
  EXPECT_NEAR(corner[0], 0.25f, 1e-5f);
  EXPECT_NEAR(corner[1], 0.5f, 1e-5f);
  EXPECT_NEAR(corner[2], 0.75f, 1e-5f);
  EXPECT_NEAR(corner[3], 1.0f, 1e-5f);
  // The chosen sphere is rendered over the background: red, not the background's blue.
  const std::vector<float> row = ImageRow(kSceneHeight / 2 + 1);
  const float* onRed = &row[5 * 4];
  EXPECT_GT(onRed[0], onRed[2]);
  MultipassBitmap* layer = render->GetBuffer(VPBUFFER_POSTEFFECT, diffuse);
  ASSERT_NE(layer, nullptr);
  Float32 r = 0, g = 0, b = 0;
  layer->GetPixelFloat(kSceneWidth - 1, 0, &r, &g, &b);
  EXPECT_NEAR(r, 0.3f, 1e-5f);
  EXPECT_FALSE(ConsoleHas("resolution does not match"));
}

TEST_F(ObjectMaskBackgroundTest, ImageOfAnotherSizeIsScaledWithAWarning) {
  hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);  // the renderer's image tool scales it
  BaseContainer* settings = videoPost->GetDataInstance();
  settings->SetInt32(1134, 1);
  settings->SetFilename(1136, Filename(WriteBackground("small.exr", 24, 18, 0.5f, 0.25f, 0.125f).c_str()));
  ASSERT_EQ(RenderMasked(), 0);
  EXPECT_TRUE(ConsoleHas("[tamrik] WARNING | Background image resolution does not match the render, image will be "
                         "scaled. (Background: 24x18 - Render: 48x36)"));
  const std::vector<float> corner = Corner();
  EXPECT_NEAR(corner[0], 0.5f, 1e-3f);
  EXPECT_NEAR(corner[1], 0.25f, 1e-3f);
  EXPECT_NEAR(corner[2], 0.125f, 1e-3f);
}

TEST_F(ObjectMaskBackgroundTest, ClipboardBitmapIsConvertedFromItsProfile) {
  // An 8-bit sRGB picture of half the render's size: scaled, and its colour made linear.
  BaseBitmap* picture = BaseBitmap::Alloc();
  picture->Init(24, 18, 24);
  for (Int32 y = 0; y < 18; ++y)
    for (Int32 x = 0; x < 24; ++x) picture->SetPixel(x, y, 255, 128, 0);
  ASSERT_TRUE(CopyBitmapToClipboard(picture, 0));
  BaseBitmap::Free(picture);
  videoPost->GetDataInstance()->SetInt32(1134, 2);
  ASSERT_EQ(RenderMasked(), 0);
  const std::vector<float> corner = Corner();
  EXPECT_NEAR(corner[0], 1.0f, 1e-3f);
  EXPECT_NEAR(corner[1], 0.2158f, 2e-3f) << "sRGB 128 is linear 0.2158";
  EXPECT_NEAR(corner[2], 0.0f, 1e-3f);
  hosttest::ResetUserInterface();
}

// Backgrounds that cannot be had are reported and leave the host buffers as they were.
TEST_F(ObjectMaskBackgroundTest, MissingBackgroundsAreReportedAndKeepTheBuffers) {
  struct Case {
    const char* what;
    Int32 mode;
    const char* file;      // below the test folder
    bool sequence;         // a sequence of frames 0 to 1000, offset so that render frame 0 is frame 1001
    const char* clipboardText;  // null: the clipboard is empty
    const char* console;   // expected console text, or null
    const char* message;   // expected renderer message text, or null
  };
  const Case cases[] = {
      {"missing file", 1, "none.exr", false, nullptr, nullptr, "Failed to load background image: "},
      {"frame outside the sequence", 1, "seq.0005.exr", true, nullptr, nullptr, "Failed to load background image: "},
      {"text on the clipboard", 2, "", false, "some text",
       "[tamrik] ERROR | Failed to load bitmap from clipboard (clipboard type: string)", nullptr},
      {"empty clipboard", 2, "", false, nullptr,
       "[tamrik] ERROR | Failed to load bitmap from clipboard (clipboard type: empty)", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hosttest::ResetUserInterface();
    if (c.clipboardText) CopyStringToClipboard(String(c.clipboardText));
    BaseContainer* settings = videoPost->GetDataInstance();
    settings->SetInt32(1134, c.mode);
    settings->SetFilename(1136, Filename(files.Path(c.file).c_str()));
    settings->SetBool(1142, c.sequence);
    settings->SetInt32(1146, -1001);
    FillImage(0.5f);
    hosttest::ClearConsole();
    const size_t firstMessage = Messages().size();
    ASSERT_EQ(RenderMasked(), 0);
    if (c.console) { EXPECT_TRUE(ConsoleHas(c.console)) << testing::PrintToString(hosttest::ConsoleLines()); }
    EXPECT_EQ(MessagesHave("Failed to load background image: ", firstMessage), c.message != nullptr);
    EXPECT_EQ(Corner(), std::vector<float>(4, 0.5f));
  }
  hosttest::ResetUserInterface();
}

}  // namespace

}  // namespace object_mask_pass_test
