// A document with a light, a textured sky, a driver with AOVs and a Thinking Particles
// object loads, evaluates (the light's preview cached, instances on the live particles)
// and draws into a view.
#include "SceneObjectsFixture.h"

#include "c4d_particles.h"
#include "hostapp/document_json.h"
#include "plugin/objects/OstrelDriver.h"
#include "plugin/objects/OstrelLight.h"
#include "plugin/objects/OstrelSky.h"
#include "plugin/objects/OstrelTP.h"
#include "plugin/objects/SkyViewport.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/TempFolderTree.h"

namespace scene_objects_end_to_end_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using Kind = hosttest::ViewDrawCall::Kind;

// The scene is described as JSON, loaded through the host, evaluated twice and drawn, with the
// results checked after each stage. The test finds objects by the names given here, so the two
// must change together. The sky's tag names a material, which links to a bitmap shader by name,
// and that shader's relative file name is met by an image the test writes beside the JSON file.
constexpr const char* kDocument = R"({
  "name": "objects",
  "materials": [ { "type": "material", "name": "SkyTexture", "parameters": { "8000": { "link": "SkyImage" } },
                   "shaders": [ { "type": "bitmap", "name": "SkyImage", "parameters": { "1000": { "file": "sky.png" } } } ] } ],
  "objects": [
    { "type": 1030424, "name": "Key", "position": [0, 0, 300],
      "parameters": { "101": 876943490} },
    { "type": 1034624, "name": "Sky", "tags": [ { "type": "texture", "material": "SkyTexture" } ] },
    { "type": 1030141, "name": "Beauty output", "parameters": { "101": 9504161 },
      "children": [ { "type": 1030369, "name": "beauty" }, { "type": 1030369, "name": "Z" } ] },
    { "type": 1030371, "name": "Particles", "parameters": { "816249791": true },
      "children": [ { "type": "cube", "name": "Grain", "parameters": { "1100": [2, 2, 2] } } ] }
  ]
})";

class SceneObjectsEndToEndTest : public SceneObjectsTest {
protected:
  // The sky viewport cache outlives the test, so its contents and remembered path are cleared
  // before the document goes. The loaded document was made active but not inserted into the host's
  // list, so it is freed directly; it is null when loading failed. The base class then removes its
  // own document.
  void TearDown() override {
    GetSkyViewportCache().Clear();
    GetSkyViewportCache().path.clear();
    if (loaded) BaseDocument::Free(loaded);
    SceneObjectsTest::TearDown();
  }
  TempFolderTree folders;
  BaseDocument* loaded = nullptr;
};

TEST_F(SceneObjectsEndToEndTest, LoadEvaluateAndDraw) {
  // The image has to be on disk before the scene that refers to it is evaluated and drawn. The
  // bitmap belongs to the test and is freed once saved.
  BaseBitmap* image = BaseBitmap::Alloc();
  image->Init(8, 4, 24);
  image->Save(Filename(String(folders.Path("sky.png").c_str())), FILTER_PNG, nullptr, SAVEBIT_NONE);
  BaseBitmap::Free(image);
  const std::string path = folders.AddFile("objects.json", kDocument);
  std::string error;
  loaded = hostapp::LoadDocumentJson(path, &error);
  ASSERT_NE(loaded, nullptr) << error;
  SetActiveDocument(loaded);

  BaseObject* light = loaded->SearchObject(String("Key"));
  BaseObject* sky = loaded->SearchObject(String("Sky"));
  BaseObject* driver = loaded->SearchObject(String("Beauty output"));
  BaseObject* particles = loaded->SearchObject(String("Particles"));
  // Stops the test here if a name was not found, because the pointers are dereferenced from here
  // on.
  ASSERT_TRUE(light && sky && driver && particles);
  EXPECT_EQ(light->GetDataInstance()->GetInt32(OSTREL_LIGHT_TYPE), EntryIds::kSpotLight);
  EXPECT_EQ(driver->GetDataInstance()->GetInt32(DRIVER_TYPE), kDriverExrId);
  ASSERT_NE(driver->GetDown(), nullptr);

  TP_MasterSystem* system = GetParticleSystem(loaded);
  ASSERT_NE(system, nullptr);
  TP_PGroup* group = system->AllocParticleGroup(String("Sparks"));
  // Three particles are placed at x = 0, 10 and 20 and one is then marked dead, so two instances
  // are expected below. This must precede the passes, which build the instances from the live
  // particles.
  for (Int32 i = 0; i < 3; ++i) system->AllocParticle(group, MatrixMove(Vector(10.0 * i, 0, 0)));
  system->SetAlive(1, false);

  loaded->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
  BaseObject* preview = light->GetCache();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->GetType(), Olight);
  // Nothing has changed since the first pass, so the second must keep the same preview object;
  // comparing pointers would reveal a rebuild.
  loaded->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
  EXPECT_EQ(light->GetCache(), preview);  // cached
  BaseObject* instances = particles->GetCache();
  ASSERT_NE(instances, nullptr);
  Int32 count = 0;
  // Only the direct children of the cache root are counted, one for each live particle.
  for (BaseObject* child = instances->GetDown(); child; child = child->GetNext()) ++count;
  EXPECT_EQ(count, 2);

  BaseDraw* view = loaded->GetActiveBaseDraw();
  // Drops calls recorded earlier, so the totals below come only from the two light passes and the
  // sky.
  hosttest::ClearViewDrawCalls(view);
  EXPECT_EQ(hosttest::DrawObjectPass(light, DRAWPASS_OBJECT, view), DRAWRESULT_OK);
  EXPECT_EQ(hosttest::DrawObjectPass(light, DRAWPASS_HANDLES, view), DRAWRESULT_OK);
  EXPECT_EQ(DrawSkyViewport(sky, loaded, view, nullptr), 1);
  size_t lines = 0, handles = 0, textures = 0;
  for (const auto& call : hosttest::ViewDrawCalls(view)) {
    // Each comparison adds 0 or 1, which sorts the recorded calls into three totals.
    lines += call.kind == Kind::Line;
    handles += call.kind == Kind::Handle;
    textures += call.kind == Kind::Texture;
  }
  // Lines and textures have only lower bounds, so finer drawing still passes, while the handle
  // count must match exactly.
  EXPECT_GT(lines, 12u);
  EXPECT_EQ(handles, 6u);
  EXPECT_GT(textures, 100u);
  // The empty check comes first because back() is undefined on an empty container.
  EXPECT_TRUE(hosttest::ConsoleLines().empty() || hosttest::ConsoleLines().back().find("ERROR") == std::string::npos);
}

}  // namespace

}  // namespace scene_objects_end_to_end_test
