// Viewport drawing of preview geometry: display records per kind and mode (with the modes a
// kind cannot fill demoted), the box edge order and direct drawing calls.
#include <gtest/gtest.h>

#include "ProceduralNodes.h"
#include "c4d.h"
#include "c4d_basedraw.h"
#include "host_testing.h"
#include "host_testing_views.h"
#include "plugin/procedural/ProceduralContent.h"
#include "plugin/procedural/ProceduralDrawing.h"
#include "support/CoreFixture.h"

namespace procedural_drawing_test {  // this file's helpers and tests, apart from its neighbours'

using namespace procedural_nodes;

namespace {

using Kind = hosttest::ViewDrawCall::Kind;

// The test holds both the content and its snapshot, because Only hands out a reference into the
// snapshot and the tests go on using it after the call.
class ProceduralDrawingTest : public CoreTest {
protected:
  void SetUp() override {
    CoreTest::SetUp();
    HostTestResetRegistry();
  }
  void TearDown() override {
    // The fixture's members outlive TearDown, so without this reset the content would be destroyed
    // only after the registry reset and the base teardown had run.
    content.reset();
    HostTestResetRegistry();
    CoreTest::TearDown();
  }
  // The single geometry the test universe gives.
  const AbstractProceduralGeometry& Only(ProceduralPreviewOptions options = {}) {
    // Both members are replaced on every call, so a reference from an earlier call must not be
    // used after the next one.
    content = std::make_unique<ProceduralContent>(options);
    content->CollectGeometry(nullptr, universe_);
    snapshot = content->GetGeometry();
    EXPECT_EQ(snapshot->size(), 1u);
    return *snapshot->front();
  }
  // A null pointer gives an empty list whatever the count says, so a record without indices can be
  // compared like a filled one.
  static std::vector<Int32> Indices(const Int32* indices, Int32 count) {
    return indices ? std::vector<Int32>(indices, indices + count) : std::vector<Int32>{};
  }
  // Six points on the x axis, each with x equal to its index, so a drawn point tells which one it
  // is; the counts split them into curves.
  OtNode* Curves(std::initializer_list<unsigned> counts) {
    OtNode* node = OxNode(universe_, "curves", "/c");
    OxNodeSetArray(node, "points", Vectors({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}}));
    OxNodeSetArray(node, "num_points", UInts(counts));
    return node;
  }

  std::unique_ptr<ProceduralContent> content;
  ProceduralGeometrySnapshot snapshot;
};

}  // namespace

TEST_F(ProceduralDrawingTest, AMeshRecordSharesItsVerticesWithItsLines) {
  // The quad 0 1 2 3 and the triangle 1 4 2 meet along the edge between vertices 1 and 2.
  Mesh(universe_, "/m", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}}, {4, 3}, {0, 1, 2, 3, 1, 4, 2});
  const AbstractProceduralGeometry& mesh = Only();
  ProceduralDisplayRecord record;
  record.mode = 6;
  mesh.FillDisplayRecord(record);
  EXPECT_EQ(record.vertexCount, 5);
  // The quad is split from its first corner into 0 1 2 and 0 2 3, and the triangle follows as it
  // is: nine indices.
  EXPECT_EQ(Indices(record.indices, record.indexCount), (std::vector<Int32>{0, 1, 2, 0, 2, 3, 1, 4, 2}));
  // Lines follow the faces and not the triangles, so the quad's diagonal 0–2 is missing. The
  // common edge comes twice, as 1–2 from the quad and 2–1 from the triangle: 4 + 3 edges, 14
  // indices.
  EXPECT_EQ(Indices(record.lineIndices, record.lineIndexCount),
            (std::vector<Int32>{0, 1, 1, 2, 2, 3, 3, 0, 1, 4, 4, 2, 2, 1}));
  EXPECT_EQ(record.lineVertices, record.vertices);
  EXPECT_EQ(record.lineVertexCount, 5);
  ASSERT_NE(record.normals, nullptr);
  record.Release();  // the shared vertices are freed once
  EXPECT_EQ(record.vertices, nullptr);
  EXPECT_EQ(record.lineVertices, nullptr);
}

TEST_F(ProceduralDrawingTest, KindsDemoteTheModesTheyCannotFill) {
  struct Case {
    const char* kind;
    Int32 asked, given, vertices, indices;
  };
  // A box is 12 edges of two vertices each, hence 24. Mode 5 on a nested procedural falls back to
  // that box, mode 4 on points to 2 and mode 6 on curves to 3. Two curves of three points give two
  // segments each, so 4 segments and 8 indices. Mode 0 stays 0 and fills nothing.
  const Case cases[] = {
      {"procedural", 5, 1, 24, 0}, {"procedural", 0, 0, 0, 0}, {"points", 4, 2, 2, 0},
      {"points", 1, 1, 24, 0},     {"curves", 6, 3, 6, 8},     {"curves", 2, 2, 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.asked));
    // Each case needs a universe of its own, because Only expects exactly one geometry in it.
    OxUniverseDestroy(universe_);
    universe_ = OxUniverse();
    if (std::string(c.kind) == "procedural") {
      OtNode* nested = OxNode(universe_, "procedural", "/n");
      OxNodeSetVec(nested, "max", 1, 1, 1);
    } else if (std::string(c.kind) == "points") {
      Points(universe_, "/p", {{0, 0, 0}, {1, 1, 1}});
    } else {
      Curves({3, 3});
    }
    ProceduralDisplayRecord record;
    // The mode is input and output: it is set before the fill, which overwrites it when the kind
    // cannot serve it.
    record.mode = c.asked;
    Only().FillDisplayRecord(record);
    EXPECT_EQ(record.mode, c.given);
    EXPECT_EQ(record.vertexCount, c.vertices);
    EXPECT_EQ(record.indexCount, c.indices);
  }
}

TEST_F(ProceduralDrawingTest, CurvesPairOnlyPointsOfTheSameCurve) {
  // The curves start at points 0, 3 and 4. The middle one has a single point and so no segment,
  // which leaves 0–1, 1–2 and 4–5.
  Curves({3, 1, 2});
  const AbstractProceduralGeometry& curves = Only();
  ProceduralDisplayRecord record;
  record.mode = 3;
  curves.FillDisplayRecord(record);
  EXPECT_EQ(Indices(record.indices, record.indexCount), (std::vector<Int32>{0, 1, 1, 2, 4, 5}));
  BaseDraw view;
  curves.DrawWire(&view, Vector(1, 0, 0));
  const auto calls = hosttest::ViewDrawCalls(&view);
  ASSERT_EQ(calls.size(), 3u);
  // Each segment is a draw call of its own, so the third call is the last curve's only segment.
  EXPECT_EQ(calls[2].points, (std::vector<Vector>{Vector(4, 0, 0), Vector(5, 0, 0)}));
  EXPECT_EQ(calls[2].pen, Vector(1, 0, 0));
}

TEST_F(ProceduralDrawingTest, BoundsOnlyMeshesFillOnlyTheirBox) {
  Mesh(universe_, "/m", Square(), {4}, {0, 1, 2, 3});
  // The first option is boundsOnly: the mesh keeps its box but no vertices, so mode 3 has nothing
  // to fill while mode 1 still works.
  const AbstractProceduralGeometry& mesh = Only({true, false, 0.0});
  ProceduralDisplayRecord wire, box;
  wire.mode = 3;
  box.mode = 1;
  mesh.FillDisplayRecord(wire);
  mesh.FillDisplayRecord(box);
  EXPECT_EQ(wire.vertexCount, 0);
  EXPECT_EQ(box.vertexCount, 24);
  // The edges P0–P1, P1–P2, P2–P3, P3–P0, then the far face, then the four sides.
  const float expected[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  // The vertices are a flat float array, with axis a of vertex v at 3 * v + a. Four vertices cover
  // the first two edges.
  for (int v = 0; v < 4; ++v)
    for (int axis = 0; axis < 3; ++axis) EXPECT_FLOAT_EQ(box.vertices[3 * v + axis], expected[v][axis]);
}

TEST_F(ProceduralDrawingTest, BoxEdgesComeInTheirFixedOrder) {
  ProceduralBounds b;
  b.Include(Vector(0, 0, 0));
  // The three extents differ, so a swapped axis would show in the points.
  b.Include(Vector(1, 2, 3));
  BaseDraw view;
  DrawBoxLines(b, &view);
  const auto calls = hosttest::ViewDrawCalls(&view);
  ASSERT_EQ(calls.size(), 12u);
  // Corners 0 to 3 go round the box at z = 0 and 4 to 7 repeat the same walk at z = 3, so each
  // side edge joins corner i to i + 4.
  const Vector p[8] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 3}, {1, 0, 3}, {1, 2, 3}, {0, 2, 3}};
  const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (int e = 0; e < 12; ++e) {
    EXPECT_EQ(calls[e].points, (std::vector<Vector>{p[edges[e][0]], p[edges[e][1]]})) << "edge " << e;
    EXPECT_EQ(calls[e].flags, NOCLIP_D);
  }
}

TEST_F(ProceduralDrawingTest, SmoothMeshesDrawShadedPolygonsWithNormals) {
  Mesh(universe_, "/m", Square(), {4}, {0, 1, 2, 3});
  const AbstractProceduralGeometry& mesh = Only();
  BaseDraw view;
  // The first colour is for the shaded faces, the second for the lines drawn over them, as the
  // last call's pen shows.
  mesh.DrawSmoothWire(&view, Vector(0.5, 0.5, 0.5), Vector(0, 0, 0));
  const auto calls = hosttest::ViewDrawCalls(&view);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, Kind::Poly);
  EXPECT_EQ(calls[0].pointCount, 4);
  // The square lies in the plane z = 0, so its normal runs along z; either direction is accepted.
  EXPECT_NEAR(std::abs(calls[0].normals[0].z), 1.0, 1e-6);
  // The polygon batch has to be closed before the lines start, so this call comes between the two.
  EXPECT_EQ(calls[1].kind, Kind::EndPolygons);
  EXPECT_EQ(calls.back().kind, Kind::Line);
  EXPECT_EQ(calls.back().pen, Vector(0, 0, 0));
}

}  // namespace procedural_drawing_test
