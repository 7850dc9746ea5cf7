/*
 * Byte-string and file-name helpers on top of the host's String and Filename, each call complete
 * in itself with no shared state.
 */
#include "plugin/util/host/HostTexts.h"

#include "c4d_file.h"
#include "c4d_pathservices.h"
#include "c4d_string.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/text/StringUtils.h"

// Tokens are replaced one after another on the running result, so a value that contains a later
// key is expanded too: with a to b and b to c, "a" ends as "c".
String ReplaceTokensInString(const String& text, const std::map<std::string, std::string>& tokens) {
  if (text.IsEmpty()) return String();
  std::string result = StringToStdString(text);
  for (const auto& [token, value] : tokens) {
    if (!token.empty()) result = ReplaceAll(result, token, value);
  }
  return String(result);
}

Filename FilenameFromCString(const char* text) { return text ? Filename(String(text)) : Filename(); }

bool IsSameOrInsideFolder(const Filename& folder, const Filename& path) {
  if (folder.IsEmpty()) return false;
  if (path == folder) return true;
  Filename current = path;
  while (current.IsPopulated()) {
    const Filename parent = current.GetDirectory();
    // At the top a path is its own parent, which ends the climb.
    if (parent == current) return false;
    current = parent;
    if (current == folder) return true;
  }
  return false;
}

Filename AssetPathToFilename(const String& path) {
  if (path.IsEmpty()) return Filename();
  if (!IsAssetUrl(StringToStdString(path))) return Filename(path);
  const maxon::Result<maxon::String> resolved = ResolveUrl(maxon::Url(maxon::String(path)), URLRESOLVE_LOCALFILE);
  if (!resolved) return Filename();
  return Filename(String(resolved.GetValue()));
}
