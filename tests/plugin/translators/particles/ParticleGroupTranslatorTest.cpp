// Host particle groups: attributes as channels (with and without an object tag), particles
// matched across motion keys by id, the multi-group's default of not rendering, and the
// particle shader all groups share.
#include <memory>
#include <string>
#include <vector>

#include "support/TranslatorFixture.h"
#include "c4d_hosttypes.h"
#include "c4d_particles.h"
#include "plugin/objects/PointShapes.h"
#include "plugin/translators/particles/C4DMultiGroupTranslator.h"
#include "plugin/translators/particles/C4DParticleGroupTranslator.h"
#include "plugin/util/ids/HashName.h"

namespace particle_group_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

Int32 GroupParam(const char* name) { return static_cast<Int32>(HashName((std::string("pgroup_tag.") + name).c_str())); }

class ParticleGroupTest : public TranslatorTest {
protected:
  // A group of n particles on the x axis with ids 10, 11, ...
  ParticleGroupObject* Group(Int32 type, Int32 n) {
    auto* group = static_cast<ParticleGroupObject*>(Add(type, "group"));
    group->ResizePoints(n);
    std::vector<Int32> ids;
    for (Int32 i = 0; i < n; ++i) {
      group->GetPointW()[i] = Vector(i, 0, 0);
      ids.push_back(10 + i);
    }
    group->SetParticleIds(ids);
    return group;
  }
  void Attribute(BaseObject* group, Int32 type, const char* name, const std::vector<Float32>& values) {
    auto* tag = static_cast<VariableTag*>(group->MakeTag(type, group->GetLastTag()));
    tag->SetName(String(name));
    const Int32 floats = type == Tvertexmap ? 1 : 4;
    tag->Resize(static_cast<Int32>(values.size()) / floats);
    std::copy(values.begin(), values.end(), static_cast<Float32*>(tag->GetLowlevelDataAddressW()));
  }
  std::vector<std::string> UserChannels(AbstractParticleTranslator& t) {
    std::vector<std::string> names;
    for (const auto& channel : t.GetChannels())
      if (!channel->builtIn) names.push_back(channel->name.c_str());
    return names;
  }
  void Prepare(AbstractParticleTranslator& t, Int32 keys) {
    context.SetMotionKeyCount(keys);
    t.Init();
    t.EnsureNode();
    if (!t.GetNode()) t.CreateNode();
    t.PrepareMotionKeys(keys);
  }
};

TEST_F(ParticleGroupTest, WithoutATagOnlyColourAndMotionAttributesBecomeChannels) {
  ParticleGroupObject* group = Group(Oparticlegroup, 2);
  Attribute(group, Tvertexmap, "__radius", {0.5f, 2.0f});
  Attribute(group, Tvertexcolor, "color", {1, 0, 0, 1, 0, 1, 0, 1});
  Attribute(group, Tvertexcolor, "velocity", {1, 0, 0, 0, 1, 0, 0, 0});
  Attribute(group, Tvertexcolor, "angularvelocity", {0, 0, 0, 0, 0, 0, 0, 0});
  Attribute(group, Tvertexmap, "age", {1, 2});
  C4DParticleGroupTranslator t(group, &context);
  Prepare(t, 1);
  EXPECT_EQ(UserChannels(t), (std::vector<std::string>{"color"}));
  t.Export(0);
  const OtArray* radius = OxNodeGetArray(t.GetNode(), OtString("radius"));
  EXPECT_FLOAT_EQ(OxArrayGetFlt(radius, 1), 2.0f);
  EXPECT_EQ(OxArrayGetRGB(OxNodeGetArray(t.GetNode(), OtString("color")), 1), (OtRGB{0, 1, 0}));
  Prepare(t, 2);
  EXPECT_EQ(UserChannels(t), (std::vector<std::string>{"color", "velocity", "angularvelocity"}));
}

// One key is read straight into the node: the attribute's values, the tag's radius scale and
// the unit scale; a particle past the attribute's end gets radius 1 under the same scales.
TEST_F(ParticleGroupTest, RadiiCarryTheRadiusScaleAndTheUnitScale) {
  struct Case {
    Float radiusScale, unitScale;
    std::vector<float> radii;
  };
  const Case cases[] = {{1.0, 1.0, {0.5f, 2.0f, 1.0f}}, {2.0, 1.0, {1.0f, 4.0f, 2.0f}}, {1.0, 100.0, {50.0f, 200.0f, 100.0f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "radius scale " << c.radiusScale << ", unit scale " << c.unitScale);
    ParticleGroupObject* group = Group(Oparticlegroup, 3);
    Attribute(group, Tvertexmap, "radius", {0.5f, 2.0f});
    BaseTag* tag = group->MakeTag(kOstrelObjectTagId);
    GetParticleGroupTagTranslatorUtil()->SetTagDefaults(tag->GetDataInstance());
    tag->GetDataInstance()->SetFloat(POINT_RADIUS_SCALE, c.radiusScale);
    context.SetUnitScale(c.unitScale);
    C4DParticleGroupTranslator t(group, &context);
    Prepare(t, 1);
    t.Export(0);
    const OtArray* radius = OxNodeGetArray(t.GetNode(), OtString("radius"));
    ASSERT_EQ(OxArrayGetNumElements(radius), 3u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(OxArrayGetFlt(radius, i), c.radii[i]) << "particle " << i;
  }
  context.SetUnitScale(1.0);
}

TEST_F(ParticleGroupTest, TagSwitchesChooseAttributesAndTheirRanges) {
  ParticleGroupObject* group = Group(Oparticlegroup, 2);
  Attribute(group, Tvertexmap, "age", {1, 3});
  Attribute(group, Tvertexcolor, "color", {1, 0, 0, 1, 0, 1, 0, 1});
  BaseTag* tag = group->MakeTag(kOstrelObjectTagId);
  GetParticleGroupTagTranslatorUtil()->SetTagDefaults(tag->GetDataInstance());
  tag->GetDataInstance()->SetBool(GroupParam("export_age"), true);
  tag->GetDataInstance()->SetBool(GroupParam("export_color"), false);
  tag->GetDataInstance()->SetBool(GroupParam("export_minmax"), true);
  C4DParticleGroupTranslator t(group, &context);
  Prepare(t, 1);
  EXPECT_EQ(UserChannels(t), (std::vector<std::string>{"age"}));
  t.Export(0);
  // Age maps to its own range by default, and its bounds are written.
  const OtArray* age = OxNodeGetArray(t.GetNode(), OtString("age"));
  EXPECT_FLOAT_EQ(OxArrayGetFlt(age, 0), 0.0f);
  EXPECT_FLOAT_EQ(OxArrayGetFlt(age, 1), 1.0f);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(t.GetNode(), OtString("age_max")), 3.0f);
}

// A single key is read into arrays made without clearing them: values an attribute does not
// reach, and particles a read by id does not find, read zero whatever the memory held before
// (earlier exports of fuller attributes leave their values in memory the allocator hands out
// again).
TEST_F(ParticleGroupTest, ValuesASingleKeyDoesNotWriteReadZero) {
  ParticleGroupObject* group = Group(Oparticlegroup, 4);
  BaseTag* tag = group->MakeTag(kOstrelObjectTagId);
  GetParticleGroupTagTranslatorUtil()->SetTagDefaults(tag->GetDataInstance());
  tag->GetDataInstance()->SetBool(GroupParam("export_age"), true);
  tag->GetDataInstance()->SetBool(GroupParam("export_velocity"), true);
  tag->GetDataInstance()->SetInt32(GroupParam("age_mapping"), 0);
  Attribute(group, Tvertexmap, "age", {7, 7, 7, 7});
  Attribute(group, Tvertexcolor, "velocity", {3, 3, 3, 0, 3, 3, 3, 0, 3, 3, 3, 0, 3, 3, 3, 0});
  C4DParticleGroupTranslator t(group, &context);
  for (int round = 0; round < 3; ++round) {
    Prepare(t, 1);
    t.Export(0);
  }
  while (BaseTag* attribute = group->GetTag(Tvertexmap)) BaseTag::Free(attribute);
  while (BaseTag* attribute = group->GetTag(Tvertexcolor)) BaseTag::Free(attribute);
  Attribute(group, Tvertexmap, "age", {7, 7});
  Attribute(group, Tvertexcolor, "velocity", {3, 3, 3, 0});
  Prepare(t, 1);
  t.Export(0);
  const OtArray* age = OxNodeGetArray(t.GetNode(), OtString("age"));
  const OtArray* velocity = OxNodeGetArray(t.GetNode(), OtString("velocity"));
  ASSERT_TRUE(age && velocity);
  const float ages[] = {7, 7, 0, 0};
  for (uint32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(OxArrayGetFlt(age, i), ages[i]) << "particle " << i;
  for (uint32_t i = 1; i < 4; ++i) EXPECT_EQ(OxArrayGetVec(velocity, i), (OtVector{0, 0, 0})) << "particle " << i;

  // After a read of several keys the particles are matched by id: one unknown id is left out.
  Prepare(t, 2);
  t.Export(0);
  t.Export(1);
  group->SetParticleIds({10, 11, 12, 99});
  for (int round = 0; round < 2; ++round) {
    Prepare(t, 1);
    t.Export(0);
  }
  const OtArray* points = OxNodeGetArray(t.GetNode(), OtString("points"));
  const OtArray* radius = OxNodeGetArray(t.GetNode(), OtString("radius"));
  ASSERT_EQ(OxArrayGetNumElements(points), 4u);
  EXPECT_EQ(OxArrayGetVec(points, 2), (OtVector{2, 0, 0}));
  EXPECT_EQ(OxArrayGetVec(points, 3), (OtVector{0, 0, 0}));
  EXPECT_FLOAT_EQ(OxArrayGetFlt(radius, 3), 0.0f);
}

// Large groups are read in blocks on several threads: every value lands at its own index,
// across block boundaries, under a unit scale and without one.
TEST_F(ParticleGroupTest, LargeGroupsReadEveryParticleIntoItsOwnPlace) {
  constexpr Int32 kCount = 150000, kRadii = 140000;
  for (const Float unitScale : {1.0, 2.0}) {
    SCOPED_TRACE(testing::Message() << "unit scale " << unitScale);
    ParticleGroupObject* group = Group(Oparticlegroup, kCount);
    std::vector<Float32> radii(kRadii), ages(kCount);
    for (Int32 i = 0; i < kCount; ++i) {
      group->GetPointW()[i] = Vector(i, -i, 2 * i);
      if (i < kRadii) radii[static_cast<size_t>(i)] = static_cast<Float32>(i % 1000) + 0.5f;
      ages[static_cast<size_t>(i)] = static_cast<Float32>(i);
    }
    Attribute(group, Tvertexmap, "radius", radii);
    Attribute(group, Tvertexmap, "age", ages);
    BaseTag* tag = group->MakeTag(kOstrelObjectTagId);
    GetParticleGroupTagTranslatorUtil()->SetTagDefaults(tag->GetDataInstance());
    tag->GetDataInstance()->SetBool(GroupParam("export_age"), true);
    tag->GetDataInstance()->SetInt32(GroupParam("age_mapping"), 0);
    context.SetUnitScale(unitScale);
    C4DParticleGroupTranslator t(group, &context);
    Prepare(t, 1);
    t.Export(0);
    const OtArray* points = OxNodeGetArray(t.GetNode(), OtString("points"));
    const OtArray* radius = OxNodeGetArray(t.GetNode(), OtString("radius"));
    const OtArray* age = OxNodeGetArray(t.GetNode(), OtString("age"));
    ASSERT_TRUE(points && radius && age);
    ASSERT_EQ(OxArrayGetNumElements(points), static_cast<uint32_t>(kCount));
    const auto scale = static_cast<float>(unitScale);
    for (const uint32_t i : {0u, 65535u, 65536u, 131071u, 131072u, 139999u, 140000u, 149999u}) {
      SCOPED_TRACE(testing::Message() << "particle " << i);
      const auto f = static_cast<float>(i);
      EXPECT_EQ(OxArrayGetVec(points, i), (OtVector{f * scale, -f * scale, -2 * f * scale}));
      const float expectedRadius = i < kRadii ? static_cast<float>(i % 1000) + 0.5f : 1.0f;
      EXPECT_FLOAT_EQ(OxArrayGetFlt(radius, i), expectedRadius * scale);
      EXPECT_FLOAT_EQ(OxArrayGetFlt(age, i), f);
    }
  }
  context.SetUnitScale(1.0);
}

TEST_F(ParticleGroupTest, ParticlesAreMatchedAcrossKeysByTheirIds) {
  ParticleGroupObject* group = Group(Oparticlegroup, 2);
  C4DParticleGroupTranslator t(group, &context);
  Prepare(t, 2);
  t.Export(0);
  // In the second key the first particle is gone, the second moved to the front and a
  // particle unknown at the first read appeared.
  group->ResizePoints(2);
  group->GetPointW()[0] = Vector(5, 0, 0);
  group->GetPointW()[1] = Vector(9, 0, 0);
  group->SetParticleIds({11, 99});
  t.Export(1);
  const OtArray* points = OxNodeGetArray(t.GetNode(), OtString("points"));
  ASSERT_EQ(OxArrayGetNumElements(points), 2u);
  EXPECT_EQ(OxArrayGetVec(points, 1 + 2).x, 5.0f);
  const OtArray* radius = OxNodeGetArray(t.GetNode(), OtString("radius"));
  EXPECT_FLOAT_EQ(OxArrayGetFlt(radius, 0 + 2), 0.0f);  // dead in key 1
}

TEST_F(ParticleGroupTest, AMultiGroupRendersOnlyOnceItsTagChoosesAPointsMode) {
  ParticleGroupObject* group = Group(Oparticlemultigroup, 1);
  group->SetMg(MatrixMove(Vector(0, 7, 0)));
  C4DMultiGroupTranslator t(group, &context);
  EXPECT_FALSE(t.IsEnabled());
  EXPECT_TRUE(t.IsA("C4DParticleGroupTranslator"));
  BaseTag* tag = group->MakeTag(kOstrelObjectTagId);
  GetParticleGroupTagTranslatorUtil()->ApplyClassDefaults(tag->GetDataInstance(), group);
  EXPECT_FALSE(t.IsEnabled());
  tag->GetDataInstance()->SetInt32(POINT_SHAPE, 1);
  EXPECT_TRUE(t.IsEnabled());
  Prepare(t, 1);
  t.Export(0);
  // Points of a multi-group are in object space.
  EXPECT_EQ(OxArrayGetVec(OxNodeGetArray(t.GetNode(), OtString("points")), 0).y, 7.0f);
}

TEST_F(ParticleGroupTest, GroupsShareOneDefaultParticleShader) {
  C4DParticleGroupTranslator first(Group(Oparticlegroup, 1), &context);
  C4DParticleGroupTranslator second(Group(Oparticlegroup, 1), &context);
  OtNode* shader = first.AssignDefaultShader();
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(second.AssignDefaultShader(), shader);
  EXPECT_STREQ(OxNodeGetName(shader).c_str(), "default_particle_shader");
  OtNode* color = OxNodeGetLink(shader, OtString("base_color"));
  ASSERT_NE(color, nullptr);
  EXPECT_STREQ(OxNodeGetStr(color, OtString("attribute")).c_str(), "color");
}

}  // namespace

}  // namespace particle_group_translator_test
