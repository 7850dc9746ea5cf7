// The data type of vertex-colour values (1035785): a colour or a plain vector.
#pragma once
#include "plugin/datatypes/OstrelDataTypeClass.h"
#include "plugin/datatypes/OstrelVColorData.h"
#include "plugin/util/ids/PluginSharedIds.h"

class OstrelVColorDataTypeClass : public OstrelValueDataTypeClass<OstrelVColorData, kVertexColorDataTypeId> {
public:
  const Char* GetResourceSym() override { return "OSTREL_VCOLOR"; }
  CustomProperty* GetProperties() override;
  void GetDefaultProperties(BaseContainer& settings) override { SetDefaultGuiProperties(settings, 1, kVColorCustomGuiId); }

protected:
  // By mode, then x, y and z.
  Int32 CompareValues(const OstrelVColorData& a, const OstrelVColorData& b) override;
  // Mode, then the vector; the same at every level.
  Bool Write(const OstrelVColorData& value, HyperFile& file) override;
  Bool Read(OstrelVColorData& value, HyperFile& file, Int32 level) override;
};

// The property words of the vertex-colour type and GUI: "LINEAR".
CustomProperty* VColorProperties();
