// The registry base and the two general registries over the core stand-in's entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RegistryFixture.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/ids/HashName.h"

namespace node_entry_registry_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Records are found by the hash of their entry name, and this helper computes that key for the
// tests. They build the general and the tag registry from the core's entries plus test metadata,
// then check records, sorted choices, name lookups and build callbacks. Both registries are shared
// instances: GetInstance(true) builds if needed, GetInstance(false) only hands out the object, and
// Reset returns it to the unbuilt state. Tests that leave something behind in them, such as
// callbacks or records made on demand, remove it at their end.
Int32 Id(const char* name) { return static_cast<Int32>(HashName(name)); }

std::vector<std::string> ChoiceTexts(const BaseContainer& choices) {
  std::vector<std::string> texts;
  for (Int i = 0; i < choices.GetCount(); ++i) texts.push_back(choices.GetIndexData(i)->GetString().GetUtf8());
  return texts;
}

// Global because the callback is a plain function with no user data; a test must set it to 0
// before counting.
int callbackRuns = 0;
void CountingCallback(AbstractOxNodeEntries*) { ++callbackRuns; }
// Makes a new record on each run, so the entry comes back after a reset as long as the callback
// stays registered.
void InsertingCallback(AbstractOxNodeEntries* registry) { registry->Insert(new NodeEntryInfo("plugin_own_entry")); }

}  // namespace

TEST(NodeEntryIds, QuotedIdsOfEntriesAndTheirDescriptions) {
  const NodeEntryInfo surface("standard_surface");
  // Literal numbers pin the hash itself; going through Id() would only compare the function with
  // itself.
  EXPECT_EQ(surface.id, 314733630);
  EXPECT_EQ(surface.defaultInitId, 1962500202);
  NodeEntryInfo plain("standard_surface");
  plain.AssignDescriptionId();
  // The description id of a plain record is its id negated: 314733630 gives -314733630.
  EXPECT_EQ(plain.descriptionId, -314733630);
  TagNodeEntryInfo camera("persp_camera");
  camera.AssignDescriptionId();
  EXPECT_EQ(camera.descriptionId, -761359058);
  EXPECT_EQ(camera.id, Id("persp_camera"));  // the key stays the plain name's id
  EXPECT_EQ(camera.GetResourceName(), "oxtag_persp_camera");
  EXPECT_EQ(surface.GetResourceName(), "oxnode_standard_surface");
  EXPECT_EQ(Id("options.plugin_searchpath"), 847386960);
}

TEST(NodeEntryIds, FixedHostIdNeedsNoResourceFile) {
  NodeEntryInfo info("persp_camera");
  info.hostId = 1030424;
  // A host id set beforehand is returned as the description id, without looking for a resource,
  // yet the request is still marked as made.
  EXPECT_EQ(info.GetDescriptionId(), 1030424);
  EXPECT_TRUE(info.descriptionRequested);
  NodeEntryInfo missing("no_such_resource_entry");
  EXPECT_EQ(missing.GetDescriptionId(), -1);  // no resource file: silently none
}

TEST_F(RegistryTest, GeneralRegistryHoldsEveryEntryWithItsTypeAndMetadata) {
  C4DOxNodeEntries* registry = C4DOxNodeEntries::GetInstance(true);
  ASSERT_TRUE(registry->IsBuilt());
  // Asking without a build yields the same object, so pointers and state are shared by all
  // callers.
  EXPECT_EQ(registry, C4DOxNodeEntries::GetInstance(false));

  const NodeEntryInfo* persp = registry->Find(Id("persp_camera"));
  ASSERT_NE(persp, nullptr);
  EXPECT_EQ(persp->nodeType, 2);
  EXPECT_EQ(persp->label, "Perspective");  // "c4d_label" wins over "label"
  EXPECT_TRUE(persp->useLabelAsAlias);
  EXPECT_STREQ(persp->GetMenuName(), "Perspective");
  EXPECT_EQ(persp->helpUrl, "https://example.org/persp");

  const NodeEntryInfo* ortho = registry->Find(Id("ortho_camera"));
  ASSERT_NE(ortho, nullptr);
  EXPECT_EQ(ortho->label, "Orthographic");  // the dotted key when the underscore one is absent
  EXPECT_FALSE(ortho->useLabelAsAlias);
  EXPECT_STREQ(ortho->GetMenuName(), "ortho_camera");
  EXPECT_TRUE(ortho->visible);  // "dcc" naming this host keeps it visible

  const NodeEntryInfo* closest = registry->Find(Id("closest_filter"));
  ASSERT_NE(closest, nullptr);
  EXPECT_FALSE(closest->visible);  // made for another host
  // Hidden entries remain registered and can be looked up; visibility only affects the choices. An
  // unknown id gives an empty name.
  EXPECT_EQ(registry->GetEntryName(Id("closest_filter")).GetUtf8(), "closest_filter");
  EXPECT_TRUE(registry->GetEntryName(Id("no_such_entry")).IsEmpty());
  EXPECT_EQ(registry->Find(Id("no_such_entry")), nullptr);
}

TEST_F(RegistryTest, ChoicesShowVisibleEntriesSortedByDisplayName) {
  C4DOxNodeEntries* registry = C4DOxNodeEntries::GetInstance(true);
  const BaseContainer* choices = registry->GetChoices();
  ASSERT_NE(choices, nullptr);
  const std::vector<std::string> texts = ChoiceTexts(*choices);
  EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end()));
  EXPECT_TRUE(choices->GetString(Id("persp_camera")).GetUtf8() == "Perspective");
  EXPECT_EQ(choices->FindIndex(Id("closest_filter")), -1);   // hidden by "dcc"
  EXPECT_EQ(choices->FindIndex(Id("gaussian_filter")), -1);  // hidden by "c4d_visible"
}

TEST_F(RegistryTest, EqualDisplayNamesBothAppear) {
  // The choices are keyed by entry id, so two records with the text "Lamp" do not overwrite each
  // other.
  AddMetadata("node spot_light\nc4d_label STRING \"Lamp\"\nnode point_light\nc4d_label STRING \"Lamp\"\n");
  const std::vector<std::string> texts = ChoiceTexts(*C4DOxNodeEntries::GetInstance(true)->GetChoices());
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Lamp"), 2);
}

TEST_F(RegistryTest, FindByNameCreatesOnRequestAndRespectsRefusals) {
  C4DOxTagNodeEntries* tags = C4DOxTagNodeEntries::GetInstance(false);
  tags->Reset();  // the fixture resets built registries only; this one stays unbuilt
  // A null or empty name is turned away even when creation is requested.
  EXPECT_EQ(tags->FindByName(nullptr, true), nullptr);
  EXPECT_EQ(tags->FindByName("", true), nullptr);

  // A refused name leaves an empty slot that lookups pass over.
  EXPECT_EQ(tags->FindByName("volume", true), nullptr);
  EXPECT_EQ(tags->Find(Id("volume")), nullptr);
  EXPECT_EQ(tags->FindByName("volume", false), nullptr);

  // A lookup without the create flag adds nothing, so this must run before the creating call.
  EXPECT_EQ(tags->FindByName("persp_camera", false), nullptr);
  NodeEntryInfo* created = tags->FindByName("persp_camera", true);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->nodeType, -1);  // made on demand: no type, no metadata
  // Lookups by name and by hashed id now both return the record that was just created, not a
  // second one.
  EXPECT_EQ(tags->FindByName("persp_camera", false), created);
  EXPECT_EQ(tags->Find(Id("persp_camera")), created);
  // Drops the record made on demand, which has no type or metadata and would otherwise stay in the
  // shared registry.
  tags->Reset();
}

TEST_F(RegistryTest, TagRegistryListsCamerasLightsAndShapesButNotTheBuiltInShapes) {
  C4DOxTagNodeEntries* tags = C4DOxTagNodeEntries::GetInstance(true);
  EXPECT_NE(tags->Find(Id("persp_camera")), nullptr);
  EXPECT_NE(tags->Find(Id("point_light")), nullptr);
  for (const char* refused : {"box", "cone", "cylinder", "disk", "implicit", "list_aggregate", "plane", "procedural",
                              "sphere", "volume", "volume_tfd", "volume_voxel_field", "nurbs"}) {
    // The refusal happens in CreateInfo, which makes no record for these names; the build then
    // leaves them unfindable.
    EXPECT_EQ(tags->CreateInfo(refused), nullptr) << refused;
    EXPECT_EQ(tags->Find(Id(refused)), nullptr) << refused;
  }
  NodeEntryInfo* polymesh = tags->Find(Id("polymesh"));
  ASSERT_NE(polymesh, nullptr);
  EXPECT_EQ(polymesh->GetResourceName(), "oxtag_polymesh");
  EXPECT_EQ(tags->Find(Id("standard_surface")), nullptr);  // shaders are not tags
}

TEST_F(RegistryTest, ResetForgetsRecordsAndTheNextBuildRunsCallbacksAgain) {
  callbackRuns = 0;
  C4DOxNodeEntries* registry = C4DOxNodeEntries::GetInstance(false);
  // Callbacks outlast a reset, so any left from before are removed to make the counts below exact.
  registry->ClearBuildCallbacks();
  registry->AddBuildCallback(CountingCallback);
  EXPECT_EQ(callbackRuns, 1);  // at once, on the unbuilt registry
  // The callback runs on adding, so its record is there at once although the registry does not
  // count as built.
  registry->AddBuildCallback(InsertingCallback);
  EXPECT_NE(registry->Find(Id("plugin_own_entry")), nullptr);
  EXPECT_FALSE(registry->IsBuilt());

  C4DOxNodeEntries::GetInstance(true);
  // The count goes from 1 on adding to 2 on the first build, stays at 2 on the next request, and
  // reaches 3 after the reset.
  EXPECT_EQ(callbackRuns, 2);
  EXPECT_NE(registry->Find(Id("plugin_own_entry")), nullptr);
  C4DOxNodeEntries::GetInstance(true);
  EXPECT_EQ(callbackRuns, 2);  // built once

  // Reset drops records and choices but keeps the callbacks, which is why the plug-in's own entry
  // returns with the next build.
  registry->Reset();
  EXPECT_FALSE(registry->IsBuilt());
  EXPECT_EQ(registry->Find(Id("persp_camera")), nullptr);
  EXPECT_EQ(registry->GetChoices(), nullptr);
  C4DOxNodeEntries::GetInstance(true);
  EXPECT_EQ(callbackRuns, 3);
  EXPECT_NE(registry->Find(Id("persp_camera")), nullptr);
  EXPECT_NE(registry->Find(Id("plugin_own_entry")), nullptr);
  registry->ClearBuildCallbacks();  // later tests build without them
}

TEST_F(RegistryTest, FindByKeyFindsTheFirstRecordWithTheHostId) {
  C4DOxNodeEntries* registry = C4DOxNodeEntries::GetInstance(true);
  EXPECT_EQ(registry->FindByKey(1030424), nullptr);
  NodeEntryInfo* light = registry->Find(Id("point_light"));
  ASSERT_NE(light, nullptr);
  // The host id is changed on a live record, and FindByKey sees it without a rebuild.
  light->hostId = 1030424;
  EXPECT_EQ(registry->FindByKey(1030424), light);
}

TEST_F(RegistryTest, SessionResetResetsEveryBuiltRegistry) {
  C4DOxNodeEntries::GetInstance(true);
  C4DOxTagNodeEntries::GetInstance(true);
  RendererSessionState::Get(false).Reset();
  // The registries are fetched without building, since GetInstance(true) would hide the effect of
  // the reset.
  EXPECT_FALSE(C4DOxNodeEntries::GetInstance(false)->IsBuilt());
  EXPECT_FALSE(C4DOxTagNodeEntries::GetInstance(false)->IsBuilt());
  EXPECT_EQ(C4DOxNodeEntries::GetInstance(false)->Find(Id("persp_camera")), nullptr);
}

}  // namespace node_entry_registry_test
