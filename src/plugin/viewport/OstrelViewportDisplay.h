// Flat arrays for viewport drawing of host polygon geometry (the procedural object's preview,
// the scatter object): positions, edge lines, faces as quadrangles or triangles, normals and
// index lists, and the batches and per-object lists in which they are handed to drawing code.
// Every array is a new block of the host allocator (NewMemClear) that the caller owns and
// releases with DeleteMem; a null object gives null arrays and zero counts.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "c4d.h"

// A view of one polygon object; reads the object's current points and polygons on every call
// and never changes the object.
class ViewportMeshData {
public:
  ViewportMeshData(const PolygonObject* polygonObject, bool triangulate)
      : polygonObject_(polygonObject), triangulate_(triangulate) {}

  Int32 GetPointCount() const;
  Vector32* GetPoints() const;
  Int32 GetCornerCount() const;
  Int32 GetEdgeVertexCount() const;
  // Two vertices per edge, per polygon in order: (a, b), (b, c), (c, a) for a triangle,
  // (a, b), (b, c), (c, d), (d, a) for a quadrangle.
  Vector32* GetEdgePositions() const;
  Int32* GetEdgeIndices() const;
  Int32 GetFaceCount() const;
  Int32 GetFaceVertexCount() const;
  Vector32* GetFacePositions() const;
  Vector32* GetFaceNormals() const;
  Int32* GetFaceIndices() const;
  // The mean of the corner normals around each point (not normalised again).
  Vector32* GetPointNormals() const;
  Vector32* GetQuadPositions() const;
  Int32* GetPolygonIndices() const;
  Vector32* GetTrianglePositions() const;
  Int32* GetTriangleIndices() const;
  // Four corner normals per polygon. An object without Phong tag is asked through a temporary
  // clone that carries one (angle limit on, angle 0: the face normals); the object itself is
  // never given a tag (drawing code must not change the user's scene).
  Vector32* GetPhongNormals() const;
  Vector32* GetTriangleNormals() const;

private:
  Int32 PolygonCount() const;
  Int32 TriangleCount() const;  // 1 per triangle, 2 per quadrangle
  const PolygonObject* polygonObject_;
  bool triangulate_;
};

// A placement of a batch: the host matrix order (offset, then the three axes), then a colour.
struct ViewportDisplayInstance {
  Float32 transform[12] = {};
  Float32 color[3] = {};
};

// One drawable batch. Owns its arrays (host allocator).
struct ViewportDisplayData {
  ViewportDisplayData() = default;
  explicit ViewportDisplayData(UInt32 mode) : drawMode(mode) {}
  ~ViewportDisplayData() { FreeArrays(); }
  ViewportDisplayData(const ViewportDisplayData&) = delete;
  ViewportDisplayData& operator=(const ViewportDisplayData&) = delete;

  // Arrays for the counts set (not filled): positions, optionally normals and colours, and
  // the indices when indexCount > 0.
  void Allocate(bool withNormals, bool withColors);
  bool IsEmpty() const { return vertexCount <= 0; }
  void FreeArrays();

  UInt32 drawMode = 0;  // 0 points, 1 lines, 2 triangles
  Int32 vertexCount = 0;
  Vector32* positions = nullptr;
  Vector32* normals = nullptr;
  Vector32* colors = nullptr;
  Int32 indexCount = 0;
  UInt32* indices = nullptr;
  bool boundingBox = false;
  bool useConstantColor = false;
  Vector32 constantColor;
  std::vector<ViewportDisplayInstance> instances;
};

// The batches of one object.
struct ViewportDisplayList {
  void Clear() { displayData.clear(); }
  void MarkChanged() { ++changeCount; }

  Matrix transform;
  bool reservedFlag = false;
  Int32 drawMode = 0;
  bool filled = false;
  Int32 changeCount = 0;
  std::vector<std::unique_ptr<ViewportDisplayData>> displayData;
  Float unitScale = 1.0;
  Float reservedValue = 5.0;
  Int32 displayState = 1;
  Vector32 displayColor{1.0f, 1.0f, 1.0f};
  std::int16_t reservedShort = 0;
};
