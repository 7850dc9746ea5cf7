// Texture bakes of the cube example with the plug-in started: the checks before a clone,
// the image names per frame and tile, the clone's preparation, the uv cameras, results with
// warnings and interruption on the bake thread; the bake command and its option text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "c4d.h"
#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_documentload.h"
#include "host_testing.h"
#include "ox_testing.h"
#include "ox_testing_render.h"
#include "plugin/bake/OstrelBakeTextureCommand.h"
#include "plugin/bake/TextureBakeFromOptions.h"
#include "plugin/bake/TextureRenderer.h"
#include "plugin/bake/TextureRendererThread.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "support/RenderScript.h"
#include "support/StartedPluginFixture.h"
#include "support/TempFolderTree.h"

namespace texture_renderer_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

// Records what the bake's universe and clone hold when each frame's job ends.
class RecordingRenderer : public TextureRenderer {
public:
  // One uv_camera node's state as read when Cleanup starts. Offsets are kept as floats, the type
  // the node returns, so tests compare them with float literals.
  struct Camera {
    std::string name;
    float uOffset, vOffset;
  };
  // Reads the universe and the clone first and hands over to the base class last, so what is
  // recorded is the state before the base's own cleaning up. The context and the clone are used
  // unchecked: both must exist whenever this is called.
  void Cleanup() override {
    OtNodeIterator* it = OxUniverseGetNodeIterator(GetContext()->GetUniverse(), OX_NODE_CAMERA);
    // The iterator may hand out a null node, hence the check before OxNodeIs.
    while (!OxNodeIteratorFinished(it)) {
      OtNode* node = OxNodeIteratorGetNext(it);
      if (node && OxNodeIs(node, "uv_camera"))
        cameras.push_back({OxNodeGetName(node).str(), OxNodeGetFlt(node, "u_offset"), OxNodeGetFlt(node, "v_offset")});
    }
    OxNodeIteratorDestroy(it);
    // Walks the top level of the clone; GetNext does not descend, so the tags of child objects are
    // not recorded.
    for (BaseObject* object = GetClone()->GetFirstObject(); object; object = object->GetNext()) {
      std::vector<std::string> tags;
      for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext())
        if (tag->GetType() == Ttexture) {
          BaseMaterial* material = static_cast<TextureTag*>(tag)->GetMaterial();
          // A texture tag without a material is kept as an empty name, so the length of the list
          // is still the number of texture tags.
          tags.push_back(material ? StringToStdString(material->GetName()) : std::string());
        }
      // Assigned, not appended: with several frames, or two objects of one name, the last one read
      // stays.
      cloneTags[StringToStdString(object->GetName())] = tags;
    }
    TextureRenderer::Cleanup();
  }
  static std::string StringToStdString(const String& text) { return text.GetUtf8(); }
  // Grows with each Cleanup and is not cleared, so a run of several images leaves the cameras of
  // all of them here, in the order they were read.
  std::vector<Camera> cameras;
  std::map<std::string, std::vector<std::string>> cloneTags;
};

// Loads the cube example for each test and gives it an empty folder of its own, so a test can
// compare the folder's whole listing with the names it expects.
class TextureBake : public StartedPluginTest {
protected:
  // A fatal failure here keeps the test body from running, which is why the tests use scene and
  // cube without checking them.
  void SetUp() override {
    StartedPluginTest::SetUp();
    ASSERT_TRUE(PluginStarted);
    ASSERT_TRUE(BakeCommandRegistered());
    ASSERT_TRUE(LoadFile(Filename(String(testsupport::kCubeExample.c_str()))));
    scene = GetActiveDocument();
    cube = scene->SearchObject(String("Cube"));
    ASSERT_NE(cube, nullptr);
  }
  // The render script is set globally, not per renderer. It is cleared here so that a scripted
  // warning or a held render does not reach the next test.
  void TearDown() override {
    OxTestingClearRenderScript();
    StartedPluginTest::TearDown();
  }
  static bool BakeCommandRegistered() { return FindPlugin(kBakeTextureCommandId, PLUGINTYPE_COMMAND) != nullptr; }

  // The smallest bake that still writes an image: the cube without an override material, 8 by 8
  // pixels, one camera sample. Frames, tiles and uv offsets keep their defaults, and each test
  // changes what it is about.
  TextureBakeSettings Settings() {
    TextureBakeSettings settings;
    settings.items.push_back({cube, nullptr, String()});
    settings.outputFolder = Filename(String(tree.Root().c_str()));
    settings.format = ParamIdHash("driver_png");
    settings.width = settings.height = 8;
    settings.cameraSamples = 1;
    settings.aovIds = {ParamIdHash("RGBA")};  // what the command makes of "beauty"
    return settings;
  }
  // The order of a directory_iterator is unspecified, so the names are sorted; expected lists must
  // be written in sorted order too.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(tree.Root())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Looks for the text anywhere within a line, and in all the lines the host holds. A match can
  // therefore come from an earlier step of the same test.
  bool Logged(const std::string& text) const {
    for (const std::string& line : hosttest::ConsoleLines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  TempFolderTree tree;
  // Both pointers are borrowed from the loaded document and must not be freed by a test.
  BaseDocument* scene = nullptr;
  BaseObject* cube = nullptr;
};

// Each case spoils one setting of an otherwise good set, so the result code can come from that
// setting alone. The lambdas capture nothing, which lets them be stored as plain function
// pointers.
TEST_F(TextureBake, StartRefusesBadSettingsBeforeCloningAnything) {
  const struct {
    const char* what;
    void (*change)(TextureBakeSettings&);
    Int32 result;
  } cases[] = {
      {"no item", [](TextureBakeSettings& s) { s.items.clear(); }, kBakeNoObject},
      {"no folder", [](TextureBakeSettings& s) { s.outputFolder = Filename(); }, kBakeNoOutputFolder},
      {"start after end", [](TextureBakeSettings& s) { s.startFrame = 5, s.endFrame = 4; }, kBakeInvalidFrameRange},
      {"step 0", [](TextureBakeSettings& s) { s.frameStep = 0; }, kBakeInvalidFrameRange},
      {"negative step", [](TextureBakeSettings& s) { s.frameStep = -1; }, kBakeInvalidFrameRange},
  };
  for (const auto& c : cases) {
    TextureBakeSettings settings = Settings();
    c.change(settings);
    TextureRenderer renderer;
    EXPECT_EQ(renderer.Start(settings, nullptr), c.result) << c.what;
    // No clone exists after a refusal, so the settings were turned down before the document was
    // copied.
    EXPECT_EQ(renderer.GetClone(), nullptr) << c.what;
  }
  EXPECT_TRUE(Files().empty());
}

// With a null thread Start does the whole bake before it returns, so its result, the files and the
// progress can be checked straight away.
TEST_F(TextureBake, TheCubeIsBakedIntoOneImageNamedAfterItInTheUsersFolder) {
  TextureRenderer renderer;
  EXPECT_EQ(renderer.Start(Settings(), nullptr), 0);
  // The cube's cache polygon carries the cube's name: the image is not "Cube-Cube".
  EXPECT_EQ(Files(), std::vector<std::string>{"Cube.png"});
  // rfind with position 0 tests for a prefix: the status text goes on after these words, and that
  // remainder is not fixed here.
  EXPECT_EQ(hosttest::StatusText().rfind("Bake texture finished successfully ", 0), 0u) << hosttest::StatusText();
  // The user's document is untouched: no driver was added to it.
  for (BaseObject* object = scene->GetFirstObject(); object; object = object->GetNext())
    EXPECT_NE(object->GetType(), 1030141);
  EXPECT_EQ(renderer.GetProgress().framesDone.load(), 1);
  EXPECT_EQ(renderer.GetProgress().itemCount.load(), 1);
}

// An image the driver cannot write fails the bake, though the render itself finished: the
// console names the file and the system's reason, and no later frame is baked.
TEST_F(TextureBake, AnImageThatCannotBeWrittenFailsTheBake) {
  TextureBakeSettings settings = Settings();
  settings.outputFolder = Filename(String(tree.MissingPath("out").c_str()));
  // Several frames are asked for so that a bake which carried on after the first failure would
  // show in framesDone. It also puts the frame number into the name, hence Cube_0000.png below.
  settings.endFrame = 2;
  TextureRenderer renderer;
  EXPECT_EQ(renderer.Start(settings, nullptr), OX_ERROR);
  EXPECT_EQ(hosttest::StatusText(), "Bake texture failed");
  EXPECT_TRUE(Logged("/out/Cube_0000.png\": cannot create a file in \"")) << "the file";
  EXPECT_TRUE(Logged("/out\": Not a directory")) << "the reason";
  EXPECT_EQ(renderer.GetProgress().framesDone.load(), 0);
}

// An image name is the object's name, then the tile, then the frame, each added only when it
// applies. A tile's number is 1001 + u + 10 * v: "1:0,0:1,0:0" gives 1002, 1011 and 1001, listed
// sorted.
TEST_F(TextureBake, FramesAndTilesNameTheImages) {
  const struct {
    Int32 start, end, step;
    const char* udims;
    bool all;
    std::vector<std::string> files;
  } cases[] = {
      {0, 10, 3, "", false, {"Cube_0000.png", "Cube_0003.png", "Cube_0006.png", "Cube_0009.png"}},
      {0, 0, 1, "1:0,0:1,0:0", false, {"Cube_1001.png", "Cube_1002.png", "Cube_1011.png"}},
      // The cube's uvs span tile 1001 only; points exactly on 0 or 1 add no other tile.
      {0, 0, 1, "", true, {"Cube_1001.png"}},
      {2, 3, 1, "1002", false, {"Cube_1002_0002.png", "Cube_1002_0003.png"}},
      // A step past the end bakes the first frame alone: no frame number.
      {4, 5, 3, "", false, {"Cube.png"}},
  };
  for (const auto& c : cases) {
    // The cases share one folder; without emptying it, images of the case before would be listed
    // with this one's.
    for (const std::string& file : Files()) fs::remove(fs::path(tree.Root()) / file);
    TextureBakeSettings settings = Settings();
    settings.startFrame = c.start, settings.endFrame = c.end, settings.frameStep = c.step;
    settings.ParseUdimList(String(c.udims));
    settings.allUdims = c.all;
    // Parsing a list fills udimTiles, and the switch is set here from the outcome. An empty list
    // without "all" leaves it off, and the names then carry no tile number.
    settings.bakeUdims = c.all || !settings.udimTiles.empty();
    RecordingRenderer renderer;
    EXPECT_EQ(renderer.Start(settings, nullptr), 0) << c.files.front();
    EXPECT_EQ(Files(), c.files);
    // Integer division drops the part of a step that does not fit: frames 0 to 10 by 3 give 10 / 3
    // + 1 = 4, and 4 to 5 by 3 give 1 / 3 + 1 = 1.
    EXPECT_EQ(renderer.GetProgress().frameCount.load(), (c.end - c.start) / c.step + 1);
    // After every image the uv camera's offsets are the settings' again.
    for (const auto& camera : renderer.cameras) {
      EXPECT_EQ(camera.uOffset, 0.0f) << c.files.front();
      EXPECT_EQ(camera.vOffset, 0.0f) << c.files.front();
    }
  }
}

// The same cube is listed twice. Each entry needs its own camera node, so the second name gets the
// suffix "_2", while both entries lead to the same image name and one file remains.
TEST_F(TextureBake, EachItemGetsAUvCameraOfItsOwnAndObjectNamesStayInTheFolder) {
  cube->SetName(String("../Cube"));
  TextureBakeSettings settings = Settings();
  settings.items.push_back(settings.items.front());
  settings.uOffset = 0.25;
  RecordingRenderer renderer;
  EXPECT_EQ(renderer.Start(settings, nullptr), 0);
  ASSERT_EQ(renderer.cameras.size(), 2u);
  EXPECT_NE(renderer.cameras[0].name, renderer.cameras[1].name);
  EXPECT_EQ(renderer.cameras[1].name, renderer.cameras[0].name + "_2");
  // 0.25 has an exact float form, so passing from the settings to the node loses nothing and an
  // exact comparison holds.
  EXPECT_EQ(renderer.cameras[0].uOffset, 0.25f);
  // The name's separator cannot lead out of the output folder.
  EXPECT_EQ(Files(), std::vector<std::string>{".._Cube.png"});
  for (const std::string& file : Files()) fs::remove(fs::path(tree.Root()) / file);
  // A dot in a name is not taken for the start of an extension.
  cube->SetName(String("Cube.001"));
  TextureRenderer dotted;
  EXPECT_EQ(dotted.Start(Settings(), nullptr), 0);
  EXPECT_EQ(Files(), std::vector<std::string>{"Cube.001.png"});
}

// When the mesh that is rendered has another name than the object chosen for baking, the image
// carries both, joined by a dash. With equal names, as for the plain cube, the name appears once.
TEST_F(TextureBake, AGeneratorsMeshIsNamedAfterTheGeneratorAndTheMesh) {
  // A level-of-detail generator renders a copy of its child, "Child", through its cache.
  BaseObject* generator = BaseObject::Alloc(Olod);
  generator->SetName(String("Gen"));
  scene->InsertObject(generator, nullptr, nullptr);
  // SetUp runs no passes itself, and the cube's cache, copied below to make the child, has to be
  // built first.
  scene->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_EXTERNALRENDERER);
  ASSERT_NE(cube->GetCache(), nullptr);
  auto* child = static_cast<BaseObject*>(cube->GetCache()->GetClone(COPYFLAGS_NONE));
  child->SetName(String("Child"));
  // The copy belongs to no document until it is inserted; from here the scene owns it, as the
  // generator's child.
  scene->InsertObject(child, generator, nullptr);
  TextureBakeSettings settings = Settings();
  settings.items = {{generator, nullptr, String()}};
  TextureRenderer renderer;
  EXPECT_EQ(renderer.Start(settings, nullptr), 0);
  EXPECT_EQ(Files(), std::vector<std::string>{"Gen-Child.png"});
}

// The cube has its own tag with "Red" and is given a second one with "Blue". Both bakes may change
// the tags of their clone, but not those of the user's cube.
TEST_F(TextureBake, TheCloneGetsTheOverrideMaterialOrLosesRestrictedTagsTheUsersDocumentKeepsBoth) {
  BaseMaterial* blue = BaseMaterial::Alloc(Mmaterial);
  blue->SetName(String("Blue"));
  scene->InsertMaterial(blue);
  auto* restricted = static_cast<TextureTag*>(cube->MakeTag(Ttexture));
  restricted->SetMaterial(blue);
  restricted->GetDataInstance()->SetString(1006, String("Top"));

  TextureBakeSettings settings = Settings();
  // With polygon selections off, the tag that was given a restriction string is gone from the
  // clone and the unrestricted "Red" is left.
  settings.usePolygonSelections = false;
  RecordingRenderer plain;
  EXPECT_EQ(plain.Start(settings, nullptr), 0);
  EXPECT_EQ(plain.cloneTags["Cube"], std::vector<std::string>{"Red"});

  // The override leaves a single tag with the item's material: "Red" is gone, and "Blue" is there
  // once, not twice.
  settings.items.front().material = blue;
  RecordingRenderer overridden;
  EXPECT_EQ(overridden.Start(settings, nullptr), 0);
  EXPECT_EQ(overridden.cloneTags["Cube"], std::vector<std::string>{"Blue"});

  // Adds 1 for each texture tag of the user's own cube; 2 means that neither bake removed or added
  // one.
  Int32 userTags = 0;
  for (BaseTag* tag = cube->GetFirstTag(); tag; tag = tag->GetNext()) userTags += tag->GetType() == Ttexture;
  EXPECT_EQ(userTags, 2);
}

// The scripted render finishes normally but logs a warning. The bake then answers with a code of
// its own, neither 0 nor an error, and the status text says so too.
TEST_F(TextureBake, ARendererWarningIsASuccessWithWarnings) {
  OxTestingRenderScript script;
  script.warning = "[render] something could not be drawn";
  script.update_kinds = {OX_RENDER_UPDATE_FINISHED};
  OxTestingSetRenderScript(script);
  TextureRenderer renderer;
  EXPECT_EQ(renderer.Start(Settings(), nullptr), kBakeDoneWithWarnings);
  EXPECT_EQ(hosttest::StatusText().rfind("Bake texture finished successfully with warnings ", 0), 0u)
      << hosttest::StatusText();
}

TEST_F(TextureBake, InterruptingTheThreadEndsTheBakeWith6AndPostsIt) {
  OxTestingRenderScript script;
  script.update_kinds = {OX_RENDER_UPDATE_BEFORE_PASS};
  script.hold = true;  // each image renders until it is interrupted
  OxTestingSetRenderScript(script);
  // Frames 0 to 4 leave work to do after the first image, so an interruption that ended just one
  // render would not end the bake.
  TextureBakeSettings settings = Settings();
  settings.endFrame = 4;
  TextureRenderer renderer;
  // Declared after the renderer, so it is destroyed before the renderer whose work it runs.
  TextureRendererThread thread;
  OxTestingResetRenderCounts();  // the renders of tests before this one count no begin here
  // Given a thread, Start returns while the bake goes on. Here 0 means that the bake was started,
  // not that it succeeded: the held render could not have finished.
  ASSERT_EQ(renderer.Start(settings, &thread), 0);
  // Interrupting before a render has begun would test a different path, so the test waits for the
  // first one.
  ASSERT_TRUE(OxTestingWaitForRenderBegins(1, 60000)) << "the first image's render never began";
  // Returns once the thread has ended, so the renderer's state and the posted events can be read
  // below without a race.
  thread.InterruptAndWait();
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(renderer.GetProgress().framesDone.load(), 0);
  EXPECT_EQ(renderer.GetClone(), nullptr);
  EXPECT_EQ(hosttest::StatusText(), "");
  // Other events may have been posted as well, so they are filtered by window and message.
  // Comparing the whole list also shows that the result was posted exactly once.
  std::vector<UInt64> results;
  for (const auto& event : hosttest::PostedSpecialEvents())
    if (event.id == kBakeTextureWindowId && event.p1 == kBakeResultMessage) results.push_back(event.p2);
  EXPECT_EQ(results, std::vector<UInt64>{6});
}

class BakeCommand : public TextureBake {
protected:
  // The command takes its options from the document's settings, from the container stored under
  // the command's own id, and not from an argument. They must therefore be in place before Execute
  // is called.
  bool Run(const BaseContainer& options) {
    scene->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetContainer(kBakeTextureCommandId, options);
    return Command(kBakeTextureCommandId)->Execute(scene, nullptr);
  }
};

TEST_F(BakeCommand, ASingleLinkAndMaterialBakeAndTheSettingsAreConsumed) {
  BaseContainer options;
  options.SetFilename(kBakeOutputFolder, Filename(String(tree.Root().c_str())));
  options.SetInt32(kBakeFormat, ParamIdHash("driver_png"));
  options.SetInt32(kBakeResolution, 8);
  // A single object may be linked directly under the id; a list is a container of links under the
  // same id instead.
  options.SetLink(kBakeObjects, cube);
  options.SetLink(kBakeMaterials, scene->SearchMaterial(String("Red")));
  EXPECT_TRUE(Run(options));
  EXPECT_EQ(Files(), std::vector<std::string>{"Cube.png"});
  EXPECT_TRUE(Logged("Bake texture to folder: " + tree.Root()));
  // The container went with the first run.
  EXPECT_FALSE(Command(kBakeTextureCommandId)->Execute(scene, nullptr));
  EXPECT_TRUE(Logged("No object is specified."));
}

// Each step mends what the last refusal named, so that the next check is reached: first an object
// without a folder, then a folder with a frame step of 0.
TEST_F(BakeCommand, RefusalsAreLogged) {
  BaseContainer noFolder;
  noFolder.SetLink(kBakeObjects, cube);
  EXPECT_FALSE(Run(noFolder));
  EXPECT_TRUE(Logged("No output folder is specified."));
  BaseContainer badFrames = noFolder;
  badFrames.SetFilename(kBakeOutputFolder, Filename(String(tree.Root().c_str())));
  badFrames.SetInt32(kBakeFrameStep, 0);
  EXPECT_FALSE(Run(badFrames));
  EXPECT_TRUE(Logged("The specified frame range is invalid."));
}

// The renderer counts a warning as a kind of success, but the command answers true only for a
// result without warnings.
TEST_F(BakeCommand, ABakeThatEndsWithWarningsAnswersFalse) {
  OxTestingRenderScript script;
  script.warning = "[render] something could not be drawn";
  script.update_kinds = {OX_RENDER_UPDATE_FINISHED};
  OxTestingSetRenderScript(script);
  BaseContainer options;
  options.SetFilename(kBakeOutputFolder, Filename(String(tree.Root().c_str())));
  options.SetInt32(kBakeFormat, ParamIdHash("driver_png"));
  options.SetInt32(kBakeResolution, 8);
  options.SetLink(kBakeObjects, cube);
  // The scripted render draws no image; the warning alone makes the bake end with 204.
  EXPECT_FALSE(Run(options));
  // Shows that the bake was really started, so the false above is not one of the refusals made
  // before it.
  EXPECT_TRUE(Logged("Bake texture to folder: " + tree.Root()));
}

// Options are key=value pairs separated by semicolons. An unusable value does not fail the call: a
// bad number is left unset, and an unknown filter or format gets a default. Finding none of the
// named objects does fail it.
TEST_F(TextureBake, TheOptionTextFillsTheSettingsContainer) {
  const std::string folder = tree.Root();
  BaseContainer options;
  ASSERT_TRUE(FillTextureBakeOptions(("scene=x.json;outputDir=" + folder +
                                      ";object=Cube;format=PNG;resolution=1024;udims=ALL;polygonSelectionOff=0;"
                                      "cameraAA=abc;uScale=2.5;stepFrame=2;aovs=diffuse;filter=nothing_filter")
                                         .c_str(),
                                     scene, options));
  EXPECT_EQ(options.GetFilename(kBakeOutputFolder).GetString().GetUtf8(), folder);
  EXPECT_EQ(options.GetLink(kBakeObjects, scene), cube);
  EXPECT_EQ(options.GetInt32(kBakeFormat), ParamIdHash("driver_png"));
  EXPECT_EQ(options.GetInt32(kBakeResolution), 1024);
  // The word is matched with its case: "ALL" is kept as the text of a tile list, while "all"
  // further down sets the flag.
  EXPECT_FALSE(options.GetBool(kBakeAllUdims));
  EXPECT_EQ(options.GetString(kBakeUdimList).GetUtf8(), "ALL");
  // The default passed is true, so a false answer proves that a value was stored.
  EXPECT_FALSE(options.GetBool(kBakePolygonSelections, true));
  EXPECT_EQ(options.GetType(kBakeCameraSamples), DA_NIL);  // not a number: unset
  EXPECT_EQ(options.GetFloat(kBakeUScale), 2.5);
  EXPECT_EQ(options.GetInt32(kBakeFrameStep), 2);
  EXPECT_EQ(options.GetString(kBakeAovs).GetUtf8(), "diffuse");
  EXPECT_EQ(options.GetInt32(kBakeFilter), ParamIdHash("gaussian_filter"));

  const struct {
    const char* format;
    const char* driver;
  } formats[] = {{"exr", "driver_exr"}, {"JPG", "driver_jpeg"}, {"jpeg", "driver_jpeg"}, {"Tif", "driver_tiff"},
                 {"tiff", "driver_tiff"}, {"webp", "driver_exr"}};
  for (const auto& f : formats) {
    BaseContainer one;
    ASSERT_TRUE(FillTextureBakeOptions((std::string("format=") + f.format).c_str(), scene, one));
    EXPECT_EQ(one.GetInt32(kBakeFormat), ParamIdHash(f.driver)) << f.format;
  }
  BaseContainer all;
  ASSERT_TRUE(FillTextureBakeOptions("udims=all;objects=Cube,Nothing;material=Red,None;uvset=a,b", scene, all));
  EXPECT_TRUE(all.GetBool(kBakeAllUdims));
  const BaseContainer objects = all.GetContainer(kBakeObjects);
  EXPECT_EQ(objects.GetLink(0, scene), cube);
  // A name that is not found keeps its place as an empty link, so entry 1 of the objects still
  // lines up with entry 1 of the materials and uv sets.
  EXPECT_EQ(objects.GetLink(1, scene), nullptr);
  EXPECT_TRUE(Logged("Object 'Nothing' was not found in the scene"));
  EXPECT_TRUE(Logged("Override material 'None' was not found in the scene"));
  EXPECT_EQ(all.GetContainer(kBakeUvSets).GetString(1).GetUtf8(), "b");

  BaseContainer box;
  ASSERT_TRUE(FillTextureBakeOptions("filter=box_filter", scene, box));
  EXPECT_EQ(box.GetInt32(kBakeFilter), ParamIdHash("box_filter"));
  // This line was logged by the first option text above, not by the box_filter one.
  EXPECT_TRUE(Logged("Filter 'nothing_filter' was not found, using gaussian_filter"));

  BaseContainer missing;
  EXPECT_FALSE(FillTextureBakeOptions("object=Nothing;format=png", scene, missing));
}

// Unlike the command, this entry point loads its scene itself, so it fails when none is named or
// the file cannot be loaded. The last run goes the whole way from text to image, for tile 1002
// alone.
TEST_F(TextureBake, TheCommandLineBakeNeedsAScene) {
  EXPECT_FALSE(RunTextureBakeFromOptions("outputDir=/tmp;object=Cube"));
  EXPECT_TRUE(Logged("No scene is specified for texture baking. Use the 'scene=' parameter in the options."));
  TempFolderTree elsewhere;  // the tree holds the bake's output only
  const std::string missing = elsewhere.MissingPath("scene.json");
  EXPECT_FALSE(RunTextureBakeFromOptions(("scene=" + missing).c_str()));
  EXPECT_TRUE(Logged("Failed to load scene: " + missing));
  const std::string text = "scene=" + testsupport::kCubeExample + ";outputDir=" + tree.Root() +
                           ";object=Cube;format=png;resolution=8;udims=1002";
  EXPECT_TRUE(RunTextureBakeFromOptions(text.c_str()));
  EXPECT_EQ(Files(), std::vector<std::string>{"Cube_1002.png"});
}

}  // namespace

}  // namespace texture_renderer_test
