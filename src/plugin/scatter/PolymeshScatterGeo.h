// The scatter sampler of a polygon object: vertices, edges (with the polygons on each side),
// polygon centres, or points spread uniformly by area over the polygons' triangle halves.
#pragma once
#include <vector>

#include "plugin/scatter/ScatterGeo.h"

class PolygonObject;
class UVWTag;

// One half of a polygon, prepared for uniform sampling: the corners in the triangle's plane
// frame (the first at the origin) and the rotation back into object space.
struct ScatterTriangle {
  Int32 polygon = 0;
  Bool firstHalf = true;
  Vector corners[3];
  Matrix back;
};

class PolymeshScatterGeo : public ScatterGeo {
public:
  PolymeshScatterGeo() = default;
  ~PolymeshScatterGeo() override;

  void ApplySelection(const String& name, ScatterMode mode) override;
  void ComputeTotal() override;
  void Init(BaseObject* object, Bool owns, ScatterMode mode, const String& selection) override;
  void Clear() override;
  Bool IsEmpty() const override { return _polygonCount == 0; }
  Int32 GetType() const override { return Opolygon; }
  String GetName() const override;
  void GetNormal(ScatterSample& sample, ScatterMode mode) override;
  void GetUV(ScatterSample& sample, ScatterMode mode) override;
  void GetAttributeWeights(ScatterSample& sample, const std::vector<const BaseList2D*>& sources,
                           ScatterMode mode) override;
  Int32 GetElementCount() const override;
  Int32 GetElementIndex(Int32 i) const override;
  Int32 GetTableCount() const override { return static_cast<Int32>(_triangles.size()); }
  Float64 GetTableWeight(Int32 j) const override;
  void Prepare(ScatterMode mode) override;
  Bool SampleEdge(ScatterSampleSettings& settings, ScatterSample& sample) override;
  Bool SampleCentre(ScatterSampleSettings& settings, ScatterSample& sample) override;
  Bool SampleSurface(ScatterSampleSettings& settings, ScatterSample& sample) override;
  void Release(ScatterMode mode) override;

  const std::vector<Int32>& GetSelectedVertices() const { return _selectedVertices; }
  const std::vector<Int32>& GetSelectedEdges() const { return _selectedEdges; }
  const std::vector<Int32>& GetSelectedPolygons() const { return _selectedPolygons; }
  const std::vector<ScatterTriangle>& GetTriangles() const { return _triangles; }
  const std::vector<std::vector<Int32>>& GetPointPolygons() const { return _pointPolygons; }

private:
  void BuildPointPolygons();
  void BuildEdges();
  void ComputeNormals(ScatterMode mode);
  // Object-space corners of a triangle record.
  void TriangleCorners(const ScatterTriangle& triangle, Vector& a, Vector& b, Vector& c) const;
  Int32 PolygonAt(Int32 i) const { return _useSelection ? _selectedPolygons[i] : i; }
  Int32 PolygonsInPlay() const;

  PolygonObject* _polygonObject = nullptr;
  Vector* _normals = nullptr;
  std::vector<Int32> _selectedPolygons;
  std::vector<std::vector<Int32>> _pointPolygons;
  UVWTag* _uvwTag = nullptr;
  std::vector<ScatterTriangle> _triangles;
  Int32 _polygonCount = 0;
  const CPolygon* _polygons = nullptr;
};
