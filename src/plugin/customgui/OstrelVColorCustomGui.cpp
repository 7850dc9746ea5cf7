/*
 * Edits a vertex-colour value in one of two layouts picked by its mode: a colour gadget for mode
 * 1, three number fields otherwise. The gadgets mirror value_: SetData and Command change it,
 * InitValues writes it out to them, and Command then reports it to the parent. A change of mode or
 * of layout mode empties the outer group and fills it again through Rebuild. With the linear
 * setting the colour is converted for display and back on a pick, while the number fields show the
 * stored components unconverted.
 */
#include "plugin/customgui/OstrelVColorCustomGui.h"

#include <limits>

#include "plugin/util/colour/ColorProfiles.h"

namespace {

constexpr Int32 kColorMode = 1;

}  // namespace

iOstrelVColorCustomGui::iOstrelVColorCustomGui(const BaseContainer& settings, GeDialog* parent, Int32 gadgetId)
    : iBaseCustomGui(settings, parent, gadgetId, kVColorCustomGuiId), linear_(settings.GetBool(VCOLOR_LINEAR)) {}

Bool iOstrelVColorCustomGui::CreateLayout() {
  GroupBegin(VCOLOR_GROUP, BFH_SCALEFIT | BFV_FIT, 2, 1, String(), 0);
  Rebuild();
  GroupEnd();
  return true;
}

// Expects the outer group to be open, either from GroupBegin in CreateLayout or from the flush in
// Relayout.
void iOstrelVColorCustomGui::Rebuild() {
  GroupSpace(4, 0);
  if (value_.mode == kColorMode) {
    if (GetLayoutMode() == LAYOUTMODE_MAXIMIZED)
      AddColorChooser(VCOLOR_COLOR, BFH_SCALEFIT | BFV_SCALEFIT, 100, 10, 1, BaseContainer());
    else
      AddColorField(VCOLOR_COLOR, BFH_LEFT, 50, 12, 1);
  } else {
    GroupBegin(VCOLOR_COLOR, BFH_SCALEFIT | BFV_FIT, 3, 1, String(), 0);
    for (Int32 field : {VCOLOR_X, VCOLOR_Y, VCOLOR_Z}) AddEditNumberArrows(field, BFH_SCALEFIT | BFV_SCALEFIT, 70, 0);
    GroupEnd();
  }
  AddPopupButton(VCOLOR_MODE, BFH_RIGHT | BFV_TOP, 50, 10);
  AddChild(VCOLOR_MODE, 1, String("color"));
  AddChild(VCOLOR_MODE, 2, String("vector"));
}

void iOstrelVColorCustomGui::Relayout() {
  // Before the layout exists there is nothing to rebuild: CreateLayout follows the value.
  if (LayoutFlushGroup(VCOLOR_GROUP)) {
    Rebuild();
    LayoutChanged(VCOLOR_GROUP);
  }
  // Gadgets that were just rebuilt hold no values yet, so they are filled after the layout is
  // complete.
  InitValues();
}

Bool iOstrelVColorCustomGui::InitValues() {
  SetInt32(VCOLOR_MODE, value_.mode, std::numeric_limits<Int32>::min(), std::numeric_limits<Int32>::max(), 1);
  const Vector shown = linear_ ? ConvertColorToDocumentProfile(value_.color, true, GetActiveDocument()) : value_.color;
  SetColorField(VCOLOR_COLOR, shown, 1.0, 1.0, 9);
  const Float components[] = {value_.color.x, value_.color.y, value_.color.z};
  const Int32 fields[] = {VCOLOR_X, VCOLOR_Y, VCOLOR_Z};
  for (int i = 0; i < 3; ++i)
    SetFloat(fields[i], components[i], -1e18, std::numeric_limits<Float>::max(), 0.01, FORMAT_REAL, 0.0, 0.0);
  return true;
}

Bool iOstrelVColorCustomGui::Command(Int32 id, const BaseContainer& msg) {
  switch (id) {
    case VCOLOR_MODE:
      // The mode must be stored before Relayout, because Rebuild chooses the gadgets from it:
      // picking 2 gives the three number fields.
      value_.mode = msg.GetInt32(BFM_ACTION_VALUE);
      Relayout();
      break;
    case VCOLOR_COLOR: {
      const Vector picked = ColorOfAction(msg);
      // Undoes the conversion InitValues applies for display; without it each edit would store a
      // profile colour as if it were linear.
      value_.color = linear_ ? ConvertColorFromDocumentProfile(picked, GetActiveDocument()) : picked;
      break;
    }
    case VCOLOR_X: value_.color.x = msg.GetFloat(BFM_ACTION_VALUE); break;
    case VCOLOR_Y: value_.color.y = msg.GetFloat(BFM_ACTION_VALUE); break;
    case VCOLOR_Z: value_.color.z = msg.GetFloat(BFM_ACTION_VALUE); break;
    default: return iBaseCustomGui::Command(id, msg);
  }
  InitValues();
  SendParentMessage(CustomGuiAction(GetId(), GetData()));
  return iBaseCustomGui::Command(id, msg);
}

Bool iOstrelVColorCustomGui::SetData(const TriState<GeData>& tristate) {
  const auto* value = tristate.GetValue().GetCustomDataType<OstrelVColorData>(kVertexColorDataTypeId);
  if (value) {
    // The host may lay the gadget out before it hands in the value: a colour chooser left for a
    // vector value would pass the vector through the colour profile at the next edit.
    const bool relayout = value->mode != value_.mode;
    // The modes are compared before this copy, which overwrites the old one, and Rebuild needs the
    // new one.
    value_ = *value;
    if (relayout) {
      Relayout();
      return true;
    }
  }
  InitValues();
  return true;
}
