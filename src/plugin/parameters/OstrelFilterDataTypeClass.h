// The data type of pixel-filter values (1032552). A value's sub-parameters are its filter
// type (1000) and the parameters of the filters chosen so far.
#pragma once
#include "plugin/datatypes/OstrelDataTypeClass.h"
#include "plugin/parameters/OstrelFilterData.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/ids/HostElementIds.h"

// The filter-type sub-parameter of a pixel-filter value.
inline constexpr Int32 kFilterTypeParameter = 1000;
// A filter without a description resource of its own takes its parameters into the group
// kDescriptionRootId of the type's description.
// Setting of the parameter holding the value: hide the filter-type choice.
inline constexpr Int32 FILTER_HIDE_TYPES = 2001;

class OstrelFilterDataTypeClass : public OstrelValueDataTypeClass<OstrelFilterData, kOstrelFilterDataType> {
public:
  const Char* GetResourceSym() override { return "OSTREL_FILTER"; }
  CustomProperty* GetProperties() override;
  void GetDefaultProperties(BaseContainer& settings) override { settings.SetInt32(10, 1); }
  Int32 GetConversionsFrom(const Int32*& table) override;

  // The type's own description (the filter-type choice, listing the visible filters, hidden
  // by the parent's FILTER_HIDE_TYPES), then the parameters of the chosen filter: its own
  // description's layout, or its parameters in kFilterParametersGroup. False when the type's
  // description cannot be loaded.
  Bool GetDescription(const CustomDataType* data, Description& description, DESCFLAGS_DESC& flags,
                      const DescID& parentId, DescID* singleId) override;

  // 1000 reads the filter type; any other id the filter parameter under its first level.
  Bool GetDParameter(const CustomDataType* data, const DescID& id, GeData& value, DESCFLAGS_GET& flags) override;
  // 1000 switches the filter (its defaults filled once); any other id stores a filter
  // parameter under its first level.
  Bool SetDParameter(CustomDataType* data, const DescID& id, const GeData& value, DESCFLAGS_SET& flags) override;

protected:
  // By type, then by the parameters: two values that would export differently never
  // compare equal, so a changed parameter is seen as a change.
  Int32 CompareValues(const OstrelFilterData& a, const OstrelFilterData& b) override;
  // Type, then the parameters; values of level 0 stored nothing.
  Bool Write(const OstrelFilterData& value, HyperFile& file) override;
  Bool Read(OstrelFilterData& value, HyperFile& file, Int32 level) override;
};
