// The host's in/exclude list gadget and the list views of dialogs.
#include "c4d_customgui_inexclude.h"
#include "c4d_listview.h"
#include "gui/dialogs/dialog_internal.h"

// ---- in/exclude list ----------------------------------------------------------------------

Bool InExcludeCustomGui::SetData(const GeData& data) {
  const auto* value = data.GetCustomDataType<InExcludeData>(CUSTOMDATATYPE_INEXCLUDE_LIST);
  // A value of another type leaves both the list and the selection untouched.
  if (!value) return false;
  list_ = *value;
  // The selection holds element pointers, not positions, so it survives a reordering but must drop
  // what the new list lacks. With A and B selected and a new list of B and C, only B stays
  // selected.
  std::set<const BaseList2D*> kept;
  for (Int32 i = 0; i < list_.GetObjectCount(); ++i)
    if (const BaseList2D* element = list_.ObjectFromIndex(nullptr, i); element && selected_.count(element))
      kept.insert(element);
  selected_ = std::move(kept);
  return true;
}

GeData InExcludeCustomGui::GetData() { return GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list_); }

BaseContainer InExcludeCustomGui::GetEntryData(Int32 index) const {
  BaseContainer data;
  // A bad index gives a container without the selection entry. A valid index whose element cannot
  // be resolved has the entry, set to false.
  if (index < 0 || index >= list_.GetObjectCount()) return data;
  const BaseList2D* element = list_.ObjectFromIndex(nullptr, index);
  data.SetBool(IN_EXCLUDE_DATA_SELECTION, element && selected_.count(element) != 0);
  return data;
}

Bool InExcludeCustomGui::Accepts(const BaseList2D* element) const {
  if (!element) return false;
  const BaseContainer accepted = GetSettings().GetContainer(IN_EXCLUDE_FLAG_ACCEPT);
  // No accepted types means every element may enter. Once there are entries, one must be true and
  // match the element's type.
  if (accepted.GetCount() == 0) return true;
  for (Int32 i = 0; i < accepted.GetCount(); ++i)
    if (accepted.GetBool(accepted.GetIndexId(i)) && element->IsInstanceOf(accepted.GetIndexId(i))) return true;
  return false;
}

Bool InExcludeCustomGui::UserDrop(BaseList2D* element) {
  // The type check comes first, so a refused element never reaches the list, and the dialog hears
  // only of insertions that succeeded.
  if (!Accepts(element) || !list_.InsertObject(element, 0)) return false;
  NotifyDialog(GetData());
  return true;
}

Bool InExcludeCustomGui::UserRemove(Int32 index) {
  // The element is looked up before the deletion, since afterwards the index no longer leads to it
  // and the selection could not be cleaned up.
  const BaseList2D* element = list_.ObjectFromIndex(nullptr, index);
  if (!list_.DeleteObject(index)) return false;
  selected_.erase(element);
  NotifyDialog(GetData());
  return true;
}

// Replaces the whole selection and skips indices that resolve to no element. The dialog is told
// only if the settings ask for it, and the value sent is the list itself, which does not carry the
// selection.
void InExcludeCustomGui::UserSelect(const std::vector<Int32>& indices) {
  selected_.clear();
  for (const Int32 index : indices)
    if (const BaseList2D* element = list_.ObjectFromIndex(nullptr, index)) selected_.insert(element);
  if (GetSettings().GetBool(IN_EXCLUDE_FLAG_SEND_SELCHANGE_MSG)) NotifyDialog(GetData());
}

// ---- list views ---------------------------------------------------------------------------

C4DGadget* AddListView(GeDialog& dialog, Int32 id, Int32 flags, Int32 initw, Int32 inith) {
  return dialog.AddCustomGui(id, CUSTOMGUI_LISTVIEW, String(), flags, initw, inith, BaseContainer());
}

Bool GeListView::SetProperty(Int32 id, Int32 value) {
  properties_.SetInt32(id, value);
  return true;
}

Int32 GeListView::GetProperty(Int32 id) const { return properties_.GetInt32(id); }

// Nothing is changed until the gadget is found, so a failed call keeps an earlier attachment. A
// list that is not a SimpleListView still attaches, but the gadget then has no rows to show.
Bool GeListView::AttachListView(GeDialog* dialog, Int32 id) {
  C4DGadget* gadget = dialog ? dialog->FindCustomGui(id, CUSTOMGUI_LISTVIEW) : nullptr;
  if (!gadget) return false;
  // The view shows this list's rows, so that the user's clicks reach them.
  if (auto* view = dynamic_cast<host_gui::ListViewGui*>(static_cast<BaseCustomGui*>(gadget)))
    view->attached = dynamic_cast<SimpleListView*>(this);
  dialog_ = dialog;
  gadgetId_ = id;
  return true;
}

namespace host_gui {

// Null covers three cases: no such gadget, a gadget of another class, or a list view with nothing
// attached.
SimpleListView* AttachedListView(GeDialog& dialog, Int32 id) {
  C4DGadget* gadget = dialog.FindCustomGui(id, CUSTOMGUI_LISTVIEW);
  auto* view = gadget ? dynamic_cast<ListViewGui*>(static_cast<BaseCustomGui*>(gadget)) : nullptr;
  return view ? view->attached : nullptr;
}

}  // namespace host_gui

Bool SimpleListView::SetLayout(Int32 columns, const BaseContainer&) {
  columns_ = columns;
  return true;
}

Bool SimpleListView::SetItem(Int32 id, const BaseContainer& data) {
  for (Row& row : rows_)
    if (row.id == id) {
      row.data = data;
      return true;
    }
  rows_.push_back({id, data});
  return true;
}

Bool SimpleListView::RemoveItem(Int32 id) {
  for (std::size_t line = 0; line < rows_.size(); ++line) {
    if (rows_[line].id != id) continue;
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(line));
    // The selection and the shown cell refer to rows by id, so both must let go of it, or a later
    // row with the same id would inherit them.
    selection_.Deselect(id);
    if (shown_ == id) shown_ = 0;
    return true;
  }
  return false;
}

// Takes a position from 0 to the row count less one, not an id. Either output may be null when the
// caller does not need it.
Bool SimpleListView::GetItemLine(Int32 line, Int32* id, BaseContainer* data) const {
  if (line < 0 || line >= GetItemCount()) return false;
  if (id) *id = rows_[static_cast<std::size_t>(line)].id;
  if (data) *data = rows_[static_cast<std::size_t>(line)].data;
  return true;
}

Int32 SimpleListView::GetSelection(BaseSelect* selection) const {
  if (selection) selection_.CopyTo(selection);
  return selection_.GetCount();
}

Bool SimpleListView::SetSelection(const BaseSelect& selection) {
  selection.CopyTo(&selection_);
  return true;
}

// An id without a row returns false and leaves the previously shown cell in place.
Bool SimpleListView::ShowCell(Int32 id) {
  for (const Row& row : rows_)
    if (row.id == id) {
      shown_ = id;
      return true;
    }
  return false;
}
