// The static text GUI (kStaticTextCustomGuiId): a String parameter shown as a label of a given minimum
// width, padded by 4 on the left and right.
#pragma once
#include "plugin/customgui/OstrelMultilineCustomGui.h"
#include "plugin/util/ids/PluginSharedIds.h"

// Setting (resource property "WIDTH"): the label's minimum width, 100 when missing.
inline constexpr Int32 STATICTEXT_WIDTH = 1021;
inline constexpr Int32 kStaticTextGroup = 1000;

class iOstrelStaticTextCustomGui : public iBaseCustomGui {
public:
  iOstrelStaticTextCustomGui(const BaseContainer& settings, GeDialog* parent, Int32 gadgetId);

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  // A String becomes the text; any other value empties it.
  Bool SetData(const TriState<GeData>& tristate) override;
  GeData GetData() override { return GeData(text_); }

private:
  String text_;
  Int32 width_;
};

class OstrelStaticTextCustomGuiData : public OstrelCustomGuiDataOf<iOstrelStaticTextCustomGui> {
public:
  Int32 GetId() override { return kStaticTextCustomGuiId; }
  const Char* GetResourceSym() override { return "OSTREL_STATICTEXT"; }
  CustomProperty* GetProperties() override;
  Int32 GetResourceDataType(const Int32*& table) override {
    static constexpr Int32 kTypes[] = {DA_STRING};
    return ResourceDataTypes(kTypes, table);
  }
};
