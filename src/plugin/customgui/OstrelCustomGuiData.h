// The common part of the plug-in's custom GUI registration classes: the host allocates a
// gadget of the GUI's class for every parameter it shows with the GUI and frees it when the
// view goes.
#pragma once
#include <cstddef>

#include "c4d.h"

// Answers the host's question for the resource data types a GUI shows (GetResourceDataType):
// the table, and its length as the count.
template <std::size_t N>
Int32 ResourceDataTypes(const Int32 (&types)[N], const Int32*& table) {
  table = types;
  return static_cast<Int32>(N);
}

template <class Gadget>
class OstrelCustomGuiDataOf : public CustomGuiData {
public:
  BaseCustomGui* Alloc(const BaseContainer& settings, GeDialog* dialog, Int32 gadgetId) override {
    return NewObjClear<Gadget>(settings, dialog, gadgetId);
  }
  void Free(BaseCustomGui* gui) override {
    auto* gadget = static_cast<Gadget*>(gui);
    if (gadget) DeleteObj(gadget);
  }
};

// An empty property table: the GUI takes no property words.
CustomProperty* NoGuiProperties();

// The colour a colour field or chooser reports under 'meva': the vector itself, or (the
// chooser of the expanded layout) a container holding it under entry 0.
Vector ColorOfAction(const BaseContainer& msg);
