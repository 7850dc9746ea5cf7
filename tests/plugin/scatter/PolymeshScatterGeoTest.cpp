// The polygon sampler: elements per mode, edge records and their polygons, named selections,
// sample positions, weights, normals and texture coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "c4d.h"
#include "c4d_basetag.h"
#include "host_testing_app.h"
#include "plugin/scatter/PolymeshScatterGeo.h"

namespace polymesh_scatter_geo_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// BaseObject::Free takes its pointer by reference and sets it to null, which works here because op
// is the deleter's own copy.
struct ObjectDeleter {
  void operator()(BaseObject* op) const { BaseObject::Free(op); }
};
using ObjectPtr = std::unique_ptr<BaseObject, ObjectDeleter>;

// Two unit quads side by side in the XZ plane facing +Y (sharing the side 1-4), plus a point
// (6) that no polygon uses.
ObjectPtr TwoQuads() {
  // Seven points but only six corners in use, so a count of 7 means the points of the object and
  // not the corners of its polygons.
  PolygonObject* op = PolygonObject::Alloc(7, 2);
  const Vector points[] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {2, 0, 1}, {2, 0, 0}, {5, 5, 5}};
  std::copy(std::begin(points), std::end(points), op->GetPointW());
  op->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
  // Quad 1 runs the common side from 3 to 2 while quad 0 runs it from 2 to 3. Both quads therefore
  // wind the same way, and finding the shared edge means matching a reversed pair.
  op->GetPolygonW()[1] = CPolygon(3, 2, 4, 5);
  return ObjectPtr(op);
}

// The three-index CPolygon repeats c as d, which is how a triangle is told from a quad. The normal
// follows the order of a, b and c.
ObjectPtr Triangle(const Vector& a, const Vector& b, const Vector& c) {
  PolygonObject* op = PolygonObject::Alloc(3, 1);
  op->GetPointW()[0] = a;
  op->GetPointW()[1] = b;
  op->GetPointW()[2] = c;
  op->GetPolygonW()[0] = CPolygon(0, 1, 2);
  return ObjectPtr(op);
}

// Appends the tag behind the last one, because InsertTag without a predecessor would put it first.
// The tag order is thus the order of the calls, which the test of repeated names relies on. The
// object owns the tag afterwards; the returned pointer is only borrowed.
SelectionTag* AddSelection(BaseObject* op, Int32 type, const char* name, std::vector<Int32> indices) {
  SelectionTag* tag = SelectionTag::Alloc(type);
  tag->SetName(String(name));
  for (Int32 i : indices) tag->GetBaseSelect()->Select(i);
  BaseTag* last = op->GetFirstTag();
  while (last && last->GetNext()) last = last->GetNext();
  op->InsertTag(tag, last);
  return tag;
}

}  // namespace

TEST(PolymeshScatterGeo, EdgesAreSharedBetweenNeighbouringPolygons) {
  ObjectPtr quads = TwoQuads();
  PolymeshScatterGeo geo;
  geo.Init(quads.get(), false, kScatterEdges, String());
  // Two quads have 4 + 4 sides, and the common one is stored once: 7 records. Numbers are given in
  // the order of first use, so quad 0 makes 0 to 3 and quad 1 adds 4 to 6.
  ASSERT_EQ(geo.GetEdgeCount(), 7);
  const auto& edges = geo.GetEdges();
  // The shared side 3-2 was made by quad 0 as (2, 3) and found again by quad 1.
  EXPECT_EQ(edges[2].start, 2);
  EXPECT_EQ(edges[2].end, 3);
  EXPECT_EQ(edges[2].firstElement, 0);
  EXPECT_EQ(edges[2].secondElement, 1);
  // A border edge has just one polygon, and -1 marks the empty second place.
  EXPECT_EQ(edges[0].secondElement, -1);
  EXPECT_EQ(edges[4].firstElement, 1);

  ObjectPtr triangle = Triangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
  // The same sampler is initialised again, so the seven records of the quads have to be gone
  // before the triangle's three are counted.
  geo.Init(triangle.get(), false, kScatterEdges, String());
  ASSERT_EQ(geo.GetEdgeCount(), 3);
  EXPECT_EQ(geo.GetEdges()[2].start, 2);  // the triangle closes with (c, a)
  EXPECT_EQ(geo.GetEdges()[2].end, 0);
}

TEST(PolymeshScatterGeo, CentredEdgePointsSitInTheMiddleOfTheirSteps) {
  // Edge 0 runs from the origin to (8, 0, 0), so a parameter t lands at x = 8t.
  ObjectPtr triangle = Triangle({0, 0, 0}, {8, 0, 0}, {0, 0, 8});
  PolymeshScatterGeo geo;
  geo.Init(triangle.get(), false, kScatterEdges, String());
  ScatterSampleSettings settings;
  settings.centred = true;
  settings.stepSize = 0.25;
  settings.random.Init(3);
  // A second generator with the same seed counts the random numbers used: it draws one for each
  // sample, and both must then give the same next number.
  RandomGenerator reference;
  reference.Init(3);
  ScatterSample sample;
  sample.elementIndex = 0;
  std::vector<Float> parameters;
  for (int k = 0; k < 4; ++k) {
    settings.stepStart = k * 0.25;
    EXPECT_TRUE(geo.SampleEdge(settings, sample));
    reference.Get01();  // one random number per point, also when centred
    parameters.push_back(sample.parameter);
  }
  // A centred point sits at stepStart + stepSize / 2, for example 0.5 + 0.125 = 0.625. These
  // values are exact binary fractions, so comparing them with == is sound.
  EXPECT_EQ(parameters, (std::vector<Float>{0.125, 0.375, 0.625, 0.875}));
  EXPECT_DOUBLE_EQ(sample.localPosition.x, 7.0);
  // The first weight belongs to the start of the edge: 1 - 0.875 = 0.125 for the last sample.
  EXPECT_DOUBLE_EQ(sample.weights[0], 0.125);
  EXPECT_EQ(settings.random.Get01(), reference.Get01());
}

// Edge selections number sides as polygon * 4 + side, while the expected edges are record numbers.
// Selected side 6 is side 2 of quad 1, from 4 to 5, which is record 5. Likewise sides 0 to 5 cover
// quad 0 fully but only half of quad 1, so just polygon 0 is chosen.
TEST(PolymeshScatterGeo, SelectionsChooseTheElementsOfTheMode) {
  const struct {
    const char* what;
    Int32 tagType;
    std::vector<Int32> selected;
    ScatterMode mode;
    std::vector<Int32> vertices, edges, polygons;
  } cases[] = {
      {"points: polygons whose corners are all selected", 5674, {0, 1, 2, 3, 4}, kScatterPolygons, {0, 1, 2, 3, 4}, {}, {0}},
      {"points: edges whose ends are selected", 5674, {2, 3, 4}, kScatterEdges, {2, 3, 4}, {2, 4}, {}},
      {"points past the object select nothing", 5674, {6, 7, 900}, kScatterVertices, {6}, {}, {}},
      {"edges: a quad needs four sides", 5701, {0, 1, 2, 3, 4, 5}, kScatterSurface, {0, 1, 2, 3, 4}, {}, {0}},
      {"edges: the records of the sides", 5701, {1, 6}, kScatterEdges, {1, 2, 4, 5}, {1, 5}, {}},
      {"polygons: their corners, once each", 5673, {1, 0}, kScatterVertices, {0, 1, 2, 3, 4, 5}, {}, {0, 1}},
      {"polygons past the object are skipped", 5673, {1, 9}, kScatterEdges, {2, 3, 4, 5}, {2, 4, 5, 6}, {1}},
  };
  for (const auto& c : cases) {
    // A new object for each case, since a tag "sel" left from the case before would still be on
    // it.
    ObjectPtr quads = TwoQuads();
    AddSelection(quads.get(), c.tagType, "sel", c.selected);
    PolymeshScatterGeo geo;
    geo.Init(quads.get(), false, c.mode, String("sel"));
    EXPECT_TRUE(geo.UsesSelection()) << c.what;
    EXPECT_EQ(geo.GetSelectedVertices(), c.vertices) << c.what;
    EXPECT_EQ(geo.GetSelectedEdges(), c.edges) << c.what;
    EXPECT_EQ(geo.GetSelectedPolygons(), c.polygons) << c.what;
  }
}

TEST(PolymeshScatterGeo, TheLastTagOfTheNameWinsAndUnknownNamesUseEverything) {
  ObjectPtr quads = TwoQuads();
  AddSelection(quads.get(), 5674, "sel", {0});
  AddSelection(quads.get(), 5673, "other", {0});
  AddSelection(quads.get(), 5674, "sel", {4, 5});
  PolymeshScatterGeo geo;
  geo.Init(quads.get(), false, kScatterVertices, String("sel"));
  // The two "sel" tags are not merged: only 4 and 5 remain, and point 0 of the first tag is
  // dropped.
  EXPECT_EQ(geo.GetVertexCount(), 2);
  EXPECT_EQ(geo.GetVertexElement(0), 4);
  for (const char* name : {"", "none"}) {
    geo.Init(quads.get(), false, kScatterVertices, String(name));
    EXPECT_FALSE(geo.UsesSelection());
    EXPECT_EQ(geo.GetVertexCount(), 7);
  }
}

TEST(PolymeshScatterGeo, SurfaceSamplesStayOnTheirTriangle) {
  ObjectPtr quads = TwoQuads();
  // Moving point 4 makes the halves of quad 1 unequal, 1.0 and 0.5, so a table that split the
  // quad's area evenly would be noticed. With quad 0 the total is 1.0 + 1.5 = 2.5.
  static_cast<PolygonObject*>(quads.get())->GetPointW()[4] = Vector(3, 0, 1);  // quad 1 grows
  PolymeshScatterGeo geo;
  // The object is moved before Init, and the samples below must show the shift of 10 in their
  // world position only.
  quads->SetMg(Matrix(Vector(0, 10, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
  geo.Init(quads.get(), false, kScatterSurface, String());
  EXPECT_DOUBLE_EQ(geo.GetTotal(), 2.5);
  geo.Prepare(kScatterSurface);
  // Each quad gives its halves (a, b, c) and (a, c, d), each weighted by its own area.
  ASSERT_EQ(geo.GetTableCount(), 4);
  EXPECT_DOUBLE_EQ(geo.GetTableWeight(0), 0.5);
  EXPECT_DOUBLE_EQ(geo.GetTableWeight(2), 1.0);
  EXPECT_DOUBLE_EQ(geo.GetTableWeight(3), 0.5);
  EXPECT_FALSE(geo.GetTriangles()[3].firstHalf);

  ScatterSampleSettings settings;
  settings.random.Init(7);
  ScatterSample sample;
  for (Int32 j = 0; j < 4; ++j)
    for (int k = 0; k < 50; ++k) {
      // In surface mode the element is an entry of the triangle table, not a polygon: entries 2
      // and 3 are both quad 1.
      sample.elementIndex = j;
      ASSERT_TRUE(geo.SampleSurface(settings, sample));
      const Float sum = sample.weights[0] + sample.weights[1] + sample.weights[2];
      EXPECT_NEAR(sum, 1.0, 1e-9) << j;  // inside the triangle: the weights add up to one
      EXPECT_NEAR(sample.localPosition.y, 0.0, 1e-12);
      EXPECT_NEAR(sample.worldPosition.y, 10.0, 1e-12);
    }
  geo.Release(kScatterSurface);
  EXPECT_EQ(geo.GetTableCount(), 0);
}

TEST(PolymeshScatterGeo, NormalsAndTextureCoordinatesByMode) {
  ObjectPtr quads = TwoQuads();
  UVWTag* uvw = UVWTag::Alloc(2);
  // The coordinates repeat the layout of the points, u = x and v = z, so expected values can be
  // read off a position: point 4 at (2, 0, 1) has u 2 and v 1.
  uvw->SetSlow(0, {Vector(0, 0, 0), Vector(0, 1, 0), Vector(1, 1, 0), Vector(1, 0, 0)});
  uvw->SetSlow(1, {Vector(1, 0, 0), Vector(1, 1, 0), Vector(2, 1, 0), Vector(2, 0, 0)});
  quads->InsertTag(uvw);
  PolymeshScatterGeo geo;
  geo.Init(quads.get(), false, kScatterVertices, String());
  ScatterSampleSettings settings;
  ScatterSample sample;
  sample.elementIndex = 4;
  geo.SampleVertex(settings, sample);
  geo.GetNormal(sample, kScatterVertices);
  geo.GetUV(sample, kScatterVertices);
  EXPECT_EQ(sample.normal, Vector(0, 1, 0));
  EXPECT_DOUBLE_EQ(sample.u, 2.0);
  EXPECT_DOUBLE_EQ(sample.v, 1.0);
  // A point no polygon uses has no normal and no coordinates.
  sample.elementIndex = 6;
  // The sample still holds the values of point 4, so these calls have to overwrite them with zero
  // and not merely leave them alone.
  geo.GetNormal(sample, kScatterVertices);
  geo.GetUV(sample, kScatterVertices);
  EXPECT_EQ(sample.normal, Vector());
  EXPECT_EQ(sample.u, 0.0);

  geo.Init(quads.get(), false, kScatterPolygons, String());
  sample.elementIndex = 1;
  ASSERT_TRUE(geo.SampleCentre(settings, sample));
  geo.GetUV(sample, kScatterPolygons);
  EXPECT_EQ(sample.localPosition, Vector(1.5, 0, 0.5));
  // The centre takes the mean of the four corners: u = (1 + 1 + 2 + 2) / 4 = 1.5.
  EXPECT_DOUBLE_EQ(sample.u, 1.5);
  EXPECT_DOUBLE_EQ(sample.v, 0.5);
}

TEST(PolymeshScatterGeo, SurfacesItCannotUseGiveNoElements) {
  // Starts from an empty console, because the test counts the lines below: one for each refused
  // surface.
  hosttest::ClearConsole();
  // A parametric cube is a generator without points or polygons of its own, so it is refused by
  // its type.
  ObjectPtr cube(BaseObject::Alloc(Ocube));
  PolymeshScatterGeo geo;
  geo.Init(cube.get(), false, kScatterPolygons, String());
  EXPECT_EQ(geo.GetElementCount(), 0);
  EXPECT_TRUE(geo.IsEmpty());

  // A polygon naming a point the object lacks would be read past the points.
  ObjectPtr broken = Triangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
  static_cast<PolygonObject*>(broken.get())->GetPolygonW()[0] = CPolygon(0, 1, 9);
  geo.Init(broken.get(), false, kScatterSurface, String());
  EXPECT_EQ(geo.GetElementCount(), 0);
  EXPECT_EQ(geo.GetTotal(), 0.0);
  const auto lines = hosttest::ConsoleLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Expected polygon, got"), std::string::npos);
  EXPECT_NE(lines[1].find("polygon 0 uses point 9 of 3"), std::string::npos);
}

}  // namespace polymesh_scatter_geo_test
