#pragma once
// The tokens of a shader's source: names, numbers, strings and punctuation, each with its
// line. Comments and [[ ... ]] metadata are left out; a preprocessor line other than the
// standard library's include is an error.
#include <string>
#include <vector>

namespace ox::osl {

struct Token {
  enum Kind { kName, kInt, kFloat, kString, kPunct, kEnd } kind = kEnd;
  std::string text;
  int line = 1;
};

struct Tokens {
  std::vector<Token> tokens;  // ends with a kEnd token
  std::string error;          // the first error, "" when none
  int error_line = 0;
};

Tokens Tokenize(const std::string& source);

}  // namespace ox::osl
