// The renderer's small tags: mesh light, custom AOV and object mask (their AOV bookkeeping),
// mesh particles and mesh volume; defaults, enabling, messages and older documents.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "c4d.h"
#include "c4d_hyperfile.h"
#include "RendererTagsFixture.h"
#include "host_testing.h"
#include "plugin/objects/OstrelAovObjects.h"
#include "plugin/entry/PluginRegistrations.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/AovNames.h"
#include "plugin/tag/AovTagSync.h"
#include "plugin/tag/OstrelCustomAOVTag.h"
#include "plugin/tag/OstrelMeshLightTag.h"
#include "plugin/translators/lights/OstrelMeshLightTagTranslatorUtil.h"
#include "plugin/tag/OstrelMeshParticlesTag.h"
#include "plugin/tag/OstrelMeshVolumeTag.h"
#include "plugin/tag/OstrelObjectMaskTag.h"
#include "plugin/objects/PointShapes.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/core/RendererSession.h"
#include "support/RendererElements.h"
#include "support/ShaderNetworkDoubles.h"

namespace renderer_tags_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using namespace tag_fixture;

// ---- mesh light ----

TEST_F(RendererTagsTest, AMeshLightTagHoldsTheLightDefaults) {
  BaseTag* tag = AddObject()->MakeTag(kMeshLightTagId);
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->GetName(), String("Ostrel Mesh Light"));
  const BaseContainer* bc = tag->GetDataInstance();
  EXPECT_FALSE(bc->GetBool(LIGHT_MESH_EMIT));
  EXPECT_EQ(bc->GetFloat(LIGHT_MESH_INTENSITY), 1.0);
  EXPECT_EQ(bc->GetInt32(LIGHT_LINK_MODE), 1);
  EXPECT_EQ(bc->GetInt32(LIGHT_TEMPERATURE), 6500);
  // The colour belonging to the temperature is stored from the start, not just after the first
  // edit.
  EXPECT_EQ(bc->GetType(LIGHT_TEMPERATURE_COLOR), DA_VECTOR);
  // Parameters of two node entries, the light and the colour correction, sit in the same container
  // under their hashed names.
  EXPECT_EQ(bc->GetType(P("mesh_light.intensity")), DA_REAL);
  EXPECT_EQ(bc->GetType(P("color_correct.gamma")), DA_REAL);
}

// The description joins two sources: parameters of the light entry, found by hashed name, and the
// tag's own settings with fixed ids.
TEST_F(RendererTagsTest, AMeshLightTagDescribesTheLightEntry) {
  BaseTag* tag = AddObject()->MakeTag(kMeshLightTagId);
  Description* description = Description::Alloc();
  ASSERT_TRUE(tag->GetDescription(description, DESCFLAGS_DESC_NONE));
  EXPECT_NE(description->GetParameterI(DescID(P("mesh_light.intensity"))), nullptr);
  EXPECT_NE(description->GetParameterI(DescID(LIGHT_MESH_EMIT)), nullptr);
  // The mesh is the tagged object: the tag offers no link for it and stores none.
  EXPECT_EQ(description->GetParameterI(DescID(1754618916)), nullptr);
  // DA_NIL means that the container has no value under this id at all, not an empty link.
  EXPECT_EQ(tag->GetDataInstance()->GetType(1754618916), DA_NIL);
  Description::Free(description);
}

// The entry does have a mesh parameter; the translator utility filters it out. Intensity serves as
// the counterexample, so a filter that hid everything would fail.
TEST_F(RendererTagsTest, TheMeshOfAMeshLightNeverComesFromTheTag) {
  const C4DOxParamSet* params = SharedMeshLightTagTranslatorUtil()->GetEntryParameters("mesh_light");
  ASSERT_NE(params, nullptr);
  const C4DOxParam* mesh = params->GetParam(1754618916);
  ASSERT_NE(mesh, nullptr);
  EXPECT_FALSE(SharedMeshLightTagTranslatorUtil()->IsParameterShown(mesh));
  EXPECT_TRUE(SharedMeshLightTagTranslatorUtil()->IsParameterShown(params->GetParam(P("mesh_light.intensity"))));
}

// The settings build up on one container, so each check depends on the ones set before it.
TEST_F(RendererTagsTest, MeshLightEnablingAndMessages) {
  BaseTag* tag = AddObject()->MakeTag(kMeshLightTagId);
  BaseContainer* bc = tag->GetDataInstance();
  const Int32 color = P("mesh_light.color");
  EXPECT_TRUE(Enabled(tag, color));
  // A temperature replaces the colour, so the colour is locked until multiplying is switched on
  // and both count.
  bc->SetBool(LIGHT_USE_TEMPERATURE, true);
  EXPECT_FALSE(Enabled(tag, color));
  EXPECT_TRUE(Enabled(tag, LIGHT_TEMPERATURE));
  bc->SetBool(LIGHT_TEMPERATURE_MULTIPLY, true);
  EXPECT_TRUE(Enabled(tag, color));
  // The override is tied to emission: disabled while LIGHT_MESH_EMIT is off, enabled as soon as it
  // is on. Emission alone doesn't enable the exposure.
  EXPECT_FALSE(Enabled(tag, LIGHT_MESH_OVERRIDE));
  bc->SetBool(LIGHT_MESH_EMIT, true);
  EXPECT_TRUE(Enabled(tag, LIGHT_MESH_OVERRIDE));
  EXPECT_FALSE(Enabled(tag, LIGHT_MESH_EXPOSURE));

  const Vector before = bc->GetVector(LIGHT_TEMPERATURE_COLOR);
  // Moving from the default 6500 to 2000 must recompute the stored colour. This happens in the
  // reaction to the message, which is why the value is set through SetByUser.
  SetByUser(tag, LIGHT_TEMPERATURE, GeData(Int32(2000)));
  EXPECT_NE(bc->GetVector(LIGHT_TEMPERATURE_COLOR), before);
  SetByUser(tag, LIGHT_GROUP, GeData(String("key")));
  // The whole list is compared, so this also shows that the temperature edit above called no
  // command: the light group edit accounts for the single entry.
  EXPECT_EQ(HostTestCommandCalls(), (std::vector<std::pair<Int32, Int32>>{{1058442, 0}}));
  // The message may come without data; the tag must accept that and still return true.
  EXPECT_TRUE(tag->Message(MSG_DESCRIPTION_POSTSETPARAMETER, nullptr));
}

// Marking sets bit 4 on the materials in use. The call that must do nothing comes first, since the
// bit would already be set after the other one.
TEST_F(RendererTagsTest, MeshLightMaterialMarkingCoversTheFilterList) {
  BaseTag* tag = AddObject()->MakeTag(kMeshLightTagId);
  BaseMaterial* filter = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(filter);
  InExcludeData filters;
  filters.InsertObject(filter, 1);
  tag->GetDataInstance()->SetData(LIGHT_FILTERS, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, filters));
  tag->Message(MSG_MARK_MATERIALS, doc);  // with data: nothing is marked
  EXPECT_FALSE(filter->GetAllBits() & 4);
  tag->Message(MSG_MARK_MATERIALS, nullptr);
  EXPECT_TRUE(filter->GetAllBits() & 4);
}

// Below level 1000003 a tag without a link list is moved from mode 0 to mode 1, while one with a
// list keeps 0. From 1000003 on, a stored 0 is left as it is.
TEST_F(RendererTagsTest, MeshLightLinkModeOfOlderTags) {
  BaseObject* object = AddObject();
  struct Case {
    Int32 level;
    bool withList;
    Int32 mode;
  };
  // The container is in place when the tag reads its own data (links need the live document).
  for (const Case& c : {Case{1000002, false, 1}, Case{1000002, true, 0}, Case{1000003, false, 0}}) {
    BaseTag* tag = object->MakeTag(kMeshLightTagId);
    BaseContainer& bc = *tag->GetDataInstance();
    // A new tag already holds mode 1, so 0 is written first; otherwise the conversion couldn't be
    // told from the default.
    bc.SetInt32(LIGHT_LINK_MODE, 0);
    if (c.withList) {
      InExcludeData links;
      links.InsertObject(object, 1);
      bc.SetData(LIGHT_LINKS, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, links));
    }
    // Read is called on the node data without a file: the container is already filled, and just
    // the level decides what is converted.
    ASSERT_TRUE(tag->GetNodeData()->Read(tag, nullptr, c.level));
    EXPECT_EQ(tag->GetDataInstance()->GetInt32(LIGHT_LINK_MODE), c.mode) << c.level << c.withList;
  }
}

// ---- custom AOV and object mask ----

class AovTagsTest : public RendererTagsTest {
protected:
  // The base SetUp has to run first, as it creates the document the driver is put in. The tags'
  // AOV objects appear as children of this driver.
  void SetUp() override {
    RendererTagsTest::SetUp();
    driver = CreateDisplayDriverObject(doc);
    ASSERT_NE(driver, nullptr);
  }
  // Returns a tag that is already synchronised: MSG_MARK_MATERIALS is what makes it create or
  // rename its AOV object. Without an object given, the tag gets a new polygon object of its own.
  BaseTag* CustomAov(const char* name, BaseObject* object = nullptr) {
    BaseTag* tag = (object ? object : AddObject())->MakeTag(kOstrelCustomAovTagId);
    tag->GetDataInstance()->SetString(CUSTOM_AOV_NAME, String(name));
    tag->Message(MSG_MARK_MATERIALS, nullptr);
    return tag;
  }
  // Belongs to the document and goes away with it; the test doesn't free it.
  BaseObject* driver = nullptr;
};

TEST_F(AovTagsTest, RenamingATagRenamesItsAovObjectUnlessAnotherTagUsesTheName) {
  BaseTag* first = CustomAov("a");
  EXPECT_EQ(first->GetName(), String("Ostrel Custom AOV"));
  EXPECT_EQ(AovObjectNames(), std::vector<std::string>{"a"});
  // The tag remembers the name it last synchronised. On the next change this tells it which AOV
  // object to rename.
  EXPECT_EQ(first->GetDataInstance()->GetString(AOV_TAG_SYNCED_NAME), String("a"));

  first->GetDataInstance()->SetString(CUSTOM_AOV_NAME, String("b"));
  first->Message(MSG_MARK_MATERIALS, nullptr);
  EXPECT_EQ(AovObjectNames(), std::vector<std::string>{"b"});

  // The second tag joins the existing "b" instead of adding another. When the first tag then
  // becomes "c", "b" must stay for the second, so a new object is added and the list is {"b",
  // "c"}.
  CustomAov("b");
  first->GetDataInstance()->SetString(CUSTOM_AOV_NAME, String("c"));
  first->Message(MSG_MARK_MATERIALS, nullptr);
  EXPECT_EQ(AovObjectNames(), (std::vector<std::string>{"b", "c"}));
}

// Three tags share two AOV objects here, since two of them use the name "shared". An object goes
// only when the last tag with its name is freed.
TEST_F(AovTagsTest, RemovingATagRemovesItsAovObjectOnlyInTheActiveDocument) {
  BaseTag* tag = CustomAov("gone");
  CustomAov("shared");
  BaseTag* sharing = CustomAov("shared");
  EXPECT_EQ(AovObjectNames(), (std::vector<std::string>{"gone", "shared"}));
  BaseTag::Free(tag);
  EXPECT_EQ(AovObjectNames(), std::vector<std::string>{"shared"});
  BaseTag::Free(sharing);  // the other tag still uses the name
  EXPECT_EQ(AovObjectNames(), std::vector<std::string>{"shared"});

  // A tag of a document that is not the active one leaves its AOV objects alone.
  BaseDocument* other = BaseDocument::Alloc();
  InsertBaseDocument(other);
  // Created while `doc` is still active, so the AOV object exists before the active document
  // changes.
  BaseTag* last = CustomAov("kept");
  // The tag still lives in `doc`, but with another document active, freeing it must not touch the
  // driver's children.
  SetActiveDocument(other);
  BaseTag::Free(last);
  SetActiveDocument(doc);
  EXPECT_EQ(AovObjectNames(), (std::vector<std::string>{"shared", "kept"}));
  // The fixture frees just `doc`, so a test cleans up any further document itself.
  KillDocument(other);
}

// Freeing the tag along with its document must not make it look for AOV objects in the document
// that becomes active.
TEST_F(AovTagsTest, ATagFreedWithItsDocumentChangesNothing) {
  BaseDocument* other = BaseDocument::Alloc();
  InsertBaseDocument(other);
  CustomAov("x");
  KillDocument(doc);  // frees the tag with its document; another document becomes active
  // Keeps TearDown from killing the document a second time.
  doc = nullptr;
  // An empty object list shows that neither a driver nor an AOV object was put into the surviving
  // document.
  EXPECT_EQ(other->GetFirstObject(), nullptr);
  KillDocument(other);
}

TEST_F(AovTagsTest, TypeChoices) {
  BaseTag* tag = CustomAov("depth");
  // The type has to travel from the tag to its AOV object, so it is set as a user edit; a plain
  // container write would send no message.
  SetByUser(tag, CUSTOM_AOV_TYPE, GeData(Int32(4)));
  // The driver has other children, such as "beauty", so the object is searched for by name.
  BaseObject* aov = driver->GetDown();
  while (aov && aov->GetName() != String("depth")) aov = aov->GetNext();
  ASSERT_NE(aov, nullptr);
  EXPECT_EQ(aov->GetDataInstance()->GetInt32(AOV_OBJECT_TYPE), 4);
  EXPECT_TRUE(Enabled(tag, CUSTOM_AOV_BLEND_OPACITY));
  // Here a plain write is enough: enabling is worked out from the container when asked. Type 4
  // offers opacity blending, type 1 does not.
  tag->GetDataInstance()->SetInt32(CUSTOM_AOV_TYPE, 1);
  EXPECT_FALSE(Enabled(tag, CUSTOM_AOV_BLEND_OPACITY));
}

TEST_F(AovTagsTest, TheCustomAovMaterialIsMarked) {
  BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(material);
  BaseTag* tag = CustomAov("m");
  tag->GetDataInstance()->SetLink(CUSTOM_AOV_MATERIAL, material);
  // CustomAov already sent this message once, but before the link was set. Sending it again is
  // what reaches the material.
  tag->Message(MSG_MARK_MATERIALS, nullptr);
  EXPECT_TRUE(material->GetAllBits() & 4);
}

// Mode 1, the default, hides the name, the item and the alpha. Mode 0 shows the first two, and the
// alpha is added only for type 2.
TEST_F(AovTagsTest, AnObjectMaskHasAnAovNameOnlyInModeZero) {
  BaseTag* mask = AddObject()->MakeTag(kOstrelObjectMaskTagId);
  EXPECT_EQ(mask->GetName(), String("Ostrel Object Mask"));
  EXPECT_EQ(mask->GetDataInstance()->GetInt32(OBJECT_MASK_MODE), 1);
  struct Case {
    Int32 mode;
    Int32 type;
    bool nameHidden, itemHidden, alphaHidden;
  };
  for (const Case& c : {Case{1, 0, true, true, true}, Case{0, 1, false, false, true}, Case{0, 2, false, false, false}}) {
    mask->GetDataInstance()->SetInt32(OBJECT_MASK_MODE, c.mode);
    mask->GetDataInstance()->SetInt32(OBJECT_MASK_TYPE, c.type);
    // The hidden flags are set while the description is built, so each case asks for a new one
    // after changing the container.
    Description* description = Description::Alloc();
    ASSERT_TRUE(mask->GetDescription(description, DESCFLAGS_DESC_NONE));
    EXPECT_EQ(description->GetParameterI(DescID(OBJECT_MASK_AOV_NAME))->GetBool(DESC_HIDE), c.nameHidden);
    EXPECT_EQ(description->GetParameterI(DescID(OBJECT_MASK_TYPE_ITEM))->GetBool(DESC_HIDE), c.itemHidden);
    EXPECT_EQ(description->GetParameterI(DescID(OBJECT_MASK_ALPHA))->GetBool(DESC_HIDE), c.alphaHidden);
    Description::Free(description);
  }
  mask->GetDataInstance()->SetInt32(OBJECT_MASK_MODE, 0);
  mask->GetDataInstance()->SetString(OBJECT_MASK_AOV_NAME, String("mask"));
  // In mode 0 a mask tag with a name gets an AOV object through the same message as a custom AOV
  // tag.
  mask->Message(MSG_MARK_MATERIALS, nullptr);
  EXPECT_EQ(AovObjectNames(), std::vector<std::string>{"mask"});
}

// At level 1000138 the name under id 2100 replaces the synchronised one, so "stored" becomes
// "old"; at 1000139 "stored" is kept. An object mask of the older level is also set back to mode 0
// and type 0.
TEST_F(AovTagsTest, OlderTagsTakeTheirNameAsTheSynchronisedOne) {
  BaseObject* object = AddObject();
  struct Case {
    Int32 type;
    Int32 level;
    String synced;
    // Expected mask mode after reading; -1 marks custom AOV tags, for which mode and type aren't
    // checked.
    Int32 mode;
  };
  const Case cases[] = {
      {kOstrelCustomAovTagId, 1000138, String("old"), -1},
      {kOstrelCustomAovTagId, 1000139, String("stored"), -1},
      {kOstrelObjectMaskTagId, 1000138, String("old"), 0},
      {kOstrelObjectMaskTagId, 1000139, String("stored"), 1},
  };
  for (const Case& c : cases) {
    // The same values are written for both tag types, so any difference after reading comes from
    // the type and the level alone.
    BaseTag* tag = ReadAt(object, c.type, c.level, [](BaseContainer& bc) {
      bc.SetString(2100, String("old"));
      bc.SetString(AOV_TAG_SYNCED_NAME, String("stored"));
      bc.SetInt32(OBJECT_MASK_MODE, 1);
      bc.SetInt32(OBJECT_MASK_TYPE, 2);
    });
    const BaseContainer* bc = tag->GetDataInstance();
    EXPECT_EQ(bc->GetString(AOV_TAG_SYNCED_NAME), c.synced) << c.type << " " << c.level;
    if (c.mode >= 0) {
      EXPECT_EQ(bc->GetInt32(OBJECT_MASK_MODE), c.mode) << c.level;
      // The expected type follows from the mode: a converted mask has both at 0, while an
      // untouched one keeps the written 1 and 2.
      EXPECT_EQ(bc->GetInt32(OBJECT_MASK_TYPE), c.mode == 0 ? 0 : 2) << c.level;
    }
  }
  // The old name is already the synchronised one: no AOV object changes.
  ReadAt(object, kOstrelCustomAovTagId, 1000138, [](BaseContainer& bc) { bc.SetString(2100, String("old")); })
      ->Message(MSG_MARK_MATERIALS, nullptr);
  // No object called "old" exists at this point, and none is made: the tag acts on a change of
  // name, not on a missing object.
  EXPECT_TRUE(AovObjectNames().empty());
}

// ---- mesh particles and mesh volume ----

TEST_F(RendererTagsTest, MeshParticlesDefaultsAndEnabling) {
  BaseTag* tag = AddObject()->MakeTag(kMeshParticlesTagId);
  EXPECT_EQ(tag->GetName(), String("Ostrel Mesh Particles"));
  BaseContainer* bc = tag->GetDataInstance();
  EXPECT_EQ(bc->GetInt32(MESH_PARTICLES_USER_DATA_SOURCE), MESH_PARTICLES_USER_DATA_ALL);
  EXPECT_EQ(bc->GetType(P("points.mode")), DA_LONG);
  // Checks only that a point shape is stored, whatever its value.
  EXPECT_TRUE(bc->GetDataPointer(POINT_SHAPE) != nullptr);

  // Radius mode 1 works with a seed, so the map stays disabled.
  bc->SetInt32(MESH_PARTICLES_RADIUS_MODE, 1);
  EXPECT_TRUE(Enabled(tag, MESH_PARTICLES_RADIUS_SEED));
  EXPECT_FALSE(Enabled(tag, MESH_PARTICLES_RADIUS_MAP));
  bc->SetInt32(MESH_PARTICLES_ORIENT_MODE, 2);
  // With shape 0 these five settings are disabled even though an orientation mode is already
  // chosen: the shape takes precedence over the mode.
  bc->SetInt32(POINT_SHAPE, 0);
  for (Int32 id : {1103, 1104, 1106, 1107, 1108}) EXPECT_FALSE(Enabled(tag, id)) << id;
  // Shape 100 can be oriented. Now mode 2 decides: it uses the maps, so the seed stays disabled.
  bc->SetInt32(POINT_SHAPE, 100);
  EXPECT_TRUE(Enabled(tag, MESH_PARTICLES_ORIENT_MODE));
  EXPECT_FALSE(Enabled(tag, MESH_PARTICLES_ORIENT_SEED));
  EXPECT_TRUE(Enabled(tag, MESH_PARTICLES_ORIENT_MAP_Y));
}

TEST_F(RendererTagsTest, MeshParticlesDescribeThePointsEntryOnlyOnAnObject) {
  BaseTag* tag = AddObject()->MakeTag(kMeshParticlesTagId);
  Description* description = Description::Alloc();
  ASSERT_TRUE(tag->GetDescription(description, DESCFLAGS_DESC_NONE));
  EXPECT_NE(description->GetParameterI(DescID(P("points.mode"))), nullptr);
  EXPECT_NE(description->GetParameterI(DescID(MESH_PARTICLES_RADIUS_MODE)), nullptr);
  Description::Free(description);
  // A tag on no object has no points entry to describe. The node data is asked directly, so that
  // its own refusal is what gets checked.
  BaseTag* loose = BaseTag::Alloc(kMeshParticlesTagId);
  Description* none = Description::Alloc();
  DESCFLAGS_DESC flags = DESCFLAGS_DESC_NONE;
  EXPECT_FALSE(loose->GetNodeData()->GetDDescription(loose, none, flags));
  Description::Free(none);
  // No object or document owns this tag, so the test has to free it.
  BaseTag::Free(loose);
}

// Up to level 1000017 the particle settings were held by the object tag, so an older particles tag
// copies them from there when read. At 1000018 it keeps its own.
TEST_F(RendererTagsTest, OldMeshParticlesTakeOverTheObjectTagsSettings) {
  for (Int32 level : {1000017, 1000018}) {
    BaseObject* object = AddObject();
    BaseTag* objectTag = object->MakeTag(kOstrelObjectTagId);
    objectTag->GetDataInstance()->SetInt32(P("points.mode"), 2);
    // The particles tag is never given this id, so finding the text in it proves that the object
    // tag's container was taken over.
    objectTag->GetDataInstance()->SetString(777001, String("from the object tag"));
    BaseTag* tag = ReadAt(object, kMeshParticlesTagId, level, [](BaseContainer& bc) { bc.SetInt32(P("points.mode"), 0); });
    // One comparison covers both directions: the text must be there at 1000017 and must be absent
    // at 1000018.
    EXPECT_EQ(tag->GetDataInstance()->GetString(777001) == String("from the object tag"), level == 1000017) << level;
  }
}

TEST_F(RendererTagsTest, MeshVolumeDefaultsAndPaddingOfOlderTags) {
  BaseTag* tag = AddObject()->MakeTag(kMeshVolumeTagId);
  EXPECT_EQ(tag->GetName(), String("Ostrel Mesh Volume"));
  EXPECT_EQ(tag->GetDataInstance()->GetFloat(MESH_VOLUME_STEP_SIZE), 10.0);
  EXPECT_EQ(tag->GetDataInstance()->GetFloat(MESH_VOLUME_PADDING), 100.0);
  BaseObject* object = AddObject();
  // A padding stored before level 1000124 is scaled by 100 on reading: 1.5 becomes 150. From that
  // level on 1.5 stays 1.5, on the same scale as the default of 100.
  for (const auto& [level, padding] : {std::pair{1000123, 150.0}, std::pair{1000124, 1.5}}) {
    BaseTag* loaded =
        ReadAt(object, kMeshVolumeTagId, level, [](BaseContainer& bc) { bc.SetFloat(MESH_VOLUME_PADDING, 1.5); });
    EXPECT_DOUBLE_EQ(loaded->GetDataInstance()->GetFloat(MESH_VOLUME_PADDING), padding) << level;
  }
}

}  // namespace

}  // namespace renderer_tags_test
