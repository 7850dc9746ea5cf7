// The process-wide list of AOVs: those the renderer core declares, those renderer shaders
// declare through their "aov_" string parameters (both persistent), and those the active
// document adds through AOV objects and AOV tags.
//
// Built and changed on the main thread (build, RebuildIndex, AddAov); read on render
// threads. Readers that must not hold records use the value getters (GetAovType,
// TryGetAovType, Contains), which read under the registry's lock; records released by a
// rebuild or a replacing AddAov are retired, not deleted, until the next reset, so a record
// pointer stays valid until then.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "plugin/registry/AbstractOxNodeEntries.h"

class C4DOxAovInfo : public NodeEntryInfo {
public:
  using NodeEntryInfo::NodeEntryInfo;

  uint8_t type = OX_TYPE_RGBA;
  // Default pixel filter node ("closest_filter" for types other than RGB and RGBA).
  std::string filter;
  // From the renderer (kept by RebuildIndex), not from a document or the user.
  bool persistent = true;
  bool hasExpression = false;
  std::string expression;
  // Ids of the shader entries whose parameters declare the AOV, one per parameter.
  std::vector<Int32> shaderEntryIds;
};

class C4DOxAovs : public AbstractOxNodeEntries {
public:
  static C4DOxAovs* GetInstance(bool build);

  Int32 GetNodeType() const override { return 0; }
  NodeEntryInfo* CreateInfo(const char* name) override;
  void Build() override;

  // Registers an AOV under the id of the name, replacing (retiring) an earlier one.
  C4DOxAovInfo* AddAov(const char* name, uint8_t type, bool persistent, const char* filter);
  // The same with the default filter of the type.
  C4DOxAovInfo* AddAov(const char* name, uint8_t type, bool persistent);
  // The registered type; 0 when none.
  uint8_t GetAovType(Int32 id) const;
  bool TryGetAovType(Int32 id, uint8_t& type) const;
  bool Contains(Int32 id) const;
  bool Contains(const char* name) const;
  static bool LessByName(const C4DOxAovInfo& a, const C4DOxAovInfo& b);

  // Keeps the persistent AOVs and registers those of the document.
  void RebuildIndex(BaseDocument* doc);
  void RegisterTagAovs(BaseDocument* doc);
  void RegisterDocumentAovs(BaseDocument* doc);

  static const char* DefaultFilter(uint8_t type);

private:
  void RegisterShaderAovs();
};
