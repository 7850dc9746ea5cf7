// The host's tree-view gadget (custom GUI 1000475): rows walked through the view's
// callbacks, the current row, the in-place name editor, and the test controls that click
// and type in it.
#include <vector>

#include "c4d_treeview.h"
#include "host_testing_dialogs.h"

// ---- host defaults of the callbacks ---------------------------------------------------------

void* TreeViewFunctions::GetPred(void*, void*, void*) { return nullptr; }
Bool TreeViewFunctions::IsSelected(void*, void*, void*) { return false; }
void TreeViewFunctions::Select(void*, void*, void*, Int32) {}
void TreeViewFunctions::SelectionChanged(void*, void*) {}
// With this default Walk does not descend, so a view that keeps it shows its top-level rows only.
Bool TreeViewFunctions::IsOpened(void*, void*, void*) { return false; }
void TreeViewFunctions::Open(void*, void*, void*, Bool) {}
void TreeViewFunctions::SetName(void*, void*, void*, const String&) {}
// Leaves the colour untouched, so TreeViewRows reports a default GeData as the background.
void TreeViewFunctions::GetBackgroundColor(void*, void*, void*, Int32, GeData*) {}
Int32 TreeViewFunctions::AcceptDragObject(void*, void*, void*, Int32, void*, Bool&) { return 0; }
void TreeViewFunctions::InsertObject(void*, void*, void*, Int32, void*, Int32, Bool) {}
// False means the click was not handled, and ClickTreeRow then goes on to Select.
Bool TreeViewFunctions::MouseDown(void*, void*, void*, Int32, MouseInfo*, Bool) { return false; }
Bool TreeViewFunctions::DoubleClick(void*, void*, void*, Int32, MouseInfo*) { return false; }
Bool TreeViewFunctions::KeyboardInput(void*, void*, void*, const BaseContainer&) { return false; }

namespace {

// The gadget's drawing area: Enter opens the name editor on the current row.
class TreeViewArea : public GeUserArea {
 public:
  // The reference stays valid because the tree's State owns the area.
  explicit TreeViewArea(TreeViewCustomGui& tree) : tree_(tree) {}
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;

 private:
  TreeViewCustomGui& tree_;
};

}  // namespace

// Holds what SetRoot and SetLayout passed in, plus the click and editor state. The row pointers
// belong to the view and are only compared or handed back to its callbacks. Rows are not cached:
// each query walks the callbacks again and so sees the view's present structure.
struct TreeViewCustomGui::State {
  void* root = nullptr;
  TreeViewFunctions* functions = nullptr;
  void* userdata = nullptr;
  Int32 columns = 0;
  BaseContainer layout;
  Int32 refreshes = 0;
  void* current = nullptr;  // the row last clicked
  void* editing = nullptr;  // the row whose name editor is open
  std::unique_ptr<TreeViewArea> area;

  // The visible rows in display order with their depth.
  void Walk(void* obj, Int32 depth, std::vector<std::pair<void*, Int32>>& rows) const {
    // Siblings are taken in a loop and children by recursion, a parent before its children. An
    // open A with child A1, followed by B, gives (A, 0), (A1, 1), (B, 0).
    for (; obj; obj = functions->GetNext(root, userdata, obj)) {
      rows.emplace_back(obj, depth);
      if (functions->IsOpened(root, userdata, obj))
        Walk(functions->GetDown(root, userdata, obj), depth + 1, rows);
    }
  }
  std::vector<std::pair<void*, Int32>> Rows() const {
    std::vector<std::pair<void*, Int32>> rows;
    // Without callbacks there are no rows. RowAt then returns null, which is why the click
    // controls can use the callbacks unchecked once they have a row.
    if (functions) Walk(functions->GetFirst(root, userdata), 0, rows);
    return rows;
  }
  void* RowAt(Int32 line) const {
    const auto rows = Rows();
    // Lines count from 0 over the visible rows; one outside the range gives null.
    return line >= 0 && line < static_cast<Int32>(rows.size()) ? rows[static_cast<size_t>(line)].first : nullptr;
  }
  // The current row: the one last clicked while still shown, else the first selected one.
  void* Current() const {
    // Looking the clicked row up among the visible ones discards it when its parent was closed or
    // the row has gone from the view.
    const auto rows = Rows();
    for (const auto& row : rows)
      if (row.first == current) return current;
    for (const auto& row : rows)
      if (functions->IsSelected(root, userdata, row.first)) return row.first;
    return nullptr;
  }
};

// Yields a mutable State even for a const tree, since constness of the smart pointer does not
// extend to what it points to.
TreeViewCustomGui::State& TreeViewState(const TreeViewCustomGui& tree) { return *tree.state_; }

namespace {

Int32 TreeViewArea::Message(const BaseContainer& msg, BaseContainer& result) {
  TreeViewCustomGui::State& state = TreeViewState(tree_);
  // Other messages, and input arriving before SetRoot has supplied callbacks, go to the base
  // class.
  if (msg.GetId() != BFM_INPUT || !state.functions) return GeUserArea::Message(msg, result);
  void* row = state.Current();
  // Enter opens the editor and is still forwarded to KeyboardInput below. The result reflects the
  // callback's answer alone, so 0 does not mean that the editor stayed shut.
  if (msg.GetInt32(BFM_INPUT_DEVICE) == BFM_INPUT_KEYBOARD && msg.GetInt32(BFM_INPUT_CHANNEL) == KEY_ENTER && row)
    state.editing = row;
  return state.functions->KeyboardInput(state.root, state.userdata, row, msg) ? 1 : 0;
}

}  // namespace

TreeViewCustomGui::TreeViewCustomGui(const BaseContainer& settings, GeDialog* dialog, Int32 gadgetId)
    : BaseCustomGui(settings, dialog, gadgetId), state_(std::make_unique<State>()) {
  state_->area = std::make_unique<TreeViewArea>(*this);
}

// Defaulted at this point because destroying the State needs its complete type.
TreeViewCustomGui::~TreeViewCustomGui() = default;

// The clicked and edited rows are pointers into the previous tree, so they are dropped along with
// it. Null callbacks are accepted and leave the gadget without rows.
Bool TreeViewCustomGui::SetRoot(void* root, TreeViewFunctions* functions, void* userdata) {
  state_->root = root;
  state_->functions = functions;
  state_->userdata = userdata;
  state_->current = nullptr;
  state_->editing = nullptr;
  return true;
}

// Counting is enough, as there are no cached rows to renew.
void TreeViewCustomGui::Refresh() { ++state_->refreshes; }

Bool TreeViewCustomGui::SetLayout(Int32 columns, const BaseContainer& layout) {
  state_->columns = columns;
  state_->layout = layout;
  return true;
}

GeUserArea* TreeViewCustomGui::GetTreeViewArea() { return state_->area.get(); }

// ---- test controls ------------------------------------------------------------------------------

namespace hosttest {

// Takes a snapshot of the visible rows. The callbacks need no null check in the loop, because Rows
// is empty without them.
std::vector<TreeRow> TreeViewRows(const TreeViewCustomGui& tree) {
  const TreeViewCustomGui::State& state = TreeViewState(tree);
  std::vector<TreeRow> rows;
  Int32 line = 0;
  for (const auto& [obj, depth] : state.Rows()) {
    TreeRow row;
    row.object = obj;
    row.depth = depth;
    row.name = state.functions->GetName(state.root, state.userdata, obj).GetUtf8();
    row.id = state.functions->GetId(state.root, state.userdata, obj);
    row.selected = state.functions->IsSelected(state.root, state.userdata, obj);
    row.opened = state.functions->IsOpened(state.root, state.userdata, obj);
    GeData color;
    // The callback receives the display line, counted from 0 across all depths, not the position
    // among siblings.
    state.functions->GetBackgroundColor(state.root, state.userdata, obj, line++, &color);
    row.background = color;
    rows.push_back(row);
  }
  return rows;
}

Int32 TreeViewRefreshCount(const TreeViewCustomGui& tree) { return TreeViewState(tree).refreshes; }

// Returns false only when the line has no row; a click counts as made whether MouseDown or Select
// dealt with it.
Bool ClickTreeRow(TreeViewCustomGui& tree, Int32 line, Int32 mode, Int32 column, bool processed) {
  TreeViewCustomGui::State& state = TreeViewState(tree);
  void* obj = state.RowAt(line);
  if (!obj) return false;
  // Set before the callbacks run, so the clicked row is already current if they send input to the
  // area.
  state.current = obj;
  MouseInfo info;
  info.line = line;
  info.column = column;
  info.processed = processed ? 1 : 0;
  if (state.functions->MouseDown(state.root, state.userdata, obj, column, &info, false)) return true;
  state.functions->Select(state.root, state.userdata, obj, mode);
  return true;
}

// Makes the row current but does not select it. The result is the callback's own, so false can
// mean a missing row or an unhandled double click.
Bool DoubleClickTreeRow(TreeViewCustomGui& tree, Int32 line, Int32 column, bool processed) {
  TreeViewCustomGui::State& state = TreeViewState(tree);
  void* obj = state.RowAt(line);
  if (!obj) return false;
  state.current = obj;
  MouseInfo info;
  info.line = line;
  info.column = column;
  info.processed = processed ? 1 : 0;
  return state.functions->DoubleClick(state.root, state.userdata, obj, column, &info);
}

Bool ToggleTreeRow(TreeViewCustomGui& tree, Int32 line) {
  TreeViewCustomGui::State& state = TreeViewState(tree);
  void* obj = state.RowAt(line);
  if (!obj) return false;
  // The gadget keeps no open flag of its own. The toggle shows in the next walk only if the view's
  // Open changes what its IsOpened returns.
  state.functions->Open(state.root, state.userdata, obj, !state.functions->IsOpened(state.root, state.userdata, obj));
  return true;
}

// Takes the same path as a real key, through the area's Message, and returns what that returns.
// TreeNameEditorRow tells whether the editor opened.
Int32 PressEnterInTree(TreeViewCustomGui& tree) {
  BaseContainer event(BFM_INPUT);
  event.SetInt32(BFM_INPUT_DEVICE, BFM_INPUT_KEYBOARD);
  event.SetInt32(BFM_INPUT_CHANNEL, KEY_ENTER);
  event.SetInt32(BFM_INPUT_VALUE, 1);
  BaseContainer result;
  return tree.GetTreeViewArea()->Message(event, result);
}

void* TreeNameEditorRow(const TreeViewCustomGui& tree) { return TreeViewState(tree).editing; }

Bool ConfirmTreeName(TreeViewCustomGui& tree, const String& name) {
  TreeViewCustomGui::State& state = TreeViewState(tree);
  // An open editor implies that callbacks are set: Message opens it only with callbacks present,
  // and SetRoot closes it.
  if (!state.editing) return false;
  void* obj = state.editing;
  // Closed before SetName runs, so the callback finds no open editor, and a second confirm returns
  // false without renaming again.
  state.editing = nullptr;
  state.functions->SetName(state.root, state.userdata, obj, name);
  return true;
}

}  // namespace hosttest
