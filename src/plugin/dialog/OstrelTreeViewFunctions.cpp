/*
 * Lets the host's tree view walk and edit a tree of TreeItem nodes. The callbacks cast the view's
 * opaque pointers back to TreeItem and use its links and flags directly, so selection, open state
 * and name live in the nodes and not in the view. Selecting and double-clicking end in the hooks
 * SelectionChanged and ItemDoubleClicked. Drops are refused here.
 */
#include "plugin/dialog/OstrelTreeViewFunctions.h"

#include "plugin/util/host/TreeItem.h"

namespace {

TreeItem* Item(void* obj) { return static_cast<TreeItem*>(obj); }

}  // namespace

// The root itself is not listed; the view starts at its first child.
void* OstrelTreeViewFunctions::GetFirst(void* root, void*) { return root ? Item(root)->child : nullptr; }
void* OstrelTreeViewFunctions::GetDown(void*, void*, void* obj) { return obj ? Item(obj)->child : nullptr; }
void* OstrelTreeViewFunctions::GetNext(void*, void*, void* obj) { return obj ? Item(obj)->next : nullptr; }
void* OstrelTreeViewFunctions::GetPred(void*, void*, void* obj) { return obj ? Item(obj)->prev : nullptr; }

void OstrelTreeViewFunctions::GetBackgroundColor(void*, void*, void* obj, Int32, GeData* col) {
  if (col) *col = GeData(obj && Item(obj)->selected ? COLOR_BG_HIGHLIGHT : COLOR_BG);
}

Bool OstrelTreeViewFunctions::IsSelected(void*, void*, void* obj) { return obj && Item(obj)->selected; }

void OstrelTreeViewFunctions::Select(void* root, void* userdata, void* obj, Int32 mode) {
  if (obj) {
    // Without multiSelect every mode leaves obj as the single selected item, even SELECTION_SUB on
    // an item already selected.
    if (!multiSelect || mode == SELECTION_NEW) {
      TreeItem::DeselectAll(Item(root));
      Item(obj)->selected = true;
    } else if (mode == SELECTION_ADD) {
      Item(obj)->selected = true;
    } else if (mode == SELECTION_SUB) {
      Item(obj)->selected = false;
    }
  }
  // Also runs when obj is null, where no selection flag has changed.
  SelectionChanged(root, userdata);
}

Bool OstrelTreeViewFunctions::IsOpened(void*, void*, void* obj) { return obj && Item(obj)->open; }

void OstrelTreeViewFunctions::Open(void*, void*, void* obj, Bool onoff) {
  if (obj) Item(obj)->open = onoff;
}

String OstrelTreeViewFunctions::GetName(void*, void*, void* obj) { return obj ? Item(obj)->name : String(); }

void OstrelTreeViewFunctions::SetName(void*, void*, void* obj, const String& name) {
  if (obj) Item(obj)->name = name;
}

// The node's address serves as its id: unique among living nodes, but not lasting when a tree is
// rebuilt.
Int OstrelTreeViewFunctions::GetId(void*, void*, void* obj) { return reinterpret_cast<Int>(obj); }

Int32 OstrelTreeViewFunctions::AcceptDragObject(void*, void*, void*, Int32, void*, Bool&) { return 0; }

void OstrelTreeViewFunctions::InsertObject(void*, void*, void*, Int32, void*, Int32, Bool) {}

Bool OstrelTreeViewFunctions::MouseDown(void*, void*, void*, Int32, MouseInfo*, Bool) { return false; }

Bool OstrelTreeViewFunctions::DoubleClick(void* root, void* userdata, void* obj, Int32 col, MouseInfo* mouseinfo) {
  // A click already processed does not reach the hook; either way the view is told that it was
  // handled.
  if (mouseinfo && mouseinfo->processed) return true;
  ItemDoubleClicked(root, userdata, obj, col, mouseinfo);
  return true;
}

void OstrelTreeViewFunctions::ItemDoubleClicked(void*, void*, void*, Int32, MouseInfo*) {}

void OstrelTreeViewFunctions::BeginRename(void*, void* userdata) {
  TreeViewCustomGui* tree = GetTreeView(userdata);
  if (!tree) return;
  // Set before the made-up Enter press below is sent, so that code run by that Message call can
  // already see it.
  renamePending = true;
  BaseContainer event(BFM_INPUT);
  event.SetInt32(BFM_INPUT_DEVICE, BFM_INPUT_KEYBOARD);
  event.SetInt32(BFM_INPUT_CHANNEL, KEY_ENTER);
  event.SetInt32(BFM_INPUT_QUALIFIER, 0);
  event.SetInt32(BFM_INPUT_MODIFIERS, 0);
  event.SetInt32(BFM_INPUT_VALUE, 1);
  event.SetFloat(BFM_INPUT_VALUE_REAL, 1.0);
  event.SetString(BFM_INPUT_ASC, String());
  BaseContainer result;
  if (GeUserArea* area = tree->GetTreeViewArea()) area->Message(event, result);
}
