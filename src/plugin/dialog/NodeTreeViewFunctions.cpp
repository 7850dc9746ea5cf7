/*
 * Lets the host's tree view walk, draw and operate a tree of linked items. The host passes the
 * root and the GUI into each callback, so the open and selected flags live in the items and
 * everything else in the GUI. Keys and clicks either change those flags and refresh the view, or
 * end in the GUI's Choose. The root itself is not a row: walking starts at its first child, and
 * key handling takes care not to select it.
 */
#include "plugin/dialog/NodeTreeViewFunctions.h"
#include "c4d_gedialog.h"
#include "c4d_treeview.h"

#include "plugin/dialog/OstrelNodeTreeGui.h"

namespace {

// Items reach the host as TreeItem pointers turned into void*, so the way back goes through
// TreeItem before the downcast.
NodeTreeEntry* Item(void* obj) { return static_cast<NodeTreeEntry*>(static_cast<TreeItem*>(obj)); }
OstrelNodeTreeGui* Gui(void* userdata) { return static_cast<OstrelNodeTreeGui*>(userdata); }

// Both ids are required, which rules out categories (type id -1) and the root.
bool IsNodeEntry(const NodeTreeEntry* entry) { return entry && entry->nodeTypeId > 0 && entry->gvOperatorId > 0; }

// Selects the item alone, makes it current and shows it.
void Target(OstrelNodeTreeGui* gui, TreeItem* root, TreeItem* item) {
  // Clearing the whole tree first keeps the selection single, which the key handling relies on
  // when it takes the first selected item as the current one.
  TreeItem::DeselectAll(root);
  item->selected = true;
  if (TreeViewCustomGui* tree = gui->GetTree()) {
    tree->SetFocusItem(item);
    tree->MakeVisible(item);
    tree->Refresh();
  }
}

}  // namespace

// One instance can serve all trees because the class holds no data of its own.
NodeTreeViewFunctions* NodeTreeViewFunctions::Get() {
  static NodeTreeViewFunctions functions;
  return &functions;
}

void* NodeTreeViewFunctions::GetFirst(void* root, void*) { return root ? static_cast<TreeItem*>(root)->child : nullptr; }
void* NodeTreeViewFunctions::GetDown(void*, void*, void* obj) { return obj ? static_cast<TreeItem*>(obj)->child : nullptr; }
void* NodeTreeViewFunctions::GetNext(void*, void*, void* obj) { return obj ? static_cast<TreeItem*>(obj)->next : nullptr; }
void* NodeTreeViewFunctions::GetPred(void*, void*, void* obj) { return obj ? static_cast<TreeItem*>(obj)->prev : nullptr; }
Bool NodeTreeViewFunctions::IsSelected(void*, void*, void* obj) { return obj && static_cast<TreeItem*>(obj)->selected; }

// The mode is ignored: whatever the host asks for, the old selection goes and obj, if given,
// becomes the only selected item. A null obj just clears the selection.
void NodeTreeViewFunctions::Select(void* root, void*, void* obj, Int32) {
  if (root) TreeItem::DeselectAll(static_cast<TreeItem*>(root));
  if (obj) static_cast<TreeItem*>(obj)->selected = true;
}

Bool NodeTreeViewFunctions::IsOpened(void*, void*, void* obj) { return obj && static_cast<TreeItem*>(obj)->open; }
void NodeTreeViewFunctions::Open(void*, void*, void* obj, Bool onoff) {
  if (obj) static_cast<TreeItem*>(obj)->open = onoff;
}
String NodeTreeViewFunctions::GetName(void*, void*, void* obj) { return obj ? static_cast<TreeItem*>(obj)->name : String(); }
// The address serves as the id, so it is unique among live items but does not carry over to a
// rebuilt tree.
Int NodeTreeViewFunctions::GetId(void*, void*, void* obj) { return reinterpret_cast<Int>(obj); }

Int32 NodeTreeViewFunctions::GetColumnWidth(void*, void*, void*, Int32 column, GeUserArea*) {
  return column == 0 ? 150 : column == 1 ? 10 : 0;
}
Int32 NodeTreeViewFunctions::GetHeaderColumnWidth(void*, void*, Int32 column, GeUserArea*) {
  return column == 0 ? 150 : column == 1 ? 10 : 0;
}

void NodeTreeViewFunctions::DrawCell(void*, void*, void* obj, Int32 column, DrawInfo* info, const GeData& background) {
  NodeTreeEntry* entry = Item(obj);
  if (!entry || !info || !info->frame) return;
  const Int32 x = info->xpos, y = info->ypos;
  if (column == 0) {
    // The name sits on the row's own background, the highlight of a selected row included.
    info->frame->DrawSetTextCol(COLOR_TEXT_DISABLED, background.GetType() == DA_LONG ? background.GetInt32() : COLOR_BG);
    info->frame->DrawText(entry->name, x, y);
  } else if (column == 1) {
    // A category with a colour gets a small swatch; one without (colorId -1) falls through to the
    // second text, like other entries.
    if (entry->nodeTypeId == -1 && entry->colorId >= 0) {
      info->frame->DrawSetPen(static_cast<Float32>(entry->color[0]), static_cast<Float32>(entry->color[1]),
                              static_cast<Float32>(entry->color[2]));
      info->frame->DrawRectangle(x - 3, y + 2, x + 2, y + 14);
    } else if (!entry->secondText.IsEmpty()) {
      info->frame->DrawSetTextCol(COLOR_TEXT_DISABLED, COLOR_BG);
      info->frame->DrawText(entry->secondText, x - 2, y + 2);
    }
  }
}

Int32 NodeTreeViewFunctions::GetDragType(void*, void*, void*) { return DRAGTYPE_TREE_ITEM; }
void* NodeTreeViewFunctions::GetDragObject(void*, void*, void* obj) { return obj; }
// The drag object is the tree's own item, not a copy, so there is nothing to release here.
void NodeTreeViewFunctions::FreeDragObject(void*, void*, void*) {}

Bool NodeTreeViewFunctions::KeyboardInput(void* root, void* userdata, void*, const BaseContainer& msg) {
  OstrelNodeTreeGui* gui = Gui(userdata);
  auto* top = static_cast<TreeItem*>(root);
  if (!gui || !top) return true;
  gui->keyInTree = true;
  const Int32 channel = msg.GetInt32(BFM_INPUT_CHANNEL);
  const Int32 qualifier = msg.GetInt32(BFM_INPUT_QUALIFIER);
  TreeItem* selected = top->child ? TreeItem::FindFirstSelected(top->child) : nullptr;
  TreeItem* target = nullptr;
  // Arrow keys count only without a qualifier and with a selected item to start from; Enter below
  // needs just the selection.
  const bool arrows = qualifier == 0 && selected;
  if (arrows && channel == KEY_UP) {
    target = TreeItem::GetPrevVisible(selected);
    // Moving up from the first row can arrive at the root, which is not shown, so the selection
    // stays where it is.
    if (target == top) target = nullptr;
  } else if (arrows && channel == KEY_DOWN) {
    target = TreeItem::GetNextVisible(selected);
  } else if (arrows && channel == KEY_LEFT) {
    // The first Left closes an open item, and a second one moves to its parent. Items directly
    // under the root stay put.
    if (selected->open) {
      selected->open = false;
      gui->Refresh();
    } else if (selected->parent != top) {
      target = selected->parent;
    }
  } else if (arrows && channel == KEY_RIGHT) {
    NodeTreeEntry* entry = Item(selected);
    // Right only opens a closed category and leaves the selection on it; Down then steps to its
    // children.
    if (entry->nodeTypeId == -1 && !entry->preset && !entry->open) {
      entry->open = true;
      gui->Refresh();
    }
  } else if (channel == KEY_ENTER && selected) {
    NodeTreeEntry* entry = Item(selected);
    if (IsNodeEntry(entry) || entry->preset) gui->Choose(*entry);
    // The focus item is cleared after Enter even when the selected item was a category and nothing
    // was chosen.
    if (gui->GetTree()) gui->GetTree()->SetFocusItem(nullptr);
    return true;
  }
  if (target) Target(gui, top, target);
  return true;
}

Bool NodeTreeViewFunctions::DoubleClick(void*, void*, void*, Int32, MouseInfo*) { return false; }

Bool NodeTreeViewFunctions::MouseDown(void*, void* userdata, void* obj, Int32, MouseInfo*, Bool rightButton) {
  OstrelNodeTreeGui* gui = Gui(userdata);
  NodeTreeEntry* entry = Item(obj);
  // Rows that are not node entries go to the host even in choose-on-click mode, so clicking a
  // category does not choose it.
  if (!gui || !gui->chooseOnClick || rightButton || !IsNodeEntry(entry)) return false;  // the host selects the row
  gui->Choose(*entry);
  return true;
}
