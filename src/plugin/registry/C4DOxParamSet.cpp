/*
 * Keeps descriptors in a list for declaration order, a map for lookup by host id and a separate
 * list for ownership. Index feeds the first two, and only AddParam also takes ownership, which
 * lets AppendFrom list another set's descriptors.
 */
#include "plugin/registry/C4DOxParamSet.h"

#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/core/ValueConversions.h"

C4DOxParamSet::C4DOxParamSet(const char* name) : entryName(name ? name : "") {}

C4DOxParamSet::~C4DOxParamSet() = default;

void C4DOxParamSet::Index(C4DOxParam* param) {
  params.push_back(param);
  // A repeated host id replaces the map entry, but the earlier descriptor stays in params. The
  // host id must be final before this call, as the map is not updated later.
  byId[param->hostId] = param;
}

void C4DOxParamSet::AddParam(std::unique_ptr<C4DOxParam> param) {
  if (!param) return;
  Index(param.get());
  owned.push_back(std::move(param));
}

C4DOxParam* C4DOxParamSet::GetParam(Int32 hostId) const {
  const auto it = byId.find(hostId);
  return it == byId.end() ? nullptr : it->second;
}

C4DOxParam* C4DOxParamSet::GetParamByEntry(const OtNodeEntry* entry, OtString name) const {
  if (!entry) return nullptr;
  // Cut as the stored full names are, so long names are found too.
  const std::string fullName =
      ComposeParamFullName(OtStringToStdString(OxNodeEntryGetName(entry)).c_str(), OtStringToStdString(name).c_str());
  return GetParam(ParamIdHash(fullName));
}

C4DOxParam* C4DOxParamSet::GetParamByNode(const OtNode* node, OtString name) const {
  return node ? GetParamByEntry(OxNodeGetNodeEntry(node), name) : nullptr;
}

C4DOxParam* C4DOxParamSet::FindParamByName(OtString name) const {
  for (C4DOxParam* param : params)
    if (param->name == name) return param;
  return nullptr;
}

std::string C4DOxParamSet::GetParamName(Int32 hostId) const {
  const auto it = customNames.find(hostId);
  return it == customNames.end() ? std::string() : it->second;
}

void C4DOxParamSet::SetParamName(Int32 hostId, std::string name) { customNames[hostId] = std::move(name); }

// If several ids carry the same custom name, which one is returned depends on the map's
// unspecified order.
Int32 C4DOxParamSet::FindIdByParamName(const std::string& name) const {
  for (const auto& [id, custom] : customNames)
    if (custom == name) return id;
  return 0;
}

// Pointers handed out earlier dangle after this, including those another set listed through
// AppendFrom.
void C4DOxParamSet::ClearParams() {
  params.clear();
  byId.clear();
  owned.clear();
}

void C4DOxParamSet::CopyFrom(const C4DOxParamSet& source) {
  // Without this test, ClearParams would delete the descriptors about to be cloned.
  if (&source == this) return;
  ClearParams();
  for (const C4DOxParam* param : source.params) AddParam(param->Clone());
  entryName = source.entryName;
}

void C4DOxParamSet::MergeCustomNames(const C4DOxParamSet& other) {
  if (&other == this) return;
  for (const auto& [id, name] : other.customNames) customNames.emplace(id, name);
}

void C4DOxParamSet::AppendFrom(const C4DOxParamSet& other) {
  if (&other == this) return;
  // The other set must outlive this one's use of them. On a shared id its descriptor wins the
  // lookup, whereas emplace below keeps this set's own custom name.
  for (C4DOxParam* param : other.params) Index(param);
  for (const auto& [id, name] : other.customNames) customNames.emplace(id, name);
}
