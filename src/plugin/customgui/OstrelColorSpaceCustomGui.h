// The renderer colour-space chooser (custom GUI 1038998): shows the chosen colour space and,
// when clicked, offers the spaces of the current colour manager in a popup menu, grouped by
// family, after the keyword entries that its settings do not hide. Its value towards the
// host is the chosen name; its own key is the chosen entry's id.
#pragma once
#include <string>

#include "c4d.h"

#include "plugin/customgui/OstrelCustomGuiData.h"

class OstrelColorManager;

inline constexpr Int32 kColorSpaceCustomGuiId = 1038998;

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

class iOstrelColorSpaceCustomGui : public BaseCustomGui {
 public:
  iOstrelColorSpaceCustomGui(const BaseContainer& settings, GeDialog* dialog, Int32 gadgetId);

  // A String sets the name (and its id); an Int32 sets the id (and its name); any other
  // value changes nothing.
  Bool SetData(const GeData& data) override;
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
    table = kTypes;
    return 1;
  }
};

// Registers the chooser with the host (once).
void RegisterOstrelColorSpaceCustomGui();
