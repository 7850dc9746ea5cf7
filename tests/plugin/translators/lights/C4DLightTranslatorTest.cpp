// The host light translator and the light base: entries per kind, the values each kind
// writes, the shared temperature, filters and light group, and the interactive dirty tests.
#include <cmath>
#include <string>
#include <thread>

#include "support/ShaderLinkedColour.h"
#include "support/TranslatorFixture.h"
#include "c4d_customdata.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/translators/lights/C4DLightTranslator.h"

namespace c4_d_light_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// A translator whose entry is classified as something other than a light filter.
class NotAFilterTranslator : public TestTranslator {
public:
  using TestTranslator::TestTranslator;
  // False as soon as the asked bits include 16, true for every other question: asking 16 gives
  // false, asking 8 gives true. The filter test uses this to have its object turned down as a
  // light filter.
  bool HasShaderClassification(Int32 bits) override { return (bits & 16) == 0; }
};

// Tests set values on a light in the document first and translate it afterwards, because the entry
// is chosen and the parameters are written from what the light holds at that moment. The document
// helpers, `context`, `graph` and `universe` come from the base fixture.
class C4DLightTranslatorTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    // At 0.01 a host length of 200 is expected as 2 in the renderer, and the intensity
    // compensation (100 x 0.01)² is 1, so most expected values here carry no extra factor. The
    // intensity test sets other scales for itself.
    context.SetUnitScale(0.01);
  }

  // Shape 1, the default, makes an area light a quad. The other light types in the entry table are
  // listed with shape 1 as well, so tests of those types can leave it out.
  BaseObject* AddLight(Int32 type, Int32 shape = 1) {
    BaseObject* light = Add(Olight, "Light");
    light->GetDataInstance()->SetInt32(LIGHT_TYPE, type);
    light->GetDataInstance()->SetInt32(LIGHT_AREADETAILS_SHAPE, shape);
    return light;
  }
  // A translator owned by the graph, with its node made and exported at step 0.
  C4DLightTranslator* Translate(BaseObject* light) {
    // Tests that need something linked to the node before the first export cannot use this helper,
    // since it exports at once; they run the same steps by hand.
    auto* translator = new C4DLightTranslator(light, &context);
    graph.AddTranslator(translator);
    translator->Init();
    translator->EnsureNode();
    // A light with an empty entry name gets no node, for example area shape 2. Preparing and
    // exporting are skipped then, but the translator is still returned, so a caller has to expect
    // a null GetNode().
    if (translator->GetNode()) {
      translator->PrepareMotionKeys(1);
      translator->Export(0);
    }
    return translator;
  }
  static float Flt(OtNode* node, const char* name) { return OxNodeGetFlt(node, name); }
  static std::string EntryOf(OtNode* node) { return OxNodeEntryGetName(OxNodeGetNodeEntry(node)).str(); }
  // Takes the tag the light already has and makes one only when there is none. Repeated calls
  // within a test therefore edit the same settings instead of adding a second tag.
  BaseTag* ObjectTag(BaseObject* light) {
    BaseTag* tag = light->GetTag(kOstrelObjectTagId);
    return tag ? tag : light->MakeTag(kOstrelObjectTagId);
  }
};

// Each row goes through the full Translate path, so the entry name and the existence of the node
// are checked together. The base class and the object kind must hold even for rows that yield no
// node.
TEST_F(C4DLightTranslatorTest, LightTypeAndAreaShapeChooseTheEntry) {
  struct Case {
    Int32 type, shape;
    bool photometric;
    const char* entry;
  };
  // Area shapes 3 and 8 share the cylinder entry, while 2, 9 and -1 have none. The photometric
  // type needs its data flag as well: without it the light falls back to a point light. Types 2,
  // 10 and -1 stand for values without an entry.
  const Case cases[] = {
      {LIGHT_TYPE_OMNI, 1, false, "point_light"},   {LIGHT_TYPE_SPOT, 1, false, "spot_light"},
      {LIGHT_TYPE_DISTANT, 1, false, "distant_light"}, {LIGHT_TYPE_AREA, 0, false, "disk_light"},
      {LIGHT_TYPE_AREA, 1, false, "quad_light"},    {LIGHT_TYPE_AREA, 3, false, "cylinder_light"},
      {LIGHT_TYPE_AREA, 8, false, "cylinder_light"}, {LIGHT_TYPE_AREA, 2, false, ""},
      {LIGHT_TYPE_AREA, 9, false, ""},               {LIGHT_TYPE_AREA, -1, false, ""},
      {LIGHT_TYPE_PHOTOMETRIC, 1, true, "photometric_light"}, {LIGHT_TYPE_PHOTOMETRIC, 1, false, "point_light"},
      {2, 1, false, ""},                             {10, 1, false, ""},
      {-1, 1, false, ""},
  };
  for (const Case& c : cases) {
    BaseObject* light = AddLight(c.type, c.shape);
    light->GetDataInstance()->SetBool(LIGHT_PHOTOMETRIC_DATA, c.photometric);
    C4DLightTranslator* translator = Translate(light);
    EXPECT_EQ(std::string(translator->GetNodeEntryName()), c.entry) << c.type << "/" << c.shape;
    // The first character of an empty entry string is 0, so the right side is false for those rows
    // and the node must be null.
    EXPECT_EQ(translator->GetNode() != nullptr, *c.entry != 0) << c.type << "/" << c.shape;
    EXPECT_TRUE(translator->IsA("AbstractLightTranslator"));
    EXPECT_EQ(translator->GetObjectKind(), kObjectKindLight);
  }
}

// Worked example for the point light: at scale 0.01 the compensation is 1 and the result 30; at
// scale 1.0 it is (100 x 1)² = 10000, giving 300000. The distant light stays at 1 for both scales.
TEST_F(C4DLightTranslatorTest, IntensityScalesByKindAndSceneScale) {
  struct Case {
    Int32 type, shape;
    double unitScale;
    float intensity;
  };
  // Brightness 1. Point and spot lights carry their own factors; distance-dependent lights are
  // compensated by (100 u)², which is 1 at centimetre scale; distant lights never.
  const Case cases[] = {
      {LIGHT_TYPE_OMNI, 1, 0.01, 30.0f},     {LIGHT_TYPE_SPOT, 1, 0.01, 4.0f},
      {LIGHT_TYPE_AREA, 1, 0.01, 1.0f},      {LIGHT_TYPE_AREA, 0, 0.01, 1.0f},
      {LIGHT_TYPE_DISTANT, 1, 0.01, 1.0f},   {LIGHT_TYPE_OMNI, 1, 1.0, 300000.0f},
      {LIGHT_TYPE_DISTANT, 1, 1.0, 1.0f},    {LIGHT_TYPE_PHOTOMETRIC, 1, 0.01, 10.0f},
  };
  for (const Case& c : cases) {
    // Set before the light is translated, because the export inside Translate uses the scale
    // current at that time.
    context.SetUnitScale(c.unitScale);
    BaseObject* light = AddLight(c.type, c.shape);
    // Set on all rows, though it matters to the photometric one: without the flag that type would
    // become a point light, as the entry table shows, and be scaled by another factor.
    light->GetDataInstance()->SetBool(LIGHT_PHOTOMETRIC_DATA, true);
    OtNode* node = Translate(light)->GetNode();
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(Flt(node, "intensity"), c.intensity) << EntryOf(node) << " at " << c.unitScale;
  }
}

// Unit 1 is divided directly: 1420 / 710 = 2. Unit 0 is multiplied by 4π first: 100 x 12.566 / 710
// is about 1.77. The conversion must happen on the way to the node and leave the container alone.
TEST_F(C4DLightTranslatorTest, PhotometricIntensityIsReadInLumen) {
  struct Case {
    Int32 unit;
    Float intensity;
    float expected;  // lumen / 710 at brightness 1
  };
  const Case cases[] = {{1, 1420.0, 2.0f}, {0, 100.0, static_cast<float>(100.0 * 4.0 * M_PI / 710.0)}};
  for (const Case& c : cases) {
    BaseObject* light = AddLight(LIGHT_TYPE_PHOTOMETRIC);
    BaseContainer* settings = light->GetDataInstance();
    settings->SetBool(LIGHT_PHOTOMETRIC_DATA, true);
    // The intensity test leaves this flag unset and expects 10 for a photometric light. Here the
    // container's own intensity and unit have to decide the result.
    settings->SetBool(LIGHT_PHOTOMETRIC_USEINTENSITY, true);
    settings->SetInt32(LIGHT_PHOTOMETRIC_UNITS, c.unit);
    settings->SetFloat(LIGHT_PHOTOMETRIC_INTENSITY, c.intensity);
    OtNode* node = Translate(light)->GetNode();
    ASSERT_NE(node, nullptr);
    EXPECT_NEAR(Flt(node, "intensity"), c.expected, 1e-5f) << "unit " << c.unit;
    // The user's light keeps its unit and value.
    EXPECT_EQ(settings->GetInt32(LIGHT_PHOTOMETRIC_UNITS), c.unit);
    EXPECT_DOUBLE_EQ(settings->GetFloat(LIGHT_PHOTOMETRIC_INTENSITY), c.intensity);
  }
}

// Switching an object off does not remove its node: the light is still made and exported, but with
// intensity 0 where a renderable point light would get 30 at this scale.
TEST_F(C4DLightTranslatorTest, UnrenderableLightExportsNoLight) {
  BaseObject* light = AddLight(LIGHT_TYPE_OMNI);
  light->SetRenderMode(MODE_OFF);
  C4DLightTranslator* translator = Translate(light);
  EXPECT_FALSE(translator->IsEnabled());
  EXPECT_FLOAT_EQ(Flt(translator->GetNode(), "intensity"), 0.0f);
}

// The host angles are in radians: π/4 becomes 45 and π/8 becomes 22.5. The aspect ratio of 2 is no
// angle and must pass through unconverted.
TEST_F(C4DLightTranslatorTest, SpotAnglesInDegrees) {
  for (bool useInner : {true, false}) {
    BaseObject* light = AddLight(LIGHT_TYPE_SPOT);
    BaseContainer* bc = light->GetDataInstance();
    bc->SetFloat(LIGHT_DETAILS_OUTERANGLE, M_PI / 4);
    bc->SetFloat(LIGHT_DETAILS_INNERANGLE, M_PI / 8);
    // With the inner cone off, the inner angle of π/8 is still stored in the container, yet the
    // penumbra has to be 0 and not 22.5.
    bc->SetBool(LIGHT_DETAILS_INNERCONE, useInner);
    bc->SetFloat(LIGHT_DETAILS_ASPECTRATIO, 2.0);
    OtNode* node = Translate(light)->GetNode();
    EXPECT_FLOAT_EQ(Flt(node, "cone_angle"), 45.0f);
    EXPECT_FLOAT_EQ(Flt(node, "penumbra_angle"), useInner ? 22.5f : 0.0f);
    EXPECT_FLOAT_EQ(Flt(node, "aspect_ratio"), 2.0f);
  }
}

// Sizes are full extents and the shapes are centred on the light: a width of 200 x 0.01 = 2 puts
// the corners at x = ±1, a height of 100 puts them at y = ±0.5.
TEST_F(C4DLightTranslatorTest, AreaSizesInRendererUnits) {
  BaseObject* quad = AddLight(LIGHT_TYPE_AREA, 1);
  quad->GetDataInstance()->SetFloat(LIGHT_AREADETAILS_SIZEX, 200.0);
  quad->GetDataInstance()->SetFloat(LIGHT_AREADETAILS_SIZEY, 100.0);
  OtArray* vertices = OxNodeGetArray(Translate(quad)->GetNode(), "vertices");
  ASSERT_NE(vertices, nullptr);
  ASSERT_EQ(OxArrayGetNumElements(vertices), 4u);
  // The order of the corners is checked along with their values. It starts at (+x, +y) and goes on
  // to (+x, -y); the renderer light's quad goes round the same way but starts at (-x, -y).
  const float expected[4][2] = {{1, 0.5f}, {1, -0.5f}, {-1, -0.5f}, {-1, 0.5f}};
  for (uint32_t i = 0; i < 4; ++i) {
    const OtVector v = OxArrayGetVec(vertices, i);
    EXPECT_FLOAT_EQ(v.x, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(v.y, expected[i][1]) << i;
    EXPECT_FLOAT_EQ(v.z, 0.0f) << i;
  }

  BaseObject* cylinder = AddLight(LIGHT_TYPE_AREA, 3);
  // The host's Z size becomes the length along the renderer light's Y axis: 300 x 0.01 = 3, so top
  // and bottom lie at 1.5 and -1.5. The radius is taken whole, 50 x 0.01 = 0.5.
  cylinder->GetDataInstance()->SetFloat(LIGHT_AREADETAILS_SIZEZ, 300.0);
  cylinder->GetDataInstance()->SetFloat(LIGHT_AREADETAILS_RADIUS, 50.0);
  OtNode* node = Translate(cylinder)->GetNode();
  EXPECT_FLOAT_EQ(OxNodeGetVec(node, "top").y, 1.5f);
  EXPECT_FLOAT_EQ(OxNodeGetVec(node, "bottom").y, -1.5f);
  EXPECT_FLOAT_EQ(Flt(node, "radius"), 0.5f);
}

// The first light has no shadow type set and must come out without shadows. The second has one,
// and its density of 0.25 is passed on unchanged.
TEST_F(C4DLightTranslatorTest, ShadowsFollowTheShadowType) {
  BaseObject* light = AddLight(LIGHT_TYPE_OMNI);
  EXPECT_FALSE(OxNodeGetBool(Translate(light)->GetNode(), "cast_shadows"));
  BaseObject* shadowed = AddLight(LIGHT_TYPE_OMNI);
  shadowed->GetDataInstance()->SetInt32(LIGHT_SHADOWTYPE, 1);
  shadowed->GetDataInstance()->SetFloat(LIGHT_SHADOW_DENSITY, 0.25);
  OtNode* node = Translate(shadowed)->GetNode();
  EXPECT_TRUE(OxNodeGetBool(node, "cast_shadows"));
  EXPECT_FLOAT_EQ(Flt(node, "shadow_density"), 0.25f);
}

TEST_F(C4DLightTranslatorTest, ChangedAreaShapeSwapsTheEntry) {
  BaseObject* light = AddLight(LIGHT_TYPE_AREA, 1);
  C4DLightTranslator* translator = Translate(light);
  EXPECT_EQ(EntryOf(translator->GetNode()), "quad_light");
  light->GetDataInstance()->SetInt32(LIGHT_AREADETAILS_SHAPE, 0);
  // Called again on a translator that already has a node: it must notice that the shape now asks
  // for another entry. The node is then fetched anew through GetNode(), since a pointer taken
  // before the swap may no longer be the light's node.
  translator->EnsureNode();
  ASSERT_NE(translator->GetNode(), nullptr);
  EXPECT_EQ(EntryOf(translator->GetNode()), "disk_light");
  // The exporter has to change together with the node, otherwise values of a quad would be written
  // to a disk light.
  EXPECT_EQ(translator->GetExporter()->GetKind(), kLightKindDisc);
}

TEST_F(C4DLightTranslatorTest, TemperatureReplacesOrMultipliesTheColour) {
  BaseObject* light = AddLight(LIGHT_TYPE_OMNI);
  light->GetDataInstance()->SetVector(LIGHT_COLOR, Vector(0.5, 1.0, 0.25));
  BaseContainer* tag = ObjectTag(light)->GetDataInstance();
  tag->SetBool(LIGHT_USE_TEMPERATURE, true);
  tag->SetFloat(LIGHT_TEMPERATURE, 3000.0);
  OtNode* plain = Translate(light)->GetNode();
  // With multiplying off, the light's own (0.5, 1, 0.25) plays no part, so `black` holds the
  // colour of 3000 alone. It serves as the reference for the product below, which keeps the test
  // free of fixed temperature colours.
  const OtRGB black = OxNodeGetRGB(plain, "color");
  EXPECT_FALSE(OxNodeIsLinked(plain, "color"));

  tag->SetBool(LIGHT_TEMPERATURE_MULTIPLY, true);
  OtNode* multiplied = Translate(light)->GetNode();
  const OtRGB product = OxNodeGetRGB(multiplied, "color");
  EXPECT_FLOAT_EQ(product.r, black.r * 0.5f);
  EXPECT_FLOAT_EQ(product.g, black.g * 1.0f);
  EXPECT_FLOAT_EQ(product.b, black.b * 0.25f);
}

TEST_F(C4DLightTranslatorTest, TemperatureOfALinkedColourGoesThroughAMultiplyNode) {
  BaseObject* light = AddLight(LIGHT_TYPE_OMNI);
  BaseContainer* tag = ObjectTag(light)->GetDataInstance();
  tag->SetBool(LIGHT_USE_TEMPERATURE, true);
  tag->SetBool(LIGHT_TEMPERATURE_MULTIPLY, true);
  tag->SetFloat(LIGHT_TEMPERATURE, 6500.0);
  // Built by hand instead of through Translate, because the texture has to be linked to the node
  // after EnsureNode and before the first Export.
  auto* translator = new C4DLightTranslator(light, &context);
  graph.AddTranslator(translator);
  translator->EnsureNode();
  OtNode* node = translator->GetNode();
  OtNode* texture = OxNode(universe, "image", "texture");
  ASSERT_TRUE(OxNodeLinkOutput(texture, "g", node, "color"));

  // Exported twice: the second export finds the helper feeding the colour and must keep the
  // texture as its source instead of linking the helper to itself.
  for (int pass = 0; pass < 2; ++pass) {
    translator->Export(0);
    // The helper is looked up by the light's node name plus "_mult", so this name is part of what
    // the test fixes. Finding it in both passes shows that the second export still has its helper.
    OtNode* mult = OxNodeLookUpByName(universe, (std::string(OxNodeGetName(node).c_str()) + "_mult").c_str());
    ASSERT_NE(mult, nullptr) << pass;
    EXPECT_EQ(EntryOf(mult), "multiply");
    EXPECT_EQ(OxNodeGetLink(node, "color"), mult) << pass;
    int component = 0;
    EXPECT_EQ(OxNodeGetLink(mult, "input1", &component), texture) << pass;
    EXPECT_EQ(component, 1) << pass;  // "g"
  }

  // Without temperature the helper has no task left. The export must drop it and link the colour
  // straight back to the texture, or the source would be lost along with the helper.
  tag->SetBool(LIGHT_USE_TEMPERATURE, false);
  translator->Export(0);
  EXPECT_EQ(translator->GetMultiplyNode(), nullptr);
  EXPECT_EQ(OxNodeGetLink(node, "color"), texture);
}

// A texture the light's renderer tag feeds its colour with stays after the host light writes
// its own colour, which has no link state of its own.
TEST_F(C4DLightTranslatorTest, ATextureOnTheTagsColourFeedsTheLight) {
  BaseObject* light = AddLight(LIGHT_TYPE_OMNI);
  OtNode* texture = OxNode(universe, "image", "tag_texture");
  // The parameter is named after the entry the light is going to get, and it is fed before
  // Translate, so the link is already known when the light's node is made and exported.
  shader_linked_colour::FeedColour(ObjectTag(light), ParamIdHash("point_light.color"), texture, graph, context);
  OtNode* node = Translate(light)->GetNode();
  ASSERT_NE(node, nullptr);
  // The fed parameter belongs to point_light. With another entry the link check below would say
  // nothing about it.
  ASSERT_EQ(EntryOf(node), "point_light");
  EXPECT_EQ(OxNodeGetLink(node, "color"), texture);
}

TEST_F(C4DLightTranslatorTest, FiltersKeepOnlyLightFiltersAndVanishedOnesMarkTheLight) {
  BaseObject* light = AddLight(LIGHT_TYPE_OMNI);
  BaseObject* notAFilter = Add(Onull, "NotAFilter");
  auto* other = new NotAFilterTranslator(notAFilter, &context, "standard_surface");
  graph.AddTranslator(other);
  // The object has a real node, so it is turned down for its classification and not for lacking a
  // translator or a node.
  other->CreateNode();
  InExcludeData list;
  list.InsertObject(notAFilter, 1);
  ObjectTag(light)->GetDataInstance()->SetData(LIGHT_FILTERS, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));
  C4DLightTranslator* translator = Translate(light);
  EXPECT_EQ(RendererMessageCount("NotAFilter is not a valid light filter"), 1);
  OtArray* filters = OxNodeGetArray(translator->GetNode(), "filters");
  EXPECT_TRUE(!filters || OxArrayGetNumElements(filters) == 0);

  // A filter deleted from the scene marks the light. The IPR's own scene update (off the main
  // thread) leaves the user's list as it is.
  translator->StoreDirtySnapshot();
  graph.RemoveTranslator(other);
  delete other;
  notAFilter->Remove();
  BaseObject::Free(notAFilter);
  bool dirtyOffMain = false;
  // The thread is joined before `dirtyOffMain` is read, so the captured local is neither read too
  // early nor outlived.
  std::thread([&] { dirtyOffMain = translator->IsDirtyFor(kDirtyData); }).join();
  EXPECT_TRUE(dirtyOffMain);
  auto* stored = static_cast<InExcludeData*>(
      ObjectTag(light)->GetDataInstance()->GetCustomDataType(LIGHT_FILTERS, CUSTOMDATATYPE_INEXCLUDE_LIST));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->GetObjectCount(), 1);
  // The main thread's scan takes the entry out of the list: the light is marked once, not on
  // every later scan.
  translator->InvalidateDirtyState();
  EXPECT_TRUE(translator->IsDirtyFor(kDirtyData));
  EXPECT_EQ(stored->GetObjectCount(), 0);
  translator->StoreDirtySnapshot();
  EXPECT_FALSE(translator->IsDirty());
}

TEST_F(C4DLightTranslatorTest, LightGroupComesFromTheObjectTag) {
  BaseObject* bare = AddLight(LIGHT_TYPE_OMNI);
  EXPECT_EQ(OxNodeGetStr(Translate(bare)->GetNode(), "aov").str(), "default");  // left as it was
  BaseObject* grouped = AddLight(LIGHT_TYPE_OMNI);
  ObjectTag(grouped)->GetDataInstance()->SetString(LIGHT_GROUP, String("key lights"));
  const std::string aov = OxNodeGetStr(Translate(grouped)->GetNode(), "aov").str();
  EXPECT_FALSE(aov.empty());
  // The group "key lights" contains a space and the exported name must not. How the space is
  // replaced is left open here.
  EXPECT_EQ(aov.find(' '), std::string::npos);
}

TEST_F(C4DLightTranslatorTest, MovedLightIsDirty) {
  BaseObject* light = AddLight(LIGHT_TYPE_OMNI);
  C4DLightTranslator* translator = Translate(light);
  translator->StoreDirtySnapshot();
  EXPECT_FALSE(translator->IsDirty());
  translator->StoreDirtySnapshot();
  // The axes are left as they are and only the position moves, by 10 in X. That alone has to raise
  // the matrix flag.
  light->SetMg(Matrix(Vector(10, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
  EXPECT_TRUE(translator->IsDirtyFor(kDirtyMatrix));
}

}  // namespace

namespace {

TEST_F(C4DLightTranslatorTest, EditedSelectionInTheLinkListMarksTheLight) {
  BaseObject* target = Add(Onull, "Target");
  BaseObject* selection = Add(Oselection, "Selection");
  ASSERT_NE(selection, nullptr);
  BaseObject* light = AddLight(LIGHT_TYPE_OMNI);
  InExcludeData links;
  links.InsertObject(selection, 1);
  light->GetDataInstance()->SetData(LIGHT_EXCLUSION_LIST, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, links));
  C4DLightTranslator* translator = Translate(light);
  // The list must have been built by the export; without it there would be nothing through which
  // the light could follow the selection.
  ASSERT_NE(translator->GetLightLinkList(), nullptr);
  translator->StoreDirtySnapshot();
  EXPECT_FALSE(translator->IsDirty());

  translator->StoreDirtySnapshot();
  InExcludeData listed;
  listed.InsertObject(target, 1);
  // The light's own container is not touched. Only the contents of the selection it refers to
  // change, from empty to one object, and this must still count as changed data of the light.
  selection->SetParameter(DescID(SELECTIONOBJECT_LIST), GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, listed));
  EXPECT_TRUE(translator->IsDirtyFor(kDirtyData));
}

TEST_F(C4DLightTranslatorTest, ObjectTagGivesUserIdAndAttributes) {
  BaseObject* light = AddLight(LIGHT_TYPE_OMNI);
  BaseContainer* tag = ObjectTag(light)->GetDataInstance();
  tag->SetBool(102004, true);
  tag->SetInt32(102005, 7);
  // The string is a parameter name followed by its value, and the export has to write it to the
  // light's node as if it had been set there.
  tag->SetString(102001, String("exposure 2.5"));
  OtNode* node = Translate(light)->GetNode();
  ASSERT_NE(node, nullptr);
  ASSERT_NE(OxNodeLookUpUserParameter(node, "user_id"), nullptr);
  EXPECT_EQ(OxNodeGetInt(node, "user_id"), 7);
  EXPECT_FLOAT_EQ(Flt(node, "exposure"), 2.5f);
}

TEST_F(C4DLightTranslatorTest, PollingTagAsksForPolling) {
  BaseObject* light = AddLight(LIGHT_TYPE_OMNI);
  C4DLightTranslator* translator = Translate(light);
  translator->StoreDirtySnapshot();
  EXPECT_FALSE(translator->NeedsPolling());
  light->MakeTag(Tpolling);
  // The tag was added after the last snapshot, so another one is stored before asking again.
  translator->StoreDirtySnapshot();
  EXPECT_TRUE(translator->NeedsPolling());
}

// Area lights shaped by an object: the object's polymesh glows.
class HostMeshLightTest : public C4DLightTranslatorTest {
protected:
  // The mesh's translator and node are made first, because the light's export looks for them. Each
  // call puts a new object, light and translator into the members, so earlier ones can be reached
  // only through pointers the test has kept.
  C4DLightTranslator* MeshLight(const char* meshEntry) {
    mesh = Add(Onull, "Mesh");
    mesh->SetMg(Matrix(Vector(5, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
    meshTranslator = new TestTranslator(mesh, &context, meshEntry);
    graph.AddTranslator(meshTranslator);
    meshTranslator->EnsureNode();
    light = AddLight(LIGHT_TYPE_AREA, 6);
    light->GetDataInstance()->SetLink(LIGHT_AREADETAILS_OBJECT, mesh);
    BaseContainer* tag = ObjectTag(light)->GetDataInstance();
    tag->SetBool(1100, true);
    tag->SetBool(1180348946, true);
    // This value scales the emission and the next one is an exponent of 2, so 2.0 and 0.0 give 2 x
    // 2^0 = 2.
    tag->SetFloat(1499165332, 2.0);
    tag->SetFloat(696631096, 0.0);
    return Translate(light);
  }
  BaseObject* mesh = nullptr;
  BaseObject* light = nullptr;
  TestTranslator* meshTranslator = nullptr;
};

TEST_F(HostMeshLightTest, ThePolymeshGlowsWhereTheObjectIs) {
  C4DLightTranslator* translator = MeshLight("polymesh");
  EXPECT_TRUE(translator->IsMeshLight());
  EXPECT_EQ(std::string(translator->GetNodeEntryName()), "mesh_light");
  OtNode* node = translator->GetNode();
  OtNode* meshNode = meshTranslator->GetNode();
  EXPECT_EQ(OxNodeGetPtr(node, "mesh"), meshNode);
  auto* shader = static_cast<OtNode*>(OxNodeGetPtr(meshNode, "shader"));
  ASSERT_NE(shader, nullptr);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(shader, "emission"), 2.0f);  // (100 x 0.01)^2 x 2 x 2^0
  EXPECT_EQ(OxNodeGetByte(meshNode, "visibility"), 11);
  // The light object was never moved, so the 5 in X can only come from the mesh it is linked to.
  EXPECT_EQ(translator->GetGlobalMatrix().off, Vector(5, 0, 0));
}

// The link itself is valid, but the linked node is a sphere. The light must keep an empty mesh,
// warn once, and leave the sphere without a glowing shader.
TEST_F(HostMeshLightTest, OnlyAPolymeshCanGlow) {
  C4DLightTranslator* translator = MeshLight("sphere");
  EXPECT_EQ(OxNodeGetPtr(translator->GetNode(), "mesh"), nullptr);
  EXPECT_EQ(RendererMessageCount("/Mesh: only polymesh is valid in a mesh light!"), 1);
  EXPECT_EQ(OxNodeGetPtr(meshTranslator->GetNode(), "shader"), nullptr);
}

TEST_F(HostMeshLightTest, TheMeshGetsItsShadingBack) {
  C4DLightTranslator* translator = MeshLight("polymesh");
  translator->StoreDirtySnapshot();
  meshTranslator->StoreDirtySnapshot();
  // Cleared so that the flags read afterwards can only come from what the light does to the mesh.
  meshTranslator->SetDirtyFlags(0);
  // Another area shape: the mesh exports everything of its own again.
  light->GetDataInstance()->SetInt32(LIGHT_AREADETAILS_SHAPE, 1);
  translator->PropagateUpdateFlags();
  EXPECT_EQ(meshTranslator->GetDirtyFlags(), kDirtyAll);

  // Starts over with a second mesh and light, since the first pair has already been let go. This
  // time the light is removed instead of reshaped, and the expected flags are 0x5000 instead of
  // everything.
  C4DLightTranslator* other = MeshLight("polymesh");
  meshTranslator->StoreDirtySnapshot();
  meshTranslator->SetDirtyFlags(0);
  other->OnQueuedForRemoval();
  EXPECT_EQ(meshTranslator->GetDirtyFlags(), 0x5000);
}

}  // namespace

}  // namespace c4_d_light_translator_test
