// What a custom GUI gadget asks the dialog that shows it: which parameter it shows and on
// which elements. The gadget sends the dialog (GeDialog::Message) a container with id
// BFM_CUSTOMGUI_QUERY holding BFM_ACTION_ID = its gadget id, BFM_ACTION_VALUE =
// BFM_CUSTOMGUI_QUERY and, under BFM_CUSTOMGUI_QUERY_RECORD, the address of a record that the
// dialog fills: the parameter's description id and the edited elements as links under 0, 1,
// 2, ... A dialog that shows no elements leaves the record empty. Main thread only.
#pragma once
#include "c4d_basecontainer.h"
#include "c4d_baselist.h"

constexpr Int32 BFM_CUSTOMGUI_QUERY = 30;
constexpr Int32 BFM_CUSTOMGUI_QUERY_RECORD = 2;

struct CustomGuiQueryRecord {
  DescID id;
  BaseContainer elements;
};

// A gadget that also takes a number with a slider (recorded as kind "slider"); its value is
// set with GeDialog::SetFloat or SetInt32 like a number field.
class GeDialog;
class C4DGadget;
C4DGadget* AddEditSlider(GeDialog& dialog, Int32 id, Int32 flags, Int32 initw = 0, Int32 inith = 0);
