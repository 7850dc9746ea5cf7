/*
 * Parses numbers from std::string by making a host String and running the host parser of the
 * wanted type. ParseWith holds the shared handling of empty text and errors, and the callers
 * supply the parser.
 */
#include "plugin/util/host/HostNumberParsing.h"

#include "c4d_string.h"

namespace {

template <typename T, typename Parse>
bool ParseWith(const std::string& text, T& value, Parse parse) {
  // Empty text returns with this 0 in place; after a parser error value holds what the parser
  // gave, so only the result tells success.
  value = 0;
  if (text.empty()) return false;
  Bool error = false;
  const T parsed = parse(String(text), &error);
  value = parsed;
  return !error;
}

}  // namespace

bool ParseStdStringInt(const std::string& text, Int32& value) {
  return ParseWith(text, value, [](const String& s, Bool* error) { return s.ParseToInt32(error); });
}

bool ParseStdStringInt64(const std::string& text, Int64& value) {
  return ParseWith(text, value, [](const String& s, Bool* error) { return s.ParseToInt64(error); });
}

bool ParseStdStringUInt64(const std::string& text, UInt64& value) {
  return ParseWith(text, value, [](const String& s, Bool* error) { return s.ParseToUInt64(error); });
}

bool ParseStdStringFloat(const std::string& text, Float& value) {
  return ParseWith(text, value, [](const String& s, Bool* error) { return s.ParseToFloat(error); });
}

bool ParseStdStringFloat32(const std::string& text, Float32& value) {
  // Parsed at the host's Float width, then narrowed even when parsing failed.
  Float wide = 0.0;
  const bool ok = ParseStdStringFloat(text, wide);
  value = static_cast<Float32>(wide);
  return ok;
}
