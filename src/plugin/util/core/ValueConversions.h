// Conversions of host values (transforms, points, boxes, strings, paths) into the renderer
// core's and back.
#pragma once
#include <cstdint>
#include <string>
#include "c4d_math.h"
#include "c4d_string.h"
#include "ox/types.h"

struct BoundingBox;

// Positions and translations are multiplied by `scale` unless it is exactly 1.0; `flip`
// mirrors the z axis (a matrix M becomes S·M·S with S = diag(1, 1, -1, 1)).
void ConvertMatrixToOx(const Matrix& m, OtMatrix& out, bool flip = false, Float scale = 1.0);
void ConvertMatrixToC4D(const OtMatrix& m, Matrix& out, bool flip = false, Float scale = 1.0);
// Inline: the particle and point exports convert millions of points per key.
inline void ConvertVectorToOx(const Vector& v, OtVector& out, bool flip = false, Float scale = 1.0) {
  const Vector s = scale != 1.0 ? v * scale : v;
  out = {static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(flip ? -s.z : s.z)};
}
void ConvertVector32ToOx(const Vector32& v, OtVector& out, bool flip = false, Float scale = 1.0);
void ConvertVectorToC4D32(const OtVector& v, Vector32& out, bool flip = false, Float scale = 1.0);
void ConvertVectorToC4D(const OtVector& v, Vector& out, bool flip = false, Float scale = 1.0);
void ConvertBBoxToOx(const Vector& min, const Vector& max, OtBBox& out, bool flip = false, Float scale = 1.0);
void ConvertBBoxToC4D(const OtBBox& box, BoundingBox& out, bool flip = false, Float scale = 1.0);
// True when all 16 elements compare equal (+0 equals -0, NaN equals nothing).
bool MatricesEqual(const OtMatrix& a, const OtMatrix& b);

// Renderer strings. The conversions give the null string for empty input, except
// StringToOtString, which hands even an empty text to the core.
OtString C4DStringToOtString(const String& s);
OtString StringToOtString(const String& s);
OtString StdStringToOtString(const std::string& s);
std::string OtStringToStdString(OtString s);
// A path with a needless leading "./" dropped (see StripRelativePrefix).
OtString PathToOtString(const char* path);
OtString FilenameToOtString(const Filename& file);
// A number from scene metadata: "infinity" and "-infinity" stand for ±1e12; other texts are
// read like strtod. Null gives 0.
Float32 ParseFloatWithInfinity(const char* text);
