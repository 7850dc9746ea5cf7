// The parameter (or output) descriptors of one renderer node entry, in declaration order and
// indexed by host id, with the custom renderer names of host parameters that have no
// descriptor. Built once by the translator framework, read afterwards; no lock.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "plugin/registry/C4DOxParam.h"

class C4DOxParamSet {
public:
  C4DOxParamSet() = default;
  explicit C4DOxParamSet(const char* entryName);
  ~C4DOxParamSet();
  C4DOxParamSet(const C4DOxParamSet&) = delete;
  C4DOxParamSet& operator=(const C4DOxParamSet&) = delete;

  // Takes ownership; the descriptor becomes the one indexed under its host id.
  void AddParam(std::unique_ptr<C4DOxParam> param);
  C4DOxParam* GetParam(Int32 hostId) const;
  C4DOxParam* GetParamByEntry(const OtNodeEntry* entry, OtString name) const;
  C4DOxParam* GetParamByNode(const OtNode* node, OtString name) const;
  C4DOxParam* FindParamByName(OtString name) const;

  std::string GetParamName(Int32 hostId) const;
  void SetParamName(Int32 hostId, std::string name);
  // Host id of a custom name, 0 when none.
  Int32 FindIdByParamName(const std::string& name) const;

  // Deletes every descriptor the set owns; custom names stay.
  void ClearParams();
  // Replaces the descriptors by clones of the source's; custom names stay.
  void CopyFrom(const C4DOxParamSet& source);
  // Lists the other set's descriptors (still owned by it) and adds its missing custom names.
  void AppendFrom(const C4DOxParamSet& other);
  // Adds the other set's custom names for ids that have none here.
  void MergeCustomNames(const C4DOxParamSet& other);

  const std::vector<C4DOxParam*>& GetParams() const { return params; }
  const std::string& GetEntryName() const { return entryName; }

private:
  void Index(C4DOxParam* param);

  std::string entryName;
  std::vector<C4DOxParam*> params;
  std::unordered_map<Int32, C4DOxParam*> byId;
  std::unordered_map<Int32, std::string> customNames;
  // The descriptors this set deletes (AppendFrom lists others' without owning them).
  std::vector<std::unique_ptr<C4DOxParam>> owned;
};
