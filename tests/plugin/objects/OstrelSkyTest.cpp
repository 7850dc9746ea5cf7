// The renderer sky object and its viewport background.
#include "SceneObjectsFixture.h"

#include <cmath>
#include <filesystem>

#include "ox/ox.h"
#include "plugin/objects/OstrelSky.h"
#include "plugin/objects/SkyViewport.h"
#include "plugin/scenehook/OstrelSceneHook.h"
#include "plugin/datatypes/ShaderLinks.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/documents/ObjectSubContainer.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/TempFolderTree.h"

namespace ostrel_sky_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using Kind = hosttest::ViewDrawCall::Kind;

// Gives the container id of a setting from its full name, as the sky stores its dome settings
// under the same hashed ids as the light.
Int32 P(const char* name) { return ParamIdHash(name); }

// Tests the sky through its settings and through its viewport sphere. The colour's texture or
// material lives in a sub-container, here called the record, next to the plain colour value, and
// many checks look at how the two stay in step.
class OstrelSkyTest : public SceneObjectsTest {
protected:
  // The viewport cache is global and outlives a test. Its bitmap and path are dropped here so that
  // the next test loads its own texture, and this happens before the base class takes its own
  // state down.
  void TearDown() override {
    GetSkyViewportCache().Clear();
    GetSkyViewportCache().path.clear();
    SceneObjectsTest::TearDown();
  }
  BaseObject* AddSky() { return Add(kOstrelSkyObjectId, "Sky"); }
  // The document owns the material once it is inserted, so the tests never free it.
  BaseMaterial* AddMaterial(const char* name) {
    BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
    material->SetName(String(name));
    doc->InsertMaterial(material);
    return material;
  }
  // Passing false means that looking never creates the record. A null result therefore says that
  // the sky has not made one yet.
  static BaseContainer* Record(BaseObject* sky) {
    return GetObjectSubContainer(sky->GetDataInstance(), P("skydome_light.color"), false);
  }
  // A sky whose colour is the texture of a bitmap shader reading the file.
  BaseObject* TexturedSky(const std::string& file) {
    BaseObject* sky = AddSky();
    BaseShader* shader = BaseShader::Alloc(Xbitmap);
    shader->GetDataInstance()->SetFilename(1000, Filename(String(file.c_str())));
    // Inserting the shader hands it to the sky. The link in the record below only refers to it.
    sky->InsertShader(shader);
    BaseContainer* record = GetObjectSubContainer(sky->GetDataInstance(), P("skydome_light.color"), true);
    record->SetInt32(SHADERLINK_MODE, SHADERLINK_MODE_TEXTURE);
    record->SetLink(SHADERLINK_SHADER, shader);
    BaseContainer* bc = sky->GetDataInstance();
    // These three values multiply to 2^1 x 1 x 0.5 = 1, so the texture is drawn at full white and
    // a lost factor shows.
    bc->SetFloat(P("skydome_light.intensity"), 1.0);
    bc->SetFloat(P("skydome_light.exposure"), 1.0);
    bc->SetFloat(P("skydome_light.camera"), 0.5);
    return sky;
  }
  // The tests only need a file that loads, so the picture is tiny. It lies in this test's
  // temporary folder, and the bitmap is freed once it is saved.
  std::string WriteImage(const char* name) {
    BaseBitmap* bitmap = BaseBitmap::Alloc();
    bitmap->Init(4, 2, 24);
    const std::string path = folders.Path(name);
    bitmap->Save(Filename(String(path.c_str())), FILTER_PNG, nullptr, SAVEBIT_NONE);
    BaseBitmap::Free(bitmap);
    return path;
  }
  // Calls the drawing function directly, without the scene hook, and keeps its result: 1 when the
  // sphere was drawn, 2 when the sky is invisible to the camera.
  std::vector<hosttest::ViewDrawCall> Draw(BaseObject* sky) {
    BaseDraw* view = doc->GetActiveBaseDraw();
    hosttest::ClearViewDrawCalls(view);
    lastResult = DrawSkyViewport(sky, doc, view, nullptr);
    return hosttest::ViewDrawCalls(view);
  }

  TempFolderTree folders;
  Int32 lastResult = 0;
};

TEST_F(OstrelSkyTest, DefaultsEnablingAndDescription) {
  BaseObject* sky = AddSky();
  const BaseContainer* bc = sky->GetDataInstance();
  EXPECT_EQ(bc->GetInt32(SKY_KIND), kSkyKindDome);
  EXPECT_DOUBLE_EQ(bc->GetFloat(P("skydome_light.camera")), 1.0);
  EXPECT_TRUE(bc->GetBool(SKY_CAMERA_ENABLED));
  EXPECT_NE(bc->GetType(P("physical_sky.intensity")), DA_NIL);
  EXPECT_FALSE(Enabled(sky, P("color_correct.gamma")));
  sky->GetDataInstance()->SetBool(LIGHT_COLOR_CORRECT, true);
  EXPECT_TRUE(Enabled(sky, P("color_correct.gamma")));
  EXPECT_TRUE(Enabled(sky, P("skydome_light.color")));
  // Colour correction is still on from above, but the physical kind locks the dome's settings
  // whatever that switch says.
  sky->GetDataInstance()->SetInt32(SKY_KIND, kSkyKindPhysical);
  EXPECT_FALSE(Enabled(sky, P("color_correct.gamma")));
  EXPECT_FALSE(Enabled(sky, P("skydome_light.color")));
  Description* description = Description::Alloc();
  DESCFLAGS_DESC flags = DESCFLAGS_DESC_NONE;
  ASSERT_TRUE(sky->GetNodeData()->GetDDescription(sky, description, flags));
  ASSERT_NE(description->GetParameterI(DescID(SKY_PHYSICAL_GROUP)), nullptr);
  // Both groups stay in the description, and the one that does not fit the kind is only hidden, so
  // switching the kind back brings its fields into view again.
  EXPECT_FALSE(description->GetParameterI(DescID(SKY_PHYSICAL_GROUP))->GetBool(DESC_HIDE));
  EXPECT_TRUE(description->GetParameterI(DescID(SKY_DOME_GROUP))->GetBool(DESC_HIDE));
  Description::Free(description);
}

TEST_F(OstrelSkyTest, SubContainerContract) {
  BaseContainer settings;
  // Looking without creating must leave the container as it was, which the count confirms.
  EXPECT_EQ(GetObjectSubContainer(&settings, 5, false), nullptr);
  EXPECT_EQ(settings.GetCount(), 0);
  BaseContainer* record = GetObjectSubContainer(&settings, 5, true);
  ASSERT_NE(record, nullptr);
  // A new record starts in mode 1, the same mode that the upgrade test finds on a migrated sky.
  EXPECT_EQ(record->GetInt32(SHADERLINK_MODE), 1);
  // No settings container means no record, even when creation is asked for.
  EXPECT_EQ(GetObjectSubContainer(nullptr, 5, true), nullptr);
}

TEST_F(OstrelSkyTest, TheLastTextureTagDrivesTheColour) {
  BaseObject* sky = AddSky();
  sky->GetDataInstance()->SetVector(P("skydome_light.color"), Vector(0.2, 0.3, 0.4));
  auto* data = sky->GetNodeData<OstrelSky>();
  BaseMaterial* first = AddMaterial("First");
  BaseMaterial* second = AddMaterial("Second");
  auto* tag1 = static_cast<TextureTag*>(sky->MakeTag(Ttexture));
  tag1->SetMaterial(first);
  // The second tag is placed after the first, so it is the last in the list and its material
  // should win.
  auto* tag2 = static_cast<TextureTag*>(sky->MakeTag(Ttexture, tag1));
  tag2->SetMaterial(second);
  // The sky takes over the tag's material while building its virtual objects, so the record is not
  // there before this call.
  data->GetVirtualObjects(sky, nullptr);
  ASSERT_NE(Record(sky), nullptr);
  EXPECT_EQ(Record(sky)->GetInt32(SHADERLINK_MODE), SHADERLINK_MODE_MATERIAL);
  EXPECT_EQ(Record(sky)->GetLink(SHADERLINK_MATERIAL, doc), second);
  // The plain colour survives the record's creation.
  EXPECT_EQ(sky->GetDataInstance()->GetVector(P("skydome_light.color")), Vector(0.2, 0.3, 0.4));
  // While a material supplies the colour, the plain colour field would have no effect and is
  // locked.
  EXPECT_FALSE(Enabled(sky, P("skydome_light.color")));

  tag1->SetMaterial(nullptr);
  tag2->SetMaterial(nullptr);
  // Only the tags were changed, not the sky's own settings, so the sky is marked dirty before it
  // is asked again.
  sky->SetDirty(DIRTYFLAGS_DATA);
  data->GetVirtualObjects(sky, nullptr);
  // The tags are still there but hold no material. The link is cleared and the mode goes back to
  // texture, which opens the colour field again.
  EXPECT_EQ(Record(sky)->GetInt32(SHADERLINK_MODE), SHADERLINK_MODE_TEXTURE);
  EXPECT_EQ(Record(sky)->GetLink(SHADERLINK_MATERIAL, doc), nullptr);
  EXPECT_TRUE(Enabled(sky, P("skydome_light.color")));
}

TEST_F(OstrelSkyTest, UpgradesByLevelAndMarkedMaterials) {
  BaseObject* sky = AddSky();
  BaseContainer* bc = sky->GetDataInstance();
  // This is the older id of the colour. The upgrade has to carry its value over to the dome colour
  // and into the record.
  bc->SetVector(P("sky.color"), Vector(1, 0, 0));
  bc->SetInt32(P("sky.color.type"), 0);
  // Switched off first, so that finding it on afterwards can only be the work of the upgrade.
  bc->SetBool(SKY_CAMERA_ENABLED, false);
  sky->GetNodeData()->Read(sky, nullptr, 1000099);
  EXPECT_EQ(bc->GetVector(P("skydome_light.color")), Vector(1, 0, 0));
  ASSERT_NE(Record(sky), nullptr);
  EXPECT_EQ(Record(sky)->GetInt32(SHADERLINK_MODE), 1);
  EXPECT_EQ(Record(sky)->GetVector(SHADERLINK_VALUE), Vector(1, 0, 0));
  EXPECT_EQ(bc->GetInt32(LIGHT_UNROTATED_LEVEL), 1000099);
  EXPECT_TRUE(bc->GetBool(SKY_CAMERA_ENABLED));

  BaseObject* later = AddSky();
  later->GetDataInstance()->SetBool(SKY_CAMERA_ENABLED, false);
  // At this level the camera switch is still turned on, but the level is no longer recorded.
  later->GetNodeData()->Read(later, nullptr, 1000150);
  EXPECT_EQ(later->GetDataInstance()->GetType(LIGHT_UNROTATED_LEVEL), DA_NIL);
  EXPECT_TRUE(later->GetDataInstance()->GetBool(SKY_CAMERA_ENABLED));
  BaseObject* current = AddSky();
  current->GetDataInstance()->SetBool(SKY_CAMERA_ENABLED, false);
  // At this level the stored value is the user's choice, and off stays off.
  current->GetNodeData()->Read(current, nullptr, 1000165);
  EXPECT_FALSE(current->GetDataInstance()->GetBool(SKY_CAMERA_ENABLED));

  BaseMaterial* filter = AddMaterial("Filter");
  InExcludeData list;
  list.InsertObject(filter, 0);
  // The container still belongs to the first sky. The list needs its custom type id to be found
  // again as a filter list.
  bc->SetData(LIGHT_FILTERS, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));
  filter->DelBit(4);
  sky->Message(MSG_MARK_MATERIALS, nullptr);
  EXPECT_TRUE(filter->GetBit(4));
}

TEST_F(OstrelSkyTest, TheViewportSphereIsTexturedOnce) {
  const std::string image = WriteImage("sky.png");
  BaseObject* sky = TexturedSky(image);
  auto calls = Draw(sky);
  EXPECT_EQ(lastResult, 1);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].kind, Kind::Texture);
  EXPECT_EQ(calls[0].colors[0], Vector(1.0));  // 2^1 x 1 x 0.5
  EXPECT_EQ(calls[0].alphaMode, DRAW_ALPHA_NONE);
  // The address of the cached bitmap serves as proof: if it is unchanged after a second draw, the
  // cached one was kept.
  const BaseBitmap* loaded = GetSkyViewportCache().bitmap;
  ASSERT_NE(loaded, nullptr);
  Draw(sky);
  EXPECT_EQ(GetSkyViewportCache().bitmap, loaded);  // not loaded again

  // The three formats use the sphere's own, the angular and the mirrored mapping.
  std::vector<Vector> firstUvs;
  // One fixed polygon is sampled for each format. Format 3 lies outside the three known ones and
  // gives zero coordinates.
  for (Int32 format : {0, 1, 2, 3}) {
    sky->GetDataInstance()->SetInt32(P("skydome_light.format"), format);
    firstUvs.push_back(Draw(sky)[5].uvws[0]);
  }
  EXPECT_NE(firstUvs[0], firstUvs[1]);
  EXPECT_NE(firstUvs[1], firstUvs[2]);
  EXPECT_EQ(firstUvs[3], Vector());

  // The sphere follows the camera, keeps the sky's orientation, and mirrors without the switch.
  doc->GetActiveBaseDraw()->GetEditorCamera()->SetMg(MatrixMove(Vector(10, 20, 30)));
  calls = Draw(sky);
  EXPECT_EQ(calls[0].matrix.off, Vector(10, 20, 30));
  EXPECT_EQ(calls[0].matrix.v1, Vector(-1, 0, 0));
  sky->GetDataInstance()->SetBool(LIGHT_SKYDOME_MIRROR, true);
  EXPECT_EQ(Draw(sky)[0].matrix.v1, Vector(1, 0, 0));

  // A camera factor of 0 makes the product 2 x 1 x 0, so there is nothing to show and the sphere
  // is skipped.
  sky->GetDataInstance()->SetFloat(P("skydome_light.camera"), 0.0);
  EXPECT_TRUE(Draw(sky).empty());
  EXPECT_EQ(lastResult, 2);
}

TEST_F(OstrelSkyTest, TheSceneHooksBackgroundPassDrawsTheSkyInTheFirstView) {
  const std::string image = WriteImage("sky.png");
  BaseObject* sky = TexturedSky(image);
  OstrelSceneHook hook;
  BaseDraw* view = doc->GetBaseDraw(0);
  // The sky is drawn in the first view only. This makes sure that the view being recorded is that
  // one.
  ASSERT_EQ(view, doc->GetActiveBaseDraw());
  hosttest::ClearViewDrawCalls(view);
  constexpr Int32 kBackgroundPass = 0x10;
  EXPECT_TRUE(hook.HandleViewEvent(nullptr, doc, view, nullptr, nullptr, kBackgroundPass));
  const auto calls = hosttest::ViewDrawCalls(view);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].kind, Kind::Texture);

  // A sky switched off in the editor is not drawn.
  sky->SetEditorMode(MODE_OFF);
  // The calls from the first pass would otherwise still be listed and the view could not be seen
  // to stay empty. The hook returns true in both cases, so the list is the only evidence.
  hosttest::ClearViewDrawCalls(view);
  EXPECT_TRUE(hook.HandleViewEvent(nullptr, doc, view, nullptr, nullptr, kBackgroundPass));
  EXPECT_TRUE(hosttest::ViewDrawCalls(view).empty());
}

TEST_F(OstrelSkyTest, AMissingTextureIsReportedOncePerName) {
  const std::string missing = folders.Path("missing.png");
  BaseObject* sky = TexturedSky(missing);
  hosttest::ClearConsole();
  // Two draws with the same missing file stand for the constant redrawing of a viewport, which
  // must not fill the console with the same line.
  EXPECT_TRUE(Draw(sky).empty());
  EXPECT_TRUE(Draw(sky).empty());
  const auto lines = hosttest::ConsoleLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "[tamrik] ERROR | [Ostrel Sky] Failed to load viewport texture: " + missing);
}

TEST_F(OstrelSkyTest, CoreEnvironmentMappings) {
  float u = 0, v = 0;
  // Straight ahead along +Z lands in the centre of the picture in both mappings.
  OxMappingAngularMap(OtVector{0, 0, 1}, u, v);
  EXPECT_FLOAT_EQ(u, 0.5f);
  EXPECT_FLOAT_EQ(v, 0.5f);
  OxMappingMirroredBall(OtVector{0, 0, 1}, u, v);
  EXPECT_FLOAT_EQ(u, 0.5f);
  EXPECT_FLOAT_EQ(v, 0.5f);
  // In the angular map the distance from the centre grows evenly with the angle. 90 of 180 degrees
  // is half of the radius 0.5, so u is 0.5 + 0.25.
  OxMappingAngularMap(OtVector{1, 0, 0}, u, v);
  EXPECT_FLOAT_EQ(u, 0.75f);
  EXPECT_FLOAT_EQ(v, 0.5f);
  // In the mirrored ball the distance grows with the sine of half the angle. For 90 degrees that
  // is sin 45, the root of 0.5, so v is about 0.854.
  OxMappingMirroredBall(OtVector{0, 1, 0}, u, v);
  EXPECT_NEAR(u, 0.5f, 1e-6);
  EXPECT_NEAR(v, 0.5f + 0.5f * std::sqrt(0.5f), 1e-6);
}

}  // namespace

}  // namespace ostrel_sky_test
