/*
 * Inverts matrices, builds look-at frames and blends matrices over time for the ray caster,
 * handling degenerate input explicitly.
 */
#include "raycast_math.h"

#include <algorithm>

namespace ox::raycast {

// Works in double on a copy and writes `out` only at the end, so `out` is untouched on failure and
// may be the same matrix as `in`.
bool Invert(const Mat4& in, Mat4& out) {
  // Gauss-Jordan elimination with partial pivoting on an augmented copy.
  double a[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      a[i][j] = in.m[i][j];
      a[i][j + 4] = i == j ? 1.0 : 0.0;
    }
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    // Even the largest remaining entry in the column is near zero, so the matrix counts as
    // singular.
    if (std::fabs(a[pivot][col]) < 1e-12) return false;
    if (pivot != col)
      for (int j = 0; j < 8; ++j) std::swap(a[col][j], a[pivot][j]);
    const double inv = 1.0 / a[col][col];
    for (int j = 0; j < 8; ++j) a[col][j] *= inv;
    // Clears the column above and below the pivot, so the left half ends as the identity and the
    // right half as the inverse.
    for (int r = 0; r < 4; ++r) {
      if (r == col || a[r][col] == 0.0) continue;
      const double f = a[r][col];
      for (int j = 0; j < 8; ++j) a[r][j] -= f * a[col][j];
    }
  }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out.m[i][j] = static_cast<float>(a[i][j + 4]);
  return true;
}

Mat4 LookAt(Vec3 position, Vec3 target, Vec3 up) {
  Vec3 back = Normalize(position - target);  // local +Z points away from the target
  if (Length(back) == 0.0f) back = {0, 0, 1};
  Vec3 right = Normalize(Cross(up, back));
  // `up` is zero or parallel to the view: try world Z instead, and the X axis if the view runs
  // along Z as well.
  if (Length(right) == 0.0f) right = Normalize(Cross(Vec3{0, 0, 1}, back));
  if (Length(right) == 0.0f) right = {1, 0, 0};
  const Vec3 true_up = Cross(back, right);
  Mat4 r;
  r.m[0] = {right.x, right.y, right.z, 0};
  r.m[1] = {true_up.x, true_up.y, true_up.z, 0};
  r.m[2] = {back.x, back.y, back.z, 0};
  r.m[3] = {position.x, position.y, position.z, 1};
  return r;
}

Mat4 MatrixAt(const std::vector<Mat4>& steps, float time) {
  if (steps.empty()) return Mat4{};
  // With 3 steps, time 0.75 gives position 1.5: halfway between steps 1 and 2.
  const float position = std::clamp(time, 0.0f, 1.0f) * static_cast<float>(steps.size() - 1);
  const auto first = std::min(static_cast<std::size_t>(position), steps.size() - 1);
  const std::size_t second = std::min(first + 1, steps.size() - 1);
  const float weight = position - static_cast<float>(first);
  if (weight <= 0.0f || first == second) return steps[first];
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = steps[first].m[i][j] + (steps[second].m[i][j] - steps[first].m[i][j]) * weight;
  return r;
}

}  // namespace ox::raycast
