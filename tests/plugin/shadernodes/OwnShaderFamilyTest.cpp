// The small members of the plug-in's own shader node family: enabling rules, upgrades of
// older files, defaults and the volume collector's conversion button.
#include "ShaderGraphNodeFixture.h"

#include <string>
#include <utility>
#include <vector>

#include "host_testing_graphview.h"
#include "plugin/shadernodes/OstrelFamilyShaders.h"
#include "plugin/translators/framework/TranslatorHostIds.h"

namespace own_shader_family_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Adds a short way to create a node of the family directly under the graph's root, so that its own
// initialisation runs without a translator or a connection.
class OwnShaderFamily : public ShaderGraphNodeTest {
protected:
  // A failed creation is recorded with the operator id and gives null, so a caller that goes on to
  // use the node has to check it.
  GvNode* Make(Int32 operatorId) {
    GvNode* node = master->CreateNode(master->GetRoot(), operatorId);
    EXPECT_NE(node, nullptr) << operatorId;
    return node;
  }
};

using Values = std::vector<std::pair<const char*, GeData>>;

TEST_F(OwnShaderFamily, MembersEnableTheirParametersByTheStoredChoices) {
  // One row stores some choices in a node and then asks whether a single parameter is enabled.
  struct Case {
    Int32 node;
    Values stored;
    const char* param;
    bool enabled;
  };
  // For the random node, input types 0, 1 and 2 enable the int, float and colour input, while 3
  // enables none of them. The tangent of the space transform is needed as soon as either side is
  // 4. The trigo units are on at 6 and 8 but off at 5 and 9, which pins both edges of the range.
  const Case cases[] = {
      {kOstrelRandomNodeId, {{"random.input_type", GeData(Int32(0))}}, "random.input_int", true},
      {kOstrelRandomNodeId, {{"random.input_type", GeData(Int32(0))}}, "random.input_float", false},
      {kOstrelRandomNodeId, {{"random.input_type", GeData(Int32(1))}}, "random.input_float", true},
      {kOstrelRandomNodeId, {{"random.input_type", GeData(Int32(2))}}, "random.input_color", true},
      {kOstrelRandomNodeId, {{"random.input_type", GeData(Int32(3))}}, "random.input_int", false},
      {kOstrelRandomNodeId, {{"random.input_type", GeData(Int32(3))}}, "random.input_float", false},
      {kOstrelRandomNodeId, {{"random.input_type", GeData(Int32(3))}}, "random.input_color", false},
      {kOstrelSpaceTransformNodeId, {{"space_transform.from", GeData(Int32(1))}, {"space_transform.to", GeData(Int32(4))}},
       "space_transform.tangent", true},
      {kOstrelSpaceTransformNodeId, {{"space_transform.from", GeData(Int32(4))}, {"space_transform.to", GeData(Int32(0))}},
       "space_transform.tangent", true},
      {kOstrelSpaceTransformNodeId, {{"space_transform.from", GeData(Int32(1))}, {"space_transform.to", GeData(Int32(1))}},
       "space_transform.tangent", false},
      {kOstrelTrigoNodeId, {{"trigo.function", GeData(Int32(5))}}, "trigo.units", false},
      {kOstrelTrigoNodeId, {{"trigo.function", GeData(Int32(6))}}, "trigo.units", true},
      {kOstrelTrigoNodeId, {{"trigo.function", GeData(Int32(8))}}, "trigo.units", true},
      {kOstrelTrigoNodeId, {{"trigo.function", GeData(Int32(9))}}, "trigo.units", false},
      {kOstrelShadowMatteNodeId, {{"shadow_matte.indirect_specular_enable", GeData(true)}}, "shadow_matte.specular_IOR", true},
      {kOstrelShadowMatteNodeId, {{"shadow_matte.indirect_specular_enable", GeData(false)}}, "shadow_matte.specular_color", false},
      {kOstrelShadowMatteNodeId, {{"shadow_matte.diffuse_use_background", GeData(true)}}, "shadow_matte.diffuse_color", false},
      {kOstrelShadowMatteNodeId, {{"shadow_matte.diffuse_use_background", GeData(false)}}, "shadow_matte.diffuse_color", true},
      {kOstrelShadowMatteNodeId, {{"shadow_matte.background", GeData(Int32(1))}}, "shadow_matte.background_color", true},
      {kOstrelShadowMatteNodeId, {{"shadow_matte.background", GeData(Int32(0))}}, "shadow_matte.background_color", false},
      {kOstrelVolumeCollectorNodeId, {{"volume_collector.scattering_source", GeData(Int32(1))}},
       "volume_collector.scattering_channel", true},
      {kOstrelVolumeCollectorNodeId, {{"volume_collector.scattering_source", GeData(Int32(1))}}, "volume_collector.scattering", false},
      {kOstrelVolumeCollectorNodeId, {{"volume_collector.attenuation_source", GeData(Int32(0))}}, "volume_collector.attenuation", true},
      {kOstrelVolumeCollectorNodeId, {{"volume_collector.emission_source", GeData(Int32(2))}}, "volume_collector.emission", false},
      {kOstrelVolumeCollectorNodeId, {{"volume_collector.emission_source", GeData(Int32(2))}},
       "volume_collector.emission_channel", false},
  };
  for (const Case& c : cases) {
    // Each row gets a new node, so a choice stored for one row cannot influence the next.
    GvNode* node = Make(c.node);
    ASSERT_NE(node, nullptr);
    // The values go straight into the container, so the enabling rule is tested on stored data
    // alone, as it is found after loading a file.
    for (const auto& [name, value] : c.stored) Data(node).SetData(Id(name), value);
    EXPECT_EQ(Enabled(node, Id(c.param)), c.enabled) << c.param << " on " << c.node;
  }
}

// Each upgrade step has its own last level. A file runs through the steps whose level it has not
// passed yet.
TEST_F(OwnShaderFamily, ShadowMatteUpgradesEachStepUpToItsLevel) {
  struct Case {
    Int32 level;
    const char* aov;  // expected
    Int32 backgroundType;
    Int32 background;
  };
  // At 1000009 the three steps apply: the AOV gets its name, and both numbers go to 0. From
  // 1000102 the AOV stays empty, from 1000103 the type 2 is kept, and from 1000111 the background
  // 5 is kept too.
  const Case cases[] = {
      {1000009, "shadow_matte", 0, 0},
      {1000102, "", 0, 0},
      {1000103, "", 2, 0},
      {1000110, "", 2, 0},
      {1000111, "", 2, 5},
  };
  for (const Case& c : cases) {
    GvNode* node = Make(kOstrelShadowMatteNodeId);
    // Starts from values that each step would change, so an untouched value can be told from an
    // upgraded one.
    Data(node).SetString(Id("shadow_matte.aov_shadow_matte"), String());
    Data(node).SetInt32(Id("shadow_matte.background_type"), 2);
    Data(node).SetInt32(Id("shadow_matte.background"), 5);
    ASSERT_TRUE(host_testing::ReadGvNodeAtLevel(node, c.level));
    EXPECT_EQ(Data(node).GetString(Id("shadow_matte.aov_shadow_matte")), String(c.aov)) << c.level;
    EXPECT_EQ(Data(node).GetInt32(Id("shadow_matte.background_type")), c.backgroundType) << c.level;
    EXPECT_EQ(Data(node).GetInt32(Id("shadow_matte.background")), c.background) << c.level;
  }
  // A background type of 1 survives every level.
  GvNode* node = Make(kOstrelShadowMatteNodeId);
  // The step rewrites a stored 2 only. The oldest level is used because there every step runs.
  Data(node).SetInt32(Id("shadow_matte.background_type"), 1);
  ASSERT_TRUE(host_testing::ReadGvNodeAtLevel(node, 1000009));
  EXPECT_EQ(Data(node).GetInt32(Id("shadow_matte.background_type")), 1);
}

TEST_F(OwnShaderFamily, VolumeCollectorShowsItsNoticeAndTurnsGreyWhenReadFromOldFiles) {
  const String notice("There's no guarantee the look is preserved in all cases.");
  GvNode* fresh = Make(kOstrelVolumeCollectorNodeId);
  EXPECT_EQ(Data(fresh).GetString(VOLUME_COLLECTOR_NOTICE), notice);
  // The notice alone would not show that the base initialisation ran as well. A stored scattering
  // value does.
  EXPECT_TRUE(Data(fresh).GetDataPointer(Id("volume_collector.scattering")) != nullptr) << "entry defaults follow";

  const Vector grey(31.0 / 255.0);
  const Vector red(1, 0, 0);
  // The two levels lie on either side of the step: 1000105 is the last one that is recoloured,
  // 1000106 the first that keeps its red.
  for (const auto& [level, expected] : {std::pair{1000105, grey}, std::pair{1000106, red}}) {
    GvNode* node = Make(kOstrelVolumeCollectorNodeId);
    node->SetParameter(DescID(GV_NODE_COLOR), GeData(red), DESCFLAGS_SET_NONE);
    // A new node already has the notice. It is removed here, so finding it after the read proves
    // that the upgrade put it back.
    Data(node).RemoveData(VOLUME_COLLECTOR_NOTICE);
    ASSERT_TRUE(host_testing::ReadGvNodeAtLevel(node, level));
    GeData color;
    node->GetParameter(DescID(GV_NODE_COLOR), color, DESCFLAGS_GET_NONE);
    EXPECT_EQ(color.GetVector(), expected) << level;
    EXPECT_EQ(Data(node).GetString(VOLUME_COLLECTOR_NOTICE), level == 1000105 ? notice : String()) << level;
  }
}

TEST_F(OwnShaderFamily, VolumeCollectorButtonConvertsItAndClosesItsUndoStep) {
  GvNode* node = Make(kOstrelVolumeCollectorNodeId);
  node->SetName(String("Smoke"));
  Press(node, VOLUME_COLLECTOR_CONVERT);
  GvNode* converted = nullptr;
  // The conversion leaves its result beside the collector, so the root's direct children are
  // searched for the name with the added suffix.
  for (GvNode* n = master->GetRoot()->GetDown(); n; n = n->GetNext())
    if (n->GetName() == String("Smoke_converted")) converted = n;
  ASSERT_NE(converted, nullptr);
  EXPECT_EQ(OstrelShaderNetwork::GetGvNodeTypeId(converted), Id("standard_volume"));
  // The host accepts an undo entry only between the start and the end of an undo step. A refusal
  // therefore shows that the button closed the step it opened.
  EXPECT_FALSE(doc->AddUndo(UNDOTYPE_CHANGE, material)) << "no undo step left open";
}

TEST_F(OwnShaderFamily, NewNodesTakeTheirEntryDefaultsUnlessTheEntryIsTheirOwn) {
  GvNode* blackbody = Make(kOstrelBlackbodyNodeId);
  // The temperature comes from the renderer's entry, whose defaults are copied into the node when
  // it is created.
  EXPECT_EQ(Data(blackbody).GetFloat(Id("blackbody.temperature")), 6500.0);
  EXPECT_TRUE(Data(blackbody).GetBool(GV_SHADER_DEFAULTS_APPLIED));

  GvNode* xparticles = Make(kXpShaderNodeId);
  // The fallback of -1 separates a stored 0 from a value that was never written.
  EXPECT_EQ(Data(xparticles).GetInt32(Id("xparticles.channel"), -1), 0);
  EXPECT_TRUE(Data(xparticles).GetBool(GV_SHADER_DEFAULTS_APPLIED));
  // Nothing else: the channel and the mark of applied defaults.
  EXPECT_EQ(Data(xparticles).GetCount(), 2);
}

}  // namespace

}  // namespace own_shader_family_test
