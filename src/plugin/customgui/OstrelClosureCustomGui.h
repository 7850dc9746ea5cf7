// The closure GUI (1038807): a closure parameter is connected, never edited, so its gadget
// only says that it holds no value of its own and never reports a change.
#pragma once
#include "plugin/customgui/OstrelCustomGuiData.h"
#include "plugin/customgui/OstrelMultilineCustomGui.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/PluginSharedIds.h"

class iOstrelClosureCustomGui : public iBaseCustomGui {
public:
  iOstrelClosureCustomGui(const BaseContainer& settings, GeDialog* parent, Int32 gadgetId)
      : iBaseCustomGui(settings, parent, gadgetId, kClosureCustomGuiId) {}
  // One label, filling the row.
  Bool CreateLayout() override {
    AddStaticText(kSingleGadget, BFH_SCALEFIT | BFV_SCALEFIT, 50, 10, GetText(), 0);
    return true;
  }
  Bool InitValues() override { return true; }
  // Taken and ignored: nothing shown changes.
  Bool SetData(const TriState<GeData>&) override { return true; }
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
    return ResourceDataTypes(kTypes, table);
  }
};
