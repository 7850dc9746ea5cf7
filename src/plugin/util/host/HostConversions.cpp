/*
 * Converts between host strings, file names, URLs and UTF-8 std::string, and parses numbers with
 * the host's parser. Most functions are thin layers over a few others: C strings and std::string
 * become a host String before parsing, and file names and URLs become a std::string before their
 * prefix is tested. Failures show as empty results or as false.
 */
#include "plugin/util/host/HostConversions.h"

#include <cstdio>

#include "c4d_netrender.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/text/StringUtils.h"

// ---- Texts ----------------------------------------------------------------------------

std::string StringToStdString(const String& text) {
  if (text.IsEmpty()) return {};
  // The host allocates this copy for the caller, so it has to go back through DeleteMem once its
  // bytes are in the result.
  char* copy = text.GetCStringCopy(STRINGENCODING_UTF8);
  if (!copy) return {};
  std::string result(copy);
  DeleteMem(copy);
  return result;
}

std::string StringToUtf8(const String& text) {
  if (text.IsEmpty()) return {};
  return text.GetUtf8();
}

std::string HostCStringToStdString(const maxon::CString& text) {
  std::string result;
  if (text.IsEmpty()) return result;
  const maxon::Int length = text.GetLength();
  result.reserve(static_cast<std::size_t>(length));
  for (maxon::Int i = 0; i < length; ++i) result.push_back(text[i]);
  return result;
}

String StdStringToString(const std::string& text) {
  String result;
  // The length is passed along, so the host need not look for a terminator. Empty text skips the
  // call and gives a default String.
  if (!text.empty()) result.SetCString(text.c_str(), static_cast<Int>(text.size()), STRINGENCODING_UTF8);
  return result;
}

Filename StdStringToFilename(const std::string& text) { return Filename(StdStringToString(text)); }

std::string StripRelativePrefix(const char* path) {
  if (!IsNonEmptyCString(path)) return {};
  const std::string text = path;
  if (text.size() >= 2 && text[0] == '.' && (text[1] == '/' || text[1] == '\\')) {
    const std::string rest = text.substr(2);
    // "./$prj/a.tx" becomes "$prj/a.tx", while "./tex/a.tx" falls through and keeps its prefix,
    // because there the dot really makes the path relative.
    if (IsAbsolutePath(rest) || (!rest.empty() && (rest[0] == '$' || rest[0] == '['))) return rest;
  }
  return text;
}

std::string GetNetClientIdHex() {
  const NetRenderLocalService* service = NetRenderGetLocalService();
  if (!service) return {};
  maxon::BaseArray<UChar> bytes;
  if (!service->GetMachineIdentifier(bytes)) return {};
  std::string hex;
  hex.reserve(static_cast<std::size_t>(bytes.GetCount()) * 2);
  for (const UChar byte : bytes) {
    // Two digits for every byte keep the leading zero, so bytes 0x0a and 0xff give "0aff" and the
    // text is always twice as long as the identifier.
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(byte));
    hex += digits;
  }
  return hex;
}

// ---- Numbers --------------------------------------------------------------------------

namespace {

// Runs the host parser of one width over a host string.
template <typename T, typename Parse>
bool ParseWith(const String& text, T& value, Parse parse) {
  // Cleared first so that empty text leaves 0 behind. After a parser error the parsed value still
  // stands in the output, so callers must go by the returned flag.
  value = T{};
  if (text.IsEmpty()) return false;
  Bool error = false;
  value = parse(text, &error);
  return !error;
}

// A std::string must not be built from a null pointer; null becomes empty text here, which
// ParseWith then turns into false and 0.
String FromCString(const char* text) { return StdStringToString(text ? std::string(text) : std::string()); }

}  // namespace

bool ParseStringInt(const String& text, int32_t& value) {
  return ParseWith(text, value, [](const String& t, Bool* e) { return t.ParseToInt32(e); });
}
bool ParseStringUInt(const String& text, uint32_t& value) {
  return ParseWith(text, value, [](const String& t, Bool* e) { return t.ParseToUInt32(e); });
}
bool ParseStringInt64(const String& text, int64_t& value) {
  return ParseWith(text, value, [](const String& t, Bool* e) { return t.ParseToInt64(e); });
}
bool ParseStringUInt64(const String& text, uint64_t& value) {
  return ParseWith(text, value, [](const String& t, Bool* e) { return t.ParseToUInt64(e); });
}
bool ParseStringFloat(const String& text, double& value) {
  return ParseWith(text, value, [](const String& t, Bool* e) { return t.ParseToFloat(e); });
}
// Parses at double width and narrows the result, also after a failure, so value is always written.
bool ParseStringFloat32(const String& text, float& value) {
  double wide = 0.0;
  const bool ok = ParseStringFloat(text, wide);
  value = static_cast<float>(wide);
  return ok;
}

bool ParseCStringInt(const char* text, int32_t& value) { return ParseStringInt(FromCString(text), value); }
bool ParseCStringUInt(const char* text, uint32_t& value) { return ParseStringUInt(FromCString(text), value); }
bool ParseCStringInt64(const char* text, int64_t& value) { return ParseStringInt64(FromCString(text), value); }
bool ParseCStringUInt64(const char* text, uint64_t& value) { return ParseStringUInt64(FromCString(text), value); }
bool ParseCStringFloat(const char* text, double& value) { return ParseStringFloat(FromCString(text), value); }
bool ParseCStringFloat32(const char* text, float& value) { return ParseStringFloat32(FromCString(text), value); }
bool ParseStdStringUInt(const std::string& text, uint32_t& value) {
  return ParseStringUInt(StdStringToString(text), value);
}

// ---- Addresses ------------------------------------------------------------------------

bool IsPresetUrl(const std::string& text) { return StartsWith(text.c_str(), "preset://", false); }

bool IsAssetUrl(const std::string& text) {
  for (const char* prefix : {"asset://", "assetdb://", "ramdisk://"})
    if (StartsWith(text.c_str(), prefix, false)) return true;
  return false;
}

bool IsPresetFilename(const Filename& file) { return IsPresetUrl(StringToStdString(file.GetString())); }
bool IsAssetFilename(const Filename& file) { return IsAssetUrl(StringToStdString(file.GetString())); }

bool IsAssetSchemeUrl(const maxon::Url& url) {
  const maxon::Id& scheme = url.GetScheme();
  return scheme == maxon::URLSCHEME_ASSET || scheme == maxon::URLSCHEME_ASSETDB || scheme == maxon::URLSCHEME_RAMDISK;
}

Filename UrlToFilename(const maxon::Url& url) {
  if (url.IsEmpty()) return Filename();
  // Asset addresses are handled before the system path is asked for, so the scheme stays in the
  // name and IsAssetFilename can still recognise it. Without a complete text the code goes on to
  // the system path.
  if (IsAssetSchemeUrl(url)) {
    const maxon::String complete = url.GetUrl();
    if (!complete.IsNull()) return Filename(String(complete));
  }
  // A URL without a local path gives an error result; its value may be read only after the IsOk
  // test.
  const maxon::Result<maxon::String> path = url.GetSystemPath();
  if (!path.IsOk()) return Filename();
  return Filename(String(path.GetValue()));
}

std::string UrlToStdString(const maxon::Url& url) { return StringToStdString(UrlToFilename(url).GetString()); }
