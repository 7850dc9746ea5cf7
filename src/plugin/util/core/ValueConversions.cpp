/*
 * Host rows or components are copied to their core counterparts and back, with values bound for
 * the core narrowed to float. Lengths are scaled first and the z axis is mirrored last; both steps
 * are skipped at their defaults, so a plain call is a copy. The string half funnels paths through
 * one prefix-stripping step and then through StdStringToOtString, which settles what empty text
 * becomes.
 */
#include "plugin/util/core/ValueConversions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "c4d_memory.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/documents/ObjectGeometry.h"
#include "plugin/util/ids/PluginIds.h"

// The host's three axes fill rows 0 to 2 and its offset row 3; the fourth column, which the host
// matrix lacks, is completed as 0, 0, 0, 1.
void ConvertMatrixToOx(const Matrix& m, OtMatrix& out, bool flip, Float scale) {
  const Vector* rows[4] = {&m.v1, &m.v2, &m.v3, &m.off};
  for (int r = 0; r < 4; ++r) {
    out[r][0] = static_cast<float>(rows[r]->x);
    out[r][1] = static_cast<float>(rows[r]->y);
    out[r][2] = static_cast<float>(rows[r]->z);
    out[r][3] = r == 3 ? 1.0f : 0.0f;
  }
  // Only the translation row is scaled, so the axes keep their length: at scale 0.01 an offset of
  // 250 becomes 2.5 while a unit axis stays 1.
  if (scale != 1.0) {
    const float s = static_cast<float>(scale);
    for (int c = 0; c < 3; ++c) out[3][c] *= s;
  }
  // Mirroring on both sides negates the elements with exactly one index on z. out[2][2] would be
  // negated twice, so it is left alone.
  if (flip) {
    out[0][2] = -out[0][2];
    out[1][2] = -out[1][2];
    out[2][0] = -out[2][0];
    out[2][1] = -out[2][1];
    out[3][2] = -out[3][2];
  }
}

void ConvertMatrixToC4D(const OtMatrix& m, Matrix& out, bool flip, Float scale) {
  Vector* rows[4] = {&out.v1, &out.v2, &out.v3, &out.off};
  for (int r = 0; r < 4; ++r) *rows[r] = Vector(m[r][0], m[r][1], m[r][2]);
  if (scale != 1.0) out.off *= scale;
  if (flip) {
    out.v1.z = -out.v1.z;
    out.v2.z = -out.v2.z;
    out.v3.x = -out.v3.x;
    out.v3.y = -out.v3.y;
    out.off.z = -out.off.z;
  }
}

void ConvertVector32ToOx(const Vector32& v, OtVector& out, bool flip, Float scale) {
  const Vector32 s = scale != 1.0 ? v * static_cast<float>(scale) : v;
  out = {s.x, s.y, flip ? -s.z : s.z};
}

void ConvertVectorToC4D32(const OtVector& v, Vector32& out, bool flip, Float scale) {
  Vector32 s(v.x, v.y, v.z);
  if (scale != 1.0) s *= static_cast<float>(scale);
  out = Vector32(s.x, s.y, flip ? -s.z : s.z);
}

void ConvertVectorToC4D(const OtVector& v, Vector& out, bool flip, Float scale) {
  Vector s(v.x, v.y, v.z);
  if (scale != 1.0) s *= scale;
  out = Vector(s.x, s.y, flip ? -s.z : s.z);
}

void ConvertBBoxToOx(const Vector& min, const Vector& max, OtBBox& out, bool flip, Float scale) {
  const Vector lo = scale != 1.0 ? min * scale : min;
  const Vector hi = scale != 1.0 ? max * scale : max;
  // Mirroring reverses the order along z, so the two z bounds trade places: a range of 2 to 5
  // becomes -5 to -2 and min stays below max.
  out.min = {static_cast<float>(lo.x), static_cast<float>(lo.y), static_cast<float>(flip ? -hi.z : lo.z)};
  out.max = {static_cast<float>(hi.x), static_cast<float>(hi.y), static_cast<float>(flip ? -lo.z : hi.z)};
}

void ConvertBBoxToC4D(const OtBBox& box, BoundingBox& out, bool flip, Float scale) {
  Vector lo(box.min.x, box.min.y, box.min.z);
  Vector hi(box.max.x, box.max.y, box.max.z);
  if (scale != 1.0) {
    lo *= scale;
    hi *= scale;
  }
  out.min = Vector(lo.x, lo.y, flip ? -hi.z : lo.z);
  out.max = Vector(hi.x, hi.y, flip ? -lo.z : hi.z);
  out.content = true;
}

bool MatricesEqual(const OtMatrix& a, const OtMatrix& b) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (!(a[r][c] == b[r][c])) return false;
    }
  }
  return true;
}

OtString C4DStringToOtString(const String& s) {
  if (s.IsEmpty()) return OtString();
  char* copy = s.GetCStringCopy(STRINGENCODING_UTF8);
  if (!copy) return OtString();
  const OtString result(copy);
  // The buffer belongs to this function and is released only after result has been constructed
  // from it.
  DeleteMem(copy);
  return result;
}

OtString StringToOtString(const String& s) { return OtString(StringToUtf8(s)); }

OtString StdStringToOtString(const std::string& s) { return s.empty() ? OtString() : OtString(s); }

std::string OtStringToStdString(OtString s) { return OxOtStringLength(s) == 0 ? std::string() : s.str(); }

OtString PathToOtString(const char* path) {
  if (!path) return OtString();
  return StdStringToOtString(StripRelativePrefix(path));
}

OtString FilenameToOtString(const Filename& file) {
  return StdStringToOtString(StripRelativePrefix(StringToStdString(file.GetString()).c_str()));
}
Float32 ParseFloatWithInfinity(const char* text) {
  if (!text) return 0.0f;
  if (std::strcmp(text, "infinity") == 0) return 1.0e12f;
  if (std::strcmp(text, "-infinity") == 0) return -1.0e12f;
  return static_cast<Float32>(std::strtod(text, nullptr));
}

