// The combo with arrows (1057396): an Int32 parameter that chooses one entry of its list,
// shown as a combo box with all entries and two arrow buttons that step to the previous or
// next entry (no wrap-around). The list comes from the parameter's cycle entries (setting 14)
// and later from the host ('pops').
#pragma once
#include "c4d.h"
#include "c4d_customguiplugin.h"

#include "plugin/customgui/OstrelCustomGuiData.h"

inline constexpr Int32 kComboArrowsCustomGuiId = 1057396;
enum : Int32 { COMBOARROWS_GROUP = 1000, COMBOARROWS_COMBO = 1100, COMBOARROWS_BACK = 1101, COMBOARROWS_NEXT = 1102 };

class iOstrelComboArrowsCustomGui : public iCustomGui {
public:
  iOstrelComboArrowsCustomGui(const BaseContainer& settings, GeDialog* parent, Int32 gadgetId);

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  // 'pops' hands in new entries, 'vint' sets the value silently, 'gVAL' answers it.
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;
  // An Int32 becomes the value; any other type leaves it.
  Bool SetData(const TriState<GeData>& tristate) override;
  GeData GetData() override { return GeData(value_); }

private:
  void FillCombo();
  // One step back (-1) or forward (+1) from the entry of the value; nothing at either end.
  void Step(Int32 direction);

  Int32 value_ = 0;
  BaseContainer entries_;
};

class OstrelComboArrowsCustomGuiData : public OstrelCustomGuiDataOf<iOstrelComboArrowsCustomGui> {
public:
  Int32 GetId() override { return kComboArrowsCustomGuiId; }
  const Char* GetResourceSym() override { return "OSTREL_COMBOARROWS"; }
  CustomProperty* GetProperties() override { return NoGuiProperties(); }
  Int32 GetResourceDataType(const Int32*& table) override {
    static constexpr Int32 kTypes[] = {DA_LONG};
    return ResourceDataTypes(kTypes, table);
  }
};
