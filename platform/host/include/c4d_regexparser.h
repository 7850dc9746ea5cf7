// The regular-expression parser library (library 1011197). Its pattern syntax: the byte
// 0x02 stands for any one character, "*" repeats the item before it any number of times
// (zero included; a "*" with no item before it makes the pattern malformed), every other
// byte stands for itself.
#pragma once
#pragma GCC visibility push(default)
#include <memory>
#include <vector>

#include "c4d_string.h"
#include "c4d_types.h"

constexpr Int32 LIBRARY_REGEXPARSER = 1011197;

// Search modes: anywhere in the text (the leftmost, longest match), or the whole text.
constexpr Int32 REGEXPARSER_SEARCH_ANYWHERE = 0;
constexpr Int32 REGEXPARSER_SEARCH_WHOLE = 1;
constexpr Char REGEXPARSER_ANY_CHARACTER = '\x02';

class RegularExprParser {
public:
  static RegularExprParser* Alloc();
  static void Free(RegularExprParser*& parser);

  // Compiles a pattern, replacing the previous one; false (no pattern) when malformed.
  Bool Init(const String& pattern);
  // Searches the text (bytes of its UTF-8 form); caseSensitive false folds A-Z. On a
  // match, pos and len give the matched bytes.
  Bool FindFirst(const String& text, Int32 mode, Bool caseSensitive, Int32& pos, Int32& len) const;

  RegularExprParser(const RegularExprParser&) = delete;
  RegularExprParser& operator=(const RegularExprParser&) = delete;

private:
  RegularExprParser() = default;
  struct Item {
    Char c = 0;
    bool any = false;
    bool repeat = false;
  };
  std::vector<Item> _items;
  bool _compiled = false;
};
#pragma GCC visibility pop
