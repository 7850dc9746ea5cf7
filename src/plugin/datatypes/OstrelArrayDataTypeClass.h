// The data type of array values (1035661).
#pragma once
#include "plugin/datatypes/OstrelArrayData.h"
#include "plugin/datatypes/OstrelDataTypeClass.h"

inline constexpr Int32 kArrayCustomGuiId = 1035660;

class OstrelArrayDataTypeClass : public OstrelValueDataTypeClass<OstrelArrayData, kOstrelArrayDataType> {
public:
  const Char* GetResourceSym() override { return "OSTREL_ARRAY"; }
  CustomProperty* GetProperties() override;
  void GetDefaultProperties(BaseContainer& settings) override;
  // The type's registered description; false when it cannot be loaded.
  Bool GetDescription(const CustomDataType* data, Description& description, DESCFLAGS_DESC& flags,
                      const DescID& parentId, DescID* singleId) override;
  // An array has no sub-parameters of its own: reads and writes of them are taken and
  // change nothing.
  Bool GetDParameter(const CustomDataType*, const DescID&, GeData&, DESCFLAGS_GET& flags) override {
    flags = flags | DESCFLAGS_GET_PARAM_GET;
    return true;
  }
  Bool SetDParameter(CustomDataType*, const DescID&, const GeData&, DESCFLAGS_SET& flags) override {
    flags = flags | DESCFLAGS_SET_PARAM_SET;
    return true;
  }

protected:
  // Switch, count, element type, then element by element as the element type orders them.
  Int32 CompareValues(const OstrelArrayData& a, const OstrelArrayData& b) override;
  // Count, element type, the elements, then the switch; the element default is not stored.
  Bool Write(const OstrelArrayData& value, HyperFile& file) override;
  // Values written at level 1000159 or before carry no switch. A count that is negative or
  // above the cap fails the read; the elements are read one by one, so a count beyond the
  // data ends at the end of the data.
  Bool Read(OstrelArrayData& value, HyperFile& file, Int32 level) override;
};
