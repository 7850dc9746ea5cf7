// Type codes: names, sizes and the conversions between scalar values.
#include <cmath>
#include <cstring>
#include <strings.h>

#include "core_internal.h"
#include "type_components.h"

namespace {

struct TypeInfo {
  uint8_t type;
  const char* name;
  // Bytes of the value as stored: a string, node or array counts as its pointer, and NONE and
  // CLOSURE take 0.
  std::size_t size;
};

// One row per type code, in the codes' order: the code indexes the table (checked below).
constexpr TypeInfo kTypes[] = {
    {OX_TYPE_BYTE, "BYTE", sizeof(uint8_t)},
    {OX_TYPE_INT, "INT", sizeof(int)},
    {OX_TYPE_UINT, "UINT", sizeof(unsigned)},
    {OX_TYPE_BOOLEAN, "BOOL", sizeof(bool)},
    {OX_TYPE_FLOAT, "FLOAT", sizeof(float)},
    {OX_TYPE_RGB, "RGB", sizeof(OtRGB)},
    {OX_TYPE_RGBA, "RGBA", sizeof(OtRGBA)},
    {OX_TYPE_VECTOR, "VECTOR", sizeof(OtVector)},
    {OX_TYPE_NONE, "NONE", 0},
    {OX_TYPE_VECTOR2, "VECTOR2", sizeof(OtVector2)},
    {OX_TYPE_STRING, "STRING", sizeof(const char*)},
    {OX_TYPE_POINTER, "POINTER", sizeof(void*)},
    {OX_TYPE_NODE, "NODE", sizeof(OtNode*)},
    {OX_TYPE_ARRAY, "ARRAY", sizeof(OtArray*)},
    {OX_TYPE_MATRIX, "MATRIX", sizeof(OtMatrix)},
    {OX_TYPE_ENUM, "ENUM", sizeof(int)},
    {OX_TYPE_CLOSURE, "CLOSURE", 0},
    {OX_TYPE_USHORT, "USHORT", sizeof(uint16_t)},
    {OX_TYPE_HALF, "HALF", sizeof(uint16_t)},  // a half is kept as its 16 bits
};
constexpr int kTypeCount = sizeof(kTypes) / sizeof(kTypes[0]);

// Evaluated at compile time. It proves that row i holds code i, while the count check below
// catches rows left off the end, which this loop would not notice.
constexpr bool RowsFollowTheirCodes() {
  for (int i = 0; i < kTypeCount; ++i)
    if (kTypes[i].type != i) return false;
  return true;
}
static_assert(RowsFollowTheirCodes(), "kTypes must hold one row per type code, at its code");
static_assert(kTypeCount == OX_TYPE_HALF + 1, "kTypes must end at the last type code");

// The types that convert through a double. HALF is left out because its 16 bits are a pattern and
// not a number, so a half converts to nothing but itself.
bool IsNumeric(uint8_t t) {
  return t == OX_TYPE_BYTE || t == OX_TYPE_INT || t == OX_TYPE_UINT || t == OX_TYPE_BOOLEAN ||
         t == OX_TYPE_FLOAT || t == OX_TYPE_ENUM || t == OX_TYPE_USHORT;
}

// A double holds each of these types exactly, 32-bit integers included, so nothing is lost before
// PutNumeric narrows the number. Callers check IsNumeric first; any other type reads as 0.
double NumericOf(const ox::Value& v) {
  switch (v.type) {
    case OX_TYPE_BYTE: return v.As<uint8_t>();
    case OX_TYPE_INT:
    case OX_TYPE_ENUM: return v.As<int>();
    case OX_TYPE_UINT: return v.As<unsigned>();
    case OX_TYPE_BOOLEAN: return v.As<bool>() ? 1 : 0;
    case OX_TYPE_FLOAT: return v.As<float>();
    case OX_TYPE_USHORT: return v.As<uint16_t>();
    default: return 0;
  }
}

// Writes d as the wanted type. Integers drop the fraction (2.9 becomes 2), and a type outside the
// list leaves `out` untouched, so ConvertScalar tests IsNumeric before it calls.
void PutNumeric(ox::Value& out, uint8_t want, double d) {
  switch (want) {
    case OX_TYPE_BYTE: out.Put<uint8_t>(want, static_cast<uint8_t>(d)); break;
    case OX_TYPE_INT:
    case OX_TYPE_ENUM: out.Put<int>(want, static_cast<int>(d)); break;
    // Casting a negative double to unsigned is undefined in C++, so -3.5 is stored as 0.
    case OX_TYPE_UINT: out.Put<unsigned>(want, static_cast<unsigned>(d < 0 ? 0 : d)); break;
    // Compared with zero and not truncated first: 0.25 is true.
    case OX_TYPE_BOOLEAN: out.Put<bool>(want, d != 0); break;
    case OX_TYPE_FLOAT: out.Put<float>(want, static_cast<float>(d)); break;
    case OX_TYPE_USHORT: out.Put<uint16_t>(want, static_cast<uint16_t>(d)); break;
    default: break;
  }
}

}  // namespace

const char* OxParamGetTypeName(uint8_t type) { return type < kTypeCount ? kTypes[type].name : "UNKNOWN"; }

std::size_t OxParamGetTypeSize(uint8_t type) { return type < kTypeCount ? kTypes[type].size : 0; }

// Ignores case. The table's own names are tried before the aliases, so an alias cannot hide a type
// name; null and unknown names give OX_TYPE_UNDEFINED.
uint8_t OxParamGetNamedType(const char* name) {
  if (!name) return OX_TYPE_UNDEFINED;
  for (int i = 0; i < kTypeCount; ++i)
    if (strcasecmp(name, kTypes[i].name) == 0) return kTypes[i].type;
  struct Alias {
    const char* name;
    uint8_t type;
  };
  static constexpr Alias kAliases[] = {{"BOOLEAN", OX_TYPE_BOOLEAN}, {"PTR", OX_TYPE_POINTER},
                                       {"VEC", OX_TYPE_VECTOR},      {"VEC2", OX_TYPE_VECTOR2},
                                       {"POINT", OX_TYPE_VECTOR},    {"POINT2", OX_TYPE_VECTOR2},
                                       {"UINT16", OX_TYPE_USHORT},   {"MTX", OX_TYPE_MATRIX},
                                       {"STR", OX_TYPE_STRING},      {"FLT", OX_TYPE_FLOAT}};
  for (const Alias& a : kAliases)
    if (strcasecmp(name, a.name) == 0) return a.type;
  return OX_TYPE_UNDEFINED;
}

namespace ox {

// The 0 for non-tuples lets a caller tell a scalar from a tuple, which ValueComponents does to
// turn it into 1.
int TupleComponents(uint8_t type) {
  switch (type) {
    case OX_TYPE_VECTOR2: return 2;
    case OX_TYPE_RGB:
    case OX_TYPE_VECTOR: return 3;
    case OX_TYPE_RGBA: return 4;
    default: return 0;
  }
}

int ValueComponents(uint8_t type) {
  if (type == OX_TYPE_MATRIX) return 16;
  const int components = TupleComponents(type);
  return components > 0 ? components : 1;
}

// The array is duplicated, so the clone and the original each own one; the raw bytes are copied as
// they are, which leaves a stored pointer aimed at the same object.
Value Value::Clone() const {
  Value v;
  v.type = type;
  std::memcpy(v.raw, raw, sizeof(raw));
  v.str = str;
  if (array) v.array.reset(OxArrayCopy(array.get()));
  return v;
}

// Tries the conversions from the plainest to the most special and returns false, with `out`
// untouched, when none fits: a VECTOR2 to a VECTOR, for example, or a STRING to an INT.
bool ConvertScalar(const Value& in, uint8_t want, Value& out) {
  if (in.type == want) {
    out = in.Clone();
    return true;
  }
  if (IsNumeric(in.type) && IsNumeric(want)) {
    PutNumeric(out, want, NumericOf(in));
    return true;
  }
  const bool in_ptr = in.type == OX_TYPE_NODE || in.type == OX_TYPE_POINTER;
  const bool want_ptr = want == OX_TYPE_NODE || want == OX_TYPE_POINTER;
  if (in_ptr && want_ptr) {
    // Node and plain pointers trade places by address alone; nothing checks that a POINTER really
    // leads to a node.
    out.Put<void*>(want, in.As<void*>());
    return true;
  }
  // Three floats read as each other; RGB widens to RGBA with an opaque alpha.
  const bool in3 = in.type == OX_TYPE_RGB || in.type == OX_TYPE_VECTOR;
  const bool want3 = want == OX_TYPE_RGB || want == OX_TYPE_VECTOR;
  if (in3 && want3) {
    // The three floats are moved as an OtVector whichever of the two types they came from, and
    // only the type code says how to read them.
    out.Put<OtVector>(want, in.As<OtVector>());
    return true;
  }
  if (in3 && want == OX_TYPE_RGBA) {
    const OtRGB c = in.As<OtRGB>();
    out.Put<OtRGBA>(want, OtRGBA{c.r, c.g, c.b, 1.0f});
    return true;
  }
  // Alpha is dropped without being multiplied in: (1, 0.5, 0, 0.2) becomes (1, 0.5, 0).
  if (in.type == OX_TYPE_RGBA && want3) {
    const OtRGBA c = in.As<OtRGBA>();
    out.Put<OtRGB>(want, OtRGB{c.r, c.g, c.b});
    return true;
  }
  return false;
}

}  // namespace ox
