// Matrix and vector helpers.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "ox/matrix.h"

// Builds, combines and inverts 4x4 transforms, applies them to points and vectors, and maps
// directions to image coordinates. Points are rows multiplied from the left, so translation sits
// in row 3 and a product a*b applies a first. The builders start from the identity, which writes
// only the diagonal and needs a new OtMatrix to be zero elsewhere. Sums and elimination run in
// double and are narrowed to float at the end.
OtMatrix OxM4Identity() {
  OtMatrix m;
  for (int i = 0; i < 4; ++i) m[i][i] = 1;
  return m;
}

namespace {
// Rotation by `degrees` in the plane of axes a → b.
OtMatrix Rotation(float degrees, int a, int b) {
  // With 90 degrees and axes 0 → 1, row 0 becomes (0, 1, 0, 0), so the point (1, 0, 0) turns to
  // (0, 1, 0).
  const double r = double(degrees) * std::numbers::pi / 180.0;
  const float c = float(std::cos(r)), s = float(std::sin(r));
  OtMatrix m = OxM4Identity();
  m[a][a] = c;
  m[a][b] = s;
  m[b][a] = -s;
  m[b][b] = c;
  return m;
}
}  // namespace

OtMatrix OxM4RotationX(float degrees) { return Rotation(degrees, 1, 2); }
// The axes go 2 → 0, not 0 → 2, to keep the cyclic order x → y → z → x; swapping them would
// reverse the turn.
OtMatrix OxM4RotationY(float degrees) { return Rotation(degrees, 2, 0); }
OtMatrix OxM4RotationZ(float degrees) { return Rotation(degrees, 0, 1); }

OtMatrix OxM4Translation(const OtVector& t) {
  OtMatrix m = OxM4Identity();
  m[3][0] = t.x;
  m[3][1] = t.y;
  m[3][2] = t.z;
  return m;
}

OtMatrix OxM4Scaling(const OtVector& s) {
  OtMatrix m = OxM4Identity();
  m[0][0] = s.x;
  m[1][1] = s.y;
  m[2][2] = s.z;
  return m;
}

OtMatrix OxM4Mult(const OtMatrix& a, const OtMatrix& b) {
  OtMatrix m;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += double(a[i][k]) * b[k][j];
      m[i][j] = float(sum);
    }
  return m;
}

bool OxM4Invert(const OtMatrix& in, OtMatrix& out) {
  // Gauss-Jordan elimination with partial pivoting.
  double a[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      // The left half is the input and the right half the identity; the steps that reduce the left
      // half turn the right one into the inverse. Working on this copy lets `in` and `out` be the
      // same matrix.
      a[i][j] = in[i][j];
      a[i][j + 4] = i == j ? 1 : 0;
    }
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    // The limit is absolute, not relative to the matrix's size. Callers that ignore the false
    // result go on with the identity.
    if (std::fabs(a[pivot][c]) < 1e-12) {
      out = OxM4Identity();
      return false;
    }
    for (int j = 0; j < 8; ++j) std::swap(a[c][j], a[pivot][j]);
    // Kept aside because the loop overwrites a[c][c] with 1 at j == c, and the later columns still
    // need the old divisor. The factor f below is copied for the same reason.
    const double d = a[c][c];
    for (int j = 0; j < 8; ++j) a[c][j] /= d;
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      const double f = a[r][c];
      for (int j = 0; j < 8; ++j) a[r][j] -= f * a[c][j];
    }
  }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out[i][j] = float(a[i][j + 4]);
  return true;
}

OtVector OxM4PointByMatrixMult(const OtMatrix& m, const OtVector& p) {
  const double x = p.x * double(m[0][0]) + p.y * double(m[1][0]) + p.z * double(m[2][0]) + m[3][0];
  const double y = p.x * double(m[0][1]) + p.y * double(m[1][1]) + p.z * double(m[2][1]) + m[3][1];
  const double z = p.x * double(m[0][2]) + p.y * double(m[1][2]) + p.z * double(m[2][2]) + m[3][2];
  double w = p.x * double(m[0][3]) + p.y * double(m[1][3]) + p.z * double(m[2][3]) + m[3][3];
  // A point with w of 0 keeps its undivided coordinates instead of becoming infinite.
  if (w == 0) w = 1;
  return OtVector{float(x / w), float(y / w), float(z / w)};
}

// Leaves out row 3 and column 3, so a translation does not move a vector and nothing is divided by
// w.
OtVector OxM4VectorByMatrixMult(const OtMatrix& m, const OtVector& v) {
  return OtVector{v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
                  v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}

bool OxIsFinite(float f) { return std::isfinite(f); }
bool OxV3IsFinite(const OtVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

namespace {
// u and v from the direction's x and y scaled by r (the centre for a straight direction).
void MapDirection(const OtVector& d, float radius, float& u, float& v) {
  const float planar = std::sqrt(d.x * d.x + d.y * d.y);
  if (planar <= 0.0f) {
    u = v = 0.5f;
    return;
  }
  const float r = radius / planar;
  // For the direction (1, 0, 0) the angular map has radius 0.5, giving u = 0.75 and v = 0.5; the
  // mirrored ball has radius sin(45°), about 0.707, giving u of about 0.854.
  u = 0.5f * (1.0f + d.x * r);
  v = 0.5f * (1.0f + d.y * r);
}
// Takes z as a cosine, so directions should have unit length. Rounding can leave z just beyond 1,
// where acos would give NaN.
float ClampedAngle(float z) { return std::acos(std::max(-1.0f, std::min(1.0f, z))); }
}  // namespace

void OxMappingAngularMap(const OtVector& direction, float& u, float& v) {
  MapDirection(direction, ClampedAngle(direction.z) / 3.14159265358979f, u, v);
}

void OxMappingMirroredBall(const OtVector& direction, float& u, float& v) {
  MapDirection(direction, std::sin(ClampedAngle(direction.z) / 2.0f), u, v);
}
