// The vector-colour GUI (1035786): a value of the vertex-colour type (1035785) edited as a
// colour (a colour field, or the colour chooser in the expanded layout) or as a plain vector
// (three number fields), with a popup that switches between "color" and "vector". With the
// setting "LINEAR" the stored colour is linear and shown in the document's colour profile.
#pragma once
#include "c4d.h"
#include "c4d_customguiplugin.h"

#include "plugin/customgui/OstrelCustomGuiData.h"
#include "plugin/datatypes/OstrelVColorDataTypeClass.h"

enum : Int32 {
  VCOLOR_LINEAR = 2000,  // setting
  VCOLOR_GROUP = 1000,
  VCOLOR_MODE = 1001,
  VCOLOR_COLOR = 1002,  // the colour field or chooser; the group of the three fields in vector mode
  VCOLOR_X = 2000,
  VCOLOR_Y = 2001,
  VCOLOR_Z = 2002,
};

class iOstrelVColorCustomGui : public iBaseCustomGui {
public:
  iOstrelVColorCustomGui(const BaseContainer& settings, GeDialog* parent, Int32 gadgetId);

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  // A vertex-colour value becomes the gadget's (the layout follows its mode); any other
  // value leaves it.
  Bool SetData(const TriState<GeData>& tristate) override;
  GeData GetData() override { return GeData(kVertexColorDataTypeId, value_); }
  void LayoutModeChanged() override { Relayout(); }

  // Fills the outer group after the mode and the layout mode.
  virtual void Rebuild();
  const OstrelVColorData& GetValue() const { return value_; }

private:
  void Relayout();

  OstrelVColorData value_;
  bool linear_;
};

class OstrelVColorCustomGuiData : public OstrelCustomGuiDataOf<iOstrelVColorCustomGui> {
public:
  Int32 GetId() override { return kVColorCustomGuiId; }
  const Char* GetResourceSym() override { return "OSTREL_VCOLOR"; }
  CustomProperty* GetProperties() override { return VColorProperties(); }
  Int32 GetResourceDataType(const Int32*& table) override {
    static constexpr Int32 kTypes[] = {kVertexColorDataTypeId};
    return ResourceDataTypes(kTypes, table);
  }
};
