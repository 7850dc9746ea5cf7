/*
 * Answers the tree-view callbacks of the driver tree and both AOV trees, turning clicks, keys,
 * menu commands and drags into calls on the GUI passed as user data. AOV moves first flatten the
 * selection into a list of AOV rows; the active flag of the root row then picks the direction.
 * Double click, the menu toggle and Delete move rows out of the tree they start in, whereas a drop
 * moves them into the tree that receives it. Moves, deletions and select-all are followed by
 * EventAdd, which queues a host refresh.
 */
#include "plugin/aovs/AovTreeViews.h"

#include <algorithm>
#include <vector>

#include "c4d_gedialog.h"
#include "c4d_treeview.h"
#include "plugin/aovs/OstrelAOVListCustomGui.h"
#include "plugin/dialog/TreeKeyInput.h"

namespace {

constexpr Int32 kColumnWidth = 200;
constexpr Int32 kKeyA = 65;
constexpr Int32 kCtrlQualifier = 2;
// Context-menu entries of the trees.
constexpr Int32 kSelectAllDrivers = 900010;
// Has the same number as kSelectAllDrivers; they don't clash because each is used only in its own
// tree's menu and handler.
constexpr Int32 kToggleAovs = 900010;
constexpr Int32 kSelectAllAovs = 900011;

using AovRows = std::vector<AovTreeItem*>;

iOstrelAOVListCustomGui* Gui(void* userdata) { return static_cast<iOstrelAOVListCustomGui*>(userdata); }
AovTreeItem* AovRow(void* obj) { return static_cast<AovTreeItem*>(obj); }
// The flag is read from the root row, so pass the tree's root, not a clicked row. A null root
// counts as not active.
bool IsActiveTree(void* root) { return root && AovRow(root)->active; }

// The hidden root row stays unselected.
void SelectAllRows(void* root) {
  if (root) TreeItem::SelectAll(static_cast<TreeItem*>(root)->child);
}

// The qualifier is compared as a whole, not as a bit mask: Ctrl+Shift+A gives 3 instead of 2, does
// not match and goes on to TreeKeyInput.
bool IsCtrlA(const BaseContainer& msg) {
  return msg.GetInt32(BFM_INPUT_CHANNEL) == kKeyA && msg.GetInt32(BFM_INPUT_QUALIFIER) == kCtrlQualifier;
}

// The selected AOV rows in pre-order; a selected group heading stands for its AOV rows.
AovRows SelectedAovRows(void* root) {
  std::vector<TreeItem*> selected;
  TreeItem::CollectSelected(static_cast<TreeItem*>(root), selected);
  AovRows rows;
  // Drops headings and rows already listed. If a heading over A and B is selected together with B,
  // the heading adds A and B, and B's own turn adds nothing.
  auto add = [&rows](TreeItem* item) {
    auto* row = static_cast<AovTreeItem*>(item);
    if (row->kind == AovTreeItem::kAov && std::find(rows.begin(), rows.end(), row) == rows.end()) rows.push_back(row);
  };
  for (TreeItem* item : selected) {
    if (static_cast<AovTreeItem*>(item)->kind == AovTreeItem::kGroup) {
      // Only direct children are visited; a heading nested under this one would be dropped by add.
      for (TreeItem* child = item->child; child; child = child->next) add(child);
    } else {
      add(item);
    }
  }
  return rows;
}

// Column 0 shows the row's label in the text colour on the given background.
void DrawLabel(const String& label, Int32 column, DrawInfo* info, const GeData& background) {
  if (column != 0 || !info || !info->frame) return;
  // A background that is not an integer colour id falls back to COLOR_BG.
  info->frame->DrawSetTextCol(COLOR_TEXT, background.GetType() == DA_LONG ? background.GetInt32() : COLOR_BG);
  info->frame->DrawText(label, info->xpos, info->ypos);
}

// Rows of the clicked tree go to the other one: off the active tree, onto the available.
void MoveSelectedRows(void* root, void* userdata) {
  const AovRows rows = SelectedAovRows(root);
  if (IsActiveTree(root))
    Gui(userdata)->DeactivateAovs(rows);
  else
    Gui(userdata)->ActivateAovs(rows);
  EventAdd();
}

}  // namespace

// ---- drivers ---------------------------------------------------------------------------

DriverTreeViewFunctions& DriverTreeViewFunctions::Get() {
  static DriverTreeViewFunctions functions;
  return functions;
}

// Columns other than 0 get no width, in step with DrawLabel, which paints column 0 only.
Int32 DriverTreeViewFunctions::GetColumnWidth(void*, void*, void*, Int32 column, GeUserArea*) {
  return column == 0 ? kColumnWidth : 0;
}
Int32 DriverTreeViewFunctions::GetHeaderColumnWidth(void*, void*, Int32 column, GeUserArea*) {
  return column == 0 ? kColumnWidth : 0;
}
Int32 DriverTreeViewFunctions::GetLineHeight(void*, void*, void*, Int32, GeUserArea*) { return 14; }

void DriverTreeViewFunctions::GetColors(void*, void*, void*, GeData* normal, GeData* selected) {
  if (normal) *normal = GeData(COLOR_TEXT);
  if (selected) *selected = GeData(COLOR_TEXT);
}

void DriverTreeViewFunctions::DrawCell(void*, void*, void* obj, Int32 column, DrawInfo* info,
                                       const GeData& background) {
  if (obj) DrawLabel(static_cast<DriverTreeItem*>(obj)->label, column, info, background);
}

String DriverTreeViewFunctions::GetName(void*, void*, void* obj) {
  return obj ? static_cast<DriverTreeItem*>(obj)->label : String();
}

// Differs from kAovRowsDragType, so the AOV trees refuse a dragged driver row.
Int32 DriverTreeViewFunctions::GetDragType(void*, void*, void*) { return DRAGTYPE_TREE_ITEM; }
Int32 DriverTreeViewFunctions::DragStart(void*, void*, void*) { return TREEVIEW_DRAG_MOVE; }

void DriverTreeViewFunctions::CreateContextMenu(void*, void*, void*, Int32, BaseContainer* menu) {
  if (menu) menu->SetString(kSelectAllDrivers, String("Select All"));
}

// Reset deletes just the driver under the cursor and nothing when obj is null; remove ignores both
// the clicked row and the selection. Unknown commands also send the event and report true.
Bool DriverTreeViewFunctions::ContextMenuCall(void* root, void* userdata, void* obj, Int32, Int32 command) {
  if (command == ID_TREEVIEW_CONTEXT_RESET) {
    if (obj) Gui(userdata)->DeleteDrivers({static_cast<DriverTreeItem*>(obj)->Driver()});
  } else if (command == ID_TREEVIEW_CONTEXT_REMOVE) {
    Gui(userdata)->DeleteAllDrivers();
  } else if (command == kSelectAllDrivers) {
    SelectAllRows(root);
  }
  EventAdd();
  return true;
}

Bool DriverTreeViewFunctions::KeyboardInput(void* root, void* userdata, void*, const BaseContainer& msg) {
  if (!IsCtrlA(msg)) return TreeKeyInput(*this, root, userdata, msg);
  SelectAllRows(root);
  EventAdd();
  return true;
}

void DriverTreeViewFunctions::DeletePressed(void*, void* userdata) {
  Gui(userdata)->DeleteDrivers(Gui(userdata)->CollectSelectedDrivers());
  EventAdd();
}

void DriverTreeViewFunctions::SelectionChanged(void*, void* userdata) {
  // The AOV trees are rebuilt before the settings are updated, because the settings section
  // follows the selection of the active AOV tree.
  Gui(userdata)->BuildAovTrees(false, false);
  Gui(userdata)->UpdateAovSettings();
}

// ---- AOVs ------------------------------------------------------------------------------

AovTreeViewFunctions& AovTreeViewFunctions::Get() {
  static AovTreeViewFunctions functions;
  return functions;
}

Int32 AovTreeViewFunctions::GetColumnWidth(void*, void*, void*, Int32 column, GeUserArea*) {
  return column == 0 ? kColumnWidth : 0;
}
Int32 AovTreeViewFunctions::GetHeaderColumnWidth(void*, void*, Int32 column, GeUserArea*) {
  return column == 0 ? kColumnWidth : 0;
}
Int32 AovTreeViewFunctions::GetLineHeight(void*, void*, void*, Int32, GeUserArea*) { return 16; }

// Rows flagged partial report the disabled colour whether selected or not; a null row reports the
// normal one.
void AovTreeViewFunctions::GetColors(void*, void*, void* obj, GeData* normal, GeData* selected) {
  const Int32 color = obj && AovRow(obj)->partial ? COLOR_TEXT_DISABLED : COLOR_TEXT;
  if (normal) *normal = GeData(color);
  if (selected) *selected = GeData(color);
}

void AovTreeViewFunctions::DrawCell(void*, void*, void* obj, Int32 column, DrawInfo* info, const GeData& background) {
  if (obj) DrawLabel(AovRow(obj)->label, column, info, background);
}

String AovTreeViewFunctions::GetName(void*, void*, void* obj) { return obj ? AovRow(obj)->label : String(); }

Int32 AovTreeViewFunctions::GetDragType(void*, void*, void*) { return kAovRowsDragType; }
Int32 AovTreeViewFunctions::DragStart(void*, void*, void*) { return TREEVIEW_DRAG_MOVE; }

void* AovTreeViewFunctions::GetDragObject(void* root, void*, void*) { return new AovRows(SelectedAovRows(root)); }

void AovTreeViewFunctions::FreeDragObject(void*, void*, void* dragobject) { delete static_cast<AovRows*>(dragobject); }

Int32 AovTreeViewFunctions::AcceptDragObject(void* root, void*, void*, Int32 dragtype, void* dragobject, Bool&) {
  if (dragtype != kAovRowsDragType || !dragobject) return 0;
  const AovRows& rows = *static_cast<AovRows*>(dragobject);
  // The empty test has to come first, since front() on an empty vector is undefined. One drag
  // collects rows from a single tree, so the root of the first row is enough to refuse a drop onto
  // its own tree.
  if (rows.empty() || TreeItem::GetRoot(rows.front()) == root) return 0;
  return INSERT_BEFORE;
}

void AovTreeViewFunctions::InsertObject(void* root, void* userdata, void* obj, Int32 dragtype, void* dragobject,
                                        Int32, Bool) {
  Bool copy = false;
  // Applies the same rules again at the drop itself. The local copy only fills the reference
  // parameter and is not used afterwards.
  if (!AcceptDragObject(root, userdata, obj, dragtype, dragobject, copy)) return;
  const AovRows rows = *static_cast<AovRows*>(dragobject);
  // Here root is the tree being dropped onto, so the calls are the reverse of those in
  // MoveSelectedRows.
  if (IsActiveTree(root))
    Gui(userdata)->ActivateAovs(rows);
  else
    Gui(userdata)->DeactivateAovs(rows);
  EventAdd();
}

// Moves the whole selection; the row under the mouse is not looked at.
void AovTreeViewFunctions::ItemDoubleClicked(void* root, void* userdata, void*, Int32, MouseInfo*) {
  MoveSelectedRows(root, userdata);
}

void AovTreeViewFunctions::CreateContextMenu(void* root, void*, void*, Int32, BaseContainer* menu) {
  if (!menu) return;
  // These two entries are removed because this class's ContextMenuCall has no branch for them.
  menu->RemoveData(ID_TREEVIEW_CONTEXT_RESET);
  menu->RemoveData(ID_TREEVIEW_CONTEXT_REMOVE);
  menu->SetString(kToggleAovs, String(IsActiveTree(root) ? "Deactivate" : "Activate"));
  menu->SetString(kSelectAllAovs, String("Select All"));
}

Bool AovTreeViewFunctions::ContextMenuCall(void* root, void* userdata, void*, Int32, Int32 command) {
  if (command == kToggleAovs) {
    MoveSelectedRows(root, userdata);
    // Returns early because MoveSelectedRows has already called EventAdd.
    return true;
  }
  if (command == kSelectAllAovs) SelectAllRows(root);
  EventAdd();
  return true;
}

Bool AovTreeViewFunctions::KeyboardInput(void* root, void* userdata, void*, const BaseContainer& msg) {
  if (!IsCtrlA(msg)) return TreeKeyInput(*this, root, userdata, msg);
  SelectAllRows(root);
  EventAdd();
  return true;
}

// Deleting in the active tree means deactivating the selected rows. In the available tree no row
// moves and only the refresh event is sent.
void AovTreeViewFunctions::DeletePressed(void* root, void* userdata) {
  if (IsActiveTree(root)) {
    MoveSelectedRows(root, userdata);
    return;
  }
  EventAdd();
}

void AovTreeViewFunctions::SelectionChanged(void* root, void* userdata) {
  // The AOV settings section follows the active tree's selection.
  if (root && static_cast<AovTreeItem*>(root)->active) Gui(userdata)->UpdateAovSettings();
}
