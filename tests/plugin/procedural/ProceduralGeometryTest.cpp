// Preview geometry read from renderer shape nodes: n-gon splitting and the guards against bad
// index lists, non-finite vertices, motion-key bounds, curve counts, instance chains and the
// content's bounds and option matching.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/CoreFixture.h"
#include "ProceduralNodes.h"
#include "c4d.h"
#include "host_testing.h"
#include "plugin/procedural/ProceduralContent.h"

namespace procedural_geometry_test {  // this file's helpers and tests, apart from its neighbours'

using namespace procedural_nodes;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Collect returns the content itself, and many tests drop it at once and keep only what
// GetGeometry gave them. The snapshot must therefore keep its geometries alive without the
// content.
class ProceduralGeometryTest : public CoreTest {
protected:
  void SetUp() override {
    CoreTest::SetUp();
    HostTestResetRegistry();
  }
  void TearDown() override {
    HostTestResetRegistry();
    CoreTest::TearDown();
  }
  // A content collected from the test universe.
  std::unique_ptr<ProceduralContent> Collect(ProceduralPreviewOptions options = {}) {
    auto content = std::make_unique<ProceduralContent>(options);
    content->CollectGeometry(nullptr, universe_);
    return content;
  }
};

// The cast to a reference throws for a geometry that is not a mesh, which fails the test. A mesh
// without a polygon object, as in bounds-only mode, gives an empty list.
std::vector<CPolygon> PolygonsOf(const AbstractProceduralGeometry& g) {
  const auto* mesh = dynamic_cast<const OstrelPolymeshGeometry&>(g).GetPolygonObject();
  return mesh ? std::vector<CPolygon>(mesh->GetPolygonR(), mesh->GetPolygonR() + mesh->GetPolygonCount())
              : std::vector<CPolygon>{};
}

// The valid flag is checked as well, since the corner values alone do not tell whether the box was
// ever filled.
void ExpectBox(const ProceduralBounds& b, const Vector& min, const Vector& max) {
  EXPECT_TRUE(b.valid);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_DOUBLE_EQ(b.min[axis], min[axis]) << "axis " << axis;
    EXPECT_DOUBLE_EQ(b.max[axis], max[axis]) << "axis " << axis;
  }
}

OtMatrix Translation(float x, float y, float z) { return OxM4Translation(OtVector{x, y, z}); }

}  // namespace

TEST_F(ProceduralGeometryTest, FacesBecomeHostPolygonsAndBadFacesAreLeftOut) {
  struct Case {
    const char* name;
    std::initializer_list<unsigned> nsides;
    std::initializer_list<unsigned> vidxs;
    std::vector<CPolygon> expected;
  };
  // Six vertices make 5 the highest index a face may use.
  const std::vector<OtVector> six = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 2, 0}, {-1, 1, 0}};
  // A triangle repeats its last corner, as in 0 1 2 2. Larger faces give one quad from their first
  // four corners, then a triangle from corner 0 for each further one: the hexagon becomes 0 1 2 3,
  // 0 3 4 4 and 0 4 5 5. A face that is left out still uses up its indices: the two-corner face
  // takes 4 and 5, so the next one starts at 0. The count 4000000000 would turn negative in a
  // signed 32-bit integer, so it must be compared with the remaining indices without such a
  // conversion.
  const Case cases[] = {
      {"triangle and quad", {3, 4}, {0, 1, 2, 0, 1, 2, 3}, {{0, 1, 2, 2}, {0, 1, 2, 3}}},
      {"pentagon", {5}, {0, 1, 2, 3, 4}, {{0, 1, 2, 3}, {0, 3, 4, 4}}},
      {"hexagon", {6}, {0, 1, 2, 3, 4, 5}, {{0, 1, 2, 3}, {0, 3, 4, 4}, {0, 4, 5, 5}}},
      {"two-corner face consumes its indices", {2, 3}, {4, 5, 0, 1, 2}, {{0, 1, 2, 2}}},
      {"index past the vertices", {3, 3}, {0, 1, 9, 0, 1, 2}, {{0, 1, 2, 2}}},
      {"index list runs short", {3, 4}, {0, 1, 2, 0, 1}, {{0, 1, 2, 2}}},
      {"huge corner count", {3, 4000000000u}, {0, 1, 2, 3}, {{0, 1, 2, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new universe for each case keeps the previous mesh out, so the content holds exactly one
    // geometry.
    OxUniverseDestroy(universe_);
    universe_ = OxUniverse();
    Mesh(universe_, "/m", six, c.nsides, c.vidxs);
    auto content = Collect();
    auto geometry = content->GetGeometry();
    ASSERT_TRUE(geometry);
    ASSERT_EQ(geometry->size(), 1u);
    EXPECT_EQ(PolygonsOf(*geometry->front()), c.expected);
  }
}

TEST_F(ProceduralGeometryTest, NonFiniteVerticesSitAtTheOriginOnlyPointsCountThemInTheBox) {
  // One NaN component is enough to make the whole fourth vertex non-finite.
  const std::vector<OtVector> vertices = {{1, 1, 1}, {2, 1, 1}, {2, 2, 1}, {kNaN, 0, 0}};
  Mesh(universe_, "/m", vertices, {4}, {0, 1, 2, 3});
  Points(universe_, "/p", vertices);
  auto geometry = Collect()->GetGeometry();
  ASSERT_EQ(geometry->size(), 2u);
  // Geometries come in the order their nodes were made: the mesh is first, the points second.
  const auto& mesh = dynamic_cast<const OstrelPolymeshGeometry&>(*(*geometry)[0]);
  // The bad vertex keeps its slot, so the indices of the face stay right.
  EXPECT_EQ(mesh.GetPolygonObject()->GetPointR()[3], Vector(0, 0, 0));
  // Host space: z mirrored.
  ExpectBox(mesh.GetBounds(), Vector(1, 1, -1), Vector(2, 2, -1));
  // Here the origin that replaces the bad point does count, which pulls the minimum x and y down
  // to 0 and the maximum z up to 0.
  ExpectBox((*geometry)[1]->GetBounds(), Vector(0, 0, -1), Vector(2, 2, 0));
}

TEST_F(ProceduralGeometryTest, TheBoxCoversEveryMotionKeyTheDataTheFirstOnly) {
  // Four values in two keys are two points per key: x runs from 0 to 1 in the first key and from 5
  // to 6 in the second. The box reaches 6, while only the first key's two positions are kept.
  Points(universe_, "/p", {{0, 0, 0}, {1, 1, 1}, {5, 0, 0}, {6, 1, 1}}, 2);
  auto geometry = Collect()->GetGeometry();
  ASSERT_EQ(geometry->size(), 1u);
  const auto& points = dynamic_cast<const OstrelPointsGeometry&>(*geometry->front());
  EXPECT_EQ(points.GetPositions().size(), 2u);
  ExpectBox(points.GetBounds(), Vector(0, 0, -1), Vector(6, 1, 0));
}

TEST_F(ProceduralGeometryTest, CurvesMapTheirBasisAndNeverCountPastTheirPoints) {
  struct Case {
    int basis;
    std::vector<unsigned> counts;  // empty: no "num_points"
    Int32 splineType;
    std::vector<uint32_t> expected;
  };
  // Without counts all six points form one curve. Counts are cut to what is left of the six: 5, 5,
  // 5 becomes 5, then 1, then 0, and the emptied curve keeps its entry. The spline types expected
  // for basis 2, 7, 3 and 1 are 1, 4, 0 and 3.
  const Case cases[] = {{2, {}, 1, {6}}, {7, {2, 4}, 4, {2, 4}}, {3, {5, 5, 5}, 0, {5, 1, 0}}, {1, {3, 1, 2}, 3, {3, 1, 2}}};
  for (const Case& c : cases) {
    OxUniverseDestroy(universe_);
    universe_ = OxUniverse();
    OtNode* node = OxNode(universe_, "curves", "/c");
    OxNodeSetArray(node, "points", Vectors({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}}));
    OxNodeSetInt(node, "basis", c.basis);
    if (!c.counts.empty()) {
      // The counts are known only at run time here, so the array is filled by hand; the UInts
      // helper takes a braced list.
      OtArray* counts = OxArrayAllocate(static_cast<uint32_t>(c.counts.size()), 1, OX_TYPE_UINT);
      for (uint32_t i = 0; i < c.counts.size(); ++i) OxArraySetUInt(counts, i, c.counts[i]);
      OxNodeSetArray(node, "num_points", counts);
    }
    auto geometry = Collect()->GetGeometry();
    ASSERT_EQ(geometry->size(), 1u);
    const auto& curves = dynamic_cast<const OstrelCurvesGeometry&>(*geometry->front());
    EXPECT_EQ(curves.GetSplineType(), c.splineType) << "basis " << c.basis;
    EXPECT_EQ(curves.GetCurvePointCounts(), c.expected) << "basis " << c.basis;
  }
}

TEST_F(ProceduralGeometryTest, InstancesFollowTheirChainAndDropWhatTheyCannotReach) {
  OtNode* mesh = Mesh(universe_, "/m", Square(), {4}, {0, 1, 2, 3});
  // An offset in z that no other node has, so it would show at once if the target's matrix leaked
  // into an instance.
  OxNodeSetMatrix(mesh, "matrix", Translation(0, 0, 7));
  OtNode* b = Instance(universe_, "/b", mesh, Translation(0, 2, 0), false);
  // Without inheritance the instance keeps its own offset (1, 0, 0). The one that inherits, over
  // an equal chain, adds the (0, 2, 0) of the instance it points to and lands at (1, 2, 0).
  Instance(universe_, "/a_alone", b, Translation(1, 0, 0), false);
  OtNode* b2 = Instance(universe_, "/b2", mesh, Translation(0, 2, 0), false);
  Instance(universe_, "/a_times_b", b2, Translation(1, 0, 0), true);
  // Loops and an invisible target give no geometry, and no hang.
  OtNode* loop1 = Instance(universe_, "/loop1", nullptr, Translation(0, 0, 0));
  OtNode* loop2 = Instance(universe_, "/loop2", loop1, Translation(0, 0, 0));
  OxNodeSetPtr(loop1, "node", loop2);
  OtNode* hidden = Mesh(universe_, "/hidden", Square(), {4}, {0, 1, 2, 3});
  // Hiding the mesh removes both the mesh itself and the instance that points at it.
  OxNodeSetByte(hidden, "visibility", 0);
  Instance(universe_, "/of_hidden", hidden, Translation(0, 0, 0));
  OxNode(universe_, "box", "/box");
  OxNode(universe_, "sphere", "/sphere");

  auto geometry = Collect()->GetGeometry();
  std::map<std::string, const AbstractProceduralGeometry*> byName;
  // The map holds plain pointers, which stay good only as long as the snapshot above lives.
  for (const auto& g : *geometry) byName[g->GetName().GetUtf8()] = g.get();
  // The five are /m, /b, /a_alone, /b2 and /a_times_b. Names are the keys, so two geometries
  // sharing a name would also make this fail.
  ASSERT_EQ(byName.size(), 5u) << "mesh and four instances of it";
  EXPECT_FALSE(byName.count("/loop1") || byName.count("/of_hidden") || byName.count("/box"));
  // The instance's matrix is its chain's alone (the target's own matrix is not in it).
  EXPECT_EQ(byName["/a_alone"]->GetMatrix().off, Vector(1, 0, 0));
  EXPECT_EQ(byName["/a_times_b"]->GetMatrix().off, Vector(1, 2, 0));
  // Bounds are in the geometry's own space: the instance is moved by 1 in x, yet its box still
  // starts at 0.
  ExpectBox(byName["/a_alone"]->GetBounds(), Vector(0, 0, 0), Vector(1, 1, 0));
}

TEST_F(ProceduralGeometryTest, AContentOfSkippedShapesIsEmptyAndUnloaded) {
  OxNode(universe_, "box", "/box");
  OxNode(universe_, "sphere", "/sphere");
  // This mesh would give geometry if it were visible, so the test covers a skipped node as well as
  // skipped kinds.
  OxNodeSetByte(Mesh(universe_, "/m", Square(), {4}, {0, 1, 2, 3}), "visibility", 0);
  auto content = Collect();
  EXPECT_TRUE(content->GetGeometry()->empty());
  EXPECT_FALSE(content->IsLoaded());
  ProceduralBounds bounds;
  content->ComputeBounds(bounds);
  // With nothing to enclose, the result is a valid box of zero size at the origin, not an invalid
  // one.
  ExpectBox(bounds, Vector(0, 0, 0), Vector(0, 0, 0));
}

TEST_F(ProceduralGeometryTest, TheContentBoxTakesEachGeometryUnderItsMatrix) {
  OtNode* mesh = Mesh(universe_, "/m", Square(), {4}, {0, 1, 2, 3});
  OxNodeSetMatrix(mesh, "matrix", Translation(10, 0, 0));
  OtNode* nested = OxNode(universe_, "procedural", "/nested");
  OxNodeSetVec(nested, "min", -1, -2, -3);
  OxNodeSetVec(nested, "max", 1, 2, 3);
  auto content = Collect();
  ProceduralBounds bounds;
  content->ComputeBounds(bounds);
  // The mesh spans 0 to 1 in x and moves to 10 to 11; joined with the nested box's -1 to 1 this
  // gives -1 to 11. The nested box is symmetric in z, so mirroring does not change it.
  ExpectBox(bounds, Vector(-1, -2, -3), Vector(11, 2, 3));
}

TEST_F(ProceduralGeometryTest, BoundsOnlyKeepsTheBoxAndDropsTheData) {
  Mesh(universe_, "/m", Square(), {4}, {0, 1, 2, 3});
  ProceduralPreviewOptions options;
  options.boundsOnly = true;
  auto geometry = Collect(options)->GetGeometry();
  ASSERT_EQ(geometry->size(), 1u);
  EXPECT_EQ(dynamic_cast<const OstrelPolymeshGeometry&>(*geometry->front()).GetPolygonObject(), nullptr);
  // Having data does not mean having polygons: a geometry reduced to its box still counts, so
  // callers must check the polygon object for null.
  EXPECT_TRUE(geometry->front()->HasData());
  ExpectBox(geometry->front()->GetBounds(), Vector(0, 0, 0), Vector(1, 1, 0));
}

TEST_F(ProceduralGeometryTest, MatchesOptionsTable) {
  struct Case {
    ProceduralPreviewOptions stored, requested;
    bool matches;
  };
  // The rows show three rules. A differing boundsOnly never matches. When both keep bounds only,
  // the tolerance does not matter, as with 0.5 against 2.0. Otherwise the tolerances must agree,
  // while a differing optimize flag alone changes nothing.
  const Case cases[] = {
      {{false, true, 0.5}, {false, false, 0.5}, true},  {{false, true, 0.5}, {false, true, 1.0}, false},
      {{false, false, 0.0}, {false, true, 0.0}, true},  {{true, false, 0.0}, {false, false, 0.0}, false},
      {{true, true, 0.5}, {true, false, 2.0}, true},    {{false, false, 0.0}, {false, true, 0.5}, false},
  };
  for (const Case& c : cases) {
    ProceduralContent content(c.stored);
    EXPECT_EQ(content.MatchesOptions(c.requested), c.matches)
        << c.stored.boundsOnly << c.stored.optimize << c.stored.tolerance << " vs " << c.requested.boundsOnly
        << c.requested.optimize << c.requested.tolerance;
  }
}

TEST_F(ProceduralGeometryTest, HostObjectsAreScaledWithTheirOffset) {
  OtNode* points = Points(universe_, "/p", {{1, 2, 3}});
  OxNodeSetMatrix(points, "matrix", Translation(1, 0, 0));
  OtNode* mesh = Mesh(universe_, "/m", Square(), {4}, {0, 1, 2, 3});
  OxNodeSetMatrix(mesh, "matrix", Translation(0, 1, 0));
  auto geometry = Collect()->GetGeometry();
  ASSERT_EQ(geometry->size(), 2u);
  for (const auto& g : *geometry) {
    // The scale applies to the points and to the matrix offset alike; scaling only one would shift
    // the object against its neighbours.
    BaseObject* object = g->CreateHostObject(2.0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetName(), g->GetName());
    auto* pointObject = static_cast<PointObject*>(object);
    if (g->GetName().GetUtf8() == "/p") {
      // The point (1, 2, 3) is mirrored in z to (1, 2, -3) and then doubled.
      EXPECT_EQ(pointObject->GetPointR()[0], Vector(2, 4, -6));
      EXPECT_EQ(object->GetMl().off, Vector(2, 0, 0));
    } else {
      // Corner 2 of the square is (1, 1, 0), so doubling gives (2, 2, 0).
      EXPECT_EQ(pointObject->GetPointR()[2], Vector(2, 2, 0));
      EXPECT_EQ(object->GetMl().off, Vector(0, 2, 0));
      EXPECT_NE(object->GetTag(Tphong), nullptr);
    }
    // The created object belongs to the caller and is in no document, so it is freed here.
    BaseObject::Free(object);
  }
}

}  // namespace procedural_geometry_test
