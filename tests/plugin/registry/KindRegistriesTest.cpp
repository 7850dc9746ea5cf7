// Cameras, filters, operators, shapes, volumes, procedurals and colour managers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RegistryFixture.h"
#include "plugin/registry/C4DOxColorManagers.h"
#include "plugin/registry/C4DOxNodeRegistries.h"
#include "plugin/util/ids/HashName.h"

namespace kind_registries_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Entry and parameter ids are the name's hash as a signed 32-bit number, the form in which
// containers hold their ids.
Int32 Id(const char* name) { return static_cast<Int32>(HashName(name)); }

// An operator type of a renderer plug-in that works on the whole scene: no "selection".
void DeclareSceneOperator(OtParamList* params, const OtNodeEntry*) { OxParamListAddBool(params, "enable", true); }
// Just the slot for declaring parameters is filled; "enable" is the one parameter this type
// declares.
const OxCommonMethods kSceneOperatorMethods = {nullptr, nullptr, DeclareSceneOperator, nullptr, nullptr, nullptr};
const OtNodeMethods kSceneOperator = {&kSceneOperatorMethods, nullptr};

}  // namespace

// Each lookup is paired with a node of another kind, so a registry that took in everything would
// fail.
TEST_F(RegistryTest, EachKindRegistryListsOnlyItsNodeType) {
  EXPECT_NE(C4DOxCameras::GetInstance(true)->Find(Id("persp_camera")), nullptr);
  EXPECT_EQ(C4DOxCameras::GetInstance(true)->Find(Id("point_light")), nullptr);
  EXPECT_NE(C4DOxFilters::GetInstance(true)->Find(Id("gaussian_filter")), nullptr);
  EXPECT_EQ(C4DOxFilters::GetInstance(true)->Find(Id("persp_camera")), nullptr);
  // The call with false returns the registry already filled above, so the entry is found again.
  EXPECT_EQ(C4DOxCameras::GetInstance(false)->Find(Id("persp_camera"))->nodeType, 2);
}

// The shape registry takes volumes and procedurals too, while the narrower registries refuse some
// names. The plain "procedural" node counts as a shape but not as an entry of the procedural
// registry.
TEST_F(RegistryTest, VolumesAndProceduralsAreNarrowerThanShapes) {
  C4DOxShapes* shapes = C4DOxShapes::GetInstance(true);
  C4DOxVolumes* volumes = C4DOxVolumes::GetInstance(true);
  C4DOxProcedurals* procedurals = C4DOxProcedurals::GetInstance(true);

  EXPECT_NE(shapes->Find(Id("procedural")), nullptr);
  EXPECT_EQ(procedurals->Find(Id("procedural")), nullptr);
  EXPECT_NE(shapes->Find(Id("volume")), nullptr);
  EXPECT_NE(volumes->Find(Id("volume")), nullptr);
  EXPECT_EQ(volumes->Find(Id("polymesh")), nullptr);
  EXPECT_EQ(procedurals->Find(Id("polymesh")), nullptr);
  // These names are refused by CreateInfo itself, so the check holds whether or not the core has
  // such nodes.
  for (const char* refused : {"volume_tfd", "volume_voxel_field"}) EXPECT_EQ(volumes->CreateInfo(refused), nullptr);
  EXPECT_EQ(procedurals->CreateInfo("procedural"), nullptr);
}

// The metadata text is split at semicolons, and each piece is put behind the node's name and a dot
// before hashing: "filename" for alembic becomes the id of "alembic.filename". The underscore
// spelling wins over the dotted one, so "ignored" leaves no id.
TEST_F(RegistryTest, ProceduralTriggerUpdateIds) {
  AddMetadata(R"(
node alembic
c4d_proc_trigger_update STRING "filename;object_path"
c4d.proc_trigger_update STRING "ignored"
node usd
c4d.proc_trigger_update STRING "filename;;frame"
)");
  C4DOxProcedurals* procedurals = C4DOxProcedurals::GetInstance(true);
  const auto* alembic = dynamic_cast<C4DOxProceduralInfo*>(procedurals->Find(Id("alembic")));
  // The cast gives null both for a missing entry and for one of another type, so this check covers
  // the two.
  ASSERT_NE(alembic, nullptr);
  EXPECT_EQ(alembic->triggerUpdateIds, (std::set<Int32>{Id("alembic.filename"), Id("alembic.object_path")}));
  const auto* usd = dynamic_cast<C4DOxProceduralInfo*>(procedurals->Find(Id("usd")));
  ASSERT_NE(usd, nullptr);
  // The empty piece between the two semicolons is kept and yields the id of "usd." with nothing
  // after the dot.
  EXPECT_EQ(usd->triggerUpdateIds, (std::set<Int32>{Id("usd.filename"), Id("usd."), Id("usd.frame")}));

  // A rebuild starts every record afresh.
  procedurals->Reset();
  // The pointers found earlier belong to the records before the reset, so the entry is looked up
  // again instead of being reused.
  C4DOxProcedurals::GetInstance(true);
  const auto* rebuilt = dynamic_cast<C4DOxProceduralInfo*>(procedurals->Find(Id("alembic")));
  ASSERT_NE(rebuilt, nullptr);
  // The metadata survives the reset and gives the same two ids.
  EXPECT_EQ(rebuilt->triggerUpdateIds.size(), 2u);
}

// Operator entries combine metadata with the declared parameters: `hasSelection` tells whether the
// node type has a "selection" parameter.
TEST_F(RegistryTest, OperatorsReadTheirEditorMetadataAndSelection) {
  AddMetadata(R"(
node set_parameter
c4d_label STRING "Set Parameter"
c4d_visible_in_editor BOOL false
c4d.editor_insert_mode INT 1
dcc STRING "other_host"
node merge
c4d_menu STRING "Scene/Merge"
)");
  BeginRendererSession(0, true, true, nullptr);  // installed types live as long as the core
  // Installed before the registry is built below, so that the build finds the new type.
  ASSERT_TRUE(OxNodeEntryInstall(OX_NODE_OPERATOR, OX_TYPE_UNDEFINED, "scene_operator", nullptr, &kSceneOperator,
                                 "7.3.4.1"));
  C4DOxOperators* operators = C4DOxOperators::GetInstance(true);
  const auto* setParameter = dynamic_cast<C4DOxOperatorInfo*>(operators->Find(Id("set_parameter")));
  ASSERT_NE(setParameter, nullptr);
  EXPECT_EQ(setParameter->label, "Set Parameter");
  // No menu was given, and the label is not used in its place.
  EXPECT_TRUE(setParameter->menu.empty());
  EXPECT_FALSE(setParameter->visibleInEditor);
  EXPECT_EQ(setParameter->editorInsertMode, 1);
  EXPECT_TRUE(setParameter->visible);  // operators never read "dcc"
  EXPECT_TRUE(setParameter->hasSelection);
  const auto* merge = dynamic_cast<C4DOxOperatorInfo*>(operators->Find(Id("merge")));
  ASSERT_NE(merge, nullptr);
  EXPECT_EQ(merge->menu, "Scene/Merge");
  // The default, as the metadata for this node names no insert mode.
  EXPECT_EQ(merge->editorInsertMode, 2);
  EXPECT_TRUE(merge->hasSelection);
  const auto* sceneOperator = dynamic_cast<C4DOxOperatorInfo*>(operators->Find(Id("scene_operator")));
  ASSERT_NE(sceneOperator, nullptr);
  // The type declares "enable" alone, so there is no selection to offer.
  EXPECT_FALSE(sceneOperator->hasSelection);

  // Made on demand for a name the core does not know.
  const auto* unknown = dynamic_cast<C4DOxOperatorInfo*>(operators->FindByName("no_such_operator", true));
  ASSERT_NE(unknown, nullptr);
  // With no node type to inspect, an operator is taken to have a selection.
  EXPECT_TRUE(unknown->hasSelection);
  // Being hidden in the editor does not remove an operator from the choices.
  EXPECT_NE(operators->GetChoices()->FindIndex(Id("set_parameter")), -1);

  // Colour components run from 0 to 1, so the byte values are divided by 255.
  const Vector color = C4DOxOperators::GetNodeColor();
  EXPECT_DOUBLE_EQ(color.x, 240.0 / 255.0);
  EXPECT_DOUBLE_EQ(color.z, 180.0 / 255.0);
  // Ends the session that holds the installed type, so it has to come after the last use of the
  // operator entries.
  EndRendererSession();
}

// The list has a fixed frame: project settings, separator and default at the top, separator and
// legacy at the bottom, with the core's managers in between.
TEST_F(RegistryTest, ColorManagerChoicesFrameTheCoresManagers) {
  C4DOxColorManagers* managers = C4DOxColorManagers::GetInstance(true);
  const BaseContainer* choices = managers->GetChoices();
  ASSERT_NE(choices, nullptr);
  std::vector<std::pair<Int32, std::string>> items;
  // Read by index because both separators have id 0, so a lookup by id could not tell them apart.
  for (Int i = 0; i < choices->GetCount(); ++i)
    items.emplace_back(choices->GetIndexId(i), choices->GetIndexData(i)->GetString().GetUtf8());
  // Five entries form the frame, so six means at least one manager from the core. The check also
  // guards the indexing below.
  ASSERT_GE(items.size(), 6u);
  EXPECT_EQ(items[0], (std::pair<Int32, std::string>{1905715192, "Cinema 4D (Project Settings)"}));
  EXPECT_EQ(items[1], (std::pair<Int32, std::string>{0, ""}));
  EXPECT_EQ(items[2], (std::pair<Int32, std::string>{1910278498, "default (OCIO / ACES)"}));
  EXPECT_EQ(items[items.size() - 2], (std::pair<Int32, std::string>{0, ""}));
  EXPECT_EQ(items.back(), (std::pair<Int32, std::string>{42539276, "legacy"}));
  EXPECT_NE(managers->Find(Id("color_manager_ocio")), nullptr);
  EXPECT_EQ(choices->GetString(Id("color_manager_ocio")).GetUtf8(), "color_manager_ocio");
  // The default entry belongs to the frame and must not turn up a second time among the core's
  // managers.
  EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const auto& item) { return item.first == 1910278498; }), 1);
  // Pins the hash to a known number, so a change to the hash function shows up here even where
  // both sides of a comparison use Id().
  EXPECT_EQ(Id("color_manager_ocio"), 1535425401);
}

}  // namespace kind_registries_test
