/*
 * Turns text into typed values and back. Tokenize splits a line into tokens, a TokenReader walks
 * them, and ReadParamValue picks the array, node or scalar reader from the next token and the
 * parameter's type. The readers share one cursor, so each must consume exactly its own tokens for
 * the next value to start in the right place. Failures return false with a message in `error`, and
 * the cursor stays where reading stopped. Quote, FormatFloat and FormatScalar write text that
 * these readers accept.
 */
#include "text_format.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include <string>

namespace ox {

// Replaces the contents of `tokens`. After a failure it still holds the tokens found before the
// open quote.
bool Tokenize(std::string_view line, std::vector<Token>& tokens, std::string& error) {
  tokens.clear();
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    // A hash sign starts a comment only where a token would begin: in "a #b" the rest is dropped,
    // while "a#b" is one token.
    if (c == '#') break;
    Token t;
    if (c == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char d = line[i++];
        // \n and \t become newline and tab; any other escaped character stands for itself, so \"
        // does not end the string. A backslash at the very end of the line is kept as text, and
        // the string is then unterminated.
        if (d == '\\' && i < line.size()) {
          const char e = line[i++];
          t.text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else if (d == '"') {
          // No space is needed after the closing quote: "a"b gives a quoted token a and a plain
          // token b.
          closed = true;
          break;
        } else {
          t.text += d;
        }
      }
      if (!closed) {
        error = "unterminated string";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '\n')
        t.text += line[i++];
    }
    tokens.push_back(std::move(t));
  }
  return true;
}

// Base 0 takes the base from the prefix: "0x10" is 16 and "010" is 8. The whole text must be used,
// so "12abc" fails.
bool ParseInt(const std::string& text, long long& out) {
  if (text.empty()) return false;
  // strtoll sets errno on overflow but does not clear it on success, so an old value would look
  // like a failure.
  errno = 0;
  char* end = nullptr;
  out = std::strtoll(text.c_str(), &end, 0);
  return errno == 0 && end && *end == '\0';
}

// `out` may be overwritten even when the result is false, as in ParseInt.
bool ParseFloat(const std::string& text, float& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtof(text.c_str(), &end);
  return end && *end == '\0';
}

bool ParseBool(const std::string& text, bool& out) {
  if (text == "true" || text == "1" || text == "on") return out = true, true;
  if (text == "false" || text == "0" || text == "off") return out = false, true;
  return false;
}

namespace {

bool ReadFloats(TokenReader& in, float* out, int count, std::string& error) {
  for (int i = 0; i < count; ++i) {
    const Token* t = in.Next();
    if (!t) {
      error = "missing number";
      return false;
    }
    // Quoted numbers are refused, so "1" in quotes does not pass as a float.
    if (t->quoted || !ParseFloat(t->text, out[i])) {
      error = "not a number: " + t->text;
      return false;
    }
  }
  return true;
}

}  // namespace

bool ReadScalar(TokenReader& in, uint8_t type, const OtParamEntry* enum_param, Value& out, std::string& error) {
  if (type == OX_TYPE_STRING) {
    const Token* t = in.Next();
    if (!t) return error = "missing string", false;
    out.PutStr(OtString(t->text));
    return true;
  }
  if (type == OX_TYPE_MATRIX) {
    // Only peeked at, because a token other than identity is the first of the 16 numbers and
    // ReadFloats must still find it.
    const Token* t = in.Peek();
    if (t && !t->quoted && t->text == "identity") {
      in.Next();
      out.Put<OtMatrix>(type, OxM4Identity());
      return true;
    }
    OtMatrix m;
    if (!ReadFloats(in, &m.data[0][0], 16, error)) return false;
    out.Put<OtMatrix>(type, m);
    return true;
  }
  // Number of floats the type is made of; 0 sends the type on to the single-token cases below.
  const int floats = type == OX_TYPE_FLOAT ? 1 : type == OX_TYPE_VECTOR2 ? 2 : (type == OX_TYPE_RGB || type == OX_TYPE_VECTOR) ? 3 : type == OX_TYPE_RGBA ? 4 : 0;
  if (floats > 0) {
    float f[4] = {};
    if (!ReadFloats(in, f, floats, error)) return false;
    // Put records the type; the zero it stores is then overwritten by the floats.
    out.Put<int>(type, 0);
    std::memcpy(out.raw, f, sizeof(float) * floats);
    return true;
  }
  const Token* t = in.Next();
  if (!t) return error = "missing value", false;
  switch (type) {
    case OX_TYPE_BOOLEAN: {
      bool b;
      if (t->quoted || !ParseBool(t->text, b)) return error = "not a boolean: " + t->text, false;
      out.Put<bool>(type, b);
      return true;
    }
    case OX_TYPE_BYTE:
    case OX_TYPE_INT:
    case OX_TYPE_UINT:
    case OX_TYPE_USHORT: {
      long long v;
      if (t->quoted || !ParseInt(t->text, v)) return error = "not an integer: " + t->text, false;
      if (type == OX_TYPE_BYTE && (v < 0 || v > 255)) return error = "byte out of range: " + t->text, false;
      if (type == OX_TYPE_UINT && (v < 0 || v > 0xFFFFFFFFll)) return error = "unsigned out of range: " + t->text, false;
      // The ll suffix keeps the limits in 64 bits, so the text is compared before it is narrowed:
      // 2147483648 is refused instead of wrapping to a negative int.
      if (type == OX_TYPE_INT && (v < -0x80000000ll || v > 0x7FFFFFFFll)) return error = "integer out of range: " + t->text, false;
      if (type == OX_TYPE_BYTE) out.Put<uint8_t>(type, uint8_t(v));
      else if (type == OX_TYPE_INT) out.Put<int>(type, int(v));
      else if (type == OX_TYPE_UINT) out.Put<unsigned>(type, unsigned(v));
      else out.Put<uint16_t>(type, uint16_t(v));
      return true;
    }
    case OX_TYPE_ENUM: {
      long long v;
      // An unquoted number is an index; a quoted "2" is looked up as a name. Without `enum_param`
      // only indexes can be read.
      if (!t->quoted && ParseInt(t->text, v)) {
        out.Put<int>(type, int(v));
        return true;
      }
      const int index = enum_param ? OxParamGetEnumIndex(enum_param, OtString(t->text)) : -1;
      if (index < 0) return error = "unknown enumeration value: " + t->text, false;
      out.Put<int>(type, index);
      return true;
    }
    case OX_TYPE_POINTER:
      if (t->text != "null") return error = "pointers can only be null", false;
      out.Put<void*>(type, nullptr);
      return true;
    default:
      error = std::string("values of type ") + OxParamGetTypeName(type) + " cannot be written as text";
      return false;
  }
}

bool ReadArrayValues(TokenReader& in, uint8_t type, uint32_t elements, uint8_t keys, Value& out, std::string& error) {
  if (type == OX_TYPE_NODE || type == OX_TYPE_ARRAY || OxParamGetTypeSize(type) == 0) {
    error = std::string("arrays of ") + OxParamGetTypeName(type) + " cannot be read here";
    return false;
  }
  // The smart pointer holds the array until it is complete, so an early return on a bad value does
  // not leak it.
  ArrayPtr array(OxArrayAllocate(elements, keys, type));
  if (!array) return error = "no array of " + std::to_string(elements) + " x " + std::to_string(keys), false;
  const size_t count = size_t(elements) * keys;
  for (size_t i = 0; i < count; ++i) {
    Value v;
    if (!ReadScalar(in, type, nullptr, v, error)) return false;
    // Strings go through the array's setter; other types are copied as raw bytes at index times
    // element size.
    if (type == OX_TYPE_STRING) OxArraySetStr(array.get(), uint32_t(i), v.str);
    else std::memcpy(array->data.data() + i * OxParamGetTypeSize(type), v.raw, OxParamGetTypeSize(type));
  }
  out.PutArray(array.release());
  return true;
}

// Inverse of the quoted branch of Tokenize: the escapes written here are the ones it undoes, so
// the text reads back unchanged.
std::string Quote(std::string_view text) {
  std::string s = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') s += '\\', s += c;
    else if (c == '\n') s += "\\n";
    else if (c == '\t') s += "\\t";
    else s += c;
  }
  return s + '"';
}

std::string FormatFloat(float f) {
  char buf[32];
  // Nine significant digits are enough to restore a float exactly; 0.1f is written as 0.100000001.
  std::snprintf(buf, sizeof buf, "%.9g", double(f));
  return buf;
}

std::string FormatScalar(const Value& value, const OtParamEntry* enum_param) {
  const auto floats = [&](int n) {
    const float* f = reinterpret_cast<const float*>(value.raw);
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + FormatFloat(f[i]);
    return s;
  };
  switch (value.type) {
    case OX_TYPE_BYTE: return std::to_string(value.As<uint8_t>());
    case OX_TYPE_INT: return std::to_string(value.As<int>());
    case OX_TYPE_UINT: return std::to_string(value.As<unsigned>());
    case OX_TYPE_USHORT: return std::to_string(value.As<uint16_t>());
    case OX_TYPE_BOOLEAN: return value.As<bool>() ? "true" : "false";
    case OX_TYPE_FLOAT: return floats(1);
    case OX_TYPE_VECTOR2: return floats(2);
    case OX_TYPE_RGB:
    case OX_TYPE_VECTOR: return floats(3);
    case OX_TYPE_RGBA: return floats(4);
    case OX_TYPE_MATRIX: return floats(16);
    case OX_TYPE_STRING: return Quote(value.str.c_str());
    case OX_TYPE_ENUM: {
      const int index = value.As<int>();
      // An index without a name is written as a number, which ReadScalar takes back as an index.
      if (enum_param && index >= 0 && index < OxParamGetNumEnumValues(enum_param))
        return OxParamGetEnumValue(enum_param, index).c_str();
      return std::to_string(index);
    }
    case OX_TYPE_POINTER:
    case OX_TYPE_NODE: return "null";
    default: return "null";
  }
}

}  // namespace ox

namespace ox {

namespace {

// Nesting beyond this is refused: a scene file cannot make the reader recurse without end.
constexpr int kMaxArrayDepth = 8;

// Reads "<elements> <keys> <TYPE> values..." after an "ARRAY" token. Values of an array of
// ARRAY are nested arrays or "null".
bool ReadArray(TokenReader& in, NodeResolver resolve_node, void* context, int depth, ArrayPtr& out,
               std::string& error) {
  const Token* e = in.Next();
  const Token* k = in.Next();
  const Token* t = in.Next();
  long long elements = 0, keys = 0;
  // Next gives null at the end of the tokens, so all three header tokens can be fetched before one
  // check covers them.
  if (!e || !k || !t || e->quoted || k->quoted || !ParseInt(e->text, elements) || !ParseInt(k->text, keys))
    return error = "malformed array header", false;
  // These ranges make the later casts to uint32_t and uint8_t lossless and keep the product of the
  // two counts well inside 64 bits.
  if (elements < 0 || elements > 0xFFFFFFFFll) return error = "array element count out of range: " + e->text, false;
  if (keys < 1 || keys > 255) return error = "array key count out of range: " + k->text, false;
  const uint8_t type = OxParamGetNamedType(t->text.c_str());
  if (type == OX_TYPE_UNDEFINED) return error = "unknown array type " + t->text, false;
  // Every value takes at least one token of the text: a count the text cannot fill is
  // refused before anything is allocated.
  const unsigned long long values = static_cast<unsigned long long>(elements) * static_cast<unsigned long long>(keys);
  // "ARRAY 3 2 FLOAT 1 2 3 4" asks for 6 values with 4 tokens left and fails here. An array of 0
  // elements passes.
  if (values > in.Remaining())
    return error = "array of " + std::to_string(values) + " values with only " + std::to_string(in.Remaining()) +
                   " values given",
           false;
  if (type == OX_TYPE_ARRAY) {
    // The outermost array has depth 0, so arrays of ARRAY may stand at depths 0 to 7; at depth 8
    // only arrays of other types are accepted.
    if (depth >= kMaxArrayDepth) return error = "arrays nested deeper than " + std::to_string(kMaxArrayDepth), false;
    ArrayPtr array(OxArrayAllocate(uint32_t(elements), uint8_t(keys), type));
    if (!array) return error = "no array of " + e->text + " x " + k->text, false;
    for (long long i = 0; i < elements * keys; ++i) {
      const Token* head = in.Next();
      if (!head) return error = "missing array value", false;
      if (!head->quoted && head->text == "null") continue;
      if (head->quoted || head->text != "ARRAY") return error = "an array of ARRAY takes ARRAY values", false;
      ArrayPtr inner;
      if (!ReadArray(in, resolve_node, context, depth + 1, inner, error)) return false;
      // release passes ownership of the inner array to the outer one.
      OxArraySetArray(array.get(), uint32_t(i), inner.release());
    }
    out = std::move(array);
    return true;
  }
  if (type == OX_TYPE_NODE || type == OX_TYPE_POINTER) {
    ArrayPtr array(OxArrayAllocate(uint32_t(elements), uint8_t(keys), type));
    if (!array) return error = "no array of " + e->text + " x " + k->text, false;
    for (long long i = 0; i < elements * keys; ++i) {
      const Token* r = in.Next();
      if (!r) return error = "missing node reference", false;
      // Only an unquoted null means no node; a quoted "null" goes to the resolver as a name.
      // Without a resolver, any other reference is unknown.
      OtNode* n = (r->text == "null" && !r->quoted) ? nullptr : resolve_node ? resolve_node(r->text, context) : nullptr;
      if (!n && !(r->text == "null" && !r->quoted)) return error = "unknown node " + r->text, false;
      // The marker is turned into null only after the unknown-node check, so a dropped reference
      // is not an error and the marker never reaches an array.
      OxArraySetPtr(array.get(), uint32_t(i), n == DroppedNodeReference() ? nullptr : n);
    }
    out = std::move(array);
    return true;
  }
  Value value;
  if (!ReadArrayValues(in, type, uint32_t(elements), uint8_t(keys), value, error)) return false;
  out = std::move(value.array);
  return true;
}

}  // namespace

// Only the marker's address matters: it is compared with resolver answers and cannot equal any
// other node.
OtNode* DroppedNodeReference() {
  static OtNode marker;
  return &marker;
}

bool ReadParamValue(TokenReader& in, const ParamRef& ref, NodeResolver resolve_node, void* context, Value& out,
                    std::string& error) {
  const Token* first = in.Peek();
  if (!first) return error = "missing value", false;
  const bool node_type = ref.type == OX_TYPE_NODE || ref.type == OX_TYPE_POINTER;
  // "ARRAY <elements> <keys> <TYPE> values...", or for an array parameter the same without
  // the keyword (as attribute strings write arrays: "trace_sets 2 1 STRING "a" "b"").
  long long leading = 0;
  // For an array parameter a leading plain integer is taken as the element count, as in: 2 1
  // STRING "a" "b".
  const bool bareArray = ref.type == OX_TYPE_ARRAY && !first->quoted && ParseInt(first->text, leading);
  if ((!first->quoted && first->text == "ARRAY") || bareArray) {
    // The keyword is consumed, but a bare count stays for ReadArray, which expects it first. The
    // keyword is accepted for any parameter type, so the value read can be an array even where the
    // parameter is not.
    if (!bareArray) in.Next();
    ArrayPtr array;
    if (!ReadArray(in, resolve_node, context, 0, array, error)) return false;
    out.PutArray(array.release());
    return true;
  }
  if (node_type) {
    const Token* r = in.Next();
    // Stays null both for a plain null and for a dropped reference.
    OtNode* n = nullptr;
    if (!(r->text == "null" && !r->quoted)) {
      n = resolve_node ? resolve_node(r->text, context) : nullptr;
      if (!n) return error = "unknown node " + r->text, false;
      if (n == DroppedNodeReference()) n = nullptr;
    }
    out.Put<void*>(ref.type, n);
    return true;
  }
  // Reached when the token is neither ARRAY nor a plain integer, so no array can start here.
  if (ref.type == OX_TYPE_ARRAY) return error = "an array parameter takes ARRAY values", false;
  return ReadScalar(in, ref.type, ref.entry_param, out, error);
}

}  // namespace ox
