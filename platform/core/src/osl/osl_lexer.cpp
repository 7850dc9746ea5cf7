/*
 * Turns a shader's source into a flat token list in one pass, with an index and a line counter
 * that move forward together. Each round of the loop picks a branch from the character under the
 * index; the branch consumes its text and pushes at most one token. The first error ends the loop,
 * but the tokens read before it stay in the result and a kEnd token closes the list either way, so
 * only `error` tells success from failure.
 */
#include "osl_lexer.h"

#include <cctype>
#include <cstring>

namespace ox::osl {
namespace {

// The cast matters here and below: the cctype functions are undefined for negative values, which a
// plain char can hold for bytes above 127.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Punctuation of two characters, longest first.
constexpr const char* kPairs[] = {"==", "!=", "<=", ">=", "&&", "||", "+=", "-=", "*=", "/=", "++", "--"};

}  // namespace

Tokens Tokenize(const std::string& source) {
  Tokens out;
  int line = 1;
  std::size_t i = 0;
  const std::size_t n = source.size();
  bool line_start = true;
  auto fail = [&](const std::string& message) {
    // Takes the line as it stands at the call, so a branch that has counted past its opening puts
    // `line` back before failing.
    if (out.error.empty()) out.error = message, out.error_line = line;
  };
  while (i < n && out.error.empty()) {
    const char c = source[i];
    if (c == '\n') {
      ++line, ++i, line_start = true;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (c == '#' && line_start) {
      // The standard library's declarations are built in; nothing else is preprocessed.
      std::size_t end = source.find('\n', i);
      if (end == std::string::npos) end = n;
      const std::string directive = source.substr(i, end - i);
      if (directive.find("include") == std::string::npos || directive.find("stdosl.h") == std::string::npos)
        fail("preprocessor directives are not supported");
      // Stops on the newline rather than after it, so the next round counts the line and sets
      // line_start again.
      i = end;
      continue;
    }
    line_start = false;
    if (c == '/' && i + 1 < n && source[i + 1] == '/') {
      while (i < n && source[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && source[i + 1] == '*') {
      const int start = line;
      i += 2;
      while (i + 1 < n && !(source[i] == '*' && source[i + 1] == '/')) line += source[i++] == '\n';
      if (i + 1 >= n) {
        // The scan has counted lines to the end of the source; going back makes the error point at
        // the comment's opening.
        line = start;
        fail("unterminated comment");
      }
      i += 2;
    } else if (c == '[' && i + 1 < n && source[i + 1] == '[') {
      const int start = line;
      i += 2;
      while (i + 1 < n && !(source[i] == ']' && source[i + 1] == ']')) line += source[i++] == '\n';
      if (i + 1 >= n) {
        line = start;
        fail("unterminated metadata");
      }
      i += 2;
    } else if (IsNameStart(c)) {
      const std::size_t start = i;
      while (i < n && IsNameChar(source[i])) ++i;
      out.tokens.push_back({Token::kName, source.substr(start, i - start), line});
    } else if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(source[i + 1]))) {
      const std::size_t start = i;
      bool is_float = false;
      if (c == '0' && i + 1 < n && (source[i + 1] == 'x' || source[i + 1] == 'X')) {
        i += 2;
        while (i < n && std::isxdigit(static_cast<unsigned char>(source[i]))) ++i;
      } else {
        while (i < n && IsDigit(source[i])) ++i;
        if (i < n && source[i] == '.') {
          is_float = true;
          ++i;
          while (i < n && IsDigit(source[i])) ++i;
        }
        if (i < n && (source[i] == 'e' || source[i] == 'E')) {
          std::size_t j = i + 1;
          if (j < n && (source[j] == '+' || source[j] == '-')) ++j;
          // An exponent needs a digit, so j looks ahead before i moves. `2e-3` is one float, while
          // `2e+` leaves i on the e and fails below as '2e'.
          if (j < n && IsDigit(source[j])) {
            is_float = true;
            i = j;
            while (i < n && IsDigit(source[i])) ++i;
          }
        }
      }
      std::string text = source.substr(start, i - start);
      // The text is already cut, so `1.5f` gives a kFloat of "1.5". Integers take no suffix: `10f`
      // fails in the next check.
      if (i < n && (source[i] == 'f' || source[i] == 'F') && is_float) ++i;
      if (i < n && IsNameChar(source[i])) {
        fail("malformed number '" + text + source[i] + "'");
        break;
      }
      out.tokens.push_back({is_float ? Token::kFloat : Token::kInt, text, line});
    } else if (c == '"') {
      const int start = line;
      std::string text;
      ++i;
      while (i < n && source[i] != '"') {
        char ch = source[i];
        if (ch == '\n') ++line;
        if (ch == '\\' && i + 1 < n) {
          // Taking the escaped character here keeps `\"` from ending the string. Escapes other
          // than n and t just lose their backslash.
          ch = source[++i];
          if (ch == 'n') ch = '\n';
          else if (ch == 't') ch = '\t';
        }
        text += ch;
        ++i;
      }
      if (i >= n) {
        line = start;
        fail("unterminated string");
        break;
      }
      ++i;
      out.tokens.push_back({Token::kString, text, start});
    } else {
      std::string text(1, c);
      // A pair wins over its first character alone, so `+++` becomes `++` then `+`.
      for (const char* pair : kPairs)
        if (i + 1 < n && source[i] == pair[0] && source[i + 1] == pair[1]) text = pair;
      if (text.size() == 1 && !std::strchr("+-*/%=<>!&|^~?:;,.(){}[]", c)) {
        fail(std::string("unexpected character '") + (std::isprint(static_cast<unsigned char>(c)) ? std::string(1, c) : "?") + "'");
        break;
      }
      out.tokens.push_back({Token::kPunct, text, line});
      i += text.size();
    }
  }
  out.tokens.push_back({Token::kEnd, "", line});
  return out;
}

}  // namespace ox::osl
