/*
 * Replaces the known tokens of an overlay text in two passes. The first scans for bracketed words
 * and collects a value for each known one; the second replaces them throughout the text.
 */
#include "plugin/imagers/OverlayTokens.h"

#include <cstdio>
#include <map>
#include <string>

#include "c4d_basedocument.h"
#include "plugin/util/HostConversions.h"
#include "plugin/util/StringUtils.h"

namespace {

constexpr const char* kPluginVersion = "4.7.7.1";
constexpr Int32 kDocumentAuthorId = 2006;

// Must agree with EvaluateToken: a token handled only there is never collected, and one listed
// only here is replaced by itself.
bool IsExpandedToken(const std::string& token) {
  return token == "<scene>" || token == "<author>" || token == "<plugin_version>";
}

std::string EvaluateToken(const std::string& token, BaseDocument* doc) {
  // Comes before the document test because this value needs no document.
  if (token == "<plugin_version>") {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "Tamrik %s", kPluginVersion);
    return buffer;
  }
  if (!doc) return token;  // document tokens stay for the renderer without a document
  if (token == "<scene>") {
    Filename name = doc->GetDocumentName();
    // A scene saved as "shot.c4d" shows as "shot".
    name.ClearSuffix();
    return StringToStdString(name.GetString());
  }
  if (token == "<author>") {
    const BaseContainer* settings = doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
    return settings ? StringToStdString(settings->GetString(kDocumentAuthorId)) : std::string();
  }
  return token;
}

}  // namespace

String ExpandOverlayTokens(const String& text, BaseDocument* doc) {
  std::string result = StringToStdString(text);
  if (result.empty()) return String();
  // Tokens by their text; each is replaced everywhere, in the map's order.
  std::map<std::string, std::string> values;
  for (size_t pos = result.find('<'); pos != std::string::npos;) {
    const size_t end = result.find('>', pos);
    // An opening bracket that is never closed ends the scan; tokens found before it are still
    // replaced.
    if (end == std::string::npos) break;
    const std::string token = result.substr(pos, end - pos + 1);
    // A repeated token takes one map entry, as the replacement below covers all its occurrences.
    if (IsExpandedToken(token)) values[token] = EvaluateToken(token, doc);
    pos = result.find('<', end + 1);
  }
  // The map sorts by token text. For "<scene> by <author>", the author is filled in first and the
  // scene name second.
  for (const auto& [token, value] : values) result = ReplaceAll(result.c_str(), token.c_str(), value.c_str());
  return String(result.c_str());
}
