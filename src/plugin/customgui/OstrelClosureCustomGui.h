// The closure GUI (1038807): a closure parameter is connected, never edited, so its gadget
// only says that it holds no value of its own.
#pragma once
#include "plugin/customgui/OstrelCustomGuiData.h"
#include "plugin/util/values/PluginIds.h"

inline constexpr Int32 kClosureCustomGuiId = 1038807;

class iOstrelClosureCustomGui : public BaseCustomGui {
public:
  iOstrelClosureCustomGui(const BaseContainer& settings, GeDialog* dialog, Int32 gadgetId)
      : BaseCustomGui(settings, dialog, gadgetId) {}
  // Taken and ignored: nothing shown changes.
  Bool SetData(const GeData&) override { return true; }
  GeData GetData() override { return GeData(); }
  // The text the gadget shows.
  static String GetText() { return String(" <empty> "); }
};

class OstrelClosureCustomGuiData : public OstrelCustomGuiDataOf<iOstrelClosureCustomGui> {
public:
  Int32 GetId() override { return kClosureCustomGuiId; }
  const Char* GetResourceSym() override { return "OSTREL_CLOSURE"; }
  Int32 GetResourceDataType(const Int32*& table) override {
    static constexpr Int32 kTypes[] = {kClosureDataTypeId};
    table = kTypes;
    return 1;
  }
};
