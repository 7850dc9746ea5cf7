// ExplosiaFX simulations as "volume_voxel_field" nodes through a double of the X-Particles
// library: channel choice, the z mirror of the grids, unit scaling, uv flip, bounds, sizes
// the renderer cannot take, the object tag's switches, dirty state and the default shader.
#include <limits>
#include <string>
#include <vector>

#include "support/TranslatorFixture.h"
#include "support/XParticlesDouble.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/translators/volumes/XPExplosiaFxTagTranslatorUtil.h"
#include "plugin/translators/volumes/XPExplosiaFxTranslator.h"

namespace xp_explosia_fx_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// Library channel numbers.
enum { kSmoke = 1, kTemperature = 2, kFire = 3, kVelocityX = 4, kU = 7, kV = 8, kRed = 10 };

// Packs a flat value list and its dimensions into the double's grid. The origin counts voxels, not
// units: origin 1 with voxel size 2.0 starts at 2. The value count is not checked against nx * ny
// * nz, which the test of unusable sizes relies on.
xp_double::Grid Grid(std::vector<Float32> values, Int64 nx, Int64 ny, Int64 nz, Float64 voxelSize = 1.0,
                     std::array<Int64, 3> origin = {0, 0, 0}) {
  xp_double::Grid grid;
  grid.shape.voxelSize = voxelSize;
  for (int i = 0; i < 3; ++i) grid.shape.origin[i] = origin[static_cast<size_t>(i)];
  grid.shape.size[0] = nx;
  grid.shape.size[1] = ny;
  grid.shape.size[2] = nz;
  grid.values = std::move(values);
  return grid;
}

class XPExplosiaFxTranslatorTest : public TranslatorTest {
protected:
  // The base fixture comes first because the context belongs to it. A unit scale of 1.0 lets tests
  // compare grid values directly; those about scaling set their own afterwards.
  void SetUp() override {
    TranslatorTest::SetUp();
    context.SetUnitScale(1.0);
    xp_double::Install();
  }
  // Undoes SetUp in reverse, so the library double is gone before the base fixture is taken down.
  void TearDown() override {
    xp_double::Uninstall();
    TranslatorTest::TearDown();
  }
  BaseObject* AddExplosia(const char* name = "Explosia") { return xp_double::AddObject(doc, kXpExplosiaFxId, name); }
  // A tag with the defaults of a new tag, then the switches given.
  BaseContainer* AddTag(BaseObject* object) {
    BaseContainer* settings = object->MakeTag(kOstrelObjectTagId)->GetDataInstance();
    GetXPExplosiaFxTagTranslatorUtil()->SetTagDefaults(settings);
    return settings;
  }
  // Runs one export at a single motion key. Every call builds a new translator, so a test can
  // change tag switches or the unit scale and call again on the same object to see the effect.
  // Without a node the export steps are skipped and the translator is still returned.
  XPExplosiaFxTranslator* Translate(BaseObject* object) {
    auto* translator = new XPExplosiaFxTranslator(object, &context);
    translator->Init();
    graph.AddTranslator(translator);
    translator->EnsureNode();
    if (translator->GetNode()) {
      translator->PrepareMotionKeys(1);
      translator->PreExport();
      translator->Export(0);
    }
    return translator;
  }
  // A missing array gives an empty vector, so a comparison of the whole list fails cleanly instead
  // of reading through null.
  static std::vector<float> Floats(OtNode* node, const char* name) {
    std::vector<float> out;
    const OtArray* array = OxNodeGetArray(node, name);
    for (uint32_t i = 0; array && i < OxArrayGetNumElements(array); ++i) out.push_back(OxArrayGetFlt(array, i));
    return out;
  }
  // Tells a channel that was never declared on the node from one that is there but empty.
  static bool Has(OtNode* node, const char* name) { return OxNodeLookUpUserParameter(node, name) != nullptr; }
};

TEST_F(XPExplosiaFxTranslatorTest, SmokeGridIsMirroredInZAndScaled) {
  // 2 x 2 x 3 voxels numbered in library order; slice z = 0 becomes the last slice.
  std::vector<Float32> values;
  // With x running fastest, each z slice holds four values: 0-3, 4-7 and 8-11. Mirroring reverses
  // the order of the slices but leaves the order inside each one alone, hence 8-11 first.
  for (int i = 0; i < 12; ++i) values.push_back(static_cast<Float32>(i));
  BaseObject* explosia = AddExplosia();
  xp_double::SetGrid(explosia, kSmoke, Grid(values, 2, 2, 3, 2.0, {1, 0, -1}));
  OtNode* node = Translate(explosia)->GetNode();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(Floats(node, "ch_smoke"), (std::vector<float>{8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3}));
  const OtVector voxels = OxNodeGetVec(node, "smoke_num_voxels");
  EXPECT_FLOAT_EQ(voxels.z, 3.0f);
  // Bounds (2, 0, -2) .. (6, 4, 4), z negated and put in order.
  EXPECT_FLOAT_EQ(OxNodeGetVec(node, "bbox_min").x, 2.0f);
  // In z the grid spans -1 * 2 = -2 to (-1 + 3) * 2 = 4. Negating gives 2 and -4, so the two ends
  // have to swap for the minimum to stay below the maximum.
  EXPECT_FLOAT_EQ(OxNodeGetVec(node, "bbox_min").z, -4.0f);
  EXPECT_FLOAT_EQ(OxNodeGetVec(node, "bbox_max").z, 2.0f);
  EXPECT_FLOAT_EQ(OxNodeGetVec(node, "smoke_bbox_max").y, 4.0f);
  // The automatic step equals the voxel size, here 2.0.
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "step_size"), 2.0f);
  // No tag restricts the channels here; fire is absent only because the object has no fire grid.
  EXPECT_FALSE(Has(node, "ch_fire"));

  // Densities are per host unit: 5.0 at a unit scale of 0.01 is 500.
  context.SetUnitScale(0.01);
  BaseObject* dense = AddExplosia("Dense");
  xp_double::SetGrid(dense, kSmoke, Grid({5.0f}, 1, 1, 1));
  EXPECT_FLOAT_EQ(Floats(Translate(dense)->GetNode(), "ch_smoke")[0], 500.0f);
}

TEST_F(XPExplosiaFxTranslatorTest, VectorColourAndUvChannels) {
  // Velocities scale the opposite way to densities: they are multiplied by the unit scale, so 1
  // becomes 0.01 at a scale of 0.01. The z component also changes sign, matching the mirrored
  // grids.
  struct Case {
    Float unitScale;
    OtVector velocity;
  } cases[] = {{1.0, {1.0f, 2.0f, -3.0f}}, {0.01, {0.01f, 0.02f, -0.03f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unitScale);
    context.SetUnitScale(c.unitScale);
    BaseObject* explosia = AddExplosia();
    // The library keeps one scalar grid per axis under consecutive channel numbers. The values 1,
    // 2 and 3 differ so that swapped axes would show.
    for (Int32 axis = 0; axis < 3; ++axis)
      xp_double::SetGrid(explosia, kVelocityX + axis, Grid({static_cast<Float32>(axis + 1)}, 1, 1, 1));
    xp_double::SetGrid(explosia, kU, Grid({0.2f}, 1, 1, 1));
    xp_double::SetGrid(explosia, kV, Grid({0.3f}, 1, 1, 1));
    for (Int32 component = 0; component < 3; ++component)
      xp_double::SetGrid(explosia, kRed + component, Grid({0.5f}, 1, 1, 1));
    OtNode* node = Translate(explosia)->GetNode();
    const OtVector velocity = OxArrayGetVec(OxNodeGetArray(node, "ch_velocity"), 0);
    EXPECT_NEAR(velocity.x, c.velocity.x, 1e-6);
    EXPECT_NEAR(velocity.y, c.velocity.y, 1e-6);
    EXPECT_NEAR(velocity.z, c.velocity.z, 1e-6);
    const OtVector2 uv = OxArrayGetVec2(OxNodeGetArray(node, "ch_uv"), 0);
    EXPECT_FLOAT_EQ(uv.x, 0.2f);
    // The v coordinate is flipped: 1 - 0.3 = 0.7, while u passes through.
    EXPECT_FLOAT_EQ(uv.y, 0.7f);
    EXPECT_EQ(OxArrayGetType(OxNodeGetArray(node, "ch_color")), OX_TYPE_RGB);
  }
}

TEST_F(XPExplosiaFxTranslatorTest, TagChoosesChannels) {
  BaseObject* explosia = AddExplosia();
  xp_double::SetGrid(explosia, kSmoke, Grid({1.0f}, 1, 1, 1));
  xp_double::SetGrid(explosia, kTemperature, Grid({300.0f, 310.0f}, 2, 1, 1, 0.5));
  xp_double::SetGrid(explosia, kU, Grid({0.2f}, 1, 1, 1));
  xp_double::SetGrid(explosia, kV, Grid({0.3f}, 1, 1, 1));
  BaseContainer* settings = AddTag(explosia);
  // The single export switches decide only once the automatic choice is off.
  settings->SetBool(ParamIdHash("xpexplosiafx.auto_channel_export"), false);
  // The uv switch is left out of this list on purpose: it keeps its default, which is on, so uv is
  // the one flag expected below.
  for (const char* name : {"xpexplosiafx.export_smoke", "xpexplosiafx.export_fire", "xpexplosiafx.export_temperature",
                           "xpexplosiafx.export_velocity", "xpexplosiafx.export_color"})
    settings->SetBool(ParamIdHash(name), false);
  XPExplosiaFxTranslator* translator = Translate(explosia);
  OtNode* node = translator->GetNode();
  EXPECT_EQ(translator->GetChannelFlags(), kExplosiaUv);
  for (const char* name : {"ch_uv", "uv_num_voxels", "uv_bbox_min", "uv_bbox_max"}) EXPECT_TRUE(Has(node, name)) << name;
  for (const char* name : {"ch_smoke", "smoke_num_voxels", "ch_temperature"}) EXPECT_FALSE(Has(node, name)) << name;

  // Only temperature: the node's voxel count, step and bounds are the temperature grid's.
  settings->SetBool(ParamIdHash("xpexplosiafx.export_uv"), false);
  settings->SetBool(ParamIdHash("xpexplosiafx.export_temperature"), true);
  XPExplosiaFxTranslator* t2 = Translate(explosia);
  node = t2->GetNode();
  EXPECT_FLOAT_EQ(OxNodeGetVec(node, "num_voxels").x, 2.0f);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "step_size"), 0.5f);
  // Two voxels of 0.5 from origin 0 end at 1.0. The smoke and uv grids still on the object have
  // one voxel of size 1.0, so the voxel count and step above would differ if they were used.
  EXPECT_FLOAT_EQ(OxNodeGetVec(node, "bbox_max").x, 1.0f);
  // The fixed step when the automatic one is off.
  settings->SetBool(ParamIdHash("xpexplosiafx.auto_step_size"), false);
  // The test sets no step itself, so 10 is the default value.
  EXPECT_FLOAT_EQ(OxNodeGetFlt(Translate(explosia)->GetNode(), "step_size"), 10.0f);

  // Motion blur brings the velocities in whatever the switch says.
  EnableMotionBlur();
  // The velocity switch is still off from the loop above. The flag is masked out because
  // temperature is set as well.
  EXPECT_NE(Translate(explosia)->GetChannelFlags() & kExplosiaVelocity, 0);
  // The tag's own motion blur switch overrides the scene's, and the velocities go away with it.
  settings->SetBool(ParamIdHash("xpexplosiafx.enable_motion_blur"), false);
  EXPECT_EQ(Translate(explosia)->GetChannelFlags() & kExplosiaVelocity, 0);
}

// A missing tag and a tag without the switch are different cases: with no tag the object is
// enabled and exports all channels, while a tag whose container lacks the entry reads as off.
TEST_F(XPExplosiaFxTranslatorTest, TheEnabledSwitch) {
  struct Case {
    const char* label;
    int tag;  // 0 none, 1 a new tag, 2 a tag without the switch
    bool enabled;
  } cases[] = {{"no tag", 0, true}, {"new tag", 1, true}, {"bare tag", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    BaseObject* explosia = AddExplosia();
    if (c.tag == 1) AddTag(explosia);
    if (c.tag == 2) explosia->MakeTag(kOstrelObjectTagId);
    XPExplosiaFxTranslator* translator = Translate(explosia);
    EXPECT_EQ(translator->IsEnabled(), c.enabled);
    if (c.tag == 0) { EXPECT_EQ(translator->GetChannelFlags(), kExplosiaAllChannels); }
  }
}

// The sizes cover a negative count, an empty axis, a product too large for 32 bits (65536 * 65536
// * 2 = 2^33, which would wrap to 0) and one that overflows Int64 itself. The checks must
// therefore not depend on a plain multiplication.
TEST_F(XPExplosiaFxTranslatorTest, UnusableGridSizesAreRefused) {
  struct Case {
    Int64 nx, ny, nz;
  } cases[] = {{-2, 1, 1}, {0, 4, 4}, {65536, 65536, 2}, {std::numeric_limits<Int64>::max(), 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nx);
    BaseObject* explosia = AddExplosia("Broken");
    // Only one value backs the claimed size, so the size has to be refused before any values are
    // read.
    xp_double::SetGrid(explosia, kSmoke, Grid({1.0f}, c.nx, c.ny, c.nz));
    // A good grid beside the bad one shows that refusal is per channel and does not stop the
    // export.
    xp_double::SetGrid(explosia, kFire, Grid({2.0f}, 1, 1, 1));
    // Every case uses the same object name, so messages left from the previous case would spoil
    // the count of one.
    rendererMessages.clear();
    OtNode* node = Translate(explosia)->GetNode();
    EXPECT_EQ(RendererMessageCount("ExplosiaFX channel smoke of Broken has an unusable grid size"), 1);
    EXPECT_FALSE(Has(node, "ch_smoke"));
    EXPECT_EQ(Floats(node, "ch_fire"), std::vector<float>{2.0f});
  }
}

TEST_F(XPExplosiaFxTranslatorTest, WithoutTheLibraryNothingIsWritten) {
  BaseObject* explosia = AddExplosia();
  xp_double::SetGrid(explosia, kSmoke, Grid({1.0f}, 1, 1, 1));
  // Removed after the grid is set, so the empty result comes from the missing library and not from
  // missing data.
  hosttest::RemoveLibrary(XPLibrary::kLibraryId);
  OtNode* node = Translate(explosia)->GetNode();
  ASSERT_NE(node, nullptr);
  EXPECT_FALSE(Has(node, "ch_smoke"));
  EXPECT_FLOAT_EQ(OxNodeGetVec(node, "num_voxels").x, 0.0f);
  EXPECT_FALSE(OxNodeGetBool(node, "motion_blur"));
  EXPECT_EQ(rendererMessages.size(), 0u);
  // A table too short for the grid entry is treated the same.
  xp_double::Install();
  // Four bytes past the start of the entry cuts through the middle of an eight-byte pointer. A
  // check that looked only at where the entry starts would accept this table.
  xp_double::CutTableAt(offsetof(XPLibraryTable, GetGridChannel) + 4);
  EXPECT_EQ(XPLibrary::GetGridChannel(explosia, kSmoke, *std::make_unique<XPGridShape>()), nullptr);
  // A null result could also mean that there is no grid; the zero count shows that the entry was
  // not called.
  EXPECT_EQ(xp_double::GridReads(), 0);
}

// Both changes are reported under the matrix flag. After each one the dirty state is invalidated
// before it is asked for again.
TEST_F(XPExplosiaFxTranslatorTest, NewTimeOrChannelsMakeItDirty) {
  BaseObject* explosia = AddExplosia();
  BaseContainer* settings = AddTag(explosia);
  XPExplosiaFxTranslator* translator = Translate(explosia);
  translator->StoreDirtySnapshot();
  EXPECT_FALSE(translator->IsDirty());
  doc->SetTime(BaseTime(2, 24));
  translator->InvalidateDirtyState();
  EXPECT_TRUE(translator->IsDirtyFor(kDirtyMatrix));
  // The new snapshot takes in the changed time, so only the channel switches can make the
  // translator dirty next.
  translator->StoreDirtySnapshot();
  settings->SetBool(ParamIdHash("xpexplosiafx.auto_channel_export"), false);
  settings->SetBool(ParamIdHash("xpexplosiafx.export_color"), false);
  translator->InvalidateDirtyState();
  EXPECT_TRUE(translator->IsDirtyFor(kDirtyMatrix));
}

// The shader is found again by its fixed name: the second object gets the same node pointer, not
// an equal copy.
TEST_F(XPExplosiaFxTranslatorTest, DefaultShaderIsShared) {
  OtNode* shader = Translate(AddExplosia("A"))->AssignDefaultShader();
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(OxNodeGetName(shader).str(), "default_xp_explosiafx_volume");
  EXPECT_EQ(Translate(AddExplosia("B"))->AssignDefaultShader(), shader);
  EXPECT_EQ(OxNodeGetStr(shader, "density_channel").str(), "smoke");
  EXPECT_EQ(OxNodeGetStr(shader, "emission_channel").str(), "fire");
  EXPECT_FLOAT_EQ(OxNodeGetFlt(shader, "blackbody_intensity"), 0.3f);
}

}  // namespace

}  // namespace xp_explosia_fx_translator_test
