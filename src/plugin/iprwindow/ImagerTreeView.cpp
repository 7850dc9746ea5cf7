/*
 * Answers the host tree view's queries and events for the imager list. Drawing and state queries
 * read only the row, while edits of an imager take its id from the row and go through the
 * functions of IprImagerChain.h, so a row shows its old state until the list is rebuilt. A drag
 * passes one heap-allocated list of rows from GetDragObject through AcceptDragObject and
 * InsertObject to FreeDragObject. Arrow keys change the selection through SelectAlone, which tells
 * the window by way of SelectionChanged.
 */
#include "plugin/iprwindow/ImagerTreeView.h"

#include <set>

#include "c4d_basedocument.h"
#include "c4d_general.h"
#include "c4d_gui.h"
#include "c4d_treeview.h"
#include "c4d_videopost.h"
#include "plugin/iprwindow/IprImagerChain.h"
#include "plugin/iprwindow/OstrelIprWindow.h"

namespace {

constexpr Int32 kCheckColumn = 0;
constexpr Int32 kLabelColumn = 1;
constexpr Int32 kKeyA = 65;

// Goes through TreeItem first because the gadget is handed rows as TreeItem pointers, as in
// SelectAlone; a direct cast from void* would skip the base-to-derived step.
ImagerTreeItem* Item(void* obj) { return static_cast<ImagerTreeItem*>(static_cast<TreeItem*>(obj)); }
OstrelIprWindow* Window(void* userdata) { return static_cast<OstrelIprWindow*>(userdata); }

// Collecting starts at the root's first child, so the hidden root and its id 0 never get into the
// result. A null root gives an empty list.
std::vector<UInt32> SelectedIds(void* root) {
  std::vector<TreeItem*> selected;
  if (root) TreeItem::CollectSelected(static_cast<TreeItem*>(root)->child, selected);
  std::vector<UInt32> ids;
  for (TreeItem* item : selected) ids.push_back(static_cast<ImagerTreeItem*>(item)->GetImagerId());
  return ids;
}

// The deleter of the shared root. The rows go before the root, since they are reached through it.
void FreeTree(ImagerTreeItem* root) {
  if (!root) return;
  TreeItem* item = root;
  TreeItem::FreeChildren(item);
  TreeItem::Free(item);
}

}  // namespace

// Null when the allocation fails; callers have to test the result.
std::shared_ptr<ImagerTreeItem> MakeImagerTreeRoot() {
  ImagerTreeItem* root = TreeItem::Alloc<ImagerTreeItem>();
  if (!root) return nullptr;
  root->enabled = true;
  root->applies = true;
  return std::shared_ptr<ImagerTreeItem>(root, &FreeTree);
}

// The row belongs to the root once appended and is freed with it, so the returned pointer is only
// borrowed. Null when there is no root or the allocation fails.
ImagerTreeItem* AppendImagerTreeItem(ImagerTreeItem* root, UInt32 id, const String& name, const String& label,
                                     bool enabled, bool applies) {
  if (!root) return nullptr;
  ImagerTreeItem* item = TreeItem::Alloc<ImagerTreeItem>();
  if (!item) return nullptr;
  item->SetImagerId(id);
  item->name = name;
  item->label = label;
  item->enabled = enabled;
  item->applies = applies;
  TreeItem::AppendChild(root, item);
  return item;
}

// One instance serves whichever windows use it, so anything specific to a window has to come in
// through root and userdata.
ImagerTreeViewFunctions& ImagerTreeViewFunctions::Get() {
  static ImagerTreeViewFunctions instance;
  return instance;
}

Int32 ImagerTreeViewFunctions::GetColumnWidth(void*, void*, void*, Int32 column, GeUserArea*) {
  return column == kCheckColumn ? 12 : column == kLabelColumn ? 200 : 0;
}

// Takes the width of the cells, so that header and rows stay aligned when a width changes.
Int32 ImagerTreeViewFunctions::GetHeaderColumnWidth(void* root, void* userdata, Int32 column, GeUserArea* area) {
  return GetColumnWidth(root, userdata, nullptr, column, area);
}

Int32 ImagerTreeViewFunctions::GetLineHeight(void*, void*, void*, Int32, GeUserArea*) { return 16; }

// The same colour is given for both states, so selecting a row does not hide that its imager has
// no effect on the shown output.
void ImagerTreeViewFunctions::GetColors(void*, void*, void* obj, GeData* normal, GeData* selected) {
  if (!obj) return;
  const Int32 colour = Item(obj)->applies ? COLOR_TEXT : COLOR_TEXT_DISABLED;
  if (normal) *normal = GeData(colour);
  if (selected) *selected = GeData(colour);
}

void ImagerTreeViewFunctions::DrawCell(void*, void*, void* obj, Int32 column, DrawInfo* info,
                                       const GeData& background) {
  if (column != kLabelColumn || !obj || !info || !info->frame) return;
  // Only a background given as an integer colour id can be passed on; any other kind of value
  // falls back to a transparent text background.
  const Int32 backgroundId = background.GetType() == DA_LONG ? background.GetInt32() : COLOR_TRANS;
  info->frame->DrawSetTextCol(COLOR_TEXT, backgroundId);
  info->frame->DrawText(Item(obj)->label, info->xpos, info->ypos);
}

String ImagerTreeViewFunctions::GetName(void*, void*, void* obj) { return obj ? Item(obj)->label : String(); }

// Renames the video post, not the row: name and label of the row were copied when it was built and
// change only with the next rebuild.
void ImagerTreeViewFunctions::SetName(void*, void*, void* obj, const String& name) {
  if (!obj) return;
  BaseVideoPost* imager = FindIprImager(GetActiveDocument(), Item(obj)->GetImagerId());
  if (!imager) return;
  imager->SetName(name);
  EventAdd();
}

// Both results carry LV_CHECKBOX_ENABLED, so the box of a switched-off imager can still be
// clicked; only the check mark follows the row's state.
Int32 ImagerTreeViewFunctions::IsChecked(void*, void*, void* obj, Int32 column) {
  if (column == kCheckColumn && obj && Item(obj)->enabled) return LV_CHECKBOX_ENABLED | LV_CHECKBOX_CHECKED;
  return LV_CHECKBOX_ENABLED;
}

// The row's own flag stays as it is; the new state comes back from the video post when the list is
// rebuilt.
void ImagerTreeViewFunctions::SetCheck(void*, void*, void* obj, Int32 column, Bool checked, const BaseContainer&) {
  if (column != kCheckColumn || !obj) return;
  SetIprImagerEnabled(GetActiveDocument(), Item(obj)->GetImagerId(), checked);
}

Int32 ImagerTreeViewFunctions::GetDragType(void*, void*, void*) { return kDragType; }

Int32 ImagerTreeViewFunctions::DragStart(void*, void*, void*) { return TREEVIEW_DRAG_MOVE; }

Int32 ImagerTreeViewFunctions::AcceptDragObject(void* root, void*, void*, Int32 dragtype, void* dragobject, Bool&) {
  if (dragtype != kDragType || !dragobject) return 0;
  const auto& dragged = *static_cast<ImagerDragObject*>(dragobject);
  // An empty drag is refused here, before front() is used again below. Testing the first row is
  // enough, because GetDragObject collects the rows of a single root.
  if (dragged.empty() || !dragged.front()) return 0;
  // Only rows of this very list can be moved here.
  return TreeItem::GetRoot(dragged.front()) == static_cast<TreeItem*>(root) ? INSERT_BEFORE : 0;
}

// The list is allocated here and released in FreeDragObject, so nothing in between may delete it.
// With no row selected it is empty, not null.
void* ImagerTreeViewFunctions::GetDragObject(void* root, void*, void*) {
  auto* dragged = new ImagerDragObject();
  std::vector<TreeItem*> selected;
  if (root) TreeItem::CollectSelected(static_cast<TreeItem*>(root)->child, selected);
  for (TreeItem* item : selected) dragged->push_back(static_cast<ImagerTreeItem*>(item));
  return dragged;
}

void ImagerTreeViewFunctions::FreeDragObject(void*, void*, void* dragobject) {
  delete static_cast<ImagerDragObject*>(dragobject);
}

// The insert mode is ignored because AcceptDragObject offers INSERT_BEFORE alone. A drop on no row
// passes target 0, which moves the imagers to the end of the chain.
void ImagerTreeViewFunctions::InsertObject(void*, void*, void* obj, Int32 dragtype, void* dragobject, Int32, Bool) {
  if (dragtype != kDragType || !dragobject) return;
  std::vector<UInt32> ids;
  for (ImagerTreeItem* item : *static_cast<ImagerDragObject*>(dragobject)) ids.push_back(item->GetImagerId());
  MoveIprImagers(GetActiveDocument(), ids, obj ? Item(obj)->GetImagerId() : 0);
}

void ImagerTreeViewFunctions::CreateContextMenu(void*, void*, void* obj, Int32, BaseContainer* menu) {
  if (!menu) return;
  menu->RemoveData(ID_TREEVIEW_CONTEXT_RESET);
  menu->RemoveData(ID_TREEVIEW_CONTEXT_REMOVE);
  menu->SetString(kAdd, String("Add..."));
  // An empty string under id 0 is a separator. InsData appends without looking for an existing id,
  // so several separators can share id 0, where SetString would replace the first.
  menu->InsData(0, GeData(String()));
  if (obj) menu->SetString(kRemove, String("Remove"));
  menu->SetString(kRemoveAll, String("Remove All"));
  menu->InsData(0, GeData(String()));
  // Entries that act on one imager appear only over a row; on the empty area the menu offers just
  // adding and the commands for all imagers.
  if (obj) {
    menu->SetString(kRename, String("Rename"));
    menu->InsData(0, GeData(String()));
    menu->SetString(kToggleEnabled, String(Item(obj)->enabled ? "Disable" : "Enable"));
  }
  menu->SetString(kEnableAll, String("Enable All"));
  menu->SetString(kDisableAll, String("Disable All"));
}

// The commands act on the clicked row, not on the selection: Remove takes out one imager even when
// several rows are selected, whereas DeletePressed removes all the selected ones.
Bool ImagerTreeViewFunctions::ContextMenuCall(void* root, void* userdata, void* obj, Int32, Int32 command) {
  BaseDocument* doc = GetActiveDocument();
  const UInt32 id = obj ? Item(obj)->GetImagerId() : 0;
  switch (command) {
    case kToggleEnabled:
      // Inverts the state the row shows, so the result agrees with the "Disable" or "Enable" the
      // user just read in the menu.
      if (obj) SetIprImagerEnabled(doc, id, !Item(obj)->enabled);
      break;
    case kEnableAll:
      SetAllIprImagersEnabled(doc, true);
      break;
    case kDisableAll:
      SetAllIprImagersEnabled(doc, false);
      break;
    case kRemove:
      if (obj) RemoveIprImagers(doc, {id});
      break;
    case kRemoveAll:
      RemoveAllIprImagers(doc);
      break;
    case kAdd:
      // The clicked imager's id goes along, or 0 when the menu was opened on no row.
      if (OstrelIprWindow* window = Window(userdata)) window->ShowAddImagerMenu(id);
      break;
    case kRename:
      if (obj) BeginRename(root, userdata);
      break;
    default:
      break;
  }
  return true;
}

// The item must not be null. The flags are set before SelectionChanged, so the window is told once
// the new selection is complete. Without a gadget the selection still changes; only focus and
// scrolling are left out.
void ImagerTreeViewFunctions::SelectAlone(void* root, void* userdata, TreeItem* item) {
  TreeItem::DeselectAll(static_cast<TreeItem*>(root));
  item->selected = true;
  SelectionChanged(root, userdata);
  if (TreeViewCustomGui* tree = GetTreeView(userdata)) {
    tree->SetFocusItem(item);
    tree->MakeVisible(item);
  }
}

// Returns true for every key, including those it ignores. Qualifiers are compared exactly, so an
// arrow key pressed with Shift or Ctrl does nothing here.
Bool ImagerTreeViewFunctions::KeyboardInput(void* root, void* userdata, void*, const BaseContainer& msg) {
  auto* top = static_cast<TreeItem*>(root);
  if (!top) return true;
  const Int32 channel = msg.GetInt32(BFM_INPUT_CHANNEL);
  const Int32 qualifier = msg.GetInt32(BFM_INPUT_QUALIFIER);
  TreeItem* first = TreeItem::FindFirstSelected(top->child);
  TreeViewCustomGui* tree = GetTreeView(userdata);
  bool moved = false;
  if (channel == kKeyA && qualifier == QCTRL) {
    TreeItem::SelectAll(top->child);
    EventAdd();
  } else if (channel == KEY_UP && qualifier == 0) {
    TreeItem* above = first ? TreeItem::GetPrevVisible(first) : nullptr;
    // The hidden root can come up as the predecessor of a row and must not be selected. With no
    // selection, Up does nothing.
    if (above && above != top) {
      SelectAlone(root, userdata, above);
      moved = true;
    }
  } else if (channel == KEY_DOWN && qualifier == 0) {
    // With nothing selected the search starts at the hidden root, so Down can enter the list from
    // its top.
    TreeItem* below = TreeItem::GetNextVisible(first ? first : top);
    if (below) {
      SelectAlone(root, userdata, below);
      moved = true;
    }
  } else if (channel == KEY_LEFT && qualifier == 0) {
    if (first) {
      if (first->open)
        first->open = false;
      else if (first->parent)
        SelectAlone(root, userdata, first->parent);
      moved = true;
    }
  } else if (channel == KEY_RIGHT && qualifier == 0) {
    if (first && !first->open) {
      first->open = true;
      moved = true;
    }
  } else if (channel == KEY_ENTER) {
    // The name editor opened on this Enter; a real Enter (not the one BeginRename sends)
    // also gives up the gadget's focus.
    if (first) ItemDoubleClicked(root, userdata, first, 0, nullptr);
    if (!renamePending && tree) tree->SetFocusItem(nullptr);
    // Cleared after the test above, so a pending rename holds back the focus change for a single
    // Enter.
    renamePending = false;
  }
  if (moved && tree) tree->Refresh();
  return true;
}

Bool ImagerTreeViewFunctions::DoubleClick(void* root, void* userdata, void* obj, Int32, MouseInfo* mouseinfo) {
  // A null mouseinfo counts as a click nobody has handled yet, so a call without a mouse event
  // still starts the rename.
  if (obj && !(mouseinfo && mouseinfo->processed)) BeginRename(root, userdata);
  return true;
}

// With nothing selected the set is empty and RemoveIprImagers returns at once, leaving no empty
// undo step.
void ImagerTreeViewFunctions::DeletePressed(void* root, void*) {
  const std::vector<UInt32> ids = SelectedIds(root);
  RemoveIprImagers(GetActiveDocument(), std::set<UInt32>(ids.begin(), ids.end()));
}

void ImagerTreeViewFunctions::SelectionChanged(void*, void* userdata) {
  if (OstrelIprWindow* window = Window(userdata)) window->ShowSelectedImagerAttributes();
}

TreeViewCustomGui* ImagerTreeViewFunctions::GetTreeView(void* userdata) {
  OstrelIprWindow* window = Window(userdata);
  return window ? window->imagerTreeGadget : nullptr;
}
