/*
 * Turns a polygon mesh into elements on which points can be scattered: its vertices, edges, whole
 * polygons or triangles chosen by area. Init checks the mesh, keeps plain pointers into it and
 * builds the tables for the given mode; a selection tag can then narrow down the elements. Surface
 * sampling needs Prepare first, because sample.elementIndex then counts triangles, and Release
 * drops them again. The Sample methods set position and weights, from which GetUV and
 * GetAttributeWeights read values at the same spot, so all of them must split a quad alike.
 * Normals are computed at the first request and kept until Clear.
 */
#include "plugin/scatter/PolymeshScatterGeo.h"

#include <cmath>
#include <limits>
#include <set>
#include <unordered_map>

#include "c4d_basetag.h"
#include "c4d_memory.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/maths/MathUtils.h"
#include "plugin/util/documents/ObjectGeometry.h"

namespace {

constexpr Int32 kPolygonSelection = 5673;
constexpr Int32 kPointSelection = 5674;
constexpr Int32 kEdgeSelection = 5701;

// Key of the unordered point pair (a, b).
UInt64 PairKey(Int32 a, Int32 b) {
  // Ordering the two makes (7, 3) and (3, 7) the same key: 3 in the high half and 7 in the low
  // half, or 12884901895. Neighbouring polygons usually run along a shared edge in opposite
  // directions.
  if (a > b) std::swap(a, b);
  return (static_cast<UInt64>(static_cast<UInt32>(a)) << 32) | static_cast<UInt32>(b);
}

Int32 SideCount(const CPolygon& p) { return p.IsTriangle() ? 3 : 4; }

// Side k of a polygon as listed for edges: a triangle closes with (c, a).
void Side(const CPolygon& p, Int32 k, Int32& from, Int32& to) {
  // For a triangle, side 2 has to close to a, since p[3] only repeats c. For a quad, side 3 closes
  // from d to a in the same way.
  const Int32 sides = SideCount(p);
  from = p[k];
  to = k + 1 < sides ? p[k + 1] : p.a;
}

Vector FaceNormal(const Vector* points, const CPolygon& p) {
  // A quad uses its two diagonals, so all four corners count even if it is not flat. The order b -
  // d, c - a makes the normal point to the same side as for a triangle with the same winding. A
  // polygon without area gives the zero vector.
  const Vector n = p.IsTriangle() ? Cross(points[p.b] - points[p.a], points[p.c] - points[p.a])
                                  : Cross(points[p.b] - points[p.d], points[p.c] - points[p.a]);
  const Float length = n.GetLength();
  return length > 0.0 ? n * (1.0 / length) : Vector();
}

Vector Uv(const UVWStruct& uvw, Int32 corner) {
  switch (corner) {
    case 0: return uvw.a;
    case 1: return uvw.b;
    case 2: return uvw.c;
    default: return uvw.d;
  }
}

}  // namespace

// The call names the class because a destructor does not dispatch to overrides further down.
PolymeshScatterGeo::~PolymeshScatterGeo() { PolymeshScatterGeo::Clear(); }

String PolymeshScatterGeo::GetName() const { return _polygonObject ? _polygonObject->GetName() : String(); }

void PolymeshScatterGeo::Clear() {
  // The pointer is saved before the base class clears its own state, and the object is freed only
  // after that.
  BaseObject* owned = _ownsObject ? _object : nullptr;
  ScatterGeo::Clear();
  if (owned) BaseObject::Free(owned);
  _ownsObject = false;
  _selectedPolygons.clear();
  _polygonObject = nullptr;
  _polygonCount = 0;
  _polygons = nullptr;
  _pointPolygons.clear();
  // The array comes from NewMemClear and so goes back through DeleteMem, which also sets the
  // pointer to null. GetNormal takes null as the sign to compute the normals again.
  if (_normals) DeleteMem(_normals);
}

// A null object leaves the geometry empty. After a wrong type or a bad point index _polygons stays
// null, and Prepare and GetUV then return without doing anything.
void PolymeshScatterGeo::Init(BaseObject* object, Bool owns, ScatterMode mode, const String& selection) {
  Clear();
  if (!object) return;
  ScatterGeo::Init(object, owns, mode, selection);
  if (!object->IsInstanceOf(Opolygon)) {
    LogWarning("Invalid scatter surface object type. Expected polygon, got %s",
               object->GetTypeName().GetUtf8().c_str());
    return;
  }
  auto* polygons = static_cast<PolygonObject*>(object);
  // A polygon that names a point the object does not have would be read past its points.
  const Int32 pointCount = polygons->GetPointCount();
  const CPolygon* list = polygons->GetPolygonR();
  for (Int32 i = 0; i < polygons->GetPolygonCount(); ++i)
    for (Int32 k = 0; k < 4; ++k)
      if (list[i][k] < 0 || list[i][k] >= pointCount) {
        LogWarning("Invalid scatter surface object %s: polygon %d uses point %d of %d",
                   object->GetName().GetUtf8().c_str(), i, list[i][k], pointCount);
        return;
      }
  _polygonObject = polygons;
  // These pointers lead into the object's own arrays, so they hold only as long as the object
  // lives and its points and polygons are not reallocated.
  _pointCount = pointCount;
  _points = polygons->GetPointR();
  _polygonCount = polygons->GetPolygonCount();
  _polygons = list;
  _uvwTag = static_cast<UVWTag*>(object->GetTag(Tuvw));
  // The order matters: ApplySelection looks up pairs in _edges, and ComputeTotal adds up only the
  // selected polygons.
  if (mode == kScatterVertices) BuildPointPolygons();
  if (mode == kScatterEdges) BuildEdges();
  ApplySelection(selection, mode);
  if (mode == kScatterSurface) ComputeTotal();
}

void PolymeshScatterGeo::BuildPointPolygons() {
  // One pass over the polygons; each polygon is listed once per point, in polygon order.
  _pointPolygons.assign(static_cast<size_t>(_pointCount), {});
  for (Int32 p = 0; p < _polygonCount; ++p) {
    const CPolygon& polygon = _polygons[p];
    for (Int32 k = 0; k < 4; ++k) {
      auto& list = _pointPolygons[static_cast<size_t>(polygon[k])];
      // A triangle names its last point twice. For triangle 5 ending in (9, 9), the list of point
      // 9 already ends with 5 at k = 3, so it is not added again.
      if (list.empty() || list.back() != p) list.push_back(p);
    }
  }
}

void PolymeshScatterGeo::BuildEdges() {
  std::unordered_map<UInt64, size_t> found;
  for (Int32 p = 0; p < _polygonCount; ++p) {
    const CPolygon& polygon = _polygons[p];
    for (Int32 k = 0; k < SideCount(polygon); ++k) {
      Int32 from, to;
      Side(polygon, k, from, to);
      // The new edge's index is the size of _edges before the push. An edge keeps the direction
      // and the firstElement of the polygon that listed it first, and secondElement stays -1 on an
      // open border.
      const auto [at, added] = found.try_emplace(PairKey(from, to), _edges.size());
      if (added)
        _edges.push_back({from, to, p, -1, 0.0});
      else
        _edges[at->second].secondElement = p;  // a later polygon overwrites an earlier one
    }
  }
}

// Translates the tag's selection, whatever its type, into the elements of the current mode. The
// tag type decides how the indices are read, the mode which lists are needed.
void PolymeshScatterGeo::ApplySelection(const String& name, ScatterMode mode) {
  FindSelectionTag(name);
  _selectedVertices.clear();
  _selectedEdges.clear();
  _selectedPolygons.clear();
  // A tag with nothing selected still counts as a selection and leaves no element in play, while
  // no tag at all leaves every element in play.
  _useSelection = _selectionTag != nullptr;
  if (!_selectionTag) return;

  std::unordered_map<UInt64, Int32> edgeIndex;
  // The lookup by point pair is built only in edge mode, the one mode in which addEdge is called.
  if (mode == kScatterEdges)
    for (size_t e = 0; e < _edges.size(); ++e) edgeIndex.emplace(PairKey(_edges[e].start, _edges[e].end), static_cast<Int32>(e));
  auto addEdge = [&](std::set<Int32>& edges, Int32 from, Int32 to) {
    const auto at = edgeIndex.find(PairKey(from, to));
    if (at != edgeIndex.end()) edges.insert(at->second);
  };

  std::set<Int32> selected;
  const BaseSelect* select = static_cast<SelectionTag*>(_selectionTag)->GetBaseSelect();
  for (Int32 s = 0; s < select->GetSegments(); ++s) {
    Int32 first = 0, last = -1;
    if (!select->GetRange(s, std::numeric_limits<Int32>::max(), &first, &last)) continue;
    for (Int32 i = first; i <= last && i >= first; ++i) selected.insert(i);
  }

  std::set<Int32> V, E, F;
  const Int32 type = _selectionTag->GetType();
  if (type == kPointSelection) {
    // Indices past the points would be read as points: they select nothing.
    for (Int32 i : selected)
      if (i < _pointCount) V.insert(i);
    // An edge belongs to a point selection only if both its ends are selected.
    if (mode == kScatterEdges)
      for (size_t e = 0; e < _edges.size(); ++e)
        if (V.count(_edges[e].start) && V.count(_edges[e].end)) E.insert(static_cast<Int32>(e));
    if (mode == kScatterPolygons || mode == kScatterSurface)
      for (Int32 p = 0; p < _polygonCount; ++p) {
        const CPolygon& q = _polygons[p];
        // All corners have to be selected; for a triangle d repeats c, so the fourth test adds
        // nothing.
        if (V.count(q.a) && V.count(q.b) && V.count(q.c) && V.count(q.d)) F.insert(p);
      }
  } else if (type == kEdgeSelection) {
    std::unordered_map<Int32, Int32> sidesPerPolygon;
    for (Int32 s : selected) {
      // An edge index is four times the polygon plus the side: 14 means side 2 of polygon 3, from
      // q[2] to q[3]. On a triangle, index 15 runs from d to a, which is the same point pair as c
      // to a in _edges.
      const Int32 p = s / 4;
      if (p >= _polygonCount) continue;
      const CPolygon& q = _polygons[p];
      const Int32 from = q[s % 4], to = q[(s % 4 + 1) % 4];
      V.insert(from);
      V.insert(to);
      if (mode == kScatterEdges) addEdge(E, from, to);
      ++sidesPerPolygon[p];
    }
    if (mode == kScatterPolygons || mode == kScatterSurface)
      for (const auto& [p, sides] : sidesPerPolygon)
        if (sides == SideCount(_polygons[p])) F.insert(p);
  } else if (type == kPolygonSelection) {
    for (Int32 p : selected) {
      if (p >= _polygonCount) continue;
      const CPolygon& q = _polygons[p];
      F.insert(p);
      for (Int32 k = 0; k < SideCount(q); ++k) V.insert(q[k]);
      if (mode == kScatterEdges)
        for (Int32 k = 0; k < SideCount(q); ++k) {
          Int32 from, to;
          Side(q, k, from, to);
          addEdge(E, from, to);
        }
    }
  }
  // The sets give each index once and in rising order, so the same selection leads to the same
  // element order each time.
  _selectedVertices.assign(V.begin(), V.end());
  _selectedEdges.assign(E.begin(), E.end());
  _selectedPolygons.assign(F.begin(), F.end());
}

Int32 PolymeshScatterGeo::PolygonsInPlay() const {
  return _useSelection ? static_cast<Int32>(_selectedPolygons.size()) : _polygonCount;
}

void PolymeshScatterGeo::ComputeTotal() {
  // Adds to _total instead of setting it, so it belongs once into each Init, after the selection
  // is known.
  for (Int32 i = 0; i < PolygonsInPlay(); ++i) _total += PolygonArea(_points, _polygons[PolygonAt(i)], 1.0);
}

Int32 PolymeshScatterGeo::GetElementCount() const { return PolygonsInPlay(); }
Int32 PolymeshScatterGeo::GetElementIndex(Int32 i) const { return PolygonAt(i); }

// A quad is split along a-c: the first half is (a, b, c), the second (a, c, d). The same split
// appears in GetUV and GetAttributeWeights and has to change in all three together.
void PolymeshScatterGeo::TriangleCorners(const ScatterTriangle& t, Vector& a, Vector& b, Vector& c) const {
  const CPolygon& p = _polygons[t.polygon];
  a = _points[p.a];
  b = _points[t.firstHalf ? p.b : p.c];
  c = _points[t.firstHalf ? p.c : p.d];
}

// Here j counts entries of _triangles, so the weights exist only between Prepare and Release.
Float64 PolymeshScatterGeo::GetTableWeight(Int32 j) const {
  Vector a, b, c;
  TriangleCorners(_triangles[static_cast<size_t>(j)], a, b, c);
  return TriangleArea(a, b, c);
}

void PolymeshScatterGeo::Prepare(ScatterMode mode) {
  // The other modes sample elements directly and need no triangles.
  if (mode != kScatterSurface || !_polygons) return;
  _triangles.clear();
  for (Int32 i = 0; i < PolygonsInPlay(); ++i) {
    const Int32 p = PolygonAt(i);
    for (Bool first : {true, false}) {
      // A triangle has no second half. One quad and one triangle in play thus give three entries.
      if (!first && _polygons[p].IsTriangle()) break;
      ScatterTriangle t;
      t.polygon = p;
      t.firstHalf = first;
      Vector a, b, c;
      TriangleCorners(t, a, b, c);
      const Vector n = TriangleNormal(a, b, c);
      const Vector down(0.0, 0.0, -1.0);
      const Matrix r = RotationBetweenVectors(n, down);
      // Both edges are stored as offsets from corner a, turned so that the triangle's normal
      // points along -z. The inverse rotation kept in back lets SampleSurface turn the sampled
      // offset into place again.
      t.corners[1] = r * (b - a);
      t.corners[2] = r * (c - a);
      t.back = InvertMatrix(r);
      _triangles.push_back(t);
    }
  }
}

void PolymeshScatterGeo::Release(ScatterMode) { _triangles.clear(); }

void PolymeshScatterGeo::ComputeNormals(ScatterMode mode) {
  if (!_polygonObject) return;
  if (mode == kScatterVertices) {
    // The memory starts out cleared, so a point used by no polygon keeps a zero normal.
    _normals = NewMemClear<Vector>(_pointCount);
    for (Int32 i = 0; i < _pointCount && i < static_cast<Int32>(_pointPolygons.size()); ++i) {
      const auto& list = _pointPolygons[static_cast<size_t>(i)];
      if (list.empty()) continue;
      Vector sum;
      for (Int32 p : list) sum += FaceNormal(_points, _polygons[p]);
      // This is the plain mean of the unit face normals: (1, 0, 0) and (0, 1, 0) give (0.5, 0.5,
      // 0). Large and small polygons weigh the same.
      _normals[i] = sum * (1.0 / static_cast<Float>(list.size()));
    }
  } else if (mode == kScatterEdges) {
    _normals = NewMemClear<Vector>(static_cast<Int>(_edges.size()));
    for (size_t e = 0; e < _edges.size(); ++e) {
      const ScatterEdge& edge = _edges[e];
      Vector n = FaceNormal(_points, _polygons[edge.firstElement]);
      // An edge with only one polygon keeps that polygon's normal.
      if (edge.secondElement >= 0) n = (n + FaceNormal(_points, _polygons[edge.secondElement])) * 0.5;
      _normals[e] = n;
    }
  } else {
    // Covers all polygons, selected or not, so that GetNormal can index by polygon number
    // directly.
    _normals = NewMemClear<Vector>(_polygonCount);
    for (Int32 p = 0; p < _polygonCount; ++p) _normals[p] = FaceNormal(_points, _polygons[p]);
  }
}

void PolymeshScatterGeo::GetNormal(ScatterSample& sample, ScatterMode mode) {
  sample.normal = Vector(0.0, 1.0, 0.0);
  // The first call decides whether the array is indexed by point, edge or polygon, and it stays so
  // until Clear. Between two calls of Init the mode must therefore stay the same.
  if (!_normals) ComputeNormals(mode);
  if (!_normals) return;
  Int32 entry = sample.elementIndex;
  // In surface mode the element is a triangle, while normals are kept per polygon.
  if (mode == kScatterSurface) entry = _triangles[static_cast<size_t>(entry)].polygon;
  sample.normal = _normals[entry];
}

void PolymeshScatterGeo::GetUV(ScatterSample& sample, ScatterMode mode) {
  sample.u = sample.v = 0.0;
  if (!_uvwTag || !_polygons) return;
  auto cornerUv = [&](Int32 polygon, Int32 point, bool quadOnlyD) {
    const CPolygon& p = _polygons[polygon];
    const UVWStruct uvw = _uvwTag->GetSlow(polygon);
    const Int32 corners = quadOnlyD && p.IsTriangle() ? 3 : 4;
    for (Int32 k = 0; k < corners; ++k)
      if (p[k] == point) return Uv(uvw, k);
    return Vector();
  };
  Vector uv;
  switch (mode) {
    case kScatterVertices: {
      const auto& list = _pointPolygons[static_cast<size_t>(sample.elementIndex)];
      if (list.empty()) return;
      // A point can have different coordinates in each polygon around it; the first polygon in its
      // list decides.
      uv = cornerUv(list.front(), sample.elementIndex, false);
      break;
    }
    case kScatterEdges: {
      const ScatterEdge& edge = _edges[static_cast<size_t>(sample.elementIndex)];
      const Float t = sample.parameter;
      // Blends the two ends as seen by the edge's first polygon: t = 0.25 takes three quarters of
      // the start and one quarter of the end.
      uv = cornerUv(edge.firstElement, edge.start, true) * (1.0 - t) + cornerUv(edge.firstElement, edge.end, true) * t;
      break;
    }
    case kScatterPolygons:
    case kScatterSurface: {
      Int32 polygon = sample.elementIndex;
      bool first = true;
      if (mode == kScatterSurface) {
        const ScatterTriangle& t = _triangles[static_cast<size_t>(sample.elementIndex)];
        polygon = t.polygon;
        first = t.firstHalf;
      } else {
        // SampleCentre weighs a quad on (a, c, d), so the first half is chosen only for triangles
        // here.
        first = _polygons[polygon].IsTriangle();
      }
      const UVWStruct uvw = _uvwTag->GetSlow(polygon);
      const Vector b = first ? uvw.b : uvw.c, c = first ? uvw.c : uvw.d;
      uv = uvw.a * sample.weights[0] + b * sample.weights[1] + c * sample.weights[2];
      break;
    }
    default: return;
  }
  sample.u = uv.x;
  sample.v = uv.y;
}

void PolymeshScatterGeo::GetAttributeWeights(ScatterSample& sample, const std::vector<const BaseList2D*>& sources,
                                             ScatterMode mode) {
  if (sources.empty()) return;
  // An index of -1 marks a corner that is not used: a vertex sets only a, an edge only a and b.
  Int32 a = -1, b = -1, c = -1;
  switch (mode) {
    case kScatterVertices: a = sample.elementIndex; break;
    case kScatterEdges: {
      const ScatterEdge& edge = _edges[static_cast<size_t>(sample.elementIndex)];
      a = edge.start;
      b = edge.end;
      break;
    }
    case kScatterPolygons: {
      const CPolygon& p = _polygons[sample.elementIndex];
      a = p.a;
      // Uses the corners on which SampleCentre computed the weights: (a, b, c) for a triangle, (a,
      // c, d) for a quad.
      b = p.IsTriangle() ? p.b : p.c;
      c = p.IsTriangle() ? p.c : p.d;
      break;
    }
    case kScatterSurface: {
      const ScatterTriangle& t = _triangles[static_cast<size_t>(sample.elementIndex)];
      const CPolygon& p = _polygons[t.polygon];
      a = p.a;
      b = t.firstHalf ? p.b : p.c;
      c = t.firstHalf ? p.c : p.d;
      break;
    }
    default: break;
  }
  InterpolateVertexWeights(sources, sample.attributeValues, a, b, c, sample.weights[0], sample.weights[1],
                           sample.weights[2]);
}

Bool PolymeshScatterGeo::SampleEdge(ScatterSampleSettings& settings, ScatterSample& sample) {
  const ScatterEdge& edge = _edges[static_cast<size_t>(sample.elementIndex)];
  const Float r = settings.random.Get01();  // drawn also when centred, so sequences stay aligned
  // The point falls within one step along the edge. With stepStart 0.4 and stepSize 0.2, centring
  // gives 0.5 and a random 0.25 gives 0.45.
  const Float t = settings.stepStart + settings.stepSize * (settings.centred ? 0.5 : r);
  sample.parameter = t;
  sample.weights[0] = 1.0 - t;
  sample.weights[1] = t;
  sample.weights[2] = 0.0;
  sample.localPosition = _points[edge.start] + (_points[edge.end] - _points[edge.start]) * t;
  Place(sample);
  return true;
}

// One fixed point per polygon, without drawing a random number.
Bool PolymeshScatterGeo::SampleCentre(ScatterSampleSettings&, ScatterSample& sample) {
  const CPolygon& p = _polygons[sample.elementIndex];
  const Vector a = _points[p.a], b = _points[p.b], c = _points[p.c], d = _points[p.d];
  Vector weights;
  if (p.IsTriangle()) {
    sample.localPosition = TriangleCentroid(a, b, c);
    weights = BarycentricCoordinates(sample.localPosition, a, b, c);
  } else {
    sample.localPosition = QuadCentroid(a, b, c, d);
    // Three weights cannot cover four corners, so the centre is expressed on the half (a, c, d).
    // In a unit square it lies in the middle of the diagonal and gets the weights 0.5, 0.5 and 0.
    weights = BarycentricCoordinates(sample.localPosition, a, c, d);
  }
  sample.parameter = 0.5;
  sample.weights[0] = weights.x;
  sample.weights[1] = weights.y;
  sample.weights[2] = weights.z;
  Place(sample);
  return true;
}

Bool PolymeshScatterGeo::SampleSurface(ScatterSampleSettings& settings, ScatterSample& sample) {
  const ScatterTriangle& t = _triangles[static_cast<size_t>(sample.elementIndex)];
  Float u = settings.random.Get01();
  Float v = settings.random.Get01();
  // Two random numbers cover a parallelogram; the half beyond the diagonal is folded back into the
  // triangle. For example, (0.8, 0.6) becomes (0.2, 0.4), and the points stay evenly spread.
  if (u + v > 1.0) {
    u = 1.0 - u;
    v = 1.0 - v;
  }
  Vector a, b, c;
  TriangleCorners(t, a, b, c);
  Matrix back = t.back;
  // Only the rotation is wanted here, as the position comes from corner a.
  back.off = Vector();
  sample.localPosition = a + back * (t.corners[1] * u + t.corners[2] * v);
  // The weights are taken from the final position and in the order of TriangleCorners, as GetUV
  // and GetAttributeWeights expect.
  const Vector weights = BarycentricCoordinates(sample.localPosition, a, b, c);
  sample.weights[0] = weights.x;
  sample.weights[1] = weights.y;
  sample.weights[2] = weights.z;
  Place(sample);
  return true;
}
