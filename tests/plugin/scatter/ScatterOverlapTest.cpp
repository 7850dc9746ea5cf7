// Overlap removal: point boxes and their radii, the shape bounds override, the grid's
// results against a pairwise test (within a batch and across batches), its table of cells,
// and the removal with its refill on a scatter object.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "c4d.h"
#include "c4d_basedocument.h"
#include "c4d_customdata.h"
#include "c4d_description.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/scatter/ScatterCellTable.h"
#include "plugin/scatter/ScatterOverlapGrid.h"
#include "plugin/scatter/ScatterParameters.h"
#include "plugin/scatter/ScatterPointData.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/maths/Units.h"
#include "support/StartedPluginFixture.h"

namespace scatter_overlap_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Builds a box of the full size given, centred on the origin. FinishPointBox then derives the
// radii, normals and extents from the corners, so these must be filled first.
ScatterPointBox AxisBox(const Vector& size, Int32 type) {
  ScatterPointBox box;
  const Vector lo = size * -0.5, hi = size * 0.5;
  // Corners 0 to 3 go round the low z face and 4 to 7 round the high z face in the same order.
  // Corner 0 is therefore the minimum and corner 6 the maximum, which the tests below use.
  const Vector corners[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                             {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  std::copy(std::begin(corners), std::end(corners), box.corners);
  FinishPointBox(box, type);
  return box;
}

// n points at random places in a cube of the given side.
void RandomPoints(ScatterPointData& points, UInt32 n, Float side, Int32 seed) {
  // The same seed gives the same points again, which lets a test compare two runs. The cube is
  // flattened to a tenth of its side in z, which crowds the points and makes overlaps more
  // frequent.
  RandomGenerator random;
  random.Init(seed);
  points.Resize(n);
  for (UInt32 i = 0; i < n; ++i)
    points.matrices[i].off = Vector(random.Get01() * side, random.Get01() * side, random.Get01() * side * 0.1);
}

}  // namespace

TEST(ScatterPointBox, RadiiAndSpheres) {
  const ScatterPointBox box = AxisBox(Vector(2, 4, 6), 0);
  // The half sizes are 1, 2 and 3. The inner radius is the smallest of them, and the outer one
  // reaches a corner: sqrt(1 + 4 + 9) = sqrt(14).
  EXPECT_NEAR(box.innerRadius, 1.0, 1e-6);
  EXPECT_NEAR(box.outerRadius, std::sqrt(14.0), 1e-6);
  EXPECT_EQ(box.normals[0], Vector(0, 0, -1));
  EXPECT_EQ(box.normals[1], Vector(1, 0, 0));
  EXPECT_EQ(box.normals[2], Vector(0, 1, 0));
  // Normal 2 points along y, so the box ends at half its y size, 4 / 2 = 2, in that direction.
  EXPECT_DOUBLE_EQ(box.maximumExtents[2], 2.0);

  // Type 2 turns the same corners into a sphere with a single radius of 2. Minimum and maximum
  // follow the sphere and not the corners: z ends at 2 where the box reached 3.
  const ScatterPointBox sphere = AxisBox(Vector(2, 4, 6), 2);
  EXPECT_DOUBLE_EQ(sphere.innerRadius, 2.0);
  EXPECT_DOUBLE_EQ(sphere.outerRadius, 2.0);
  EXPECT_EQ(sphere.minimum, Vector(-2, -2, -2));
  EXPECT_EQ(sphere.maximum, Vector(2, 2, 2));

  ScatterPointData points;
  points.Resize(1);
  points.matrices[0].off = Vector(1, 2, 3);
  std::vector<ScatterPointBox> boxes;
  // The 5.0 is half the side of the cube: around x = 1 it spans -4 to 6.
  FillCubeBoxes(points, 5.0, boxes, 0);
  EXPECT_EQ(boxes[0].corners[0], Vector(-4, -3, -2));
  EXPECT_EQ(boxes[0].corners[6], Vector(6, 7, 8));
  EXPECT_EQ(boxes[0].minimum, Vector(-4, -3, -2));
  EXPECT_EQ(boxes[0].maximum, Vector(6, 7, 8));
}

// The name matches whatever its case and with underscores for spaces, but the entry must also be a
// vector. The user data holds the full size and the function returns half of it, so (2, 4, 6)
// becomes (1, 2, 3).
TEST(ScatterPointBox, ShapesDeclareTheirBoundsInUserData) {
  const struct {
    const char* name;
    Int32 type;
    bool found;
  } cases[] = {{"Ostrel Scatter Bounds", DTYPE_VECTOR, true},
               {"ostrel_scatter_bounds", DTYPE_VECTOR, true},
               {"Ostrel Scatter Bounds", DTYPE_REAL, false},
               {"Bounds", DTYPE_VECTOR, false}};
  for (const auto& c : cases) {
    std::unique_ptr<BaseObject, void (*)(BaseObject*)> cube(BaseObject::Alloc(Ocube),
                                                           [](BaseObject* o) { BaseObject::Free(o); });
    BaseContainer settings = GetCustomDataTypeDefault(c.type);
    settings.SetString(DESC_NAME, String(c.name));
    const DescID id = cube->GetDynamicDescription()->Alloc(settings);
    BaseContainer values;
    // A user data value is stored under the last level of its description id, in the container
    // that goes under ID_USERDATA.
    if (c.type == DTYPE_VECTOR)
      values.SetVector(id[id.GetDepth() - 1].id, Vector(2, 4, 6));
    else
      values.SetFloat(id[id.GetDepth() - 1].id, 2.0);
    cube->GetDataInstance()->SetContainer(ID_USERDATA, values);
    // A start value no case can produce, to show that half is left untouched when nothing is
    // found.
    Vector half(9, 9, 9);
    EXPECT_EQ(GetScatterBoundsOverride(cube.get(), half), c.found) << c.name;
    EXPECT_EQ(half, c.found ? Vector(1, 2, 3) : Vector(9, 9, 9)) << c.name;
  }
  Vector half;
  EXPECT_FALSE(GetScatterBoundsOverride(nullptr, half));
}

TEST(ScatterOverlapGrid, FindsEveryOverlapAPairwiseTestFinds) {
  // The three radii go from many small cells to few large ones: 40 is close to half the side of
  // the point cloud, so a point has to be tested against far more others.
  for (Float radius : {0.5, 3.0, 40.0}) {
    ScatterPointData points;
    RandomPoints(points, 2000, 100.0, 11);
    ScatterOverlapGrid grid;
    // The order of calls matters: the radius goes into the point boxes, Build sizes the cells to
    // those boxes, and only then can points be tested and inserted.
    grid.SetRadius(radius);
    grid.FillPointBoxes(points, 0);
    grid.Build();
    grid.TestAndInsert(points, 0);
    // Greedy in point order: a point stays when no earlier kept point is closer than r.
    std::vector<UInt32> kept;
    for (UInt32 i = 0; i < points.count; ++i) {
      bool free = true;
      for (UInt32 j : kept)
        if ((points.matrices[i].off - points.matrices[j].off).GetSquaredLength() < radius * radius) free = false;
      if (free) kept.push_back(i);
      ASSERT_EQ(points.keepFlags[i] != 0, free) << radius << " point " << i;
    }
    // Cubes far apart fall into cells of their own.
    if (radius < 1.0) {
      EXPECT_GT(grid.GetCellCount(0), 50);
      EXPECT_GT(grid.GetOccupiedCellCount(), 1000u);
    }
  }
}

TEST(ScatterOverlapGrid, LaterBatchesMeetEveryPointKeptBefore) {
  // The grid is sized to the first batch; the second reaches past it on every side, into the
  // border cells.
  const Float radius = 2.0;
  ScatterPointData first, second;
  RandomPoints(first, 1500, 60.0, 5);
  RandomPoints(second, 1500, 60.0, 9);
  // Stretches the second batch to -15 to 75 in x and y and -1 to 8 in z, where the first one
  // covers 0 to 60 and 0 to 6.
  for (UInt32 i = 0; i < second.count; ++i) second.matrices[i].off = second.matrices[i].off * 1.5 - Vector(15, 15, 1);
  ScatterOverlapGrid grid;
  grid.SetRadius(radius);
  grid.FillPointBoxes(first, 0);
  grid.Build();
  grid.TestAndInsert(first, 0);
  // Numbering goes on after the first batch, so the second batch's points start at 1500 and stay
  // distinct from those already in the grid. Build is not called again, since the kept points of
  // the first batch must still be found.
  grid.FillPointBoxes(second, first.count);
  grid.TestAndInsert(second, first.count);
  std::vector<Vector> kept;
  for (const ScatterPointData* batch : {&first, &second})
    for (UInt32 i = 0; i < batch->count; ++i) {
      const Vector& p = batch->matrices[i].off;
      bool free = true;
      for (const Vector& q : kept)
        if ((p - q).GetSquaredLength() < radius * radius) free = false;
      if (free) kept.push_back(p);
      ASSERT_EQ(batch->keepFlags[i] != 0, free) << (batch == &first ? "first" : "second") << " batch, point " << i;
    }
  // At least one point has to be removed, otherwise the comparison above would have shown nothing
  // about overlaps.
  EXPECT_LT(kept.size(), 3000u);
}

// A scatter object keeps its grid from request to request: a reset grid gives what a new one
// gives, whatever the earlier run left in its buffers (more points, wider extent, more cells).
TEST(ScatterOverlapGrid, AResetGridDecidesAsANewOne) {
  ScatterOverlapGrid kept;
  ScatterPointData earlier;
  RandomPoints(earlier, 3000, 500.0, 21);
  kept.SetRadius(0.7);
  kept.FillPointBoxes(earlier, 0);
  kept.Build();
  kept.TestAndInsert(earlier, 0);
  // Both counts are below the earlier 3000, so old entries lie beyond the new ones in any buffer
  // that kept its length. The second round also grows again after the small one.
  for (UInt32 n : {400u, 2500u}) {
    ScatterPointData again, fresh;
    RandomPoints(again, n, 40.0, 8);
    // An equal set of points of its own, because TestAndInsert writes the keep flags into the
    // points it is given.
    RandomPoints(fresh, n, 40.0, 8);
    kept.Reset();
    kept.SetRadius(2.5);
    kept.FillPointBoxes(again, 0);
    kept.Build();
    kept.TestAndInsert(again, 0);
    ScatterOverlapGrid grid;
    grid.SetRadius(2.5);
    grid.FillPointBoxes(fresh, 0);
    grid.Build();
    grid.TestAndInsert(fresh, 0);
    // Comparing cells as well as flags catches old cells that happen not to change a decision.
    EXPECT_EQ(kept.GetOccupiedCellCount(), grid.GetOccupiedCellCount()) << n;
    for (int a = 0; a < 3; ++a) EXPECT_EQ(kept.GetCellCount(a), grid.GetCellCount(a)) << n;
    EXPECT_EQ(std::vector<UChar>(again.keepFlags, again.keepFlags + n), std::vector<UChar>(fresh.keepFlags, fresh.keepFlags + n))
        << n;
  }
}

TEST(ScatterCellTable, KeepsEveryCellThroughGrowth) {
  ScatterCellTable table;
  table.Clear(4);
  EXPECT_EQ(table.Find(0), -1);
  // Runs of neighbouring keys and scattered ones, far more than the table was sized for.
  std::vector<UInt32> keys{0xFFFFFFFEu};
  // Odd k are used as they are and even k are spread out from 999999000. The largest is about
  // 1023740000, so nothing wraps and no key occurs twice.
  for (UInt32 k = 0; k < 3000; ++k) keys.push_back(k % 2 ? k : k * 7919 + 999999000);
  for (size_t i = 0; i < keys.size(); ++i) {
    // At adds a missing key with the value -1 and returns a reference to it. The value is written
    // at once, before another At can make the table grow.
    Int32& head = table.At(keys[i]);
    ASSERT_EQ(head, -1) << keys[i];
    head = static_cast<Int32>(i);
  }
  EXPECT_EQ(table.GetSize(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) ASSERT_EQ(table.Find(keys[i]), static_cast<Int32>(i)) << keys[i];
  // Asking At for a key that is present returns its value and adds nothing, so the size stays the
  // same.
  EXPECT_EQ(table.At(keys[5]), 5);
  EXPECT_EQ(table.GetSize(), keys.size());
  // 2 and 5000 are even and so were never used as they are, and 999999001 lies just beside the
  // first spread key.
  for (UInt32 missing : {2u, 999999001u, 5000u}) EXPECT_EQ(table.Find(missing), -1) << missing;
  table.Clear(10);
  EXPECT_EQ(table.GetSize(), 0u);
  EXPECT_EQ(table.Find(keys[1]), -1);
}

TEST(ScatterOverlapGrid, PointsExactlyARadiusApartStay) {
  ScatterPointData points;
  points.Resize(3);
  points.matrices[1].off = Vector(2, 0, 0);
  // Point 2 is 1.9 from point 1 and about 2.76 from the origin, so only the neighbour at (2, 0, 0)
  // can remove it. Points 0 and 1 are exactly 2.0 apart and both stay, as the test is strictly
  // less than the radius.
  points.matrices[2].off = Vector(2, 1.9, 0);
  ScatterOverlapGrid grid;
  grid.SetRadius(2.0);
  grid.FillPointBoxes(points, 0);
  grid.Build();
  grid.TestAndInsert(points, 0);
  EXPECT_EQ(std::vector<UChar>(points.keepFlags, points.keepFlags + 3), (std::vector<UChar>{1, 1, 0}));
}

// Long shapes end to end along their length, one turned half round: their boxes overlap although
// their inner spheres do not meet, whichever way each box's faces point.
TEST(ScatterOverlapGrid, ABoxTurnedHalfRoundStillOverlaps) {
  for (const Float turned : {1.0, -1.0}) {
    ScatterShapeBounds rod;
    // The rods reach 5 along z from 100 and 108, so they cover 95 to 105 and 103 to 113 and share
    // 2 units. Their inner spheres of radius 1 are 8 apart and cannot decide this; the box test
    // has to.
    rod.halfSize = Vector(1, 1, 5);
    rod.present = true;
    ScatterPointData points;
    points.Resize(2);
    points.matrices[0].off = Vector(0, 0, 100);
    points.matrices[1].off = Vector(0, 0, 108);
    // With -1 both v1 and v3 change sign, which is half a turn about y and not a mirroring. The
    // rod covers the same space, but its x and z face normals point the other way.
    points.matrices[1].v1 = Vector(turned, 0, 0);
    points.matrices[1].v3 = Vector(0, 0, turned);
    points.shapeIndices[0] = points.shapeIndices[1] = 0;
    ScatterOverlapGrid grid;
    grid.SetShapeBounds({rod}, 0);
    grid.FillPointBoxes(points, 0);
    grid.Build();
    grid.TestAndInsert(points, 0);
    EXPECT_EQ(std::vector<UChar>(points.keepFlags, points.keepFlags + 2), (std::vector<UChar>{1, 0})) << turned;
  }
}

namespace {

// A scatter object that spreads 400 points over a flat square of 100 by 100 at y = 0. The document
// owns the plane and the scatter object once they are inserted, so the fixture keeps a plain
// pointer and frees nothing.
class ScatterOverlapTest : public StartedPluginTest {
protected:
  void SetUp() override {
    StartedPluginTest::SetUp();
    ASSERT_TRUE(PluginStarted);
    PolygonObject* plane = PolygonObject::Alloc(4, 1);
    const Vector corners[] = {{-50, 0, -50}, {-50, 0, 50}, {50, 0, 50}, {50, 0, -50}};
    std::copy(std::begin(corners), std::end(corners), plane->GetPointW());
    plane->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
    doc->InsertObject(plane, nullptr, nullptr);
    scatter = BaseObject::Alloc(kOstrelScatterObjectId);
    doc->InsertObject(scatter, nullptr, nullptr);
    BaseContainer* bc = scatter->GetDataInstance();
    bc->SetLink(SCATTER_SURFACE, plane);
    bc->SetInt32(SCATTER_COUNT, 400);
  }
  // Sends request 1901 and takes over the points it answers with; they are freed with the returned
  // pointer. Settings changed on the container before the call are used by it.
  std::unique_ptr<ScatterPointData> Generate() {
    OstrelRequest request(1901);
    request.Send(scatter);
    return std::unique_ptr<ScatterPointData>(static_cast<ScatterPointData*>(request.Data().GetVoid(OSTREL_REQUEST_ANSWER1)));
  }
  // Compares each pair once. With fewer than two points there is no pair and the start value 1e30
  // comes back.
  Float SmallestDistance(const ScatterPointData& points) {
    Float smallest = 1e30;
    for (UInt32 i = 0; i < points.count; ++i)
      for (UInt32 j = 0; j < i; ++j)
        smallest = std::min(smallest, (points.matrices[i].off - points.matrices[j].off).GetLength());
    return smallest;
  }
  BaseObject* scatter = nullptr;
};

}  // namespace

TEST_F(ScatterOverlapTest, RadiusKeepsPointsApartAndRefills) {
  BaseContainer* bc = scatter->GetDataInstance();
  bc->SetInt32(SCATTER_OVERLAP_MODE, 1);
  const struct {
    Float radius;
    UInt32 count;
  } cases[] = {{0.0, 400}, {-1.0, 400}, {2.0, 400}};
  for (const auto& c : cases) {
    bc->SetFloat(SCATTER_OVERLAP_RADIUS, c.radius);
    std::unique_ptr<ScatterPointData> points = Generate();
    EXPECT_EQ(points->count, c.count) << c.radius;
    if (c.radius > 0.0) {
      EXPECT_GE(SmallestDistance(*points), c.radius);
    }
  }
  // A radius that leaves room for few points: fewer than asked, never more, all apart.
  bc->SetFloat(SCATTER_OVERLAP_RADIUS, 8.0);
  std::unique_ptr<ScatterPointData> sparse = Generate();
  EXPECT_LT(sparse->count, 400u);
  EXPECT_GT(sparse->count, 50u);
  EXPECT_GE(SmallestDistance(*sparse), 8.0);
  // The number asked for is kept beside the smaller number delivered.
  EXPECT_EQ(sparse->requestedCount, 400u);

  bc->SetInt32(SCATTER_COUNT, 1);
  EXPECT_EQ(Generate()->count, 1u);
}

TEST_F(ScatterOverlapTest, ShapeBoundsNeedShapes) {
  BaseContainer* bc = scatter->GetDataInstance();
  bc->SetInt32(SCATTER_OVERLAP_MODE, 2);
  EXPECT_EQ(Generate()->count, 400u);  // no children: nothing removed
  BaseObject* cube = BaseObject::Alloc(Ocube);
  doc->InsertObject(cube, scatter, nullptr);
  bc->SetInt32(SCATTER_OVERLAP_SCALE_MODE, 1);  // spheres of the cube's half size (100)
  // Scales the spheres to a radius of 0.05 * 100 = 5, so two points must be 10 apart. The square
  // cannot hold 400 such points.
  bc->SetFloat(SCATTER_OVERLAP_SCALE_FACTOR, 0.05);
  std::unique_ptr<ScatterPointData> points = Generate();
  EXPECT_LT(points->count, 400u);
  // The small tolerance allows for rounding in the scaled radii.
  EXPECT_GE(SmallestDistance(*points), 2 * 0.05 * cube->GetRad().x - 1e-9);
}

}  // namespace scatter_overlap_test
