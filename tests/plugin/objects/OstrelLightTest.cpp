// The renderer light object: defaults, enabling, upgrades, renaming, files, creation.
#include "SceneObjectsFixture.h"

#include <cmath>

#include "c4d_projectsave.h"
#include "hostapp/document_json.h"
#include "plugin/objects/LightFilterMenu.h"
#include "plugin/objects/OstrelLight.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/colour/ColorTemperature.h"
#include "plugin/util/ids/PluginIds.h"

namespace ostrel_light_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// The hash of a full "entry.parameter" name is a setting's container id, and the hash of an entry
// name alone is the light type's id.
Int32 P(const char* name) { return ParamIdHash(name); }

// Tests the light as a document object. Settings are changed in two ways: writing to the container
// only prepares a state, while SetByUser acts as an edit in the attributes and sets off what
// follows from one, such as renaming or a new temperature colour.
class OstrelLightTest : public SceneObjectsTest {
protected:
  // The type goes straight into the container, so the given name stays untouched. The renaming
  // test depends on that for its starting names.
  BaseObject* AddLight(Int32 type, const char* name = nullptr) {
    BaseObject* light = Add(kOstrelLightObjectId, name);
    light->GetDataInstance()->SetInt32(OSTREL_LIGHT_TYPE, type);
    return light;
  }
};

TEST_F(OstrelLightTest, ANewLightHasItsDefaultsOnceAndCopiesKeepValues) {
  // Added without the AddLight helper, which would write the type and so hide the default.
  BaseObject* light = Add(kOstrelLightObjectId);
  const BaseContainer* bc = light->GetDataInstance();
  EXPECT_EQ(bc->GetInt32(OSTREL_LIGHT_TYPE), EntryIds::kPointLight);
  EXPECT_TRUE(bc->GetBool(OSTREL_LIGHT_PREVIEW));
  EXPECT_DOUBLE_EQ(bc->GetFloat(OSTREL_LIGHT_PREVIEW_BRIGHTNESS), 1.0);
  EXPECT_DOUBLE_EQ(bc->GetFloat(OSTREL_LIGHT_DISPLAY_LENGTH), 500.0);
  EXPECT_EQ(bc->GetInt32(LIGHT_TEMPERATURE), 6500);
  EXPECT_FALSE(bc->GetBool(LIGHT_USE_TEMPERATURE));
  EXPECT_DOUBLE_EQ(bc->GetFloat(P("quad_light.width")), 200.0);
  EXPECT_DOUBLE_EQ(bc->GetFloat(P("light_portal.height")), 200.0);
  EXPECT_DOUBLE_EQ(bc->GetFloat(P("cylinder_light.custom_radius")), 100.0);
  EXPECT_DOUBLE_EQ(bc->GetFloat(P("cylinder_light.height")), 200.0);
  EXPECT_DOUBLE_EQ(bc->GetFloat(P("disk_light.custom_radius")), 100.0);
  EXPECT_TRUE(bc->GetBool(OSTREL_LIGHT_PHOTOMETRIC_ORIENTATION));
  EXPECT_TRUE(bc->GetBool(99887767));
  // Every light entry's parameters and the colour correction's have values.
  for (const char* name : {"spot_light.cone_angle", "skydome_light.format", "mesh_light.resolution",
                           "photometric_light.filename", "color_correct.gamma", "point_light.intensity"})
    EXPECT_NE(bc->GetType(P(name)), DA_NIL) << name;
  // The light also counts as the host's own light type, for callers that ask by base type.
  EXPECT_TRUE(light->IsInstanceOf(Olight));

  // 42 differs from the default of 200, so a copy that wrote its defaults again would be noticed.
  light->GetDataInstance()->SetFloat(P("quad_light.width"), 42.0);
  auto* copy = static_cast<BaseObject*>(light->GetClone(COPYFLAGS_NONE));
  ASSERT_NE(copy, nullptr);
  EXPECT_DOUBLE_EQ(copy->GetDataInstance()->GetFloat(P("quad_light.width")), 42.0);
  // The clone was never inserted into a document, so the test owns it and has to free it.
  BaseObject::Free(copy);

  // An object whose defaults were never written gets them when its attributes are shown.
  light->GetDataInstance()->FlushAll();
  Description* description = Description::Alloc();
  // The flags start empty and are passed by reference, so the loaded bit seen below was set by the
  // call.
  DESCFLAGS_DESC flags = DESCFLAGS_DESC_NONE;
  EXPECT_TRUE(light->GetNodeData()->GetDDescription(light, description, flags));
  EXPECT_TRUE(flags & DESCFLAGS_DESC_LOADED);
  EXPECT_EQ(light->GetDataInstance()->GetInt32(OSTREL_LIGHT_TYPE), EntryIds::kPointLight);
  const BaseContainer* typeItem = description->GetParameterI(DescID(OSTREL_LIGHT_TYPE));
  ASSERT_NE(typeItem, nullptr);
  // The type menu is a container keyed by type id, so looking up an id shows whether that type is
  // offered. It belongs to the description and must not be used after the free below.
  const BaseContainer* choices = typeItem->GetContainerInstance(DESC_CYCLE);
  ASSERT_NE(choices, nullptr);
  EXPECT_NE(choices->GetType(EntryIds::kSpotLight), DA_NIL);
  Description::Free(description);
}

// The spot's angles are angle fields: the light holds radians and the user sees degrees.
TEST_F(OstrelLightTest, ASpotLightsAnglesAreAngleFields) {
  BaseObject* light = AddLight(EntryIds::kSpotLight);
  // The default opening is 65 degrees, held as about 1.134 radians.
  EXPECT_NEAR(light->GetDataInstance()->GetFloat(P("spot_light.cone_angle")), 65 * PI / 180, 1e-9);
  Description* description = Description::Alloc();
  DESCFLAGS_DESC flags = DESCFLAGS_DESC_NONE;
  ASSERT_TRUE(light->GetNodeData()->GetDDescription(light, description, flags));
  for (const char* name : {"spot_light.cone_angle", "spot_light.penumbra_angle"}) {
    const BaseContainer* item = description->GetParameterI(DescID(P(name)));
    ASSERT_NE(item, nullptr) << name;
    EXPECT_EQ(item->GetInt32(DESC_UNIT), DESC_UNIT_DEGREE) << name;
  }
  Description::Free(description);
}

// The ids are constants, but parameter ids are built by hashing the entry's name with a suffix. A
// constant that drifted from its name would tie a type to another entry's settings.
TEST_F(OstrelLightTest, LightTypeIdsAreTheEntryNameHashes) {
  for (Int32 id : {EntryIds::kPointLight, EntryIds::kDistantLight, EntryIds::kSpotLight, EntryIds::kQuadLight, EntryIds::kCylinderLight, EntryIds::kDiskLight,
                   EntryIds::kSkydomeLight, EntryIds::kMeshLight, EntryIds::kPhotometricLight, EntryIds::kLightPortal})
    EXPECT_EQ(P(LightEntryName(id)), id) << LightEntryName(id);
  // An unknown id gives an empty string and not a null pointer, so callers may join or print the
  // result without a check.
  EXPECT_STREQ(LightEntryName(12345), "");
}

// The switches add up on one container from step to step, so the order of the checks matters.
TEST_F(OstrelLightTest, EnablingRules) {
  BaseObject* light = AddLight(EntryIds::kSpotLight);
  BaseContainer* bc = light->GetDataInstance();
  const Int32 spotColor = P("spot_light.color");
  EXPECT_TRUE(Enabled(light, spotColor));
  EXPECT_FALSE(Enabled(light, LIGHT_TEMPERATURE));
  // The temperature replaces the colour, so the colour is locked. Once the two are multiplied, a
  // few lines below, both count and the colour opens again.
  bc->SetBool(LIGHT_USE_TEMPERATURE, true);
  EXPECT_FALSE(Enabled(light, spotColor));
  EXPECT_TRUE(Enabled(light, LIGHT_TEMPERATURE_COLOR));
  bc->SetBool(LIGHT_TEMPERATURE_MULTIPLY, true);
  EXPECT_TRUE(Enabled(light, spotColor));

  // Anything but exactly zero turns the penumbra and the roundness off, a negative power included.
  for (Float power : {0.0, 0.5, -1.0}) {
    bc->SetFloat(P("spot_light.cosine_power"), power);
    EXPECT_EQ(Enabled(light, P("spot_light.penumbra_angle")), power == 0.0) << power;
    EXPECT_EQ(Enabled(light, P("spot_light.roundness")), power == 0.0) << power;
  }
  EXPECT_FALSE(Enabled(light, P("color_correct.gamma")));
  EXPECT_FALSE(Enabled(light, OSTREL_LIGHT_COLOR_CORRECT_GROUP));
  bc->SetBool(LIGHT_COLOR_CORRECT, true);
  EXPECT_TRUE(Enabled(light, P("color_correct.gamma")));
  // The mesh intensity needs two switches. Emission alone opens only the override, and the
  // override then opens intensity and exposure.
  EXPECT_FALSE(Enabled(light, LIGHT_MESH_INTENSITY));
  bc->SetBool(LIGHT_MESH_EMIT, true);
  EXPECT_TRUE(Enabled(light, LIGHT_MESH_OVERRIDE));
  EXPECT_FALSE(Enabled(light, LIGHT_MESH_INTENSITY));
  bc->SetBool(LIGHT_MESH_OVERRIDE, true);
  EXPECT_TRUE(Enabled(light, LIGHT_MESH_EXPOSURE));
  // This switch locks the light group, while a setting that has nothing to do with it, the
  // preview, stays open.
  bc->SetBool(ParamIds::kSkydomeLightAovIndirect, true);
  EXPECT_FALSE(Enabled(light, LIGHT_GROUP));
  EXPECT_TRUE(Enabled(light, OSTREL_LIGHT_PREVIEW));
}

TEST_F(OstrelLightTest, TheTemperatureColourIsAlwaysRecomputed) {
  BaseObject* light = AddLight(EntryIds::kPointLight);
  // The edit of the temperature is what fills in the colour, so the value read next is the derived
  // one for 3000 K.
  SetByUser(light, LIGHT_TEMPERATURE, GeData(Int32(3000)));
  const Vector warm = light->GetDataInstance()->GetVector(LIGHT_TEMPERATURE_COLOR);
  // Blue is far from the warm colour of 3000 K. The write is accepted, but the colour is worked
  // out again from the temperature and blue does not last.
  SetByUser(light, LIGHT_TEMPERATURE_COLOR, GeData(Vector(0, 0, 1)));
  EXPECT_EQ(light->GetDataInstance()->GetVector(LIGHT_TEMPERATURE_COLOR), warm);
  EXPECT_GT(warm.x, warm.z);
}

// Only a name that still looks generated is replaced. Number endings such as ".3" or " 2" count as
// generated, the entry in the name need not be the light's present type, and the prefix is
// case-sensitive.
TEST_F(OstrelLightTest, TheNameFollowsTheTypeWhileAutomatic) {
  const struct {
    const char* name;
    const char* renamed;
  } cases[] = {
      {"Ostrel point_light", "Ostrel spot_light"},  {"Ostrel point_light.3", "Ostrel spot_light"},
      {"Ostrel point_light 2", "Ostrel spot_light"}, {"Ostrel light_portalX", "Ostrel spot_light"},
      {"Ostrel point_lights", "Ostrel point_lights"}, {"My light", "My light"},
      {"ostrel point_light", "ostrel point_light"},
  };
  for (const auto& c : cases) {
    BaseObject* light = AddLight(EntryIds::kPointLight, c.name);
    SetByUser(light, OSTREL_LIGHT_TYPE, GeData(Int32(EntryIds::kSpotLight)));
    EXPECT_EQ(Name(light), c.renamed) << c.name;
    // The light leaves the document before it is freed. If it stayed, the next case would find
    // "Ostrel spot_light" taken and get a numbered name.
    light->Remove();
    BaseObject::Free(light);
  }
  // This light holds the plain name, so the second one has to become ".1".
  AddLight(EntryIds::kSpotLight, "Ostrel spot_light");
  BaseObject* second = AddLight(EntryIds::kPointLight, "Ostrel point_light");
  SetByUser(second, OSTREL_LIGHT_TYPE, GeData(Int32(EntryIds::kSpotLight)));
  EXPECT_EQ(Name(second), "Ostrel spot_light.1");
}

TEST_F(OstrelLightTest, OlderDocumentsAreUpgradedByLevel) {
  // Levels below, at and above the bounds of the radius (1000133) and angle (1000160) steps,
  // read the way the host reads a stored document.
  const struct {
    // Radii stored up to level 1000133 are multiplied by 100, so 0.05 becomes 5.0. Angles stored
    // up to level 1000160 are degrees and become radians, so 60 turns into about 1.047. From the
    // next level on, each value is taken as stored.
    Int32 level;
    Float radius, cone, penumbra;
  } cases[] = {
      {1000100, 5.0, 60 * PI / 180, 10 * PI / 180},  {1000133, 5.0, 60 * PI / 180, 10 * PI / 180},
      {1000134, 0.05, 60 * PI / 180, 10 * PI / 180}, {1000160, 0.05, 60 * PI / 180, 10 * PI / 180},
      {1000161, 0.05, 60.0, 10.0},
  };
  for (const auto& c : cases) {
    // The parameter keys are the hashes written as text, since JSON keys are strings. The same
    // stored numbers are used for each level, so only the level can change the outcome.
    const std::string text = "{ \"level\": " + std::to_string(c.level) +
                             ", \"objects\": [ { \"type\": 1030424, \"name\": \"Spot\", \"parameters\": { "
                             "\"101\": 876943490, \"" + std::to_string(P("spot_light.radius")) + "\": 0.05, \"" +
                             std::to_string(P("point_light.radius")) + "\": 0.05, \"" +
                             std::to_string(P("spot_light.cone_angle")) + "\": 60.0, \"" +
                             std::to_string(P("spot_light.penumbra_angle")) + "\": 10.0 } } ] }";
    std::string error;
    // Each parse makes a separate document that the test owns. The settings pointer below is
    // borrowed from it and ends with the free at the bottom of the loop.
    BaseDocument* stored = hostapp::ParseDocumentJson(text, "/tmp", &error);
    ASSERT_NE(stored, nullptr) << error;
    const BaseContainer* bc = stored->GetFirstObject()->GetDataInstance();
    EXPECT_NEAR(bc->GetFloat(P("spot_light.radius")), c.radius, 1e-12) << c.level;
    EXPECT_NEAR(bc->GetFloat(P("point_light.radius")), c.radius, 1e-12) << c.level;  // every radius
    EXPECT_NEAR(bc->GetFloat(P("spot_light.cone_angle")), c.cone, 1e-12) << c.level;
    EXPECT_NEAR(bc->GetFloat(P("spot_light.penumbra_angle")), c.penumbra, 1e-12) << c.level;
    BaseDocument::Free(stored);
  }
  BaseObject* photometric = AddLight(EntryIds::kPhotometricLight);
  BaseContainer* bc = photometric->GetDataInstance();
  // The path is stored as a plain string on purpose, so that the upgrade has to turn it into a
  // real file name value.
  bc->SetString(P("photometric_light.filename"), String("/lights/a.ies"));
  // With the preview setting gone, finding it switched on afterwards proves that the upgrade added
  // it.
  bc->RemoveData(OSTREL_LIGHT_PREVIEW);
  // Calling Read directly with no file leaves the level as the only input, and the upgrade works
  // on what the container already holds.
  photometric->GetNodeData()->Read(photometric, nullptr, 1000001);
  EXPECT_EQ(bc->GetType(P("photometric_light.filename")), DA_FILENAME);
  EXPECT_TRUE(bc->GetBool(OSTREL_LIGHT_PREVIEW));
  BaseObject* sky = AddLight(EntryIds::kSkydomeLight);
  sky->GetNodeData()->Read(sky, nullptr, 1000146);
  // The light records the level it was read with, so that later code can still tell that this
  // document is an older one.
  EXPECT_EQ(sky->GetDataInstance()->GetInt32(LIGHT_UNROTATED_LEVEL), 1000146);
}

TEST_F(OstrelLightTest, QuadSkydomeAndMeshLightsShowTheColourCorrection) {
  const struct {
    Int32 type;
    bool colorCorrection;
  } cases[] = {{EntryIds::kQuadLight, true}, {EntryIds::kSkydomeLight, true}, {EntryIds::kMeshLight, true}, {EntryIds::kSpotLight, false}};
  for (const auto& c : cases) {
    BaseObject* light = AddLight(c.type);
    Description* description = Description::Alloc();
    DESCFLAGS_DESC flags = DESCFLAGS_DESC_NONE;
    ASSERT_TRUE(light->GetNodeData()->GetDDescription(light, description, flags));
    // Comparing presence with the expected flag covers both outcomes. The intensity check after it
    // makes sure that a missing gamma does not simply come from an empty description.
    EXPECT_EQ(description->GetParameterI(DescID(P("color_correct.gamma"))) != nullptr, c.colorCorrection)
        << LightEntryName(c.type);
    EXPECT_NE(description->GetParameterI(DescID(LightParamId(c.type, "intensity"))), nullptr) << LightEntryName(c.type);
    Description::Free(description);
  }
}

TEST_F(OstrelLightTest, ALightGroupChangeRemovesUnusedGroups) {
  BaseObject* light = AddLight(EntryIds::kPointLight);
  // Commands called while the light was being added must not count, because exactly one call is
  // expected from the edit.
  HostTestClearCommandCalls();
  SetByUser(light, LIGHT_GROUP, GeData(String("key")));
  const auto calls = HostTestCommandCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, kRemoveUnusedLightGroupsCommandId);
}

TEST_F(OstrelLightTest, APhotometricLightNamesItsFile) {
  BaseObject* light = AddLight(EntryIds::kPhotometricLight);
  // With no file name set, the light must add nothing, not an entry with an empty path.
  FileListRequest empty;
  light->Message(MSG_COLLECT_FILES, &empty);
  EXPECT_TRUE(empty.entries.empty());
  light->GetDataInstance()->SetFilename(P("photometric_light.filename"), Filename(String("/lights/a.ies")));
  FileListRequest request;
  light->Message(MSG_COLLECT_FILES, &request);
  ASSERT_EQ(request.entries.size(), 1u);
  EXPECT_EQ(StringToStdString(request.entries[0].file.GetString()), "/lights/a.ies");
  // A request limited to textures leaves the photometric file out. Each check uses a fresh request
  // because entries are appended to it.
  FileListRequest skipped;
  skipped.flags = FILELIST_FLAG_TEXTURESONLY;
  light->Message(MSG_COLLECT_FILES, &skipped);
  EXPECT_TRUE(skipped.entries.empty());
}

// Making a document's files local turns the photometric file's asset URL into its file; a plain
// path and a URL the asset library cannot resolve are kept as they are.
TEST_F(OstrelLightTest, MakingFilesLocalResolvesThePhotometricFilesAssetUrl) {
  BaseObject* light = AddLight(EntryIds::kPhotometricLight);
  // The asset table is shared between tests, so it is cleared here and again at the end.
  hosttest::ClearAssetUrls();
  hosttest::RegisterAssetUrl("asset:///ies/a.ies", "/lights/a.ies");
  const struct {
    const char* stored;
    const char* local;
  } cases[] = {{"asset:///ies/a.ies", "/lights/a.ies"}, {"/lights/b.ies", "/lights/b.ies"}, {"asset:///ies/gone.ies", "asset:///ies/gone.ies"}};
  for (const auto& c : cases) {
    // Each case overwrites the stored name, since the message changes it in place.
    light->GetDataInstance()->SetFilename(P("photometric_light.filename"), Filename(String(c.stored)));
    light->Message(MSG_STRIP_FILE_FOLDERS, nullptr);
    EXPECT_EQ(StringToStdString(light->GetDataInstance()->GetFilename(P("photometric_light.filename")).GetString()), c.local) << c.stored;
  }
  hosttest::ClearAssetUrls();
}

TEST_F(OstrelLightTest, TheLightCommandCreatesANamedActiveLight) {
  BaseObject* light = CreateLightOfType(doc, EntryIds::kPointLight);
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(Name(light), "Ostrel point_light");
  EXPECT_EQ(doc->GetActiveObject(), light);
  BaseObject* second = CreateLightOfType(doc, EntryIds::kQuadLight);
  ASSERT_NE(second, nullptr);
  // A different type means a different base name, so no number is needed although a light already
  // exists.
  EXPECT_EQ(Name(second), "Ostrel quad_light");
  EXPECT_EQ(second->GetDataInstance()->GetInt32(OSTREL_LIGHT_TYPE), EntryIds::kQuadLight);
  // The name is taken by the light above, so this one gets the ".1" ending.
  EXPECT_EQ(Name(CreateLightOfType(doc, EntryIds::kQuadLight)), "Ostrel quad_light.1");
}

TEST_F(OstrelLightTest, LightFiltersAndUsedMaterialsAreMarked) {
  BaseObject* light = AddLight(EntryIds::kPointLight, "Key");
  AddLightFilterMaterial(light, LIGHT_FILTERS, "light_blocker");
  // The lookup returns the general custom data type, or null when no list is stored, hence the
  // cast and the check after it.
  const auto* filters = static_cast<const InExcludeData*>(
      light->GetDataInstance()->GetCustomDataType(LIGHT_FILTERS, CUSTOMDATATYPE_INEXCLUDE_LIST));
  ASSERT_NE(filters, nullptr);
  ASSERT_EQ(filters->GetObjectCount(), 1);
  BaseList2D* material = filters->ObjectFromIndex(doc, 0);
  ASSERT_NE(material, nullptr);
  // The material's name joins the light's name and the filter's entry name, which shows the light
  // it was made for.
  EXPECT_EQ(Name(material), "Key light_blocker");
  // The bit is removed first, so finding it afterwards proves that the message set it. The
  // material is reached here through the light's filter list, so the light has to pass the mark
  // on.
  material->DelBit(4);
  light->Message(MSG_MARK_MATERIALS, nullptr);
  EXPECT_TRUE(material->GetBit(4));
}

}  // namespace

}  // namespace ostrel_light_test
