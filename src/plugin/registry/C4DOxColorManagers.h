// The renderer's colour-manager entries, offered with the program's own three choices.
#pragma once
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/ids/RendererIds.h"

class C4DOxColorManagerInfo : public NodeEntryInfo {
public:
  using NodeEntryInfo::NodeEntryInfo;
};

class C4DOxColorManagers : public AbstractOxNodeEntries {
public:
  static C4DOxColorManagers* GetInstance(bool build);
  // Tells the colour-space GUIs and the interactive view to redraw.
  void PostRefreshEvents() const;

  Int32 GetNodeType() const override { return OX_NODE_COLOR_MANAGER; }
  NodeEntryInfo* CreateInfo(const char* name) override { return new C4DOxColorManagerInfo(name); }
  void FillChoiceList(BaseContainer* choices) override;
};
