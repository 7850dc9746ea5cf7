#pragma once
// The small line-based text format shared by the entry table, metadata files, scene files
// and attribute strings: whitespace-separated tokens, double-quoted strings (a backslash
// escapes the next character), and a hash sign starting a comment outside quotes.
#include <string>
#include <string_view>
#include <vector>

#include "core_internal.h"

namespace ox {

struct Token {
  std::string text;
  bool quoted = false;
};

// Splits a line; false (with `error`) for an unterminated quote.
bool Tokenize(std::string_view line, std::vector<Token>& tokens, std::string& error);

class TokenReader {
 public:
  explicit TokenReader(const std::vector<Token>& tokens, size_t start = 0) : tokens_(tokens), pos_(start) {}
  bool AtEnd() const { return pos_ >= tokens_.size(); }
  size_t Remaining() const { return AtEnd() ? 0 : tokens_.size() - pos_; }
  const Token* Next() { return AtEnd() ? nullptr : &tokens_[pos_++]; }
  const Token* Peek() const { return AtEnd() ? nullptr : &tokens_[pos_]; }

 private:
  const std::vector<Token>& tokens_;
  size_t pos_;
};

bool ParseInt(const std::string& text, long long& out);
bool ParseFloat(const std::string& text, float& out);
bool ParseBool(const std::string& text, bool& out);

// Reads one value of a scalar `type` (not ARRAY, not NODE). ENUM values are names of
// `enum_param`'s values or indexes; MATRIX is 16 numbers or "identity"; POINTER only "null".
bool ReadScalar(TokenReader& in, uint8_t type, const OtParamEntry* enum_param, Value& out, std::string& error);
// Reads `count` values of `type` into a new array of `elements` × `keys`.
bool ReadArrayValues(TokenReader& in, uint8_t type, uint32_t elements, uint8_t keys, Value& out, std::string& error);

// Writing: a quoted, escaped string and a scalar value (not NODE, not ARRAY).
std::string Quote(std::string_view text);
std::string FormatScalar(const Value& value, const OtParamEntry* enum_param);
std::string FormatFloat(float f);

}  // namespace ox

namespace ox {

// Reads the value of one parameter assignment as written in scene files and attribute
// strings: a scalar of the parameter's type, "ARRAY <elements> <keys> <TYPE> values...", or
// for node values a node reference resolved by `resolve_node` ("null" for none).
// A resolver may answer DroppedNodeReference() for a reference that is to be left out: the
// value reads as no node ("null").
using NodeResolver = OtNode* (*)(const std::string& reference, void* context);
OtNode* DroppedNodeReference();
bool ReadParamValue(TokenReader& in, const ParamRef& ref, NodeResolver resolve_node, void* context, Value& out,
                    std::string& error);

}  // namespace ox
