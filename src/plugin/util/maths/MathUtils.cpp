/*
 * Supplies matrix, triangle, time and refractive-index arithmetic on the host's types, plus a text
 * form for matrices. A matrix is treated as three axis columns and an offset, and products apply
 * the right-hand factor first. The inverses and the vector-to-vector rotation share one
 * determinant and one cofactor inverse, which may run only after the determinant was found to be
 * non-zero. The functions keep no state; degenerate input is mostly answered with a fixed fallback
 * value rather than an error.
 */
#include "plugin/util/maths/MathUtils.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "c4d_customdata.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/text/StringUtils.h"

namespace {

// The triple product of the axes, which is their signed volume; the offset plays no part.
Float Determinant(const Matrix& m) { return Dot(m.v1, Cross(m.v2, m.v3)); }

// The cross products of the axis pairs, divided by det, are the rows of the inverse. The Matrix
// constructor takes columns, so the components are regrouped by x, y and z. det must be the
// non-zero determinant of m. Example: axes scaled by 2 with offset (4, 0, 0) have det 8, r1 = (4,
// 0, 0) / 8 = (0.5, 0, 0) and an inverse offset of (-2, 0, 0).
Matrix InverseOfRegular(const Matrix& m, Float det) {
  const Vector r1 = Cross(m.v2, m.v3) / det;
  const Vector r2 = Cross(m.v3, m.v1) / det;
  const Vector r3 = Cross(m.v1, m.v2) / det;
  Matrix inv(Vector(), Vector(r1.x, r2.x, r3.x), Vector(r1.y, r2.y, r3.y), Vector(r1.z, r2.z, r3.z));
  // Needs the finished inverse axes: the new offset has to bring m.off back to the origin.
  inv.off = -inv.TransformVector(m.off);
  return inv;
}

// A number at the start of the piece (leading white space skipped, the rest ignored). A piece
// that holds none is refused: a conversion that throws would end the host on a bad stored text.
bool ParseLeadingDouble(const std::string& piece, Float& value) {
  const char* begin = piece.c_str();
  char* end = nullptr;
  // strtod leaves errno alone on success, so an old ERANGE would otherwise refuse a good number.
  errno = 0;
  value = std::strtod(begin, &end);
  // An unmoved end means no digits were read; ERANGE refuses a number too large for a double.
  // "1.5abc" gives 1.5.
  return end != begin && errno != ERANGE;
}

}  // namespace

// The offset of b is carried through a's axes before a's own offset is added. The axes of a are
// read again after out.v1 is written, which is why out cannot share storage with an input.
Matrix& MultiplyMatrices(Matrix& out, const Matrix& a, const Matrix& b) {
  out.off = a.off + a.v1 * b.off.x + a.v2 * b.off.y + a.v3 * b.off.z;
  out.v1 = a.v1 * b.v1.x + a.v2 * b.v1.y + a.v3 * b.v1.z;
  out.v2 = a.v1 * b.v2.x + a.v2 * b.v2.y + a.v3 * b.v2.z;
  out.v3 = a.v1 * b.v3.x + a.v2 * b.v3.y + a.v3 * b.v3.z;
  return out;
}

Matrix InvertMatrix(const Matrix& m) {
  const Float det = Determinant(m);
  return det == 0.0 ? Matrix() : InverseOfRegular(m, det);
}

Matrix InvertMatrixOrCopy(const Matrix& m) {
  const Float det = Determinant(m);
  return det == 0.0 ? m : InverseOfRegular(m, det);
}

bool IsIdentityRotation(const Matrix& m) {
  return m.v1 == Vector(1, 0, 0) && m.v2 == Vector(0, 1, 0) && m.v3 == Vector(0, 0, 1);
}

bool MatrixEqual(const Matrix& a, const Matrix& b) {
  const Vector* va[] = {&a.off, &a.v1, &a.v2, &a.v3};
  const Vector* vb[] = {&b.off, &b.v1, &b.v2, &b.v3};
  for (int i = 0; i < 4; ++i) {
    for (int c = 0; c < 3; ++c) {
      // The tolerance is absolute and the same for axes and offset: offsets of 1000 and 1000.00002
      // count as different.
      if (std::fabs((*va[i])[c] - (*vb[i])[c]) > 1e-5) return false;
    }
  }
  return true;
}

// Because out is untouched for zero angles, the caller must fill it beforehand. Otherwise its
// offset is overwritten with zero too. The Z rotation acts on a vector first, then Y, then X. A
// positive X angle turns the Y axis towards -Z: at 90 degrees the second column of rx is (0, 0,
// -1).
void AnglesToRotationMatrix(const Vector& angles, Matrix& out) {
  if (angles.x == 0.0 && angles.y == 0.0 && angles.z == 0.0) return;
  const Float cx = std::cos(angles.x), sx = std::sin(angles.x);
  const Float cy = std::cos(angles.y), sy = std::sin(angles.y);
  const Float cz = std::cos(angles.z), sz = std::sin(angles.z);
  const Matrix rx(Vector(), Vector(1, 0, 0), Vector(0, cx, -sx), Vector(0, sx, cx));
  const Matrix ry(Vector(), Vector(cy, 0, sy), Vector(0, 1, 0), Vector(-sy, 0, cy));
  const Matrix rz(Vector(), Vector(cz, -sz, 0), Vector(sz, cz, 0), Vector(0, 0, 1));
  Matrix rxy;
  MultiplyMatrices(rxy, rx, ry);
  MultiplyMatrices(out, rxy, rz);
}

Matrix RotationBetweenVectors(const Vector& a, const Vector& b) {
  if (a == b || a == -b) return Matrix();
  const Float cosine = Dot(a, b);
  const Vector axis = Cross(a, b);
  const Float sine = axis.GetLength();
  // The part of b at right angles to a, so that b = a * cosine + w * sine for unit vectors.
  const Vector w = (b - a * cosine).GetNormalized();
  // Frame (a, w, a × b); the rotation turns a towards w in that frame and keeps a × b.
  const Matrix frame(Vector(), a, w, axis);
  const Float det = Determinant(frame);
  if (det == 0.0 || std::isnan(det)) return Matrix();  // not unit vectors, or parallel
  // In frame coordinates a is (1, 0, 0) and becomes (cosine, sine, 0), which is b. The third axis
  // is left as it is, so the length of a × b, which is not 1 in general, cancels against the
  // inverse frame. For a = (1, 0, 0) and b = (0, 1, 0) the frame is the identity and planar alone
  // turns X into Y.
  const Matrix planar(Vector(), Vector(cosine, sine, 0), Vector(-sine, cosine, 0), Vector(0, 0, 1));
  Matrix turned, result;
  MultiplyMatrices(turned, frame, planar);
  MultiplyMatrices(result, turned, InverseOfRegular(frame, det));
  result.off = Vector();
  return result;
}

Matrix ParseMatrix(std::string_view text) {
  std::vector<std::string> pieces;
  SplitByChar(std::string(text).c_str(), ';', pieces);
  if (pieces.size() != 12) return Matrix();
  Float values[12];
  for (int i = 0; i < 12; ++i) {
    // One unreadable piece discards the whole matrix, so a half-filled one is not returned.
    if (!ParseLeadingDouble(pieces[i], values[i])) return Matrix();
  }
  // The text ends with the offset while the constructor starts with it, hence values 9 to 11 come
  // first.
  return Matrix(Vector(values[9], values[10], values[11]), Vector(values[0], values[1], values[2]),
                Vector(values[3], values[4], values[5]), Vector(values[6], values[7], values[8]));
}

std::string MatrixToString(const Matrix& m) {
  const Float values[12] = {m.v1.x, m.v1.y, m.v1.z, m.v2.x, m.v2.y, m.v2.z,
                            m.v3.x, m.v3.y, m.v3.z, m.off.x, m.off.y, m.off.z};
  std::vector<std::string> numbers;
  for (const Float value : values) {
    // The first call only measures, since "%f" can need over 300 characters for a large double.
    // The second writes its terminator onto the string's own. 1.5 becomes "1.500000"; digits past
    // the sixth decimal are lost on the way back through ParseMatrix.
    const int length = std::snprintf(nullptr, 0, "%f", value);
    std::string number(static_cast<std::size_t>(length), '\0');
    std::snprintf(number.data(), number.size() + 1, "%f", value);
    numbers.push_back(std::move(number));
  }
  return JoinStrings(numbers, ';');
}

Float32 TriangleArea32(const OtVector& a, const OtVector& b, const OtVector& c) {
  const Vector32 ab(b.x - a.x, b.y - a.y, b.z - a.z);
  const Vector32 ac(c.x - a.x, c.y - a.y, c.z - a.z);
  return 0.5f * Cross(ab, ac).GetLength();
}

// The difference and length are taken in Float, and only the result is narrowed.
Float32 PointDistance(const Vector& p, const Vector& q) { return static_cast<Float32>((p - q).GetLength()); }

Float TriangleArea(const Vector& a, const Vector& b, const Vector& c) {
  return 0.5 * Cross(b - a, c - a).GetLength();
}

// The direction follows the corner order: (0,0,0), (1,0,0), (0,1,0) gives +Z, and swapping b and c
// gives -Z.
Vector TriangleNormal(const Vector& a, const Vector& b, const Vector& c) {
  const Vector n = Cross(b - a, c - a);
  const Float length = n.GetLength();
  return length == 0.0 ? Vector() : n / length;
}

Vector TriangleCentroid(const Vector& a, const Vector& b, const Vector& c) {
  return (a + b + c) * 0.3333333333333333;
}

Vector QuadCentroid(const Vector& a, const Vector& b, const Vector& c, const Vector& d) {
  return (a + b + c + d) * 0.25;
}

bool IsNearZeroVector(const Vector& v) {
  return std::fabs(v.x) < 1e-4 && std::fabs(v.y) < 1e-4 && std::fabs(v.z) < 1e-4;
}

void InvertVectorComponents(Vector& v) { v = Vector(1.0 / v.x, 1.0 / v.y, 1.0 / v.z); }

// Each weight is the area of the triangle that p forms with the two other corners, over the whole
// area; the factor 2 cancels. For a = (0,0,0), b = (1,0,0), c = (0,1,0), the point (0.25, 0.25, 0)
// gives (0.5, 0.25, 0.25). Areas carry no sign, so outside the triangle the sum exceeds 1: (1, 1,
// 0) gives (1, 1, 1).
Vector BarycentricCoordinates(const Vector& p, const Vector& a, const Vector& b, const Vector& c) {
  const Float twiceArea = Cross(a - b, a - c).GetLength();
  if (twiceArea == 0.0) {
    LogWarning("invalid triangle found while calculating barycentric coordinates ([%f %f %f], [%f %f %f], "
               "[%f %f %f])",
               a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z);
    return Vector();
  }
  return Vector(Cross(b - p, c - p).GetLength() / twiceArea, Cross(c - p, a - p).GetLength() / twiceArea,
                Cross(a - p, b - p).GetLength() / twiceArea);
}

Float SafeRatio(const BaseTime& time) {
  return time.GetDenominator() == 0.0 ? 0.0 : time.GetNumerator() / time.GetDenominator();
}

// g blends n between the largest value possible for reflectivity r (g = 0) and the smallest (g =
// 1); k is then solved so that n and k reflect r. r must be at least 0 and below 1, as 1 divides
// by zero. For r = 0.25, g = 0 gives n = 3, k = 0, and g = 1 gives n = 0.6, k = 0.8.
void ReflectivityToComplexIorScalar(Float& n, Float& k, Float r, Float g) {
  const Float sqrtR = std::sqrt(r);
  n = g * (1.0 - r) / (1.0 + r) + (1.0 - g) * (1.0 + sqrtR) / (1.0 - sqrtR);
  k = std::sqrt(((n + 1.0) * (n + 1.0) * r - (n - 1.0) * (n - 1.0)) / (1.0 - r));
}

// Finds r first, then where n lies between the two bounds for that r. The bounds must differ, so r
// has to come out above 0 and below 1. n = 0.6, k = 0.8 gives r = 0.8 / 3.2 = 0.25, bounds 3 and
// 0.6, and g = 1.
void ComplexIorToReflectivityScalar(Float& r, Float& g, Float n, Float k) {
  r = ((n - 1.0) * (n - 1.0) + k * k) / ((n + 1.0) * (n + 1.0) + k * k);
  const Float sqrtR = std::sqrt(r);
  const Float nMax = (1.0 + sqrtR) / (1.0 - sqrtR);
  const Float nMin = (1.0 - r) / (1.0 + r);
  g = (nMax - n) / (nMax - nMin);
}

void ReflectivityToComplexIor(const Vector& r, const Vector& g, Vector& n, Vector& k) {
  // The scalar form takes its outputs first, this one takes them last.
  for (int c = 0; c < 3; ++c) ReflectivityToComplexIorScalar(n[c], k[c], r[c], g[c]);
}

void ComplexIorToReflectivity(const Vector& n, const Vector& k, Vector& r, Vector& g) {
  for (int c = 0; c < 3; ++c) ComplexIorToReflectivityScalar(r[c], g[c], n[c], k[c]);
}

// A strict less-than, as the standard sorts require; knots with equal x keep their order only in a
// stable sort.
bool CompareSplineKnotX(const CustomSplineKnot& a, const CustomSplineKnot& b) { return a.position.x < b.position.x; }

bool CompareGradientKnotPosition(const GradientKnot& a, const GradientKnot& b) { return a.pos < b.pos; }
