/*
 * Handles one key press against the first selected row below the hidden root. Moves go through the
 * view's Select, so its selection reaction runs, and the gadget then focuses and scrolls to the
 * row. Opening and closing only flip the row's flag, which the closing Refresh makes visible.
 */
#include "plugin/dialog/TreeKeyInput.h"

#include "plugin/util/host/TreeItem.h"

namespace {

// Selects the row alone through the view, then shows it in the gadget.
void SelectAlone(OstrelTreeViewFunctions& view, void* root, void* userdata, TreeItem* row) {
  view.Select(root, userdata, row, SELECTION_NEW);
  if (TreeViewCustomGui* tree = view.GetTreeView(userdata)) {
    tree->SetFocusItem(row);
    tree->MakeVisible(row);
  }
}

}  // namespace

bool TreeKeyInput(OstrelTreeViewFunctions& view, void* root, void* userdata, const BaseContainer& msg,
                  const std::function<void(TreeItem*)>& onEnter) {
  auto* top = static_cast<TreeItem*>(root);
  if (!top) return true;
  const Int32 key = msg.GetInt32(BFM_INPUT_CHANNEL);
  TreeItem* first = TreeItem::FindFirstSelected(top->child);
  TreeViewCustomGui* tree = view.GetTreeView(userdata);

  if (key == KEY_ENTER) {
    if (first && onEnter) onEnter(first);
    // A pending rename keeps the focus item, since the name editor opens on it; the flag is then
    // cleared, so it covers one Enter only.
    if (tree && !view.renamePending) tree->SetFocusItem(nullptr);
    view.renamePending = false;
    return true;
  }
  // Checked after Enter, so a modifier disables the arrows but not Enter.
  if (msg.GetInt32(BFM_INPUT_QUALIFIER) != 0) return true;

  switch (key) {
    case KEY_UP: {
      TreeItem* above = first ? TreeItem::GetPrevVisible(first) : nullptr;
      // The row before the first top-level one can be the root itself, which must not be selected.
      if (above && above != top) SelectAlone(view, root, userdata, above);
      break;
    }
    case KEY_DOWN: {
      TreeItem* below = first ? TreeItem::GetNextVisible(first) : top->child;
      if (below) SelectAlone(view, root, userdata, below);
      break;
    }
    case KEY_LEFT:
      if (!first) break;
      if (first->open) {
        first->open = false;
      } else if (first->parent && first->parent != top) {
        SelectAlone(view, root, userdata, first->parent);
      } else {
        // Up from a top-level row is the hidden root: no visible row stays selected.
        TreeItem::DeselectAll(top);
        // DeselectAll bypasses Select, so the change is reported here.
        view.SelectionChanged(root, userdata);
      }
      break;
    case KEY_RIGHT:
      if (first && !first->open) first->open = true;
      break;
    default:
      break;
  }
  if (tree) tree->Refresh();
  return true;
}
