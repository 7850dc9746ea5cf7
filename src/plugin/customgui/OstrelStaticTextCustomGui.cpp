/*
 * Shows a string as a label: the value the host sets is kept in text_ and written to the one text
 * gadget, and a command from that gadget reads the text back and reports it to the parent dialog.
 */
#include "plugin/customgui/OstrelStaticTextCustomGui.h"

iOstrelStaticTextCustomGui::iOstrelStaticTextCustomGui(const BaseContainer& settings, GeDialog* parent,
                                                       Int32 gadgetId)
    : iBaseCustomGui(settings, parent, gadgetId, kStaticTextCustomGuiId),
      width_(settings.GetInt32(STATICTEXT_WIDTH, 100)) {}

Bool iOstrelStaticTextCustomGui::CreateLayout() {
  GroupBegin(kStaticTextGroup, BFH_SCALEFIT | BFV_FIT, 1, 1, String(), 0);
  GroupBorderSpace(4, 0, 4, 0);
  AddStaticText(kSingleGadget, BFH_SCALEFIT | BFV_SCALEFIT, width_, 0, String(), 0);
  GroupEnd();
  return true;
}

Bool iOstrelStaticTextCustomGui::InitValues() {
  // The label is laid out empty, so the kept text is put in here.
  SetString(kSingleGadget, text_);
  return true;
}

Bool iOstrelStaticTextCustomGui::Command(Int32 id, const BaseContainer& msg) {
  if (id == kSingleGadget) {
    GetString(kSingleGadget, text_);
    // The action carries the id of the whole GUI, not that of the inner label.
    SendParentMessage(CustomGuiAction(GetId(), GeData(text_)));
  }
  return iBaseCustomGui::Command(id, msg);
}

Bool iOstrelStaticTextCustomGui::SetData(const TriState<GeData>& tristate) {
  const GeData& value = tristate.GetValue();
  text_ = value.GetType() == DA_STRING ? value.GetString() : String();
  SetString(kSingleGadget, text_);
  return true;
}

CustomProperty* OstrelStaticTextCustomGuiData::GetProperties() {
  // Static because the caller receives a pointer to the table.
  static CustomProperty properties[] = {
      {CUSTOMTYPE_LONG, STATICTEXT_WIDTH, "WIDTH"},
      {CUSTOMTYPE_END, 0, nullptr},
  };
  return properties;
}
