// Conversions of host values (transforms, points, boxes, names, paths, value types) into the
// renderer core's and back, and small numeric helpers that travel with them.
#pragma once
#include <cstdint>
#include <string>
#include "c4d_math.h"
#include "c4d_string.h"
#include "ox/types.h"

struct BoundingBox;

// The core's bounding box.
struct OtBBox {
  OtVector min;
  OtVector max;
};

// Positions and translations are multiplied by `scale` unless it is exactly 1.0; `flip`
// mirrors the z axis (a matrix M becomes S·M·S with S = diag(1, 1, -1, 1)).
void ConvertMatrixToOx(const Matrix& m, OtMatrix& out, bool flip = false, Float scale = 1.0);
void ConvertMatrixToC4D(const OtMatrix& m, Matrix& out, bool flip = false, Float scale = 1.0);
void ConvertVectorToOx(const Vector& v, OtVector& out, bool flip = false, Float scale = 1.0);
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

// Bytes per value of a core value type (1 to 9); 0 for the others.
uint32_t PixelTypeSize(uint32_t type);
// The host description data type that shows a core value type; 0 when none.
Int32 OxTypeToDescriptionType(uint32_t type);
// The core value type that carries a host description data type; 255 when none.
uint8_t DescriptionTypeToOxType(Int32 descriptionType);
// A new core array whose data is all zero bytes; the caller owns it.
OtArray* CreateZeroedOxArray(uint32_t count, uint8_t keys, uint8_t type);

// Colour of a black body at the temperature (kelvin), largest channel 1.
Vector32 TemperatureToRGB(Float32 kelvin);
// Spectral radiant exitance of a black body at a wavelength (nanometres).
Float BlackbodyRadiance(Float wavelengthNm, Float kelvin);
// CIE 1931 RGB (equal-energy white) from chromaticity-weighted XYZ.
Vector32 XyzToCieRgb(Float x, Float y, Float z);
Float32 TriangleArea32(const OtVector& a, const OtVector& b, const OtVector& c);
void ClampVector32(Vector32& v, Float32 low, Float32 high);
void ApplyGamma(Vector32& v, Float32 gamma);
// 1 "linear", 2 "sRGB", 3 "Rec709", anything else "auto".
const char* ColorSpaceKindName(Int32 kind);
