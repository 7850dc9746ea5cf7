// The multi-line text GUI (1050985): a long String parameter edited in a multi-line field
// whose height and style come from the parameter's settings. Each edit reports the whole
// text.
#pragma once
#include "c4d.h"
#include "c4d_customguiplugin.h"

#include "plugin/customgui/OstrelCustomGuiData.h"
#include "plugin/util/ids/PluginSharedIds.h"

// Settings (resource properties): the height, and flags that each add a style bit.
enum : Int32 {
  MULTILINE_HEIGHT = 1011,
  MULTILINE_HIGHLIGHTLINE = 1012,
  MULTILINE_MONOSPACED = 1013,
  MULTILINE_PYTHON = 1014,
  MULTILINE_READONLY = 1015,
  MULTILINE_STATUSBAR = 1016,
  MULTILINE_SYNTAXCOLOR = 1017,
  MULTILINE_WORDWRAP = 1018,
};
// The gadget of the text field, in every single-gadget GUI of the plug-in.
inline constexpr Int32 kSingleGadget = 1100;

class iOstrelMultilineCustomGui : public iBaseCustomGui {
public:
  iOstrelMultilineCustomGui(const BaseContainer& settings, GeDialog* parent, Int32 gadgetId);

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  // A String becomes the text; any other value empties it.
  Bool SetData(const TriState<GeData>& tristate) override;
  GeData GetData() override { return GeData(text_); }

  Int32 GetStyle() const { return style_; }
  Int32 GetHeight() const { return height_; }

private:
  String text_;
  Int32 height_;
  Int32 style_;
};

class OstrelMultilineCustomGuiData : public OstrelCustomGuiDataOf<iOstrelMultilineCustomGui> {
public:
  Int32 GetId() override { return kMultilineCustomGuiId; }
  const Char* GetResourceSym() override { return "OSTREL_MULTILINE"; }
  CustomProperty* GetProperties() override;
  Int32 GetResourceDataType(const Int32*& table) override {
    static constexpr Int32 kTypes[] = {DA_STRING};
    return ResourceDataTypes(kTypes, table);
  }
};
