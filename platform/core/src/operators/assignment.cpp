/*
 * Reads one assignment statement into a parameter name, an optional element index and a tree of
 * Literal values, by recursive descent over a borrowed view of the text. A StatementParser keeps
 * one cursor, and its helpers leave it just past what they took. The first failure writes the
 * message and is passed up as false, with the output perhaps partly filled. FlattenNumbers works
 * later, on a finished tree.
 */
#include "assignment.h"

#include <cctype>
#include <charconv>

namespace ox::operators {
namespace {

// Lists nest no deeper than a matrix of rows needs, with room to spare.
constexpr int kMaxNesting = 8;

// The cast matters: isalpha and its kin are undefined for negative values, which a plain char can
// hold for bytes above 127.
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

class StatementParser {
 public:
  StatementParser(std::string_view text, std::string& error) : text_(text), error_(error) {}

  bool Statement(Assignment& out) {
    SkipBlanks();
    if (pos_ >= text_.size()) return Fail("empty statement");
    if (!IsNameStart(text_[pos_])) return Fail("expected a parameter name");
    const size_t start = pos_;
    while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
    out.parameter.assign(text_.substr(start, pos_ - start));
    SkipBlanks();
    if (Take('[')) {
      SkipBlanks();
      const size_t digits = pos_;
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
      int index = 0;
      const auto [end, ec] = std::from_chars(text_.data() + digits, text_.data() + pos_, index);
      // Catches "shader[]", where no digit was taken, and an index too large for int. A minus sign
      // is no digit, so "shader[-1]" fails too and -1 keeps its meaning of the whole parameter.
      if (pos_ == digits || ec != std::errc() || end != text_.data() + pos_) return Fail("expected an element index");
      out.index = index;
      SkipBlanks();
      if (!Take(']')) return Fail("expected ']'");
      SkipBlanks();
    }
    if (!Take('=')) return Fail("expected '='");
    if (!Value(out.value, 0)) return false;
    SkipBlanks();
    // One statement per text: "a = 1 2" stops here with the cursor at 6, reported as character 7.
    if (pos_ < text_.size()) return Fail("unexpected text after the value");
    return true;
  }

 private:
  bool Fail(const std::string& what) {
    error_ = what + " at character " + std::to_string(pos_ + 1);
    return false;
  }
  void SkipBlanks() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  bool Take(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  bool Value(Literal& out, int depth) {
    SkipBlanks();
    if (pos_ >= text_.size()) return Fail("missing value");
    const char c = text_[pos_];
    if (c == '(' || c == '[') {
      // The outermost list has depth 0, so eight lists may nest and the ninth is refused, which
      // bounds the recursion.
      if (depth >= kMaxNesting) return Fail("values nested too deeply");
      ++pos_;
      const char close = c == '(' ? ')' : ']';
      out.kind = Literal::Kind::List;
      SkipBlanks();
      // An empty list, "()" or "[]", is accepted here alone. After a comma the loop needs another
      // value, so "(1,)" fails in Value at the ')'.
      if (Take(close)) return true;
      for (;;) {
        Literal item;
        if (!Value(item, depth + 1)) return false;
        out.items.push_back(std::move(item));
        SkipBlanks();
        if (Take(close)) return true;
        // Tuples separate their values by commas; brackets by commas or blanks.
        if (!Take(',') && close == ')') return Fail("expected ',' or ')'");
        if (pos_ >= text_.size()) return Fail(std::string("missing '") + close + "'");
      }
    }
    if (c == '\'' || c == '"') {
      // There are no escapes: the text runs to the next quote of the same sort, and the other sort
      // may stand inside it.
      const size_t end = text_.find(c, pos_ + 1);
      if (end == std::string_view::npos) return Fail("unclosed quote");
      out.kind = Literal::Kind::Text;
      out.text.assign(text_.substr(pos_ + 1, end - pos_ - 1));
      pos_ = end + 1;
      return true;
    }
    if (IsNameStart(c)) {
      const size_t start = pos_;
      while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
      const std::string_view word = text_.substr(start, pos_ - start);
      // Only these four spellings are booleans; "TRUE" becomes text. An unsigned "inf" or "nan"
      // also ends up here as a word, not as a number.
      if (word == "True" || word == "true" || word == "False" || word == "false") {
        out.kind = Literal::Kind::Bool;
        out.boolean = word[0] == 'T' || word[0] == 't';
      } else {
        out.kind = Literal::Kind::Text;
        out.text.assign(word);
      }
      return true;
    }
    const char* begin = text_.data() + pos_;
    const char* last = text_.data() + text_.size();
    if (*begin == '+') ++begin;  // from_chars takes no plus sign
    // Parsing stops at the first character that cannot belong to the number, so in "[1 0]" the
    // cursor is left at the blank for the list loop.
    const auto [end, ec] = std::from_chars(begin, last, out.number);
    if (ec != std::errc() || end == begin) return Fail("expected a value");
    out.kind = Literal::Kind::Number;
    pos_ = static_cast<size_t>(end - text_.data());
    return true;
  }

  std::string_view text_;
  std::string& error_;
  size_t pos_ = 0;
};

}  // namespace

bool ParseAssignment(std::string_view text, Assignment& out, std::string& error) {
  // Clears what an earlier parse left, as list items are appended and an absent index must read as
  // -1.
  out = Assignment{};
  return StatementParser(text, error).Statement(out);
}

// Appends to `out` without clearing it, depth first: "[[1 True] 2]" adds 1, 1, 2. On false, the
// numbers found before the text stay in `out`.
bool FlattenNumbers(const Literal& value, std::vector<double>& out) {
  switch (value.kind) {
    case Literal::Kind::Number: out.push_back(value.number); return true;
    case Literal::Kind::Bool: out.push_back(value.boolean ? 1.0 : 0.0); return true;
    case Literal::Kind::List:
      for (const Literal& item : value.items)
        if (!FlattenNumbers(item, out)) return false;
      return true;
    case Literal::Kind::Text: return false;
  }
  return false;
}

}  // namespace ox::operators
