/*
 * Edits one value either as a single number or as one number for each of four channels, and
 * reports edits to the parent dialog. The value held by the gadget is the only state: the layout
 * is built from its mode and the fields are filled from its numbers, so the value has to change
 * before the rows are rebuilt. Edits arrive in Command, change the value, refresh the fields and
 * go on to the host as an action that carries the whole value. Values from the host arrive in
 * SetData, which rebuilds the rows only when the mode differs.
 */
#include "plugin/customgui/OstrelFloatPerChannelCustomGui.h"

#include <limits>

namespace {

// Settings of the number fields.
enum : Int32 { kMin = 5, kMax = 6, kStep = 9, kUnit = 12, kMinSlider = 27, kMaxSlider = 28 };
constexpr Float kUnbounded = 1e18;

}  // namespace

iOstrelFloatPerChannelCustomGui::iOstrelFloatPerChannelCustomGui(const BaseContainer& settings, GeDialog* parent,
                                                                 Int32 gadgetId)
    : iBaseCustomGui(settings, parent, gadgetId, kFloatPerChannelCustomGuiId), settings_(settings) {}

Bool iOstrelFloatPerChannelCustomGui::CreateLayout() {
  GroupBegin(FLOATPERCHANNEL_GROUP, BFH_SCALEFIT | BFV_FIT, 2, 1, String(), 0);
  LayoutRows();
  GroupEnd();
  return true;
}

// Needs the outer group to be open: CreateLayout calls it between GroupBegin and GroupEnd,
// Relayout right after the flush. A mode that is neither uniform nor separate gives no rows, but
// the popup is still added, so the user can switch.
void iOstrelFloatPerChannelCustomGui::LayoutRows() {
  GroupSpace(4, 0);
  const Float min = settings_.GetFloat(kMin, -kUnbounded), max = settings_.GetFloat(kMax, kUnbounded);
  const Float minSlider = settings_.GetFloat(kMinSlider, -kUnbounded);
  const Float maxSlider = settings_.GetFloat(kMaxSlider, kUnbounded);
  // A slider needs a limit on both sides, and on each side either the hard or the slider limit
  // will do. With a minimum of 0 and no upper limit the field is a plain number; adding a slider
  // maximum of 10 turns it into a slider.
  const bool plain = (min == -kUnbounded && minSlider == -kUnbounded) || (max == kUnbounded && maxSlider == kUnbounded);
  auto addField = [this, plain](Int32 id) {
    if (plain)
      AddEditNumberArrows(id, BFH_LEFT, 70, 0);
    else
      AddEditSlider(id, BFH_SCALEFIT | BFV_SCALEFIT, 0, 0);
  };
  GroupBegin(FLOATPERCHANNEL_ROWS, BFH_SCALEFIT | BFV_FIT, 2, 1, String(), 0);
  if (value_.mode == kFloatPerChannelUniform) {
    AddStaticText(FLOATPERCHANNEL_VALUE + 1, BFH_LEFT, 0, 0, String(), 0);
    addField(FLOATPERCHANNEL_VALUE);
  } else if (value_.mode == kFloatPerChannelSeparate) {
    struct Row {
      Int32 field;
      const char* label;
    };
    const Row rows[] = {{FLOATPERCHANNEL_RED, "R"}, {FLOATPERCHANNEL_GREEN, "G"}, {FLOATPERCHANNEL_BLUE, "B"},
                        {FLOATPERCHANNEL_ALPHA, "A"}};
    const bool showAlpha = settings_.GetBool(FLOATPERCHANNEL_SHOW_ALPHA);
    for (const Row& row : rows) {
      if (row.field == FLOATPERCHANNEL_ALPHA && !showAlpha) continue;
      // Field ids are two apart to leave room for the labels: red is 1103, its label 1104, and
      // green follows at 1105.
      AddStaticText(row.field + 1, BFH_LEFT, 20, 0, String(row.label), 0);
      addField(row.field);
    }
  }
  GroupEnd();
  AddPopupButton(FLOATPERCHANNEL_MODE, BFH_RIGHT | BFV_TOP, 50, 10);
  AddChild(FLOATPERCHANNEL_MODE, kFloatPerChannelUniform, String("single"));
  AddChild(FLOATPERCHANNEL_MODE, kFloatPerChannelSeparate, String("per channel"));
}

// Flush, refill and LayoutChanged have to keep this order. New gadgets start without numbers,
// hence InitValues at the end.
void iOstrelFloatPerChannelCustomGui::Relayout() {
  // Before the layout exists there is nothing to rebuild: CreateLayout follows the value.
  if (LayoutFlushGroup(FLOATPERCHANNEL_GROUP)) {
    LayoutRows();
    LayoutChanged(FLOATPERCHANNEL_GROUP);
  }
  InitValues();
}

Bool iOstrelFloatPerChannelCustomGui::InitValues() {
  SetInt32(FLOATPERCHANNEL_MODE, value_.mode, std::numeric_limits<Int32>::min(), std::numeric_limits<Int32>::max(), 1);
  const Float largest = std::numeric_limits<Float>::max();
  const Float min = settings_.GetFloat(kMin, -kUnbounded), max = settings_.GetFloat(kMax, largest);
  const Float minSlider = settings_.GetFloat(kMinSlider, -kUnbounded), maxSlider = settings_.GetFloat(kMaxSlider, largest);
  const Float step = settings_.GetFloat(kStep, 0.01);
  const Int32 unit = settings_.GetInt32(kUnit, FORMAT_REAL);
  // The order has to match the field ids, which rise in steps of two from 1101: index 0 is the
  // single number, index 3 is blue at 1101 + 6 = 1107. All five are written whatever the mode.
  const Float numbers[] = {value_.value, value_.r, value_.g, value_.b, value_.a};
  for (Int32 i = 0; i < 5; ++i)
    SetFloat(FLOATPERCHANNEL_VALUE + 2 * i, numbers[i], minSlider, maxSlider, step, unit, min, max);
  return true;
}

Bool iOstrelFloatPerChannelCustomGui::Command(Int32 id, const BaseContainer& msg) {
  const Float number = msg.GetFloat(BFM_ACTION_VALUE);
  switch (id) {
    case FLOATPERCHANNEL_MODE:
      value_.mode = msg.GetInt32(BFM_ACTION_VALUE);
      // Going to one number keeps red and overwrites the rest: 0.2, 0.5, 0.7 and 1 all become 0.2.
      // Going back to separate channels changes no number, so the earlier ones do not return.
      if (value_.mode == kFloatPerChannelUniform) value_.value = value_.g = value_.b = value_.a = value_.r;
      Relayout();
      break;
    // The single number is written through to the channels, so they are already equal when the
    // mode changes to separate.
    case FLOATPERCHANNEL_VALUE: value_.value = value_.r = value_.g = value_.b = value_.a = number; break;
    case FLOATPERCHANNEL_RED: value_.r = number; break;
    case FLOATPERCHANNEL_GREEN: value_.g = number; break;
    case FLOATPERCHANNEL_BLUE: value_.b = number; break;
    case FLOATPERCHANNEL_ALPHA: value_.a = number; break;
    default: break;
  }
  InitValues();
  // The host gets the command message itself, made the gadget's action.
  BaseContainer action = msg;
  action.SetInt32(BFM_ACTION_ID, GetId());
  // Has to follow the switch above, because GetData packs the value as it is now. The entry then
  // holds the complete value instead of the one number or mode the field sent.
  action.SetData(BFM_ACTION_VALUE, GetData());
  SendParentMessage(action);
  return iBaseCustomGui::Command(id, msg);
}

Bool iOstrelFloatPerChannelCustomGui::SetData(const TriState<GeData>& tristate) {
  const auto* value =
      tristate.GetValue().GetCustomDataType<OstrelFloatPerChannelData>(kOstrelFloatPerChannelDataType);
  if (!value) {
    InitValues();
    return true;
  }
  // The host may lay the gadget out before it hands in the value: the single row left for a
  // per-channel value would write its number over every channel at the next edit.
  const bool relayout = value->mode != value_.mode;
  value_ = *value;
  if (relayout)
    Relayout();
  else
    InitValues();
  return true;
}
