// Thinking Particles groups: the group chosen by index or link, alive particles of the group
// and its subgroups, named channels (built-in and data channels), identity across motion
// keys by particle id, and re-export when the particle system changes.
#include <memory>
#include <string>
#include <vector>

#include "support/TranslatorFixture.h"
#include "c4d_particles.h"
#include "plugin/objects/OstrelTP.h"
#include "plugin/objects/PointShapes.h"
#include "plugin/translators/particles/TPParticleGeometryTranslator.h"
#include "plugin/translators/particles/TPTranslator.h"

namespace tp_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// Fixture with two groups in the document's particle system: "Group" has index 0, and "Sub" is its
// child with index 1. The translated object selects index 0, so an export covers both groups
// unless a test changes the setting.
class TPTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    system = GetParticleSystem(doc);
    // A fatal check, because the next lines use the system at once.
    ASSERT_NE(system, nullptr);
    group = system->AllocParticleGroup(String("Group"));
    sub = system->AllocParticleGroup(String("Sub"), group);
    object = Add(Onull, "tp");
    object->GetDataInstance()->SetInt32(TP_GROUP_INDEX, 0);
    object->GetDataInstance()->SetInt32(POINT_SHAPE, 1);
  }
  Int32 Particle(TP_PGroup* in, Float x) { return system->AllocParticle(in, MatrixMove(Vector(x, 0, 0))); }
  // Does everything up to the first key but reads no particles itself. Tests call the translator's
  // own Export for each key, which lets them change the particle system between two keys.
  void Export(TPTranslator& t, Int32 keys) {
    context.SetMotionKeyCount(keys);
    t.Init();
    t.EnsureNode();
    if (!t.GetNode()) t.CreateNode();
    t.PrepareMotionKeys(keys);
  }
  // Leaves out the built-in channels, so a test compares only those that come from the channel
  // names or from velocity motion, in the order they were added.
  std::vector<std::string> ChannelNames(TPTranslator& t) {
    std::vector<std::string> names;
    for (const auto& channel : t.GetChannels())
      if (!channel->builtIn) names.push_back(channel->name.c_str());
    return names;
  }

  TP_MasterSystem* system = nullptr;
  TP_PGroup* group = nullptr;
  TP_PGroup* sub = nullptr;
  BaseObject* object = nullptr;
};

// Of the positions 1, 2 and 3 the middle particle is dead. The remaining two take indices 0 and 1
// without a gap, and the one from the subgroup counts although only the parent group is selected.
TEST_F(TPTest, AliveParticlesOfTheGroupAndItsSubgroupsAreDense) {
  Particle(group, 1);
  const Int32 dead = Particle(group, 2);
  Particle(sub, 3);
  system->SetAlive(dead, false);
  TPTranslator t(object, &context);
  Export(t, 1);
  t.Export(0);
  EXPECT_EQ(t.GetParticleCount(), 2u);
  const OtArray* points = OxNodeGetArray(t.GetNode(), OtString("points"));
  ASSERT_EQ(OxArrayGetNumElements(points), 2u);
  EXPECT_EQ(OxArrayGetVec(points, 0).x, 1.0f);
  EXPECT_EQ(OxArrayGetVec(points, 1).x, 3.0f);
}

TEST_F(TPTest, AGroupIndexOutOfRangeWarnsAndExportsNothing) {
  Particle(group, 1);
  object->GetDataInstance()->SetInt32(TP_GROUP_INDEX, 2);  // two groups: 0 and 1
  TPTranslator t(object, &context);
  Export(t, 1);
  t.Export(0);
  EXPECT_EQ(RendererMessageCount("tp: no TP group found, export skipped"), 1);
  EXPECT_EQ(t.GetGroup(), nullptr);
  // The node still gets a points array, only an empty one.
  EXPECT_EQ(OxArrayGetNumElements(OxNodeGetArray(t.GetNode(), OtString("points"))), 0u);
}

// The name "unknown" fits no channel and is dropped. POINT_SWITCH_C turns on velocity motion,
// which needs a velocity channel: it is added when the names lack it, as in the last step, and not
// a second time when they have it. Repeated exports of one translator also show that the channel
// list is rebuilt rather than extended.
TEST_F(TPTest, NamedChannelsAndVelocityMotionAddVelocityOnce) {
  Particle(group, 1);
  object->GetDataInstance()->SetString(TP_CHANNELS, String("mass velocity unknown"));
  TPTranslator t(object, &context);
  Export(t, 1);
  EXPECT_EQ(ChannelNames(t), (std::vector<std::string>{"mass", "velocity"}));
  object->GetDataInstance()->SetBool(POINT_SWITCH_C, true);
  Export(t, 2);
  EXPECT_EQ(ChannelNames(t), (std::vector<std::string>{"mass", "velocity"}));
  object->GetDataInstance()->SetString(TP_CHANNELS, String("mass"));
  Export(t, 2);
  EXPECT_EQ(ChannelNames(t), (std::vector<std::string>{"mass", "velocity"}));
}

// The channel called "size (real)" is found as "size". The answer 255 means that a data type has
// no renderer type; "label" stays in the list of names to show that such a channel does not
// disturb its neighbours.
TEST_F(TPTest, DataChannelsAreFoundByTheWordBeforeTheirBracket) {
  const Int32 id = Particle(group, 1);
  const Int32 size = system->AddDataChannel(String("size (real)"), 19);
  system->AddDataChannel(String("label"), 1234);  // a data type without a renderer type
  system->SetData(id, size, GeData(2.5));
  system->SetMass(id, 4.0);
  object->GetDataInstance()->SetString(TP_CHANNELS, String("size label mass"));
  TPTranslator t(object, &context);
  EXPECT_EQ(t.GetChannelType("size"), OX_TYPE_FLOAT);
  EXPECT_EQ(t.GetChannelType("label"), 255);
  Export(t, 1);
  t.Export(0);
  EXPECT_FLOAT_EQ(OxArrayGetFlt(OxNodeGetArray(t.GetNode(), OtString("size")), 0), 2.5f);
  EXPECT_FLOAT_EQ(OxArrayGetFlt(OxNodeGetArray(t.GetNode(), OtString("mass")), 0), 4.0f);
}

TEST_F(TPTest, ParticlesKeepTheirIndexAcrossKeysByIdAndNewbornsAreSkipped) {
  const Int32 first = Particle(group, 1);
  const Int32 second = Particle(group, 2);
  TPTranslator t(object, &context);
  // Key 0 fixes which ids are known and how many particles there are; the two later keys must fit
  // into those slots.
  Export(t, 3);
  t.Export(0);
  // Between the keys the first particle dies and a new one is born: neither shifts the
  // second particle, and the newborn (unknown at the first read) is left out.
  system->SetAlive(first, false);
  Particle(group, 7);
  system->SetMatrix(second, MatrixMove(Vector(5, 0, 0)));
  t.Export(1);
  t.Export(2);
  const OtArray* points = OxNodeGetArray(t.GetNode(), OtString("points"));
  ASSERT_EQ(OxArrayGetNumElements(points), 2u);
  // The arrays run key after key with two particles each, so 1 + 2 * 2 is the second particle in
  // key 2. It keeps index 1 although the first particle is gone by then.
  EXPECT_EQ(OxArrayGetVec(points, 1 + 2 * 2).x, 5.0f);
  const OtArray* radius = OxNodeGetArray(t.GetNode(), OtString("radius"));
  EXPECT_FLOAT_EQ(OxArrayGetFlt(radius, 0), 0.01f);
  EXPECT_FLOAT_EQ(OxArrayGetFlt(radius, 0 + 2 * 2), 0.0f);  // dead in key 2
  EXPECT_FLOAT_EQ(OxArrayGetFlt(radius, 1 + 2 * 2), 0.01f);
}

// The quiet comparison in the middle shows that an untouched system raises nothing, so the flag at
// the end can only come from the moved particle.
TEST_F(TPTest, AChangedParticleSystemMarksValuesDirty) {
  const Int32 id = Particle(group, 1);
  TPTranslator t(object, &context);
  Export(t, 1);
  t.Export(0);
  t.ComputeDirtyFlags();
  t.StoreDirtySnapshot();
  t.SetDirtyFlags(0);
  t.ComputeDirtyFlags();
  EXPECT_FALSE(t.GetDirtyFlags() & kDirtyMatrix);
  system->SetMatrix(id, MatrixMove(Vector(2, 0, 0)));
  t.SetDirtyFlags(0);
  t.ComputeDirtyFlags();
  EXPECT_TRUE(t.GetDirtyFlags() & kDirtyMatrix);
}

TEST_F(TPTest, AChangeAfterTheTestIsStillFoundAfterTheSnapshot) {
  const Int32 id = Particle(group, 1);
  TPTranslator t(object, &context);
  Export(t, 1);
  t.Export(0);
  t.ComputeDirtyFlags();
  t.StoreDirtySnapshot();
  t.SetDirtyFlags(0);
  t.ComputeDirtyFlags();
  system->SetMatrix(id, MatrixMove(Vector(3, 0, 0)));  // changed between the test and the snapshot
  // The snapshot has to keep the state that the last comparison saw, not the state of the system
  // at this moment. If it took the current state, the move just above would count as already
  // exported and would be lost.
  t.StoreDirtySnapshot();
  t.SetDirtyFlags(0);
  t.ComputeDirtyFlags();
  EXPECT_TRUE(t.GetDirtyFlags() & kDirtyMatrix);
}

// Without a link there is no group and no warning, unlike the translator that picks its group by
// index. The link names the subgroup here, so its single particle is the whole export.
TEST_F(TPTest, TheGeometryObjectUsesItsLinkedGroupOnly) {
  Particle(sub, 3);
  BaseObject* geometry = Add(Otpgeometry, "geometry");
  geometry->GetDataInstance()->SetInt32(POINT_SHAPE, 1);
  TPParticleGeometryTranslator unlinked(geometry, &context);
  unlinked.Init();
  EXPECT_EQ(unlinked.GetGroup(), nullptr);
  EXPECT_EQ(RendererMessageCount("no TP group found"), 0);
  geometry->GetDataInstance()->SetVoid(PARTICLEGEOMETRY_GROUP, sub);
  TPParticleGeometryTranslator linked(geometry, &context);
  linked.Init();
  EXPECT_EQ(linked.GetGroup(), sub);
  EXPECT_EQ(linked.GetParticleCount(), 1u);
  EXPECT_TRUE(linked.IsA("TPTranslator"));
  // A pointer that is no group of the system is not followed.
  int unrelated = 0;
  geometry->GetDataInstance()->SetVoid(PARTICLEGEOMETRY_GROUP, &unrelated);
  // Init reads the link again and drops the group found before. The pointer has to be compared
  // with the system's own groups before it is used, because here it leads to a plain int.
  linked.Init();
  EXPECT_EQ(linked.GetGroup(), nullptr);
}

}  // namespace

}  // namespace tp_translator_test
