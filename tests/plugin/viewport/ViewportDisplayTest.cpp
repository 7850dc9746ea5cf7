// The flat arrays of viewport drawing built from host polygon objects, and their batches.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "c4d.h"
#include "plugin/viewport/OstrelViewportDisplay.h"

namespace viewport_display_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Small polygon objects are built through the host's API, wrapped in ViewportMeshData, and the
// flat arrays it returns are compared with values worked out by hand. Array getters hand over host
// memory that the caller must release, so the tests pass their results through Take, while Object
// owns the polygon object and must outlive the mesh that reads it. The last test turns to
// ViewportDisplayData and the list that owns such batches, and uses the host's allocation count to
// see that their arrays are returned.
template <class T>
std::vector<T> Take(T* array, Int32 count) {
  std::vector<T> values(array, array + count);
  // The values are copied first because the array is gone after this. The count must not exceed
  // what the getter allocated.
  DeleteMem(array);
  return values;
}

struct Object {
  explicit Object(std::vector<Vector> points, std::vector<CPolygon> polygons)
      : object(PolygonObject::Alloc(static_cast<Int32>(points.size()), static_cast<Int32>(polygons.size()))) {
    for (size_t i = 0; i < points.size(); ++i) object->GetPointW()[i] = points[i];
    for (size_t i = 0; i < polygons.size(); ++i) object->GetPolygonW()[i] = polygons[i];
  }
  // The destructor frees the host object, so a copy would free it a second time. Returning an
  // Object from a function still works, as a temporary is built directly in its destination.
  Object(const Object&) = delete;
  ~Object() {
    // The host's Free takes a reference to a BaseObject pointer, which a PolygonObject pointer
    // cannot bind to, hence the local variable.
    BaseObject* base = object;
    BaseObject::Free(base);
  }
  PolygonObject* object;
};

// A unit square in the xy plane, as one quadrangle.
Object Square() {
  return Object({Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0), Vector(0, 1, 0)}, {CPolygon(0, 1, 2, 3)});
}

TEST(ViewportMeshData, AQuadrangleAsEdgesPolygonsAndTriangles) {
  const Object square = Square();
  const ViewportMeshData triangles(square.object, true);
  EXPECT_EQ(triangles.GetCornerCount(), 4);
  EXPECT_EQ(triangles.GetEdgeVertexCount(), 8);
  EXPECT_EQ(Take(triangles.GetEdgeIndices(), 8), (std::vector<Int32>{0, 1, 1, 2, 2, 3, 3, 0}));
  EXPECT_EQ(triangles.GetFaceCount(), 2);
  EXPECT_EQ(triangles.GetFaceVertexCount(), 6);
  // The quadrangle is split along the diagonal from corner 0 to corner 2, and both triangles keep
  // its winding.
  EXPECT_EQ(Take(triangles.GetFaceIndices(), 6), (std::vector<Int32>{0, 1, 2, 0, 2, 3}));
  const std::vector<Vector32> positions = Take(triangles.GetFacePositions(), 6);
  // The positions follow the face indices one for one: entry 4 is corner 2 and entry 5 is corner
  // 3.
  EXPECT_EQ(positions[4], Vector32(1, 1, 0));
  EXPECT_EQ(positions[5], Vector32(0, 1, 0));

  const ViewportMeshData quads(square.object, false);
  EXPECT_EQ(quads.GetFaceCount(), 1);
  EXPECT_EQ(quads.GetFaceVertexCount(), 4);
  EXPECT_EQ(Take(quads.GetFaceIndices(), 4), (std::vector<Int32>{0, 1, 2, 3}));
}

TEST(ViewportMeshData, ATriangleRepeatsItsLastCornerAsAQuadrangle) {
  const Object triangle(Object({Vector(0, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0)}, {CPolygon(0, 1, 2)}));
  const ViewportMeshData mesh(triangle.object, true);
  EXPECT_EQ(mesh.GetCornerCount(), 3);
  // The repeated corner adds no edge from point 2 to itself, so three edges remain and the last
  // one closes back to point 0.
  EXPECT_EQ(Take(mesh.GetEdgeIndices(), 6), (std::vector<Int32>{0, 1, 1, 2, 2, 0}));
  EXPECT_EQ(mesh.GetFaceCount(), 1);
  const std::vector<Vector32> quad = Take(mesh.GetQuadPositions(), 4);
  EXPECT_EQ(quad[3], quad[2]);
  EXPECT_EQ(Take(mesh.GetPoints(), 3)[1], Vector32(1, 0, 0));
}

TEST(ViewportMeshData, NormalsComeFromTheHostWithoutAddingATag) {
  // Two faces sharing the edge (1, 2): one facing +z, one facing +x.
  const Object bent(Object({Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0), Vector(1, 1, -1)},
                           {CPolygon(0, 1, 2), CPolygon(1, 3, 2)}));
  const ViewportMeshData mesh(bent.object, true);
  const std::vector<Vector32> corners = Take(mesh.GetTriangleNormals(), 6);
  // The absolute value is compared because the test leaves open which side of the face the normal
  // points to. Entry 3 is the first corner of the second triangle.
  EXPECT_NEAR(std::abs(corners[0].z), 1, 1e-6);
  EXPECT_NEAR(std::abs(corners[3].x), 1, 1e-6);
  EXPECT_EQ(bent.object->GetTag(Tphong), nullptr) << "drawing code leaves the user's object alone";
  // Point 1 is shared: the mean of the two face normals, not normalised again.
  const std::vector<Vector32> points = Take(mesh.GetPointNormals(), 4);
  // The mean of a unit z normal and a unit x normal has 0.5 in each, a length of about 0.71.
  // Normalising it would give 0.71 in each and fail here.
  EXPECT_NEAR(std::abs(points[1].z), 0.5, 1e-6);
  EXPECT_NEAR(std::abs(points[1].x), 0.5, 1e-6);
  EXPECT_NEAR(std::abs(points[0].z), 1, 1e-6);
}

TEST(ViewportMeshData, AnObjectWithoutPhongTagIsDrawnFlatAndAnObjectWithOneSmooth) {
  // A gentle fold (about 17 degrees) along the edge (1, 2): within a Phong tag's default limit.
  const Object fold(Object({Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0), Vector(2, 1, -0.3)},
                           {CPolygon(0, 1, 2), CPolygon(1, 3, 2)}));
  const ViewportMeshData mesh(fold.object, false);
  // Phong normals come four to a polygon, so two triangles give eight entries, and entry 1 is
  // point 1 as seen from the first face.
  std::vector<Vector32> corners = Take(mesh.GetPhongNormals(), 8);
  EXPECT_NEAR(corners[1].x, 0, 1e-6) << "without a tag the shared point keeps its face's normal";
  EXPECT_EQ(fold.object->GetTag(Tphong), nullptr);

  ASSERT_NE(fold.object->MakeTag(Tphong), nullptr);
  // The same mesh is asked again after the tag was added, so the getter must look at the object's
  // tags on each call and not keep what it found at construction.
  corners = Take(mesh.GetPhongNormals(), 8);
  // The second face's normal has an x part of 0.3 / sqrt(1.09), about 0.29, and an even blend with
  // the first gives about 0.14, well above the limit.
  EXPECT_GT(std::abs(corners[1].x), 0.05) << "the object's own tag smooths across the fold";
}

TEST(ViewportMeshData, EmptyAndMissingObjects) {
  const Object empty(Object({}, {}));
  const ViewportMeshData mesh(empty.object, true);
  EXPECT_EQ(mesh.GetCornerCount(), 0);
  EXPECT_EQ(mesh.GetFaceCount(), 0);
  // With nothing to fill, the getter returns a null pointer, so callers must check the pointer or
  // the count before reading.
  EXPECT_EQ(mesh.GetPhongNormals(), nullptr);
  const ViewportMeshData none(nullptr, true);
  EXPECT_EQ(none.GetPointCount(), 0);
  EXPECT_EQ(none.GetEdgeVertexCount(), 0);
  EXPECT_EQ(none.GetPoints(), nullptr);
  EXPECT_EQ(none.GetFacePositions(), nullptr);
  EXPECT_EQ(none.GetPointNormals(), nullptr);
}

TEST(ViewportDisplayData, AllocatesWhatIsAskedAndListsOwnTheirBatches) {
  // The count is taken before the inner scope opens and compared after it closes, so the list's
  // destructor has run by then.
  const Int before = HostAllocationCount();
  {
    ViewportDisplayList list;
    EXPECT_EQ(list.transform, Matrix());
    EXPECT_EQ(list.displayState, 1);
    auto batch = std::make_unique<ViewportDisplayData>(2u);
    EXPECT_TRUE(batch->IsEmpty());
    // The counts must be set before Allocate, which sizes the arrays by them. The flags ask for
    // normals and colours; positions come without asking, and indices stay null while indexCount
    // is zero.
    batch->vertexCount = 3;
    batch->Allocate(false, true);
    EXPECT_NE(batch->positions, nullptr);
    EXPECT_EQ(batch->normals, nullptr);
    EXPECT_NE(batch->colors, nullptr);
    EXPECT_EQ(batch->indices, nullptr);
    batch->Allocate(true, false);  // again: the first arrays are released
    list.displayData.push_back(std::move(batch));
    list.MarkChanged();
    EXPECT_EQ(list.changeCount, 1);
    // This batch is released by Clear, whereas the next one is left for the list's destructor, so
    // both ways of giving memory back are counted.
    list.Clear();
    EXPECT_TRUE(list.displayData.empty());
    list.displayData.push_back(std::make_unique<ViewportDisplayData>());
    list.displayData.back()->vertexCount = 1;
    list.displayData.back()->indexCount = 2;
    list.displayData.back()->Allocate(true, true);
  }
  EXPECT_EQ(HostAllocationCount(), before) << "every array went back to the host";
}

}  // namespace

}  // namespace viewport_display_test
