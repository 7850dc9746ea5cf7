// Processed geometry for tools that write meshes out: copies of meshes and of the meshes
// instances show, in world space; procedurals expanded into their universe.
#include <gtest/gtest.h>

#include <fstream>

#include "ox/geometry.h"
#include "ox/ox.h"
#include "support/CoreFixture.h"
#include "support/TempFolderTree.h"

namespace processed_geometry_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Reads the first motion key only; the matrices set in these tests have no other.
OtMatrix MatrixOf(const OtNode* node) { return OxArrayGetMtx(OxNodeGetArray(node, "matrix"), 0); }

void SetMatrix(OtNode* node, const OtMatrix& matrix) {
  OtArray* array = OxArrayAllocate(1, 1, OX_TYPE_MATRIX);
  OxArraySetMtx(array, 0, matrix);
  OxNodeSetArray(node, "matrix", array);
}

// One triangle in the plane z = 0 with a corner at the origin. No matrix is set, so a test that
// finds the shape elsewhere knows which matrix moved it.
OtNode* Triangle(OtUniverse* universe, const char* name) {
  OtNode* mesh = OxNode(universe, "polymesh", name);
  OtArray* points = OxArrayAllocate(3, 1, OX_TYPE_VECTOR);
  OxArraySetVec(points, 0, {0, 0, 0});
  OxArraySetVec(points, 1, {1, 0, 0});
  OxArraySetVec(points, 2, {0, 1, 0});
  OxNodeSetArray(mesh, "vlist", points);
  OtArray* indices = OxArrayAllocate(3, 1, OX_TYPE_UINT);
  for (uint32_t i = 0; i < 3; ++i) OxArraySetUInt(indices, i, i);
  OxNodeSetArray(mesh, "vidxs", indices);
  return mesh;
}

class ProcessedGeometryTest : public CoreTest {};

TEST_F(ProcessedGeometryTest, MeshesAndInstancedMeshesAreCopiedInWorldSpace) {
  OtNode* mesh = Triangle(universe_, "/tri");
  SetMatrix(mesh, OxM4Translation({0, 2, 0}));
  OtNode* instance = OxNode(universe_, "ginstance", "/tri_instance");
  // The instance moves by (5, 0, 0) and inherits the mesh's (0, 2, 0), so its copy must put the
  // origin at (5, 2, 0).
  OxNodeSetPtr(instance, "node", mesh);
  OxNodeSetBool(instance, "inherit_xform", true);
  SetMatrix(instance, OxM4Translation({5, 0, 0}));
  OtNode* sphere = OxNode(universe_, "sphere", "/ball");

  // A universe of its own for the results, so that the copies can carry the names of their
  // sources.
  OtUniverse* target = OxUniverse();
  OtNode* copy = OxNodeGetProcessedGeometry(mesh, target);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(OxNodeGetUniverse(copy), target);
  EXPECT_EQ(OxNodeGetName(copy).str(), "/tri");
  EXPECT_EQ(OxArrayGetNumElements(OxNodeGetArray(copy, "vlist")), 3u);
  EXPECT_EQ(OxArrayGetNumElements(OxNodeGetArray(copy, "vidxs")), 3u);
  // The origin taken through a matrix gives its translation.
  EXPECT_EQ(OxM4PointByMatrixMult(MatrixOf(copy), {0, 0, 0}).y, 2.0f);

  OtNode* placed = OxNodeGetProcessedGeometry(instance, target);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(OxNodeGetName(placed).str(), "/tri_instance");
  const OtVector origin = OxM4PointByMatrixMult(MatrixOf(placed), {0, 0, 0});
  EXPECT_EQ(origin.x, 5.0f);
  EXPECT_EQ(origin.y, 2.0f);

  // Neither a sphere, which has no mesh to copy, nor a null node gives a result.
  EXPECT_EQ(OxNodeGetProcessedGeometry(sphere, target), nullptr);
  EXPECT_EQ(OxNodeGetProcessedGeometry(nullptr, target), nullptr);
  OxUniverseDestroy(target);
}

TEST_F(ProcessedGeometryTest, AProceduralIsReplacedByTheShapesOfItsFileUnderItsMatrix) {
  TempFolderTree tree;
  OtUniverse* source = OxUniverse();
  Triangle(source, "/inner");
  const std::string file = tree.Path("inner.osc");
  ASSERT_TRUE(OxSceneWrite(source, file.c_str(), nullptr, nullptr));
  // The source goes before the expansion, so "/inner" can only come from the file.
  OxUniverseDestroy(source);

  OtNode* procedural = OxNode(universe_, "procedural", "/proc");
  OxNodeSetStr(procedural, "filename", file.c_str());
  SetMatrix(procedural, OxM4Translation({0, 0, 7}));
  ASSERT_TRUE(OxProceduralExpand(procedural, nullptr));
  // The procedural itself leaves the universe once its shapes stand in its place.
  EXPECT_EQ(OxNodeLookUpByName(universe_, "/proc"), nullptr);
  OtNode* inner = OxNodeLookUpByName(universe_, "/inner");
  ASSERT_NE(inner, nullptr);
  // The triangle was written without a matrix, so the 7 is the procedural's alone.
  EXPECT_EQ(OxM4PointByMatrixMult(MatrixOf(inner), {0, 0, 0}).z, 7.0f);

  OtNode* missing = OxNode(universe_, "procedural", "/missing");
  OxNodeSetStr(missing, "filename", tree.Path("none.osc").c_str());
  EXPECT_FALSE(OxProceduralExpand(missing, nullptr));
  // A failed expansion must leave the node where it was.
  EXPECT_NE(OxNodeLookUpByName(universe_, "/missing"), nullptr);
}

}  // namespace

}  // namespace processed_geometry_test
