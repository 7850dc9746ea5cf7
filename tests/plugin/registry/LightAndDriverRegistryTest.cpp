// The light registry with light groups, and the driver registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "support/RegistryFixture.h"
#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/registry/C4DOxDrivers.h"
#include "plugin/registry/C4DOxLights.h"
#include "plugin/registry/LightGroupTable.h"
#include "support/RendererElements.h"

namespace light_and_driver_registry_test {  // this file's helpers and tests, apart from its neighbours'

using namespace renderer_elements;

namespace {

// The tests run along two paths. Registry tests add metadata text, force a build through
// GetInstance(true), then check the records and the order of the choice container. Light group
// tests fill a fresh document with lights, let a LightGroupTable collect them, and compare its
// names and members with what the document's settings then hold. A table reaches those settings
// through loading or Store, so several tests build a second table on the same document to see what
// was really kept.
constexpr Int32 kGroupParam = 9011;
constexpr Int32 kSkydomeAovIndirect = 1027836509;

// The plug-in's settings in a document (those of the renderer video post's id).
const BaseContainer* PluginSettings(BaseDocument* doc) {
  // The result stays null until something is written for the plug-in, which lets a test tell
  // "nothing stored" from "empty storage".
  return doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->GetContainerInstance(1029988);
}

// Reads the ids by position rather than by key, so display order and repeated separator ids
// survive for the checks.
std::vector<Int32> ChoiceIds(const BaseContainer* choices) {
  std::vector<Int32> ids;
  for (Int i = 0; i < choices->GetCount(); ++i) ids.push_back(choices->GetIndexId(i));
  return ids;
}

class LightGroupTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterRendererElements();
    doc = BaseDocument::Alloc();
  }
  void TearDown() override { BaseDocument::Free(doc); }

  // A null group leaves the parameter unset, which puts the light in "default". A group may be
  // given only for a type that has a group container, or for Olight, which gets a tag to hold it.
  BaseObject* AddLight(Int32 type, const char* name, const char* group) {
    BaseObject* light = BaseObject::Alloc(type);
    light->SetName(String(name));
    // Inserting after the last light keeps document order equal to call order; the expected member
    // lists rely on this.
    doc->InsertObject(light, nullptr, lastTop);
    lastTop = light;
    if (group) {
      BaseContainer* container = GetLightGroupContainer(light);
      if (!container && type == Olight) container = light->MakeTag(kOstrelObjectTagId)->GetDataInstance();
      container->SetString(kGroupParam, String(group));
    }
    return light;
  }
  // Null means that no settings or no group storage exist yet; a container with count 0 means that
  // storage was created but no group was saved.
  const BaseContainer* Stored() {
    const BaseContainer* settings = PluginSettings(doc);
    return settings ? settings->GetContainerInstance(LightGroupTable::kStorageId) : nullptr;
  }
  std::vector<std::string> Names(LightGroupTable& table) {
    std::vector<std::string> names;
    for (const LightGroupName* group : table.GetSortedGroups()) names.push_back(group->name);
    return names;
  }

  BaseDocument* doc = nullptr;
  BaseObject* lastTop = nullptr;
};

}  // namespace

TEST_F(RegistryTest, LightRegistryMarksCpuLightsAndListsThePortalLast) {
  AddMetadata(R"(
node point_light
c4d_distant_dependent BOOL false
node spot_light
c4d.distant_dependent BOOL false
gpu_support BOOL false
c4d_label STRING "Spot"
node mesh_light
gpu_support BOOL false
node photometric_light
gpu_support BOOL false
)");
  // The metadata has to be in place before this call, because the labels and flags are read while
  // the registry is built.
  C4DOxLights* lights = C4DOxLights::GetInstance(true);
  auto light = [&](const char* name) { return static_cast<C4DOxLightInfo*>(lights->Find(ParamIdHash(name))); };
  EXPECT_FALSE(light("point_light")->distantDependent);
  EXPECT_FALSE(light("spot_light")->distantDependent);
  EXPECT_TRUE(light("quad_light")->distantDependent);
  // An entry with gpu_support false gets a star after its label: "Spot" becomes "Spot*". Without a
  // label the entry name takes the star, except for mesh_light, whose label stays empty.
  EXPECT_EQ(light("spot_light")->label, "Spot*");
  EXPECT_EQ(light("photometric_light")->label, "photometric_light*");
  EXPECT_EQ(light("mesh_light")->label, "");
  ASSERT_NE(light("light_portal"), nullptr);
  // The portal's record carries no core node type, unlike a record made from a core entry.
  EXPECT_EQ(light("light_portal")->nodeType, -1);

  const std::vector<Int32> ids = ChoiceIds(lights->GetChoices());
  ASSERT_GE(ids.size(), 3u);
  EXPECT_EQ(ids.back(), ParamIdHash("light_portal"));
  // A separator with id 0 and empty text stands just before the portal, so with n ids it is at n -
  // 2 and the portal at n - 1.
  EXPECT_EQ(ids[ids.size() - 2], 0);
  EXPECT_EQ(lights->GetChoices()->GetIndexData(ids.size() - 2)->GetString(), String());
  EXPECT_EQ(std::count(ids.begin(), ids.end(), ParamIdHash("light_portal")), 1);
}

TEST_F(RegistryTest, DriverChoiceStartsWithTheDisplayDriverAndReadsDeepDefaults) {
  C4DOxDrivers* drivers = C4DOxDrivers::GetInstance(false);
  // Zero is written first so that the 0.01 checked below can only come from the metadata, not from
  // an earlier build.
  drivers->layerTolerance = 0.0f;
  AddMetadata(R"(
node driver_deepexr
param layer_tolerance
default FLOAT 0.01
param layer_half_precision
default BOOL false
node driver_c4d_display
c4d_label STRING "Display"
)");
  drivers = C4DOxDrivers::GetInstance(true);
  EXPECT_FLOAT_EQ(drivers->layerTolerance, 0.01f);
  EXPECT_FALSE(drivers->layerHalfPrecision);
  // The metadata above says nothing about this switch, so it keeps its value of true.
  EXPECT_TRUE(drivers->layerEnableFiltering);

  const BaseContainer* choices = drivers->GetChoices();
  const std::vector<Int32> ids = ChoiceIds(choices);
  ASSERT_GE(ids.size(), 4u);
  // The display driver comes first, a separator with id 0 second, and the other drivers follow
  // from index 2, sorted by text.
  EXPECT_EQ(ids[0], kDisplayDriverEntryId);
  EXPECT_EQ(choices->GetString(kDisplayDriverEntryId), String("Display"));
  EXPECT_EQ(ids[1], 0);
  std::vector<std::string> rest;
  for (size_t i = 2; i < ids.size(); ++i) rest.push_back(choices->GetIndexData(static_cast<Int>(i))->GetString().GetUtf8());
  EXPECT_TRUE(std::is_sorted(rest.begin(), rest.end()));
  EXPECT_EQ(std::count(ids.begin(), ids.end(), kDisplayDriverEntryId), 1);
  // The instance is shared, so the false read from this test's metadata must not stay behind for
  // later tests.
  drivers->layerHalfPrecision = true;
}

TEST_F(LightGroupTest, EmptyDocumentHasOnlyTheDefaultGroupAndStoresNothing) {
  LightGroupTable table(doc);
  EXPECT_EQ(Names(table), std::vector<std::string>{"default"});
  EXPECT_FALSE(table.HasGroupsBesidesDefault());
  ASSERT_NE(Stored(), nullptr);  // loading creates the empty storage
  EXPECT_EQ(Stored()->GetCount(), 0);
  // The default group exists even without lights, so it is the one unused group here.
  EXPECT_EQ(table.GetUnusedGroups().size(), 1u);
  // A table made without a document answers true, the opposite of a table loaded from an empty
  // document.
  EXPECT_TRUE(LightGroupTable().HasGroupsBesidesDefault());
}

TEST_F(LightGroupTest, LightsCollectIntoSanitisedGroupsThatAreStored) {
  BaseObject* keyLight = AddLight(Olight, "Key", "my key");
  BaseObject* fill = AddLight(kOstrelLightObjectId, "Fill", nullptr);
  BaseObject* sky = AddLight(kOstrelSkyObjectId, "Sky", "env");
  // With this switch on, the sky's group name "env" is ignored and the sky falls into "default".
  // The dome below goes the same way once parameter 101 selects skydome_light.
  sky->GetDataInstance()->SetBool(kSkydomeAovIndirect, true);
  BaseObject* dome = AddLight(kOstrelLightObjectId, "Dome", "dome");
  dome->GetDataInstance()->SetInt32(101, ParamIdHash("skydome_light"));
  dome->GetDataInstance()->SetBool(kSkydomeAovIndirect, true);
  BaseObject* meshLight = AddLight(Onull, "Panel", nullptr);
  // The group of a mesh light is read from its tag, not from the null object that carries the tag.
  meshLight->MakeTag(kMeshLightTagId)->GetDataInstance()->SetString(kGroupParam, String("panels"));

  LightGroupTable table(doc);
  EXPECT_EQ(Names(table), (std::vector<std::string>{"default", "my_key", "panels"}));
  EXPECT_EQ(table.GetGroupLightsByName("my_key"), std::vector<BaseObject*>{keyLight});
  // Members are listed in document order: fill, sky, dome.
  EXPECT_EQ(table.GetGroupLightsByName("default"), (std::vector<BaseObject*>{fill, sky, dome}));
  EXPECT_TRUE(table.GetGroupLightsByName("").empty());
  EXPECT_TRUE(table.GetUnusedGroups().empty());
  ASSERT_NE(Stored(), nullptr);
  // Each group is stored under the hash of its sanitised name, so "my key" is found as "my_key";
  // the name itself is under id 100.
  const BaseContainer* stored = Stored()->GetContainerInstance(ParamIdHash("my_key"));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->GetString(100), String("my_key"));
  EXPECT_NE(Stored()->GetContainerInstance(ParamIdHash("default")), nullptr);

  // Stored switches come back; Add clears them.
  LightGroupName muted("my_key");
  muted.mute = true;
  muted.solo = true;
  table.Put(muted);
  table.Store(doc);
  LightGroupTable reread(doc);
  EXPECT_TRUE(reread.FindByName("my_key")->mute);
  // Add on an existing name resets its switches, so the stored mute has to be checked before this
  // call.
  EXPECT_FALSE(reread.Add("my_key")->mute);
  EXPECT_FALSE(reread.FindByName("my_key")->solo);
  reread.RemoveByName("panels");
  EXPECT_FALSE(reread.Contains("panels"));
  EXPECT_FALSE(reread.Contains(""));
  EXPECT_EQ(reread.FindById(ParamIdHash("my_key"))->name, "my_key");
}

TEST_F(LightGroupTest, AGroupNameLongerThan255BytesIsCut) {
  const std::string longName(300, 'k');
  AddLight(Olight, "Key", longName.c_str());
  BaseObject* unnamed = AddLight(kOstrelLightObjectId, std::string(300, 'r').c_str(), nullptr);
  LightGroupTable table(doc);
  EXPECT_EQ(Names(table), (std::vector<std::string>{"default", std::string(255, 'k')}));
  // The new group takes the light's name, cut to the same 255 bytes as a typed group name.
  LightGroupName* own = AssignLightOwnGroup(table, doc, unnamed);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->name, std::string(255, 'r'));
}

TEST_F(LightGroupTest, CollectingOffTheMainThreadWritesNothing) {
  AddLight(Olight, "Key", "key");
  std::thread worker([&] {
    LightGroupTable table(doc);
    EXPECT_TRUE(table.Contains("key"));
  });
  // The join must come before the document is read again, since the worker uses it until it ends.
  worker.join();
  EXPECT_EQ(PluginSettings(doc), nullptr);
}

TEST_F(LightGroupTest, SplitDefaultGivesEachDefaultLightItsOwnGroup) {
  AddLight(Olight, "Key #1", nullptr);
  AddLight(kOstrelLightObjectId, "Rim", nullptr);
  AddLight(kOstrelSkyObjectId, "Sky", nullptr);
  AddLight(Olight, "Grouped", "keep");
  LightGroupTable table(doc);
  // This is a copy, so the mute reaches the table only through Put and the document only through
  // Store.
  LightGroupName defaultGroup = *table.FindByName("default");
  defaultGroup.mute = true;
  table.Put(defaultGroup);
  table.Store(doc);

  // Names come back in document order and sanitised: in "Key #1" the space and the "#" together
  // become one underscore.
  EXPECT_EQ(SplitDefaultGroup(doc), (std::vector<std::string>{"Key_1", "Rim", "Sky"}));
  LightGroupTable after(doc);
  // After "default" the order ignores case: "keep" stands before "Key_1", although byte order
  // would put the capital first.
  EXPECT_EQ(Names(after), (std::vector<std::string>{"default", "keep", "Key_1", "Rim", "Sky"}));
  // The new groups inherit the switches of the default group they were split from.
  EXPECT_TRUE(after.FindByName("Rim")->mute);
  EXPECT_TRUE(after.GetGroupLightsByName("default").empty());
  // The whole split is one undo step, however many lights it moves.
  EXPECT_EQ(doc->GetUndoSteps().size(), 1u);
  EXPECT_TRUE(SplitDefaultGroup(doc).empty());
}

TEST_F(RegistryTest, HiddenDisplayDriverStillHeadsTheDriverChoiceByName) {
  AddMetadata(R"(
node driver_c4d_display
c4d_label STRING "Display"
c4d_visible BOOL false
)");
  const BaseContainer* choices = C4DOxDrivers::GetInstance(true)->GetChoices();
  ASSERT_GE(choices->GetCount(), 2);
  // c4d_visible false does not drop the display driver from the head of the list, and its label is
  // still used.
  EXPECT_EQ(choices->GetIndexId(0), kDisplayDriverEntryId);
  EXPECT_EQ(choices->GetString(kDisplayDriverEntryId), String("Display"));
  EXPECT_EQ(choices->GetIndexId(1), 0);
}

}  // namespace light_and_driver_registry_test
