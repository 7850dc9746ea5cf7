// Registry of the renderer's light entries: whether a light's intensity is compensated for
// the scene scale, and a "*" in the label of lights without GPU support. "light_portal"
// is always listed, last, after a separator.
#pragma once
#include "plugin/registry/AbstractOxNodeEntries.h"

class C4DOxLightInfo : public NodeEntryInfo {
public:
  using NodeEntryInfo::NodeEntryInfo;
  bool distantDependent = true;
};

class C4DOxLights : public AbstractOxNodeEntries {
public:
  static C4DOxLights* GetInstance(bool build);
  Int32 GetNodeType() const override { return OX_NODE_LIGHT; }
  NodeEntryInfo* CreateInfo(const char* name) override { return new C4DOxLightInfo(name); }
  void ReadMetadata(NodeEntryInfo* info, const OtNodeEntry* entry) override;
  void RunBuildCallbacks() override;
  void FillChoiceList(BaseContainer* choices) override;
};
