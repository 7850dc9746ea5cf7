#include "plugin/procedural/ProceduralDrawing.h"

#include <vector>

#include "c4d_basedraw.h"
#include "plugin/viewport/OstrelViewportDisplay.h"

namespace {

// Corner pairs of the 12 box edges (corner bits: 1 x, 2 y, 4 z; P0..P7 as listed).
constexpr int kBoxCorners[8] = {0, 1, 3, 2, 4, 5, 7, 6};
constexpr int kBoxEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                  {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

Vector BoxCorner(const ProceduralBounds& b, int p) {
  const int bits = kBoxCorners[p];
  return Vector((bits & 1) ? b.max[0] : b.min[0], (bits & 2) ? b.max[1] : b.min[1], (bits & 4) ? b.max[2] : b.min[2]);
}

// The points as float triples (host allocator).
template <class V>
Float32* CopyPoints(const V* points, Int count) {
  Float32* out = NewMemClear<Float32>(3 * count);
  for (Int i = 0; out && i < count; ++i) {
    out[3 * i] = static_cast<Float32>(points[i].x);
    out[3 * i + 1] = static_cast<Float32>(points[i].y);
    out[3 * i + 2] = static_cast<Float32>(points[i].z);
  }
  return out;
}

Float32* CopyPoints32(const std::vector<Vector32>& points) {
  return CopyPoints(points.data(), static_cast<Int>(points.size()));
}

// The float triples of an array of the mesh view, which it frees; null for null.
Float32* Flatten(Vector32* owned, Int32 count) {
  if (!owned) return nullptr;
  Float32* out = CopyPoints(owned, count);
  DeleteMem(owned);
  return out;
}

Int32* CopyIndices(const std::vector<Int32>& indices, Int32& count) {
  count = static_cast<Int32>(indices.size());
  Int32* out = NewMemClear<Int32>(static_cast<Int>(indices.size()));
  if (out) std::copy(indices.begin(), indices.end(), out);
  return out;
}

struct NormalsDeleter {
  void operator()(Vector32* normals) const { DeleteMem(normals); }
};

// Phong normals of the mesh, four per polygon (a mesh without Phong tag is left without one).
std::unique_ptr<Vector32, NormalsDeleter> PhongNormals(const PolygonObject& mesh) {
  return std::unique_ptr<Vector32, NormalsDeleter>(ViewportMeshData(&mesh, false).GetPhongNormals());
}

}  // namespace

void ProceduralDisplayRecord::Release() {
  if (lineVertices == vertices) lineVertices = nullptr;
  DeleteMem(vertices);
  DeleteMem(normals);
  DeleteMem(indices);
  DeleteMem(lineVertices);
  DeleteMem(lineIndices);
  vertexCount = indexCount = lineVertexCount = lineIndexCount = 0;
}

void MakeBoxLineVertices(const ProceduralBounds& bounds, Int32& count, Float32*& vertices) {
  Vector corners[24];
  for (int e = 0; e < 12; ++e) {
    corners[2 * e] = BoxCorner(bounds, kBoxEdges[e][0]);
    corners[2 * e + 1] = BoxCorner(bounds, kBoxEdges[e][1]);
  }
  vertices = CopyPoints(corners, 24);
  count = vertices ? 24 : 0;
}

void DrawBoxLines(const ProceduralBounds& bounds, BaseDraw* bd) {
  for (const auto& edge : kBoxEdges) bd->DrawLine(BoxCorner(bounds, edge[0]), BoxCorner(bounds, edge[1]), NOCLIP_D);
}

void AbstractProceduralGeometry::FillDisplayRecord(ProceduralDisplayRecord& record) const {
  record.matrix = _matrix;
  if (record.mode == kRecordBoxLines) MakeBoxLineVertices(_bounds, record.vertexCount, record.vertices);
}

void AbstractProceduralGeometry::DrawShadedWire(BaseDraw* bd, const Vector& color, const Vector& wireColor) const {
  DrawShaded(bd, color);
  DrawWire(bd, wireColor);
}

void AbstractProceduralGeometry::DrawSmoothWire(BaseDraw* bd, const Vector& color, const Vector& wireColor) const {
  DrawSmooth(bd, color);
  DrawWire(bd, wireColor);
}

void AbstractProceduralGeometry::DrawBounds(BaseDraw* bd, const Vector& color) const {
  bd->SetPen(color, 0);
  DrawBoxLines(_bounds, bd);
}

void OstrelPolymeshGeometry::FillDisplayRecord(ProceduralDisplayRecord& record) const {
  AbstractProceduralGeometry::FillDisplayRecord(record);
  if (!_polygons || record.mode < kRecordPoints || record.mode > kRecordSmoothWithLines) return;
  const ViewportMeshData mesh(_polygons.get(), true);
  record.vertexCount = mesh.GetPointCount();
  record.vertices = Flatten(mesh.GetPoints(), record.vertexCount);
  if (record.mode == kRecordWireLines) {
    record.indexCount = mesh.GetEdgeVertexCount();
    record.indices = mesh.GetEdgeIndices();
    return;
  }
  if (record.mode == kRecordPoints) return;
  record.indexCount = mesh.GetFaceVertexCount();
  record.indices = mesh.GetTriangleIndices();
  if (record.mode == kRecordSmooth || record.mode == kRecordSmoothWithLines) record.normals = Flatten(mesh.GetPointNormals(), record.vertexCount);
  if (record.mode == kRecordTrianglesWithLines || record.mode == kRecordSmoothWithLines) {
    record.lineVertexCount = record.vertexCount;
    record.lineVertices = record.vertices;
    record.lineIndexCount = mesh.GetEdgeVertexCount();
    record.lineIndices = mesh.GetEdgeIndices();
  }
}

void OstrelPolymeshGeometry::DrawShaded(BaseDraw* bd, const Vector& color) const {
  if (!_polygons) return;
  const Vector* points = _polygons->GetPointR();
  const Vector colors[4] = {color, color, color, color};
  for (Int32 i = 0; i < _polygons->GetPolygonCount(); ++i) {
    const CPolygon& p = _polygons->GetPolygonR()[i];
    const Vector corners[4] = {points[p.a], points[p.b], points[p.c], points[p.d]};
    bd->DrawPolygon(corners, colors, !p.IsTriangle());
  }
  bd->EndPolygons();
}

void OstrelPolymeshGeometry::DrawWire(BaseDraw* bd, const Vector& color) const {
  bd->SetPen(color, 0);
  if (!_polygons) return;
  const Vector* points = _polygons->GetPointR();
  for (Int32 i = 0; i < _polygons->GetPolygonCount(); ++i) {
    const CPolygon& p = _polygons->GetPolygonR()[i];
    const Int32 corners = p.IsTriangle() ? 3 : 4;
    for (Int32 k = 0; k < corners; ++k) bd->DrawLine(points[p[k]], points[p[(k + 1) % corners]], 0);
  }
}

void OstrelPolymeshGeometry::DrawPoints(BaseDraw* bd, const Vector& color) const {
  if (!_polygons) return;
  Float32* points = CopyPoints(_polygons->GetPointR(), _polygons->GetPointCount());
  bd->SetPen(color, 0);
  bd->DrawPointArray(_polygons->GetPointCount(), points, nullptr, 0, nullptr);
  DeleteMem(points);
}

void OstrelPolymeshGeometry::DrawSmooth(BaseDraw* bd, const Vector& color) const {
  if (!_polygons) return;
  std::unique_ptr<Vector32, NormalsDeleter> phong = PhongNormals(*_polygons);
  if (!phong) {
    DrawShaded(bd, color);
    return;
  }
  const Vector* points = _polygons->GetPointR();
  const Vector colors[4] = {color, color, color, color};
  for (Int32 i = 0; i < _polygons->GetPolygonCount(); ++i) {
    const CPolygon& p = _polygons->GetPolygonR()[i];
    const Vector corners[4] = {points[p.a], points[p.b], points[p.c], points[p.d]};
    const Vector32* n = phong.get() + 4 * i;
    const Vector normals[4] = {Vector(n[0]), Vector(n[1]), Vector(n[2]), Vector(n[3])};
    bd->DrawPoly(corners, colors, normals, p.IsTriangle() ? 3 : 4, 0);
  }
  bd->EndPolygons();
}

void OstrelPointsGeometry::FillDisplayRecord(ProceduralDisplayRecord& record) const {
  AbstractProceduralGeometry::FillDisplayRecord(record);
  if (_positions.empty() || record.mode <= kRecordBoxLines) return;
  record.mode = kRecordPoints;
  record.vertexCount = static_cast<Int32>(_positions.size());
  record.vertices = CopyPoints32(_positions);
}

void OstrelPointsGeometry::DrawPoints(BaseDraw* bd, const Vector& color) const {
  bd->SetPen(color, 0);
  bd->DrawPointArray(static_cast<Int32>(_positions.size()), reinterpret_cast<const Float32*>(_positions.data()),
                     nullptr, 0, nullptr);
}

void OstrelCurvesGeometry::FillDisplayRecord(ProceduralDisplayRecord& record) const {
  AbstractProceduralGeometry::FillDisplayRecord(record);
  if (_positions.empty() || record.mode < kRecordPoints || record.mode > kRecordSmoothWithLines) return;
  if (record.mode >= kRecordTrianglesWithLines) record.mode = kRecordWireLines;
  record.vertexCount = static_cast<Int32>(_positions.size());
  record.vertices = CopyPoints32(_positions);
  if (record.mode != kRecordWireLines) return;
  std::vector<Int32> pairs;
  Int32 first = 0;
  for (uint32_t count : _curvePointCounts) {
    for (uint32_t k = 1; k < count; ++k) {
      pairs.push_back(first + static_cast<Int32>(k) - 1);
      pairs.push_back(first + static_cast<Int32>(k));
    }
    first += static_cast<Int32>(count);
  }
  record.indices = CopyIndices(pairs, record.indexCount);
}

void OstrelCurvesGeometry::DrawWire(BaseDraw* bd, const Vector& color) const {
  if (_positions.empty()) return;
  bd->SetPen(color, 0);
  size_t first = 0;
  for (uint32_t count : _curvePointCounts) {
    for (uint32_t k = 1; k < count; ++k)
      bd->DrawLine(Vector(_positions[first + k - 1]), Vector(_positions[first + k]), 0);
    first += count;
  }
}

void OstrelInstanceGeometry::FillDisplayRecord(ProceduralDisplayRecord& record) const {
  if (!_target) return;
  _target->FillDisplayRecord(record);
  record.matrix = _matrix;
}

void OstrelInstanceGeometry::DrawShaded(BaseDraw* bd, const Vector& color) const {
  if (_target) _target->DrawShaded(bd, color);
}
void OstrelInstanceGeometry::DrawWire(BaseDraw* bd, const Vector& color) const {
  if (_target) _target->DrawWire(bd, color);
}
void OstrelInstanceGeometry::DrawPoints(BaseDraw* bd, const Vector& color) const {
  if (_target) _target->DrawPoints(bd, color);
}
void OstrelInstanceGeometry::DrawSmooth(BaseDraw* bd, const Vector& color) const {
  if (_target) _target->DrawSmooth(bd, color);
}

void OstrelProceduralGeometry::FillDisplayRecord(ProceduralDisplayRecord& record) const {
  record.matrix = _matrix;
  if (record.mode == kRecordNothing) return;
  record.mode = kRecordBoxLines;
  MakeBoxLineVertices(_bounds, record.vertexCount, record.vertices);
}
