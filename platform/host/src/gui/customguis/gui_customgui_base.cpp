// The base of custom GUIs with a layout of their own: values, layout modes and the messages
// to the dialog that holds the gadget.
#include "c4d_baselist.h"
#include "c4d_customguiplugin.h"
#include "c4d_registry.h"

iCustomGui::iCustomGui(const BaseContainer& settings, GeDialog* parent, Int32 gadgetId, Int32 guiId)
    : BaseCustomGui(settings, parent, gadgetId), guiId_(guiId) {}

Bool iCustomGui::SetData(const TriState<GeData>&) { return false; }

// The switch is a property of the registered plug-in, read from the lowest bit of its info, not of
// this instance. An id without a registered custom GUI gives false.
Bool iCustomGui::SupportLayoutSwitch() {
  const BasePlugin* plugin = FindPlugin(guiId_, PLUGINTYPE_CUSTOMGUI);
  return plugin && (plugin->GetInfo() & 1) != 0;
}

Bool iCustomGui::SetLayoutMode(Int32 mode) {
  if (mode == layoutMode_) return true;
  // The mode is stored before the hook runs, so LayoutModeChanged already sees the new one.
  // Setting the current mode again skips the hook.
  layoutMode_ = mode;
  LayoutModeChanged();
  return true;
}

Bool iCustomGui::SendParentMessage(const BaseContainer& msg) {
  GeDialog* parent = GetDialog();
  if (!parent) return false;
  BaseContainer result;
  return parent->Message(msg, result) != 0;
}

CustomGuiElementQuery iCustomGui::QueryElementRecord() {
  CustomGuiElementQuery query;
  BaseContainer msg(CUSTOMGUI_QUERY_ELEMENTS);
  msg.SetInt32(BFM_ACTION_ID, GetId());
  msg.SetInt32(BFM_ACTION_VALUE, CUSTOMGUI_QUERY_ELEMENTS);
  // The parent writes straight into this local record through the pointer, which works because
  // Message returns before the record goes out of scope. Without a parent the record comes back as
  // constructed.
  msg.SetVoid(CUSTOMGUI_QUERY_RECORD, &query);
  SendParentMessage(msg);
  return query;
}

std::vector<BaseList2D*> iCustomGui::QueryElements(DescID* shownId) {
  const CustomGuiElementQuery query = QueryElementRecord();
  if (shownId) *shownId = query.id;
  std::vector<BaseList2D*> elements;
  // Links are read from index 0 up to the first one that gives no element, so whoever answers the
  // query must number them without gaps.
  for (Int32 i = 0;; ++i) {
    const GeData* entry = query.elements.GetDataPointer(i);
    BaseLink* link = entry ? entry->GetBaseLink() : nullptr;
    BaseList2D* element = link ? link->ForceGetLink() : nullptr;
    if (!element) break;
    elements.push_back(element);
  }
  return elements;
}

BaseContainer CustomGuiAction(Int32 gadgetId, const GeData& value) {
  BaseContainer action(BFM_ACTION);
  action.SetInt32(BFM_ACTION_ID, gadgetId);
  action.SetData(BFM_ACTION_VALUE, value);
  return action;
}
