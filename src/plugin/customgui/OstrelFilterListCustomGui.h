// The filter-list GUI (1040393): a parameter that names a pixel filter by its entry name
// (a String) shows it as a choice of the renderer's filters: a combo box of the filters by
// display name. A choice reaches the dialog as the entry name.
#pragma once
#include "plugin/customgui/OstrelCustomGuiData.h"
#include "plugin/customgui/OstrelMultilineCustomGui.h"
#include "plugin/parameters/OstrelFilterDataTypeClass.h"

// The id of the "<none>" entry (the hash of that text).
inline constexpr Int32 kNoFilterId = 1680223953;
// Setting: list "<none>" first.
inline constexpr Int32 FILTERLIST_SHOW_NONE = 2000;

class iOstrelFilterListCustomGui : public iBaseCustomGui {
public:
  iOstrelFilterListCustomGui(const BaseContainer& settings, GeDialog* parent, Int32 gadgetId);

  // The combo box (kSingleGadget) with the entries below.
  Bool CreateLayout() override;
  Bool InitValues() override;
  // A chosen filter becomes the value and reaches the dialog once, as its entry name ("" for
  // "<none>" or a filter the renderer does not have).
  Bool Command(Int32 id, const BaseContainer& msg) override;
  // A String is the entry name (empty: "<none>"), an Int32 the filter id; any other value
  // changes nothing.
  Bool SetData(const TriState<GeData>& tristate) override;
  // The id of the filter shown.
  GeData GetData() override { return GeData(filterId_); }

  // The entries offered: "<none>" and a blank row when shown, then the filters by display
  // name.
  BaseContainer BuildEntries() const;
  Int32 GetFilterId() const { return filterId_; }

private:
  Int32 filterId_ = kGaussianFilterId;
  bool showNone_;
};

class OstrelFilterListCustomGuiData : public OstrelCustomGuiDataOf<iOstrelFilterListCustomGui> {
public:
  Int32 GetId() override { return kFilterListCustomGuiId; }
  const Char* GetResourceSym() override { return "OSTREL_FILTERLIST"; }
  CustomProperty* GetProperties() override;
  Int32 GetResourceDataType(const Int32*& table) override {
    static constexpr Int32 kTypes[] = {DA_STRING};
    return ResourceDataTypes(kTypes, table);
  }
};
