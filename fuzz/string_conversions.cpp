// The text and number conversions of the string helpers, on texts as they come from
// settings, files and the command line: whole numbers, frame lists, splitting and quoting,
// escapes, environment expansion, case and identifier forms.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "plugin/util/text/StringUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const char* c = text.c_str();  // up to the first NUL byte, as C callers pass it

  std::int32_t number = 0;
  ParseIntStrict(c, number);
  std::set<std::int32_t> frames;
  ParseFrameList(c, frames);

  std::vector<std::string> pieces;
  SplitQuoted(c, pieces);
  SplitByDelimiters(c, ";,", pieces);
  SplitString(text, "::", pieces);
  AppendUniqueToList(c, ';', "extra");
  ReplaceAll(text, std::string("$AOV"), std::string("beauty"));
  UnescapeBackslashes(text);
  ExpandDollarVariablesToString(c);
  char buffer[64];
  ExpandDollarVariablesCString(c, buffer, sizeof buffer);
  ReplaceCharCopy(c, buffer, sizeof buffer, '\\', '/');

  std::string words = text;
  CapitalizeWords(words);
  Trim(words);
  ToCamelCase(c);
  std::string inPlace = text;
  SanitizeIdentifierCString(inPlace.data());
  inPlace = text;
  CapitalizeWordsCString(inPlace.data(), true);
  StartsWith(c, "take=");
  EndsWith(c, ".osc");
  return 0;
}
