// The renderer colour-space chooser (custom GUI 1038998): shows the chosen colour space and,
// when clicked, offers the spaces of the current colour manager in a popup menu, grouped by
// family, after the keyword entries that its settings do not hide. Its value towards the
// host is the chosen name; its own key is the chosen entry's id.
#pragma once
#include <string>

#include "c4d.h"
#include "c4d_customguiplugin.h"

#include "plugin/customgui/OstrelCustomGuiData.h"
#include "plugin/util/ids/PluginSharedIds.h"

class OstrelColorManager;

// Settings of the gadget (flags, off when missing).
enum : Int32 {
  COLORSPACE_HIDE_AUTO = 2000,
  COLORSPACE_HIDE_RAW = 2002,
  COLORSPACE_HIDE_SRGB = 2003,
  COLORSPACE_HIDE_LINEAR_SRGB = 2004,
  COLORSPACE_HIDE_LINEAR = 2005,
  COLORSPACE_PREFS = 2006,
  COLORSPACE_SHOW_VIEW_DEFAULT = 2007,
};

// The special event the colour-management settings post when they change (its first
// parameter).
inline constexpr Int32 kColorConfigurationChanged = 1063;
// The gadget of the combo box.
inline constexpr Int32 COLORSPACE_COMBO = 1100;

class iOstrelColorSpaceCustomGui : public iBaseCustomGui {
 public:
  iOstrelColorSpaceCustomGui(const BaseContainer& settings, GeDialog* dialog, Int32 gadgetId);

  Bool CreateLayout() override;
  // Shows the choice as the combo box's one entry.
  Bool InitValues() override;
  // A chosen id becomes the value; the name reaches the dialog.
  Bool Command(Int32 id, const BaseContainer& msg) override;
  // A change of the colour configuration: the label is rebuilt and the name sent again.
  Bool CoreMessage(Int32 id, const BaseContainer& msg) override;
  // A String sets the name (and its id; an empty one the id of "auto"); an Int32 sets the id
  // (and its name); any other value changes nothing.
  Bool SetData(const TriState<GeData>& tristate) override;
  // The id of the choice.
  GeData GetData() override;
  // The click: shows the menu at the mouse; a chosen entry becomes the value and is
  // reported to the dialog. Answers 1 (the host's own drop-down never opens).
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;

  // The popup menu for the current colour manager.
  BaseContainer BuildMenu();
  // The label the gadget shows.
  String GetLabel();

  std::string name;
  Int32 id;  // always the choice shown

 private:
  // The preferences' manager with "PREFS"; the renderer video post's own when the shown
  // element is one; else the active document's.
  OstrelColorManager& CurrentManager();

  bool showAuto, showRaw, showSrgb, showLinearSrgb, showLinear, showViewDefault, usePreferences;
};

class OstrelColorSpaceCustomGuiData : public OstrelCustomGuiDataOf<iOstrelColorSpaceCustomGui> {
 public:
  Int32 GetId() override { return kColorSpaceCustomGuiId; }
  const Char* GetResourceSym() override { return "OSTREL_COLORSPACE"; }
  CustomProperty* GetProperties() override;
  Int32 GetResourceDataType(const Int32*& table) override {
    static constexpr Int32 kTypes[] = {DA_STRING};
    return ResourceDataTypes(kTypes, table);
  }
};

// Registers the chooser with the host (once).
void RegisterOstrelColorSpaceCustomGui();
