// The particle translator base: channels and their ranges, the "points" node with all motion
// keys, particles born or dying inside the shutter, velocity motion, bounds and the settings
// that choose how the particles render.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "support/TranslatorFixture.h"
#include "c4d_hosttypes.h"
#include "plugin/objects/PointShapes.h"
#include "plugin/translators/geometry/AbstractParticleTranslator.h"
#include "plugin/util/documents/ObjectGeometry.h"

namespace particle_translator_base_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// Particles a test scripts per motion key: a position per particle, or none (not written).
class ScriptedParticles : public AbstractParticleTranslator {
public:
  ScriptedParticles(BaseList2D* element, RenderContext* context)
      : AbstractParticleTranslator("ScriptedParticles", element, context) {}

  UInt32 GetParticleCount() override { return count; }
  // Identity is the index into the scripted positions, so an entry must stand for the same
  // particle in every key.
  bool HasParticleIds() override { return false; }
  void ResetParticleTracking() override {}
  bool UsesVelocityBlur() override { return velocityBlur; }
  bool ExportsChannelRanges() override { return ranges; }
  // Runs the base first, then appends one float channel per entry of extra, all with the same
  // rangeMode and the bounds 0 to 1. The velocity channel comes only with velocityBlur, so extra,
  // rangeMode and velocityBlur have to be set before the export starts.
  void CreateChannels() override {
    AbstractParticleTranslator::CreateChannels();
    for (const auto& [name, id] : extra) {
      GetChannels().push_back(std::make_unique<ParticleChannel>(id, name.c_str(), OX_TYPE_FLOAT, false));
      GetChannels().back()->SetRange(rangeMode, 0.0f, 1.0f);
    }
    if (velocityBlur) GetChannels().push_back(std::make_unique<ParticleChannel>(ParticleChannel::kVelocity, "velocity", OX_TYPE_VECTOR, false));
  }
  // Stands in for reading a particle system. A negative key is a read of the current state: it
  // uses the first scripted key and marks nobody as seen. A key past the script reuses the last
  // one, so with one scripted key, key 1 gives min(1, 0) = 0. The script needs at least one key,
  // since at() throws on an empty list.
  void ReadParticles(ChannelList& channels, Int32 key) override {
    const Int32 at = key < 0 ? 0 : key;
    const auto& positions = keys.at(static_cast<size_t>(std::min<Int32>(at, static_cast<Int32>(keys.size()) - 1)));
    for (UInt32 i = 0; i < count && i < positions.size(); ++i) {
      // A particle that is absent in this key is neither marked nor written, which leaves its
      // values to the base class.
      if (std::isnan(positions[i])) continue;
      if (key >= 0) MarkParticleSeen(i, key);
      for (auto& channel : channels) {
        // A channel of a type without storage has no buffer to index, so it has to be passed over
        // before As is used.
        if (!channel->HasData()) continue;
        switch (channel->id) {
          case ParticleChannel::kPosition: channel->As<OtVector>()[i] = OtVector{positions[i], 0.0f, 0.0f}; break;
          case ParticleChannel::kMatrix: channel->As<Matrix>()[i].off = Vector(positions[i], 0.0, 0.0); break;
          case ParticleChannel::kRadius: channel->As<float>()[i] = 0.5f; break;
          case ParticleChannel::kVelocity: channel->As<OtVector>()[i] = OtVector{1.0f, 0.0f, 0.0f}; break;
          // Any other id is taken to be a float channel and gets ten times the position, so
          // position 7 gives 70. A test that adds a channel of another type needs its own case
          // here.
          default: channel->As<float>()[i] = positions[i] * 10.0f; break;
        }
      }
    }
  }

  UInt32 count = 0;
  std::vector<std::vector<float>> keys;  // NAN: not written in that key
  std::vector<std::pair<std::string, Int32>> extra;
  // Applies to the channels from extra alone; position, radius and velocity keep the range they
  // were made with.
  Int32 rangeMode = ParticleChannel::kRangeNone;
  bool velocityBlur = false;
  bool ranges = false;
};

class ParticleBaseTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    // The object starts without a renderer tag, so a test that never calls Settings sees the
    // defaults for missing settings.
    object = Add(Onull, "emitter");
  }
  std::unique_ptr<ScriptedParticles> Make() { return std::make_unique<ScriptedParticles>(object, &context); }
  // Makes the tag on the first call and finds the same one afterwards. The container is the tag's
  // live data, so a write is seen by the translator without further steps.
  BaseContainer* Settings() {
    BaseTag* tag = object->GetTag(kOstrelObjectTagId);
    if (!tag) tag = object->MakeTag(kOstrelObjectTagId);
    return tag->GetDataInstance();
  }
  // The framework's calls for one export of `keys` motion keys.
  void ExportAll(ScriptedParticles& t, Int32 keys) {
    // The order matters: the key count is in the context before Init, the node exists before the
    // arrays are prepared, and PrepareMotionKeys precedes the first Export. All test settings on
    // the translator must be made before this call.
    context.SetMotionKeyCount(keys);
    t.Init();
    t.EnsureNode();
    if (!t.GetNode()) t.CreateNode();
    t.PrepareMotionKeys(keys);
    for (Int32 k = 0; k < keys; ++k) t.Export(k);
  }
  // Flattens all motion keys into one list, key after key: with n particles, particle i of key k
  // is at k * n + i. A missing array gives an empty list, so a comparison fails instead of
  // crashing.
  static std::vector<float> Floats(OtNode* node, const char* name) {
    std::vector<float> out;
    const OtArray* array = OxNodeGetArray(node, OtString(name));
    const uint32_t n = array ? OxArrayGetNumElements(array) * OxArrayGetNumKeys(array) : 0;
    for (uint32_t i = 0; i < n; ++i) out.push_back(OxArrayGetFlt(array, i));
    return out;
  }
  static std::vector<float> PointsX(OtNode* node) {
    std::vector<float> out;
    const OtArray* array = OxNodeGetArray(node, OtString("points"));
    const uint32_t n = array ? OxArrayGetNumElements(array) * OxArrayGetNumKeys(array) : 0;
    for (uint32_t i = 0; i < n; ++i) out.push_back(OxArrayGetVec(array, i).x);
    return out;
  }

  BaseObject* object = nullptr;
};

// The id 77 matches no special case in ReadParticles, so "age" is filled by the default branch:
// positions 1 and 2 become 10 and 20, unchanged because the range mode is none. The points node
// has no "age" of its own, hence the check for a declared user parameter.
TEST_F(ParticleBaseTest, OneKeyWritesPointsRadiusUserDataAndMode) {
  auto t = Make();
  t->count = 2;
  t->keys = {{1.0f, 2.0f}};
  t->extra = {{"age", 77}};
  Settings()->SetInt32(POINT_SHAPE, 1);
  ExportAll(*t, 1);
  OtNode* node = t->GetNode();
  ASSERT_NE(node, nullptr);
  EXPECT_STREQ(OxNodeEntryGetName(OxNodeGetNodeEntry(node)).c_str(), "points");
  EXPECT_EQ(PointsX(node), (std::vector<float>{1.0f, 2.0f}));
  EXPECT_EQ(Floats(node, "radius"), (std::vector<float>{0.5f, 0.5f}));
  EXPECT_EQ(Floats(node, "age"), (std::vector<float>{10.0f, 20.0f}));
  EXPECT_TRUE(OxNodeLookUpUserParameter(node, OtString("age")));
  EXPECT_EQ(OxNodeGetInt(node, OtString("mode")), 1);
  // One key: nothing tracked across keys.
  EXPECT_TRUE(t->GetLifetimes().empty());
}

TEST_F(ParticleBaseTest, ParticlesBornOrDyingInsideTheShutterAreCompleted) {
  auto t = Make();
  t->count = 3;
  // Particle 0 lives throughout, 1 is born in key 2, 2 dies after key 0.
  t->keys = {{0.0f, NAN, 5.0f}, {1.0f, NAN, NAN}, {2.0f, 7.0f, NAN}};
  t->extra = {{"age", 77}};
  ExportAll(*t, 3);
  OtNode* node = t->GetNode();
  // Radius per key: key-major, three particles per key.
  EXPECT_EQ(Floats(node, "radius"), (std::vector<float>{0.5f, 0.0f, 0.5f,  //
                                                        0.5f, 0.0f, 0.0f,  //
                                                        0.5f, 0.5f, 0.0f}));
  // The newborn sits at its first position before it exists; the dead keeps what it had.
  const std::vector<float> x = PointsX(node);
  // With three particles per key, indices 1, 4 and 7 are particle 1 in keys 0, 1 and 2. It was
  // read only in key 2, at 7, and that value is carried back; its zero radius hides it until then.
  EXPECT_EQ(x[1], 7.0f);
  EXPECT_EQ(x[4], 7.0f);
  EXPECT_EQ(x[7], 7.0f);
  // Extra channels are carried back like positions: key 0 holds 7 * 10 although the particle was
  // first read in key 2.
  EXPECT_EQ(Floats(node, "age")[1], 70.0f);
  // A lifetime is the first key seen and one past the last. Particle 1 is seen in key 2 alone,
  // giving 2 to 3, and particle 2 in key 0 alone, giving 0 to 1.
  EXPECT_EQ(t->GetLifetimes()[1], (AbstractParticleTranslator::Lifetime{2, 3}));
  EXPECT_EQ(t->GetLifetimes()[2], (AbstractParticleTranslator::Lifetime{0, 1}));
}

// A signed byte ends at 127, so 150 and the end value 199 + 1 = 200 would both wrap to negative
// numbers. No node is needed: PrepareMotionKeys alone sets up the lifetimes that MarkParticleSeen
// updates.
TEST_F(ParticleBaseTest, LifetimesHoldKeysBeyondOneSignedByte) {
  auto t = Make();
  t->count = 1;
  t->keys = {{0.0f}};
  context.SetMotionKeyCount(200);
  t->PrepareMotionKeys(200);
  t->MarkParticleSeen(0, 150);
  t->MarkParticleSeen(0, 199);
  EXPECT_EQ(t->GetLifetimes()[0], (AbstractParticleTranslator::Lifetime{150, 200}));
}

// One row of the range table. The members min and max are the bounds the channel should report
// afterwards, not the bounds passed to SetRange.
struct RangeCase {
  const char* label;
  uint8_t type;
  Int32 mode;
  std::vector<float> values;
  std::vector<float> expected;
  float min, max;
};

// Normalising maps the measured minimum to 0 and the maximum to 1, so 4 in 2 to 6 becomes (4 - 2)
// / 4 = 0.5. For integers 4 of 10 is 0.4 and gives 0, while 5 of 10 is 0.5 and gives 1. Equal
// bounds have no width to divide by, and the values become 0.
TEST_F(ParticleBaseTest, ApplyRangeNormalisesOrReports) {
  const RangeCase cases[] = {
      {"float to own range", OX_TYPE_FLOAT, ParticleChannel::kRangeNormalize, {2, 4, 6}, {0, 0.5f, 1}, 2, 6},
      {"report leaves data", OX_TYPE_FLOAT, ParticleChannel::kRangeReport, {2, 4, 6}, {2, 4, 6}, 2, 6},
      {"equal bounds zero", OX_TYPE_FLOAT, ParticleChannel::kRangeNormalize, {3, 3}, {0, 0}, 3, 3},
      {"given bounds clamp", OX_TYPE_FLOAT, ParticleChannel::kRangeGiven, {-1, 0.25f, 9}, {0, 0.25f, 1}, 0, 1},
      {"int rounds half up", OX_TYPE_INT, ParticleChannel::kRangeNormalize, {0, 4, 5, 10}, {0, 0, 1, 1}, 0, 10},
      {"no mode", OX_TYPE_FLOAT, ParticleChannel::kRangeNone, {2, 4}, {2, 4}, 0, 0},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.label);
    ParticleChannel channel(77, "value", c.type, false);
    // Each row passes the bounds 0 to 1, but only kRangeGiven uses them: the normalising and
    // reporting rows must still come out with the bounds measured from their data, such as 2 to 6.
    channel.SetRange(c.mode, 0.0f, 1.0f);
    channel.Resize(static_cast<UInt32>(c.values.size()));
    for (size_t i = 0; i < c.values.size(); ++i) {
      // The access type has to match the channel's type, since the buffer is raw storage: integers
      // go in and come out as int32_t and are turned into floats only for the comparison.
      if (c.type == OX_TYPE_INT)
        channel.As<int32_t>()[i] = static_cast<int32_t>(c.values[i]);
      else
        channel.As<float>()[i] = c.values[i];
    }
    channel.ApplyRange();
    for (size_t i = 0; i < c.expected.size(); ++i) {
      const float got = c.type == OX_TYPE_INT ? static_cast<float>(channel.As<int32_t>()[i]) : channel.As<float>()[i];
      EXPECT_FLOAT_EQ(got, c.expected[i]) << i;
    }
    EXPECT_FLOAT_EQ(channel.effectiveMin, c.min);
    EXPECT_FLOAT_EQ(channel.effectiveMax, c.max);
  }
}

// Vectors are ranked by length: (3, 4, 0) has length 5 and (0, 0, 10) has length 10. These are the
// minimum and maximum, so they become 0 and 1, written to all three components; the direction is
// lost.
TEST_F(ParticleBaseTest, VectorRangeUsesLengthsAndHostMatricesStartAsIdentities) {
  ParticleChannel vectors(77, "v", OX_TYPE_VECTOR, false);
  vectors.SetRange(ParticleChannel::kRangeNormalize, 0, 0);
  vectors.Resize(2);
  vectors.As<OtVector>()[0] = OtVector{3, 4, 0};
  vectors.As<OtVector>()[1] = OtVector{0, 0, 10};
  vectors.ApplyRange();
  EXPECT_EQ(vectors.As<OtVector>()[0], (OtVector{0, 0, 0}));
  EXPECT_EQ(vectors.As<OtVector>()[1], (OtVector{1, 1, 1}));

  ParticleChannel matrices(ParticleChannel::kMatrix, "", DTYPE_MATRIX, true);
  matrices.Resize(2);
  // Resizing fills host matrices with identities rather than zeros, so a particle whose matrix is
  // never written keeps a usable scale.
  EXPECT_EQ(matrices.As<Matrix>()[1], Matrix());
  EXPECT_EQ(matrices.uniformDeclaration, "uniform MATRIX");
  std::unique_ptr<ParticleChannel> copy = matrices.Clone();
  EXPECT_EQ(copy->count, 2u);
  // The clone has a buffer of its own, so writing to one channel leaves the other as it was.
  EXPECT_NE(copy->data, matrices.data);

  // A type without a known element size gets no buffer even after Resize, which is why code that
  // fills channels asks HasData first.
  ParticleChannel unknown(77, "u", OX_TYPE_NODE, false);
  unknown.Resize(4);
  EXPECT_FALSE(unknown.HasData());
}

// The suffix makes the parameter names 31 + 4 = 35 characters long. Built in a 32-byte buffer,
// both would be cut back to the channel's own name and would hit its array. The bounds 10 and 30
// are the positions 1 and 3 times ten.
TEST_F(ParticleBaseTest, RangeBoundsOfLongChannelNamesKeepTheirFullNames) {
  auto t = Make();
  t->count = 2;
  t->keys = {{1.0f, 3.0f}};
  t->ranges = true;
  t->rangeMode = ParticleChannel::kRangeNormalize;
  const std::string name = "a_channel_name_of_thirty_one_ch";  // 31 characters
  ASSERT_EQ(name.size(), 31u);
  t->extra = {{name, 77}};
  ExportAll(*t, 1);
  OtNode* node = t->GetNode();
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, OtString(name + "_min")), 10.0f);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, OtString(name + "_max")), 30.0f);
  // The channel's own per-point array is untouched.
  EXPECT_EQ(Floats(node, name.c_str()), (std::vector<float>{0.0f, 1.0f}));
}

TEST_F(ParticleBaseTest, VelocityMotionMovesTheCurrentReadWithoutATag) {
  doc->SetFps(25);
  doc->SetTime(BaseTime(1.0));
  context.SetRenderTime(BaseTime(0.5));
  auto t = Make();
  t->count = 1;
  t->keys = {{2.0f}};
  t->velocityBlur = true;
  ExportAll(*t, 2);
  // Without settings the velocity is per second at scale 1: 0.5 s later, one unit per second.
  const std::vector<float> x = PointsX(t->GetNode());
  ASSERT_EQ(x.size(), 2u);
  EXPECT_FLOAT_EQ(x[0], 2.5f);
  EXPECT_FLOAT_EQ(x[1], 2.5f);
  EXPECT_EQ(RendererMessageCount("Could not find"), 0);
}

// The local class skips the scripted CreateChannels, so velocity motion is asked for but no
// velocity channel exists. The export then falls back to the positions read per key, 2 and 3, and
// warns once for the whole export, not once per key.
TEST_F(ParticleBaseTest, VelocityMotionWithoutVelocityChannelWarnsAndKeepsTheKeys) {
  struct NoVelocity : ScriptedParticles {
    using ScriptedParticles::ScriptedParticles;
    void CreateChannels() override { AbstractParticleTranslator::CreateChannels(); }
  };
  NoVelocity t(object, &context);
  t.count = 1;
  t.keys = {{2.0f}, {3.0f}};
  t.velocityBlur = true;
  ExportAll(t, 2);
  EXPECT_EQ(RendererMessageCount(
                "Could not find velocity channel in emitter. Velocity channels must be named as 'velocity' or "
                "'Velocity'."),
            1);
  EXPECT_EQ(PointsX(t.GetNode()), (std::vector<float>{2.0f, 3.0f}));
}

// GetRenderMode and IsEnabled follow the settings at once, without a new Init. The value 2 gives
// points, 100 gives instances and 999 turns the translator off.
TEST_F(ParticleBaseTest, PointsModeChoosesRenderModeAndDisabling) {
  auto t = Make();
  EXPECT_EQ(t->GetPointsMode(), 1);  // no settings: the default
  Settings();
  EXPECT_EQ(t->GetPointsMode(), 1);  // a tag without the mode: the default
  Settings()->SetInt32(POINT_SHAPE, 2);
  EXPECT_EQ(t->GetRenderMode(), AbstractParticleTranslator::kRenderPoints);
  Settings()->SetInt32(POINT_SHAPE, 100);
  EXPECT_EQ(t->GetRenderMode(), AbstractParticleTranslator::kRenderInstances);
  Settings()->SetInt32(POINT_SHAPE, 999);
  EXPECT_FALSE(t->IsEnabled());
  t->Init();
  // The stored mode is the one Init settled on. Even the disabling value leaves a valid mode
  // there, namely points.
  EXPECT_EQ(t->GetStoredRenderMode(), AbstractParticleTranslator::kRenderPoints);
  EXPECT_TRUE(t->IsA("AbstractParticleTranslator"));
  EXPECT_TRUE(t->IsA("ScriptedParticles"));
}

// A positive step size alone makes the particles a volume; the setting is read without Init or an
// export.
TEST_F(ParticleBaseTest, VolumeSettingGivesTheSharedVolumeShader) {
  auto t = Make();
  Settings()->SetFloat(POINT_STEP_SIZE, 0.1);
  EXPECT_TRUE(t->IsVolume());
  OtNode* shader = t->AssignDefaultShader();
  ASSERT_NE(shader, nullptr);
  EXPECT_STREQ(OxNodeGetName(shader).c_str(), "default_volume_shader");
  EXPECT_STREQ(OxNodeEntryGetName(OxNodeGetNodeEntry(shader)).c_str(), "standard_volume");
  // A second translator gets the very same node, so a change to this shader reaches every volume
  // that uses it. The node also outlives the temporary translator made here.
  EXPECT_EQ(Make()->AssignDefaultShader(), shader);
}

// The bounds are asked for without a node or prepared motion keys. The points span -1 to 3 in x
// and lie at 0 in y and z; the radius 0.5 is added on each side, giving -1.5 to 3.5 and -0.5 to
// 0.5.
TEST_F(ParticleBaseTest, BoundsCoverThePointsPaddedByTheLargestRadius) {
  auto t = Make();
  t->count = 2;
  t->keys = {{-1.0f, 3.0f}};
  BoundingBox box;
  t->GetBoundingBox(box);
  EXPECT_TRUE(box.content);
  EXPECT_DOUBLE_EQ(box.min.x, -1.5);
  EXPECT_DOUBLE_EQ(box.max.x, 3.5);
  EXPECT_DOUBLE_EQ(box.min.y, -0.5);
  EXPECT_DOUBLE_EQ(box.max.z, 0.5);
}

// The flags are cleared before each comparison, so a set bit can only come from that call. The
// first comparison has to stay quiet; otherwise the second would prove nothing about the time
// change.
TEST_F(ParticleBaseTest, DocumentTimeChangeMarksValuesDirty) {
  auto t = Make();
  t->count = 1;
  t->keys = {{0.0f}};
  ExportAll(*t, 1);
  t->StoreDirtySnapshot();
  t->SetDirtyFlags(0);
  t->ComputeDirtyFlags();
  EXPECT_FALSE(t->GetDirtyFlags() & kDirtyMatrix);
  doc->SetTime(BaseTime(2.0));
  t->SetDirtyFlags(0);
  t->ComputeDirtyFlags();
  EXPECT_TRUE(t->GetDirtyFlags() & kDirtyMatrix);
}

}  // namespace

}  // namespace particle_translator_base_test
