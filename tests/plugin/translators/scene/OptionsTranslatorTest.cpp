// The options translator: what the render settings and the job make of the options node.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <thread>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/RendererElements.h"
#include "support/PresetLibrary.h"
#include "support/TempFolderTree.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "support/TranslatorFixture.h"
#include "c4d_customdata.h"
#include "c4d_renderdata.h"
#include "plugin/translators/factory/BuiltinModule.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/videopost/OstrelRenderer.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/registry/LightGroupTable.h"
#include "plugin/translators/scene/CameraTranslator.h"
#include "plugin/translators/scene/OptionsTranslator.h"
#include "plugin/translators/scene/OxDriverTranslator.h"
#include "plugin/translators/scene/OxOperatorTranslator.h"
#include "plugin/objects/OstrelOperator.h"
#include "plugin/operator/OstrelOperatorGvOperator.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "c4d_graphview.h"
#include "plugin/translators/scene/StereoCameraTranslator.h"
#include "plugin/display/IPRImageArea.h"
#include "host_testing_gui.h"
#include "c4d_bitmap.h"
#include "c4d_render.h"
#include "plugin/util/maths/Units.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/parameters/OstrelFilterData.h"
#include "plugin/parameters/RenderFilterType.h"
#include "plugin/util/documents/RenderSettingsQueries.h"
#include "ox_testing.h"

namespace options_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// Gives each test a document whose active render data holds the renderer's video post, and a
// context that points at it. The translators are left to the tests, because many of them set the
// render kind or the settings first.
class OptionsTranslatorTest : public TranslatorTest {
protected:
  void SetUp() override {
    // The base class comes first: the document and the context used below are its work.
    TranslatorTest::SetUp();
    // Other tests of this program may have registered the renderer already.
    if (!FindPlugin(kRendererVideoPostId)) {
      // The registration outlives the single test, which is why the lookup above guards it. A
      // fatal failure here ends SetUp before the code below allocates a video post of an unknown
      // type.
      ASSERT_TRUE(HostTestRegisterForProcess([] { return OstrelRenderer::Register(); }));
    }
    renderer_elements::RegisterRendererElements();
    // The driver objects' translators come from the built-in module's factory.
    ModuleManager::GetInstance().Clear();
    // The manager was cleared just before, so modules left by another test cannot answer in place
    // of the built-in one.
    RegisterBuiltinModule();
    videoPost = BaseVideoPost::Alloc(kRendererVideoPostId);
    doc->GetActiveRenderData()->InsertVideoPostLast(videoPost);
    // This points into the video post's own container, so a value set through it is seen at once.
    // Such an edit does not mark the post as changed, so a test that watches for changes has to
    // call SetDirty or go through SetParameter.
    settings = videoPost->GetDataInstance();
    // With this size the last pixel has the indices 100 and 80, which keeps the region arithmetic
    // easy to follow: a fraction of 0.25 across is pixel 25, and 1.0 down is pixel 80.
    context.SetBorders(101, 81);
    context.SetVideoPost(videoPost);
  }

  void TearDown() override {
    // The base class tears down before the modules are cleared, the reverse of the order in SetUp.
    TranslatorTest::TearDown();
    ModuleManager::GetInstance().Clear();
  }

  // A translator of the video post, initialised and owned by the graph.
  OptionsTranslator* MakeOptions() {
    // Init runs before the translator joins the graph, and the node is fetched last. The graph
    // then owns the translator, so tests must not delete it.
    auto* options = new OptionsTranslator(videoPost, &context);
    options->Init();
    graph.AddTranslator(options);
    options->EnsureNode();
    return options;
  }
  // A fresh translator exported at step 0; the options node.
  OtNode* Export() {
    // Each call adds another options translator, but they all write to the one options node of the
    // universe. Values that an export does not write therefore survive from the call before.
    OptionsTranslator* options = MakeOptions();
    options->Export(0);
    return options->GetNode();
  }
  // After an export the render core snapshots every translator of the job.
  void SnapshotAll() {
    // The options also look at translators linked to them, such as drivers, shaders and the
    // camera. Taking the snapshot over the whole graph gives them a common baseline.
    for (auto it = graph.Begin(); it != graph.End(); ++it) (*it)->StoreDirtySnapshot();
  }
  // The order is min x, max x, min y, max y, and the expected arrays of the region test use the
  // same one.
  std::array<Int32, 4> Region(OtNode* node) {
    return {OxNodeGetInt(node, "region_min_x"), OxNodeGetInt(node, "region_max_x"), OxNodeGetInt(node, "region_min_y"),
            OxNodeGetInt(node, "region_max_y")};
  }
  // Moves the document's time alone. The context keeps its own render time, and the dirty test
  // below relies on the two being apart.
  void SetFrame(Int32 frame) { doc->SetTime(BaseTime(frame, doc->GetFps())); }

  BaseVideoPost* videoPost = nullptr;
  BaseContainer* settings = nullptr;
};

TEST_F(OptionsTranslatorTest, TheNodeIsTheUniversesOptions) {
  OptionsTranslator* options = MakeOptions();
  // The options node belongs to the universe, so the translator must hand back that node and not
  // make a second one.
  EXPECT_EQ(options->GetNode(), OxUniverseGetOptions(universe));
  EXPECT_EQ(std::string(options->GetNodeEntryName()), "options");
  options->Export(0);
  EXPECT_EQ(OxNodeGetInt(options->GetNode(), "xres"), 101);
  EXPECT_EQ(OxNodeGetInt(options->GetNode(), "yres"), 81);
  EXPECT_EQ(RendererMessageCount("WARNING"), 0);
}

TEST_F(OptionsTranslatorTest, RegionFromTheJobTilesAndInteractiveFractions) {
  // INT_MIN in a bound is how the options node says that no region is set.
  constexpr Int32 kNone = INT_MIN;
  RenderRegion tile9;
  // The expected bounds come from the function that splits the image, so this test checks which
  // tile is chosen and how it is written, not the split itself.
  ComputeTileRegion(101, 81, 8, 8, 9, tile9);
  // Frame 69 lies past the 64 tiles of an 8 by 8 grid. The region is then moved to the far end of
  // the integer range, where no pixel of the image lies, because leaving it unset would render the
  // whole picture. The interactive render ignores tiles, and the fractions count there alone.
  struct Case {
    const char* name;
    Int32 kind;
    bool tiled;
    Int32 frame;
    bool fractions;
    std::array<Int32, 4> expected;
  } cases[] = {
      {"final render without region", RenderContext::kPictureViewer, false, 0, false, {kNone, kNone, kNone, kNone}},
      {"tile past the last one", RenderContext::kPictureViewer, true, 69, false,
       {2147483646, 2147483647, 2147483646, 2147483647}},
      {"tile nine", RenderContext::kPictureViewer, true, 9, false, {tile9.xMin, tile9.xMax, tile9.yMin, tile9.yMax}},
      {"interactive tiles keep the region", RenderContext::kIpr, true, 69, false, {kNone, kNone, kNone, kNone}},
      {"interactive fractions", RenderContext::kIpr, false, 0, true, {25, 75, 0, 80}},
      {"fractions outside the interactive render", RenderContext::kPictureViewer, false, 0, true,
       {kNone, kNone, kNone, kNone}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    context.SetRenderKind(c.kind);
    settings->SetBool(1117, c.tiled);
    settings->SetInt32(1118, 8);
    settings->SetInt32(1119, 8);
    // The current frame picks the tile, so a frame range renders the picture piece by piece.
    SetFrame(c.frame);
    if (c.fractions)
      context.SetRegionFractions(0.25, 0.75, 0.0, 1.0);
    else
      context.SetRegionFractions(0, 0, 0, 0);
    // This translator stays out of the graph and ends with the row, so the rows do not pile up
    // translators.
    OptionsTranslator options(videoPost, &context);
    options.EnsureNode();
    options.Export(0);
    // For the interactive row the fractions are taken of the last pixel index: 0.25 * 100 = 25,
    // 0.75 * 100 = 75, 0 and 1.0 * 80 = 80.
    EXPECT_EQ(Region(options.GetNode()), c.expected);
  }
}

// A tiled final render blanks the render's image before its tile; the interactive view
// marks the tile instead.
TEST_F(OptionsTranslatorTest, TiledRendersClearTheImageOrMarkTheView) {
  settings->SetBool(1117, true);
  settings->SetInt32(1118, 2);
  settings->SetInt32(1119, 2);
  SetFrame(1);
  MultipassBitmap* image = MultipassBitmap::Alloc(101, 81, COLORMODE_RGBf);
  // The image starts out white, so a black pixel after the export can only come from the clearing.
  image->Clear(255, 255, 255);
  Render render(BaseContainer(), image);
  VideoPostStruct call;
  call.render = &render;
  call.doc = doc;
  // The translator reaches the image through the render call, so the call has to be in the context
  // before the export.
  context.SetRenderCall(&call);
  Export();
  // The channels start at 1, so a read that left them untouched would not pass for black.
  Float32 r = 1, g = 1, b = 1;
  image->GetPixelFloat(80, 70, &r, &g, &b);
  EXPECT_EQ(r + g + b, 0.0f);
  // The call lives on this test's stack and its image is freed next, so the context must let go of
  // it first.
  context.SetRenderCall(nullptr);
  MultipassBitmap::Free(image);

  IPRImageArea area;
  // The shared record forgets the area before the area goes, whatever the test's outcome.
  struct ForgetArea {
    ~ForgetArea() { RenderContext::GetSharedDisplayData()->imageArea = nullptr; }
  } forgetArea;
  DisplayDriverData* shared = RenderContext::GetSharedDisplayData();
  shared->imageArea = &area;
  context.SetRenderKind(RenderContext::kIpr);
  RenderRegion tile;
  // The same tile that the export picks: a grid of 2 by 2, and frame 1 set above.
  ComputeTileRegion(101, 81, 2, 2, 1, tile);
  Export();
  const IprRenderRegion marked = area.GetRenderRegion();
  EXPECT_TRUE(marked.on);
  // The view holds the region as fractions of the last pixel index, hence 100 and 80 and not the
  // image size 101 by 81.
  EXPECT_FLOAT_EQ(marked.x0, tile.xMin / 100.0f);
  EXPECT_FLOAT_EQ(marked.x1, tile.xMax / 100.0f);
  EXPECT_FLOAT_EQ(marked.y1, tile.yMax / 80.0f);
  // The view draws it: a green frame over the image.
  area.SetImageSize(101, 81);
  hosttest::LayoutUserArea(area, 101, 81);
  // Without offsets the image begins at the area's corner, so a fraction times the image size
  // gives the pixel to look at.
  area.SetOffsetX(0.0f);
  area.SetOffsetY(0.0f);
  hosttest::RedrawUserArea(area, 0, 0, 100, 80);
  Int32 red = 0, green = 0, blue = 0;
  // The pixel read is the tile's first corner, which lies on the frame that the view draws.
  hosttest::UserAreaPixel(area, static_cast<Int32>(marked.x0 * 101.0f), static_cast<Int32>(marked.y0 * 81.0f), red,
                          green, blue);
  EXPECT_EQ(red, 80);
  EXPECT_EQ(green, 255);
  EXPECT_EQ(blue, 80);
  SetFrame(9);  // past the last tile
  // A grid of 2 by 2 has no tile for frame 9, so the mark left by the earlier export has to be
  // taken off again.
  Export();
  EXPECT_FALSE(area.GetRenderRegion().on);
}

// Search paths: written by a new translator and when an edit changed their texts; the
// document's own texture and volume folders and the plug-in's procedurals are offered.
TEST_F(OptionsTranslatorTest, SearchPathsFollowTheirSettings) {
  TempFolderTree tree;
  const std::string maps = tree.AddFolder("maps");
  const std::string shaders = tree.AddFolder("shaders");
  tree.AddFolder("tex");  // the document has no "vol" folder
  settings->SetString(ParamIdHash("options.texture_searchpath"), String(maps.c_str()));
  settings->SetString(ParamIdHash("options.procedural_searchpath"), String(shaders.c_str()));
  // The tex folder is looked for beside the document, so the document needs its path before the
  // options are exported.
  doc->SetDocumentPath(Filename(tree.Root().c_str()));
  OptionsTranslator* options = MakeOptions();
  options->Export(0);
  OtNode* node = options->GetNode();
  EXPECT_EQ(OxNodeGetStr(node, "texture_searchpath").str(), maps);
  const std::string procedural = OxNodeGetStr(node, "procedural_searchpath").str();
  // The folder from the settings stands at the end, behind what the plug-in adds for itself. That
  // first part depends on the installation, so only the tail is compared.
  EXPECT_EQ(procedural.substr(procedural.size() - shaders.size()), shaders);
  // Just one folder is offered, because a volume folder that does not exist is left out.
  EXPECT_EQ(context.GetTexturePaths(), std::set<std::string>{tree.Root() + "/tex"});
  SnapshotAll();

  // The edits add up from row to row, and the flag tells whether the row's own edit must ask for
  // the search paths. A row must not inherit the answer of the one before.
  struct Case {
    const char* name;
    std::function<void()> edit;
    bool searchPaths;
  } cases[] = {
      {"another setting", [&] { settings->SetInt32(ParamIdHash("options.threads"), 3); }, false},
      {"the texture path", [&] { settings->SetString(ParamIdHash("options.texture_searchpath"), String(shaders.c_str())); },
       true},
      {"the subfolder switch", [&] { settings->SetBool(2111, true); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.edit();
    // The edits go straight into the container, so the change has to be announced by hand.
    videoPost->SetDirty(DIRTYFLAGS_DATA);
    options->InvalidateDirtyState();
    options->ComputeDirtyFlags();
    // Only the search path bit is compared. Other bits may be set too, since any edit of the
    // settings is a change.
    EXPECT_EQ((options->GetDirtyFlags() & OptionsTranslator::kUpdateSearchPaths) != 0, c.searchPaths);
    options->AddUpdateFlags(0);
    options->AddUpdateFlags(options->GetDirtyFlags());
    // The export runs with the flags that were just found, as an update during an interactive
    // render does.
    options->Export(0);
    // The new state becomes the baseline, so that the next row is judged by its own edit alone.
    options->StoreDirtySnapshot();
  }
  // The text set in the second row has reached the node, so the flag did lead to a new write of
  // the path.
  EXPECT_EQ(OxNodeGetStr(node, "texture_searchpath").str(), shaders);

  // Team Render renders take the document folder itself too.
  context.SetRenderKind(RenderContext::kTeamRender);
  // A new translator writes the search paths in its first export, so no edit is needed to see the
  // folder of the document added.
  Export();
  EXPECT_EQ(context.GetTexturePaths().count(tree.Root()), 1u);
}

// The bucket size is halved until it suits the region. From 64, a region of 100 gives 32 and then
// 16, a region of 40 goes one step further to 8, and a region of 400 keeps 64. If the halving gets
// down to 2, the size from the settings is used unchanged.
TEST_F(OptionsTranslatorTest, SmallRegionsGetSmallerBuckets) {
  struct Case {
    Int32 size;
    Int32 kind;
    Int32 expected;
  } cases[] = {
      {100, RenderContext::kPictureViewer, 16},
      {40, RenderContext::kPictureViewer, 8},
      {2, RenderContext::kPictureViewer, 64},  // halving reaches 2 first
      {400, RenderContext::kPictureViewer, 64},
      {40, RenderContext::kSceneExport, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    context.SetRenderKind(c.kind);
    // The region starts away from the origin, so a calculation that took the upper bound for the
    // size would be off by 10 or 5.
    context.SetRegion(10, 10 + c.size, 5, 5 + c.size);
    OtNode* node = OxUniverseGetOptions(universe);
    settings->SetInt32(ParamIdHash("options.bucket_size"), 64);
    OptionsTranslator options(videoPost, &context);
    options.EnsureNode();
    options.Export(0);
    // The scene export row has the same region as the second row but keeps 64, because a written
    // scene carries the size from the settings.
    EXPECT_EQ(OxNodeGetInt(node, "bucket_size"), c.expected);
  }
  // The interactive render's own bucket size is halved from there.
  context.SetRenderKind(RenderContext::kIpr);
  settings->SetBool(2105, true);
  // The setting of 64 is still in place, so the 16 expected below is one halving of this 32. From
  // 64 it would take two.
  settings->SetInt32(2106, 32);
  context.SetRegion(0, 100, 0, 100);
  OptionsTranslator options(videoPost, &context);
  options.EnsureNode();
  options.Export(0);
  EXPECT_EQ(OxNodeGetInt(options.GetNode(), "bucket_size"), 16);
}

TEST_F(OptionsTranslatorTest, ThreadsClampsAndSamples) {
  // Automatic gives -1 in the interactive render and 0 in the picture viewer, whatever count is
  // set. A count of 0 behaves like automatic: -1 for the test render, 0 for the picture viewer.
  // Only the last row passes its count through.
  struct Case {
    Int32 kind;
    bool automatic;
    Int32 threads;
    Int32 expected;
  } cases[] = {
      {RenderContext::kIpr, true, 6, -1},           {RenderContext::kTestRender, false, 0, -1},
      {RenderContext::kPictureViewer, false, 0, 0}, {RenderContext::kPictureViewer, true, 6, 0},
      {RenderContext::kPictureViewer, false, 6, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.automatic << " " << c.threads);
    context.SetRenderKind(c.kind);
    settings->SetBool(2100, c.automatic);
    settings->SetInt32(ParamIdHash("options.threads"), c.threads);
    OptionsTranslator options(videoPost, &context);
    options.EnsureNode();
    options.Export(0);
    EXPECT_EQ(OxNodeGetInt(options.GetNode(), "threads"), c.expected);
  }

  // Clamps off: the renderer's open values; on: the settings'.
  settings->SetBool(1101, false);
  // With the clamps off the export still writes the parameters, so that values from an earlier
  // export cannot stay in the shared options node.
  OtNode* node = Export();
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "AA_sample_clamp"), 1e30f);
  EXPECT_FALSE(OxNodeGetBool(node, "AA_sample_clamp_affects_aovs"));
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "indirect_sample_clamp"), 10.0f);
  settings->SetBool(1101, true);
  settings->SetFloat(ParamIdHash("options.AA_sample_clamp"), 4.0);
  settings->SetBool(ParamIdHash("options.AA_sample_clamp_affects_aovs"), true);
  settings->SetFloat(ParamIdHash("options.indirect_sample_clamp"), 2.5);
  // With this switch off the export writes 0 light samples, although the settings ask for 7 in the
  // next line.
  settings->SetBool(1155, false);
  settings->SetInt32(ParamIdHash("options.light_samples"), 7);
  settings->SetBool(1104, true);  // the seed is kept
  // The value is planted in the node between two exports. It survives because the kept seed is not
  // written, while an export that took the seed from the frame would replace it.
  OxNodeSetInt(node, "AA_seed", 77);
  // The frame parameter is read from the context's render time. The document's own time is not
  // moved here.
  context.SetRenderTime(BaseTime(12, doc->GetFps()));
  node = Export();
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "AA_sample_clamp"), 4.0f);
  EXPECT_TRUE(OxNodeGetBool(node, "AA_sample_clamp_affects_aovs"));
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "indirect_sample_clamp"), 2.5f);
  EXPECT_EQ(OxNodeGetInt(node, "light_samples"), 0);
  EXPECT_EQ(OxNodeGetInt(node, "AA_seed"), 77);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "frame"), 12.0f);
}

TEST_F(OptionsTranslatorTest, SceneUnitsOtherThanMetresAreNamed) {
  OtNode* node = Export();  // no unit setting: metres
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "meters_per_unit"), 1.0f);
  // The name stays empty for metres, whether the setting is absent, as here, or given explicitly,
  // as in the next step.
  EXPECT_EQ(OxNodeGetStr(node, "scene_units_name").str(), "");

  std::unique_ptr<UnitScaleData> metres(UnitScaleData::Alloc());
  metres->SetUnitScale(1.0, DOCUMENT_UNIT_M);
  settings->SetData(2108, GeData(CUSTOMDATATYPE_UNITSCALE, *metres));
  node = Export();
  EXPECT_EQ(OxNodeGetStr(node, "scene_units_name").str(), "");

  std::unique_ptr<UnitScaleData> centimetres(UnitScaleData::Alloc());
  centimetres->SetUnitScale(1.0, DOCUMENT_UNIT_CM);
  settings->SetData(2108, GeData(CUSTOMDATATYPE_UNITSCALE, *centimetres));
  node = Export();
  // One centimetre is 0.01 metres, and with a unit other than the metre the name is written as
  // well.
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "meters_per_unit"), 0.01f);
  EXPECT_EQ(OxNodeGetStr(node, "scene_units_name").str(), "cm");
}

// The options and the camera as a scene file carries them, and back in a fresh universe.
TEST_F(OptionsTranslatorTest, SceneFileCarriesOptionsAndCamera) {
  std::unique_ptr<UnitScaleData> centimetres(UnitScaleData::Alloc());
  centimetres->SetUnitScale(1.0, DOCUMENT_UNIT_CM);
  settings->SetData(2108, GeData(CUSTOMDATATYPE_UNITSCALE, *centimetres));
  settings->SetInt32(kColorManagerKindId, EntryIds::kColorManagerBuiltin);
  BaseObject* cameraObject = Add(Ocamera, "Camera");
  auto* camera = new CameraTranslator(cameraObject, &context);
  camera->Init();
  graph.AddTranslator(camera);
  context.SetCameraTranslator(camera);
  OptionsTranslator* options = MakeOptions();
  // The nodes of the whole graph are made before the first export, because an export writes
  // pointers to other nodes and the graph's order promises nothing about which comes first.
  for (auto it = graph.Begin(); it != graph.End(); ++it) (*it)->EnsureNode();
  for (auto it = graph.Begin(); it != graph.End(); ++it) {
    (*it)->PrepareMotionKeys(1);
    (*it)->Export(0);
  }
  // The options point at the colour manager's node, so that node is made and filled before the
  // options are exported once more.
  options->GetColorManagerTranslator()->EnsureNode();
  options->GetColorManagerTranslator()->Export(0);
  options->Export(0);

  TempFolderTree folder;
  const std::string file = folder.Path("options.osc");
  ASSERT_TRUE(OxSceneWrite(universe, file.c_str(), nullptr, nullptr));
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The texts include the leading blank and the line end, so " xres 101" cannot match a longer
  // number or the tail of another parameter's name. The region bounds appear as the INT_MIN that
  // stands for no region.
  for (const char* line : {" region_min_x -2147483648\n", " region_max_y -2147483648\n", " xres 101\n", " yres 81\n",
                           " threads 0\n", " scene_units_name \"cm\"\n", " camera \"/Camera\"\n",
                           " color_manager \"/color_manager\"\n",
                           " outputs ARRAY 1 1 STRING \"RGBA RGBA default_filter /c4d_display\"\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_NE(text.find(" meters_per_unit 0.0099999"), std::string::npos);  // 0.01 as a float
  // An angle of 53.13 degrees is twice the arc tangent of 0.5, the view of a camera whose aperture
  // is as wide as its focal length. The first 1 of the array is its element count and the second
  // its key count.
  EXPECT_NE(text.find(" fov ARRAY 1 1 FLOAT 53.13"), std::string::npos);
  // Pointers to the host's data never reach a file.
  EXPECT_EQ(text.find("render_data_ptr"), std::string::npos);

  // Loading into a second universe makes sure that what is checked comes from the file and not
  // from nodes that already exist.
  OtUniverse* loaded = OxUniverse();
  ASSERT_TRUE(OxSceneLoad(loaded, file.c_str(), nullptr));
  OtNode* loadedOptions = OxUniverseGetOptions(loaded);
  EXPECT_EQ(OxNodeGetInt(loadedOptions, "region_min_x"), INT_MIN);
  EXPECT_EQ(OxNodeGetPtr(loadedOptions, "camera"), OxNodeLookUpByName(loaded, "/Camera"));
  // The comparison above would also hold if both sides were null, so the pointer is checked on its
  // own.
  EXPECT_NE(OxNodeGetPtr(loadedOptions, "camera"), nullptr);
  OxUniverseDestroy(loaded);
  // The graph owns the camera's translator, so the context gives up its pointer before the
  // teardown.
  context.SetCameraTranslator(nullptr);
  for (const std::string& m : rendererMessages) if (m.find("WARNING") != std::string::npos) ADD_FAILURE() << m;
}

TEST_F(OptionsTranslatorTest, TheColourManagerIsOwnedAndPointedAt) {
  settings->SetInt32(kColorManagerKindId, EntryIds::kColorManagerBuiltin);
  OptionsTranslator* options = MakeOptions();
  auto* colorManager = options->GetColorManagerTranslator();
  ASSERT_NE(colorManager, nullptr);
  EXPECT_EQ(context.GetColorManagerTranslator(), colorManager);
  // The colour manager is made from the same video post, so a search by that element could find
  // either translator. It has to go on finding the options.
  EXPECT_EQ(context.FindTranslator(videoPost), options);  // the element stays the options'
  EXPECT_TRUE(colorManager->IsPropagatingLinker(options));
  colorManager->EnsureNode();
  colorManager->Export(0);
  // The options come last, because the pointer they write is the node that the two calls above
  // have made and filled.
  options->Export(0);
  ASSERT_NE(colorManager->GetNode(), nullptr);
  EXPECT_EQ(OxNodeGetName(colorManager->GetNode()).str(), "/color_manager");
  EXPECT_EQ(OxNodeGetPtr(options->GetNode(), "color_manager"), colorManager->GetNode());
  // A second Init keeps the same colour manager.
  options->Init();
  // Init may run again on a living translator. The nodes of the scene already refer to this colour
  // manager, so a new one would leave those references behind.
  EXPECT_EQ(options->GetColorManagerTranslator(), colorManager);
}

TEST_F(OptionsTranslatorTest, OwnDisplayDriverObjectOnlyWithoutTheDocumentsOwn) {
  OptionsTranslator* options = MakeOptions();
  // The document has no display driver yet, so Init has made an object of its own and a translator
  // for it. Later tests use this object to reach the display node.
  BaseObject* own = options->GetOwnDisplayDriverObject();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetName(), String("c4d_display"));
  EXPECT_EQ(own->GetDataInstance()->GetInt32(101), 1927516736);
  AbstractTranslator* ownDriver = context.FindTranslator(own);
  ASSERT_NE(ownDriver, nullptr);
  EXPECT_TRUE(ownDriver->IsA("OxDriverTranslator"));

  BaseObject* display = renderer_elements::AllocDriver("display", "driver_c4d_display");
  doc->InsertObject(display, nullptr, nullptr);
  // The second Init finds the driver that the document now has and drops the object made by the
  // first. From here on the pointers own and ownDriver must not be used.
  options->Init();
  EXPECT_EQ(options->GetOwnDisplayDriverObject(), nullptr);
  for (AbstractTranslator* linked : options->GetLinkedTranslators())
    EXPECT_FALSE(linked->IsA("OxDriverTranslator"));  // the freed object's translator went with it
}

// The display node's job parameters belong to the options translator: exporting the display
// driver object's own settings afterwards must not reset them to the entry's defaults.
TEST_F(OptionsTranslatorTest, DisplayDriverExportKeepsTheJobParameters) {
  context.SetRenderKind(RenderContext::kViewport);
  OptionsTranslator* options = MakeOptions();
  AbstractTranslator* ownDriver = context.FindTranslator(options->GetOwnDisplayDriverObject());
  ASSERT_NE(ownDriver, nullptr);
  // The options write their job parameters into the display node, so that node has to exist before
  // they are exported.
  ownDriver->EnsureNode();
  options->Export(0);
  // This export is the one under test. It comes after the options have written, so a reset to
  // defaults would show in the three checks below.
  ownDriver->Export(0);
  OtNode* display = ownDriver->GetNode();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(OxNodeGetUInt(display, "render_mode"), static_cast<uint32_t>(RenderContext::kViewport));
  EXPECT_EQ(OxNodeGetPtr(display, "render_data_ptr"), context.GetDisplayData());
  EXPECT_TRUE(OxNodeGetBool(display, "c4d_color_transform"));
}

// The display node's colour transform: the alternate view for previews, else the active
// display view by the colour-manager kind (the document's colour management stays basic
// here, so the own display data gets an sRGB layer whenever a view is active).
TEST_F(OptionsTranslatorTest, TheDisplayTransformFollowsTheColourManagerAndTheRenderKind) {
  // The two colour transform switches are never on together in a row. Either the renderer applies
  // the view itself, or the host does, or neither, since applying both would transform the image
  // twice.
  struct Case {
    const char* name;
    Int32 renderKind;
    Int32 managerKind;
    bool applyView;
    bool coreTransform;
    const char* space;
    bool srgbLayer;
    bool hostTransform;
  };
  // The default kind's views come from the shipped configuration. With the host's kind and
  // the document's basic colour management the host shows the view: only an sRGB layer.
  const char* view = "ACES 1.0 SDR-video (sRGB)";
  const Case cases[] = {
      {"picture viewer, view applied", RenderContext::kPictureViewer, EntryIds::kColorManagerDefault, true, true, view, true, false},
      {"picture viewer, no view", RenderContext::kPictureViewer, EntryIds::kColorManagerDefault, false, false, "", false, false},
      {"host colour manager", RenderContext::kPictureViewer, EntryIds::kColorManagerC4d, true, false, "", true, false},
      {"material preview: the alternate view", RenderContext::kMaterialPreview, EntryIds::kColorManagerDefault, false, true,
       "Un-tone-mapped (sRGB)", false, false},
      {"viewport without a core transform", RenderContext::kViewport, EntryIds::kColorManagerDefault, false, false, "", false, true},
      {"viewport with one", RenderContext::kViewport, EntryIds::kColorManagerDefault, true, true, view, true, false},
  };
  // One translator and one display node go through all the rows, so each row also checks that what
  // the row before wrote is replaced, such as a colour space that must become empty again.
  OptionsTranslator* options = MakeOptions();
  AbstractTranslator* ownDriver = context.FindTranslator(options->GetOwnDisplayDriverObject());
  ASSERT_NE(ownDriver, nullptr);
  ownDriver->EnsureNode();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    context.SetRenderKind(c.renderKind);
    // The profile is cleared because a row without an sRGB layer would otherwise find the one that
    // an earlier row had left.
    context.GetOwnDisplayData()->imageLayerProfile = nullptr;
    settings->SetInt32(kColorManagerKindId, c.managerKind);
    settings->SetBool(kApplyDisplayViewId, c.applyView);
    // The colour manager is set in the context after both settings are in place and before the
    // export that asks it for the view.
    context.SetColorManager();
    options->Export(0);
    OtNode* display = ownDriver->GetNode();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(OxNodeGetBool(display, "ostrel_color_transform"), c.coreTransform);
    EXPECT_EQ(OxNodeGetStr(display, "color_space").str(), c.space);
    EXPECT_EQ(OxNodeGetBool(display, "c4d_color_transform"), c.hostTransform);
    EXPECT_EQ(context.GetOwnDisplayData()->imageLayerProfile == ColorProfile::GetDefaultSRGB(), c.srgbLayer);
    // Closes the colour transforms of this row before the next one sets the colour manager again.
    context.EndColorTransforms();
  }
}

TEST_F(OptionsTranslatorTest, InteractiveOverridesAndTheirDirtyTest) {
  BaseContainer interactive;
  // This entry replaces the AA samples, and the one below switches displacement off. There is no
  // entry for bump, which the test needs further down.
  interactive.SetInt32(1011, 9);
  interactive.SetBool(1014, true);
  BaseContainer* documentSettings = doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
  // The overrides live in the document's settings, not in the video post, so a change to them
  // leaves the post itself untouched.
  documentSettings->SetContainer(1038579, interactive);
  OptionsTranslator* options = MakeOptions();
  OtNode* node = options->GetNode();
  // Set in the render settings and missing from the overrides. An override that took a missing
  // entry for false would switch it off.
  settings->SetBool(ParamIdHash("options.ignore_bump"), true);
  options->Export(0);
  EXPECT_EQ(OxNodeGetInt(node, "AA_samples"), 9);
  EXPECT_TRUE(OxNodeGetBool(node, "ignore_displacement"));
  EXPECT_TRUE(OxNodeGetBool(node, "ignore_bump"));  // absent entries leave the parameter alone
  SnapshotAll();
  EXPECT_FALSE(options->IsDirty());

  // The document's copy is edited in place. Neither the video post nor its settings change, so the
  // options must compare the overrides themselves to notice it.
  documentSettings->GetContainerInstance(1038579)->SetInt32(1011, 3);
  options->InvalidateDirtyState();
  EXPECT_TRUE(options->IsDirtyFor(kDirtyMatrix));
}

TEST_F(OptionsTranslatorTest, DirtyTestsOfTheSettingsFrameAndCamera) {
  OptionsTranslator* options = MakeOptions();
  options->Export(0);
  SnapshotAll();
  EXPECT_FALSE(options->IsDirty());

  // A settings change marks the options for a rebuild.
  videoPost->SetParameter(DescID(1155), GeData(true));
  options->InvalidateDirtyState();
  EXPECT_TRUE(options->IsDirtyFor(kDirtyMatrix));
  SnapshotAll();
  EXPECT_FALSE(options->IsDirty());

  // The document moves on while the context still has the earlier render time. That difference is
  // what makes the options dirty.
  SetFrame(5);
  options->InvalidateDirtyState();
  EXPECT_TRUE(options->IsDirtyFor(kDirtyMatrix));
  // Once the render time has caught up with the document, a new snapshot leaves nothing to report.
  context.SetRenderTime(BaseTime(5, doc->GetFps()));
  SnapshotAll();
  EXPECT_FALSE(options->IsDirty());

  BaseObject* cameraObject = Add(Ocamera, "Camera");
  // This translator is not added to the graph, so the snapshots do not cover it and the test
  // deletes it at the end.
  TestTranslator* camera = Make(cameraObject, "persp_camera");
  camera->EnsureNode();
  context.SetCameraLink(cameraObject);
  context.SetCameraTranslator(camera);
  options->InvalidateDirtyState();
  // The settings and the frame are as they were at the snapshot. A new camera alone is enough to
  // ask for a rebuild.
  EXPECT_TRUE(options->IsDirtyFor(kDirtyMatrix));
  options->Export(0);
  EXPECT_EQ(OxNodeGetPtr(options->GetNode(), "camera"), camera->GetNode());
  SnapshotAll();
  EXPECT_FALSE(options->IsDirty());
  // The context gives up its pointer before the translator is deleted in the next line.
  context.SetCameraTranslator(nullptr);
  delete camera;
}

TEST_F(OptionsTranslatorTest, OnlyTheDisplayDriversImagerChainChanged) {
  BaseObject* display = renderer_elements::AllocDriver("display", "driver_c4d_display");
  doc->InsertObject(display, nullptr, nullptr);
  // The render core makes the translators of the scene's driver objects.
  TestTranslator* driver = Make(display, "driver_png");
  graph.AddTranslator(driver);
  OptionsTranslator* options = MakeOptions();
  options->Export(0);
  SnapshotAll();

  // The flag 0x100 on the display driver must arrive as one exact value. Any further bit would
  // turn the light update into a rebuild.
  driver->SetDirtyFlags(0x100);
  options->InvalidateDirtyState();
  ASSERT_TRUE(options->IsDirty());
  EXPECT_EQ(options->GetDirtyFlags(), OptionsTranslator::kUpdateDisplayDriverOnly);

  // An update of exactly 0x80 writes nothing.
  options->AddUpdateFlags(0);
  options->AddUpdateFlags(OptionsTranslator::kUpdateDisplayDriverOnly);
  // The planted 7 shows whether the export writes: a normal export would put the width 101 back.
  OxNodeSetInt(options->GetNode(), "xres", 7);
  options->Export(0);
  EXPECT_EQ(OxNodeGetInt(options->GetNode(), "xres"), 7);

  // Another kind of change on the same driver is not covered by the short path and asks for a
  // rebuild.
  driver->SetDirtyFlags(0x1);
  options->InvalidateDirtyState();
  EXPECT_TRUE(options->IsDirtyFor(kDirtyMatrix));
}

// A shader translator of a chosen classification.
class ClassifiedTranslator : public TestTranslator {
public:
  ClassifiedTranslator(BaseList2D* element, RenderContext* context, Int32 classes)
      : TestTranslator(element, context, "image"), classes(classes) {}
  // True as soon as one of the bits asked for is present, so a caller can test for several
  // accepted kinds in one call.
  bool HasShaderClassification(Int32 bits) override { return (classes & bits) != 0; }
  Int32 classes;
};

// Plain null objects take the place of shaders here. What the options see of their kind is the
// classification that the test gives to the translator.
class LinkedShadersTest : public OptionsTranslatorTest {
protected:
  // An object of the document standing for a shader, with a translator of that kind.
  BaseObject* AddShader(const char* name, Int32 classes, TestTranslator** translator = nullptr) {
    BaseObject* shader = Add(Onull, name);
    auto* made = new ClassifiedTranslator(shader, &context, classes);
    // The graph takes over the translator, so the pointer that is handed out is for looking only.
    // The node is made at once, because the options link nodes and not translators.
    graph.AddTranslator(made);
    made->EnsureNode();
    if (translator) *translator = made;
    return shader;
  }
  static Int32 Id(const char* name) { return ParamIdHash(std::string("options.") + name); }
};

TEST_F(LinkedShadersTest, BackgroundFromTheSceneOrTheLink) {
  TestTranslator* linked = nullptr;
  // A translator with the bits 0x4 is accepted as a linked background, and so is 0x40 for the
  // scene's own background further down.
  settings->SetLink(Id("background"), AddShader("Env", 0x4, &linked));
  OptionsTranslator* options = MakeOptions();
  options->Export(0);
  EXPECT_EQ(OxNodeGetPtr(options->GetNode(), "background"), linked->GetNode());
  SnapshotAll();
  EXPECT_FALSE(options->IsDirty());

  // The scene's background object wins over the link, and is a change.
  TestTranslator* scene = nullptr;
  AddShader("Background", 0x40, &scene);
  // The link in the settings still leads to Env. The change consists only of the context now
  // having a background of its own.
  context.SetBackgroundTranslator(scene);
  options->InvalidateDirtyState();
  EXPECT_TRUE(options->IsDirtyFor(kDirtyMatrix));
  options->Export(0);
  EXPECT_EQ(OxNodeGetPtr(options->GetNode(), "background"), scene->GetNode());
  context.SetBackgroundTranslator(nullptr);
  // Neither background may bring up the message about an invalid environment shader.
  EXPECT_EQ(RendererMessageCount("WARNING"), 0);
}

TEST_F(LinkedShadersTest, OperatorLinkNamesTheGraphsRootOperator) {
  // The test host has no operator plug-ins of its own, and an earlier test of the program may have
  // registered them, so both are looked up first.
  if (!FindPlugin(kOstrelOperatorObjectId))
    RegisterObjectPlugin(kOstrelOperatorObjectId, String("Operator"), 0, &OstrelOperator::Alloc, String(), nullptr, 0);
  if (!FindPlugin(kOstrelOperatorNodeId))
    GvRegisterOperatorPlugin(kOstrelOperatorNodeId, String("Operator Node"), 0, &OstrelOperatorGvOperator::Alloc, String(),
                             kTamrikDataLevel, 0, 0, 0, nullptr);
  BaseObject* operators = Add(kOstrelOperatorObjectId, "Ops");
  GvNodeMaster* master = OstrelShaderNetwork::GetNodeMaster(operators);
  GvNode* first = OstrelShaderNetwork::CreateGvNode(master, kOstrelOperatorNodeId, ParamIdHash("set_parameter"), 0, 0, nullptr);
  GvNode* root = OstrelShaderNetwork::CreateGvNode(master, kOstrelOperatorNodeId, ParamIdHash("merge"), 0, 0, nullptr);
  ASSERT_TRUE(first && root);
  root->SetName(String("Root"));
  // The graph is first, then root, then the object's root port. Only the last node in this chain
  // may end up in the options.
  OstrelShaderNetwork::ConnectGvNodes(first, 0, root, 10000);
  OstrelShaderNetwork::ConnectToGvRoot(root, 0, kOperatorRootInputPort);
  settings->SetLink(Id("operator"), operators);
  OptionsTranslator* options = MakeOptions();
  // The test adds no translator for the operator object. It is there because the options followed
  // the link in their settings during MakeOptions.
  auto* operatorsTranslator = static_cast<OxOperatorTranslator*>(context.FindTranslator(operators));
  ASSERT_NE(operatorsTranslator, nullptr);
  // The object's translator passes on the node of its root operator, so the children need their
  // nodes before the options are exported.
  for (AbstractTranslator* child : operatorsTranslator->GetChildren()) child->EnsureNode();
  options->Export(0);
  const auto* linked = static_cast<const OtNode*>(OxNodeGetPtr(options->GetNode(), "operator"));
  ASSERT_NE(linked, nullptr);
  EXPECT_EQ(linked, context.FindTranslator(root)->GetNode());
  // The name is made of the object's name and the graph node's name, which shows that the pointer
  // leads to the operator and not to something made for the object.
  EXPECT_EQ(std::string(OxNodeGetName(linked).c_str()), "/Ops|Root");
}

TEST_F(LinkedShadersTest, ShadersOfTheWrongKindAreRefusedOrNamed) {
  settings->SetLink(Id("background"), AddShader("Surface", 0x1));
  // The bits 0x40 pass for a background in another test but not for an atmosphere, so the two
  // links are checked against different kinds.
  settings->SetLink(Id("atmosphere"), AddShader("Fog", 0x40));
  TestTranslator* good = nullptr;
  TestTranslator* odd = nullptr;
  InExcludeData list;
  // The valid shader is first and the odd one second, and the array must keep this order.
  list.InsertObject(AddShader("Ids", 0x200, &good), 0);
  list.InsertObject(AddShader("Plain", 0x1, &odd), 0);
  settings->SetData(Id("aov_shaders"), GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));
  OtNode* node = Export();
  // A refused link leaves the pointer null, and the render goes on without that shader.
  EXPECT_EQ(OxNodeGetPtr(node, "background"), nullptr);
  EXPECT_EQ(OxNodeGetPtr(node, "atmosphere"), nullptr);
  EXPECT_EQ(RendererMessageCount("Scene background 'Surface' is not a valid environment shader"), 1);
  EXPECT_EQ(RendererMessageCount("Scene atmosphere 'Fog' is not a valid atmosphere shader"), 1);
  // A wrong AOV shader is named but stays.
  EXPECT_EQ(RendererMessageCount("Plain is not a valid AOV shader"), 1);
  const OtArray* shaders = OxNodeGetArray(node, "aov_shaders");
  ASSERT_NE(shaders, nullptr);
  // Both shaders are in the array. The message about the second one is a hint to the user and not
  // a refusal.
  ASSERT_EQ(OxArrayGetNumElements(shaders), 2u);
  EXPECT_EQ(OxArrayGetPtr(shaders, 0), good->GetNode());
  EXPECT_EQ(OxArrayGetPtr(shaders, 1), odd->GetNode());
}

TEST_F(LinkedShadersTest, EditedAovShaderMarksTheOptions) {
  TestTranslator* shader = nullptr;
  InExcludeData list;
  list.InsertObject(AddShader("Ids", 0x200, &shader), 0);
  settings->SetData(Id("aov_shaders"), GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));
  OptionsTranslator* options = MakeOptions();
  options->Export(0);
  SnapshotAll();
  EXPECT_FALSE(options->IsDirty());
  // The list in the settings stays as it is. What changed is a shader that it names, so the
  // options must ask the linked translators too.
  shader->SetDirtyFlags(4);
  options->InvalidateDirtyState();
  EXPECT_TRUE(options->IsDirtyFor(kDirtyMatrix));
}

// How many console lines contain the text.
long ConsoleCount(const std::string& text) {
  const std::vector<std::string> lines = hosttest::ConsoleLines();
  return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

TEST_F(OptionsTranslatorTest, ADebugShaderThatCannotBeLoadedIsNamedAndOverridesNothing) {
  // The console is shared by the tests of the program, so lines from an earlier one have to go
  // before anything is counted.
  hosttest::ClearConsole();
  rendererMessages.clear();
  // Without a debug preset the options carry no override and nothing is said.
  OtNode* node = Export();
  EXPECT_EQ(OxNodeGetPtr(node, "shader_override"), nullptr);
  EXPECT_EQ(ConsoleCount("Failed to load debug shader"), 0);

  // The interactive view's debug shading names a preset no library can load here.
  context.SetDebugShader(String("normals"));
  node = Export();
  EXPECT_EQ(OxNodeGetPtr(node, "shader_override"), nullptr);
  EXPECT_EQ(ConsoleCount("[tamrik] WARNING | Failed to load debug shader: normals"), 1);
  EXPECT_EQ(RendererMessageCount("Failed to load debug shader"), 0) << "the console alone";
  // The debug shader is reset so that the context no longer names a preset that cannot be loaded.
  context.SetDebugShader(String());
  hosttest::ClearConsole();
}

// The render settings choose a debug preset by its menu id (5101 = 1, 5104); the preset
// manager loads its material. An id that names no preset is said once and overrides nothing.
TEST_F(OptionsTranslatorTest, RenderSettingsChooseADebugPresetByItsMenuId) {
  // Gives the preset library a folder of its own, so the user's presets are neither read nor
  // changed.
  testsupport::ScopedHostRoot root;
  BaseMaterial* red = testsupport::ColourMaterial("Red", Vector(1, 0, 0));
  ASSERT_TRUE(GetPresetManager()->SavePreset(red, String("Shaders/debug/Red")));
  // The preset has been written by now, so freeing the material shows that the translator works
  // from the stored copy.
  BaseMaterial::Free(red);
  hosttest::ClearConsole();
  // In the second row the warning names the raw id, because there is no entry whose text could be
  // shown. In the last row the id is valid, but mode 0 must keep it from being used.
  const struct {
    Int32 mode, menuId;
    bool overridden;
    const char* warning;
  } cases[] = {
      {1, ParamIdHash("user/Red"), true, nullptr},
      {1, 4242, false, "Failed to load debug shader: debug preset 4242"},
      {0, ParamIdHash("user/Red"), false, nullptr},  // the custom override, not a preset
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menuId);
    hosttest::ClearConsole();
    settings->SetInt32(5101, c.mode);
    settings->SetInt32(5104, c.menuId);
    OxNodeSetPtr(OxUniverseGetOptions(universe), "shader_override", nullptr);  // each case is a job of its own
    OptionsTranslator* options = MakeOptions();
    for (auto it = graph.Begin(); it != graph.End(); ++it) (*it)->EnsureNode();  // the debug material's node
    options->Export(0);
    OtNode* node = options->GetNode();
    EXPECT_EQ(OxNodeGetPtr(node, "shader_override") != nullptr, c.overridden);
    // One warning per export, or none. This also catches a warning that is repeated or that comes
    // up in a row without a fault.
    EXPECT_EQ(ConsoleCount("Failed to load debug shader"), c.warning ? 1 : 0);
    if (c.warning) { EXPECT_EQ(ConsoleCount(c.warning), 1); }
  }

  // A listed preset whose stored document is gone is named by its stored text.
  const std::string stored = GetDebugPresetEntry(GetPresetManager(), ParamIdHash("user/Red")).value;
  ASSERT_FALSE(stored.empty());
  // Only the stored documents are removed. The rest of the library's folder stays, so the menu id
  // can still be resolved to its entry.
  for (const auto& file : std::filesystem::recursive_directory_iterator(root.Tree().Root()))
    if (file.path().extension() == ".tkdoc") std::filesystem::remove(file.path());
  hosttest::ClearConsole();
  settings->SetInt32(5101, 1);
  settings->SetInt32(5104, ParamIdHash("user/Red"));
  // The first row of the table succeeded, so the pointer is cleared here. A value left in the
  // shared node would hide a failed load.
  OxNodeSetPtr(OxUniverseGetOptions(universe), "shader_override", nullptr);
  OptionsTranslator* options = MakeOptions();
  options->Export(0);
  EXPECT_EQ(OxNodeGetPtr(options->GetNode(), "shader_override"), nullptr);
  EXPECT_EQ(ConsoleCount("Failed to load debug shader: " + stored), 1);
  // The choice is taken back before the temporary library goes away.
  settings->SetInt32(5101, 0);
  settings->SetInt32(5104, 0);
  hosttest::ClearConsole();
}

// The user's attribute text comes after the colour manager and the bucket size, and the
// debug shading of the render (a preset of the user's library) after the attribute text.
TEST_F(OptionsTranslatorTest, UserAttributesBeatTheJobsValuesButNotTheDebugShader) {
  testsupport::ScopedHostRoot root;
  BaseMaterial* normals = testsupport::ColourMaterial("Normals", Vector(0, 0, 1));
  ASSERT_TRUE(GetPresetManager()->SavePreset(normals, String("Shaders/debug/Normals")));
  BaseMaterial::Free(normals);
  // The entry's value is the stored text by which the interactive view names a preset, and it is
  // passed on as the debug shader below.
  const PresetMenuEntry preset = GetDebugPresetEntry(GetPresetManager(), ParamIdHash("user/Normals"));
  ASSERT_FALSE(preset.value.empty());
  context.SetRenderKind(RenderContext::kIpr);
  settings->SetBool(2105, true);  // the interactive bucket size
  settings->SetInt32(2106, 32);
  context.SetDebugShader(String(preset.value.c_str()));
  // A node that the attribute text can name. It is a valid target for both pointers, so the
  // outcome depends on the order of writing and not on a failed lookup.
  OtNode* other = OxNode(universe, OtString("standard_surface"), OtString("other"), nullptr);
  ASSERT_NE(other, nullptr);
  // The text is a row of names and values, three pairs here. Each pair competes with a value that
  // the job writes itself.
  settings->SetString(5100, String("shader_override other color_manager other bucket_size 8"));
  auto* options = new OptionsTranslator(videoPost, &context);
  options->Init();
  graph.AddTranslator(options);
  // The debug shader's material has a translator in the graph as well, and the override needs its
  // node.
  for (auto it = graph.Begin(); it != graph.End(); ++it) (*it)->EnsureNode();
  options->Export(0);
  OtNode* node = options->GetNode();
  ASSERT_NE(node, nullptr);
  const void* debug = OxNodeGetPtr(node, "shader_override");
  ASSERT_NE(debug, nullptr);
  EXPECT_NE(debug, static_cast<const void*>(other)) << "the debug shader wins over the attribute text";
  EXPECT_EQ(OxNodeGetPtr(node, "color_manager"), other);
  // The 8 comes from the attribute text. The interactive bucket size would have given 32.
  EXPECT_EQ(OxNodeGetInt(node, "bucket_size"), 8);
  context.SetDebugShader(String());
}

TEST_F(OptionsTranslatorTest, GpuRendersChooseTheirDevices) {
  struct Case {
    // An override of -1 means that there is none. An override of 1 beats the setting of 0 in the
    // last row, and with device 0 and no override no device is selected. The manual choice of
    // devices counts in the picture viewer but not in the scene export, where the selection stays
    // automatic.
    Int32 device, override, kind;
    bool manual;
    int selectedType;  // -1 automatic, 1 GPU, 0 none
  } cases[] = {
      {0, -1, RenderContext::kPictureViewer, true, 0},
      {1, -1, RenderContext::kPictureViewer, false, -1},
      {1, -1, RenderContext::kPictureViewer, true, OX_DEVICE_TYPE_GPU},
      {1, -1, RenderContext::kSceneExport, true, -1},
      {0, 1, RenderContext::kPictureViewer, true, OX_DEVICE_TYPE_GPU},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.device << " " << c.override << " " << c.kind << " " << c.manual);
    settings->SetInt32(ParamIdHash("options.render_device"), c.device);
    settings->SetBool(2107, c.manual);
    // This switch belongs to the device at index 1, the one that the expected list below leaves
    // out.
    settings->SetBool(2801, false);  // the second GPU, when there is one, stays out
    context.SetDeviceOverride(c.override);
    context.SetRenderKind(c.kind);
    // The record of selections keeps growing while the program runs, so the test compares with the
    // count before the export.
    const size_t before = OxTestingDeviceSelections().size();
    OtNode* node = Export();
    const auto selections = OxTestingDeviceSelections();
    if (c.selectedType == 0) {
      EXPECT_EQ(selections.size(), before);
      continue;
    }
    ASSERT_EQ(selections.size(), before + 1);
    EXPECT_EQ(selections.back().device_type, c.selectedType);
    // The node must show the device that was really used, also when it differs from the one in the
    // settings.
    if (c.override != -1) {
      EXPECT_EQ(OxNodeGetInt(node, "render_device"), c.override);
    }
    if (c.selectedType != OX_DEVICE_TYPE_GPU) continue;
    std::vector<unsigned> expected;
    const auto& devices = GpuDeviceList::Get().GetDevices();
    // The ids come from the device list itself, so the check holds on a machine with one device,
    // with several or with none.
    for (size_t i = 0; i < devices.size(); ++i)
      if (i != 1) expected.push_back(devices[i].id);
    EXPECT_EQ(selections.back().ids, expected);
  }
  // The override belongs to the context and not to the settings, so it is taken back separately.
  context.SetDeviceOverride(-1);
}

}  // namespace

namespace {

class OutputListTest : public OptionsTranslatorTest {
protected:
  // The options exported once every translator of the job has its node, as the render
  // core runs them.
  std::vector<std::string> ExportOutputs(OptionsTranslator* options) {
    // Output lines name filters and drivers by their nodes, so the nodes of the whole graph have
    // to exist before the options are exported.
    for (auto it = graph.Begin(); it != graph.End(); ++it) (*it)->EnsureNode();
    options->Export(0);
    std::vector<std::string> lines;
    OtArray* outputs = OxNodeGetArray(options->GetNode(), "outputs");
    // A missing array counts as an empty list, so tests can compare the result without a null
    // check.
    for (uint32_t i = 0; outputs && i < OxArrayGetNumElements(outputs); ++i)
      lines.push_back(OxArrayGetStr(outputs, i).str());
    return lines;
  }
  BaseObject* AddDriver(const char* name, const char* entry) {
    BaseObject* driver = renderer_elements::AllocDriver(name, entry);
    driver->GetDataInstance()->SetBool(103, true);
    doc->InsertObject(driver, nullptr, nullptr);
    // The test makes this translator itself and the graph owns it. DriverTranslator can cast what
    // it finds for such a driver, because the type is known from here.
    graph.AddTranslator(new OxDriverTranslator(driver, &context));
    return driver;
  }
  BaseObject* AddAov(BaseObject* driver, const char* name, Int32 type = OX_TYPE_RGBA) {
    BaseObject* aov = renderer_elements::AllocAovObject(name, type);
    aov->GetDataInstance()->SetInt32(104, type);
    aov->GetDataInstance()->SetBool(201, true);
    // AOVs are appended below the driver, so the output lines follow the order of the AddAov
    // calls.
    aov->InsertUnderLast(driver);
    return aov;
  }
  OxDriverTranslator* DriverTranslator(BaseObject* driver) {
    return static_cast<OxDriverTranslator*>(context.FindTranslator(driver));
  }
};

TEST_F(OutputListTest, BeautyIntoTheDisplayDriver) {
  OptionsTranslator* options = MakeOptions();
  // A line consists of the AOV's name, its type, the filter node and the driver node. Without any
  // AOV object the beauty still goes to the display.
  EXPECT_EQ(ExportOutputs(options), std::vector<std::string>{"RGBA RGBA default_filter /c4d_display"});
  EXPECT_TRUE(OxNodeIs(OxNodeLookUpByName(universe, "default_filter"), "gaussian_filter"));
  EXPECT_EQ(options->GetDisplayDriverObject(), options->GetOwnDisplayDriverObject());
  OtArray* noExpressions = OxNodeGetArray(options->GetNode(), "light_path_expressions");
  // The array may be missing or empty. Both mean that there are no expressions.
  EXPECT_EQ(noExpressions ? OxArrayGetNumElements(noExpressions) : 0u, 0u);

  // Scene export has no display driver.
  context.SetRenderKind(RenderContext::kSceneExport);
  OptionsTranslator exported(videoPost, &context);
  exported.EnsureNode();
  exported.Export(0);
  // The display line was the only one, so without the display driver the list is empty. The
  // outputs that the first translator wrote to the shared node must be gone.
  EXPECT_EQ(OxArrayGetNumElements(OxNodeGetArray(exported.GetNode(), "outputs")), 0u);
}

// Pixel filters of the render settings, of a driver and of an AOV, by their own data.
TEST_F(OutputListTest, PixelFiltersFromTheirSettings) {
  // The filter values below are of a custom data type, which has to be registered before a GeData
  // can carry one.
  RegisterCustomDataTypesAndGuis();
  // Builds a filter value with one parameter. The parameter's key is the hash of the entry and the
  // name joined by a dot, such as box_filter.width, so the settings of several filters can lie
  // side by side in one container.
  const auto filterValue = [](const char* entry, const char* param, double width) {
    OstrelFilterData data;
    data.SetFilterType(ParamIdHash(entry));
    data.params.SetFloat(ParamIdHash(std::string(entry) + "." + param), width);
    return GeData(kOstrelFilterDataType, data);
  };
  settings->SetData(1102, filterValue("box_filter", "width", 3.0));
  BaseObject* exr = AddDriver("EXR", "driver_exr");
  // Together with the filter in the next line this gives the driver a filter of its own: its
  // beauty line names EXR|filter instead of default_filter.
  exr->GetDataInstance()->SetBool(106, false);
  exr->GetDataInstance()->SetData(102, filterValue("triangle_filter", "width", 4.0));
  AddAov(exr, "beauty");
  BaseObject* depth = AddAov(exr, "Z", OX_TYPE_FLOAT);
  // The value 2 makes the AOV use the filter stored in it, ahead of the one of its driver.
  depth->GetDataInstance()->SetInt32(103, 2);
  depth->GetDataInstance()->SetData(102, filterValue("closest_filter", "width", 1.0));
  BaseObject* odd = AddAov(exr, "N", OX_TYPE_VECTOR);
  odd->GetDataInstance()->SetInt32(103, 2);
  OstrelFilterData unknown;
  // The type is written past SetFilterType, so the value holds a filter that no entry knows.
  unknown.type = ParamIdHash("no_such_filter");
  odd->GetDataInstance()->SetData(102, GeData(kOstrelFilterDataType, unknown));
  OptionsTranslator* options = MakeOptions();
  const std::vector<std::string> lines = ExportOutputs(options);
  // The beauty goes into the driver itself and the other AOVs into copies named after driver and
  // AOV. A filter's name shows its owner: default_filter for the render settings, EXR|filter for
  // the driver and /EXR_Z_filter for the AOV.
  const std::vector<std::string> expected = {
      "RGBA RGBA default_filter /c4d_display",
      "RGBA RGBA EXR|filter /EXR",
      "Z FLOAT /EXR_Z_filter /EXR_Z",
      // An unknown filter falls back to the default one.
      "N VECTOR default_filter /EXR_N",
  };
  EXPECT_EQ(lines, expected);
  OtNode* defaultFilter = OxNodeLookUpByName(universe, "default_filter");
  ASSERT_NE(defaultFilter, nullptr);
  EXPECT_TRUE(OxNodeIs(defaultFilter, "box_filter"));
  EXPECT_FLOAT_EQ(OxNodeGetFlt(defaultFilter, "width"), 3.0f);
  OtNode* driverFilter = OxNodeLookUpByName(universe, "EXR|filter");
  ASSERT_NE(driverFilter, nullptr);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(driverFilter, "width"), 4.0f);
  EXPECT_TRUE(OxNodeIs(OxNodeLookUpByName(universe, "/EXR_Z_filter"), "closest_filter"));

  // Another filter of the same name replaces the node instead of keeping the old entry.
  settings->SetData(1102, filterValue("triangle_filter", "width", 2.0));
  // The same translator exports again, as in an interactive render. A node cannot change its
  // entry, so one that was merely looked up by name would still be a box filter.
  ExportOutputs(options);
  EXPECT_TRUE(OxNodeIs(OxNodeLookUpByName(universe, "default_filter"), "triangle_filter"));
}

// The render filter switched the way the attribute view does it: through the sub-parameters
// of the render settings' pixel-filter value.
TEST_F(OutputListTest, AFilterSwitchedThroughTheValuesSubParametersIsExported) {
  RegisterCustomDataTypesAndGuis();
  // An empty value comes first, because the sub-parameters are written into an existing value.
  settings->SetData(1102, GeData(kOstrelFilterDataType, OstrelFilterData()));
  const Int32 width = ParamIdHash("box_filter.width");
  // The sub-level 1000 holds the filter's type. It is set before the width, so the width below is
  // given to a box filter that is already chosen.
  ASSERT_TRUE(videoPost->SetParameter(DescID(DescLevel(1102), DescLevel(1000)), GeData(ParamIdHash("box_filter")),
                                      DESCFLAGS_SET_NONE));
  ASSERT_TRUE(videoPost->SetParameter(DescID(DescLevel(1102), DescLevel(width)), GeData(Float(3.0)), DESCFLAGS_SET_NONE));
  GeData read;
  ASSERT_TRUE(videoPost->GetParameter(DescID(DescLevel(1102), DescLevel(width)), read, DESCFLAGS_GET_NONE));
  EXPECT_DOUBLE_EQ(read.GetFloat(), 3.0);
  // Switching the render filter away and back, as the shader nodes do, keeps the width.
  SetRenderFilterType(doc, kGaussianFilterId);
  EXPECT_EQ(GetRenderFilterType(doc), kGaussianFilterId);
  SetRenderFilterType(doc, kBoxFilterId);
  // The width of 3 was stored under the box filter's own key, so the detour over the Gaussian
  // filter leaves it in place for the export below.
  EXPECT_EQ(GetRenderFilterType(doc), kBoxFilterId);

  OptionsTranslator* options = MakeOptions();
  ExportOutputs(options);
  OtNode* filter = OxNodeLookUpByName(universe, "default_filter");
  ASSERT_NE(filter, nullptr);
  EXPECT_TRUE(OxNodeIs(filter, "box_filter"));
  EXPECT_FLOAT_EQ(OxNodeGetFlt(filter, "width"), 3.0f);

  // The scene file written from the universe holds the same filter.
  TempFolderTree files;
  const std::string path = files.Path("filter.osc");
  ASSERT_TRUE(OxSceneWrite(universe, path.c_str(), nullptr, nullptr));
  OtUniverse* loaded = OxUniverse();
  ASSERT_TRUE(OxSceneLoad(loaded, path.c_str(), nullptr));
  OtNode* fromFile = OxNodeLookUpByName(loaded, "default_filter");
  // The filter is looked up in the second universe, which knows nothing but the file.
  ASSERT_NE(fromFile, nullptr);
  EXPECT_TRUE(OxNodeIs(fromFile, "box_filter"));
  EXPECT_FLOAT_EQ(OxNodeGetFlt(fromFile, "width"), 3.0f);
  OxUniverseDestroy(loaded);
}

TEST_F(OutputListTest, AovsOfAFileDriverGoThroughClones) {
  BaseObject* exr = AddDriver("EXR", "driver_exr");
  AddAov(exr, "beauty");
  BaseObject* diffuse = AddAov(exr, "diffuse");
  diffuse->GetDataInstance()->SetString(107, String("C<TD>L"));  // a built-in AOV keeps its own
  AddAov(exr, "glow")->GetDataInstance()->SetString(107, String("C<RD>L"));
  // Light groups are kept in the document, and the names in an AOV's text are checked against
  // them. The name missing is not stored there, so it gives no line.
  LightGroupTable groups;
  groups.Add("key");
  groups.Add("fill");
  groups.Store(doc);
  diffuse->GetDataInstance()->SetString(203, String("key;fill;missing"));
  OptionsTranslator* options = MakeOptions();
  const std::vector<std::string> lines = ExportOutputs(options);
  // The first AOV takes the driver itself, and each further line gets a copy of the driver, named
  // after the AOV and the light group. Three entries in the text of diffuse thus give two lines
  // besides its own.
  const std::vector<std::string> expected = {
      "RGBA RGBA default_filter /c4d_display",       "RGBA RGBA default_filter /EXR",
      "diffuse RGBA default_filter /EXR_diffuse",    "diffuse_key RGBA default_filter /EXR_diffuse_key",
      "diffuse_fill RGBA default_filter /EXR_diffuse_fill", "glow RGBA default_filter /EXR_glow",
  };
  EXPECT_EQ(lines, expected);
  OxDriverTranslator* driver = DriverTranslator(exr);
  // Only the copies are recorded: diffuse, its two light groups and glow. The beauty goes to the
  // driver itself and needs none.
  ASSERT_EQ(driver->GetOutputs().size(), 4u);
  EXPECT_EQ(driver->GetOutputs()[0].cloneName, "/EXR_diffuse");
  EXPECT_EQ(driver->GetOutputs()[0].postfix, "diffuse");
  OtArray* expressions = OxNodeGetArray(options->GetNode(), "light_path_expressions");
  ASSERT_NE(expressions, nullptr);
  ASSERT_EQ(OxArrayGetNumElements(expressions), 1u);
  // The expression of diffuse is missing here although it was set, because the renderer already
  // has a definition for that name.
  EXPECT_EQ(OxArrayGetStr(expressions, 0).str(), "glow C<RD>L");

  // A second pass (an interactive re-export) routes the outputs again instead of adding to them.
  ExportOutputs(options);
  EXPECT_EQ(driver->GetOutputs().size(), 4u);
}

TEST_F(OutputListTest, VarianceAndDenoiserLines) {
  BaseObject* exr = AddDriver("EXR", "driver_exr");
  // With this switch and the one below, the AOV, its variance and the denoiser's extra inputs all
  // go to /EXR itself. The last word of a line names the layer, since several lines share one
  // file.
  exr->GetDataInstance()->SetBool(105, true);
  exr->GetDataInstance()->SetBool(107, true);
  AddAov(exr, "diffuse");
  const std::vector<std::string> lines = ExportOutputs(MakeOptions());
  const std::vector<std::string> expected = {
      "RGBA RGBA default_filter /c4d_display",
      "diffuse RGBA default_filter /EXR",
      "diffuse RGBA /EXR_diffuse_variance_filter /EXR diffuse_variance",
      "denoise_albedo RGB default_filter /EXR denoise_albedo_vexel",
      "N VECTOR default_filter /EXR N_vexel",
      "Z FLOAT default_filter /EXR Z_vexel",
  };
  EXPECT_EQ(lines, expected);
  OtNode* variance = OxNodeLookUpByName(universe, "/EXR_diffuse_variance_filter");
  ASSERT_NE(variance, nullptr);
  // The weights are those of the render's filter: the default gaussian_filter, named without its
  // ending.
  EXPECT_EQ(OxNodeGetStr(variance, "filter_weights").str(), "gaussian");
}

TEST_F(OutputListTest, InteractiveSettingsChooseTheDrivers) {
  BaseObject* exr = AddDriver("EXR", "driver_exr");
  AddAov(exr, "diffuse");
  BaseContainer interactive;
  // With these two interactive settings the file driver drops out and the display line alone
  // remains.
  interactive.SetBool(1002, false);
  interactive.SetBool(1001, true);
  doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetContainer(1038579, interactive);
  context.SetRenderKind(RenderContext::kIpr);
  EXPECT_EQ(ExportOutputs(MakeOptions()), std::vector<std::string>{"RGBA RGBA default_filter /c4d_display"});
}

// A texture bake renders into its own drivers: no display driver, no beauty line.
TEST_F(OutputListTest, TextureBakesHaveNoDisplayDriver) {
  BaseObject* exr = AddDriver("EXR", "driver_exr");
  exr->GetDataInstance()->SetBool(105, true);
  AddAov(exr, "beauty");
  // The kind is set before the options are made, because it decides whether Init provides a
  // display driver object.
  context.SetRenderKind(RenderContext::kBakeTexture);
  OptionsTranslator* options = MakeOptions();
  EXPECT_EQ(ExportOutputs(options), std::vector<std::string>{"RGBA RGBA default_filter /EXR"});
  EXPECT_EQ(options->GetDisplayDriverObject(), nullptr);
  EXPECT_EQ(OxNodeLookUpByName(universe, "c4d_display"), nullptr);
}

// The interactive view's buffers become the display driver's lines, read under the display
// lock that the window holds while it rebuilds them.
TEST_F(OutputListTest, InteractiveBuffersUnderTheDisplayLock) {
  IPRImageArea area;
  area.EditBuffers([](std::vector<std::unique_ptr<IPRBuffer>>& buffers) {
    // The area may come with buffers of its own, so the list is emptied and the expected lines
    // depend on the four below alone.
    buffers.clear();
    buffers.push_back(std::make_unique<IPRBuffer>("RGBA", OX_TYPE_RGBA, 0, 0));
    buffers.push_back(std::make_unique<IPRBuffer>("Z", OX_TYPE_FLOAT, 0, 0));
    buffers.push_back(std::make_unique<IPRBuffer>("glow", OX_TYPE_RGB, 0, 0));
    buffers.push_back(std::make_unique<IPRBuffer>("hidden", OX_TYPE_RGB, 0, 0));
    buffers.back()->layerFlag = 1;  // excluded
  });
  // The shared record forgets the area before the area goes, whatever the test's outcome.
  struct ForgetArea {
    ~ForgetArea() { RenderContext::GetSharedDisplayData()->imageArea = nullptr; }
  } forgetArea;
  DisplayDriverData* shared = RenderContext::GetSharedDisplayData();
  shared->imageArea = &area;
  context.SetRenderKind(RenderContext::kIpr);
  OptionsTranslator* options = MakeOptions();
  // The display driver object's own AOV object gives the custom AOV its expression and filter.
  BaseObject* glow = AddAov(options->GetOwnDisplayDriverObject(), "glow", OX_TYPE_RGB);
  glow->GetDataInstance()->SetString(107, String("C<RD>L"));
  glow->GetDataInstance()->SetInt32(103, 0);
  // The float buffer gets a closest filter, because averaging depths over an edge would give a
  // depth that no surface has. The hidden buffer gives no line at all.
  const std::vector<std::string> expected = {
      "RGBA RGBA default_filter /c4d_display",
      "Z FLOAT default_closest_filter /c4d_display",
      "glow RGB default_filter /c4d_display",
  };
  EXPECT_EQ(ExportOutputs(options), expected);
  OtArray* expressions = OxNodeGetArray(options->GetNode(), "light_path_expressions");
  ASSERT_NE(expressions, nullptr);
  EXPECT_EQ(OxArrayGetStr(expressions, 0).str(), "glow C<RD>L");

  // While the window holds the lock exclusively, the export waits for it.
  std::atomic<bool> exported{false};
  // The test plays the window here and holds the lock exclusively while another thread exports.
  shared->displayStateLock.WriteLock();
  std::thread exporter([&] {
    options->Export(0);
    exported = true;
  });
  // The pause gives the exporter time to reach the lock. Slow timing cannot make the next check
  // fail, because the flag is set only after the export has returned.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(exported.load());
  shared->displayStateLock.WriteUnlock();
  // The exporter is joined before the area and the flag, which it uses, go out of scope.
  exporter.join();
  EXPECT_TRUE(exported.load());
}

// Closing the window frees its image area while the IPR's export may be listing the area's
// buffers on the render thread: the export finds the area, or none, never a freed one.
TEST_F(OutputListTest, AnAreaClosedDuringTheExportIsNeverUsedFreed) {
  context.SetRenderKind(RenderContext::kIpr);
  OptionsTranslator* options = MakeOptions();
  // The nodes are made on this thread before the exporter starts, so the two threads compete for
  // the shared record alone.
  for (auto it = graph.Begin(); it != graph.End(); ++it) (*it)->EnsureNode();
  DisplayDriverData* shared = RenderContext::GetSharedDisplayData();
  std::atomic<bool> done{false};
  std::thread exporter([&] {
    while (!done) options->Export(0);
  });
  // Many short rounds raise the chance that an area is destroyed just while the exporter is going
  // through it.
  for (int i = 0; i < 200; ++i) {
    auto area = std::make_unique<IPRImageArea>();
    {
      // The lock covers only the publishing of the pointer. It is released before the area is
      // destroyed, so the destructor runs with the exporter free to hold the lock.
      const std::unique_lock write(shared->displayStateLock);
      shared->imageArea = area.get();
    }
    std::this_thread::yield();
    area.reset();  // the area's destructor takes it out of the shared record
  }
  // The exporter stops after its current export, and it has to be joined before the shared record
  // is read without the lock.
  done = true;
  exporter.join();
  EXPECT_EQ(shared->imageArea, nullptr);
}

// A stereo render doubles every line with a driver, once per eye of the render camera,
// into per-eye copies of the driver that the render core makes from the postfix map.
TEST_F(OutputListTest, StereoRendersWriteEveryLinePerEye) {
  BaseObject* camera = Add(Ocamera, "Camera");
  static_cast<CameraObject*>(camera)->SetStereoMode(CAMERA_STEREO_PARALLEL);
  auto* cameraTranslator = new CameraTranslator(camera, &context);
  // Init comes after the object's stereo mode has been set, so the translator sees a stereo camera
  // and can provide one translator per eye.
  cameraTranslator->Init();
  graph.AddTranslator(cameraTranslator);
  context.SetCameraTranslator(cameraTranslator);
  // Stereo is a matter of the render and not just of the camera, so the context has to be told as
  // well.
  context.SetStereo(true);
  OptionsTranslator* options = MakeOptions();
  // Each line begins with the camera of its eye and ends with the eye's own copy of the driver.
  // The parts between are those of the single line in a normal render.
  const std::vector<std::string> expected = {
      "/Camera_left RGBA RGBA default_filter /c4d_display_left",
      "/Camera_right RGBA RGBA default_filter /c4d_display_right",
  };
  EXPECT_EQ(ExportOutputs(options), expected);
  const auto& postfixes = context.GetDriverPostfixMap();
  // The map is keyed by the name of the original driver. Its entries tell which postfix a copy
  // gets and which camera it belongs to.
  ASSERT_EQ(postfixes.count("/c4d_display"), 1u);
  const std::vector<DriverPostfix>& eyes = postfixes.at("/c4d_display");
  ASSERT_EQ(eyes.size(), 2u);
  EXPECT_EQ(eyes[0].postfix, "left");
  // The camera is stored as a node pointer, that of the first stereo translator, which is the left
  // eye.
  EXPECT_EQ(eyes[0].camera, cameraTranslator->GetStereoTranslators()[0]->GetNode());
  EXPECT_EQ(eyes[1].postfix, "right");
}

}  // namespace

}  // namespace options_translator_test
