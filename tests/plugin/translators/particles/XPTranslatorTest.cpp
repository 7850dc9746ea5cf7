// X-Particles emitters: particles split between the emitter and its group translators, the
// "xp_*" channels chosen by the tag and the installed version, material sampling, the
// library's neutral answers, the volume and default shaders, dirty state and tag defaults.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "c4d_basematerial.h"
#include "c4d_customdata.h"
#include "c4d_render.h"
#include "c4d_videopost.h"
#include "host_testing_app.h"
#include "host_testing_materials.h"
#include "plugin/videopost/OstrelRenderer.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/translators/particles/XPGroupTranslator.h"
#include "plugin/translators/particles/XPLibrary.h"
#include "plugin/translators/particles/XPParticleLibrary.h"
#include "plugin/translators/particles/XPTagTranslatorUtil.h"
#include "plugin/translators/particles/XPTranslator.h"
#include "support/TranslatorFixture.h"
#include "support/XParticlesDouble.h"

namespace xp_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

constexpr Int32 kGroupIdParam = 12312344;
// Used when the id above is -1 or not set, so a group object can be found by either one.
constexpr Int32 kInheritedGroupIdParam = 34020;

// The components differ in sign, size or axis where a conversion matters, so a swapped, unscaled
// or unmirrored channel shows up in the result. The age depends on the id, which keeps particles
// apart.
xp_double::Particle MakeParticle(Int32 id, Int32 group, Float x) {
  xp_double::Particle p;
  p.id = id;
  p.group = group;
  p.position = Vector(x, 1.0, 2.0);
  p.velocity = Vector(0.0, 0.0, 4.0);
  p.radius = 3.0;
  p.color = Vector(0.2, 0.4, 0.6);
  p.age = 10.0 + id;
  p.spin = Vector(0.0, 0.0, 1.0);
  p.spinState = 1;
  p.uv = Vector(0.25, 0.25, 0.0);
  p.temperature = 300.0;
  return p;
}

class XPTranslatorTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    xp_double::Install("4.1.0");
    emitter = xp_double::AddObject(doc, kXpSystemId, "Emitter");
  }
  // Undoes the set-up in reverse. The translators go first, while the X-Particles double they were
  // built on is still installed.
  void TearDown() override {
    graph.Clear(true);
    xp_double::Uninstall();
    TranslatorTest::TearDown();
  }

  // Gives the object a tag filled with the defaults, in which only the radius and colour switches
  // are on. A test that expects another channel has to switch it on itself.
  BaseContainer* Tag(BaseObject* object) {
    BaseTag* tag = object->MakeTag(kOstrelObjectTagId);
    GetXPTagTranslatorUtil()->SetTagDefaults(tag->GetDataInstance());
    return tag->GetDataInstance();
  }
  // Writes the forced id; a test that wants the inherited one passes -1 and sets
  // kInheritedGroupIdParam.
  BaseObject* GroupObject(Int32 id, const char* name) {
    BaseObject* group = xp_double::AddObject(doc, kXpGroupId, name);
    group->GetDataInstance()->SetInt32(kGroupIdParam, id);
    return group;
  }
  void Assign(BaseObject* object, BaseMaterial* material) {
    static_cast<TextureTag*>(object->MakeTag(Ttexture))->SetMaterial(material);
  }
  // Init, node, motion keys and every key's export, as a render job runs them.
  template <typename T = XPTranslator>
  T* Run(T* translator) {
    translator->Init();
    graph.AddTranslator(translator);
    Export(translator);
    return translator;
  }
  // Kept apart from Run because exporting an emitter creates its group translators but does not
  // export them; tests pass those here themselves.
  void Export(XPTranslator* translator) {
    translator->EnsureNode();
    // At least one key is exported, even when the context counts none.
    const Int32 keys = std::max<Int32>(context.GetMotionKeyCount(), 1);
    translator->PrepareMotionKeys(keys);
    for (Int32 key = 0; key < keys; ++key) translator->Export(key);
  }
  // The translator is handed to the graph, which deletes it when cleared, so a test must not
  // delete it or use it after graph.Clear(true).
  XPTranslator* RunEmitter() { return Run(new XPTranslator(emitter, &context)); }

  // Covers all motion keys, one after the other; a missing node or array gives an empty list.
  static std::vector<float> Floats(OtNode* node, const char* name) {
    std::vector<float> out;
    const OtArray* array = node ? OxNodeGetArray(node, name) : nullptr;
    for (uint32_t i = 0; array && i < OxArrayGetNumElements(array) * OxArrayGetNumKeys(array); ++i)
      out.push_back(OxArrayGetFlt(array, i));
    return out;
  }
  // Reads the first key only, unlike Floats, so the list has exactly one entry per exported
  // particle.
  static std::vector<float> Xs(OtNode* node) {
    std::vector<float> out;
    const OtArray* array = node ? OxNodeGetArray(node, "points") : nullptr;
    for (uint32_t i = 0; array && i < OxArrayGetNumElements(array); ++i) out.push_back(OxArrayGetVec(array, i).x);
    return out;
  }
  static bool HasArray(OtNode* node, const char* name) { return node && OxNodeGetArray(node, name); }

  BaseObject* emitter = nullptr;
};

TEST_F(XPTranslatorTest, ParticlesOfGroupsWithObjectsGoToGroupTranslatorsTheRestStayWithTheEmitter) {
  // Group 1 has a group object (its id inherited), group 2 none.
  BaseObject* group1 = GroupObject(-1, "Group 1");
  group1->GetDataInstance()->SetInt32(kInheritedGroupIdParam, 1);
  xp_double::SetParticles(emitter, {MakeParticle(10, 0, 0.0), MakeParticle(11, 1, 1.0), MakeParticle(12, 2, 2.0),
                                    MakeParticle(13, 1, 3.0), MakeParticle(14, -1, 4.0)});
  XPTranslator* translator = RunEmitter();

  // The filter leaves out only groups that have a translator of their own. Particles of group 0,
  // of group -1 and of group 2, which has no object, stay with the emitter, which gives x = 0, 2
  // and 4.
  EXPECT_EQ(translator->GetGroupFilter(), XPTranslator::kUngroupedParticles);
  EXPECT_EQ(Xs(translator->GetNode()), (std::vector<float>{0.0f, 2.0f, 4.0f}));
  ASSERT_EQ(translator->GetGroupTranslators().size(), 1u);
  XPGroupTranslator* group = translator->GetGroupTranslators()[0];
  EXPECT_EQ(group->GetElement(), group1);
  EXPECT_EQ(group->GetParent(), translator);
  EXPECT_EQ(group->GetGroupFilter(), 1);
  EXPECT_FALSE(group->IsElementMapped());
  EXPECT_TRUE(group->IsA("XPTranslator"));
  EXPECT_EQ(group->GetClassName(), "XPGroupTranslator");
  // The group's node is filled only by its own export; particles 11 and 13 are then found at x = 1
  // and 3.
  Export(group);
  EXPECT_EQ(Xs(group->GetNode()), (std::vector<float>{1.0f, 3.0f}));
  // The group without an object is named once.
  EXPECT_EQ(RendererMessageCount("X-Particles group 2 has no group object"), 1);

  // A group object met in the scene by itself renders nothing.
  XPGroupTranslator alone(group1, &context);
  EXPECT_FALSE(alone.IsEnabled());
}

// A loaded document's group objects carry no forced id (the scene hook removes it on load and
// writes it only while a copy renders): their own id names the group.
TEST_F(XPTranslatorTest, AGroupWithoutAForcedIdIsFoundByItsOwnId) {
  BaseObject* group2 = xp_double::AddObject(doc, kXpGroupId, "Group 2");
  group2->GetDataInstance()->SetInt32(kInheritedGroupIdParam, 2);
  xp_double::SetParticles(emitter, {MakeParticle(1, 0, 0.0), MakeParticle(2, 2, 1.0)});
  XPTranslator* translator = RunEmitter();
  ASSERT_EQ(translator->GetGroupTranslators().size(), 1u);
  EXPECT_EQ(translator->GetGroupTranslators()[0]->GetElement(), group2);
  EXPECT_EQ(Xs(translator->GetNode()), (std::vector<float>{0.0f}));
}

// A group object alone splits nothing. Both particles are in group 0, so no group translator is
// made and the filter stays at all particles.
TEST_F(XPTranslatorTest, WithoutGroupsTheEmitterRendersEveryParticle) {
  GroupObject(1, "Unused group");
  xp_double::SetParticles(emitter, {MakeParticle(1, 0, 0.0), MakeParticle(2, 0, 1.0)});
  XPTranslator* translator = RunEmitter();
  EXPECT_EQ(translator->GetGroupFilter(), XPTranslator::kAllParticles);
  EXPECT_TRUE(translator->GetGroupTranslators().empty());
  EXPECT_EQ(Xs(translator->GetNode()).size(), 2u);
}

TEST_F(XPTranslatorTest, ChannelValuesFollowTheirConversions) {
  context.SetUnitScale(0.5);
  BaseContainer* tag = Tag(emitter);
  for (Int32 id : {934278106, 826294097, 888148770, 888148356, 755883836}) tag->SetBool(id, true);  // velocity, spin, uv, id, age
  xp_double::SetParticles(emitter, {MakeParticle(7, 0, 2.0)});
  OtNode* node = RunEmitter()->GetNode();
  ASSERT_NE(node, nullptr);

  // The position (2, 1, 2) is scaled by 0.5 and mirrored in z, which gives (1, 0.5, -1). The
  // velocity takes the same path, so its z goes from 4 to -2, and the radius is only scaled, from
  // 3 to 1.5.
  const OtVector point = OxArrayGetVec(OxNodeGetArray(node, "points"), 0);
  EXPECT_EQ((std::vector<float>{point.x, point.y, point.z}), (std::vector<float>{1.0f, 0.5f, -1.0f}));
  EXPECT_EQ(Floats(node, "radius"), (std::vector<float>{1.5f}));
  EXPECT_EQ(OxArrayGetVec(OxNodeGetArray(node, "xp_velocity"), 0).z, -2.0f);
  EXPECT_EQ(OxArrayGetVec(OxNodeGetArray(node, "xp_spin"), 0).z, 1.0f);  // neither mirrored nor scaled
  const OtVector2 uv = OxArrayGetVec2(OxNodeGetArray(node, "xp_uv"), 0);
  EXPECT_EQ(uv.x, 0.25f);
  // The second texture coordinate is flipped: 1 - 0.25 = 0.75.
  EXPECT_EQ(uv.y, 0.75f);
  EXPECT_EQ(OxArrayGetInt(OxNodeGetArray(node, "xp_id"), 0), 7);
  // The age is normalised to its own range by default: one particle gives 0.
  EXPECT_TRUE(HasArray(node, "xp_age"));
  EXPECT_EQ(OxArrayGetRGB(OxNodeGetArray(node, "xp_color"), 0).g,
            static_cast<float>(context.GetColorManager().ConvertVector(Vector(0.2, 0.4, 0.6), 0, true).y));

  // The radius switch off: 100 host units.
  tag->SetBool(XPTagTranslatorUtil::kSwitchIds[XPTranslator::kExportRadius], false);
  // The fixed radius goes through the unit scale too: 100 * 0.5 = 50.
  EXPECT_EQ(Floats(RunEmitter()->GetNode(), "radius"), (std::vector<float>{50.0f}));
}

// The major version decides: "4.1.0" and "3" pass, "2.5.1" does not, and an empty text counts as
// 0. The older channels must be there in every case.
TEST_F(XPTranslatorTest, NewerChannelsNeedAMajorVersionAbove2) {
  struct Case {
    const char* version;
    bool newer;
  };
  for (const Case& c : {Case{"4.1.0", true}, Case{"3", true}, Case{"2.5.1", false}, Case{"", false}}) {
    xp_double::Install(c.version);
    // Each case gets an emitter of its own, so no tag or particles of the previous version are
    // carried over.
    emitter = xp_double::AddObject(doc, kXpSystemId, c.version);
    BaseContainer* tag = Tag(emitter);
    // With every switch on, a channel that is missing below can only be held back by the version
    // or the material.
    for (Int32 id : XPTagTranslatorUtil::kSwitchIds) tag->SetBool(id, true);
    xp_double::SetParticles(emitter, {MakeParticle(1, 0, 0.0)});
    OtNode* node = RunEmitter()->GetNode();
    for (const char* name : {"xp_velocity", "xp_age", "xp_life", "xp_color", "xp_mass", "xp_speed", "xp_id",
                             "xp_density", "xp_spin", "xp_distance"})
      EXPECT_TRUE(HasArray(node, name)) << c.version << " " << name;
    for (const char* name : {"xp_temperature", "xp_fuel", "xp_fire", "xp_smoke", "xp_uv"})
      EXPECT_EQ(HasArray(node, name), c.newer) << c.version << " " << name;
    // The switch for it is on as well, but the emitter has no material to sample.
    EXPECT_FALSE(HasArray(node, "xp_transparency")) << "only with an X-Particles material";
  }
}

TEST_F(XPTranslatorTest, VersionTextsAndTheLegacyColourRule) {
  struct Case {
    const char* text;
    Int32 major, minor, build;
    bool legacy;
  };
  // Missing parts and parts that are no number read as 0, and the parts after them still count:
  // "5.x.1" gives 5, 0, 1. The legacy rule ends at 4.0.642 and compares the major number first, so
  // 3.9.9999 is legacy despite its larger build number.
  const Case cases[] = {
      {"4.0.641", 4, 0, 641, true}, {"4.0.642", 4, 0, 642, false}, {"4.1", 4, 1, 0, false},
      {"3.9.9999", 3, 9, 9999, true}, {"", 0, 0, 0, true},           {"5.x.1", 5, 0, 1, false},
  };
  for (const Case& c : cases) {
    const XPVersion v = XPLibrary::ParseVersion(String(c.text));
    EXPECT_EQ((std::vector<Int32>{v.major, v.minor, v.build}), (std::vector<Int32>{c.major, c.minor, c.build})) << c.text;
    EXPECT_EQ(XPLibrary::IsLegacyColorVersion(v), c.legacy) << c.text;
    EXPECT_EQ(XPLibrary::MajorVersionOf(String(c.text)), c.major) << c.text;
  }
}

TEST_F(XPTranslatorTest, SampledColoursOfOldVersionsAreConvertedInTheInteractiveRenderOnly) {
  // A document colour profile the renderer converts from.
  if (!FindPlugin(kRendererVideoPostId, PLUGINTYPE_VIDEOPOST))
    HostTestRegisterForProcess([] { return OstrelRenderer::Register(); });
  // Can only be allocated once the renderer's video post plugin is registered, which the step
  // before takes care of.
  BaseVideoPost* rendererPost = BaseVideoPost::Alloc(kRendererVideoPostId);
  doc->GetActiveRenderData()->InsertVideoPostLast(rendererPost);
  doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetInt32(DOCUMENT_LINEARWORKFLOW, 0);
  OstrelColorManager& colors = context.GetColorManager();
  // The colour manager takes its settings from the video post, then drops what it had worked out,
  // then starts its transforms; only after that does the conversion mode reflect the document set
  // up above.
  colors.SetRenderSettings(rendererPost);
  colors.Invalidate();
  colors.BeginTransforms();
  ASSERT_EQ(colors.GetProfileConversionMode(), 2);
  const Vector sampled = MakeParticle(1, 0, 0.0).color * xp_double::kSampledColorFactor;
  const float converted = static_cast<float>(colors.ConvertVector(sampled, 2, true).z);
  // Guards the cases below: if conversion left the blue component almost unchanged, a converted
  // and an unconverted colour could not be told apart.
  ASSERT_GT(std::abs(converted - static_cast<float>(sampled.z)), 1e-3f);

  struct Case {
    const char* version;
    Int32 renderKind;
    bool converted;
  };
  // Conversion needs both conditions. The second row changes only the version and the third only
  // the kind of render, and either change is enough to leave the sampled colour as it is.
  const Case cases[] = {
      {"4.0.641", RenderContext::kIpr, true},
      {"4.0.642", RenderContext::kIpr, false},
      {"4.0.641", 1, false},
  };
  for (const Case& c : cases) {
    xp_double::Install(c.version);
    context.SetRenderKind(c.renderKind);
    emitter = xp_double::AddObject(doc, kXpSystemId, c.version);
    // The material is what makes the export sample colours instead of taking the particle's own.
    Assign(emitter, xp_double::AddMaterial(doc, "XP material"));
    xp_double::SetParticles(emitter, {MakeParticle(1, 0, 0.0)});
    const OtRGB stored = OxArrayGetRGB(OxNodeGetArray(RunEmitter()->GetNode(), "xp_color"), 0);
    EXPECT_FLOAT_EQ(stored.b, c.converted ? converted : static_cast<float>(sampled.z)) << c.version << " " << c.renderKind;
  }
  // Without a material the particle's own colour is always converted.
  emitter = xp_double::AddObject(doc, kXpSystemId, "Plain");
  xp_double::SetParticles(emitter, {MakeParticle(1, 0, 0.0)});
  const OtRGB plain = OxArrayGetRGB(OxNodeGetArray(RunEmitter()->GetNode(), "xp_color"), 0);
  EXPECT_FLOAT_EQ(plain.b, static_cast<float>(colors.ConvertVector(MakeParticle(1, 0, 0.0).color, 2, true).z));
  // The translators go while the transforms are still active, and the manager is then detached
  // from this test's video post.
  graph.Clear(true);
  colors.EndTransforms();
  colors.SetRenderSettings(nullptr);
}

TEST_F(XPTranslatorTest, AnXParticlesMaterialGivesRadiusColourAndTransparency) {
  context.SetUnitScale(2.0);
  BaseMaterial* material = xp_double::AddMaterial(doc, "XP material");
  Assign(emitter, material);
  xp_double::SetParticles(emitter, {MakeParticle(1, 0, 0.0)});
  XPTranslator* translator = RunEmitter();
  OtNode* node = translator->GetNode();

  EXPECT_EQ(translator->GetXPMaterial(), material);
  // The particle's radius 3 is doubled by the material's sampling and again by the unit scale,
  // which gives 12.
  EXPECT_EQ(Floats(node, "radius"), (std::vector<float>{3.0f * 2.0f * 2.0f}));
  // The sampled colour is stored as it comes (no conversion outside the legacy rule).
  EXPECT_FLOAT_EQ(OxArrayGetRGB(OxNodeGetArray(node, "xp_color"), 0).b, 0.3f);
  // Transparency from the particle's own radius.
  EXPECT_EQ(Floats(node, "xp_transparency"), (std::vector<float>{0.75f}));
  // The material was prepared once for the export and released after it; the sampling got the
  // translator's own context and a video post it made, owned until it goes.
  EXPECT_EQ(xp_double::MaterialInitRenders(), 1);
  EXPECT_EQ(material->GetPreparedCount(), 0);
  EXPECT_NE(xp_double::LastSampleContext(), nullptr);
  ASSERT_NE(translator->GetVideoPost(), nullptr);
  EXPECT_EQ(xp_double::LastSampleVideoPost(), translator->GetVideoPost());
  // Counted while the translator still lives; clearing the graph destroys it, and exactly one
  // context must go with it.
  const int contexts = host_testing::LiveRenderSampleContexts();
  graph.Clear(true);
  EXPECT_EQ(host_testing::LiveRenderSampleContexts(), contexts - 1);

  // A video post of the document is used, not copied; a render call's context is preferred.
  BaseVideoPost* documentPost = BaseVideoPost::Alloc(kXpVideoPostId);
  // Has to be in the document before the next run, since the translator looks for an existing
  // video post before it makes its own.
  doc->GetActiveRenderData()->InsertVideoPostLast(documentPost);
  VolumeData* callContext = VolumeData::Alloc();
  VideoPostStruct call;
  call.vd = callContext;
  context.SetRenderCall(&call);
  translator = RunEmitter();
  EXPECT_EQ(translator->GetVideoPost(), documentPost);
  EXPECT_EQ(xp_double::LastSampleContext(), callContext);
  // The order matters: first the translator that was given the call's context goes, then the
  // render context forgets the call, which lives on this function's stack, and only then is the
  // volume data freed. The test allocated that data, so the test frees it.
  graph.Clear(true);
  context.SetRenderCall(nullptr);
  VolumeData::Free(callContext);
}

TEST_F(XPTranslatorTest, GroupsTakeTheEmittersMaterialWhenTheyHaveNone) {
  BaseObject* group = GroupObject(1, "Group 1");
  BaseMaterial* material = xp_double::AddMaterial(doc, "XP material");
  Assign(emitter, material);
  xp_double::SetParticles(emitter, {MakeParticle(1, 1, 0.0), MakeParticle(2, 0, 0.0)});
  XPTranslator* translator = RunEmitter();
  ASSERT_EQ(translator->GetGroupTranslators().size(), 1u);
  XPGroupTranslator* groupTranslator = translator->GetGroupTranslators()[0];
  // Called directly because RunEmitter does not export the group. Each call searches again, so the
  // material assigned to the group further down replaces the one taken from the emitter.
  groupTranslator->FindXPMaterials();
  EXPECT_EQ(groupTranslator->GetXPMaterial(), material);

  BaseMaterial* own = xp_double::AddMaterial(doc, "Group material");
  Assign(group, own);
  groupTranslator->FindXPMaterials();
  EXPECT_EQ(groupTranslator->GetXPMaterial(), own);
}

TEST_F(XPTranslatorTest, TheLibraryAnswersNeutralValuesForWhatItLacks) {
  xp_double::Particle p = MakeParticle(5, 2, 1.0);
  p.matrix = MatrixScale(Vector(2.0));
  xp_double::SetParticles(emitter, {p});
  // One row per way the function table can be damaged. A row whose walks is false ends before the
  // id and matrix checks, so its last two values are not compared.
  struct Case {
    const char* what;
    void (*change)();
    Int32 count;
    bool walks;
    Int32 id;
    Float matrixScale;
  };
  // The count entry ends at byte 400: a table cut there still gives the count but no first
  // particle, and one byte less loses the count as well. A null entry affects only its own answer:
  // the id becomes 0, and the matrix becomes the identity with scale 1 instead of the particle's
  // 2.
  const Case cases[] = {
      {"whole table", [] {}, 1, true, 5, 2.0},
      {"id entry null", [] { xp_double::NullParticleEntry(144); }, 1, true, 0, 2.0},
      {"cut after the count", [] { xp_double::CutParticleTableAt(400); }, 1, false, 0, 1.0},
      {"cut inside the count", [] { xp_double::CutParticleTableAt(399); }, 0, false, 0, 1.0},
      {"matrix entry null", [] { xp_double::NullParticleEntry(440); }, 1, true, 5, 1.0},
      {"no library", [] { hosttest::RemoveLibrary(kXParticlesLibraryId); }, 0, false, 0, 1.0},
  };
  for (const Case& c : cases) {
    // Installing again replaces the table that the previous row damaged, and the particles are set
    // anew for it.
    xp_double::Install("4.1.0");
    xp_double::SetParticles(emitter, {p});
    c.change();
    // Created after the change, so it meets the table as this row left it.
    const XPParticleLibrary library;
    EXPECT_EQ(library.GetParticleCount(emitter), c.count) << c.what;
    XPParticle* first = library.GetFirstParticle(emitter);
    EXPECT_EQ(first != nullptr, c.walks) << c.what;
    if (!first) continue;
    EXPECT_EQ(library.GetId(first), c.id) << c.what;
    EXPECT_EQ(library.GetMatrix(first).v1.x, c.matrixScale) << c.what;
    EXPECT_EQ(library.GetNextParticle(first), nullptr) << c.what;
  }
}

// The particle and its group object exist before the library goes, so the empty result comes from
// the missing library and not from an empty scene. With no particles to look at, no group
// translator is made either.
TEST_F(XPTranslatorTest, WithoutXParticlesTheEmitterWritesNoParticles) {
  xp_double::SetParticles(emitter, {MakeParticle(1, 1, 0.0)});
  GroupObject(1, "Group");
  xp_double::Uninstall();
  XPTranslator* translator = RunEmitter();
  EXPECT_EQ(translator->GetParticleCount(), 0u);
  EXPECT_TRUE(translator->GetGroupTranslators().empty());
  EXPECT_TRUE(Floats(translator->GetNode(), "radius").empty());
}

// With motion blur on in the render, an emitter blurs as its settings' switch says; settings
// that lack the switch (an emitter's own, without a tag) ask for none, as for the other
// particle systems.
TEST_F(XPTranslatorTest, TheSettingsSwitchDecidesTheMotionBlur) {
  // Turns blur on for the whole render, so a result of false can only come from the emitter's own
  // settings.
  EnableMotionBlur();
  struct Case {
    const char* name;
    bool tagged;
    std::optional<bool> stored;
    bool blurred;
  };
  const Case cases[] = {{"switch on", true, true, true},
                        {"switch off", true, false, false},
                        {"no switch", true, std::nullopt, false},
                        {"no tag", false, std::nullopt, false}};
  for (const Case& c : cases) {
    BaseObject* object = xp_double::AddObject(doc, kXpSystemId, c.name);
    if (c.tagged) {
      BaseContainer* settings = Tag(object);
      // Removed first, so the row without a stored value tests a missing switch whatever the tag
      // defaults hold.
      settings->RemoveData(1523402080);
      if (c.stored) settings->SetBool(1523402080, *c.stored);
    }
    XPTranslator* translator = new XPTranslator(object, &context);
    graph.AddTranslator(translator);
    EXPECT_EQ(translator->IsMotionBlurred(), c.blurred) << c.name;
  }
}

TEST_F(XPTranslatorTest, MotionKeysMatchParticlesById) {
  EnableMotionBlur();
  Tag(emitter);
  xp_double::SetParticles(emitter, {MakeParticle(1, 0, 1.0), MakeParticle(2, 0, 2.0)});
  XPTranslator* translator = new XPTranslator(emitter, &context);
  translator->Init();
  graph.AddTranslator(translator);
  translator->EnsureNode();
  translator->PrepareMotionKeys(2);
  translator->Export(0);
  // At the second key X-Particles lists them the other way round, moved by 10.
  xp_double::SetParticles(emitter, {MakeParticle(2, 0, 12.0), MakeParticle(1, 0, 11.0)});
  translator->Export(1);
  const OtArray* points = OxNodeGetArray(translator->GetNode(), "points");
  ASSERT_NE(points, nullptr);
  ASSERT_EQ(OxArrayGetNumKeys(points), 2u);
  // With two particles per key, the second key starts at index 2. Particle 1 must be there with 11
  // and particle 2 behind it with 12; filling the slots in list order would swap them and make the
  // particles cross during the shutter.
  EXPECT_EQ(OxArrayGetVec(points, 2).x, 11.0f);
  EXPECT_EQ(OxArrayGetVec(points, 3).x, 12.0f);
}

// No tag or step size is set: the material alone turns the emitter into a volume, and the step
// size 0.1 is supplied by the translator. The shader is the same shared one that other particle
// volumes use.
TEST_F(XPTranslatorTest, AGaseousMaterialMakesTheEmitterAVolume) {
  BaseMaterial* gaseous = BaseMaterial::Alloc(kXpGaseousMaterialId);
  doc->InsertMaterial(gaseous);
  Assign(emitter, gaseous);
  xp_double::SetParticles(emitter, {MakeParticle(1, 0, 0.0)});
  XPTranslator* translator = RunEmitter();
  EXPECT_TRUE(translator->IsVolume());
  EXPECT_EQ(translator->GetGaseousMaterial(), gaseous);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(translator->GetNode(), "step_size"), 0.1f);
  OtNode* shader = translator->AssignDefaultShader();
  EXPECT_EQ(std::string(OxNodeGetName(shader).c_str()), "default_volume_shader");
}

// The shader finds the colours by name, so the attribute must match the "xp_color" array that the
// export writes. The second emitter gets the same node, and an edit to it shows on every emitter
// without a material.
TEST_F(XPTranslatorTest, SurfacesShareTheDefaultShaderReadingTheColourChannel) {
  XPTranslator* first = new XPTranslator(emitter, &context);
  graph.AddTranslator(first);
  OtNode* shader = first->AssignDefaultShader();
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(std::string(OxNodeGetName(shader).c_str()), "default_xparticles");
  const OtNode* color = OxNodeGetLink(shader, "base_color");
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(std::string(OxNodeGetStr(color, "attribute").c_str()), "xp_color");
  BaseObject* second = xp_double::AddObject(doc, kXpSystemId, "Second");
  XPTranslator* other = new XPTranslator(second, &context);
  graph.AddTranslator(other);
  EXPECT_EQ(other->AssignDefaultShader(), shader);
}

TEST_F(XPTranslatorTest, EditingTheXParticlesMaterialReexportsTheParticles) {
  BaseMaterial* material = xp_double::AddMaterial(doc, "XP material");
  Assign(emitter, material);
  xp_double::SetParticles(emitter, {MakeParticle(1, 0, 0.0)});
  XPTranslator* translator = RunEmitter();
  translator->ReadDirtyChecksums();
  translator->StoreDirtySnapshot();
  // A fresh read directly after the snapshot has to compare as unchanged; only then does the flag
  // further down show that the material's edit was noticed.
  translator->ReadDirtyChecksums();
  translator->ComputeDirtyFlags();
  EXPECT_EQ(translator->GetDirtyFlags() & kDirtyCache, 0);
  material->SetDirty(DIRTYFLAGS_DATA);
  translator->ReadDirtyChecksums();
  translator->ComputeDirtyFlags();
  EXPECT_NE(translator->GetDirtyFlags() & kDirtyCache, 0);
}

TEST_F(XPTranslatorTest, EnabledAndGeneratedStates) {
  xp_double::SetParticles(emitter, {MakeParticle(1, 0, 0.0)});
  // Lives on the stack and is never added to the graph. Both states are read from the emitter at
  // each call, so the changes below take effect without a new Init.
  XPTranslator translator(emitter, &context);
  EXPECT_TRUE(translator.IsEnabled());
  EXPECT_TRUE(translator.IsGenerated());
  // An emitter that emits from listed objects renders nothing itself.
  InExcludeData list;
  list.InsertObject(Add(Onull, "Source"), 0);
  emitter->GetDataInstance()->SetData(10510, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));
  EXPECT_FALSE(translator.IsEnabled());
  // The flag in this tag's data turns off the generated state alone; the emitter's parameters are
  // not involved.
  emitter->MakeTag(kXpNotGeneratedTagId)->GetDataInstance()->SetBool(10001, true);
  EXPECT_FALSE(translator.IsGenerated());
}

TEST_F(XPTranslatorTest, TagDefaults) {
  BaseContainer settings;
  XPTagTranslatorUtil* util = GetXPTagTranslatorUtil();
  util->SetTagDefaults(&settings);
  for (Int32 i = 0; i < XPTranslator::kSwitchCount; ++i) {
    const Int32 id = XPTagTranslatorUtil::kSwitchIds[i];
    const bool on = i == XPTranslator::kExportRadius || i == XPTranslator::kExportColor;
    EXPECT_EQ(settings.GetBool(id), on) << i;
    // Every switch is stored explicitly, also those that are off, except the distance switch. That
    // one reads as false only because it is absent, and the pointer test tells the two apart.
    EXPECT_EQ(settings.GetDataPointer(id) != nullptr, i != XPTranslator::kExportDistance) << i;
  }
  EXPECT_EQ(settings.GetInt32(1398140240), 1);  // velocity: report
  EXPECT_EQ(settings.GetInt32(377359520), 2);   // smoke: normalise
  EXPECT_TRUE(settings.GetBool(1055988435));
  EXPECT_EQ(settings.GetDataPointer(1544413730), nullptr);
  // The object's defaults come after the tag's and fill in what those leave out: this value is
  // absent before the call and 1.0 after it.
  util->InitObjectDefaults(&settings, emitter);
  EXPECT_EQ(settings.GetFloat(1544413730), 1.0);
  EXPECT_EQ(settings.GetInt32(2139352407), 1);
}

}  // namespace

}  // namespace xp_translator_test
