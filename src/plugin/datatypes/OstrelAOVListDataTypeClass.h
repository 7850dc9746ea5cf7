// The data type of the AOV-list parameter of the render settings (1038981). It carries no
// value: the drivers and AOV objects of the document are the model, so there is nothing to
// make, copy, compare or store. A parameter of the type only brings up the AOV-list GUI.
#pragma once
#include "c4d.h"

inline constexpr Int32 kOstrelAovListDataTypeId = 1038981;
inline constexpr Int32 kOstrelAovListGuiId = 1038980;

class OstrelAOVListDataTypeClass : public CustomDataTypeClass {
public:
  Int32 GetId() override { return kOstrelAovListDataTypeId; }
  CustomDataType* AllocData() override { return nullptr; }
  void FreeData(CustomDataType*) override {}
  Bool CopyData(const CustomDataType*, CustomDataType*, AliasTrans*) override { return true; }
  Int32 Compare(const CustomDataType*, const CustomDataType*) override { return 0; }
  Bool WriteData(const CustomDataType*, HyperFile*) override { return true; }
  Bool ReadData(CustomDataType*, HyperFile*, Int32) override { return true; }
  const Char* GetResourceSym() override { return "OSTREL_AOVLIST"; }
  CustomProperty* GetProperties() override {
    static CustomProperty none[] = {{CUSTOMTYPE_END, 0, nullptr}};
    return none;
  }
  // Not animatable, shown by the AOV-list GUI.
  void GetDefaultProperties(BaseContainer& data) override {
    constexpr Int32 kDescAnimate = 10;
    data.SetInt32(kDescAnimate, 0);
    data.SetInt32(DESC_CUSTOMGUI, kOstrelAovListGuiId);
  }
};
