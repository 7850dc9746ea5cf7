// The Phong normals of polygon objects: the corners' normals within the Phong tag's angle limit.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "c4d_thread.h"
#include "base/memory_internal.h"
#include "scene/phong_normals_cache_internal.h"

namespace {
// The unit normal of a polygon (zero for a degenerate one); a corner that names no point
// counts as the origin.
inline Vector FaceNormal(const Vector* points, size_t pointCount, const CPolygon& p) {
  static const Vector kOrigin;
  // Read in place (a copy of a point would pass through the stack); a negative index turns
  // into one past every point.
  auto at = [&](Int32 i) -> const Vector& { return static_cast<UInt32>(i) < pointCount ? points[i] : kOrigin; };
  const Vector& a = at(p.a);
  const Vector& b = at(p.b);
  const Vector& c = at(p.c);
  const Vector n = p.IsTriangle() ? Cross(b - a, c - a) : Cross(b - at(p.d), c - a);
  const Float length = n.GetLength();
  return length > 0 ? n * (1.0 / length) : Vector();
}

// A point of the mesh while Phong normals are made. While the faces are gathered: the first
// face's normal, and the least cosine between it and any face at the point (kNoFace before
// the first). Then, for a point whose faces all lie within half the angle limit of the first
// one, and so within the limit of each other: the normalised sum of its faces (kCancelled
// where they sum to nothing). The sum of the faces lies beside them, so that a corner's
// update reads and writes one place.
struct PhongPoint {
  Vector sum;
  Vector32 normal;
  Float32 leastCosine;
};
constexpr Float32 kNoFace = 2.0f;
constexpr Float32 kCancelled = -4.0f;

// A face's normal while Phong normals are made, kept in the place of the polygon's four
// corners until they are written.
struct PhongFace {
  Vector normal;
  Vector32 normal32;
};
static_assert(sizeof(PhongFace) <= 4 * sizeof(Vector32));
// Polygons or points per piece of work of the passes run on the host's workers.
constexpr size_t kPhongBlock = 16384;

// Whether every corner of the polygon names a point (a triangle's d is its c).
inline bool CornersInside(const CPolygon& p, size_t pointCount) {
  return (static_cast<UInt32>(p.a) < pointCount) & (static_cast<UInt32>(p.b) < pointCount) &
         (static_cast<UInt32>(p.c) < pointCount) & (static_cast<UInt32>(p.d) < pointCount);
}

// FaceNormal of a polygon whose corners all name points: the same sums, without a test per
// corner.
inline Vector FaceNormalInside(const Vector* points, const CPolygon& p) {
  const Vector& a = points[p.a];
  const Vector& b = points[p.b];
  const Vector& c = points[p.c];
  const Vector n = p.IsTriangle() ? Cross(b - a, c - a) : Cross(b - points[p.d], c - a);
  const Float length = n.GetLength();
  return length > 0 ? n * (1.0 / length) : Vector();
}

// One face at a point while the faces are gathered.
inline void GatherFace(PhongPoint& point, const Vector& face, const Vector32& face32) {
  if (point.leastCosine == kNoFace) {
    point.sum = face;
    point.normal = face32;
    // A degenerate face lies within no limit of another below 90 degrees.
    point.leastCosine = face.IsZero() ? -1.0f : 1.0f;
  } else {
    point.sum += face;
    point.leastCosine = std::min(point.leastCosine, Dot(face32, point.normal));
  }
}

// The corners of a polygon; their count (3 for a triangle).
inline int CornersOf(const CPolygon& polygon, Int32 (&corner)[4]) {
  corner[0] = polygon.a;
  corner[1] = polygon.b;
  corner[2] = polygon.c;
  corner[3] = polygon.d;
  return polygon.IsTriangle() ? 3 : 4;
}

// The first and one past the last element of a block of work.
inline std::pair<size_t, size_t> PhongBlockOf(Int block, size_t total) {
  const size_t first = static_cast<size_t>(block) * kPhongBlock;
  return {first, std::min(total, first + kPhongBlock)};
}

inline Int PhongBlocks(size_t total) { return static_cast<Int>((total + kPhongBlock - 1) / kPhongBlock); }

// Flat shading: every corner takes its face's normal.
void WriteFlatNormals(const Vector* points, size_t pointCount, const CPolygon* polygons, size_t count,
                      Vector32* normals) {
  ParallelForDynamic(0, PhongBlocks(count), [&](Int block) {
    const auto [first, last] = PhongBlockOf(block, count);
    for (size_t i = first; i < last; ++i) {
      const Vector32 face(FaceNormal(points, pointCount, polygons[i]));
      for (size_t k = 0; k < 4; ++k) normals[i * 4 + k] = face;
    }
  });
}

// The passes of smooth shading over one mesh, in the order CreatePhongNormals runs them.
class PhongPasses {
public:
  PhongPasses(const Vector* points, size_t pointCount, const CPolygon* polygons, size_t count, Vector32* normals,
              Float limit)
      : points_(points), pointCount_(pointCount), polygons_(polygons), count_(count), normals_(normals),
        threshold_(std::cos(limit) - 1e-12),
        // Two faces within half the limit of a third direction are within the limit of each
        // other; the margin covers the rounding of the float normals and their cosines.
        coneCosine_(limit >= PI ? -2.0f : static_cast<Float32>(std::cos(limit * 0.5) + 2e-6)) {}

  // The faces' normals, into the polygons' places; whether every polygon's corners name points
  // (so that the last pass need not test the corners again).
  bool WriteFaceNormals() {
    std::atomic<bool> allInside{true};
    ParallelForDynamic(0, PhongBlocks(count_), [&](Int block) {
      const auto [first, last] = PhongBlockOf(block, count_);
      bool inside = true;
      for (size_t i = first; i < last; ++i) {
        PhongFace face;
        if (CornersInside(polygons_[i], pointCount_)) {
          face.normal = FaceNormalInside(points_, polygons_[i]);
        } else {
          face.normal = FaceNormal(points_, pointCount_, polygons_[i]);
          inside = false;
        }
        face.normal32 = Vector32(face.normal);
        std::memcpy(static_cast<void*>(normals_ + i * 4), &face, sizeof(face));
      }
      if (!inside) allInside.store(false, std::memory_order_relaxed);
    });
    return allInside.load();
  }

  // Each point's faces, in polygon order on one thread. A point's sum starts with its first
  // face, so only the point kinds need a start value.
  void GatherPointFaces() {
    state_ = std::make_unique_for_overwrite<PhongPoint[]>(pointCount_);
    for (size_t p = 0; p < pointCount_; ++p) state_[p].leastCosine = kNoFace;
    for (size_t i = 0; i < count_; ++i) {
      const CPolygon& polygon = polygons_[i];
      const PhongFace face = FaceAt(i);
      if (CornersInside(polygon, pointCount_)) {
        GatherFace(state_[static_cast<size_t>(polygon.a)], face.normal, face.normal32);
        GatherFace(state_[static_cast<size_t>(polygon.b)], face.normal, face.normal32);
        GatherFace(state_[static_cast<size_t>(polygon.c)], face.normal, face.normal32);
        if (!polygon.IsTriangle()) GatherFace(state_[static_cast<size_t>(polygon.d)], face.normal, face.normal32);
        continue;
      }
      Int32 corner[4];
      for (int k = 0, n = CornersOf(polygon, corner); k < n; ++k)
        if (Valid(corner[k])) GatherFace(state_[static_cast<size_t>(corner[k])], face.normal, face.normal32);
    }
  }

  // The normal of every point whose faces lie close together; whether any point's spread wider.
  bool NormalizeSmoothPoints() {
    std::atomic<bool> anySpread{false};
    ParallelForDynamic(0, PhongBlocks(pointCount_), [&](Int block) {
      const auto [first, last] = PhongBlockOf(block, pointCount_);
      bool spreads = false;
      for (size_t p = first; p < last; ++p) {
        PhongPoint& point = state_[p];
        if (point.leastCosine == kNoFace) continue;  // on no polygon: never read
        if (point.leastCosine < coneCosine_) {
          spreads = true;
        } else if (point.sum.IsZero()) {
          point.leastCosine = kCancelled;
        } else {
          point.normal = Vector32(point.sum.GetNormalized());
        }
      }
      if (spreads) anySpread.store(true, std::memory_order_relaxed);
    });
    return anySpread.load();
  }

  // The faces at the points that spread wider, one range per point: [start[p - 1], start[p])
  // once filled (start[-1] being 0), in the order of the polygons.
  void CollectSpreadFaces() {
    start_ = std::make_unique<UInt32[]>(pointCount_ + 1);
    for (size_t i = 0; i < count_; ++i) {
      Int32 corner[4];
      for (int k = 0, n = CornersOf(polygons_[i], corner); k < n; ++k)
        if (Valid(corner[k]) && Spread(static_cast<size_t>(corner[k]))) ++start_[static_cast<size_t>(corner[k]) + 1];
    }
    for (size_t p = 0; p < pointCount_; ++p) start_[p + 1] += start_[p];
    around_ = std::make_unique_for_overwrite<Vector[]>(start_[pointCount_]);
    for (size_t i = 0; i < count_; ++i) {
      Int32 corner[4];
      const int n = CornersOf(polygons_[i], corner);
      bool made = false;
      Vector face;
      for (int k = 0; k < n; ++k) {
        if (!Valid(corner[k]) || !Spread(static_cast<size_t>(corner[k]))) continue;
        if (!made) {
          face = FaceAt(i).normal;
          made = true;
        }
        around_[start_[static_cast<size_t>(corner[k])]++] = face;
      }
    }
  }

  // Every corner's normal, in the polygons' places.
  void WriteCorners(bool everyInside) {
    ParallelForDynamic(0, PhongBlocks(count_), [&](Int block) {
      const auto [first, last] = PhongBlockOf(block, count_);
      for (size_t i = first; i < last; ++i) {
        const CPolygon& polygon = polygons_[i];
        Vector32* out = normals_ + i * 4;
        if ((everyInside || CornersInside(polygon, pointCount_)) && CopySmoothCorners(polygon, out)) continue;
        WriteCornersOfFace(i, polygon, out);
      }
    });
  }

private:
  bool Valid(Int32 idx) const { return static_cast<UInt32>(idx) < pointCount_; }
  bool Smooth(size_t p) const { return state_[p].leastCosine >= coneCosine_; }
  bool Spread(size_t p) const { return state_[p].leastCosine < coneCosine_ && state_[p].leastCosine != kCancelled; }
  PhongFace FaceAt(size_t i) const {
    PhongFace face;
    std::memcpy(&face, static_cast<const void*>(normals_ + i * 4), sizeof(face));
    return face;
  }

  // A polygon whose corners all name points and are all smooth copies its points' normals.
  bool CopySmoothCorners(const CPolygon& polygon, Vector32* out) const {
    const PhongPoint& a = state_[static_cast<size_t>(polygon.a)];
    const PhongPoint& b = state_[static_cast<size_t>(polygon.b)];
    const PhongPoint& c = state_[static_cast<size_t>(polygon.c)];
    const PhongPoint& d = state_[static_cast<size_t>(polygon.d)];  // c again for a triangle
    if (!((a.leastCosine >= coneCosine_) & (b.leastCosine >= coneCosine_) & (c.leastCosine >= coneCosine_) &
          (d.leastCosine >= coneCosine_)))
      return false;
    out[0] = a.normal;
    out[1] = b.normal;
    out[2] = c.normal;
    out[3] = d.normal;
    return true;
  }

  // The corners one by one: a smooth point's normal, the face's, or the sum of the faces at a
  // point that spreads wider within the limit of this face.
  void WriteCornersOfFace(size_t i, const CPolygon& polygon, Vector32* out) const {
    // The face's normal is read before its place takes the corners.
    const Vector face = FaceAt(i).normal;
    Int32 corner[4];
    const int n = CornersOf(polygon, corner);
    for (int k = 0; k < n; ++k) {
      const Int32 idx = corner[k];
      const auto p = static_cast<size_t>(idx);
      if (Valid(idx) && Smooth(p)) {
        out[k] = state_[p].normal;
      } else if (!Valid(idx) || !Spread(p)) {
        out[k] = Vector32(face);
      } else {
        Vector sum;
        for (UInt32 at = p > 0 ? start_[p - 1] : 0; at < start_[p]; ++at)
          if (Dot(around_[at], face) >= threshold_) sum += around_[at];
        out[k] = Vector32(sum.IsZero() ? face : sum.GetNormalized());
      }
    }
    if (n == 3) out[3] = out[2];  // a triangle's d is its c
  }

  const Vector* points_;
  size_t pointCount_;
  const CPolygon* polygons_;
  size_t count_;
  Vector32* normals_;
  Float threshold_;
  Float32 coneCosine_;
  std::unique_ptr<PhongPoint[]> state_;
  std::unique_ptr<UInt32[]> start_;
  std::unique_ptr<Vector[]> around_;
};
}  // namespace

// Every corner's normal is the normalised sum of the faces at its point that lie within the
// angle limit of its own face (the face's normal where that sum vanishes). Where all faces
// at a point lie within the limit of each other, which is nearly every point of a smooth
// mesh, that sum is the same for every corner there and is made once for the point: one
// pass over the polygons makes the faces' normals, one sums each point's faces and measures
// their spread, one over the points normalises, one over the polygons writes the corners.
// Only the corners at points whose faces spread wider sum for themselves, from a list of just
// those points' faces. Polygons whose corners all name points (every polygon of a sound mesh)
// take a path without a test per corner; a polygon whose corners are all smooth copies its
// points' normals straight.
// The passes that need no order run on the host's workers, a block of polygons or points at
// a time; the sums run in polygon order on one thread, so that every point adds its faces in
// the same order whatever the machine. The faces' normals wait in the polygons' own places of
// the new block (its pages are first touched by the workers that way), which each polygon's
// corners then take over.
std::shared_ptr<const Vector32> PolygonObject::KeptPhongNormals() const {
  if (_polygons.empty()) return nullptr;
  const size_t count = _polygons.size();
  const size_t pointCount = _points.size();
  const BaseTag* phong = GetTag(Tphong);
  Float limit = PI;  // no angle limit: every face at a point counts
  if (phong && phong->GetDataInstance()->GetBool(PHONGTAG_PHONG_ANGLELIMIT, true))
    limit = std::min(phong->GetDataInstance()->GetFloat(PHONGTAG_PHONG_ANGLE, DegToRad(80.0)), PI);
  const bool flat = !phong || limit <= 0.0;
  const PhongNormalsCache::Key key{_points.data(), pointCount,  _polygons.data(), count, GetDirty(DIRTYFLAGS_DATA),
                                   MeshWrites(),   flat ? 0.0 : limit};
  if (auto kept = _phongNormals->Find(key)) return kept;

  // Every corner is written below (a triangle's fourth too): the block is not cleared first.
  std::unique_ptr<Vector32[]> made;
  try {
    made = std::make_unique_for_overwrite<Vector32[]>(count * 4);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  Vector32* normals = made.get();
  if (flat) {
    WriteFlatNormals(_points.data(), pointCount, _polygons.data(), count, normals);
  } else {
    PhongPasses passes(_points.data(), pointCount, _polygons.data(), count, normals, limit);
    const bool everyInside = passes.WriteFaceNormals();
    passes.GatherPointFaces();
    if (passes.NormalizeSmoothPoints()) passes.CollectSpreadFaces();
    passes.WriteCorners(everyInside);
  }
  return _phongNormals->Adopt(key, std::move(made));
}

const Vector32* PolygonObject::GetPhongNormalsR() const { return KeptPhongNormals().get(); }

// The copy runs on the caller's thread: a block of a big mesh is tens of megabytes of new
// pages, whose first touch from several threads at once costs more processor time than from
// one (the threads wait on each other in the system's page allocation).
Vector32* PolygonObject::CreatePhongNormals() const {
  const std::shared_ptr<const Vector32> kept = KeptPhongNormals();
  if (!kept) return nullptr;
  const size_t count = _polygons.size() * 4;
  Vector32* copy = host_memory::NewUncleared<Vector32>(static_cast<Int>(count));
  if (copy) std::memcpy(static_cast<void*>(copy), kept.get(), count * sizeof(Vector32));
  return copy;
}
