// Rotation matrices, HPB angles, time conversion and colour models.
#include <algorithm>
#include <cmath>
#include "c4d_basetime.h"
#include "c4d_math.h"

Matrix MatrixRotX(Float a) {
  const Float c = std::cos(a), s = std::sin(a);
  return Matrix(Vector(), Vector(1, 0, 0), Vector(0, c, s), Vector(0, -s, c));
}
Matrix MatrixRotY(Float a) {
  const Float c = std::cos(a), s = std::sin(a);
  return Matrix(Vector(), Vector(c, 0, -s), Vector(0, 1, 0), Vector(s, 0, c));
}
Matrix MatrixRotZ(Float a) {
  const Float c = std::cos(a), s = std::sin(a);
  return Matrix(Vector(), Vector(c, s, 0), Vector(-s, c, 0), Vector(0, 0, 1));
}

// The bank about Z acts first, then the pitch about X, then the heading about Y; MatrixToHPB
// relies on this order.
Matrix HPBToMatrix(const Vector& hpb) { return MatrixRotY(hpb.x) * MatrixRotX(hpb.y) * MatrixRotZ(hpb.z); }

Vector MatrixToHPB(const Matrix& m) {
  // Inverse of RotY(h) * RotX(p) * RotZ(b) on the normalized axes.
  const Matrix n = m.GetNormalized();
  // The third axis has y = -sin(p). Rounding can carry it slightly past 1 in size, where asin
  // would return NaN, hence the clamp.
  const Float p = std::asin(std::fmax(-1.0, std::fmin(1.0, -n.v3.y)));
  Float h, b;
  if (std::fabs(std::cos(p)) > 1e-9) {
    h = std::atan2(n.v3.x, n.v3.z);
    b = std::atan2(n.v1.y, n.v2.y);
  } else {
    // Looking straight up or down, heading and bank turn about the same axis and only their
    // combination is left in the matrix. The heading takes it all: heading 30, pitch 90 and bank
    // 10 degrees read back as 20, 90 and 0.
    h = std::atan2(-n.v1.z, n.v1.x);
    b = 0.0;
  }
  return Vector(h, p, b);
}

// The small addition makes up for rounding: 0.29 s at 100 fps multiplies to just under 29 and
// would floor to 28.
Int32 BaseTime::GetFrame(Float64 fps) const { return static_cast<Int32>(std::floor(Get() * fps + 1e-7)); }

Vector RGBToHSV(const Vector& color) {
  const Float maxC = std::max({color.x, color.y, color.z});
  const Float minC = std::min({color.x, color.y, color.z});
  const Float delta = maxC - minC;
  Float hue = 0.0;
  if (delta > 0.0) {
    if (maxC == color.x) hue = (color.y - color.z) / delta;
    else if (maxC == color.y) hue = 2.0 + (color.z - color.x) / delta;
    else hue = 4.0 + (color.x - color.y) / delta;
    // Hue comes in sixths of the circle and is scaled to 0..1. For (1, 0, 0.5) it is -0.5, then
    // -0.083, and wraps to 0.917; greys keep 0.
    hue /= 6.0;
    if (hue < 0.0) hue += 1.0;
  }
  const Float saturation = maxC != 0.0 ? delta / maxC : 0.0;
  return Vector(hue, saturation, maxC);
}
