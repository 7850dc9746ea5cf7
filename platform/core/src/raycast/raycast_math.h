#pragma once
// Small vector and matrix maths of the ray caster.
//
// Matrices follow the core's convention: 4x4 floats stored by rows, points are row
// vectors multiplied on the left (p' = p * M), so the translation sits in the last row.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace ox::raycast {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(float s, Vec3 a) { return a * s; }
inline Vec3 operator*(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline Vec3& operator+=(Vec3& a, Vec3 b) { return a = a + b; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
inline float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }
// The luminance of a linear sRGB colour (the primaries' weights of Rec. 709).
inline float Luminance(Vec3 c) { return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z; }
// Linear sRGB (Rec. 709 primaries, D65 white) of a CIE XYZ colour.
inline Vec3 XyzToRgb(Vec3 c) {
  return {3.2404542f * c.x - 1.5371385f * c.y - 0.4985314f * c.z, -0.9692660f * c.x + 1.8760108f * c.y + 0.0415560f * c.z,
          0.0556434f * c.x - 0.2040259f * c.y + 1.0572252f * c.z};
}
// 0 below 0, 1 above 1, and an S-curve between.
inline float SmoothStep(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * (3.0f - 2.0f * x);
}
inline Vec3 Normalize(Vec3 a) {
  const float len = Length(a);
  return len > 0.0f ? a * (1.0f / len) : a;
}

struct Mat4 {
  std::array<std::array<float, 4>, 4> m{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
};

inline Mat4 Multiply(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

inline Vec3 TransformPoint(const Mat4& t, Vec3 p) {
  const auto& m = t.m;
  const float w = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
  Vec3 r{p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
         p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
         p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
  return (w != 0.0f && w != 1.0f) ? r * (1.0f / w) : r;
}

inline Vec3 TransformVector(const Mat4& t, Vec3 v) {
  const auto& m = t.m;
  return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0],
          v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
          v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}

// Inverse of a general 4x4 matrix; false when it is singular.
bool Invert(const Mat4& in, Mat4& out);

// Normals go through the inverse transpose: with row vectors that is n' = inv(M) * n.
inline Vec3 TransformNormal(const Mat4& inverse, Vec3 n) {
  const auto& m = inverse.m;
  return {m[0][0] * n.x + m[0][1] * n.y + m[0][2] * n.z,
          m[1][0] * n.x + m[1][1] * n.y + m[1][2] * n.z,
          m[2][0] * n.x + m[2][1] * n.y + m[2][2] * n.z};
}

// The matrix at `time` (0 to 1) of matrices at steps evenly over that span, blended
// linearly between the two steps around it.
Mat4 MatrixAt(const std::vector<Mat4>& steps, float time);

// Frame of a camera or light at `position` looking at `target` along its local -Z axis.
Mat4 LookAt(Vec3 position, Vec3 target, Vec3 up);

}  // namespace ox::raycast
