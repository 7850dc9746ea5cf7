#pragma once
// Selection expressions of operators: which nodes of a universe an operator works on.
//
//   expression := term | expression "or" expression | expression "and" expression
//                 | "not" expression | "(" expression ")"
//   term       := PATTERN [ ".(" filter ")" ]
//   filter     := "@" ATTRIBUTE ("==" | "!=") VALUE | filter "and" filter | filter "or" filter
//                 | "not" filter | "(" filter ")"
//
// A pattern is a glob matched against the whole node name ("*" any text, "/" and "|"
// included; "?" one character; "[a-z]" one of a set), written bare or quoted. A filter's
// attribute is "name", "type" (camera, light, shape, shader, ...), "node" (the entry name),
// "derived" (procedural, volume, implicit) or "collection" (a collection an earlier
// collection operator made); its value is a glob too. "and" binds closer than "or".
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ox/types.h"

namespace ox::operators {

// Whether `text` matches the glob `pattern` as a whole.
bool GlobMatch(std::string_view pattern, std::string_view text);

class Selection {
 public:
  // The parsed expression; on a syntax error null, with `error` saying what and where. An
  // empty text parses to a selection of nothing.
  static std::unique_ptr<Selection> Parse(std::string_view text, std::string& error);

  bool Matches(const OtNode* node, const std::set<std::string>& collections) const;
  bool Empty() const { return items_.empty(); }

  // One node of the expression tree.
  struct Item {
    enum class Kind { Pattern, Filter, And, Or, Not } kind = Kind::Pattern;
    std::string pattern;    // Pattern: the glob of names; Filter: the glob of values
    std::string attribute;  // Filter
    bool equal = true;      // Filter: "==" or "!="
    std::vector<size_t> operands;  // And, Or: all; Not: one; Pattern: its filter, when it has one
  };

 private:
  bool Eval(size_t index, const OtNode* node, const std::set<std::string>& collections) const;
  std::vector<Item> items_;  // the expression tree
  size_t root_ = 0;
  friend class SelectionParser;
};

// What the attribute filters read of a node.
std::string NodeTypeName(const OtNode* node);
std::string DerivedTypeName(const OtNode* node);

}  // namespace ox::operators
