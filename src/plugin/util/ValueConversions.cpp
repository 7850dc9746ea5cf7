/*
 * Carries transforms, points, boxes, strings, value types and numbers between host and core,
 * keeping no state between calls. The geometric converters scale positions first and mirror z
 * last, and a round trip with the same flip and the reciprocal scale restores the input up to
 * rounding. Paths lose a decorative prefix before they become core strings. One table indexed by
 * core type number answers the size and description type queries. The colour table feeds the
 * black-body chain: radiance per wavelength, XYZ sums, chromaticities, then RGB stretched to a
 * largest channel of 1.
 */
#include "plugin/util/ValueConversions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "c4d_memory.h"
#include "ox/array.h"
#include "plugin/util/HostConversions.h"
#include "plugin/util/MathUtils.h"

namespace {

// CIE 1931 2° standard observer colour-matching functions, 380 nm to 780 nm in 5 nm steps.
constexpr double kColourMatching[81][3] = {
    {0.0014, 0.0000, 0.0065}, {0.0022, 0.0001, 0.0105}, {0.0042, 0.0001, 0.0201}, {0.0076, 0.0002, 0.0362},
    {0.0143, 0.0004, 0.0679}, {0.0232, 0.0006, 0.1102}, {0.0435, 0.0012, 0.2074}, {0.0776, 0.0022, 0.3713},
    {0.1344, 0.0040, 0.6456}, {0.2148, 0.0073, 1.0391}, {0.2839, 0.0116, 1.3856}, {0.3285, 0.0168, 1.6230},
    {0.3483, 0.0230, 1.7471}, {0.3481, 0.0298, 1.7826}, {0.3362, 0.0380, 1.7721}, {0.3187, 0.0480, 1.7441},
    {0.2908, 0.0600, 1.6692}, {0.2511, 0.0739, 1.5281}, {0.1954, 0.0910, 1.2876}, {0.1421, 0.1126, 1.0419},
    {0.0956, 0.1390, 0.8130}, {0.0580, 0.1693, 0.6162}, {0.0320, 0.2080, 0.4652}, {0.0147, 0.2586, 0.3533},
    {0.0049, 0.3230, 0.2720}, {0.0024, 0.4073, 0.2123}, {0.0093, 0.5030, 0.1582}, {0.0291, 0.6082, 0.1117},
    {0.0633, 0.7100, 0.0782}, {0.1096, 0.7932, 0.0573}, {0.1655, 0.8620, 0.0422}, {0.2257, 0.9149, 0.0298},
    {0.2904, 0.9540, 0.0203}, {0.3597, 0.9803, 0.0134}, {0.4334, 0.9950, 0.0087}, {0.5121, 1.0000, 0.0057},
    {0.5945, 0.9950, 0.0039}, {0.6784, 0.9786, 0.0027}, {0.7621, 0.9520, 0.0021}, {0.8425, 0.9154, 0.0018},
    {0.9163, 0.8700, 0.0017}, {0.9786, 0.8163, 0.0014}, {1.0263, 0.7570, 0.0011}, {1.0567, 0.6949, 0.0010},
    {1.0622, 0.6310, 0.0008}, {1.0456, 0.5668, 0.0006}, {1.0026, 0.5030, 0.0003}, {0.9384, 0.4412, 0.0002},
    {0.8544, 0.3810, 0.0002}, {0.7514, 0.3210, 0.0001}, {0.6424, 0.2650, 0.0000}, {0.5419, 0.2170, 0.0000},
    {0.4479, 0.1750, 0.0000}, {0.3608, 0.1382, 0.0000}, {0.2835, 0.1070, 0.0000}, {0.2187, 0.0816, 0.0000},
    {0.1649, 0.0610, 0.0000}, {0.1212, 0.0446, 0.0000}, {0.0874, 0.0320, 0.0000}, {0.0636, 0.0232, 0.0000},
    {0.0468, 0.0170, 0.0000}, {0.0329, 0.0119, 0.0000}, {0.0227, 0.0082, 0.0000}, {0.0158, 0.0057, 0.0000},
    {0.0114, 0.0041, 0.0000}, {0.0081, 0.0029, 0.0000}, {0.0058, 0.0021, 0.0000}, {0.0041, 0.0015, 0.0000},
    {0.0029, 0.0010, 0.0000}, {0.0020, 0.0007, 0.0000}, {0.0014, 0.0005, 0.0000}, {0.0010, 0.0004, 0.0000},
    {0.0007, 0.0002, 0.0000}, {0.0005, 0.0002, 0.0000}, {0.0003, 0.0001, 0.0000}, {0.0002, 0.0001, 0.0000},
    {0.0002, 0.0001, 0.0000}, {0.0001, 0.0000, 0.0000}, {0.0001, 0.0000, 0.0000}, {0.0001, 0.0000, 0.0000},
    {0.0000, 0.0000, 0.0000},
};

// The position in kTypes is the core type number, so entries must not be reordered or dropped. A
// size of 0 means no pixel size, a descriptionType of 0 no host type.
struct TypeInfo {
  uint32_t size;
  Int32 descriptionType;
};

// Core value types 0 to 18.
constexpr TypeInfo kTypes[] = {
    {0, 15}, {4, 15}, {4, 15},  {1, 400006001}, {4, 19}, {12, 3}, {16, 3}, {12, 23}, {0, 0},      {8, 23},
    {0, 130}, {0, 0}, {0, 133}, {0, 0},         {0, 25}, {0, 15}, {0, 1038804},     {0, 15},   {0, 19},
};

}  // namespace

// The axes fill rows 0 to 2 and the offset row 3, so translation sits in the last row and the last
// column is 0, 0, 0, 1.
void ConvertMatrixToOx(const Matrix& m, OtMatrix& out, bool flip, Float scale) {
  const Vector* rows[4] = {&m.v1, &m.v2, &m.v3, &m.off};
  for (int r = 0; r < 4; ++r) {
    out[r][0] = static_cast<float>(rows[r]->x);
    out[r][1] = static_cast<float>(rows[r]->y);
    out[r][2] = static_cast<float>(rows[r]->z);
    out[r][3] = r == 3 ? 1.0f : 0.0f;
  }
  if (scale != 1.0) {
    const float s = static_cast<float>(scale);
    for (int c = 0; c < 3; ++c) out[3][c] *= s;
  }
  // Mirroring on both sides negates the third row and the third column. Element [2][2] lies in
  // both, so its two sign changes cancel and it must stay as it is.
  if (flip) {
    out[0][2] = -out[0][2];
    out[1][2] = -out[1][2];
    out[2][0] = -out[2][0];
    out[2][1] = -out[2][1];
    out[3][2] = -out[3][2];
  }
}

// The fourth column is not read, so the input has to be affine. With scale 0.01 and flip, a
// translation of (100, 200, 300) becomes (1, 2, -3).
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

void ConvertVectorToOx(const Vector& v, OtVector& out, bool flip, Float scale) {
  const Vector s = scale != 1.0 ? v * scale : v;
  out = {static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(flip ? -s.z : s.z)};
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

// Mirroring reverses the order along z, so the two z bounds swap as well as change sign: 1 to 5
// becomes -5 to -1. Without the swap min would exceed max. A negative scale is not reordered this
// way.
void ConvertBBoxToOx(const Vector& min, const Vector& max, OtBBox& out, bool flip, Float scale) {
  const Vector lo = scale != 1.0 ? min * scale : min;
  const Vector hi = scale != 1.0 ? max * scale : max;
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
  // This function owns the buffer. The string has to be built before DeleteMem releases the
  // characters, hence the named result.
  char* copy = s.GetCStringCopy(STRINGENCODING_UTF8);
  if (!copy) return OtString();
  const OtString result(copy);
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

// The two exact spellings are caught first, since strtod would turn them into a true infinity and
// later arithmetic could then yield NaN. Other forms such as inf still reach strtod, and text
// without a number gives 0.
Float32 ParseFloatWithInfinity(const char* text) {
  if (!text) return 0.0f;
  if (std::strcmp(text, "infinity") == 0) return 1.0e12f;
  if (std::strcmp(text, "-infinity") == 0) return -1.0e12f;
  return static_cast<Float32>(std::strtod(text, nullptr));
}

uint32_t PixelTypeSize(uint32_t type) {
  return type >= 1 && type <= 9 ? kTypes[type].size : 0;
}

Int32 OxTypeToDescriptionType(uint32_t type) {
  return type < std::size(kTypes) ? kTypes[type].descriptionType : 0;
}

// Not an exact inverse of the table: core types 5 and 6 both map to 3, which comes back as
// OX_TYPE_RGB, so a round trip can change the type.
uint8_t DescriptionTypeToOxType(Int32 descriptionType) {
  switch (descriptionType) {
    case 1038804: return OX_TYPE_CLOSURE;
    case 400006001: return OX_TYPE_BOOLEAN;
    case 130:
    case 131:
    case 12: return OX_TYPE_STRING;
    case 3: return OX_TYPE_RGB;
    case 15: return OX_TYPE_INT;
    case 19:
    case 22: return OX_TYPE_FLOAT;
    case 23: return OX_TYPE_VECTOR;
    case 25: return OX_TYPE_MATRIX;
    default: return OX_TYPE_UNDEFINED;
  }
}

OtArray* CreateZeroedOxArray(uint32_t count, uint8_t keys, uint8_t type) {
  OtArray* array = OxArrayAllocate(count, keys, type);
  if (!array) return nullptr;
  void* data = OxArrayMap(array);
  if (data) std::memset(data, 0, OxArrayGetDataSize(array));
  OxArrayUnmap(array);
  return array;
}

// Planck's law in SI units, hence the step to metres. At 500 nm and 5800 K the exponent is
// 0.014388 / 0.0029, about 4.96. Both arguments must be above 0, or the division breaks down.
Float BlackbodyRadiance(Float wavelengthNm, Float kelvin) {
  const Float metres = wavelengthNm * 1e-9;
  return 3.74183e-16 * std::pow(metres, -5.0) / (std::exp(0.014388 / (metres * kelvin)) - 1.0);
}

// Each row of coefficients sums to 1, so x = y = z = 1/3 yields 1/3 in every channel and equal
// energy stays neutral. Saturated inputs can give negative channels, which the caller has to
// handle.
Vector32 XyzToCieRgb(Float x, Float y, Float z) {
  return Vector32(static_cast<float>(2.2878384873407613 * x - 0.8333676778352163 * y - 0.4544707958714208 * z),
                  static_cast<float>(-0.5116513807438615 * x + 1.4227583763217775 * y + 0.08889300175529392 * z),
                  static_cast<float>(0.005720409831409607 * x - 0.01590684851040365 * y + 1.0101864083734013 * z));
}

Vector32 TemperatureToRGB(Float32 kelvin) {
  // Nothing glows at or below absolute zero (and the radiance has no value there).
  if (!(kelvin > 0.0f)) return Vector32();
  // The 5 nm step width is left out of the sums, because dividing by X + Y + Z cancels any common
  // factor.
  Float X = 0.0, Y = 0.0, Z = 0.0;
  for (int i = 0; i < 81; ++i) {
    const Float radiance = BlackbodyRadiance(380.0 + 5.0 * i, kelvin);
    X += kColourMatching[i][0] * radiance;
    Y += kColourMatching[i][1] * radiance;
    Z += kColourMatching[i][2] * radiance;
  }
  const Float sum = X + Y + Z;
  // So cold that no visible light is left to measure.
  if (!(sum > 0.0) || !std::isfinite(sum)) return Vector32();
  Vector32 rgb = XyzToCieRgb(X / sum, Y / sum, Z / sum);
  // Out-of-gamut colours are lifted by their lowest channel instead of clipped, then scaled: (0.7,
  // 0.3, -0.1) becomes (0.8, 0.4, 0) and finally (1, 0.5, 0).
  const float lowest = std::min({0.0f, rgb.x, rgb.y, rgb.z});
  if (lowest < 0.0f) rgb -= Vector32(lowest);
  const float highest = std::max({rgb.x, rgb.y, rgb.z});
  if (highest > 0.0f) rgb = rgb / highest;
  return Vector32(std::max(rgb.x, 0.0f), std::max(rgb.y, 0.0f), std::max(rgb.z, 0.0f));
}

Float32 TriangleArea32(const OtVector& a, const OtVector& b, const OtVector& c) {
  const Vector32 ab(b.x - a.x, b.y - a.y, b.z - a.z);
  const Vector32 ac(c.x - a.x, c.y - a.y, c.z - a.z);
  return 0.5f * Cross(ab, ac).GetLength();
}

void ClampVector32(Vector32& v, Float32 low, Float32 high) {
  // The lower bound is applied last, so it wins if low exceeds high, and a NaN component also ends
  // up as low.
  for (int c = 0; c < 3; ++c) v[c] = std::max(low, std::min(v[c], high));
}

// Raises to 1 / gamma, so gamma 2 turns 0.25 into 0.5. Gamma must not be 0, and negative
// components generally give NaN.
void ApplyGamma(Vector32& v, Float32 gamma) {
  const float inverse = 1.0f / gamma;
  for (int c = 0; c < 3; ++c) v[c] = std::pow(v[c], inverse);
}

const char* ColorSpaceKindName(Int32 kind) {
  switch (kind) {
    case 1: return "linear";
    case 2: return "sRGB";
    case 3: return "Rec709";
    default: return "auto";
  }
}
