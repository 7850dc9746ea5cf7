/*
 * Edits a number, colour or vector beside a popup of presets; the settings container decides the
 * fields, their limits and the menu. Edits and SetData write value_, and InitValues carries it
 * into the fields. A preset takes one of two paths: without a callback name it becomes the
 * gadget's value and is reported to the parent, with one it is written to the parameter of that
 * name on the first queried element.
 */
#include "plugin/customgui/OstrelPresetPopupCustomGui.h"

#include <cmath>
#include <limits>

namespace {

enum : Int32 { kMin = 5, kMax = 6, kStep = 9, kUnit = 12, kMinSlider = 27, kMaxSlider = 28 };
constexpr Int32 kIntLowest = std::numeric_limits<Int32>::min();
constexpr Int32 kIntHighest = std::numeric_limits<Int32>::max();
// Means "no limit" for Float settings: a missing limit and a stored 1e18 are treated alike.
constexpr Float kUnbounded = 1e18;

// The preset value as the target parameter holds it: numbers convert (a Float rounds to the
// nearest Int32); other kinds are taken as they are. Read as an Int32 whatever its kind, a
// Float preset of 0.5 would write 0 into a Float parameter.
GeData ConvertToType(const GeData& value, Int32 type) {
  if (type == DA_LONG && value.GetType() == DA_REAL) {
    const Float rounded = std::nearbyint(value.GetFloat());
    // The negated range test also refuses NaN, which fails both comparisons. 2.6 becomes 3, while
    // 3e9 does not fit an Int32 and gives nil, which the caller takes as "write nothing".
    if (!(rounded >= kIntLowest && rounded <= kIntHighest)) return GeData();
    return GeData(static_cast<Int32>(rounded));
  }
  if (type == DA_REAL && value.GetType() == DA_LONG) return GeData(static_cast<Float>(value.GetInt32()));
  return value;
}

}  // namespace

iOstrelPresetPopupCustomGui::iOstrelPresetPopupCustomGui(const BaseContainer& settings, GeDialog* parent,
                                                         Int32 gadgetId, Int32 guiId)
    : iBaseCustomGui(settings, parent, gadgetId, guiId), settings_(settings) {}

Bool iOstrelPresetPopupCustomGui::CreateLayout() {
  GroupBegin(PRESETPOPUP_GROUP, BFH_SCALEFIT | BFV_FIT, 2, 1, String(), 0);
  GroupSpace(4, 0);
  Rebuild();
  GroupEnd();
  return true;
}

void iOstrelPresetPopupCustomGui::Rebuild() {
  const Int32 type = settings_.GetInt32(PRESETPOPUP_VALUE_TYPE);
  if (type == DTYPE_COLOR) {
    if (GetLayoutMode() == LAYOUTMODE_MAXIMIZED)
      AddColorChooser(PRESETPOPUP_VALUE, BFH_SCALEFIT | BFV_SCALEFIT, 114, 10, 1, BaseContainer());
    else
      AddColorField(PRESETPOPUP_VALUE, BFH_LEFT, 114, 12, 1);
  } else if (type == DA_LONG || type == DA_REAL) {
    // A side is open when neither its limit nor its slider limit is set, and one open side is
    // enough to rule out the slider. A minimum of 0 alone gives a number field with arrows; a
    // minimum of 0 and a maximum of 10 give a slider.
    bool lowerOpen, upperOpen;
    if (type == DA_LONG) {
      lowerOpen = settings_.GetInt32(kMinSlider, kIntLowest) == kIntLowest && settings_.GetInt32(kMin, kIntLowest) == kIntLowest;
      upperOpen = settings_.GetInt32(kMax, kIntHighest) == kIntHighest && settings_.GetInt32(kMaxSlider, kIntHighest) == kIntHighest;
    } else {
      lowerOpen = settings_.GetFloat(kMinSlider, -kUnbounded) == -kUnbounded && settings_.GetFloat(kMin, -kUnbounded) == -kUnbounded;
      upperOpen = settings_.GetFloat(kMax, kUnbounded) == kUnbounded && settings_.GetFloat(kMaxSlider, kUnbounded) == kUnbounded;
    }
    if (lowerOpen || upperOpen)
      AddEditNumberArrows(PRESETPOPUP_VALUE, BFH_SCALEFIT | BFV_SCALEFIT, 80, 0);
    else
      AddEditSlider(PRESETPOPUP_VALUE, BFH_SCALEFIT | BFV_SCALEFIT, 80, 0);
  } else if (type == DA_VECTOR) {
    // The three fields share one cell of the outer two-column group, which leaves the second
    // column to the popup button.
    GroupBegin(PRESETPOPUP_VECTOR_GROUP, BFV_FIT, 3, 1, String(), 0);
    for (Int32 field : {PRESETPOPUP_X, PRESETPOPUP_Y, PRESETPOPUP_Z})
      AddEditNumberArrows(field, BFH_SCALEFIT | BFV_SCALEFIT, 80, 0);
    GroupEnd();
  }
  AddPopupButton(PRESETPOPUP_BUTTON, BFH_RIGHT | BFV_TOP, 50, 10);
  if (const BaseContainer* names = settings_.GetContainerInstance(PRESETPOPUP_NAMES))
    AddChildren(PRESETPOPUP_BUTTON, *names);
}

void iOstrelPresetPopupCustomGui::LayoutModeChanged() {
  // Rebuild adds to this group, so the old gadgets must be flushed first or their ids would appear
  // twice.
  LayoutFlushGroup(PRESETPOPUP_GROUP);
  Rebuild();
  LayoutChanged(PRESETPOPUP_GROUP);
  // The gadgets are new and hold no value yet; value_ survived the rebuild and fills them.
  InitValues();
}

Bool iOstrelPresetPopupCustomGui::InitValues() {
  switch (settings_.GetInt32(PRESETPOPUP_VALUE_TYPE)) {
    case DTYPE_COLOR: SetColorField(PRESETPOPUP_VALUE, value_.GetVector(), 1.0, 1.0, 1); break;
    case DA_LONG:
      SetInt32(PRESETPOPUP_VALUE, value_.GetInt32(), settings_.GetInt32(kMinSlider, kIntLowest),
               settings_.GetInt32(kMaxSlider, kIntHighest), settings_.GetInt32(kStep, 1), false,
               settings_.GetInt32(kMin, kIntLowest), settings_.GetInt32(kMax, kIntHighest));
      break;
    case DA_REAL:
      SetFloat(PRESETPOPUP_VALUE, value_.GetFloat(), settings_.GetFloat(kMinSlider, -kUnbounded),
               settings_.GetFloat(kMaxSlider, kUnbounded), settings_.GetFloat(kStep, 0.01),
               settings_.GetInt32(kUnit, FORMAT_REAL), settings_.GetFloat(kMin, -kUnbounded),
               settings_.GetFloat(kMax, kUnbounded));
      break;
    case DA_VECTOR: {
      const Vector v = value_.GetVector();
      const Float components[] = {v.x, v.y, v.z};
      const Int32 fields[] = {PRESETPOPUP_X, PRESETPOPUP_Y, PRESETPOPUP_Z};
      // All three components share one set of limits, step and unit.
      for (int i = 0; i < 3; ++i)
        SetFloat(fields[i], components[i], settings_.GetFloat(kMinSlider, -kUnbounded),
                 settings_.GetFloat(kMaxSlider, kUnbounded), settings_.GetFloat(kStep, 0.01),
                 settings_.GetInt32(kUnit, FORMAT_REAL), settings_.GetFloat(kMin, -kUnbounded),
                 settings_.GetFloat(kMax, kUnbounded));
      break;
    }
    default: break;
  }
  return true;
}

Bool iOstrelPresetPopupCustomGui::Command(Int32 id, const BaseContainer& msg) {
  switch (id) {
    case PRESETPOPUP_VALUE:
      if (settings_.GetInt32(PRESETPOPUP_VALUE_TYPE) == DTYPE_COLOR) {
        value_ = GeData(ColorOfAction(msg));
      } else if (const GeData* given = msg.GetDataPointer(BFM_ACTION_VALUE)) {
        value_ = *given;
      }
      InitValues();
      SendParentMessage(CustomGuiAction(GetId(), value_));
      break;
    case PRESETPOPUP_X:
    case PRESETPOPUP_Y:
    case PRESETPOPUP_Z: {
      // Starts from the stored vector so that the other two components are kept: setting Y to 5 in
      // (1, 2, 3) gives (1, 5, 3).
      Vector v = value_.GetVector();
      const Float component = msg.GetFloat(BFM_ACTION_VALUE);
      (id == PRESETPOPUP_X ? v.x : id == PRESETPOPUP_Y ? v.y : v.z) = component;
      value_ = GeData(v);
      InitValues();
      SendParentMessage(CustomGuiAction(GetId(), value_));
      break;
    }
    case PRESETPOPUP_BUTTON:
      ChoosePreset(msg.GetInt32(BFM_ACTION_VALUE));
      SetInt32(PRESETPOPUP_BUTTON, 1);
      break;
    default: break;
  }
  return iBaseCustomGui::Command(id, msg);
}

void iOstrelPresetPopupCustomGui::ChoosePreset(Int32 entry) {
  const BaseContainer* values = settings_.GetContainerInstance(PRESETPOPUP_VALUES);
  const GeData* preset = values ? values->GetDataPointer(entry) : nullptr;
  // An entry without a value would reset the value to 0: nothing is chosen.
  if (!preset) return;
  // An empty callback name makes the preset this gadget's own value, reported just like an edit.
  if (settings_.GetString(PRESETPOPUP_CALLBACK).IsEmpty()) {
    value_ = *preset;
    InitValues();
    SendParentMessage(CustomGuiAction(GetId(), value_));
    return;
  }
  ApplyToCallbackParameter(*preset);
}

void iOstrelPresetPopupCustomGui::ApplyToCallbackParameter(const GeData& preset) {
  const std::vector<BaseList2D*> elements = QueryElements();
  if (elements.empty()) return;
  BaseList2D* element = elements.front();
  Description description;
  if (!element->GetDescription(&description, DESCFLAGS_DESC_NONE)) return;
  const String callback = settings_.GetString(PRESETPOPUP_CALLBACK);
  DescID target;
  bool found = false;
  void* handle = description.BrowseInit();
  const BaseContainer* parameter = nullptr;
  DescID id, group;
  // Testing found first ends the scan at the first matching name, before GetNext can move on.
  while (!found && description.GetNext(handle, &parameter, id, group))
    if (parameter && parameter->GetString(DESC_NAME) == callback) {
      target = id;
      found = true;
    }
  // The loop has no early return, so the browse handle is freed whether or not a match was found.
  description.BrowseFree(handle);

  // Without a parameter of that name the set goes to the empty id and changes nothing.
  GeData written = GeData(preset.GetInt32());
  if (found) {
    GeData current;
    element->GetParameter(target, current, DESCFLAGS_GET_NONE);
    // The last level of the id describes the value itself. A dtype of 0 there names no type, so
    // the type of the current value decides: an Int32 preset of 2 reaches a Float parameter as
    // 2.0.
    const DescLevel& last = target[target.GetDepth() - 1];
    written = ConvertToType(preset, last.dtype != 0 ? last.dtype : current.GetType());
    // Nil means an empty preset or a Float outside the Int32 range; the parameter then keeps its
    // value.
    if (written.IsNil()) return;
  }
  // Written as the callback's owner writes its own parameters: no undo step of the gadget's.
  element->SetParameter(target, written, DESCFLAGS_SET_DONTCHECKMINMAX);
  EventAdd();
}

Bool iOstrelPresetPopupCustomGui::SetData(const TriState<GeData>& tristate) {
  value_ = tristate.GetValue();
  // Shows the value without messaging the parent, because a value set from outside is not an edit.
  InitValues();
  return true;
}
