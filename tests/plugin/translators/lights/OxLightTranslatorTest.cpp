// The renderer light translator: entries and shapes per light type, the frames of sky domes
// and photometric lights, portals, colour correction, mesh lights and the interactive
// render's flushes.
#include <cmath>
#include <string>

#include "support/RendererElements.h"
#include "support/ShaderLinkedColour.h"
#include "support/TranslatorFixture.h"
#include "c4d_customdata.h"
#include "ox_testing.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/translators/lights/OxLightTranslator.h"

namespace ox_light_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

Int32 Id(const char* name) { return ParamIdHash(name); }

class OxLightTranslatorTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    renderer_elements::RegisterRendererElements();
    // At scale 1.0 host lengths reach the renderer unchanged. Tests that look at unit conversion
    // or at the glow of a mesh set 0.01 themselves.
    context.SetUnitScale(1.0);
  }
  // The type is stored under id 101 as the hash of its name. A name that belongs to no light, like
  // "not_a_light" below, is accepted here and leads to an empty entry later.
  BaseObject* AddLight(const char* type, const char* name = "Light") {
    BaseObject* light = Add(kOstrelLightObjectId, name);
    light->GetDataInstance()->SetInt32(101, Id(type));
    return light;
  }
  // The node can be null for an unknown type; the export is left out then and the translator is
  // returned all the same.
  OxLightTranslator* Translate(BaseObject* light) {
    auto* translator = new OxLightTranslator(light, &context);
    graph.AddTranslator(translator);
    translator->Init();
    translator->EnsureNode();
    if (translator->GetNode()) {
      translator->PrepareMotionKeys(1);
      translator->Export(0);
    }
    return translator;
  }
  // One interactive pass: the dirty test, then a re-export with what it found.
  static Int32 Update(OxLightTranslator* translator) {
    // Marks the flags as not yet computed, so IsDirty() compares the light with its last snapshot
    // instead of repeating an earlier answer.
    translator->SetDirtyFlags(kDirtyNotComputed);
    translator->IsDirty();
    // Read before the update steps, so the caller gets what the dirty test found and not what the
    // flags are after the export.
    const Int32 flags = translator->GetDirtyFlags();
    translator->AddUpdateFlags(0);
    translator->AddUpdateFlags(flags);
    translator->Export(0);
    translator->OnUpdated();
    // Stored last, so the state just exported becomes the baseline. A second pass without an edit
    // must then return 0.
    translator->StoreDirtySnapshot();
    return flags;
  }
  static OtVector Vec(OtNode* node, const char* name) { return OxNodeGetVec(node, name); }
  static std::string EntryOf(OtNode* node) { return OxNodeEntryGetName(OxNodeGetNodeEntry(node)).str(); }
  // The recorded flushes can include other universes, so they are filtered by this test's own. The
  // flags must match exactly; a flush that combines several is not counted.
  int Flushes(int flags) const {
    int count = 0;
    for (const OxTestingCacheFlush& flush : OxTestingCacheFlushes())
      if (flush.universe == universe && flush.flags == flags) ++count;
    return count;
  }
};

// A light portal has no entry of its own and becomes a quad light, and an unknown type gives no
// node. The spot, distant and disk lights must all face along -Z.
TEST_F(OxLightTranslatorTest, LightTypesChooseTheEntryAndShape) {
  struct Case {
    const char* type;
    const char* entry;
    const char* vectorParam;
    OtVector vector;
  } cases[] = {
      {"point_light", "point_light", "position", {0, 0, 0}},
      {"spot_light", "spot_light", "look_at", {0, 0, -1}},
      {"distant_light", "distant_light", "direction", {0, 0, -1}},
      {"disk_light", "disk_light", "direction", {0, 0, -1}},
      {"cylinder_light", "cylinder_light", "top", {0, 1, 0}},
      {"skydome_light", "skydome_light", nullptr, {}},
      {"photometric_light", "photometric_light", nullptr, {}},
      {"light_portal", "quad_light", nullptr, {}},
      {"not_a_light", "", nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    BaseObject* light = AddLight(c.type);
    // Given to every type but meant for the cylinder: a height of 2 at scale 1.0 puts its top at y
    // = 1.
    light->GetDataInstance()->SetFloat(Id("cylinder_light.height"), 2.0);
    OxLightTranslator* translator = Translate(light);
    EXPECT_EQ(std::string(translator->GetNodeEntryName()), c.entry);
    ASSERT_EQ(translator->GetNode() != nullptr, *c.entry != 0);
    EXPECT_TRUE(translator->IsA("AbstractLightTranslator"));
    // Rows without a vector parameter end here. This also covers the unknown type, whose node is
    // null and must not be read.
    if (!c.vectorParam) continue;
    const OtVector v = Vec(translator->GetNode(), c.vectorParam);
    EXPECT_FLOAT_EQ(v.x, c.vector.x);
    EXPECT_FLOAT_EQ(v.y, c.vector.y);
    EXPECT_FLOAT_EQ(v.z, c.vector.z);
  }
}

TEST_F(OxLightTranslatorTest, SizesFollowSettingsUnitsAndScale) {
  BaseObject* quad = AddLight("quad_light");
  quad->GetDataInstance()->SetFloat(Id("quad_light.width"), 2.0);
  quad->GetDataInstance()->SetFloat(Id("quad_light.height"), 1.0);
  OtArray* vertices = OxNodeGetArray(Translate(quad)->GetNode(), "vertices");
  ASSERT_NE(vertices, nullptr);
  ASSERT_EQ(OxArrayGetNumElements(vertices), 4u);
  // Width 2 and height 1 around the centre give ±1 and ±0.5. The corners start at (-x, -y) and go
  // up the left side first, and the test holds the export to this order.
  const float corners[4][2] = {{-1, -0.5f}, {-1, 0.5f}, {1, 0.5f}, {1, -0.5f}};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(OxArrayGetVec(vertices, i).x, corners[i][0]) << i;
    EXPECT_FLOAT_EQ(OxArrayGetVec(vertices, i).y, corners[i][1]) << i;
  }

  // Radius 1, the object scaled by 2 in X and 4 in Y: the mean of the two in-plane scales.
  BaseObject* disk = AddLight("disk_light");
  disk->GetDataInstance()->SetFloat(Id("disk_light.custom_radius"), 1.0);
  disk->SetMg(Matrix(Vector(), Vector(2, 0, 0), Vector(0, 4, 0), Vector(0, 0, 1)));
  EXPECT_FLOAT_EQ(OxNodeGetFlt(Translate(disk)->GetNode(), "radius"), 3.0f);

  context.SetUnitScale(0.01);
  BaseObject* cylinder = AddLight("cylinder_light");
  cylinder->GetDataInstance()->SetFloat(Id("cylinder_light.height"), 200.0);
  cylinder->GetDataInstance()->SetFloat(Id("cylinder_light.custom_radius"), 50.0);
  // The Y scale of 5 must not stretch the height: 200 x 0.01 = 2 still gives ±1. The radius takes
  // the mean of the X and Z scales: 50 x 0.01 x (1 + 3) / 2 = 1.
  cylinder->SetMg(Matrix(Vector(), Vector(1, 0, 0), Vector(0, 5, 0), Vector(0, 0, 3)));
  OtNode* node = Translate(cylinder)->GetNode();
  EXPECT_FLOAT_EQ(Vec(node, "bottom").y, -1.0f);
  EXPECT_FLOAT_EQ(Vec(node, "top").y, 1.0f);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "radius"), 1.0f);
}

TEST_F(OxLightTranslatorTest, AnglesAreRadiansInTheLightAndDegreesInTheScene) {
  constexpr double kDegree = 0.017453292519943295;
  // A new light holds the renderer's default angles converted to radians.
  BaseObject* fresh = AddLight("spot_light");
  // Checked in the container before translating, so a wrong default is told apart from a wrong
  // conversion on export. 65 degrees are about 1.134 radians.
  EXPECT_NEAR(fresh->GetDataInstance()->GetFloat(Id("spot_light.cone_angle")), 65 * kDegree, 1e-9);
  EXPECT_NEAR(OxNodeGetFlt(Translate(fresh)->GetNode(), "cone_angle"), 65.0f, 1e-4f);

  // The first row is a plain radian value, 0.698 x 180 / π = 39.9925. The others start from
  // degrees and must come back as the same number.
  const struct {
    const char* type;
    const char* parameter;
    Float radians;
    float degrees;
  } cases[] = {
      {"spot_light", "cone_angle", 0.698, 39.9925f},
      {"spot_light", "penumbra_angle", 10 * kDegree, 10.0f},
      {"distant_light", "angle", 0.5 * kDegree, 0.5f},
  };
  for (const auto& c : cases) {
    BaseObject* light = AddLight(c.type, c.parameter);
    light->GetDataInstance()->SetFloat(Id((std::string(c.type) + "." + c.parameter).c_str()), c.radians);
    EXPECT_NEAR(OxNodeGetFlt(Translate(light)->GetNode(), c.parameter), c.degrees, 1e-3f) << c.type << " " << c.parameter;
  }
}

// A portal takes its size from its own settings, 4 wide and thus 2 at the right-hand corners.
// Intensity, temperature and group are set on purpose and must not reach the node, which keeps
// intensity 1 and a white colour.
TEST_F(OxLightTranslatorTest, PortalShapesTheSkyWithoutLightSettings) {
  BaseObject* portal = AddLight("light_portal");
  BaseContainer* data = portal->GetDataInstance();
  data->SetFloat(Id("light_portal.width"), 4.0);
  data->SetFloat(Id("light_portal.height"), 2.0);
  // Set under the quad's name, because that is the entry a portal is exported as and the place
  // from which a value could leak in.
  data->SetFloat(Id("quad_light.intensity"), 7.0);
  data->SetBool(LIGHT_USE_TEMPERATURE, true);
  data->SetFloat(LIGHT_TEMPERATURE, 2000.0);
  data->SetString(LIGHT_GROUP, String("key"));
  OtNode* node = Translate(portal)->GetNode();
  EXPECT_EQ(EntryOf(node), "quad_light");
  EXPECT_TRUE(OxNodeGetBool(node, "portal"));
  EXPECT_FLOAT_EQ(OxArrayGetVec(OxNodeGetArray(node, "vertices"), 2).x, 2.0f);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "intensity"), 1.0f);
  const OtRGB color = OxNodeGetRGB(node, "color");
  EXPECT_FLOAT_EQ(color.r + color.g + color.b, 3.0f);
  EXPECT_EQ(OxNodeGetStr(node, "aov").str(), "default");  // the entry's own, not the group
}

TEST_F(OxLightTranslatorTest, SkyDomeAndPhotometricFrames) {
  // Only the position differs from the identity, so the axes expected in the table are exactly the
  // turn each light type adds. The point light adds none, and the position must stay the same for
  // all.
  const Matrix turned(Vector(1, 2, 3), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1));
  struct Case {
    const char* type;
    bool flip;
    Vector v1, v2, v3;
  } cases[] = {
      {"skydome_light", false, Vector(0, 0, 1), Vector(0, 1, 0), Vector(-1, 0, 0)},
      {"skydome_light", true, Vector(0, 0, 1), Vector(0, 1, 0), Vector(1, 0, 0)},
      {"photometric_light", false, Vector(1, 0, 0), Vector(0, 0, -1), Vector(0, 1, 0)},
      {"point_light", false, Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + (c.flip ? " flipped" : ""));
    BaseObject* light = AddLight(c.type);
    light->SetMg(turned);
    // Written to every type, but true only in the second row. There it reverses the third axis,
    // from -X to +X, and leaves the other two alone.
    light->GetDataInstance()->SetBool(Id("skydome_light.flip"), c.flip);
    OxLightTranslator* translator = Translate(light);
    // The host frame before the renderer's handedness flip: compare the adjusted matrix.
    const Matrix m = translator->GetGlobalMatrix();
    EXPECT_EQ(m.v1, c.v1);
    EXPECT_EQ(m.v2, c.v2);
    EXPECT_EQ(m.v3, c.v3);
    EXPECT_EQ(m.off, turned.off);
  }
}

TEST_F(OxLightTranslatorTest, SkyDomeClosureOnTheColourBecomesTheShader) {
  BaseObject* sky = AddLight("skydome_light");
  // Needs a node before the surface is fed to the colour, hence the separate steps instead of
  // Translate.
  auto* translator = new OxLightTranslator(sky, &context);
  graph.AddTranslator(translator);
  translator->EnsureNode();
  OtNode* dome = translator->GetNode();
  OtNode* surface = OxNode(universe, "standard_surface", "surface");
  shader_linked_colour::FeedColour(sky, Id("skydome_light.color"), surface, graph, context);
  translator->Export(0);
  // A surface shader is a closure and cannot serve as a colour, so it has to move to the dome's
  // shader, and the colour must not stay linked to it.
  EXPECT_EQ(OxNodeGetPtr(dome, "shader"), surface);
  EXPECT_FALSE(OxNodeIsLinked(dome, "color"));
  // A plain texture on the colour stays where it is.
  OtNode* texture = OxNode(universe, "image", "texture");
  shader_linked_colour::FeedColour(sky, Id("skydome_light.color"), texture, graph, context);
  translator->Export(0);
  // The shader set by the first export must be cleared again, or the old surface would remain on
  // the dome beside the new texture.
  EXPECT_EQ(OxNodeGetPtr(dome, "shader"), nullptr);
  EXPECT_EQ(OxNodeGetLink(dome, "color"), texture);
}

// Colour correction and temperature both sit between the colour and its source; export
// after export they keep the chain source → correction → multiply → light.
TEST_F(OxLightTranslatorTest, ColourCorrectionAndTemperatureChainOnReExport) {
  BaseObject* quad = AddLight("quad_light", "Quad");
  BaseContainer* data = quad->GetDataInstance();
  data->SetBool(Id("color_correct.enable"), true);
  data->SetFloat(Id("color_correct.saturation"), 0.5);
  data->SetBool(LIGHT_USE_TEMPERATURE, true);
  data->SetBool(LIGHT_TEMPERATURE_MULTIPLY, true);
  data->SetFloat(LIGHT_TEMPERATURE, 3000.0);
  // Both helpers are switched on before the first export, while the texture is fed in between
  // EnsureNode and Export. The first pass builds the chain; the second must find it and not insert
  // the helpers again.
  auto* translator = new OxLightTranslator(quad, &context);
  graph.AddTranslator(translator);
  translator->EnsureNode();
  OtNode* light = translator->GetNode();
  OtNode* texture = OxNode(universe, "image", "texture");
  shader_linked_colour::FeedColour(quad, Id("quad_light.color"), texture, graph, context);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    translator->Export(0);
    OtNode* correct = translator->GetColorCorrectNode();
    OtNode* multiply = translator->GetMultiplyNode();
    ASSERT_NE(correct, nullptr);
    ASSERT_NE(multiply, nullptr);
    EXPECT_EQ(OxNodeGetName(correct).str(), "/Quad_color_correct");
    EXPECT_EQ(OxNodeGetName(multiply).str(), "/Quad_mult");
    // The texture stays at the far end in both passes. If the second export took the light's
    // current link as the source, the correction would be fed by the multiply node that it feeds
    // itself.
    EXPECT_EQ(OxNodeGetLink(correct, "input"), texture);
    EXPECT_EQ(OxNodeGetLink(multiply, "input1"), correct);
    EXPECT_EQ(OxNodeGetLink(light, "color"), multiply);
    EXPECT_FLOAT_EQ(OxNodeGetFlt(correct, "saturation"), 0.5f);
  }
  EXPECT_EQ(RendererMessageCount("WARNING"), 0);
}

TEST_F(OxLightTranslatorTest, QuadAndSkyEditsAskForTheirCacheFlush) {
  BaseObject* quad = AddLight("quad_light");
  BaseContainer* data = quad->GetDataInstance();
  data->SetBool(LIGHT_USE_TEMPERATURE, true);
  data->SetBool(LIGHT_TEMPERATURE_MULTIPLY, true);
  data->SetFloat(LIGHT_TEMPERATURE, 3000.0);
  OxLightTranslator* translator = Translate(quad);
  translator->StoreDirtySnapshot();
  // A pass without an edit must find nothing. Otherwise the flags seen after the temperature
  // change would prove little.
  EXPECT_EQ(Update(translator), 0);
  // Flushes are compared with the count before the edit, since earlier exports may have recorded
  // some.
  const int before = Flushes(4);
  data->SetFloat(LIGHT_TEMPERATURE, 4000.0);
  quad->SetDirty(DIRTYFLAGS_DATA);
  // Masked and compared with the whole constant, because an edit may raise other flags too, while
  // every bit of the flush request has to be there.
  EXPECT_EQ(Update(translator) & OxLightTranslator::kQuadLightFlush, OxLightTranslator::kQuadLightFlush);
  EXPECT_EQ(Flushes(4), before + 1);
  // Colour correction switched on is a change of the colour's source as well.
  data->SetBool(Id("color_correct.enable"), true);
  quad->SetDirty(DIRTYFLAGS_DATA);
  EXPECT_TRUE(Update(translator) & OxLightTranslator::kQuadLightFlush);

  BaseObject* dome = AddLight("skydome_light");
  OxLightTranslator* sky = Translate(dome);
  sky->StoreDirtySnapshot();
  const int skyBefore = Flushes(2);
  dome->GetDataInstance()->SetFloat(Id("skydome_light.resolution"), 2048.0);
  dome->SetDirty(DIRTYFLAGS_DATA);
  EXPECT_EQ(Update(sky) & OxLightTranslator::kSkyDomeFlush, OxLightTranslator::kSkyDomeFlush);
  EXPECT_EQ(Flushes(2), skyBefore + 1);
  // The request is used up by the pass that carried it out, so an idle light does not flush the
  // cache again and again.
  EXPECT_EQ(Update(sky), 0);
}

class MeshLightTest : public OxLightTranslatorTest {
protected:
  // A mesh object with a translator of the given entry, and a mesh light linking it.
  OxLightTranslator* MeshLight(const char* meshEntry) {
    mesh = Add(Onull, "Mesh");
    meshTranslator = new TestTranslator(mesh, &context, meshEntry);
    graph.AddTranslator(meshTranslator);
    meshTranslator->EnsureNode();
    // The light is named "Glow" so that names derived from it, such as that of its shader, can be
    // told from those of the mesh.
    lightObject = AddLight("mesh_light", "Glow");
    lightObject->GetDataInstance()->SetLink(Id("mesh_light.mesh"), mesh);
    return Translate(lightObject);
  }
  BaseObject* mesh = nullptr;
  BaseObject* lightObject = nullptr;
  TestTranslator* meshTranslator = nullptr;
};

TEST_F(MeshLightTest, PolymeshGlowsWithTheLight) {
  // Set before the light is translated, as it enters the glow: at 0.01 the factor (100 x 0.01)² is
  // 1 and the emission below can be read from the settings directly.
  context.SetUnitScale(0.01);
  OxLightTranslator* light = MeshLight("polymesh");
  EXPECT_TRUE(light->IsMeshLight());
  EXPECT_EQ(light->GetMeshLightObject(false), mesh);
  OtNode* meshNode = meshTranslator->GetNode();
  EXPECT_EQ(OxNodeGetPtr(light->GetNode(), "mesh"), meshNode);
  auto* shader = static_cast<OtNode*>(OxNodeGetPtr(meshNode, "shader"));
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(OxNodeGetName(shader).str(), "/Glow_shader");
  EXPECT_FLOAT_EQ(OxNodeGetFlt(shader, "base"), 0.0f);
  // Emit off: dark, and hidden from the camera.
  EXPECT_FLOAT_EQ(OxNodeGetFlt(shader, "emission"), 0.0f);
  EXPECT_EQ(OxNodeGetByte(meshNode, "visibility"), 2);

  BaseContainer* data = lightObject->GetDataInstance();
  data->SetBool(1100, true);
  data->SetBool(1180348946, true);
  // Scale and exponent of the emission: 1 x 3 x 2^1 = 6.
  data->SetFloat(1499165332, 3.0);
  data->SetFloat(696631096, 1.0);
  light->Export(0);
  EXPECT_EQ(OxNodeGetPtr(meshNode, "shader"), shader);  // found again by its name
  EXPECT_FLOAT_EQ(OxNodeGetFlt(shader, "emission"), 6.0f);
  EXPECT_EQ(OxNodeGetByte(meshNode, "visibility"), 11);
}

TEST_F(MeshLightTest, OnlyAPolymeshCanGlow) {
  OxLightTranslator* light = MeshLight("sphere");
  EXPECT_EQ(OxNodeGetPtr(light->GetNode(), "mesh"), nullptr);
  EXPECT_EQ(RendererMessageCount("/Mesh: only polymesh is allowed as mesh of a mesh light"), 1);
  // The sphere's own node must be left alone as well; a refused mesh gets no shader from the
  // light.
  EXPECT_EQ(OxNodeGetPtr(meshTranslator->GetNode(), "shader"), nullptr);
}

TEST_F(MeshLightTest, DeletedMeshLightHandsTheMeshBackItsShading) {
  OxLightTranslator* light = MeshLight("polymesh");
  light->StoreDirtySnapshot();
  // The mesh's translator must be known before the removal, since it is the one to be marked.
  EXPECT_EQ(light->GetMeshTranslator(), meshTranslator);
  meshTranslator->StoreDirtySnapshot();
  light->OnQueuedForRemoval();
  // Tests that both bits of 0x5000 are set and allows others beside them.
  EXPECT_EQ(meshTranslator->GetDirtyFlags() & 0x5000, 0x5000);
}

}  // namespace

}  // namespace ox_light_translator_test
