// The regular-expression parser library.
#include "c4d_regexparser.h"

#include <string>

namespace {

// Folds A to Z only, so 'Q' equals 'q' when case is ignored, while bytes outside that range
// compare as they are.
char Fold(char c, bool caseSensitive) { return !caseSensitive && c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

RegularExprParser* RegularExprParser::Alloc() { return new RegularExprParser(); }

void RegularExprParser::Free(RegularExprParser*& parser) {
  delete parser;
  parser = nullptr;
}

// Turns each character into an item, and lets '*' set the repeat flag of the item before it. "ab*"
// gives two items, the second repeated; "*a" and "a**" are refused because the star has no fresh
// item to act on.
Bool RegularExprParser::Init(const String& pattern) {
  _items.clear();
  _compiled = false;
  const std::string& text = pattern.GetUtf8();
  // Built aside and moved in at the end, so a refused pattern leaves the parser empty and
  // uncompiled.
  std::vector<Item> items;
  for (char c : text) {
    if (c == '*') {
      if (items.empty() || items.back().repeat) return false;
      items.back().repeat = true;
      continue;
    }
    items.push_back(Item{c, c == REGEXPARSER_ANY_CHARACTER, false});
  }
  _items = std::move(items);
  _compiled = true;
  return true;
}

// Finds the leftmost start that matches and the longest match from it. pos and len are written
// only on success.
Bool RegularExprParser::FindFirst(const String& text, Int32 mode, Bool caseSensitive, Int32& pos, Int32& len) const {
  if (!_compiled) return false;
  const std::string& subject = text.GetUtf8();
  const std::size_t n = subject.size();
  auto matches = [&](const Item& item, char c) {
    return item.any || Fold(c, caseSensitive) == Fold(item.c, caseSensitive);
  };
  // reach[j]: the items matched so far can end at text position j (for one start).
  auto longestFrom = [&](std::size_t start) -> long {
    std::vector<char> reach(n + 1, 0);
    reach[start] = 1;
    for (const Item& item : _items) {
      std::vector<char> next(n + 1, 0);
      if (item.repeat) {
        // Reachable from any earlier reachable position over a run of matching characters.
        bool run = false;
        // Zero repetitions count too, since next[j] is set before the character is tested. For
        // "a*" on "aab" from 0, positions 0, 1 and 2 become reachable and 3 does not.
        for (std::size_t j = start; j <= n; ++j) {
          run = run || reach[j];
          next[j] = run;
          if (j < n && !matches(item, subject[j])) run = false;
        }
      } else {
        for (std::size_t j = start; j < n; ++j)
          if (reach[j] && matches(item, subject[j])) next[j + 1] = 1;
      }
      reach.swap(next);
    }
    // Scanning down from n returns the longest end first.
    for (std::size_t j = n + 1; j-- > start;)
      if (reach[j]) return static_cast<long>(j);
    return -1;
  };
  if (mode == REGEXPARSER_SEARCH_WHOLE) {
    if (longestFrom(0) != static_cast<long>(n)) return false;
    pos = 0;
    len = static_cast<Int32>(n);
    return true;
  }
  // start may equal n, so a pattern that accepts nothing, such as "a*", also matches an empty
  // text.
  for (std::size_t start = 0; start <= n; ++start) {
    const long end = longestFrom(start);
    if (end >= 0) {
      pos = static_cast<Int32>(start);
      len = static_cast<Int32>(end - static_cast<long>(start));
      return true;
    }
  }
  return false;
}
