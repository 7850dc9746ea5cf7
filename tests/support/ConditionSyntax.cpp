/*
 * Checks a condition by recursive descent without evaluating it. Or calls And, And calls
 * Comparison and Comparison calls Primary, so the loosest binding operator is handled first, and a
 * parenthesis in Primary starts again at Or. The methods share one read position and one error
 * text; each returns false on failure, and its callers pass that straight up. CheckCondition
 * starts the descent and then requires that the whole text was used.
 */
#include "ConditionSyntax.h"

#include <cctype>
#include <vector>

namespace {

struct Parser {
  const std::string& text;
  const std::set<std::string>& ports;
  std::size_t at = 0;
  std::string error;

  // Keeps the first error, which is the one nearest the cause, and returns false so that callers
  // can return the call itself.
  bool Fail(const std::string& what) {
    if (error.empty()) error = what + " at " + std::to_string(at) + " in \"" + text + "\"";
    return false;
  }
  // Moves past the token on a match and leaves the position alone otherwise, so alternatives can
  // be tried in turn. It skips no spaces.
  bool Eat(const std::string& token) {
    if (text.compare(at, token.size(), token) != 0) return false;
    at += token.size();
    return true;
  }
  void Spaces() {
    while (at < text.size() && text[at] == ' ') ++at;
  }
  bool Name(std::string& name) {
    const std::size_t start = at;
    if (at >= text.size() || !(std::isalpha(static_cast<unsigned char>(text[at])) || text[at] == '_')) return false;
    while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_')) ++at;
    name = text.substr(start, at - start);
    return true;
  }
  bool Port(const std::string& name) {
    if (!ports.empty() && !ports.count(name)) return Fail("unknown port \"" + name + "\"");
    return true;
  }
  bool Primary() {
    Spaces();
    if (Eat("(")) {
      if (!Or()) return false;
      Spaces();
      return Eat(")") || Fail("missing )");
    }
    if (at < text.size() && (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '-')) {
      ++at;
      while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
      return true;
    }
    std::string name;
    if (!Name(name)) return Fail("expected a term");
    if (name == "true" || name == "false") return true;
    if (name == "IsConnected") {
      if (!Eat("(")) return Fail("IsConnected needs (");
      std::string port;
      if (!Name(port)) return Fail("IsConnected needs a port");
      return Port(port) && (Eat(")") || Fail("missing ) of IsConnected"));
    }
    return Port(name);
  }
  bool Comparison() {
    if (!Primary()) return false;
    const std::size_t before = at;
    Spaces();
    // "==" has to be tried before "=": otherwise "a == b" would lose one sign and Primary would
    // meet the second.
    for (const char* op : {"==", "!=", "<", ">", "="}) {
      if (Eat(op)) return Primary();
    }
    // Gives back the skipped spaces, because Joined checks the space in front of a combinator
    // itself.
    at = before;
    return true;
  }
  bool Joined(const char* combinator, bool (Parser::*operand)()) {
    if (!(this->*operand)()) return false;
    for (;;) {
      const std::size_t before = at;
      Spaces();
      if (text.compare(at, 2, combinator) != 0) {
        at = before;
        return true;
      }
      // Compares from before the skipped spaces: in "a && b" the four characters after a are " &&
      // ", while "a&& b" or two spaces in front do not match.
      if (text.compare(before, 4, std::string(" ") + combinator + " ") != 0)
        return Fail(std::string("\"") + combinator + "\" needs one space each side");
      at += 2;
      if (!(this->*operand)()) return false;
    }
  }
  bool And() { return Joined("&&", &Parser::Comparison); }
  bool Or() { return Joined("||", &Parser::And); }
};

}  // namespace

std::string CheckCondition(const std::string& text, const std::set<std::string>& ports) {
  Parser parser{text, ports};
  if (!parser.Or()) return parser.error;
  parser.Spaces();
  // Catches leftovers after a valid start: "a b" parses as a, then stops at position 2 of 3.
  if (parser.at != text.size()) parser.Fail("unexpected text");
  return parser.error;
}
