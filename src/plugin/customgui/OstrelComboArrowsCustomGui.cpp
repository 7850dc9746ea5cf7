/*
 * Keeps one Int32 value and the list of entries it is chosen from, and mirrors both in a combo
 * box. A pick in the box and a click on an arrow both end in the combo branch of Command, which
 * stores the value, refreshes the box and reports to the parent. Values set by the host through
 * SetData or BFM_SETVALUE only refresh the box, so they cause no report back.
 */
#include "plugin/customgui/OstrelComboArrowsCustomGui.h"

#include <limits>
#include "c4d_description.h"

namespace {

}  // namespace

iOstrelComboArrowsCustomGui::iOstrelComboArrowsCustomGui(const BaseContainer& settings, GeDialog* parent,
                                                         Int32 gadgetId)
    : iCustomGui(settings, parent, gadgetId, kComboArrowsCustomGuiId) {
  if (const BaseContainer* cycle = settings.GetContainerInstance(DESC_CYCLE)) entries_ = *cycle;
}

void iOstrelComboArrowsCustomGui::FillCombo() {
  // The old children go first, otherwise a second list would be added below the first.
  FreeChildren(COMBOARROWS_COMBO);
  AddChildren(COMBOARROWS_COMBO, entries_);
  LayoutChanged(COMBOARROWS_COMBO);
}

Bool iOstrelComboArrowsCustomGui::CreateLayout() {
  GroupBegin(COMBOARROWS_GROUP, BFH_SCALEFIT | BFV_FIT, 3, 1, String(), 0);
  AddComboBox(COMBOARROWS_COMBO, BFH_SCALEFIT | BFV_SCALEFIT, 0, 0);
  AddArrowButton(COMBOARROWS_BACK, BFH_LEFT, 10, 10, ARROW_LEFT);
  AddArrowButton(COMBOARROWS_NEXT, BFH_LEFT, 10, 10, ARROW_RIGHT);
  GroupEnd();
  FillCombo();
  return true;
}

Bool iOstrelComboArrowsCustomGui::InitValues() {
  // Entry ids can be any Int32, so the limits span the whole range.
  SetInt32(COMBOARROWS_COMBO, value_, std::numeric_limits<Int32>::min(), std::numeric_limits<Int32>::max(), 1);
  return true;
}

// Moves by position in the list, not by adding to the value: with ids 5, 9, 12 and value 9, found
// is 1, so +1 gives target 2 and the value 12.
void iOstrelComboArrowsCustomGui::Step(Int32 direction) {
  Int32 count = 0, found = -1;
  // Runs to the end without a break because count is also the upper bound below; with duplicate
  // ids the last one counts.
  for (; count < entries_.GetCount(); ++count)
    if (entries_.GetIndexId(count) == value_) found = count;
  // A value that is not in the list has no neighbours, so the arrows do nothing.
  if (found < 0) return;
  const Int32 target = found + direction;
  if (target < 0 || target >= count) return;
  // Imitates the combo box's own message, so that a step is stored and reported just like a pick.
  BaseContainer choice(BFM_ACTION);
  choice.SetInt32(BFM_ACTION_VALUE, entries_.GetIndexId(target));
  Command(COMBOARROWS_COMBO, choice);
}

Bool iOstrelComboArrowsCustomGui::Command(Int32 id, const BaseContainer& msg) {
  switch (id) {
    case COMBOARROWS_COMBO:
      value_ = msg.GetInt32(BFM_ACTION_VALUE);
      InitValues();
      SendParentMessage(CustomGuiAction(GetId(), GeData(value_)));
      break;
    case COMBOARROWS_BACK: Step(-1); break;
    case COMBOARROWS_NEXT: Step(1); break;
    default: break;
  }
  return iCustomGui::Command(id, msg);
}

Int32 iOstrelComboArrowsCustomGui::Message(const BaseContainer& msg, BaseContainer& result) {
  switch (msg.GetId()) {
    case BFM_SETCHILDREN:
      if (const BaseContainer* entries = msg.GetContainerInstance(BFM_SETCHILDREN_ENTRIES))
        entries_ = *entries;
      else
        entries_ = BaseContainer();
      FillCombo();
      return iCustomGui::Message(msg, result);
    case BFM_SETVALUE:
      value_ = msg.GetInt32(BFM_SETVALUE_VALUE);
      InitValues();
      return 1;
    case BFM_GETVALUE: return value_;
    default: return iCustomGui::Message(msg, result);
  }
}

Bool iOstrelComboArrowsCustomGui::SetData(const TriState<GeData>& tristate) {
  if (tristate.GetValue().GetType() == DA_LONG) value_ = tristate.GetValue().GetInt32();
  InitValues();
  return true;
}
