/*
 * Shows an Int32 value as the single child of a combo box and lets the user change it through a
 * popup menu. A click reaches Message, which runs ShowPopup; the chosen id then goes either to the
 * owner's choice callback or through Choose into Command, which stores and reports it. Whenever
 * the value or the list changes, RebuildChild must renew the child before InitValues selects it.
 */
#include "plugin/customgui/OstrelComboPopupCustomGui.h"

#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/host/ContainerSearch.h"

iOstrelComboPopupCustomGui::iOstrelComboPopupCustomGui(const BaseContainer& settings, GeDialog* dialog,
                                                       Int32 gadgetId)
    : iCustomGui(settings, dialog, gadgetId, kComboPopupCustomGuiId) {}

Bool iOstrelComboPopupCustomGui::CreateLayout() {
  AddComboBox(COMBOPOPUP_COMBO, BFH_SCALEFIT | BFV_SCALEFIT, 0, 0);
  RebuildChild();
  return true;
}

Bool iOstrelComboPopupCustomGui::InitValues() {
  SetInt32(COMBOPOPUP_COMBO, value_);
  return true;
}

Bool iOstrelComboPopupCustomGui::Command(Int32 id, const BaseContainer& msg) {
  if (id == COMBOPOPUP_COMBO) {
    value_ = msg.GetInt32(BFM_ACTION_VALUE);
    RebuildChild();
    InitValues();
    SendParentMessage(CustomGuiAction(GetId(), GeData(value_)));
  }
  return iCustomGui::Command(id, msg);
}

// Does not touch the box: a new fill callback is first used at the next click, or at the next
// rebuild while the list is empty.
void iOstrelComboPopupCustomGui::SetCallbacks(void* userData, ComboPopupFillCallback fill,
                                              ComboPopupChoiceCallback choice) {
  userData_ = userData;
  fill_ = fill;
  choice_ = choice;
}

void iOstrelComboPopupCustomGui::RebuildChild() {
  // An index id of -1 at position 0 means the list is empty; a list that is already there is kept,
  // so a rebuild does not call the owner each time.
  if (fill_ && entries_.GetIndexId(0) == -1) {
    BaseContainer filled;
    if (BaseContainer* answer = fill_(&filled, userData_)) entries_ = *answer;
  }
  String label = FindStringInContainer(entries_, value_);
  // Only the label falls back, not the id: with entries 3 "A" and 7 "B", value 7 shows "B", while
  // value 8 shows "A" but stays 8.
  if (label.IsEmpty()) label = FirstNonEmptyString(entries_);
  shownId_ = value_;
  shownLabel_ = label;
  // The combo box holds exactly one child: the current value.
  if (FreeChildren(COMBOPOPUP_COMBO)) {
    AddChild(COMBOPOPUP_COMBO, shownId_, shownLabel_);
    LayoutChanged(COMBOPOPUP_COMBO);
  }
}

Bool iOstrelComboPopupCustomGui::SetData(const TriState<GeData>& tristate) {
  if (tristate.GetValue().GetType() == DA_LONG) {
    value_ = tristate.GetValue().GetInt32();
    RebuildChild();
  }
  InitValues();
  return true;
}

// Builds the message a combo box pick would send, so that Command remains the one place that
// stores and reports a choice.
void iOstrelComboPopupCustomGui::Choose(Int32 id) {
  BaseContainer choice(BFM_ACTION);
  choice.SetInt32(BFM_ACTION_ID, COMBOPOPUP_COMBO);
  choice.SetInt32(BFM_ACTION_VALUE, id);
  Command(COMBOPOPUP_COMBO, choice);
}

void iOstrelComboPopupCustomGui::ShowPopup() {
  if (fill_) {
    // Refilled on every click: the owner's list may have changed since the last one.
    BaseContainer filled;
    BaseContainer* answer = fill_(&filled, userData_);
    // A null answer empties the list here, whereas RebuildChild keeps the old one.
    entries_ = answer ? *answer : BaseContainer();
  }
  const Int32 chosen = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, entries_, POPUP_EXECUTECOMMANDS);
  // Zero means the menu was closed without a choice, so only entries with positive ids can take
  // effect.
  if (chosen <= 0) return;
  if (choice_) {
    choice_(chosen, userData_);  // the owner handles the choice; the value stays
    return;
  }
  Choose(chosen);
}

Int32 iOstrelComboPopupCustomGui::Message(const BaseContainer& msg, BaseContainer& result) {
  switch (msg.GetId()) {
    case BFM_GETVALUE: return value_;
    case BFM_INTERACTSTART:
      ShowPopup();
      return 1;  // consumed: the host's own drop-down never opens
    case BFM_SETCHILDREN:
      if (const BaseContainer* entries = msg.GetContainerInstance(BFM_SETCHILDREN_ENTRIES))
        entries_ = *entries;
      else
        entries_ = BaseContainer();
      // The value survives a new list; only its label is looked up again.
      RebuildChild();
      return iCustomGui::Message(msg, result);
    case BFM_SETVALUE:
      value_ = msg.GetInt32(BFM_SETVALUE_VALUE);
      RebuildChild();
      InitValues();
      return 1;
    default: return iCustomGui::Message(msg, result);
  }
}

