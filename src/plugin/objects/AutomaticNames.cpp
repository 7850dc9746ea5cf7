/*
 * Builds element names from registry entries and recognizes names built that way. SetAutomaticName
 * overwrites the name without looking at the old one, so a caller that wants to keep a user's name
 * has to ask HasAutomaticName first. Both put the same prefix before the entry's label or name,
 * which is what lets one recognize the other's result.
 */
#include "plugin/objects/AutomaticNames.h"

#include <cstring>
#include <vector>

#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/text/StringUtils.h"

namespace {

constexpr const char* kNamePrefix = "Ostrel ";

bool IsNameBoundary(char c) { return c == '\0' || c == ' ' || c == '.' || (c >= '0' && c <= '9'); }

// The character after the candidate decides: for "Ostrel quad", the name "Ostrel quad.2" has a
// full stop at index 11 and matches, while "Ostrel quadrant" has an "r" there and does not.
bool BeginsWithCandidate(const std::string& name, const std::string& candidate) {
  return StartsWith(name.c_str(), candidate.c_str(), false) &&
         IsNameBoundary(name.size() > candidate.size() ? name[candidate.size()] : '\0');
}

}  // namespace

bool HasAutomaticName(const BaseList2D* element, const AbstractOxNodeEntries* registry, const char* familyPrefix) {
  if (!element) return false;
  const std::string name = StringToStdString(element->GetName());
  if (name.empty()) return true;
  const bool hasFamily = familyPrefix && *familyPrefix;
  std::vector<std::string> bases;
  if (hasFamily) bases.emplace_back(familyPrefix);
  if (registry) {
    registry->ForEach([&](const NodeEntryInfo* info) {
      bases.push_back(info->name);
      // An entry also counts without its family: with the prefix "driver", "driver_x" adds "x" as
      // well. The underscore is required, so "drivers" is not cut.
      const size_t familyLength = hasFamily ? std::strlen(familyPrefix) : 0;
      if (hasFamily && StartsWith(info->name.c_str(), familyPrefix, false) && info->name.size() > familyLength &&
          info->name[familyLength] == '_')
        bases.push_back(info->name.substr(familyLength + 1));
      if (!info->label.empty()) bases.push_back(info->label);
    });
  }
  for (const std::string& base : bases)
    if (BeginsWithCandidate(name, kNamePrefix + base)) return true;
  return false;
}

String UniqueObjectName(const BaseDocument* doc, const std::string& name) {
  if (!doc || !doc->SearchObject(String(name.c_str()))) return String(name.c_str());
  for (Int32 n = 1;; ++n) {
    const std::string candidate = name + "." + std::to_string(n);
    if (!doc->SearchObject(String(candidate.c_str()))) return String(candidate.c_str());
  }
}

void SetAutomaticName(BaseList2D* element, const AbstractOxNodeEntries* registry, Int32 typeParameterId,
                      bool capitalize, const char* stripPrefix) {
  if (!element || !registry) return;
  const Int32 id = element->GetDataInstance()->GetInt32(typeParameterId, 0);
  const NodeEntryInfo* info = registry->Find(id);
  if (!info) return;
  // The label wins over the entry name, and stripPrefix is cut only from the entry name, never
  // from a label.
  std::string base = info->label;
  if (base.empty()) {
    base = StringToStdString(registry->GetEntryName(id));
    if (base.empty()) return;
    if (stripPrefix && *stripPrefix && StartsWith(base.c_str(), stripPrefix, true))
      base.erase(0, std::strlen(stripPrefix));
  }
  std::string name = kNamePrefix + base;
  if (capitalize) CapitalizeWords(name);
  const BaseDocument* doc = element->GetDocument();
  // Only objects inside a document get a number; other elements may share a name.
  if (element->IsInstanceOf(Obase) && doc)
    element->SetName(UniqueObjectName(doc, name));
  else
    element->SetName(String(name.c_str()));
}
