/*
 * Turns selection text into a flat vector of items that refer to one another by index, and tests
 * nodes against that tree. Selection::Parse runs a recursive-descent SelectionParser, which writes
 * straight into the new selection's items_ and adds operands before the item that uses them, so
 * the root is known only at the end. Matches then walks down from the root with Eval, which leaves
 * the comparing of names and attribute values to GlobMatch.
 */
#include "selection.h"

#include <cctype>

#include "base/core_internal.h"

namespace ox::operators {


namespace {

// Deeper nesting than any expression a person writes; it keeps hostile text off the stack.
constexpr int kMaxDepth = 64;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool ClassMatch(std::string_view pattern, size_t& p, char c) {
  // pattern[p] is '['; on return p is past ']'. An unclosed '[' matches itself.
  size_t q = p + 1;
  bool negate = q < pattern.size() && (pattern[q] == '!' || pattern[q] == '^');
  if (negate) ++q;
  bool found = false;
  size_t first = q;
  // A ']' in first place is a member, not the end: "[]a]" matches ']' or 'a'.
  while (q < pattern.size() && (pattern[q] != ']' || q == first)) {
    // A '-' makes a range only with a character other than ']' after it; "[a-]" matches 'a' or
    // '-'.
    if (q + 2 < pattern.size() && pattern[q + 1] == '-' && pattern[q + 2] != ']') {
      found |= pattern[q] <= c && c <= pattern[q + 2];
      q += 3;
    } else {
      found |= pattern[q] == c;
      ++q;
    }
  }
  if (q >= pattern.size()) {
    // Only the bracket is consumed, so the rest of "[ab" is then matched as the plain text "ab".
    found = c == '[';
    p += 1;
    return found;
  }
  p = q + 1;
  return found != negate;
}

}  // namespace

bool GlobMatch(std::string_view pattern, std::string_view text) {
  // Backtracks to the last star only: linear in practice, quadratic at worst.
  size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      // star is the place after the last '*' and resume the end of the text it has taken so far,
      // at first none.
      star = ++p;
      resume = t;
      continue;
    }
    if (p < pattern.size()) {
      size_t next = p;
      bool ok;
      if (pattern[p] == '[') ok = ClassMatch(pattern, next, text[t]);
      else {
        ok = pattern[p] == '?' || pattern[p] == text[t];
        next = p + 1;
      }
      if (ok) {
        p = next;
        ++t;
        continue;
      }
    }
    if (star == std::string_view::npos) return false;
    // The star takes one more character and the rest is tried again. "*ab" on "aab" takes nothing,
    // fails at the second 'a', takes the first 'a' and then matches.
    p = star;
    t = ++resume;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Trailing stars match nothing and were skipped above; any other leftover means the text was too
  // short.
  return p == pattern.size();
}

std::string NodeTypeName(const OtNode* node) {
  static const struct {
    int type;
    const char* name;
  } kTypes[] = {{OX_NODE_OPTIONS, "options"}, {OX_NODE_CAMERA, "camera"},   {OX_NODE_LIGHT, "light"},
                {OX_NODE_SHAPE, "shape"},     {OX_NODE_SHADER, "shader"},   {OX_NODE_OVERRIDE, "override"},
                {OX_NODE_DRIVER, "driver"},   {OX_NODE_FILTER, "filter"},   {OX_NODE_COLOR_MANAGER, "color_manager"},
                {OX_NODE_OPERATOR, "operator"}, {OX_NODE_IMAGER, "imager"}};
  for (const auto& t : kTypes)
    if (node->entry->type == t.type) return t.name;
  return "unknown";
}

// Anything that is not one of these three shape kinds falls back to the general type, so a light
// answers "light".
std::string DerivedTypeName(const OtNode* node) {
  switch (node->entry->derived_type) {
    case OX_NODE_SHAPE_PROCEDURAL: return "procedural";
    case OX_NODE_SHAPE_VOLUME: return "volume";
    case OX_NODE_SHAPE_IMPLICIT: return "implicit";
    default: return NodeTypeName(node);
  }
}

// The grammar rules from Or down to Condition return false with the error set, or true with the
// index of their item in out. Binding strength comes from the calls: Or asks And for operands, And
// asks Not, and Not reaches Term, or Condition when the filter flag is set.
class SelectionParser {
 public:
  SelectionParser(std::string_view text, std::vector<Selection::Item>& items, std::string& error)
      : text_(text), items_(items), error_(error) {}

  size_t root() const { return root_; }

  bool Parse() {
    SkipBlanks();
    if (pos_ >= text_.size()) return true;
    if (!Or(0, root_)) return false;
    SkipBlanks();
    // "a b" stops here: one whole expression was read, and 'b' at character 3 has no operator
    // before it.
    if (pos_ < text_.size()) return Fail("unexpected '" + std::string(1, text_[pos_]) + "'");
    return true;
  }

 private:
  using Item = Selection::Item;
  using Kind = Item::Kind;

  bool Fail(const std::string& what) {
    error_ = what + " at character " + std::to_string(pos_ + 1);
    return false;
  }
  void SkipBlanks() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
  }
  // Whether the keyword stands next, as a word of its own; consumes it then.
  bool Keyword(std::string_view word) {
    SkipBlanks();
    if (text_.compare(pos_, word.size(), word) != 0) return false;
    const size_t end = pos_ + word.size();
    // Keeps "or" from being found at the start of a name such as "orbit", while "not(" still
    // counts.
    if (end < text_.size() && !IsBlank(text_[end]) && text_[end] != '(' && text_[end] != ')') return false;
    pos_ = end;
    return true;
  }
  // Items are named by index because the vector may move them as it grows.
  size_t Add(Item item) {
    items_.push_back(std::move(item));
    return items_.size() - 1;
  }
  // A run of "a or b or c" is one item of three operands: long lists of names stay flat.
  bool Or(int depth, size_t& out, bool filter = false) { return Chain(depth, out, filter, Kind::Or); }
  bool And(int depth, size_t& out, bool filter) { return Chain(depth, out, filter, Kind::And); }
  bool Chain(int depth, size_t& out, bool filter, Kind kind) {
    const auto operand = [&](size_t& o) { return kind == Kind::Or ? And(depth, o, filter) : Not(depth, o, filter); };
    if (!operand(out)) return false;
    // A single operand passes its own index up with no chain item around it. "a or b and c"
    // becomes an Or of a and of And(b, c).
    if (!Keyword(kind == Kind::Or ? "or" : "and")) return true;
    Item chain;
    chain.kind = kind;
    chain.operands.push_back(out);
    do {
      size_t next = 0;
      if (!operand(next)) return false;
      chain.operands.push_back(next);
    } while (Keyword(kind == Kind::Or ? "or" : "and"));
    out = Add(std::move(chain));
    return true;
  }
  bool Not(int depth, size_t& out, bool filter) {
    // Depth grows with each "not", parenthesis and filter but not along a chain, so long lists of
    // names are not limited by it. It also bounds the recursion of Eval.
    if (depth > kMaxDepth) return Fail("expression nested too deeply");
    if (Keyword("not")) {
      size_t inner = 0;
      // "not" takes just the next operand, so "not a and b" reads as (not a) and b.
      if (!Not(depth + 1, inner, filter)) return false;
      Item negation;
      negation.kind = Kind::Not;
      negation.operands.push_back(inner);
      out = Add(std::move(negation));
      return true;
    }
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == '(') {
      ++pos_;
      if (!Or(depth + 1, out, filter)) return false;
      SkipBlanks();
      if (pos_ >= text_.size() || text_[pos_] != ')') return Fail("missing ')'");
      ++pos_;
      return true;
    }
    return filter ? Condition(out) : Term(depth, out);
  }

  bool Quoted(std::string& out) {
    const char quote = text_[pos_];
    // There are no escapes: a name holding one kind of quote has to be written in the other kind.
    const size_t end = text_.find(quote, pos_ + 1);
    if (end == std::string_view::npos) return Fail("unclosed quote");
    out.assign(text_.substr(pos_ + 1, end - pos_ - 1));
    pos_ = end + 1;
    return true;
  }

  bool Term(int depth, size_t& out) {
    SkipBlanks();
    if (pos_ >= text_.size()) return Fail("missing name pattern");
    Item item;
    if (text_[pos_] == '\'' || text_[pos_] == '"') {
      if (!Quoted(item.pattern)) return false;
    } else {
      const size_t start = pos_;
      // A dot ends a bare pattern only before '(', so "a.b.(@type==light)" has the pattern "a.b".
      while (pos_ < text_.size() && !IsBlank(text_[pos_]) && text_[pos_] != '(' && text_[pos_] != ')' &&
             !(text_[pos_] == '.' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '('))
        ++pos_;
      item.pattern.assign(text_.substr(start, pos_ - start));
      if (item.pattern.empty()) return Fail("unexpected '" + std::string(1, text_[pos_]) + "'");
      if (item.pattern == "and" || item.pattern == "or") return Fail("missing name pattern before '" + item.pattern + "'");
    }
    if (pos_ + 1 < text_.size() && text_[pos_] == '.' && text_[pos_ + 1] == '(') {
      pos_ += 2;
      size_t filter = 0;
      if (!Or(depth + 1, filter, true)) return false;
      SkipBlanks();
      if (pos_ >= text_.size() || text_[pos_] != ')') return Fail("missing ')' after the filter");
      ++pos_;
      item.operands.push_back(filter);
    }
    out = Add(std::move(item));
    return true;
  }

  bool Condition(size_t& out) {
    SkipBlanks();
    if (pos_ >= text_.size() || text_[pos_] != '@') return Fail("expected '@attribute'");
    const size_t start = ++pos_;
    while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_')) ++pos_;
    Item item;
    item.kind = Kind::Filter;
    item.attribute.assign(text_.substr(start, pos_ - start));
    static const char* const kAttributes[] = {"name", "type", "node", "derived", "collection"};
    bool known = false;
    for (const char* a : kAttributes) known |= item.attribute == a;
    if (!known) {
      // Back to the '@', so that the message gives the attribute's position rather than its end.
      pos_ = start - 1;
      return Fail("unknown attribute '@" + item.attribute + "'");
    }
    SkipBlanks();
    if (text_.compare(pos_, 2, "==") == 0) item.equal = true;
    else if (text_.compare(pos_, 2, "!=") == 0) item.equal = false;
    else return Fail("expected '==' or '!='");
    pos_ += 2;
    SkipBlanks();
    if (pos_ >= text_.size()) return Fail("missing value");
    if (text_[pos_] == '\'' || text_[pos_] == '"') {
      if (!Quoted(item.pattern)) return false;
    } else {
      const size_t value = pos_;
      while (pos_ < text_.size() && !IsBlank(text_[pos_]) && text_[pos_] != ')' && text_[pos_] != '(') ++pos_;
      if (pos_ == value) return Fail("missing value");
      item.pattern.assign(text_.substr(value, pos_ - value));
    }
    out = Add(std::move(item));
    return true;
  }

  std::string_view text_;
  std::vector<Item>& items_;
  size_t root_ = 0;
  std::string& error_;
  size_t pos_ = 0;
};

std::unique_ptr<Selection> Selection::Parse(std::string_view text, std::string& error) {
  auto selection = std::make_unique<Selection>();
  SelectionParser parser(text, selection->items_, error);
  if (!parser.Parse()) return nullptr;
  selection->root_ = parser.root();
  return selection;
}

bool Selection::Matches(const OtNode* node, const std::set<std::string>& collections) const {
  // root_ is 0 for an empty selection too, so the items have to be checked before it is used as an
  // index.
  return !items_.empty() && Eval(root_, node, collections);
}

bool Selection::Eval(size_t index, const OtNode* node, const std::set<std::string>& collections) const {
  const Item& item = items_[index];
  switch (item.kind) {
    case Item::Kind::And:
      for (size_t operand : item.operands)
        if (!Eval(operand, node, collections)) return false;
      return true;
    case Item::Kind::Or:
      for (size_t operand : item.operands)
        if (Eval(operand, node, collections)) return true;
      return false;
    case Item::Kind::Not: return !Eval(item.operands[0], node, collections);
    case Item::Kind::Pattern:
      return GlobMatch(item.pattern, node->name.str()) && (item.operands.empty() || Eval(item.operands[0], node, collections));
    case Item::Kind::Filter: {
      bool found = false;
      if (item.attribute == "collection") {
        // A node may be in several collections and one match is enough. So with "!=" the node
        // passes when none matches, and a node in no collection passes as well.
        for (const std::string& c : collections) found |= GlobMatch(item.pattern, c);
      } else {
        // The last arm is "derived"; Condition lets no other attribute through.
        const std::string value = item.attribute == "name"   ? node->name.str()
                                  : item.attribute == "type" ? NodeTypeName(node)
                                  : item.attribute == "node" ? node->entry->name.str()
                                                             : DerivedTypeName(node);
        found = GlobMatch(item.pattern, value);
      }
      return found == item.equal;
    }
  }
  return false;
}

}  // namespace ox::operators
