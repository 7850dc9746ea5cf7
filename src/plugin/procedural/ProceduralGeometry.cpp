#include "plugin/procedural/ProceduralGeometry.h"

#include <cmath>

#include "c4d_baseobject.h"
#include "c4d_modeling.h"
#include "c4d_hosttypes.h"
#include "ox/ox.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// The host's modelling command "optimize" and its settings.
constexpr Int32 kOptimizeCommand = 227;
constexpr Int32 kOptimizeTolerance = 2076;
constexpr Int32 kOptimizePoints = 2077;
constexpr Int32 kOptimizePolygons = 2078;
constexpr Int32 kOptimizeUnusedPoints = 2079;

// Renderer to host space: the z axis mirrored, file units kept.
Vector ToHost(const OtVector& v) {
  Vector out;
  ConvertVectorToC4D(v, out, true, 1.0);
  return out;
}
Vector32 ToHost32(const OtVector& v) {
  Vector32 out;
  ConvertVectorToC4D32(v, out, true, 1.0);
  return out;
}
bool AllFinite(const OtVector& v) { return OxIsFinite(v.x) && OxIsFinite(v.y) && OxIsFinite(v.z); }

// Polygons a face of n corners becomes: none below 3, one triangle or quad, else a quad and
// n − 4 triangles.
uint32_t PolygonsOfFace(uint32_t n) { return n < 3 ? 0 : (n <= 4 ? 1 : n - 3); }

}  // namespace

void ProceduralBounds::Include(const Vector& point) {
  const double p[3] = {static_cast<Float32>(point.x), static_cast<Float32>(point.y), static_cast<Float32>(point.z)};
  for (int axis = 0; axis < 3; ++axis) {
    if (!valid || p[axis] < min[axis]) min[axis] = p[axis];
    if (!valid || p[axis] > max[axis]) max[axis] = p[axis];
  }
  valid = true;
}

bool ProceduralBounds::IsZero() const {
  for (int axis = 0; axis < 3; ++axis)
    if (min[axis] != 0.0 || max[axis] != 0.0) return false;
  return true;
}

void AbstractProceduralGeometry::ReadName(const OtNode* node) { _name = String(OxNodeGetName(node).c_str()); }

void AbstractProceduralGeometry::ReadMatrix(const OtNode* node, const ProceduralPreviewOptions& options) {
  ConvertMatrixToC4D(OxNodeGetMatrix(node, ParamNames::kMatrix), _matrix, true, 1.0);
  if (options.boundsOnly) ReleaseData();
}

void AbstractProceduralGeometry::IncludeMotionKeys(const OtArray* vectors, uint32_t first) {
  const uint64_t total = static_cast<uint64_t>(first) * OxArrayGetNumKeys(vectors);
  for (uint64_t i = first; i < total; ++i) {
    const OtVector v = OxArrayGetVec(vectors, static_cast<uint32_t>(i));
    if (AllFinite(v)) _bounds.Include(Vector(ToHost32(v)));
  }
}

BaseObject* AbstractProceduralGeometry::Placed(BaseObject* object, double scale) const {
  if (!object) return nullptr;
  Matrix m = _matrix;
  m.off *= scale;
  object->SetMl(m);
  return object;
}

bool OstrelPolymeshGeometry::HasData() const {
  return _polygons ? _polygons->GetPointCount() > 0 : _bounds.valid;
}

void OstrelPolymeshGeometry::ReadFromNode(const OtNode* node, const ProceduralPreviewOptions& options) {
  if (!node) return;
  _polygons.reset();
  ReadName(node);
  const OtArray* vlist = OxNodeGetArray(node, ParamNames::kVlist);
  const OtArray* vidxs = OxNodeGetArray(node, ParamNames::kVidxs);
  const OtArray* nsides = OxNodeGetArray(node, ParamNames::kNsides);
  if (!vlist || !vidxs || !nsides) return;
  const uint32_t vertexCount = OxArrayGetNumElements(vlist);
  const uint32_t faceCount = OxArrayGetNumElements(nsides);
  const uint32_t indexCount = OxArrayGetNumElements(vidxs);

  // Faces whose corners lie inside the index list and name existing vertices; the others
  // are left out (the file is outside input).
  std::vector<CPolygon> polygons;
  uint64_t next = 0;
  for (uint32_t face = 0; face < faceCount && next < indexCount; ++face) {
    const uint32_t n = OxArrayGetUInt(nsides, face);
    const uint64_t start = next;
    next += n;
    if (n < 3) continue;
    if (next > indexCount) break;
    std::vector<Int32> corners(n);
    bool inside = true;
    for (uint32_t k = 0; k < n && inside; ++k) {
      const uint32_t index = OxArrayGetUInt(vidxs, static_cast<uint32_t>(start + k));
      inside = index < vertexCount;
      corners[k] = static_cast<Int32>(index);
    }
    if (!inside) continue;
    polygons.reserve(polygons.size() + PolygonsOfFace(n));
    if (n == 3) {
      polygons.emplace_back(corners[0], corners[1], corners[2]);
    } else {
      polygons.emplace_back(corners[0], corners[1], corners[2], corners[3]);
      for (uint32_t j = 4; j < n; ++j) polygons.emplace_back(corners[0], corners[j - 1], corners[j]);
    }
  }

  _polygons.reset(PolygonObject::Alloc(static_cast<Int32>(vertexCount), static_cast<Int32>(polygons.size())));
  if (!_polygons) return;
  _polygons->SetName(_name);
  if (BaseTag* phong = _polygons->MakeTag(Tphong)) phong->GetDataInstance()->SetBool(PHONGTAG_PHONG_ANGLELIMIT, true);
  Vector* points = _polygons->GetPointW();
  for (uint32_t i = 0; i < vertexCount; ++i) {
    const OtVector v = OxArrayGetVec(vlist, i);
    if (OxV3IsFinite(v)) {
      points[i] = ToHost(v);
      _bounds.Include(points[i]);
    } else {
      points[i] = ToHost(OtVector{0.0f, 0.0f, 0.0f});
    }
  }
  IncludeMotionKeys(vlist, vertexCount);
  std::copy(polygons.begin(), polygons.end(), _polygons->GetPolygonW());
  ReadMatrix(node, options);
  Optimize(options);
}

void OstrelPolymeshGeometry::Optimize(const ProceduralPreviewOptions& options) {
  if (!options.optimize || options.tolerance <= 0.0 || !_polygons) return;
  BaseContainer settings;
  settings.SetFloat(kOptimizeTolerance, options.tolerance);
  settings.SetBool(kOptimizePoints, true);
  settings.SetBool(kOptimizePolygons, true);
  settings.SetBool(kOptimizeUnusedPoints, true);
  ModelingCommandData command;
  command.op = _polygons.get();
  command.bc = &settings;
  SendModelingCommand(kOptimizeCommand, command);
}

BaseObject* OstrelPolymeshGeometry::CreateHostObject(double scale) const {
  if (!_polygons) return nullptr;
  auto* clone = static_cast<PolygonObject*>(_polygons->GetClone(0, nullptr));
  if (!clone) return nullptr;
  if (scale != 1.0) {
    Vector* points = clone->GetPointW();
    for (Int32 i = 0; i < clone->GetPointCount(); ++i) points[i] *= scale;
  }
  return Placed(clone, scale);
}

bool OstrelPointsGeometry::ReadPositions(const OtNode* node) {
  const OtArray* points = OxNodeGetArray(node, ParamNames::kPoints);
  if (!points) return false;
  const uint32_t count = OxArrayGetNumElements(points);
  _positions.assign(count, Vector32());
  for (uint32_t i = 0; i < count; ++i) {
    OtVector v = OxArrayGetVec(points, i);
    if (!AllFinite(v)) v = OtVector{0.0f, 0.0f, 0.0f};
    _positions[i] = ToHost32(v);
    _bounds.Include(Vector(_positions[i]));
  }
  IncludeMotionKeys(points, count);
  return true;
}

void OstrelPointsGeometry::ReadFromNode(const OtNode* node, const ProceduralPreviewOptions& options) {
  if (!node) return;
  ReadName(node);
  if (!ReadPositions(node)) return;
  ReadMatrix(node, options);
}

BaseObject* OstrelPointsGeometry::CreateHostObject(double scale) const {
  PolygonObject* object = PolygonObject::Alloc(static_cast<Int32>(_positions.size()), 0);
  if (!object) return nullptr;
  object->SetName(_name);
  Vector* points = object->GetPointW();
  for (size_t i = 0; i < _positions.size(); ++i) points[i] = Vector(_positions[i] * static_cast<Float32>(scale));
  return Placed(object, scale);
}

void OstrelCurvesGeometry::ReadFromNode(const OtNode* node, const ProceduralPreviewOptions& options) {
  if (!node) return;
  ReadName(node);
  // Renderer basis → host interpolation: bezier, b-spline, catmull-rom (cubic), linear.
  static constexpr Int32 kSplineTypes[] = {4, 3, 1, 0};
  const int basis = OxNodeGetInt(node, ParamNames::kBasis);
  if (basis >= 0 && basis < 4) _splineType = kSplineTypes[basis];
  if (!ReadPositions(node)) return;
  const uint64_t pointCount = _positions.size();
  _curvePointCounts.clear();
  // An empty list counts as none: every node carries the parameter.
  const OtArray* counts = OxNodeGetArray(node, ParamNames::kNumPoints);
  if (counts && OxArrayGetNumElements(counts) > 0) {
    // Counts past the points are cut so that no curve reads beyond them.
    uint64_t used = 0;
    for (uint32_t i = 0, n = OxArrayGetNumElements(counts); i < n; ++i) {
      const uint64_t wanted = OxArrayGetUInt(counts, i);
      const uint64_t taken = std::min<uint64_t>(wanted, pointCount - used);
      _curvePointCounts.push_back(static_cast<uint32_t>(taken));
      used += taken;
    }
  } else {
    _curvePointCounts.push_back(static_cast<uint32_t>(pointCount));
  }
  ReadMatrix(node, options);
}

void OstrelCurvesGeometry::ReleaseData() {
  OstrelPointsGeometry::ReleaseData();
  _curvePointCounts.clear();
  _curvePointCounts.shrink_to_fit();
}

BaseObject* OstrelCurvesGeometry::CreateHostObject(double scale) const {
  auto* spline = static_cast<SplineObject*>(BaseObject::Alloc(Ospline));
  if (!spline) return nullptr;
  spline->SetName(_name);
  spline->GetDataInstance()->SetInt32(SPLINEOBJECT_TYPE, _splineType);
  spline->ResizePoints(static_cast<Int32>(_positions.size()));
  Vector* points = spline->GetPointW();
  for (size_t i = 0; i < _positions.size(); ++i) points[i] = Vector(_positions[i] * static_cast<Float32>(scale));
  std::vector<Segment> segments;
  for (uint32_t count : _curvePointCounts) segments.push_back({static_cast<Int32>(count), false});
  spline->SetSegments(segments);
  return Placed(spline, scale);
}

void OstrelInstanceGeometry::ReadFromNode(const OtNode* node, const ProceduralPreviewOptions&) {
  if (!node) return;
  ReadName(node);
  OtMatrix accumulated = OxM4Identity();
  bool inherit = true;
  const OtNode* current = node;
  for (size_t step = 0; current && OxNodeIs(current, EntryNames::kGinstance) && step < _maxSteps; ++step) {
    if (inherit) accumulated = OxM4Mult(accumulated, OxNodeGetMatrix(current, ParamNames::kMatrix));
    inherit = OxNodeGetBool(current, "inherit_xform");
    current = static_cast<const OtNode*>(OxNodeGetPtr(current, ParamNames::kNode));
  }
  ConvertMatrixToC4D(accumulated, _matrix, true, 1.0);
}

void OstrelInstanceGeometry::SetTarget(const AbstractProceduralGeometry* target) {
  _target = target;
  if (target) _bounds = target->GetBounds();
}

BaseObject* OstrelInstanceGeometry::CreateHostObject(double scale) const {
  return _target ? Placed(_target->CreateHostObject(scale), scale) : nullptr;
}

void OstrelProceduralGeometry::ReadFromNode(const OtNode* node, const ProceduralPreviewOptions&) {
  if (!node) return;
  ReadName(node);
  ConvertMatrixToC4D(OxNodeGetMatrix(node, ParamNames::kMatrix), _matrix, true, 1.0);
  const Vector a = ToHost(OxNodeGetVec(node, ParamNames::kMin)), b = ToHost(OxNodeGetVec(node, ParamNames::kMax));
  _bounds = ProceduralBounds();
  for (int axis = 0; axis < 3; ++axis) {
    _bounds.min[axis] = std::min(a[axis], b[axis]);
    _bounds.max[axis] = std::max(a[axis], b[axis]);
  }
  _bounds.valid = true;
}
