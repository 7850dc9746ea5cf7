/*
 * Edits an array value through one row of widgets per element, with the element index coded into
 * the gadget ids. SetData takes a value in and either rebuilds the rows or only refills them;
 * Command writes an edit into value_, refills the widgets and sends the whole array to the parent.
 * LayoutRows creates the widgets and InitValues fills them, so their switches over the element
 * type must agree, and Command must read back the same types. rowsBuilt_ remembers how many rows
 * the last layout made.
 */
#include "plugin/customgui/OstrelArrayCustomGui.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "c4d_customgui_linkbox.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/ids/ArrayElementSettingIds.h"

namespace {

// The extreme values double as "no limit set": they are the defaults when a range setting is read,
// and UseSliders compares against them.
constexpr Int32 kIntLowest = std::numeric_limits<Int32>::min();
constexpr Int32 kIntHighest = std::numeric_limits<Int32>::max();
// The same marker for Float ranges; the default passed to GetFloat and the value compared with
// must be this one constant.
constexpr Float kUnbounded = 1e18;

}  // namespace

iOstrelArrayCustomGui::iOstrelArrayCustomGui(const BaseContainer& settings, GeDialog* parent, Int32 gadgetId)
    : iBaseCustomGui(settings, parent, gadgetId, kArrayCustomGuiId), settings_(settings) {}

// One bound is enough: a minimum slider value of 0 with no maximum gives sliders whose upper end
// stays at the unbounded default. Types other than DA_REAL fall through to the integer settings,
// which is right for DA_LONG, the one other type LayoutRows asks about.
bool iOstrelArrayCustomGui::UseSliders() const {
  if (value_.elementDataType == DA_REAL)
    return settings_.GetFloat(ARRAY_ELEMENT_FLOAT_MINSLIDER, -kUnbounded) != -kUnbounded ||
           settings_.GetFloat(ARRAY_ELEMENT_FLOAT_MAXSLIDER, kUnbounded) != kUnbounded;
  return settings_.GetInt32(ARRAY_ELEMENT_INT_MINSLIDER, kIntLowest) != kIntLowest ||
         settings_.GetInt32(ARRAY_ELEMENT_INT_MAXSLIDER, kIntHighest) != kIntHighest;
}

Bool iOstrelArrayCustomGui::CreateLayout() {
  // Count and check box sit in a group of their own, so that Relayout can flush the rows without
  // destroying the widget being edited.
  GroupBegin(ARRAY_TOP, BFH_SCALEFIT | BFV_FIT, 1, 1, String(), 0);
  if (IsShowEnabled()) AddCheckbox(ARRAY_ENABLED, BFH_LEFT, 100, 10, String());
  AddEditSlider(ARRAY_COUNT, BFH_SCALEFIT | BFV_SCALEFIT, 100, 10);
  GroupEnd();
  GroupBegin(ARRAY_ROWS, BFH_SCALEFIT | BFV_FIT, 2, 1, String(), 0);
  LayoutRows();
  GroupEnd();
  return true;
}

void iOstrelArrayCustomGui::LayoutRows() {
  GroupSpace(4, 0);
  const Int32 count = value_.GetCount();
  for (Int32 i = 0; i < count; ++i) {
    char label[32];
    // Labels count from 1 while ids and indices count from 0: the widget 100002 belongs to "Value
    // 3".
    std::snprintf(label, sizeof(label), "Value %d", static_cast<int>(i + 1));
    AddStaticText(ARRAY_LABEL + i, BFH_LEFT | BFV_TOP, 80, 10, String(label), 0);
    const Int32 widget = ARRAY_WIDGET + i;
    switch (value_.elementDataType) {
      case DA_LONG:
      case DA_REAL:
        if (UseSliders())
          AddEditSlider(widget, BFH_SCALEFIT | BFV_SCALEFIT, 100, 10);
        else
          AddEditNumberArrows(widget, BFH_LEFT | BFV_TOP, 70, 0);
        break;
      case DTYPE_COLOR:
        // The widget kind depends on the layout mode, which is why LayoutModeChanged rebuilds the
        // rows.
        if (GetLayoutMode() == LAYOUTMODE_MAXIMIZED)
          AddColorChooser(widget, BFH_SCALEFIT | BFV_SCALEFIT, 100, 10, 1, BaseContainer());
        else
          AddColorField(widget, BFH_LEFT, 50, 12, 1);
        break;
      case DA_VECTOR:
        // The group takes the row's widget id and the three fields get ids of their own: y of
        // element 2 is 300000 + 3 * 2 + 1 = 300007. Command reverses this sum.
        GroupBegin(widget, BFH_SCALEFIT | BFV_FIT, 3, 1, String(), 0);
        for (Int32 c = 0; c < 3; ++c) AddEditNumberArrows(ARRAY_COMPONENT + 3 * i + c, BFH_SCALEFIT | BFV_SCALEFIT, 70, 0);
        GroupEnd();
        break;
      case DA_STRING:
      case DA_FILENAME: AddEditText(widget, BFH_SCALEFIT | BFV_SCALEFIT, 100, 10); break;
      case DA_ALIASLINK:
        AddCustomGui(widget, CUSTOMGUI_LINKBOX, String(), BFH_SCALEFIT | BFV_SCALEFIT, 100, 10, BaseContainer());
        break;
      case DTYPE_BOOL: AddCheckbox(widget, BFH_SCALEFIT | BFV_SCALEFIT, 100, 10, String()); break;
      default: break;  // carried, not shown
    }
  }
  // Set on each rebuild, since flushed rows come back as new widgets. The check box is left out,
  // so a disabled array can be enabled again.
  Enable(ARRAY_COUNT, value_.enabled != 0);
  Enable(ARRAY_ROWS, value_.enabled != 0);
  rowsBuilt_ = count;
}

void iOstrelArrayCustomGui::Relayout() {
  // Before the layout exists there is nothing to rebuild: CreateLayout follows the value.
  if (LayoutFlushGroup(ARRAY_ROWS)) {
    LayoutRows();
    LayoutChanged(ARRAY_ROWS);
  }
  // New widgets hold no values yet, so filling them has to come after the layout.
  InitValues();
}

Bool iOstrelArrayCustomGui::InitValues() {
  SetInt32(ARRAY_ENABLED, value_.enabled != 0 ? 1 : 0, kIntLowest, kIntHighest, 1);
  // The slider spans 0 to 10, while the last two arguments let the field go up to kMaxArrayCount.
  // Element rows pass their slider range and hard limits in the same order.
  SetInt32(ARRAY_COUNT, value_.GetCount(), 0, 10, 1, false, 0, kMaxArrayCount);
  for (Int32 i = 0; i < value_.GetCount(); ++i) {
    const GeData& element = value_.values[static_cast<size_t>(i)];
    const Int32 widget = ARRAY_WIDGET + i;
    switch (value_.elementDataType) {
      case DTYPE_COLOR: SetColorField(widget, element.GetVector(), 1.0, 1.0, 0); break;
      case DA_LONG:
        // A setting that is absent falls back to the unlimited marker, so number fields without
        // settings take the full Int32 range.
        SetInt32(widget, element.GetInt32(), settings_.GetInt32(ARRAY_ELEMENT_INT_MINSLIDER, kIntLowest),
                 settings_.GetInt32(ARRAY_ELEMENT_INT_MAXSLIDER, kIntHighest), settings_.GetInt32(ARRAY_ELEMENT_INT_STEP, 0), false,
                 settings_.GetInt32(ARRAY_ELEMENT_INT_MIN, kIntLowest), settings_.GetInt32(ARRAY_ELEMENT_INT_MAX, kIntHighest));
        break;
      case DA_REAL:
        SetFloat(widget, element.GetFloat(), settings_.GetFloat(ARRAY_ELEMENT_FLOAT_MINSLIDER, -kUnbounded),
                 settings_.GetFloat(ARRAY_ELEMENT_FLOAT_MAXSLIDER, kUnbounded), settings_.GetFloat(ARRAY_ELEMENT_FLOAT_STEP, 0.0),
                 settings_.GetInt32(DESC_UNIT, 0), settings_.GetFloat(ARRAY_ELEMENT_FLOAT_MIN, -kUnbounded),
                 settings_.GetFloat(ARRAY_ELEMENT_FLOAT_MAX, kUnbounded));
        break;
      case DA_VECTOR: {
        const Vector v = element.GetVector();
        const Float components[] = {v.x, v.y, v.z};
        for (Int32 c = 0; c < 3; ++c)
          SetFloat(ARRAY_COMPONENT + 3 * i + c, components[c], -1e18, std::numeric_limits<Float>::max(), 0.01,
                   FORMAT_REAL, 0.0, 0.0);
        break;
      }
      case DA_STRING:
      case DA_FILENAME: SetString(widget, element.GetString()); break;
      case DA_ALIASLINK:
        if (auto* box = static_cast<LinkBoxGui*>(FindCustomGui(widget, CUSTOMGUI_LINKBOX))) {
          // An element that holds another type than a link shows an empty box instead of being
          // read as one.
          const BaseLink* link = element.GetType() == DA_ALIASLINK ? element.GetBaseLink() : nullptr;
          box->SetLink(link ? link->ForceGetLink() : nullptr);
        }
        break;
      case DTYPE_BOOL: SetBool(widget, element.GetInt32() != 0); break;
      default: break;
    }
  }
  return true;
}

Bool iOstrelArrayCustomGui::CoreMessage(Int32 id, const BaseContainer& msg) {
  if (id == kDocumentChangedMessage && rowsBuilt_ != value_.GetCount()) Relayout();
  return iBaseCustomGui::CoreMessage(id, msg);
}

Bool iOstrelArrayCustomGui::Command(Int32 id, const BaseContainer& msg) {
  const Int32 count = value_.GetCount();
  if (id == ARRAY_ENABLED) {
    // Stored as exactly 0 or 1; the rebuild then applies the new state to the count field and the
    // rows.
    value_.enabled = msg.GetInt32(BFM_ACTION_VALUE) != 0 ? 1 : 0;
    Relayout();
  } else if (id == ARRAY_COUNT) {
    // Never more than an array may hold, never fewer than none.
    const Int32 wanted = std::clamp(msg.GetInt32(BFM_ACTION_VALUE), 0, kMaxArrayCount);
    // Growing fills the new tail with the default value and shrinking drops the tail: from 3
    // elements, 5 keeps three and adds two defaults, while 2 copies min(2, 3) = 2.
    std::vector<GeData> resized(static_cast<size_t>(wanted), value_.defaultValue);
    std::copy_n(value_.values.begin(), std::min(wanted, count), resized.begin());
    value_.values = std::move(resized);
    Relayout();
  } else if (id >= ARRAY_WIDGET && id < ARRAY_WIDGET + count) {
    // The range test above bounds the index by the element count read on entry, so an id from a
    // row beyond the array is not used.
    GeData& element = value_.values[static_cast<size_t>(id - ARRAY_WIDGET)];
    const GeData* given = msg.GetDataPointer(BFM_ACTION_VALUE);
    switch (value_.elementDataType) {
      case DTYPE_COLOR: element = GeData(ColorOfAction(msg)); break;
      case DA_LONG: element = GeData(msg.GetInt32(BFM_ACTION_VALUE)); break;
      case DA_REAL: element = GeData(msg.GetFloat(BFM_ACTION_VALUE)); break;
      case DA_STRING:
      case DA_FILENAME: element = GeData(msg.GetString(BFM_ACTION_VALUE)); break;
      case DA_ALIASLINK: {
        // An action value that is missing or is no link stores an empty link.
        const BaseLink* link = given && given->GetType() == DA_ALIASLINK ? given->GetBaseLink() : nullptr;
        element = GeData(link ? link->ForceGetLink() : nullptr);
        break;
      }
      // Booleans are kept as Int32 0 or 1, the form InitValues reads back.
      case DTYPE_BOOL: element = GeData(Int32(msg.GetBool(BFM_ACTION_VALUE) ? 1 : 0)); break;
      default: break;
    }
  } else if (value_.elementDataType == DA_VECTOR && id >= ARRAY_COMPONENT && id < ARRAY_COMPONENT + 3 * count) {
    // Undoes the id sum of LayoutRows: 300007 gives 7 / 3 = element 2 and 7 % 3 = 1, its y. The
    // other two components are kept from the stored vector.
    GeData& element = value_.values[static_cast<size_t>((id - ARRAY_COMPONENT) / 3)];
    Vector v = element.GetVector();
    const Float component = msg.GetFloat(BFM_ACTION_VALUE);
    switch ((id - ARRAY_COMPONENT) % 3) {
      case 0: v.x = component; break;
      case 1: v.y = component; break;
      default: v.z = component; break;
    }
    element = GeData(v);
  }
  // Refilling shows what was stored, such as a clamped count, before the parent receives the
  // array.
  InitValues();
  SendParentMessage(CustomGuiAction(GetId(), GetData()));
  return iBaseCustomGui::Command(id, msg);
}

Bool iOstrelArrayCustomGui::SetData(const TriState<GeData>& tristate) {
  const auto* value = tristate.GetValue().GetCustomDataType<OstrelArrayData>(kOstrelArrayDataType);
  if (!value) {
    InitValues();
    return true;
  }
  // The host may lay the gadget out before it hands in the value: rows of another count or type
  // would leave elements without a row and read an edit as the wrong type.
  const bool relayout = value->GetCount() != rowsBuilt_ || value->elementDataType != value_.elementDataType ||
                        value->enabled != value_.enabled;
  // The comparison above needs the old type and enable state, so the value is replaced only after
  // it.
  value_ = *value;
  if (relayout)
    Relayout();
  else
    InitValues();
  return true;
}

CustomProperty* OstrelArrayCustomGuiData::GetProperties() {
  // Static because the caller keeps using the returned pointer; the CUSTOMTYPE_END entry marks the
  // end of the table.
  static CustomProperty properties[] = {{CUSTOMTYPE_FLAG, ARRAY_SHOW_ENABLED, "SHOW_ENABLED"},
                                        {CUSTOMTYPE_END, 0, nullptr}};
  return properties;
}
