// The preset popups (1063953, and 1064120 for colours, which offers the expanded layout): a
// value field after the value's type (900001: colour, Int32, Float or Vector) with a popup
// button of named presets. A chosen preset becomes the value, or, when the settings name a
// preset callback (1024), is written into that parameter of the shown element as its owner
// writes it (no undo step of the gadget's), converted to that parameter's type.
#pragma once
#include "c4d.h"
#include "c4d_customguiplugin.h"

#include "plugin/customgui/OstrelCustomGuiData.h"
#include "plugin/util/ids/PluginSharedIds.h"

enum : Int32 {
  // Settings.
  PRESETPOPUP_VALUE_TYPE = 900001,
  PRESETPOPUP_NAMES = 1022,
  PRESETPOPUP_VALUES = 1023,
  PRESETPOPUP_CALLBACK = 1024,
  // Gadgets.
  PRESETPOPUP_GROUP = 1000,
  PRESETPOPUP_VECTOR_GROUP = 1001,
  PRESETPOPUP_VALUE = 1002,
  PRESETPOPUP_BUTTON = 1003,
  PRESETPOPUP_X = 1004,
  PRESETPOPUP_Y = 1005,
  PRESETPOPUP_Z = 1006,
};

class iOstrelPresetPopupCustomGui : public iBaseCustomGui {
public:
  iOstrelPresetPopupCustomGui(const BaseContainer& settings, GeDialog* parent, Int32 gadgetId, Int32 guiId);

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  // Any value is taken; it is shown as the settings' value type.
  Bool SetData(const TriState<GeData>& tristate) override;
  GeData GetData() override { return value_; }
  void LayoutModeChanged() override;

  // Fills the outer group: the value field of the type and the popup button.
  virtual void Rebuild();

private:
  // The preset with the entry id: the value, or the callback parameter of the element.
  void ChoosePreset(Int32 entry);
  void ApplyToCallbackParameter(const GeData& preset);

  BaseContainer settings_;
  GeData value_;
};

template <Int32 kGuiId>
class OstrelPresetPopupCustomGuiDataOf : public CustomGuiData {
public:
  Int32 GetId() override { return kGuiId; }
  BaseCustomGui* Alloc(const BaseContainer& settings, GeDialog* dialog, Int32 gadgetId) override {
    return NewObjClear<iOstrelPresetPopupCustomGui>(settings, dialog, gadgetId, kGuiId);
  }
  void Free(BaseCustomGui* gui) override {
    auto* gadget = static_cast<iOstrelPresetPopupCustomGui*>(gui);
    if (gadget) DeleteObj(gadget);
  }
  CustomProperty* GetProperties() override { return NoGuiProperties(); }
  Int32 GetResourceDataType(const Int32*& table) override {
    static constexpr Int32 kTypes[] = {DA_LONG};
    return ResourceDataTypes(kTypes, table);
  }
};

class OstrelPresetPopupCustomGuiData : public OstrelPresetPopupCustomGuiDataOf<kPresetPopupCustomGuiId> {
public:
  const Char* GetResourceSym() override { return "OSTREL_PRESET_POPUP"; }
};

class OstrelColorPresetPopupCustomGuiData : public OstrelPresetPopupCustomGuiDataOf<kColorPresetPopupCustomGuiId> {
public:
  const Char* GetResourceSym() override { return "OSTREL_COLOR_PRESET_POPUP"; }
};
