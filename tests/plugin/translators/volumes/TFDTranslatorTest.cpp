// TurbulenceFD containers as "volume_tfd" nodes through a double of the plug-in's host
// library: interface versions, container values, shader settings and their texts, the
// plug-in's library path, default shaders, interactive updates and missing entries.
#include <cmath>
#include <limits>
#include <string>

#include "support/TranslatorFixture.h"
#include "support/TurbulenceFdDouble.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/translators/volumes/TFDTagTranslatorUtil.h"
#include "plugin/translators/volumes/TFDTranslator.h"
#include "plugin/translators/framework/TranslatorHostIds.h"

namespace tfd_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// Exports TurbulenceFD containers while a double stands in for the host library, so each test
// decides what the library answers and can count the calls made to it. The fixture installs the
// double and a plug-in path, Smoke supplies a filled record, and Translate performs the first
// export. Update then runs a later interactive pass on the same translator, after a test has
// edited the record through Data. Changes to the library or the plug-in path have to come before
// the translation that should see them.
constexpr const char* kLibraryFile = "/plugins/tfd/tfd.so";

class TFDTranslatorTest : public TranslatorTest {
protected:
  // The module path is registered here because the container export needs it for "lib_path"; a
  // test for its absence overwrites it with an empty one.
  void SetUp() override {
    TranslatorTest::SetUp();
    context.SetUnitScale(1.0);
    tfd_double::Install();
    HostTestSetPluginModuleFile(kTurbulenceFdContainerId, PLUGINTYPE_OBJECT, kLibraryFile);
  }
  // The double is removed before the base fixture is taken down, so that it does not stay
  // installed for the next test.
  void TearDown() override {
    tfd_double::Uninstall();
    TranslatorTest::TearDown();
  }
  // The values differ from one another so that a mixed-up parameter shows. The texts are keyed by
  // number, and those under 3 and 8 are marked "unread": they must not turn up in the node.
  static tfd_double::ContainerData Smoke() {
    tfd_double::ContainerData data;
    data.voxelTransform = Matrix(Vector(1, 2, 3), Vector(2, 0, 0), Vector(0, 2, 0), Vector(0, 0, 2));
    data.boundsMin = Vector(-1, 0, 2);
    data.boundsMax = Vector(1, 4, 5);
    data.cacheFolder = "/caches/smoke";
    data.cacheFrame = 12;
    data.fps = 30.0;
    data.smokeThickness = 2.5f;
    data.clearSmokeIfAbove = 0.75f;
    data.texts = {{0, "smoke"}, {1, "linear"}, {3, "unread"}, {5, "fire"}, {6, "log"}, {8, "unread"}, {9, "ramp"}};
    return data;
  }
  // A translator that gets no node, as with a wrong interface version, is returned without an
  // export, so a caller that expects one has to check GetNode first.
  TFDTranslator* Translate(BaseObject* container) {
    auto* translator = new TFDTranslator(container, &context);
    translator->Init();
    graph.AddTranslator(translator);
    translator->EnsureNode();
    if (translator->GetNode()) {
      translator->PrepareMotionKeys(1);
      translator->Export(0);
    }
    return translator;
  }
  // One interactive pass: dirty test, update flags, export, snapshot.
  void Update(TFDTranslator* translator) {
    // Drops the earlier dirty result, so the IsDirty that follows compares the current state with
    // the last snapshot.
    translator->InvalidateDirtyState();
    if (translator->IsDirty()) translator->PropagateUpdateFlags();
    translator->PrepareMotionKeys(1);
    // The export runs even if nothing is dirty, because it must also turn the two update switches
    // off again. The snapshot comes last, so the next pass compares with what was just sent.
    translator->Export(0);
    translator->StoreDirtySnapshot();
  }
  static std::string Str(OtNode* node, const char* name) { return OxNodeGetStr(node, name).str(); }
};

// Only version 6 is accepted; 5 and 7 disable the translator, leave it without a node and each
// give their own message. A library that is not installed is no version conflict: the translator
// stays enabled, makes its node and reports nothing.
TEST_F(TFDTranslatorTest, InterfaceVersions) {
  struct Case {
    bool installed;
    Int32 version;
    bool enabled;
    const char* message;
  } cases[] = {
      {false, 0, true, nullptr},
      {true, 6, true, nullptr},
      {true, 5, false, "Incompatible TFD API version (installed: 5, required: 6). Please update to TFD v1.0 1398 or above."},
      {true, 7, false,
       "Incompatible TFD API version (installed: 7, required: 6). Please update your Tamrik plugin or use TFD v1.0 1398 "
       "(or above compatible)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    tfd_double::Install(c.version);
    // The library is removed after Install, which would otherwise put it back.
    if (!c.installed) hosttest::RemoveLibrary(TFDLibrary::kLibraryId);
    BaseObject* container = tfd_double::AddContainer(doc, "Container", Smoke());
    // Messages pile up over the cases, so they are cleared before each translation for the counts
    // of 0 and 1 to hold.
    rendererMessages.clear();
    TFDTranslator* translator = Translate(container);
    EXPECT_EQ(translator->IsEnabled(), c.enabled);
    EXPECT_EQ(translator->GetNode() != nullptr, c.enabled);
    // Counting the common beginning as well as the full text shows that exactly one version
    // message appeared and that it was the right one.
    EXPECT_EQ(RendererMessageCount("Incompatible TFD API version"), c.message ? 1 : 0);
    if (c.message) { EXPECT_EQ(RendererMessageCount(c.message), 1); }
  }
}

TEST_F(TFDTranslatorTest, ExportsTheContainer) {
  BaseObject* container = tfd_double::AddContainer(doc, "Container", Smoke());
  TFDTranslator* translator = Translate(container);
  OtNode* node = translator->GetNode();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(OxNodeEntryGetName(OxNodeGetNodeEntry(node)).str(), "volume_tfd");
  EXPECT_EQ(translator->GetTagNodeEntryId(), 1034388);
  // Bounds: z negated, then the z values swapped into order (2, 5 → -5, -2).
  const OtVector bboxMin = OxNodeGetVec(node, "bbox_min");
  // With z from 2 to 5, negation gives -2 and -5, so the old maximum supplies the new minimum.
  // Without the swap bbox_min.z would be -2 and lie above bbox_max.z.
  const OtVector bboxMax = OxNodeGetVec(node, "bbox_max");
  EXPECT_FLOAT_EQ(bboxMin.x, -1.0f);
  EXPECT_FLOAT_EQ(bboxMin.z, -5.0f);
  EXPECT_FLOAT_EQ(bboxMax.y, 4.0f);
  EXPECT_FLOAT_EQ(bboxMax.z, -2.0f);
  // The voxel transform without a mirror.
  const OtMatrix worldToVoxel = OxNodeGetMatrix(node, "world_to_voxel");
  EXPECT_FLOAT_EQ(worldToVoxel[0][0], 2.0f);
  // The translation's z stays at +3, unlike the z of the bounds, which changes its sign.
  EXPECT_FLOAT_EQ(worldToVoxel[3][2], 3.0f);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "c4d_scale"), 1.0f);
  // This test does not enable motion blur, so the switch has to stay off.
  EXPECT_FALSE(OxNodeGetBool(node, "motion_blur"));
  // Without an object tag a fixed step.
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "step_size"), 0.1f);
  // The first export sends the container and the shading.
  EXPECT_TRUE(OxNodeGetBool(node, "container_update"));
  EXPECT_EQ(Str(node, "lib_path"), kLibraryFile);
  EXPECT_EQ(Str(node, "cache_base_path"), "/caches/smoke");
  EXPECT_EQ(OxNodeGetInt(node, "frame"), 12);
  EXPECT_TRUE(OxNodeGetBool(node, "shader_update"));
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "fps"), 30.0f);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "smoke_thickness"), 2.5f);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "clear_smoke_if_above"), 0.75f);
  // Smoke sets neither this value nor the fire period below, so both are defaults.
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "smoke_subgrid_noise_small_power"), 0.56f);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "fire_subgrid_noise_period"), 1.0f);
  // One mapping feeds colour and opacity; the unread texts go nowhere.
  struct Text {
    const char* parameter;
    const char* value;
  } texts[] = {
      {"smoke_color_channel_name", "smoke"}, {"smoke_color_mapping", "linear"}, {"smoke_opacity_mapping", "linear"},
      {"smoke_opacity_channel_name", ""},    {"fire_color_channel_name", "fire"}, {"fire_color_mapping", "log"},
      {"fire_opacity_mapping", "log"},       {"fire_color_gradient", "ramp"},
  };
  // The text "linear" is expected in two parameters, as is "log". Smoke has no text for the
  // opacity channel, which therefore comes out empty.
  for (const Text& t : texts) EXPECT_EQ(Str(node, t.parameter), t.value) << t.parameter;
  EXPECT_EQ(RendererMessageCount("Could not find"), 0);
}

TEST_F(TFDTranslatorTest, TagSettingsAndMotion) {
  // Pins the id to its number: if the hash changed, values already stored under this id would no
  // longer be found.
  EXPECT_EQ(ParamIdHash("volume_tfd.step_size"), 1359870946);
  BaseContainer defaults;
  GetTFDTagTranslatorUtil()->SetTagDefaults(&defaults);
  // The tag starts with a step of 10, whereas a container without a tag is exported with 0.1.
  EXPECT_DOUBLE_EQ(defaults.GetFloat(1359870946), 10.0);
  EXPECT_TRUE(defaults.GetBool(kTFDTagMotionId));
  EXPECT_DOUBLE_EQ(defaults.GetFloat(kTFDTagVelocityScaleId), 1.0);

  // With motion blur the tag's switch decides, and its velocity scale reaches the node.
  EnableMotionBlur();
  BaseObject* container = tfd_double::AddContainer(doc, "Container", Smoke());
  BaseContainer* tag = container->MakeTag(kOstrelObjectTagId)->GetDataInstance();
  tag->SetBool(kTFDTagMotionId, true);
  tag->SetFloat(kTFDTagVelocityScaleId, 0.5);
  OtNode* node = Translate(container)->GetNode();
  EXPECT_TRUE(OxNodeGetBool(node, "motion_blur"));
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "velocity_scale"), 0.5f);
  // The same tag is edited and the container translated again; the new translator must read the
  // changed switch.
  tag->SetBool(kTFDTagMotionId, false);
  EXPECT_FALSE(OxNodeGetBool(Translate(container)->GetNode(), "motion_blur"));
}

// The export turns "container_update" on and then stops at the empty library path. The cache path
// is therefore not written, although Smoke has one, and the shading part is not reached, so
// "shader_update" stays off.
TEST_F(TFDTranslatorTest, MissingPluginLibraryPathStopsTheContainerUpdate) {
  HostTestSetPluginModuleFile(kTurbulenceFdContainerId, PLUGINTYPE_OBJECT, "");
  OtNode* node = Translate(tfd_double::AddContainer(doc, "Container", Smoke()))->GetNode();
  EXPECT_EQ(RendererMessageCount("Could not find TFD plugin library"), 1);
  EXPECT_TRUE(OxNodeGetBool(node, "container_update"));
  EXPECT_EQ(Str(node, "lib_path"), "");
  EXPECT_EQ(Str(node, "cache_base_path"), "");
  EXPECT_FALSE(OxNodeGetBool(node, "shader_update"));
}

// The container keeps its filled record, but nothing can read it any more. The node is still made,
// with empty bounds, an identity transform, frame 0 and 24 fps instead of Smoke's 30.
TEST_F(TFDTranslatorTest, WithoutTheLibraryNeutralValues) {
  BaseObject* container = tfd_double::AddContainer(doc, "Container", Smoke());
  hosttest::RemoveLibrary(TFDLibrary::kLibraryId);
  OtNode* node = Translate(container)->GetNode();
  ASSERT_NE(node, nullptr);
  EXPECT_FLOAT_EQ(OxNodeGetVec(node, "bbox_max").y, 0.0f);
  EXPECT_FLOAT_EQ(OxNodeGetMatrix(node, "world_to_voxel")[0][0], 1.0f);
  EXPECT_EQ(OxNodeGetInt(node, "frame"), 0);
  EXPECT_EQ(Str(node, "cache_base_path"), "");
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "fps"), 24.0f);
  // No call for the settings reached the double, so the 24 fps above did not come from it.
  EXPECT_EQ(tfd_double::CallCounts().settings, 0);
}

// An entry may be called only if it lies wholly inside the table and is not null. The cases set
// the entry to null, end the table right before it, and end it 4 bytes further on, which with
// 8-byte pointers is in the middle of the entry.
TEST_F(TFDTranslatorTest, EntriesMustBeInsideTheTableAndSet) {
  struct Case {
    bool cut;
    std::size_t offset;
  } cases[] = {{false, offsetof(TFDLibraryTable, GetCacheFrame)},
               {true, offsetof(TFDLibraryTable, GetCacheFrame)},
               {true, offsetof(TFDLibraryTable, GetCacheFrame) + 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    // A fresh table for each case, so that the entry nulled or cut in the previous one is back.
    tfd_double::Install();
    if (c.cut)
      tfd_double::CutTableAt(c.offset);
    else
      tfd_double::NullEntry(c.offset);
    BaseObject* container = tfd_double::AddContainer(doc, "Container", Smoke());
    // Smoke's frame is 12, so 0 can only be the fallback; the call count below confirms that the
    // entry was not called.
    EXPECT_EQ(TFDLibrary::GetCacheFrame(container), 0);
    EXPECT_EQ(tfd_double::CallCounts().cacheFrame, 0);
    // The entries before it still answer.
    EXPECT_EQ(TFDLibrary::GetCacheBasePath(container).GetUtf8(), "/caches/smoke");
  }
}

// The container value 1186 chooses the shader: 1185 gives the density one and 0 the smoke one.
// Both read their emission from the "fire" channel and differ in name and density channel.
TEST_F(TFDTranslatorTest, DefaultShadersAreShared) {
  struct Case {
    Int32 channel;
    const char* name;
    const char* densityChannel;
  } cases[] = {{1185, "default_tfd_shader_density", "density"}, {0, "default_tfd_shader_smoke", "smoke"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BaseObject* first = tfd_double::AddContainer(doc, "A", Smoke());
    BaseObject* second = tfd_double::AddContainer(doc, "B", Smoke());
    first->GetDataInstance()->SetInt32(1186, c.channel);
    second->GetDataInstance()->SetInt32(1186, c.channel);
    OtNode* shader = Translate(first)->AssignDefaultShader();
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(OxNodeGetName(shader).str(), c.name);
    // A second container with the same choice must get the very same node, not another one of
    // equal name.
    EXPECT_EQ(Translate(second)->AssignDefaultShader(), shader);
    EXPECT_EQ(Str(shader, "density_channel"), c.densityChannel);
    EXPECT_EQ(Str(shader, "emission_mode"), "channel");
    EXPECT_EQ(Str(shader, "emission_channel"), "fire");
  }
}

TEST_F(TFDTranslatorTest, InteractiveUpdates) {
  BaseObject* container = tfd_double::AddContainer(doc, "Container", Smoke());
  TFDTranslator* translator = Translate(container);
  // Takes the first export as the baseline; the passes below count as changed only in relation to
  // it.
  translator->StoreDirtySnapshot();
  OtNode* node = translator->GetNode();

  // Nothing changed: neither switch, nothing re-sent.
  OxNodeSetStr(node, "cache_base_path", OtString("stale"));
  // The "stale" text written into the node beforehand is a marker: it survives only if the pass
  // leaves the container values alone.
  Update(translator);
  EXPECT_FALSE(OxNodeGetBool(node, "container_update"));
  EXPECT_FALSE(OxNodeGetBool(node, "shader_update"));
  EXPECT_EQ(Str(node, "cache_base_path"), "stale");

  // A new cache frame re-sends the container values and the shading.
  tfd_double::Data(container).cacheFrame = 13;
  // Only the record was edited and the host object was not marked dirty, so the translator has to
  // notice the new frame by itself. The real cache path replacing "stale" shows that all container
  // values are sent again, not just the frame.
  Update(translator);
  EXPECT_TRUE(OxNodeGetBool(node, "container_update"));
  EXPECT_EQ(OxNodeGetInt(node, "frame"), 13);
  EXPECT_EQ(Str(node, "cache_base_path"), "/caches/smoke");
  EXPECT_TRUE(OxNodeGetBool(node, "shader_update"));

  // Changed settings with a changed container re-send the shading only.
  tfd_double::Data(container).fps = 60.0;
  tfd_double::Data(container).texts.clear();
  container->GetDataInstance()->SetInt32(1186, 3);
  // The new rate and the cleared texts live in the double, so the container is marked dirty by
  // hand here. The cache frame is still 13, which is why "container_update" goes back to off.
  container->SetDirty(DIRTYFLAGS_DATA);
  Update(translator);
  EXPECT_FALSE(OxNodeGetBool(node, "container_update"));
  EXPECT_TRUE(OxNodeGetBool(node, "shader_update"));
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "fps"), 60.0f);
}

TEST_F(TFDTranslatorTest, ShaderSettingsComparison) {
  // An empty record is used, so the first check runs without any texts and with nothing edited
  // since the export.
  BaseObject* container = tfd_double::AddContainer(doc, "Container", tfd_double::ContainerData());
  TFDTranslator* translator = Translate(container);
  // Texts are compared as references, and every record refers to texts of its own: the
  // settings read again count as changed even with the same numbers and untouched texts.
  EXPECT_TRUE(translator->HasShaderSettingsChanged());
  tfd_double::Data(container).texts = {{4, ""}};
  EXPECT_TRUE(translator->HasShaderSettingsChanged());
  tfd_double::Data(container).texts.clear();
  tfd_double::Data(container).objectToWorldScale = 2.0;
  EXPECT_TRUE(translator->HasShaderSettingsChanged());

  // A NaN read twice still counts as a change.
  tfd_double::ContainerData nan;
  // NaN is unequal even to itself, so comparing the exported rate with the one read again can
  // never find them equal.
  nan.fps = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(Translate(tfd_double::AddContainer(doc, "NaN", nan))->HasShaderSettingsChanged());
}

}  // namespace

}  // namespace tfd_translator_test
