/*
 * Turns the base type of a help request into a renderer node entry's name and opens that entry's
 * help address. The result tells only whether the prefix matched, so an unknown entry or a refused
 * address still returns true.
 */
#include "plugin/entry/OpenNodeHelp.h"

#include <string>

#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/logging/Logging.h"

namespace {

constexpr const char kPrefix[] = "OXNODE_";
// Without the terminating null: 8 - 1 = 7 characters.
constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;
// The longest entry name looked up.
constexpr std::size_t kMaxNameLength = 127;

// Changes only A to Z, whatever the locale; the bytes of multi-byte UTF-8 characters pass through.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool HasPrefix(const std::string& text) {
  if (text.size() < kPrefixLength) return false;
  for (std::size_t i = 0; i < kPrefixLength; ++i)
    if (LowerAscii(text[i]) != LowerAscii(kPrefix[i])) return false;
  return true;
}

}  // namespace

Bool OpenNodeHelp(const String&, const String& baseType, const String&, const String&) {
  const std::string text = baseType.GetUtf8();
  if (!HasPrefix(text)) return false;
  std::string name = text.substr(kPrefixLength);
  if (name.size() > kMaxNameLength) return true;
  // The lookup gets a lower-case name: "OXNODE_Ramp_RGB" asks for "ramp_rgb".
  for (char& c : name) c = LowerAscii(c);

  C4DOxNodeEntries* entries = C4DOxNodeEntries::GetInstance(true);
  const NodeEntryInfo* info = entries ? entries->FindByName(name.c_str(), true) : nullptr;
  if (!info || info->helpUrl.empty()) return true;
  if (!IsWebAddress(info->helpUrl)) {
    LogWarning("Help address of %s is not a web address, not opened: %s", name.c_str(), info->helpUrl.c_str());
    return true;
  }
  GeOpenHTML(String(info->helpUrl.c_str()));
  return true;
}
