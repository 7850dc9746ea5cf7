// "Isolate selected": what is collected from the selection and how the universe is rewritten
// (matte hold-out, lights off, shader substitution through the upstream search).
#include <gtest/gtest.h>

#include <set>

#include "IPRendererFixture.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "plugin/translators/framework/AbstractTranslator.h"

namespace ip_renderer_isolation_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Two cubes with their own materials, two lights.
const char* const kTwoCubes = R"({
  "name": "two cubes", "fps": 30, "frame": 0, "camera": "Camera",
  "materials": [
    { "type": "material", "name": "Red", "parameters": { "2100": [0.8, 0.1, 0.1] } },
    { "type": "material", "name": "Blue", "parameters": { "2100": [0.1, 0.1, 0.8] } }
  ],
  "objects": [
    { "type": "camera", "name": "Camera", "position": [0, 150, -500], "rotation": [0, 16.7, 0] },
    { "type": "light", "name": "Sun", "position": [-300, 400, -400], "rotation": [20, 35, 0], "parameters": { "90002": 3 } },
    { "type": "light", "name": "Lamp", "position": [300, 400, -400] },
    { "type": "cube", "name": "Cube", "position": [-150, 0, 0], "parameters": { "1100": [200, 200, 200] },
      "tags": [ { "type": "texture", "name": "Texture", "material": "Red" } ] },
    { "type": "cube", "name": "Cube2", "position": [150, 0, 0], "parameters": { "1100": [200, 200, 200] },
      "tags": [ { "type": "texture", "name": "Texture", "material": "Blue" } ] }
  ],
  "renderData": [ { "name": "Ostrel", "active": true,
    "parameters": { "5008": 64, "5009": 48, "5300": 1029988 },
    "videoPosts": [ { "type": 1029988, "name": "Ostrel" } ] } ]
})";

// Runs the interactive renderer with isolation on over two cubes and two lights, then reads the
// nodes it leaves in the universe. SetUp replaces the document with the parsed scene, makes it
// active, evaluates it and scripts a render that finishes. A test then selects an element and
// starts the renderer, usually through Isolate. The helpers lead from an object's name through the
// translator graph to its shape, shader or light node, so they need a started renderer.
class IPRendererIsolationTest : public IPRendererTest {
protected:
  void SetUp() override {
    IPRendererTest::SetUp();
    std::string error;
    doc = hostapp::ParseDocumentJson(kTwoCubes, TAMRIK_SOURCE_DIR, &error);
    ASSERT_NE(doc, nullptr) << error;
    InsertBaseDocument(doc);
    SetActiveDocument(doc);
    // The host keeps its active document evaluated.
    doc->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
    Script({OX_RENDER_UPDATE_BEFORE_PASS, OX_RENDER_UPDATE_FINISHED});
  }

  BaseObject* Object(const char* name) { return doc->SearchObject(String(name)); }
  // Gives an empty set when the graph has no translator for the element. The set is ordered by
  // address, so iteration says nothing about creation order.
  std::set<OtNode*> NodesOf(BaseList2D* element) {
    std::set<OtNode*> nodes;
    if (AbstractTranslator* t = ipr->GetGraph().FindByElement(element)) t->CollectNodes(&nodes);
    return nodes;
  }
  // Takes the first shape in address order, which is a definite answer only while an object
  // exports a single shape; null when there is none.
  OtNode* ShapeOf(const char* name) {
    for (OtNode* node : NodesOf(Object(name)))
      if (OxNodeEntryGetType(OxNodeGetNodeEntry(node)) == OX_NODE_SHAPE) return node;
    return nullptr;
  }
  // The parameter may hold an array or a single pointer, so both forms are read. An empty array
  // gives null.
  OtNode* FirstShader(OtNode* shape) {
    if (const OtArray* array = OxNodeGetArray(shape, "shader"))
      return OxArrayGetNumElements(array) ? static_cast<OtNode*>(OxArrayGetPtr(array, 0)) : nullptr;
    return static_cast<OtNode*>(OxNodeGetPtr(shape, "shader"));
  }
  OtNode* LightOf(const char* name) {
    for (OtNode* node : NodesOf(Object(name)))
      if (OxNodeEntryGetType(OxNodeGetNodeEntry(node)) == OX_NODE_LIGHT) return node;
    return nullptr;
  }
  // Settings go in before Start, so that the start already works with them. The ASSERT leaves only
  // this helper when it fails; the calling test goes on.
  void Isolate(IprIsolationSettings settings) {
    settings.on = true;
    ipr->SetIsolation(settings);
    ipr->Start();
    ASSERT_TRUE(ipr->IsActive());
  }

  IPRenderer* ipr = IPRenderer::GetInstance();
};

TEST_F(IPRendererIsolationTest, AnIsolatedObjectLeavesTheOthersAsMatteAndTheLightsOn) {
  doc->SetActiveObject(Object("Cube"));
  Isolate({});
  OtNode* cube = ShapeOf("Cube");
  OtNode* cube2 = ShapeOf("Cube2");
  ASSERT_NE(cube, nullptr);
  ASSERT_NE(cube2, nullptr);
  OtNode* matte = OxNodeLookUpByName(ipr->GetContext()->GetUniverse(), "__ox_matte");
  ASSERT_NE(matte, nullptr);
  EXPECT_TRUE(OxNodeIs(matte, "matte"));
  // Cube2 is not selected, so its shader is replaced by the matte, while Cube keeps a shader of
  // its own.
  EXPECT_EQ(FirstShader(cube2), matte);
  EXPECT_NE(FirstShader(cube), matte);
  EXPECT_FALSE(OxNodeIsDisabled(LightOf("Sun")));
  EXPECT_FALSE(OxNodeIsDisabled(LightOf("Lamp")));
  // The container holds the selection under 101.
  EXPECT_EQ(ipr->GetIsolatedElements().GetLink(101, doc), Object("Cube"));
}

TEST_F(IPRendererIsolationTest, AnIsolatedLightSwitchesTheOtherLightsOff) {
  doc->SetActiveObject(Object("Lamp"));
  Isolate({});
  EXPECT_FALSE(OxNodeIsDisabled(LightOf("Lamp")));
  EXPECT_TRUE(OxNodeIsDisabled(LightOf("Sun")));
  // The lookup is not asserted, as an isolated light needs no matte. If it gives null, the two
  // checks below ask that each cube still has a shader.
  OtNode* matte = OxNodeLookUpByName(ipr->GetContext()->GetUniverse(), "__ox_matte");
  EXPECT_NE(FirstShader(ShapeOf("Cube")), matte);
  EXPECT_NE(FirstShader(ShapeOf("Cube2")), matte);
}

TEST_F(IPRendererIsolationTest, AnIsolatedMaterialKeepsItsSurfacesAndMattesTheRest) {
  doc->SetActiveMaterial(doc->GetFirstMaterial());  // Red
  IprIsolationSettings settings;
  // With objects off and materials on, the selected material decides which surfaces stay.
  settings.objects = false;
  settings.materials = true;
  Isolate(settings);
  OtNode* matte = OxNodeLookUpByName(ipr->GetContext()->GetUniverse(), "__ox_matte");
  const std::set<OtNode*> red = NodesOf(doc->GetFirstMaterial());
  // Tests membership, not equality, because a material's translator can own several nodes and the
  // shape points at one of them.
  EXPECT_TRUE(red.count(FirstShader(ShapeOf("Cube"))));
  EXPECT_EQ(FirstShader(ShapeOf("Cube2")), matte);
}

TEST_F(IPRendererIsolationTest, ShaderOverrideReachesOnlyTheIsolatedSurfaces) {
  doc->SetActiveObject(Object("Cube"));
  Isolate({});
  OtUniverse* universe = ipr->GetContext()->GetUniverse();
  OtNode* debug = OxNode(universe, "utility", "debug");
  // Set after the start, so isolation has to be applied again by hand for the override to be seen.
  OxNodeSetPtr(OxUniverseGetOptions(universe), "shader_override", debug);
  ipr->ApplyIsolation();
  OtNode* matte = OxNodeLookUpByName(universe, "__ox_matte");
  EXPECT_EQ(FirstShader(ShapeOf("Cube")), debug);
  EXPECT_EQ(FirstShader(ShapeOf("Cube2")), matte);
  // The override has moved from the options to Cube's shape, which leaves the matte on Cube2 in
  // force.
  EXPECT_EQ(OxNodeGetPtr(OxUniverseGetOptions(universe), "shader_override"), nullptr);
}

TEST_F(IPRendererIsolationTest, CollectsByKindAndKeepsALockedSet) {
  ipr->Start();
  doc->SetActiveObject(Object("Cube"));
  // SELECTION_ADD keeps Cube selected, so the collection has both an object and a light to choose
  // from.
  doc->SetActiveObject(Object("Sun"), SELECTION_ADD);
  IprIsolationSettings lightsOnly;
  lightsOnly.objects = false;
  BaseContainer collected;
  ipr->CollectIsolation(collected, lightsOnly);
  EXPECT_EQ(collected.GetLink(101, doc), Object("Sun"));
  // No second entry exists: Cube was left out because objects are off, and Sun is the only link.
  EXPECT_EQ(collected.GetIndexId(1), -1);

  // Locked: a later selection does not change what is isolated.
  ipr->Stop(false);
  IprIsolationSettings locked;
  locked.keep = true;
  // The link is written by hand and differs from the selection made next, so the checks can tell a
  // kept set from a newly collected one.
  ipr->GetIsolatedElements().SetLink(101, Object("Cube2"));
  doc->SetActiveObject(Object("Cube"));
  Isolate(locked);
  EXPECT_EQ(ipr->GetIsolatedElements().GetLink(101, doc), Object("Cube2"));
  OtNode* matte = OxNodeLookUpByName(ipr->GetContext()->GetUniverse(), "__ox_matte");
  // Cube is the selected object, yet it becomes matte because the kept set names Cube2.
  EXPECT_EQ(FirstShader(ShapeOf("Cube")), matte);
}

TEST_F(IPRendererIsolationTest, UpstreamSearchEndsOnCyclesAndFindsTheFirstSelectedNode) {
  // The plug-in's own sessions end the core when their count drops to zero (the set-up's
  // first registry build does, when it comes first in the process), taking the fixture's
  // universe with it: the nodes here live in a universe of a session held for the test.
  BeginDefaultRendererSession();
  OtUniverse* universe = OxUniverse();
  OtNode* a = OxNode(universe, "standard_surface", "a");
  OtNode* b = OxNode(universe, "standard_surface", "b");
  OtNode* c = OxNode(universe, "standard_surface", "c");
  ASSERT_TRUE(OxNodeLink(b, "base_color", a));
  ASSERT_TRUE(OxNodeLink(c, "base_color", b));
  ASSERT_TRUE(OxNodeLink(a, "base_color", c));  // a cycle
  // A null start gives null even though the selection is not empty.
  EXPECT_EQ(IPRenderer::FindSelectedUpstream(nullptr, {a}), nullptr);
  // The start node itself counts as a match, before any link is followed.
  EXPECT_EQ(IPRenderer::FindSelectedUpstream(a, {a}), a);
  EXPECT_EQ(IPRenderer::FindSelectedUpstream(a, {c}), c);
  // The selected node is not linked to the ring, so the search must visit a, b and c once each and
  // then give up; without a record of visited nodes it would circle.
  EXPECT_EQ(IPRenderer::FindSelectedUpstream(a, {OxNode(universe, "lambert", "elsewhere")}), nullptr);
  // The universe goes first, since ending the last session ends the core it lives in.
  OxUniverseDestroy(universe);
  EndRendererSession();
}

}  // namespace

}  // namespace ip_renderer_isolation_test
