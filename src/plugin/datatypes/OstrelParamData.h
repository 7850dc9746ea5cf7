// The data type of renderer parameters in descriptions: description resources declare such
// a parameter with the word "OXPARAM" (the resource data type kOstrelParamResourceType of the custom
// data type kOstrelParamDataType). The type holds no value; it only marks the parameter, which the description
// builders recognise by its resource type and treat apart. Both share one property table:
// the words a resource may attach to such a parameter and the ids they are stored under.
#pragma once
#include "c4d.h"
#include "plugin/util/ids/PluginIds.h"

// Stored by the default properties of a new parameter.
inline constexpr Int32 kOstrelParamDefaultPropertyId = 10;

class OstrelParamData : public CustomDataTypeClass {
public:
  Int32 GetId() override { return kOstrelParamDataType; }
  CustomDataType* AllocData() override { return nullptr; }
  void FreeData(CustomDataType*) override {}
  Bool CopyData(const CustomDataType*, CustomDataType*, AliasTrans*) override { return true; }
  Int32 Compare(const CustomDataType*, const CustomDataType*) override { return 0; }
  Bool WriteData(const CustomDataType*, HyperFile*) override { return true; }
  Bool ReadData(CustomDataType*, HyperFile*, Int32) override { return true; }
  const Char* GetResourceSym() override { return "OxParam"; }
  CustomProperty* GetProperties() override;
  void GetDefaultProperties(BaseContainer& data) override;
  Bool GetDescription(const CustomDataType*, Description&, DESCFLAGS_DESC&, const DescID&, DescID*) override {
    return false;
  }
  // The write counts as handled; nothing is stored.
  Bool SetDParameter(CustomDataType*, const DescID&, const GeData&, DESCFLAGS_SET& flags) override;
};

class OstrelParamResource : public ResourceDataTypeClass {
public:
  // Built for the data type and its registered class.
  OstrelParamResource(Int32 dataType, CustomDataTypeClass* dataTypeClass)
      : ResourceDataTypeClass(dataType, dataTypeClass) {}
  Int32 GetId() override { return kOstrelParamResourceType; }
  const Char* GetResourceSym() override { return "OXPARAM"; }
  CustomProperty* GetProperties() override;
};

// The shared property table, ended by a row of kind CUSTOMTYPE_END.
CustomProperty* OstrelParamProperties();

// Registers the data type and then its resource type (info kNoValueTypeInfo, disk level 1), with
// the string resources of their ids as names.
bool RegisterOstrelParamDataTypes();
