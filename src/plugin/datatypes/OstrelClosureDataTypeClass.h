// The data type of renderer closure parameters (1038804). A closure has no value of its own:
// it reaches the renderer only through a shader connection, so there is nothing to make,
// copy or store, and any two compare equal.
#pragma once
#include "c4d.h"

#include "plugin/util/ids/PluginIds.h"

class OstrelClosureDataTypeClass : public CustomDataTypeClass {
public:
  Int32 GetId() override { return kClosureDataTypeId; }
  CustomDataType* AllocData() override { return nullptr; }
  void FreeData(CustomDataType*) override {}
  Bool CopyData(const CustomDataType*, CustomDataType*, AliasTrans*) override { return true; }
  Int32 Compare(const CustomDataType*, const CustomDataType*) override { return 0; }
  Bool WriteData(const CustomDataType*, HyperFile*) override { return true; }
  Bool ReadData(CustomDataType*, HyperFile*, Int32) override { return true; }
  const Char* GetResourceSym() override { return "OSTREL_CLOSURE"; }
  // The closure type itself and the graph-view value types a closure port connects with.
  Int32 GetConversionsFrom(const Int32*& table) override;
  Int32 GetConversionsTo(const Int32*& table) override;
};
