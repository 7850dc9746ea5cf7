// Registry of the renderer's output drivers, the display driver first in its choices, and
// the per-layer defaults of the deep EXR driver.
#pragma once
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/DisplayDriverIds.h"

// Driver objects keep the id of their driver entry here.
inline constexpr Int32 DRIVER_OBJECT_ENTRY = 101;

class C4DOxDriverInfo : public NodeEntryInfo {
public:
  using NodeEntryInfo::NodeEntryInfo;
};

class C4DOxDrivers : public AbstractOxNodeEntries {
public:
  static C4DOxDrivers* GetInstance(bool build);
  Int32 GetNodeType() const override { return OX_NODE_DRIVER; }
  NodeEntryInfo* CreateInfo(const char* name) override { return new C4DOxDriverInfo(name); }
  void Build() override;
  void FillChoiceList(BaseContainer* choices) override;

  // Defaults of the deep EXR driver's per-layer settings; they keep their last values
  // through a reset.
  float layerTolerance = 0.0f;
  bool layerHalfPrecision = true;
  bool layerEnableFiltering = true;
};
