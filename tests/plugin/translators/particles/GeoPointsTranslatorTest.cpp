// Points of a mesh with a mesh-particles tag: the points a selection chooses, point
// quadruples as matrices, radii from polygon areas, and vertex maps and colours as user data.
#include <memory>
#include <string>
#include <vector>

#include "support/TranslatorFixture.h"
#include "c4d_hosttypes.h"
#include "plugin/objects/PointShapes.h"
#include "plugin/translators/geometry/GeoPointsTranslator.h"

namespace geo_points_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// Runs GeoPointsTranslator on small hand-built meshes and compares its chosen points, matrices and
// node arrays with values that can be worked out by hand. A test typically builds a mesh, adds the
// mesh-particles tag, fills the tag's container and only then calls Translate, which takes a new
// translator from Init to the export of key 0. The quadruple test and the test without a polygon
// form drive the translator themselves, because they check its state without exporting a node.
enum : Int32 { kRadiusMode = 1100, kUserDataSource = 1109, kSelectionName = 1111 };

class GeoPointsTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    // SetUp runs before each test, so the tag type is registered only if it isn't known yet.
    if (!FindPlugin(kMeshParticlesTagId))
      RegisterTagPlugin(kMeshParticlesTagId, String("Mesh Particles"), TAG_VISIBLE, &BareTag::Alloc, String(), nullptr, 0);
  }
  // A row of three unit quads (eight points), plus one point no polygon uses.
  PolygonObject* Strip() {
    PolygonObject* mesh = PolygonObject::Alloc(9, 3);
    mesh->SetName(String("strip"));
    for (Int32 i = 0; i < 4; ++i) {
      mesh->GetPointW()[i] = Vector(i, 0, 0);
      mesh->GetPointW()[4 + i] = Vector(i, 1, 0);
    }
    mesh->GetPointW()[8] = Vector(9, 9, 0);
    // The corners go round each unit square, so quad 1 is points 1, 2, 6, 5 and every quad has
    // area 1.
    for (Int32 q = 0; q < 3; ++q) mesh->GetPolygonW()[q] = CPolygon(q, q + 1, q + 5, q + 4);
    doc->InsertObject(mesh, nullptr, nullptr);
    return mesh;
  }
  // Each call builds a new translator, so a changed tag is read afresh. CreateNode is called only
  // when EnsureNode has left no node. The caller owns the result and must keep it while reading
  // through its GetNode.
  std::unique_ptr<GeoPointsTranslator> Translate(PolygonObject* mesh, BaseTag* tag, bool quadruples = false) {
    auto t = std::make_unique<GeoPointsTranslator>(mesh, tag, &context);
    t->SetPointQuadruples(quadruples);
    t->Init();
    context.SetMotionKeyCount(1);
    t->EnsureNode();
    if (!t->GetNode()) t->CreateNode();
    t->PrepareMotionKeys(1);
    t->Export(0);
    return t;
  }
  // A missing array gives an empty vector, so a caller's size check fails instead of reading
  // through null.
  static std::vector<float> Floats(OtNode* node, const char* name) {
    std::vector<float> out;
    const OtArray* array = OxNodeGetArray(node, OtString(name));
    for (uint32_t i = 0; array && i < OxArrayGetNumElements(array); ++i) out.push_back(OxArrayGetFlt(array, i));
    return out;
  }
};

TEST_F(GeoPointsTest, ASelectionNamedByTheTagChoosesItsPointsInAscendingOrder) {
  PolygonObject* mesh = Strip();
  auto* selection = static_cast<SelectionTag*>(mesh->MakeTag(Tpointselection));
  selection->SetName(String("chosen"));
  // Selected in descending order, so the ascending result can't simply echo the order of the
  // calls.
  selection->GetBaseSelect()->Select(6);
  selection->GetBaseSelect()->Select(2);
  BaseTag* tag = mesh->MakeTag(kMeshParticlesTagId);
  tag->GetDataInstance()->SetString(kSelectionName, String("chosen"));
  auto t = Translate(mesh, tag);
  EXPECT_EQ(t->GetChosenPoints(), (std::vector<Int32>{2, 6}));
  const OtArray* points = OxNodeGetArray(t->GetNode(), OtString("points"));
  ASSERT_EQ(OxArrayGetNumElements(points), 2u);
  // Element 1 is mesh point 6, the upper point 4 + 2, hence (2, 1, 0).
  EXPECT_EQ(OxArrayGetVec(points, 1), (OtVector{2.0f, 1.0f, 0.0f}));

  // A name that matches no selection falls back to all nine points, including the one no polygon
  // uses.
  tag->GetDataInstance()->SetString(kSelectionName, String("no such tag"));
  EXPECT_EQ(Translate(mesh, tag)->GetChosenPoints().size(), 9u);
}

TEST_F(GeoPointsTest, PointQuadruplesGiveOneMatrixPerFourPoints) {
  PolygonObject* mesh = PolygonObject::Alloc(6, 0);
  // The first point of a group is the origin and the next three are the axis tips: 12 - 10 gives x
  // length 2, then 3 and 4 for y and z.
  const Vector points[] = {{10, 0, 0}, {12, 0, 0}, {10, 3, 0}, {10, 0, 4}, {20, 0, 0}, {21, 0, 0}};
  for (Int32 i = 0; i < 6; ++i) mesh->GetPointW()[i] = points[i];
  doc->InsertObject(mesh, nullptr, nullptr);
  BaseTag* tag = mesh->MakeTag(kMeshParticlesTagId);
  tag->GetDataInstance()->SetInt32(POINT_SHAPE, 100);
  auto t = std::make_unique<GeoPointsTranslator>(mesh, tag, &context);
  t->SetPointQuadruples(true);
  t->Init();
  // Each group is represented by its first point, and the incomplete second group still counts.
  // This must hold before ReadMatrices, which receives only a pointer to room for two matrices.
  ASSERT_EQ(t->GetChosenPoints(), (std::vector<Int32>{0, 4}));
  std::vector<Matrix> matrices(2);
  t->PrepareMotionKeys(1);
  t->ReadMatrices(matrices.data());
  EXPECT_EQ(matrices[0], Matrix(Vector(10, 0, 0), Vector(2, 0, 0), Vector(0, 3, 0), Vector(0, 0, 4)));
  // The second group lacks its last two points: unit axes stand in.
  EXPECT_EQ(matrices[1], Matrix(Vector(20, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
}

TEST_F(GeoPointsTest, PolygonAreaRadiiAreRelativeToTheLargestAndZeroForUnusedPoints) {
  PolygonObject* mesh = Strip();
  BaseTag* tag = mesh->MakeTag(kMeshParticlesTagId);
  tag->GetDataInstance()->SetInt32(kRadiusMode, 3);
  auto t = Translate(mesh, tag);
  const std::vector<float> radius = Floats(t->GetNode(), "radius");
  ASSERT_EQ(radius.size(), 9u);
  // Points 1, 2, 5 and 6 belong to two quads yet get the same radius as the end points, so areas
  // are not summed per point.
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(radius[i], 1.0f) << i;
  EXPECT_FLOAT_EQ(radius[8], 0.0f);
}

TEST_F(GeoPointsTest, VertexMapsAndColoursOfChosenPointsBecomeUserData) {
  PolygonObject* mesh = Strip();
  auto* weights = static_cast<VariableTag*>(mesh->MakeTag(Tvertexmap));
  weights->SetName(String("My Weights"));
  weights->Resize(9);
  for (Int32 i = 0; i < 9; ++i) static_cast<Float32*>(weights->GetLowlevelDataAddressW())[i] = 0.1f * static_cast<Float32>(i);
  auto* colors = static_cast<VertexColorTag*>(mesh->MakeTag(Tvertexcolor));
  colors->SetName(String("tint"));
  colors->SetPerPointMode(true, 9);
  // Only point 5 gets a colour, leaving point 3 to show what an unset one exports.
  colors->SetPointColor(5, ColorA32(0.5f, 0.25f, 1.0f, 1.0f));
  auto* selection = static_cast<SelectionTag*>(mesh->MakeTag(Tpointselection));
  selection->SetName(String("pick"));
  selection->GetBaseSelect()->Select(5);
  selection->GetBaseSelect()->Select(3);
  BaseTag* tag = mesh->MakeTag(kMeshParticlesTagId);
  tag->GetDataInstance()->SetInt32(kUserDataSource, 2);
  tag->GetDataInstance()->SetString(kSelectionName, String("pick"));
  auto t = Translate(mesh, tag);
  OtNode* node = t->GetNode();
  // The tag name is lowercased, its space becomes an underscore and "vmap_" goes in front. The
  // values follow the chosen points 3 and 5, hence 0.3 and 0.5.
  const std::vector<float> values = Floats(node, "vmap_my_weights");
  ASSERT_EQ(values.size(), 2u);
  EXPECT_FLOAT_EQ(values[0], 0.3f);
  EXPECT_FLOAT_EQ(values[1], 0.5f);
  const OtArray* tint = OxNodeGetArray(node, OtString("vmap_tint"));
  ASSERT_NE(tint, nullptr);
  EXPECT_EQ(OxArrayGetRGBA(tint, 1), (OtRGBA{0.5f, 0.25f, 1.0f, 1.0f}));
  EXPECT_EQ(OxArrayGetRGBA(tint, 0), (OtRGBA{0.0f, 0.0f, 0.0f, 0.0f}));
}

TEST_F(GeoPointsTest, WithoutAPolygonFormNothingIsSetUp) {
  BaseObject* empty = Add(Onull, "empty");
  BaseTag* tag = empty->MakeTag(kMeshParticlesTagId);
  GeoPointsTranslator t(empty, tag, &context);
  t.Init();
  // A null object has no polygons to read, so Init reports this once and leaves the particle count
  // at zero.
  EXPECT_EQ(RendererMessageCount("Failed to setup polygon object of node empty"), 1);
  EXPECT_EQ(t.GetParticleCount(), 0u);
}

}  // namespace

}  // namespace geo_points_translator_test
