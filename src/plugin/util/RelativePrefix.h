// A leading "./" or ".\" that only decorates an absolute path or a token.
#pragma once
#include <string>
#include "plugin/util/FileNames.h"

namespace relative_prefix {

// The text without a leading "./" or ".\" when what follows is an absolute path or begins
// with '$' or '['; otherwise the text unchanged.
inline std::string Strip(const std::string& text) {
  if (text.size() >= 2 && text[0] == '.' && (text[1] == '/' || text[1] == '\\')) {
    const std::string rest = text.substr(2);
    if (!rest.empty() && (rest[0] == '$' || rest[0] == '[' || IsAbsolutePath(rest.c_str()))) return rest;
  }
  return text;
}

}  // namespace relative_prefix
