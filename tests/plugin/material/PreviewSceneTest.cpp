// The preview scene as the plug-in's materials adapt it to what their root shader is.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "c4d_customdata.h"
#include "c4d_hosttypes.h"
#include "c4d_materialpreview.h"
#include "c4d_materialpreview_messages.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "plugin/parameters/RenderFilterType.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/material/OstrelMaterialPreviewScene.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/RendererIds.h"
#include "host_testing_colorconversion.h"
#include "support/StartedPluginFixture.h"
#include "support/TempFolderTree.h"

namespace preview_scene_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

constexpr Int32 kOstrelTag = 1029989;
constexpr Int32 kRendererVideoPost = 1029988;
constexpr Int32 kOcioColorManager = 1535425401;     // "color_manager_ocio"
constexpr Int32 kOcioConfig = 1129994507;           // "color_manager_ocio.config"
constexpr Int32 kOtherManagersConfig = 397382492;   // "color_manager_c4d.config"
// The colour conversion test needs a configuration that really exists on disk, so this one is
// taken from the source tree. That test later swaps in a path with no file behind it to reach the
// failing case.
const std::string kShippedConfig = std::string(TAMRIK_SOURCE_DIR) + "/platform/core/ocio/config.ocio";

// Builds a small preview document by hand and lets the tests run SetupPreviewScene or the prepare
// message on it. The material under test sits in doc, the user's document, while preview is a
// separate document that holds two lights, a background plane, a sphere and a render setting with
// the renderer's video post. Calls change preview in place, so within one test a later call starts
// from what the earlier one left behind.
class PreviewScene : public StartedPluginTest {
protected:
  void SetUp() override {
    StartedPluginTest::SetUp();
    // A failed assertion in here keeps the test body from running, so the tests can use material
    // and preview without checking them again.
    ASSERT_TRUE(PluginStarted);
    material = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
    ASSERT_NE(material, nullptr);
    // The document owns the material from here on, which is why TearDown frees only the preview
    // document.
    doc->InsertMaterial(material);
    preview = BaseDocument::Alloc();
    RenderData* renderData = RenderData::Alloc();
    preview->InsertRenderData(renderData);
    // Inserting a render setting does not by itself make it the one Renderer() reads; it has to be
    // set active as well.
    preview->SetActiveRenderData(renderData);
    renderData->InsertVideoPost(BaseVideoPost::Alloc(kRendererVideoPost));
    // The names matter as much as the types: renaming the front light to "Key", as one test does,
    // is enough to make the preparation treat it as absent.
    front = Add(Olight, "Front Light");
    back = Add(Olight, "Back Light");
    background = Add(Oplane, "Background");
    background->MakeTag(Ttexture);
    // The sphere has to be added last. Add puts each object at the head of the list and the
    // background carries an empty texture tag too, so in another order the background would be the
    // first tagged object and be taken for the preview object.
    sphere = Add(Osphere, "Object");
    sphere->MakeTag(Ttexture);
  }
  void TearDown() override {
    // Frees the render setting, objects, tags and materials inserted into it as well, so the
    // member pointers into the scene are dead after this line.
    BaseDocument::Free(preview);
    StartedPluginTest::TearDown();
  }
  // With neither a parent nor a predecessor given, the host inserts at the top of the object list,
  // so the scene lists its objects in the reverse of the order they were added.
  BaseObject* Add(Int32 type, const char* name) {
    BaseObject* object = BaseObject::Alloc(type);
    object->SetName(String(name));
    preview->InsertObject(object, nullptr, nullptr);
    return object;
  }
  // Looks the video post up anew on each call and returns its live container, so a test can write
  // through it as well as read. The active render setting must hold the renderer's video post,
  // because the lookup result is used without a check.
  BaseContainer* Renderer() {
    return preview->GetActiveRenderData()->FindVideoPost(kRendererVideoPost)->GetDataInstance();
  }
  // The three channels get the same grey, so a test can tell from x alone whether the colour was
  // converted. The preview document owns the returned material.
  BaseMaterial* StandardMaterial(const char* name, Float grey) {
    BaseMaterial* m = BaseMaterial::Alloc(Mmaterial);
    m->SetName(String(name));
    m->GetDataInstance()->SetVector(MATERIAL_COLOR_COLOR, Vector(grey, grey, grey));
    preview->InsertMaterial(m);
    return m;
  }
  // Counts console lines that contain the text, one per line however often the text occurs in it.
  // It looks at the text alone and not at whether the line was printed as an error.
  static int ErrorLinesWith(const std::string& text) {
    int count = 0;
    for (const std::string& line : hosttest::ConsoleLines()) count += line.find(text) != std::string::npos;
    return count;
  }
  // Recognises the plain material the preparation puts on the sphere when the previewed shader is
  // no surface. A null material or a network without a root shader gives false, so the result of
  // SetupPreviewScene can be passed in directly.
  static bool IsLambertNetwork(BaseMaterial* m) {
    GvNode* root = m ? OstrelShaderNetwork::GetGvShaderRootNode(OstrelShaderNetwork::GetNodeMaster(m)) : nullptr;
    return root && OstrelShaderNetwork::GetGvNodeTypeId(root) == static_cast<Int32>(HashName("lambert"));
  }

  BaseMaterial* material = nullptr;
  BaseDocument* preview = nullptr;
  BaseObject *front = nullptr, *back = nullptr, *background = nullptr, *sphere = nullptr;
};

// The second argument is a set of class bits: 2 is a surface, 4 an environment, and 6 is both.
// With 6 the surface bit decides and the material itself is shown; with 4 alone the sphere turns
// lambert and the material is linked into the renderer's settings.
TEST_F(PreviewScene, TheRootShaderDecidesWhatTheSceneShows) {
  EXPECT_EQ(GetPreviewObject(preview), sphere) << "the first object with an empty texture tag";
  EXPECT_EQ(SetupPreviewScene(material, 2, preview, 1.0), material) << "a surface shows on the sphere";
  EXPECT_EQ(SetupPreviewScene(material, 6, preview, 1.0), material) << "an environment that is a surface too";
  // Has to come before the call with 4, which fills this link in the same scene. Being empty here
  // shows that neither the 2 nor the 6 call set it.
  EXPECT_EQ(Renderer()->GetLink(1265565151, nullptr), nullptr);

  BaseMaterial* shown = SetupPreviewScene(material, 4, preview, 1.0);
  EXPECT_TRUE(IsLambertNetwork(shown)) << "an environment lights a lambert sphere";
  EXPECT_EQ(Renderer()->GetLink(1265565151, nullptr), material);
  EXPECT_EQ(background->GetRenderMode(), MODE_OFF);
}

// Bit 16 is a light filter. It cannot be worn by the sphere, so the material is listed on the
// front light's tag and the sphere gets a lambert network; the back light is switched off and the
// background loses its texture tag, which leaves the filtered light to be judged alone.
TEST_F(PreviewScene, ALightFilterFiltersTheFrontLightOnly) {
  BaseMaterial* shown = SetupPreviewScene(material, 16, preview, 1.0);
  EXPECT_TRUE(IsLambertNetwork(shown));
  EXPECT_NE(shown, material);
  BaseTag* tag = front->GetTag(kOstrelTag);
  ASSERT_NE(tag, nullptr) << "a host light gets an object tag to hold the filter";
  const auto* filters =
      static_cast<const InExcludeData*>(tag->GetDataInstance()->GetCustomDataType(100103, CUSTOMDATATYPE_INEXCLUDE_LIST));
  ASSERT_NE(filters, nullptr);
  // The index is 0 for the first entry and negative for an object that is not listed, so this
  // checks both that the filter is there and that it comes first.
  EXPECT_EQ(filters->GetObjectIndex(nullptr, material), 0);
  // Switched on explicitly: a light nobody touched would still report MODE_UNDEF, as the next test
  // shows for the back light.
  EXPECT_EQ(front->GetRenderMode(), MODE_ON);
  EXPECT_EQ(front->GetDataInstance()->GetInt32(906), 1);
  EXPECT_EQ(back->GetRenderMode(), MODE_OFF);
  EXPECT_EQ(background->GetTag(Ttexture), nullptr);
}

// Emptying the background and choosing the lambert material must not depend on finding the front
// light, while switching off the other lights must. Otherwise a scene without that light would end
// up with no light at all.
TEST_F(PreviewScene, WithoutAFrontLightALightFilterStillEmptiesTheBackground) {
  front->SetName(String("Key"));
  EXPECT_TRUE(IsLambertNetwork(SetupPreviewScene(material, 16, preview, 1.0)));
  EXPECT_EQ(background->GetTag(Ttexture), nullptr);
  EXPECT_EQ(back->GetRenderMode(), MODE_UNDEF) << "no front light: the other lights stay as they are";
}

// The swatch's rotation lives in the material's preview settings: stored on the first
// preparation from the preview object, handed back unchanged on every later one.
TEST_F(PreviewScene, ThePreparationKeepsTheSwatchRotationInThePreviewSettings) {
  // A quarter turn about the y axis; v2 keeps its default. The axes stay perpendicular and of unit
  // length, so the matrix is a pure rotation with no scale that could get lost when it is stored.
  Matrix quarterTurn;
  quarterTurn.v1 = Vector(0, 0, -1);
  quarterTurn.v3 = Vector(1, 0, 0);
  sphere->SetMg(quarterTurn);
  // Read back from the object so that the comparisons use what the host holds and not the matrix
  // that was passed in.
  const Matrix turned = sphere->GetMg();
  // One settings object serves both messages. It is the state that carries the rotation from the
  // first preparation to the second.
  MaterialPreviewData settings;
  BaseLink link;
  Matrix rotation;
  MatPreviewPrepareScene first{false, &link, preview, &rotation, &settings};
  ASSERT_TRUE(material->Message(MATPREVIEW_PREPARE_SCENE, &first));
  EXPECT_EQ(rotation, turned);
  Matrix stored;
  ASSERT_TRUE(settings.GetRotationMatrix(stored));
  EXPECT_EQ(stored, turned);

  // With the sphere back at identity, the quarter turn can reach the second result only through
  // the settings.
  sphere->SetMg(Matrix());
  Matrix again;
  MatPreviewPrepareScene second{false, &link, preview, &again, &settings};
  ASSERT_TRUE(material->Message(MATPREVIEW_PREPARE_SCENE, &second));
  EXPECT_EQ(again, turned) << "the stored rotation, not the scene's";
}

// Bit 8 is an atmosphere. The fixture has no light for it, so the test adds one under the expected
// name. That light is switched on while the front light, the background and even the sphere are
// switched off, and the material is linked into the renderer's settings.
TEST_F(PreviewScene, AnAtmosphereLightsThroughItsOwnLight) {
  BaseObject* light = Add(Olight, "Atmosphere Light");
  EXPECT_TRUE(IsLambertNetwork(SetupPreviewScene(material, 8, preview, 1.0)));
  EXPECT_EQ(Renderer()->GetLink(1995550711, nullptr), material);
  EXPECT_EQ(background->GetRenderMode(), MODE_OFF);
  EXPECT_EQ(light->GetRenderMode(), MODE_ON);
  EXPECT_EQ(front->GetRenderMode(), MODE_OFF);
  EXPECT_EQ(sphere->GetRenderMode(), MODE_OFF);
}

// Bit 2048 is a toon shader. It stays on the sphere like a surface; what changes is the render
// filter, read back from the preview document.
TEST_F(PreviewScene, AToonShaderRendersWithTheContourFilter) {
  EXPECT_EQ(SetupPreviewScene(material, 2048, preview, 1.0), material);
  EXPECT_EQ(GetRenderFilterType(preview), 1874919788);
}

// The class passed is still 2, a plain surface, so the displacement must be found from the
// network's own root port. Unlike the front light of a light filter, the sphere gets no tag made
// for it: the first call leaves it untagged, and the second writes 1 and 2 into the tag the test
// added.
TEST_F(PreviewScene, ADisplacementShaderSubdividesATaggedSphere) {
  GvNode* bump = OstrelShaderNetwork::CreateGvShaderNode(OstrelShaderNetwork::GetNodeMaster(material), kOstrelShaderNodeId,
                                                         static_cast<Int32>(HashName("bump2d")), 0, 0, nullptr);
  OstrelShaderNetwork::ConnectToGvRoot(bump, 0, OSTREL_ROOT_PORT_DISPLACEMENT);
  SetupPreviewScene(material, 2, preview, 1.0);
  EXPECT_EQ(sphere->GetTag(kOstrelTag), nullptr) << "an untagged sphere stays as it is";
  BaseTag* tag = sphere->MakeTag(kOstrelTag);
  ASSERT_NE(tag, nullptr);
  SetupPreviewScene(material, 2, preview, 1.0);
  EXPECT_EQ(tag->GetDataInstance()->GetInt32(363257074), 1);
  EXPECT_EQ(tag->GetDataInstance()->GetInt32(1150993202), 2);
}

// At scale 0.01 the whole scene moves under one new null-parented object scaled by 0.01, and the
// light's value is multiplied by the square of the scale: 2.0 * 0.01 * 0.01 = 0.0002. Light that
// falls off with the square of the distance then looks the same in the shrunken scene.
TEST_F(PreviewScene, ScaleMovesTheSceneUnderAScaledRootAndDimsItsLights) {
  front->GetDataInstance()->SetFloat(90001, 2.0);
  SetupPreviewScene(material, 2, preview, 0.01);
  BaseObject* root = preview->GetFirstObject();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(StringToStdString(root->GetName()), "Root");
  // No sibling is left beside the root, so the objects were moved under it and none stayed behind
  // at the old size.
  EXPECT_EQ(root->GetNext(), nullptr);
  EXPECT_EQ(front->GetUp(), root);
  EXPECT_DOUBLE_EQ(root->GetMg().v1.x, 0.01);
  EXPECT_DOUBLE_EQ(root->GetMg().v3.z, 0.01);
  EXPECT_DOUBLE_EQ(front->GetDataInstance()->GetFloat(90001), 2.0 * 0.0001);
}

// The video post in doc is filled with recognisable values, and the preview's video post is
// checked for them after the call. Plain settings such as the texture path come over as they are,
// texture mode 2 arrives as 1, and of the two colour managers' configurations only that of the
// chosen manager is taken.
TEST_F(PreviewScene, RendererSettingsComeFromTheActiveDocument) {
  RenderData* active = doc->GetActiveRenderData();
  ASSERT_NE(active, nullptr);
  BaseVideoPost* renderer = active->FindVideoPost(kRendererVideoPost);
  if (!renderer) {
    renderer = BaseVideoPost::Alloc(kRendererVideoPost);
    active->InsertVideoPost(renderer);
  }
  BaseContainer* settings = renderer->GetDataInstance();
  settings->SetString(905641682, String("/textures"));
  settings->SetInt32(1128, 2);
  // Choosing the OCIO manager here decides which of the two configurations below is copied. Both
  // are set, so the copy has to tell them apart.
  settings->SetInt32(1107, kOcioColorManager);
  settings->SetString(kOcioConfig, String("/studio.ocio"));
  settings->SetString(kOtherManagersConfig, String("/other.ocio"));
  SetupPreviewScene(material, 2, preview, 1.0);
  EXPECT_EQ(StringToStdString(Renderer()->GetString(905641682)), "/textures");
  EXPECT_EQ(Renderer()->GetInt32(1128), 1) << "texture mode 2 previews as 1";
  EXPECT_EQ(Renderer()->GetInt32(1107), kOcioColorManager);
  EXPECT_EQ(StringToStdString(Renderer()->GetString(kOcioConfig)), "/studio.ocio") << "the active manager's parameter";
  // A newly allocated video post supplies the renderer's default, so the test does not repeat it
  // as a literal. It is never inserted anywhere and must be freed by hand.
  BaseVideoPost* fresh = BaseVideoPost::Alloc(kRendererVideoPost);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(StringToStdString(Renderer()->GetString(kOtherManagersConfig)),
            StringToStdString(fresh->GetDataInstance()->GetString(kOtherManagersConfig)))
      << "another manager's parameter keeps the renderer's default";
  BaseVideoPost::Free(fresh);
}

// The active document gets the renderer's settings only to lend them to a preview scene
// that renders with the renderer; a scene without it leaves the user's document as it was.
TEST_F(PreviewScene, APreviewTouchesTheUsersRenderSettingsOnlyForARendererScene) {
  RenderData* active = doc->GetActiveRenderData();
  ASSERT_NE(active, nullptr);
  // The document may already have the renderer's video post. It must start without one, or the
  // later checks could not tell an added one from an old one. Once removed from its list it
  // belongs to the test, which frees it.
  if (BaseVideoPost* own = active->FindVideoPost(kRendererVideoPost)) {
    own->Remove();
    BaseVideoPost::Free(own);
  }
  // From here until the video post is inserted again, Renderer() must not be called on this scene.
  BaseVideoPost* previewRenderer = preview->GetActiveRenderData()->FindVideoPost(kRendererVideoPost);
  previewRenderer->Remove();
  BaseVideoPost::Free(previewRenderer);
  MaterialPreviewData settings;
  BaseLink link;
  Matrix rotation;
  MatPreviewPrepareScene withoutRenderer{false, &link, preview, &rotation, &settings};
  ASSERT_TRUE(material->Message(MATPREVIEW_PREPARE_SCENE, &withoutRenderer));
  EXPECT_EQ(active->FindVideoPost(kRendererVideoPost), nullptr) << "the user's document gained a video post";

  // The same message on the same scene now leads to the opposite result. The video post in the
  // preview is the one condition that changed, so it alone decides whether doc gains its own.
  preview->GetActiveRenderData()->InsertVideoPost(BaseVideoPost::Alloc(kRendererVideoPost));
  MatPreviewPrepareScene withRenderer{false, &link, preview, &rotation, &settings};
  ASSERT_TRUE(material->Message(MATPREVIEW_PREPARE_SCENE, &withRenderer));
  EXPECT_NE(active->FindVideoPost(kRendererVideoPost), nullptr) << "the settings the preview copies";
}

// Two steps lead to the result: the document's mode 3 defers to the preferences, the preferences
// say 2, and the preview turns 2 into 1 just as it does for a mode set in the document itself.
TEST_F(PreviewScene, ADeferringTextureModePreviewsWithThePreferencesMode) {
  // The preferences are process-wide: the test puts back what it found.
  BaseContainer* world = GetWorldContainerInstance();
  // Remembered apart from the saved copy, because an empty container and a missing one look alike
  // once copied. The end of the test either writes the copy back or removes the entry.
  const bool hadPreferences = world->GetContainerInstance(ID_OSTREL_PREFERENCES) != nullptr;
  const BaseContainer saved = hadPreferences ? world->GetContainer(ID_OSTREL_PREFERENCES) : BaseContainer();
  // Starts from the saved values, so that only the texture mode differs while the test runs.
  BaseContainer preferences = saved;
  preferences.SetInt32(POSTREL_TX_MODE, 2);
  world->SetContainer(ID_OSTREL_PREFERENCES, preferences);
  RenderData* active = doc->GetActiveRenderData();
  ASSERT_NE(active, nullptr);
  BaseVideoPost* renderer = active->FindVideoPost(kRendererVideoPost);
  if (!renderer) {
    renderer = BaseVideoPost::Alloc(kRendererVideoPost);
    active->InsertVideoPost(renderer);
  }
  renderer->GetDataInstance()->SetInt32(1128, 3);
  SetupPreviewScene(material, 2, preview, 1.0);
  // Read before the preferences are put back and checked afterwards, so a failing expectation
  // cannot leave the changed mode to later tests.
  const Int32 previewed = Renderer()->GetInt32(1128);
  if (hadPreferences) world->SetContainer(ID_OSTREL_PREFERENCES, saved);
  else world->RemoveData(ID_OSTREL_PREFERENCES);
  EXPECT_EQ(previewed, 1) << "the preferences' mode 2, as the preview takes it";
}

// The preview renders with the settings the document renders with, its defaults included:
// a setting the document does not store replaces the preview scene's own.
TEST_F(PreviewScene, APreviewTakesTheDocumentsRenderSettingsWhereItStoresNone) {
  RenderData* active = doc->GetActiveRenderData();
  ASSERT_NE(active, nullptr);
  BaseVideoPost* renderer = active->FindVideoPost(kRendererVideoPost);
  if (!renderer) {
    renderer = BaseVideoPost::Alloc(kRendererVideoPost);
    active->InsertVideoPost(renderer);
  }
  // Removes the settings from the document so that it stores none of them, whether the video post
  // was just made or already there. The preview then gets values that differ from the defaults, so
  // leftovers would show.
  for (Int32 id : {2111, 1107, 1109, 1154}) renderer->GetDataInstance()->RemoveData(id);
  BaseContainer* own = preview->GetActiveRenderData()->FindVideoPost(kRendererVideoPost)->GetDataInstance();
  own->SetBool(2111, true);
  own->SetInt32(1107, 12345);
  own->SetString(1109, String("Scene view"));
  own->SetString(1154, String("Scene alternate"));
  SetupPreviewScene(material, 2, preview, 1.0);
  // The fallback passed here is true, so the check fails both if the scene's own true survived and
  // if the value was merely removed instead of stored as false.
  EXPECT_FALSE(Renderer()->GetBool(2111, true));
  EXPECT_EQ(Renderer()->GetInt32(1107), NameId("color_manager_default")) << "the default manager, as the render takes it";
  EXPECT_EQ(Renderer()->GetString(1109), String());
  EXPECT_EQ(Renderer()->GetString(1154), String());
}

// Follows one preview document through three calls: the first converts its other material, the
// second finds the scene already in OCIO mode and converts nothing, and the third meets a
// configuration that does not exist. The previewed material is left out, since it is what the user
// wants to see and not part of the scene's furnishing.
TEST_F(PreviewScene, AnOcioDocumentConvertsTheScenesOwnMaterialsOnce) {
  BaseContainer colour;
  colour.SetInt32(50050, 1);
  colour.SetFilename(50030, Filename(String(kShippedConfig.c_str())));
  colour.SetString(50033, String("ACEScg"));
  colour.SetString(50035, String("sRGB - Display"));
  colour.SetString(50034, String("Un-tone-mapped"));
  colour.SetString(50036, String("Un-tone-mapped"));
  doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetContainer(99998880, colour);
  // Both materials start from the same grey, so any difference afterwards comes from one of them
  // being the previewed material.
  BaseMaterial* floor = StandardMaterial("Floor", 0.5);
  BaseMaterial* shown = StandardMaterial("Shown", 0.5);
  hosttest::ClearMaterialColorConversions();

  SetupPreviewScene(shown, 2, preview, 1.0);
  // Kept as a copy, so clearing the recorded conversions later does not affect these checks.
  const auto conversions = hosttest::MaterialColorConversions();
  ASSERT_EQ(conversions.size(), 1u) << "every material of the scene but the previewed one";
  EXPECT_EQ(conversions[0].material, "Floor");
  EXPECT_EQ(conversions[0].from, "sRGB");
  EXPECT_EQ(conversions[0].to, "scene-linear Rec.709-sRGB");
  EXPECT_EQ(conversions[0].renderingSpace, "ACEScg");
  EXPECT_EQ(conversions[0].display, "sRGB - Display");
  EXPECT_EQ(conversions[0].view, "Un-tone-mapped");
  EXPECT_EQ(conversions[0].thumbnailView, "Un-tone-mapped");
  EXPECT_TRUE(conversions[0].flag);
  // The sRGB curve gives ((0.5 + 0.055) / 1.055) ^ 2.4, which is about 0.2140.
  EXPECT_NEAR(floor->GetDataInstance()->GetVector(MATERIAL_COLOR_COLOR).x, 0.2140, 1e-3) << "sRGB 0.5 in linear";
  EXPECT_DOUBLE_EQ(shown->GetDataInstance()->GetVector(MATERIAL_COLOR_COLOR).x, 0.5);

  hosttest::ClearMaterialColorConversions();
  SetupPreviewScene(shown, 2, preview, 1.0);
  // Converting again would darken the floor with every preview: 0.2140 would become about 0.038.
  EXPECT_TRUE(hosttest::MaterialColorConversions().empty()) << "the scene is in OCIO mode now";

  TempFolderTree folder;
  const std::string config = folder.MissingPath("config.ocio");
  colour.SetFilename(50030, Filename(String(config.c_str())));
  doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetContainer(99998880, colour);
  // Puts the scene back out of OCIO mode. Without this the third call would skip the conversion as
  // the second did and would not reach the missing configuration.
  preview->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetContainer(99998880, BaseContainer());
  hosttest::ClearConsole();
  SetupPreviewScene(shown, 2, preview, 1.0);
  EXPECT_TRUE(hosttest::MaterialColorConversions().empty());
  EXPECT_EQ(ErrorLinesWith(config), 1) << "a configuration that cannot convert is reported";
  // The document's colour settings are taken over even though the conversion failed, so the scene
  // still ends up in OCIO mode.
  EXPECT_EQ(preview->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->GetContainer(99998880).GetInt32(50050), 1);
  hosttest::ClearMaterialColorConversions();
}

// Compares the names the host resolves for both documents instead of the raw strings, so the test
// holds even where the host replaces a name it does not know.
TEST_F(PreviewScene, AnOcioDocumentPreviewsInItsRenderingSpaceAndView) {
  BaseContainer colour;
  colour.SetInt32(50050, 1);
  colour.SetString(50033, String("ACEScg"));
  colour.SetString(50034, String("Film"));
  doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetContainer(99998880, colour);
  SetupPreviewScene(material, 2, preview, 1.0);
  const BaseContainer copied = preview->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->GetContainer(99998880);
  EXPECT_EQ(copied.GetInt32(50050), 1);
  // The lookup fills four names at once; the rendering space and the view are the ones compared.
  String renderingSpace, display, view, thumbnail, wantedSpace, wantedDisplay, wantedView, wantedThumbnail;
  GetDocumentColorSpaceNames(preview, renderingSpace, display, view, thumbnail);
  GetDocumentColorSpaceNames(doc, wantedSpace, wantedDisplay, wantedView, wantedThumbnail);
  EXPECT_EQ(StringToStdString(renderingSpace), StringToStdString(wantedSpace));
  EXPECT_EQ(StringToStdString(view), StringToStdString(wantedView));
}

}  // namespace

// The volume scene's grids want the volume shader's channels and a brighter density and
// emission: the shader on the root is tuned so, in a shader network and in a node material
// alike (the node material's node is read by its bare port names).
TEST_F(PreviewScene, TheVolumeSceneTunesTheRootVolumeShader) {
  namespace volume = ShaderParamTable::standard_volume;
  // The same volume shader is set up in two kinds of material: here as a node on the root of the
  // fixture's network, and below as a node material. The loop then puts both through identical
  // steps.
  GvNode* gv = OstrelShaderNetwork::CreateGvShaderNode(OstrelShaderNetwork::GetNodeMaster(material), kOstrelShaderNodeId,
                                                       EntryIds::kStandardVolume, 0, 0, nullptr);
  ASSERT_NE(gv, nullptr);
  OstrelShaderNetwork::ConnectToGvRoot(gv, 0, OSTREL_ROOT_PORT_SHADER);
  BaseMaterial* node = OstrelShaderNetwork::CreateNodeMaterial(doc, String("Volume"), EntryIds::kStandardVolume, String());
  ASSERT_NE(node, nullptr);
  // Naming the document is the one change this test makes to the preview before the calls; the
  // objects stay those of the fixture.
  preview->SetDocumentName(Filename(String("Ostrel Volume.c4d")));
  for (BaseMaterial* m : {material, node}) {
    const std::unique_ptr<OstrelShaderNode> shader(
        OstrelShaderNetwork::GetFirstShaderByType(m, kOstrelShaderNodeId, EntryIds::kStandardVolume, OSTREL_ROOT_PORT_SHADER));
    ASSERT_NE(shader, nullptr);
    {
      // The block ends the transaction before SetupPreviewScene runs, so the preparation does not
      // work on a graph with an edit still open.
      OstrelGraphTransaction transaction(shader.get());
      // None of the starting values checked later equals its expected result, so an untouched port
      // fails the test. The density has to go from 2.0 to 10.0 and the emission from 0.5 to 15.0.
      shader->SetString(volume::DENSITY_CHANNEL, String("smoke"));
      shader->SetString(volume::TEMPERATURE_CHANNEL, String("heat"));
      shader->SetString(volume::EMISSION_CHANNEL, String("fire"));
      shader->SetInt32(volume::EMISSION_MODE, 1);
      shader->SetFloat(volume::DENSITY, 2.0);
      shader->SetFloat(volume::EMISSION, 0.5);
    }
    // The console keeps lines from earlier work, so the loop at the end looks only at those added
    // after this point.
    const size_t before = hosttest::ConsoleLines().size();
    SetupPreviewScene(m, SHADER_CLASS_VOLUME, preview, 1.0);
    const std::string kind = m == node ? "node material" : "shader network";
    // Fetched again from the material, so the values come from the graph as the preparation left
    // it and not through the wrapper used for writing.
    const std::unique_ptr<OstrelShaderNode> tuned(
        OstrelShaderNetwork::GetFirstShaderByType(m, kOstrelShaderNodeId, EntryIds::kStandardVolume, OSTREL_ROOT_PORT_SHADER));
    ASSERT_NE(tuned, nullptr);
    EXPECT_EQ(tuned->GetString(volume::DENSITY_CHANNEL), String("density")) << kind;
    EXPECT_EQ(tuned->GetString(volume::TEMPERATURE_CHANNEL), String("temperature")) << kind;
    // The emission reads the temperature grid, so this channel and the temperature channel are
    // expected to carry the same name.
    EXPECT_EQ(tuned->GetString(volume::EMISSION_CHANNEL), String("temperature")) << kind;
    EXPECT_DOUBLE_EQ(tuned->GetFloat(volume::DENSITY), 10.0) << kind;
    EXPECT_DOUBLE_EQ(tuned->GetFloat(volume::EMISSION), 15.0) << kind;
    for (size_t i = before; i < hosttest::ConsoleLines().size(); ++i)
      EXPECT_EQ(hosttest::ConsoleLines()[i].find("Failed to"), std::string::npos) << kind << ": " << hosttest::ConsoleLines()[i];
  }
}

}  // namespace preview_scene_test
