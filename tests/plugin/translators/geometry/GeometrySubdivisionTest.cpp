// Polygon meshes: the subdivision of a surface above them with creases, the object tag's
// per-object values and vertex-map choice, and vertex colours per polygon corner.
#include <string>
#include <vector>

#include "c4d_customdata.h"
#include "c4d_hosttypes.h"
#include "plugin/translators/geometry/GeometryTranslator.h"
#include "plugin/util/ids/HashName.h"
#include "support/TranslatorFixture.h"
#include "support/NodeArrays.h"

namespace geometry_subdivision_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;
using namespace node_arrays;

namespace {

// Builds small polygon meshes in a test document, translates each one and reads the renderer node
// back. Settings come from the mesh's surroundings: a subdivision surface as its parent, or tags
// on the mesh itself. They are put in place before the export that should see them, since the
// translator reads the host objects while it works. The helpers carry that path, from making the
// mesh, through the optional object tag, to preparing and exporting the node. The tests then
// compare node parameters and arrays with values worked out by hand.
class SubdivisionTest : public TranslatorTest {
protected:
  // `points` must exceed the highest index the polygons use, so a mesh that names point 4 passes
  // 5. With a null parent the mesh has no surface above it.
  PolygonObject* Mesh(BaseObject* parent, const std::vector<CPolygon>& polygons, Int32 points = 4) {
    auto* mesh = static_cast<PolygonObject*>(Add(Opolygon, "Mesh", parent));
    mesh->ResizeObject(points, static_cast<Int32>(polygons.size()));
    // The points zigzag in the plane z = 0: (0, 0), (1, 1), (2, 0), (3, 1) for the default four.
    for (Int32 i = 0; i < points; ++i) mesh->GetPointW()[i] = Vector(i, i % 2, 0);
    for (size_t i = 0; i < polygons.size(); ++i) mesh->GetPolygonW()[i] = polygons[i];
    return mesh;
  }
  // The order matters: the node has to exist before its keys are prepared, and the keys before
  // step 0 is exported. A null node skips both steps and is returned for the caller to assert on.
  OtNode* Translate(GeometryTranslator& translator) {
    translator.EnsureNode();
    OtNode* node = translator.GetNode();
    if (node) {
      translator.PrepareMotionKeys(1);
      translator.Export(0);
    }
    return node;
  }
  BaseTag* ObjectTag(BaseObject* object) { return object->MakeTag(kOstrelObjectTagId, object->GetLastTag()); }
};

TEST_F(SubdivisionTest, ASurfaceAboveGivesTheRenderersSubdivision) {
  struct Case {
    const char* label;
    Int32 type, uv, iterations;
    bool surfaceTranslated;
    Int32 expectedType, expectedUv;
  };
  // The iteration count 258 does not fit the node's byte parameter, so 258 & 0xff = 2 is expected
  // there. The UV modes are mapped rather than numbered in sequence: standard gives 0, boundary 1
  // and edge 3.
  const Case cases[] = {
      {"Catmull-Clark", SDSOBJECT_TYPE_CATMULLCLARK, SDSOBJECT_SUBDIVIDE_UV_STANDARD, 3, false, 1, 0},
      {"bilinear, boundary UVs", SDSOBJECT_TYPE_BILINEAR, SDSOBJECT_SUBDIVIDE_UV_BOUNDARY, 258, false, 2, 1},
      {"edge UVs", SDSOBJECT_TYPE_CATMULLCLARK, SDSOBJECT_SUBDIVIDE_UV_EDGE, 1, false, 1, 3},
      {"surface with its own translator", SDSOBJECT_TYPE_CATMULLCLARK, SDSOBJECT_SUBDIVIDE_UV_EDGE, 1, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    BaseObject* surface = Add(Osds, "Surface");
    BaseContainer* data = surface->GetDataInstance();
    data->SetInt32(SDSOBJECT_TYPE, c.type);
    data->SetInt32(SDSOBJECT_SUBDIVIDE_UV, c.uv);
    data->SetInt32(SDSOBJECT_SUBRAY, c.iterations);
    // The surface's translator has to be in the graph before the mesh is exported, because its
    // presence is what keeps the subdivision off the mesh's node.
    if (c.surfaceTranslated) graph.AddTranslator(Make(surface, "polymesh"));
    GeometryTranslator translator(Mesh(surface, {CPolygon(0, 1, 2, 3)}), &context);
    OtNode* node = Translate(translator);
    ASSERT_NE(node, nullptr);
    if (c.surfaceTranslated) {
      EXPECT_EQ(OxNodeGetInt(node, "subdiv_type"), 0);  // the entry's default: not written
      continue;
    }
    EXPECT_EQ(OxNodeGetInt(node, "subdiv_type"), c.expectedType);
    EXPECT_EQ(OxNodeGetByte(node, "subdiv_iterations"), c.iterations & 0xff);
    EXPECT_EQ(OxNodeGetInt(node, "subdiv_uv_smoothing"), c.expectedUv);
    // Smooth subdivision leaves the normals to the renderer.
    EXPECT_EQ(OxArrayGetNumElements(OxNodeGetArray(node, "nlist")), c.type == SDSOBJECT_TYPE_BILINEAR ? 4u : 0u);
  }
}

TEST_F(SubdivisionTest, CreasesListPointsFirstThenEdgesAndStayInsideTheMesh) {
  BaseObject* surface = Add(Osds, "Surface");
  surface->GetDataInstance()->SetInt32(SDSOBJECT_SUBRAY, 2);
  // A triangle {0, 1, 2, 2} and a quad; the tag holds a sixth point and a third polygon the
  // mesh does not have.
  PolygonObject* mesh = Mesh(surface, {CPolygon(0, 1, 2), CPolygon(1, 2, 3, 4)}, 5);
  auto* weights = static_cast<SubdivisionWeightTag*>(mesh->MakeTag(Tsdsweight, mesh->GetLastTag()));
  // The second list holds four edge weights per polygon, in the order a–b, b–c, c–d, d–a. The
  // triangle's third slot is the edge 2–2, which joins a point to itself, so its weight of 1 must
  // give no crease.
  weights->SetWeights({0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f},
                      {1.0f, 1.0f, 1.0f, 1.0f, /* quad */ 0.0f, 0.0f, 0.5f, 0.0f, /* none */ 1.0f, 1.0f, 1.0f, 1.0f});
  GeometryTranslator translator(mesh, &context);
  OtNode* node = Translate(translator);
  ASSERT_NE(node, nullptr);
  // A point crease is written as a pair naming the point twice, so point 1 gives 1, 1. The edges
  // 0–1, 1–2 and 2–0 of the triangle and 3–4 of the quad follow.
  EXPECT_EQ(UInts(node, "crease_idxs"), (std::vector<unsigned>{1, 1, 0, 1, 1, 2, 2, 0, 3, 4}));
  // One sharpness per index pair, five in all. With two iterations a weight of 0.5 gives 0.75 and
  // a weight of 1 gives 3.
  EXPECT_EQ(Floats(node, "crease_sharpness"), (std::vector<float>{0.75f, 3.0f, 3.0f, 3.0f, 0.75f}));

  // The tag's own iterations replace the surface's, the sharpness keeps the surface's.
  weights->GetDataInstance()->SetBool(1102, true);
  weights->GetDataInstance()->SetInt32(1101, 5);
  // Exporting again with the same translator updates the same node, so `node` stays valid for the
  // checks below.
  translator.Export(0);
  EXPECT_EQ(OxNodeGetByte(node, "subdiv_iterations"), 5);
  EXPECT_FLOAT_EQ(Floats(node, "crease_sharpness").front(), 0.75f);
}

TEST_F(SubdivisionTest, TheObjectTagChoosesTheExportedVertexMaps) {
  struct Case {
    const char* label;
    Int32 mode;
    bool listSecond;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"none", 0, false, {}},
      {"listed", 1, true, {"vmap_second"}},
      {"all", 2, false, {"vmap_first", "vmap_second"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PolygonObject* mesh = Mesh(nullptr, {CPolygon(0, 1, 2, 3)});
    std::vector<BaseTag*> maps;
    for (const char* name : {"First", "Second"}) {
      // Each map goes after the last tag, so the tags keep the order of the names.
      auto* map = static_cast<VariableTag*>(mesh->MakeTag(Tvertexmap, mesh->GetLastTag()));
      map->SetName(String(name));
      map->Resize(4);
      maps.push_back(map);
    }
    BaseContainer* settings = ObjectTag(mesh)->GetDataInstance();
    settings->SetInt32(static_cast<Int32>(HashName("polymesh.vertexmap_export")), c.mode);
    // The list is stored in every case but filled only for "listed". The "all" case therefore
    // shows that its mode exports both maps even when the list is empty.
    InExcludeData list;
    if (c.listSecond) list.InsertObject(maps[1], 0);
    settings->SetData(static_cast<Int32>(HashName("polymesh.vertexmaps")), GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));
    GeometryTranslator translator(mesh, &context);
    OtNode* node = Translate(translator);
    ASSERT_NE(node, nullptr);
    std::vector<std::string> exported;
    // The names are probed in a fixed order, so the comparison does not depend on the order in
    // which the node declares them.
    for (const char* name : {"vmap_first", "vmap_second"})
      if (OxNodeLookUpUserParameter(node, name)) exported.push_back(name);
    EXPECT_EQ(exported, c.expected);
  }
}

TEST_F(SubdivisionTest, ColoursPerPolygonCornerFollowTheWinding) {
  PolygonObject* mesh = Mesh(nullptr, {CPolygon(0, 1, 2, 3)});
  auto* colors = static_cast<VertexColorTag*>(mesh->MakeTag(Tvertexcolor, mesh->GetLastTag()));
  colors->SetName(String("Paint"));
  // Switches the tag to colours per polygon corner, with room for one polygon, before any corner
  // is set.
  colors->SetPerPointMode(false, 1);
  // Red carries the corner's own number, so the values read back show which corner each one came
  // from.
  for (Int32 corner = 0; corner < 4; ++corner)
    colors->SetPolygonColor(0, corner, ColorA32(static_cast<Float32>(corner), 0.0f, 0.0f, 1.0f));
  GeometryTranslator translator(mesh, &context);
  OtNode* node = Translate(translator);
  ASSERT_NE(node, nullptr);
  // The indices simply count up, one value per corner; the change of winding shows in the order of
  // the values instead.
  EXPECT_EQ(UInts(node, "vmap_paintidxs"), (std::vector<unsigned>{0, 1, 2, 3}));
  const OtArray* values = OxNodeGetArray(node, "vmap_paint");
  ASSERT_NE(values, nullptr);
  std::vector<float> reds;
  for (uint32_t i = 0; i < OxArrayGetNumElements(values); ++i) reds.push_back(OxArrayGetRGBA(values, i).r);
  EXPECT_EQ(reds, (std::vector<float>{0, 3, 2, 1}));  // corners a, d, c, b
}

TEST_F(SubdivisionTest, TheObjectTagGivesTheSssSetAndSidedness) {
  PolygonObject* mesh = Mesh(nullptr, {CPolygon(0, 1, 2, 3)});
  BaseContainer* settings = ObjectTag(mesh)->GetDataInstance();
  // These ids belong to the object tag's container; the 1102 set on the weight tag in the crease
  // test is a separate setting.
  settings->SetString(1102, String("skin"));
  settings->SetBool(1103, false);
  GeometryTranslator translator(mesh, &context);
  OtNode* node = Translate(translator);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(std::string(OxNodeGetStr(node, "sss_setname").c_str()), "skin");
  EXPECT_EQ(OxNodeGetByte(node, "sidedness"), 0);

  // With the switch on, the mask the tag gives with the entry's values (two-sided for some rays).
  settings->SetBool(1103, true);
  // 254 has every bit of the byte but the lowest set, so it can be told from both 0 and a full
  // mask of 255.
  settings->SetInt32(static_cast<Int32>(HashName("polymesh.sidedness")), 254);
  // A second translator exports the mesh from the start with the changed settings.
  GeometryTranslator masked(mesh, &context);
  EXPECT_EQ(OxNodeGetByte(Translate(masked), "sidedness"), 254);
}

}  // namespace

}  // namespace geometry_subdivision_test
