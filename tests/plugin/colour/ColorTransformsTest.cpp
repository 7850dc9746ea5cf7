// Conversions of the colour manager: the transform life cycle, roles and names, pixel arrays
// and bitmaps through the core.
#include <array>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/registry/NodeEntryRegistries.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/core/RendererFolders.h"
#include "support/ColorManagerFixture.h"

namespace color_transforms_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// A manager whose role names are chosen by the test.
class RoleManager : public OstrelColorManager {
public:
  // Both names are public members, and the overrides return references to them, so a test can
  // change a role between conversions by plain assignment. The next getter call then hands out the
  // new text without an Invalidate.
  std::string linear = kSceneLinearRec709;
  std::string display = "ACES 1.0 SDR-video (sRGB)";
  const std::string& GetLinearSpace() override { return linear; }
  const std::string& GetDisplayView() override { return display; }
};

// Runs each test inside a renderer session and gives it helpers that write and read bitmaps as
// 32-bit float lines.
class ColorTransformsTest : public ColorManagerTest {
protected:
  // The base fixture is set up before the session starts, and TearDown undoes the two in reverse
  // order, so the session lies wholly within the base fixture's life.
  void SetUp() override {
    ColorManagerTest::SetUp();
    BeginRendererSession(0, true, true, nullptr);
  }
  void TearDown() override {
    EndRendererSession();
    ColorManagerTest::TearDown();
  }

  // Writes the same values into all lines, so a test can tell which lines a conversion reached.
  // SetLine gets a bare pointer without a length: firstLine must hold width times channels floats,
  // for example 6 for an RGB line two pixels wide. The caller owns the bitmap and releases it with
  // MultipassBitmap::Free.
  MultipassBitmap* Bitmap(COLORMODE mode, const std::vector<Float32>& firstLine, Int32 width, Int32 height) {
    MultipassBitmap* bitmap = MultipassBitmap::Alloc(width, height, mode);
    for (Int32 y = 0; y < height; ++y) bitmap->SetLine(0, y, width, firstLine.data(), 32, false);
    return bitmap;
  }
  // The buffer is sized from the bitmap's own width and channel count. A two-pixel ARGBf line
  // gives 8 floats: index 3 is the alpha of the first pixel and index 4 the red of the second.
  std::vector<Float32> Line(MultipassBitmap* bitmap, Int32 y) {
    std::vector<Float32> line(static_cast<std::size_t>(bitmap->GetInfo(MultipassBitmap::INFO_WIDTH)) *
                              bitmap->GetInfo(MultipassBitmap::INFO_CHANNELS));
    bitmap->GetLine(0, y, bitmap->GetInfo(MultipassBitmap::INFO_WIDTH), line.data(), 32, false);
    return line;
  }
};

TEST_F(ColorTransformsTest, UniverseLivesFromTheFirstBeginToTheLastEnd) {
  // Universes made elsewhere may already exist, so the checks compare against this starting count
  // and not against zero.
  const int universes = OxTestingUniverseCount();
  manager.BeginTransforms();
  manager.BeginTransforms();
  EXPECT_EQ(OxTestingUniverseCount(), universes + 1);
  manager.EndTransforms();
  // The pairs nest: the second begin added no universe, and the inner end must leave the one in
  // use alive.
  EXPECT_EQ(OxTestingUniverseCount(), universes + 1);
  manager.EndTransforms();
  EXPECT_EQ(OxTestingUniverseCount(), universes);

  // A stray end is refused and reported; the next pair works as before.
  hosttest::ClearConsole();
  manager.EndTransforms();
  ASSERT_EQ(hosttest::ConsoleLines().size(), 1u);
  EXPECT_NE(hosttest::ConsoleLines()[0].find("EndTransforms without a matching BeginTransforms"), std::string::npos);
  // If the refused end had still lowered the nesting depth to -1, this begin would only bring it
  // back to 0 and no universe would appear.
  manager.BeginTransforms();
  EXPECT_EQ(OxTestingUniverseCount(), universes + 1);
  manager.EndTransforms();
  EXPECT_EQ(OxTestingUniverseCount(), universes);
}

TEST_F(ColorTransformsTest, ModeAndFlagAreReadWhenTheUniverseIsMade) {
  BaseContainer* documentSettings = doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
  // Linear workflow 1 is expected to give mode 0. It has to be written before BeginTransforms,
  // which is when the settings are read.
  documentSettings->SetInt32(DOCUMENT_LINEARWORKFLOW, 1);
  manager.BeginTransforms();
  EXPECT_EQ(manager.GetProfileConversionMode(), 0);
  EXPECT_EQ(manager.GetHostOcioFlag(), 1);
  // Later changes are seen by the next universe only.
  documentSettings->SetInt32(DOCUMENT_LINEARWORKFLOW, 0);
  // This nested begin joins the universe that exists already, so the changed workflow is not
  // picked up and the mode stays 0.
  manager.BeginTransforms();
  EXPECT_EQ(manager.GetProfileConversionMode(), 0);
  manager.EndTransforms();
  manager.EndTransforms();
  // Both begins are closed by now, so the next begin makes a new universe. It sees the workflow at
  // 0 and colour management at 0, which together give mode 2.
  DocumentColorSettings().SetInt32(DOCUMENT_COLOR_MANAGEMENT, 0);
  manager.BeginTransforms();
  EXPECT_EQ(manager.GetProfileConversionMode(), 2);
  manager.EndTransforms();
  // The linear workflow is still 0, which gave mode 2 just before. With colour management at 1 the
  // mode is 0 regardless, and the host flag drops from 1 to 0.
  DocumentColorSettings().SetInt32(DOCUMENT_COLOR_MANAGEMENT, 1);
  manager.BeginTransforms();
  EXPECT_EQ(manager.GetHostOcioFlag(), 0);
  EXPECT_EQ(manager.GetProfileConversionMode(), 0);  // host OCIO works linearly
  manager.EndTransforms();
}

// The last argument is the direction: true goes from the role's or named space to the linear one,
// false goes back. The expected 0.2140 is the sRGB curve at 0.5, that is ((0.5 + 0.055) / 1.055) ^
// 2.4.
TEST_F(ColorTransformsTest, SingleColoursByRoleAndName) {
  manager.BeginTransforms();
  const OtRGB grey{0.5f, 0.5f, 0.5f};
  EXPECT_EQ(manager.ConvertRGB(grey, kRoleNone, true), grey);
  const OtRGB linear = manager.ConvertRGB(grey, kRoleNarrow, true);
  EXPECT_NEAR(linear.r, 0.2140, 1e-4);
  // Going back by the name "sRGB" undoes a conversion made through kRoleNarrow, so the role and
  // the name must lead to the same transform.
  const OtRGB back = manager.TransformRGB(linear, "sRGB", false);
  EXPECT_NEAR(back.g, 0.5, 1e-5);
  EXPECT_EQ(manager.ConvertRGB(grey, 7, true), grey);  // any other role: the linear space
  EXPECT_EQ(manager.TransformRGB(grey, "", true), grey);

  const Vector precise(0.1, 0.2, 0.3);
  // 0.1 has no exact 32-bit form, so exact equality shows that kRoleNone returns the colour before
  // any rounding to Float32.
  EXPECT_EQ(manager.ConvertColor(precise, kRoleNone, true), precise);
  const ColorA withAlpha(0.5, 0.5, 0.5, 0.3);
  const ColorA converted = manager.ConvertColorA(withAlpha, kRoleNarrow, true);
  EXPECT_NEAR(converted.x, 0.2140, 1e-4);
  // The alpha is compared exactly for the same reason: 0.3 would change if it went through the
  // core's 32-bit colour along with the other three components.
  EXPECT_EQ(converted.w, 0.3);
  const Vector named = manager.ConvertVectorNamed(Vector(0.5, 0.5, 0.5), "sRGB", true);
  EXPECT_NEAR(named.z, 0.2140, 1e-4);
  manager.EndTransforms();
}

TEST_F(ColorTransformsTest, EmptyRoleNamesStillRoundToFloat) {
  // No transforms are begun here. With an empty name there is nothing to convert, yet the colour
  // still passes through Float32, unlike with kRoleNone, which hands it back untouched.
  RoleManager roles;
  roles.display.clear();
  const Vector precise(0.1, 0.2, 0.3);
  const Vector rounded = roles.ConvertColor(precise, kRoleDisplayView, true);
  // 0.1 becomes about 0.10000000149 on the way through Float32, and this is the value expected
  // back in the wider type.
  EXPECT_EQ(rounded.x, static_cast<Float>(static_cast<Float32>(0.1)));
  EXPECT_NE(rounded.x, 0.1);
  EXPECT_EQ(roles.ConvertColorNamed(precise, "", true), rounded);
}

// The calls up to the equality check must all leave the pixels alone, each for a different reason:
// the name of the linear space, an empty name, a null array and kRoleNone.
TEST_F(ColorTransformsTest, PixelArraysSkipTheLinearSpaceAndEmptyNames) {
  RoleManager roles;
  roles.linear = "sRGB";  // the core would convert sRGB; the manager must not ask it
  roles.BeginTransforms();
  std::array<OtRGB, 2> pixels{OtRGB{0.5f, 0.2f, 0.1f}, OtRGB{0.1f, 0.2f, 0.5f}};
  const auto original = pixels;
  roles.ConvertImageNamed(pixels.data(), 2, "sRGB", true);
  roles.ConvertImageNamed(pixels.data(), 2, "", true);
  // "ACEScg" is a name that does convert further down, so here it is the null pointer alone that
  // has to stop the call.
  roles.ConvertImageNamed(nullptr, 2, "ACEScg", true);
  roles.ConvertImage(pixels.data(), 2, kRoleNone, true);
  EXPECT_EQ(pixels, original);
  // The rendering role is not overridden, so its name differs from the "sRGB" set as linear and is
  // not skipped by name. The result is therefore compared within a tolerance and not exactly.
  roles.ConvertImage(pixels.data(), 2, kRoleRendering, false);  // rendering space: the working space itself
  EXPECT_NEAR(pixels[0].r, 0.5, 1e-6);
  // ACEScg has wider primaries than Rec.709, so saturated colours grow on the way in. With the
  // usual matrix the red of the first pixel goes from 0.5 to about 0.72 and the blue of the second
  // from 0.5 to about 0.55.
  roles.ConvertImageNamed(pixels.data(), 2, "ACEScg", true);
  EXPECT_GT(pixels[0].r, 0.6f);
  EXPECT_GT(pixels[1].b, 0.5f);
  roles.EndTransforms();
}

TEST_F(ColorTransformsTest, BitmapsLineByLine) {
  manager.BeginTransforms();
  MultipassBitmap* rgb = Bitmap(COLORMODE_RGBf, {0.5f, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f}, 2, 3);
  manager.ConvertBitmapNamed(rgb, "sRGB", true);
  for (Int32 y = 0; y < 3; ++y) EXPECT_NEAR(Line(rgb, y)[0], 0.2140, 1e-4) << y;

  MultipassBitmap* rgba = Bitmap(COLORMODE_ARGBf, {0.5f, 0.5f, 0.5f, 0.25f}, 1, 2);
  manager.ConvertBitmapChecked(rgba, kRoleNarrow, true);
  EXPECT_NEAR(Line(rgba, 1)[2], 0.2140, 1e-4);
  EXPECT_EQ(Line(rgba, 1)[3], 0.25f);

  // One channel per pixel does not fit the core's layouts: left alone.
  MultipassBitmap* grey = Bitmap(COLORMODE_GRAYf, {0.5f, 0.5f}, 2, 1);
  manager.ConvertBitmapNamedChecked(grey, "sRGB", true);
  EXPECT_EQ(Line(grey, 0), (std::vector<Float32>{0.5f, 0.5f}));
  manager.ConvertBitmapNamed(nullptr, "sRGB", true);
  // The bitmap was converted above and kRoleNone must not do it again: a second pass would take
  // 0.2140 down to about 0.038.
  manager.ConvertBitmap(rgba, kRoleNone, true);
  EXPECT_NEAR(Line(rgba, 0)[0], 0.2140, 1e-4);

  MultipassBitmap::Free(rgb);
  MultipassBitmap::Free(rgba);
  MultipassBitmap::Free(grey);
  manager.EndTransforms();
}

TEST_F(ColorTransformsTest, DocumentManagerConvertsThroughTheShippedConfiguration) {
  // The folder is set before the manager is asked for anything, since the path of the built-in
  // configuration depends on it.
  hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);  // the renderer folder holds the configuration
  settings->SetInt32(kColorManagerKindId, EntryIds::kColorManagerBuiltin);
  OstrelColorManager* documentManager = GetDocumentColorManager(doc);
  ASSERT_EQ(documentManager, GetVideoPostColorManager(videoPost));
  // The kind was written straight into the container, which sends no message to the video post, so
  // the manager has to be told to drop its tables.
  documentManager->Invalidate();
  documentManager->BeginTransforms();
  // The node exists only between the begin and the matching end; the last check of this test
  // expects null again.
  OtNode* node = documentManager->GetColorManagerNode();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(OxNodeGetStr(node, "config").str(), StringToStdString(GetBuiltinOcioConfigFile().GetString()));

  const OtRGB linear = documentManager->ConvertRGB(OtRGB{0.5f, 0.5f, 0.5f}, kRoleNarrow, true);
  EXPECT_NEAR(linear.r, 0.2140, 1e-4);
  EXPECT_NEAR(documentManager->ConvertRGB(linear, kRoleNarrow, false).r, 0.5, 1e-5);
  // Two different pixels per line catch a wrong stride. The alpha of the first is also 0.5, so
  // treating it as a colour would turn it into 0.2140.
  MultipassBitmap* bitmap = Bitmap(COLORMODE_ARGBf, {0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f}, 2, 4);
  documentManager->ConvertBitmapNamedChecked(bitmap, "sRGB", true);
  for (Int32 y = 0; y < 4; ++y) {
    const std::vector<Float32> line = Line(bitmap, y);
    EXPECT_NEAR(line[0], 0.2140, 1e-4) << y;
    EXPECT_EQ(line[3], 0.5f) << y;
    EXPECT_NEAR(line[4], 1.0, 1e-5) << y;
    EXPECT_NEAR(line[6], 0.2140, 1e-4) << y;
  }
  MultipassBitmap::Free(bitmap);
  documentManager->EndTransforms();
  EXPECT_EQ(documentManager->GetColorManagerNode(), nullptr);
}

TEST_F(ColorTransformsTest, OnlySingleColoursGivenAsOneSnapToOne) {
  // The document's own OCIO settings choose a configuration whose gains land beside 1.0.
  settings->SetInt32(kColorManagerKindId, EntryIds::kColorManagerC4d);
  BaseContainer& colour = DocumentColorSettings();
  colour.SetInt32(DOCUMENT_COLOR_MANAGEMENT, 1);
  colour.SetFilename(DOCUMENT_OCIO_CONFIG, Filename((kSupportConfigs + "snapping.ocio").c_str()));
  colour.SetString(DOCUMENT_OCIO_RENDER_COLORSPACE, String("linear"));
  colour.SetString(DOCUMENT_OCIO_DISPLAY_COLORSPACE, String("uneven"));
  // The settings were edited behind the manager's back; without this call it could go on answering
  // from tables built earlier.
  manager.Invalidate();
  manager.BeginTransforms();
  // Red and blue go in as exactly 1.0, green does not. The gains are 0.99995, 0.8 and 1.0002: red
  // lands 0.00005 from 1.0 and snaps, while blue lands 0.0002 away and is kept.
  const OtRGB converted = manager.TransformRGB(OtRGB{1.0f, 0.5f, 1.0f}, "uneven", true);
  EXPECT_EQ(converted.r, 1.0f);  // 0.99995, snapped
  EXPECT_FLOAT_EQ(converted.g, 0.4f);
  EXPECT_FLOAT_EQ(converted.b, 1.0002f);  // more than 1e-4 away
  // Red starts just below 1.0 and shrinks further. A snap on the result alone would return 1.0 and
  // fail the comparison.
  const OtRGB close = manager.ConvertRGB(OtRGB{0.99995f, 1.0f, 1.0f}, kRoleNarrow, true);
  EXPECT_LT(close.r, 0.99995f);  // only inputs of exactly 1.0 snap
  std::array<OtRGB, 1> pixels{OtRGB{1.0f, 1.0f, 1.0f}};
  // The same 1.0 that snapped as a single colour stays at 0.99995 in a pixel array.
  manager.ConvertImageNamed(pixels.data(), 1, "uneven", true);
  EXPECT_FLOAT_EQ(pixels[0].r, 0.99995f);
  EXPECT_NE(pixels[0].r, 1.0f);
  manager.EndTransforms();
}

// A colour manager installed by a renderer plug-in, asked for by two threads at once in a
// process where nothing has been built yet.
void QueryCustomKindFromTwoThreads() {
  unsetenv("OCIO");  // the entry's empty "config" then means the shipped configuration
  // The only callback given declares the node's parameters, and it adds a single string, "config".
  static const OxCommonMethods common{nullptr, nullptr,
                                      [](OtParamList* params, const OtNodeEntry*) {
                                        OxParamListAddStr(params, "config", "");
                                      },
                                      nullptr, nullptr, nullptr};
  static const OtNodeMethods methods{&common, nullptr};
  // Each exit code names the step that failed: 2 for the installation, 3 for the kind not counting
  // as custom, 4 for the final result. The parent process sees nothing else of this one.
  if (!OxNodeEntryInstall(OX_NODE_COLOR_MANAGER, OX_TYPE_UNDEFINED, "color_manager_studio", nullptr, &methods,
                          "7.3.4.1"))
    std::exit(2);
  // The fixture's video post built the registries with its defaults; the new entry reaches
  // them as after a reload of the renderer's plug-ins.
  ResetNodeEntryRegistries();
  // A kind is the hash of its node entry's name, cut to Int32.
  const Int32 studio = static_cast<Int32>(HashName("color_manager_studio"));
  if (IsCustomColorManagerKind(studio) == false) std::exit(3);
  // Each thread queries through render settings of its own, made here: elements are made on
  // the main thread (a renderer video post sets up the document's render settings).
  auto query = [](BaseVideoPost* videoPost, int* spaces) {
    OstrelColorManager threadManager;
    threadManager.SetRenderSettings(videoPost);
    for (int i = 0; i < 5; ++i) {
      // Dropping the tables on each turn forces a rebuild, so the threads meet in the shared query
      // and not just in their own cached lists.
      threadManager.Invalidate();
      *spaces = static_cast<int>(threadManager.GetColorSpaces().size());
    }
    // The two threads' pairs may overlap, which exercises the making and ending of the universe
    // from both sides.
    threadManager.BeginTransforms();
    threadManager.EndTransforms();
  };
  BaseVideoPost* settings[2];
  // The loop variable is a reference to the array's pointer, so the allocation is stored there.
  // The video posts outlive the threads, whose managers point at them, and are freed only after
  // both joins.
  for (BaseVideoPost*& videoPost : settings) {
    videoPost = BaseVideoPost::Alloc(kRendererVideoPostId);
    videoPost->GetDataInstance()->SetInt32(kColorManagerKindId, studio);
  }
  int first = 0, second = 0;
  std::thread a(query, settings[0], &first);
  std::thread b(query, settings[1], &second);
  a.join();
  b.join();
  for (BaseVideoPost*& videoPost : settings) BaseVideoPost::Free(videoPost);
  // Seven is the length of kShippedSpaces in OstrelColorManagerTest.cpp. The function has to end
  // the process itself, because EXPECT_EXIT judges only the exit status.
  std::exit(first == 7 && second == 7 && IsKnownColorManagerKind(studio) ? 0 : 4);
}

TEST_F(ColorTransformsTest, CustomKindFromTwoThreadsInAFreshProcess) {
  // In this style the test binary is started again for the child, so caches filled by earlier
  // tests are not inherited as they would be by a plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(QueryCustomKindFromTwoThreads(), ::testing::ExitedWithCode(0), "");
}

}  // namespace

}  // namespace color_transforms_test
