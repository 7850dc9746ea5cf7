// Vectors and matrices of the host. A Matrix is an offset plus three axes; applying it to a
// point gives off + v1*x + v2*y + v3*z, and the product a*b applies b first.
#pragma once
#pragma GCC visibility push(default)
#include <cmath>
#include "c4d_types.h"

// Small value types for 3D maths: vectors hold components, and a matrix holds an offset and three
// axis vectors. Matrix work is built from vector arithmetic: transforming sums scaled axes,
// composing transforms one matrix's parts by the other, and inverting uses Dot and Cross.
// Operators return new values, while the compound assignments and Normalize change the object in
// place. The aliases at Float64 and Float32 share this code, and crossing between the precisions
// takes an explicit conversion.
template <typename T>
struct Vec3 {
  T x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  // Implicit, so a bare scalar passed where a vector is expected fills all three components: 0.5
  // becomes (0.5, 0.5, 0.5).
  constexpr Vec3(T v) : x(v), y(v), z(v) {}
  constexpr Vec3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}
  template <typename U>
  explicit constexpr Vec3(const Vec3<U>& o) : x(T(o.x)), y(T(o.y)), z(T(o.z)) {}

  // There is no range check: an index other than 0 or 1, negative ones included, reaches z.
  constexpr T& operator[](Int i) { return i == 0 ? x : (i == 1 ? y : z); }
  constexpr T operator[](Int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  // Component-wise product.
  constexpr Vec3 operator*(const Vec3& o) const { return {x * o.x, y * o.y, z * o.z}; }
  constexpr Vec3 operator*(T s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(T s) const { return {x / s, y / s, z / s}; }
  friend constexpr Vec3 operator*(T s, const Vec3& v) { return v * s; }
  constexpr Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
  constexpr Vec3& operator-=(const Vec3& o) { return *this = *this - o; }
  constexpr Vec3& operator*=(T s) { return *this = *this * s; }
  // Exact comparison without tolerance, so results that differ only by rounding are unequal, and a
  // NaN component makes a vector unequal to itself.
  constexpr bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
  constexpr bool operator!=(const Vec3& o) const { return !(*this == o); }

  T GetLength() const { return std::sqrt(x * x + y * y + z * z); }
  T GetSquaredLength() const { return x * x + y * y + z * z; }
  // A zero vector stays zero instead of being divided by its length; (3, 0, 4) has length 5 and
  // gives (0.6, 0, 0.8).
  Vec3 GetNormalized() const { const T l = GetLength(); return l > 0 ? *this / l : Vec3(); }
  void Normalize() { *this = GetNormalized(); }
  bool IsZero() const { return x == 0 && y == 0 && z == 0; }
};

template <typename T>
constexpr T Dot(const Vec3<T>& a, const Vec3<T>& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Order matters, as swapping the arguments flips the sign: (1, 0, 0) with (0, 1, 0) gives (0, 0,
// 1).
template <typename T>
constexpr Vec3<T> Cross(const Vec3<T>& a, const Vec3<T>& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

using Vector = Vec3<Float64>;
using Vector64 = Vec3<Float64>;
using Vector32 = Vec3<Float32>;
using Color = Vector;
using Color32 = Vector32;

struct Vector2d {
  Float64 x = 0, y = 0;
  constexpr bool operator==(const Vector2d& o) const { return x == o.x && y == o.y; }
};

template <typename T>
struct Vec4 {
  T x = 0, y = 0, z = 0, w = 0;
  constexpr Vec4() = default;
  constexpr Vec4(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr Vec4(const Vec3<T>& v, T w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
  // Drops w without dividing by it.
  constexpr Vec3<T> GetVector3() const { return {x, y, z}; }
  constexpr bool operator==(const Vec4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};
using Vector4d = Vec4<Float64>;
using Vector4d32 = Vec4<Float32>;
using ColorA = Vec4<Float64>;
using ColorA32 = Vec4<Float32>;

template <typename T>
struct Mat {
  using V = Vec3<T>;
  // The defaults form the identity: zero offset and unit axes.
  V off, v1{1, 0, 0}, v2{0, 1, 0}, v3{0, 0, 1};
  constexpr Mat() = default;
  constexpr Mat(const V& o, const V& a, const V& b, const V& c) : off(o), v1(a), v2(b), v3(c) {}
  template <typename U>
  explicit constexpr Mat(const Mat<U>& m) : off(m.off), v1(m.v1), v2(m.v2), v3(m.v3) {}

  // Transforms a point.
  constexpr V operator*(const V& p) const { return off + v1 * p.x + v2 * p.y + v3 * p.z; }
  // Transforms a direction (no offset).
  constexpr V TransformVector(const V& d) const { return v1 * d.x + v2 * d.y + v3 * d.z; }
  // Applies o first, then this.
  constexpr Mat operator*(const Mat& o) const {
    // The offset is a point and takes the full transform, while the axes are directions and must
    // not pick up this offset. Scaling by 2 times a move by (1, 0, 0) moves by (2, 0, 0); the
    // reverse product moves by (1, 0, 0).
    return {(*this) * o.off, TransformVector(o.v1), TransformVector(o.v2), TransformVector(o.v3)};
  }
  constexpr bool operator==(const Mat& o) const { return off == o.off && v1 == o.v1 && v2 == o.v2 && v3 == o.v3; }
  constexpr bool operator!=(const Mat& o) const { return !(*this == o); }

  // The inverse (the zero matrix when singular).
  Mat operator~() const {
    // The signed volume spanned by the axes. Only an exact zero counts as singular, so nearly flat
    // axes still give an inverse, with very large entries.
    const T det = Dot(v1, Cross(v2, v3));
    if (det == 0) return Mat(V(), V(), V(), V());
    const V r1 = Cross(v2, v3) / det, r2 = Cross(v3, v1) / det, r3 = Cross(v1, v2) / det;
    // Rows of the inverse axes are r1, r2, r3.
    Mat inv(V(), V(r1.x, r2.x, r3.x), V(r1.y, r2.y, r3.y), V(r1.z, r2.z, r3.z));
    // Needs the inverse axes finished first. With axes scaled by 2 and offset (4, 0, 0), the
    // inverse axes scale by 0.5 and the offset becomes (-2, 0, 0), which takes (4, 0, 0) back to
    // the origin.
    inv.off = -inv.TransformVector(off);
    return inv;
  }
  // Lengths carry no sign, so a mirrored axis reports a positive scale.
  V GetScale() const { return {v1.GetLength(), v2.GetLength(), v3.GetLength()}; }
  // Removes scale only: the offset is kept, skewed axes stay skewed, and a zero axis stays zero.
  Mat GetNormalized() const { return {off, v1.GetNormalized(), v2.GetNormalized(), v3.GetNormalized()}; }
};
using Matrix = Mat<Float64>;
using Matrix64 = Mat<Float64>;
using Matrix32 = Mat<Float32>;

inline Matrix MatrixMove(const Vector& t) { Matrix m; m.off = t; return m; }
// A zero factor makes the matrix singular, so its inverse is the zero matrix.
inline Matrix MatrixScale(const Vector& s) { return Matrix(Vector(), Vector(s.x, 0, 0), Vector(0, s.y, 0), Vector(0, 0, s.z)); }
Matrix MatrixRotX(Float angle);
Matrix MatrixRotY(Float angle);
Matrix MatrixRotZ(Float angle);
// Heading (about y), pitch (about x), bank (about z), applied bank first.
Matrix HPBToMatrix(const Vector& hpb);
Vector MatrixToHPB(const Matrix& m);
// Hue (0..1 around the colour wheel), saturation and value of an RGB colour; components
// outside 0..1 are taken as they are.
Vector RGBToHSV(const Vector& color);

inline constexpr Float PI = 3.14159265358979323846;
inline Float DegToRad(Float d) { return d * PI / 180.0; }
inline Float RadToDeg(Float r) { return r * 180.0 / PI; }
#pragma GCC visibility pop
