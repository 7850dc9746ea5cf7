// The host's tree-view gadget (custom GUI 1000475): rows walked through the view's
// callbacks, the current row, the in-place name editor, and the test controls that click
// and type in it.
#include <vector>

#include "c4d_treeview.h"
#include "host_testing_dialogs.h"
#include "host_testing_gui.h"
#include "treeview_internal.h"

// ---- host defaults of the callbacks ---------------------------------------------------------

void* TreeViewFunctions::GetPred(void*, void*, void*) { return nullptr; }
Bool TreeViewFunctions::IsSelected(void*, void*, void*) { return false; }
void TreeViewFunctions::Select(void*, void*, void*, Int32) {}
void TreeViewFunctions::SelectionChanged(void*, void*) {}
// With this default Walk() does not go below the top level, so a view that does not override it
// shows a flat list.
Bool TreeViewFunctions::IsOpened(void*, void*, void*) { return false; }
void TreeViewFunctions::Open(void*, void*, void*, Bool) {}
void TreeViewFunctions::SetName(void*, void*, void*, const String&) {}
void TreeViewFunctions::GetBackgroundColor(void*, void*, void*, Int32, GeData*) {}
// Zero means the drop is refused; the drag functions below then skip InsertObject().
Int32 TreeViewFunctions::AcceptDragObject(void*, void*, void*, Int32, void*, Bool&) { return 0; }
void TreeViewFunctions::InsertObject(void*, void*, void*, Int32, void*, Int32, Bool) {}
// False means the click was not handled, so ClickTreeRow() goes on to select the row.
Bool TreeViewFunctions::MouseDown(void*, void*, void*, Int32, MouseInfo*, Bool) { return false; }
Bool TreeViewFunctions::DoubleClick(void*, void*, void*, Int32, MouseInfo*) { return false; }
Bool TreeViewFunctions::KeyboardInput(void*, void*, void*, const BaseContainer&) { return false; }
Int32 TreeViewFunctions::GetColumnWidth(void*, void*, void*, Int32, GeUserArea*) { return 0; }
Int32 TreeViewFunctions::GetHeaderColumnWidth(void*, void*, Int32, GeUserArea*) { return 0; }
// Zero leaves the height to the host, and GetRowRect() then uses its own default.
Int32 TreeViewFunctions::GetLineHeight(void*, void*, void*, Int32, GeUserArea*) { return 0; }
void TreeViewFunctions::GetColors(void*, void*, void*, GeData*, GeData*) {}
void TreeViewFunctions::DrawCell(void*, void*, void*, Int32, DrawInfo*, const GeData&) {}
// Without the enabled bit TickTreeCheckbox() refuses to tick the cell.
Int32 TreeViewFunctions::IsChecked(void*, void*, void*, Int32) { return 0; }
void TreeViewFunctions::SetCheck(void*, void*, void*, Int32, Bool, const BaseContainer&) {}
// Zero means the row cannot be dragged. It is tested before DragStart(), so the permissive default
// of that one does not make rows draggable by itself.
Int32 TreeViewFunctions::GetDragType(void*, void*, void*) { return 0; }
Int32 TreeViewFunctions::DragStart(void*, void*, void*) { return TREEVIEW_DRAG_MOVE | TREEVIEW_DRAG_COPY; }
void* TreeViewFunctions::GetDragObject(void*, void*, void*) { return nullptr; }
void TreeViewFunctions::FreeDragObject(void*, void*, void*) {}
void TreeViewFunctions::CreateContextMenu(void*, void*, void*, Int32, BaseContainer*) {}
Bool TreeViewFunctions::ContextMenuCall(void*, void*, void*, Int32, Int32) { return false; }
void TreeViewFunctions::DeletePressed(void*, void*) {}

namespace {

// The gadget's drawing area: Enter opens the name editor on the current row, Delete deletes
// the selection.
class TreeViewArea : public GeUserArea {
 public:
  explicit TreeViewArea(TreeViewCustomGui& tree) : tree_(tree) {}
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;

 private:
  // The tree owns this area through its state, so the reference stays valid as long as the area
  // exists.
  TreeViewCustomGui& tree_;
};

}  // namespace

// What the gadget knows of its view. The root, callbacks, user data and row pointers belong to the
// view and are not freed here. Rows are opaque: they are handed back to the callbacks or compared
// by address. No row list is kept; it is walked afresh each time it is needed, so a line number
// holds only until the view's objects or their open state change.
struct TreeViewCustomGui::State {
  void* root = nullptr;
  TreeViewFunctions* functions = nullptr;
  void* userdata = nullptr;
  Int32 columns = 0;
  BaseContainer layout;
  BaseContainer headers;  // column -> header text
  Int32 refreshes = 0;
  void* current = nullptr;  // the row last clicked
  void* editing = nullptr;  // the row whose name editor is open
  void* focus = nullptr;  // the row given the keyboard focus by the view
  void* shown = nullptr;  // the row last scrolled into view
  BaseContainer lastMenu;  // the context menu last shown
  std::unique_ptr<TreeViewArea> area;

  // The visible rows in display order with their depth.
  void Walk(void* obj, Int32 depth, std::vector<std::pair<void*, Int32>>& rows) const {
    // Goes along the siblings in a loop and down into children by recursion, which gives the order
    // on screen. An open A with child B, followed by a sibling C, yields (A,0), (B,1), (C,0).
    for (; obj; obj = functions->GetNext(root, userdata, obj)) {
      rows.emplace_back(obj, depth);
      // Children of a closed row are left out, so they take up no line number.
      if (functions->IsOpened(root, userdata, obj))
        Walk(functions->GetDown(root, userdata, obj), depth + 1, rows);
    }
  }
  // Without callbacks the list is empty. A row obtained from here or from RowAt() therefore proves
  // that `functions` is set, and several functions below rely on that instead of testing it.
  std::vector<std::pair<void*, Int32>> Rows() const {
    std::vector<std::pair<void*, Int32>> rows;
    if (functions) Walk(functions->GetFirst(root, userdata), 0, rows);
    return rows;
  }
  // Lines count from 0 over the visible rows. A negative line or one past the end gives null.
  void* RowAt(Int32 line) const {
    const auto rows = Rows();
    return line >= 0 && line < static_cast<Int32>(rows.size()) ? rows[static_cast<size_t>(line)].first : nullptr;
  }
  // The current row: the one last clicked while still shown, else the first selected one.
  void* Current() const {
    const auto rows = Rows();
    // The remembered row may have been removed or hidden since the click. It is only compared by
    // address with the live rows, and is not passed to a callback until it is found among them.
    for (const auto& row : rows)
      if (row.first == current) return current;
    for (const auto& row : rows)
      if (functions->IsSelected(root, userdata, row.first)) return row.first;
    return nullptr;
  }
};

// Lets the free functions here reach the gadget's state. Even a const tree gives a changeable
// state, because constness does not pass through the owning pointer.
TreeViewCustomGui::State& TreeViewState(const TreeViewCustomGui& tree) { return *tree.state_; }

namespace {

// Anything but input, and all input while no callbacks are set, goes to the base class. The result
// is 1 if the key or click was used and 0 if not.
Int32 TreeViewArea::Message(const BaseContainer& msg, BaseContainer& result) {
  TreeViewCustomGui::State& state = TreeViewState(tree_);
  if (msg.GetId() != BFM_INPUT || !state.functions) return GeUserArea::Message(msg, result);
  void* row = state.Current();
  const bool keyboard = msg.GetInt32(BFM_INPUT_DEVICE) == BFM_INPUT_KEYBOARD;
  // Opening the editor does not use up the key: Enter still reaches KeyboardInput() below. With no
  // current row, the editor state stays as it is.
  if (keyboard && msg.GetInt32(BFM_INPUT_CHANNEL) == KEY_ENTER && row) state.editing = row;
  // The Delete key is the view's own: it asks the callbacks to delete the selection.
  if (keyboard && msg.GetInt32(BFM_INPUT_CHANNEL) == KEY_DELETE) {
    state.functions->DeletePressed(state.root, state.userdata);
    return 1;
  }
  // `row` is null if nothing was clicked or selected, so a view's KeyboardInput() must accept a
  // null row.
  return state.functions->KeyboardInput(state.root, state.userdata, row, msg) ? 1 : 0;
}

}  // namespace

TreeViewCustomGui::TreeViewCustomGui(const BaseContainer& settings, GeDialog* dialog, Int32 gadgetId)
    : BaseCustomGui(settings, dialog, gadgetId), state_(std::make_unique<State>()) {
  // The area only stores the reference, so passing the tree while it is still under construction
  // does no harm.
  state_->area = std::make_unique<TreeViewArea>(*this);
}

// Defined here and not in the class because the unique_ptr needs the complete State to delete it.
TreeViewCustomGui::~TreeViewCustomGui() = default;

// The remembered rows belong to the former root, so the current row, the editor and the focus are
// dropped. This also happens if the same root is set again, which closes an open name editor
// without renaming. Null callbacks leave the tree empty.
Bool TreeViewCustomGui::SetRoot(void* root, TreeViewFunctions* functions, void* userdata) {
  state_->root = root;
  state_->functions = functions;
  state_->userdata = userdata;
  state_->current = nullptr;
  state_->editing = nullptr;
  state_->focus = nullptr;
  return true;
}

// Nothing needs rebuilding, as rows are read from the callbacks on demand. The count lets tests
// see that the view asked for a refresh.
void TreeViewCustomGui::Refresh() { ++state_->refreshes; }

Bool TreeViewCustomGui::SetLayout(Int32 columns, const BaseContainer& layout) {
  state_->columns = columns;
  state_->layout = layout;
  return true;
}

Bool TreeViewCustomGui::SetHeaderText(Int32 column, const String& text) {
  state_->headers.SetString(column, text);
  return true;
}

GeUserArea* TreeViewCustomGui::GetTreeViewArea() { return state_->area.get(); }

// The row is stored unchecked, so it may be set before it is visible; GetFocusItem() does the
// checking.
void TreeViewCustomGui::SetFocusItem(void* obj) { state_->focus = obj; }

// Returns the focus row only while it is among the visible rows. The stored pointer is not cleared
// otherwise, so a row hidden by closing its parent has the focus again once the parent is
// reopened.
void* TreeViewCustomGui::GetFocusItem() const {
  if (!state_->focus) return nullptr;
  for (const auto& row : state_->Rows())
    if (row.first == state_->focus) return state_->focus;
  return nullptr;
}

// Only remembers the row for TreeViewShownRow(); no parent is opened and nothing scrolls.
void TreeViewCustomGui::MakeVisible(void* obj) { state_->shown = obj; }

// Finds the row's top by adding up the heights of the rows above it, measured from the first row
// and without any scrolling. If the heights asked for are 0, 20 and 0, the third row runs from 16
// + 20 = 36 to 52. For a row that is not visible it returns false and leaves the four results
// unchanged.
Bool TreeViewCustomGui::GetRowRect(void* obj, Int32& x1, Int32& y1, Int32& x2, Int32& y2) const {
  constexpr Int32 kDefaultLineHeight = 16;
  if (!obj || !state_->functions) return false;
  Int32 width = 0;
  // Without a dialog the width stays 0, but the vertical position is still valid.
  if (GeDialog* dialog = GetDialog()) dialog->GetItemDim(GetGadgetId(), nullptr, nullptr, &width, nullptr);
  Int32 top = 0;
  for (const auto& row : state_->Rows()) {
    // The height is asked for column 0 only and holds for the whole row.
    const Int32 asked = state_->functions->GetLineHeight(state_->root, state_->userdata, row.first, 0, state_->area.get());
    const Int32 height = asked > 0 ? asked : kDefaultLineHeight;
    if (row.first == obj) {
      x1 = 0;
      y1 = top;
      x2 = width;
      y2 = top + height;
      return true;
    }
    top += height;
  }
  return false;
}

// ---- test controls ------------------------------------------------------------------------------

namespace hosttest {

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
    // The callback gets the same line number as RowAt() uses, counted over visible rows at all
    // depths, so a view can shade alternate lines.
    state.functions->GetBackgroundColor(state.root, state.userdata, obj, line++, &color);
    row.background = color;
    rows.push_back(row);
  }
  return rows;
}

Int32 TreeViewRefreshCount(const TreeViewCustomGui& tree) { return TreeViewState(tree).refreshes; }

std::string TreeViewHeaderText(const TreeViewCustomGui& tree, Int32 column) {
  return TreeViewState(tree).headers.GetString(column).GetUtf8();
}

// True means that the line had a row, whether the view handled the click itself or the row was
// selected through Select().
Bool ClickTreeRow(TreeViewCustomGui& tree, Int32 line, Int32 mode, Int32 column, bool processed) {
  TreeViewCustomGui::State& state = TreeViewState(tree);
  void* obj = state.RowAt(line);
  if (!obj) return false;
  // Set before the callbacks run, so a view that asks for the focus row inside MouseDown() already
  // gets the clicked one.
  state.current = state.focus = obj;  // a click gives the row the keyboard focus
  MouseInfo info;
  info.line = line;
  info.column = column;
  info.processed = processed ? 1 : 0;
  // A view that handles the click replaces the default selection, so Select() is not called as
  // well.
  if (state.functions->MouseDown(state.root, state.userdata, obj, column, &info, false)) return true;
  state.functions->Select(state.root, state.userdata, obj, mode);
  return true;
}

// Returns the view's own answer, so false can mean either that there is no such row or that the
// view ignored the double click. Select() is not called here.
Bool DoubleClickTreeRow(TreeViewCustomGui& tree, Int32 line, Int32 column, bool processed) {
  TreeViewCustomGui::State& state = TreeViewState(tree);
  void* obj = state.RowAt(line);
  if (!obj) return false;
  state.current = state.focus = obj;  // a click gives the row the keyboard focus
  MouseInfo info;
  info.line = line;
  info.column = column;
  info.processed = processed ? 1 : 0;
  return state.functions->DoubleClick(state.root, state.userdata, obj, column, &info);
}

// Open() receives the opposite of the present state. Lines below the row may shift afterwards, so
// later calls need fresh line numbers.
Bool ToggleTreeRow(TreeViewCustomGui& tree, Int32 line) {
  TreeViewCustomGui::State& state = TreeViewState(tree);
  void* obj = state.RowAt(line);
  if (!obj) return false;
  state.functions->Open(state.root, state.userdata, obj, !state.functions->IsOpened(state.root, state.userdata, obj));
  return true;
}

// Goes through the area's Message(), the path on which Enter opens the name editor. The result
// only tells whether KeyboardInput() used the key; it can be 0 although the editor opened, which
// TreeNameEditorRow() shows.
Int32 PressEnterInTree(TreeViewCustomGui& tree) {
  BaseContainer event(BFM_INPUT);
  event.SetInt32(BFM_INPUT_DEVICE, BFM_INPUT_KEYBOARD);
  event.SetInt32(BFM_INPUT_CHANNEL, KEY_ENTER);
  event.SetInt32(BFM_INPUT_VALUE, 1);
  BaseContainer result;
  return tree.GetTreeViewArea()->Message(event, result);
}

void* TreeNameEditorRow(const TreeViewCustomGui& tree) { return TreeViewState(tree).editing; }

// Gives the stored pointer as it is, unlike GetFocusItem(), which returns null for a row that is
// no longer visible.
void* TreeViewFocusRow(const TreeViewCustomGui& tree) { return TreeViewState(tree).focus; }

void* TreeViewShownRow(const TreeViewCustomGui& tree) { return TreeViewState(tree).shown; }

// Reads the check bits first and passes on the opposite of the checked bit: an enabled, unchecked
// cell leads to SetCheck() with true. A cell without the enabled bit is not touched and gives
// false.
Bool TickTreeCheckbox(TreeViewCustomGui& tree, Int32 line, Int32 column) {
  TreeViewCustomGui::State& state = TreeViewState(tree);
  void* obj = state.RowAt(line);
  if (!obj) return false;
  const Int32 bits = state.functions->IsChecked(state.root, state.userdata, obj, column);
  if (!(bits & LV_CHECKBOX_ENABLED)) return false;
  state.functions->SetCheck(state.root, state.userdata, obj, column, !(bits & LV_CHECKBOX_CHECKED), BaseContainer());
  return true;
}

// A result of 0 stands both for a missing row and for a cell without any check bits.
Int32 TreeCheckState(const TreeViewCustomGui& tree, Int32 line, Int32 column) {
  const TreeViewCustomGui::State& state = TreeViewState(tree);
  void* obj = state.RowAt(line);
  return obj ? state.functions->IsChecked(state.root, state.userdata, obj, column) : 0;
}

// Plays a whole drag within one tree: type, start, object, acceptance, insertion, release. Returns
// the insert mode the view chose, or 0 if the drag did not start or the drop was refused.
Int32 DragTreeRows(TreeViewCustomGui& tree, Int32 fromLine, Int32 ontoLine) {
  TreeViewCustomGui::State& state = TreeViewState(tree);
  void* dragged = state.RowAt(fromLine);
  if (!dragged) return 0;
  const Int32 type = state.functions->GetDragType(state.root, state.userdata, dragged);
  // Both refusals come before GetDragObject(), so there is nothing to release on this return.
  if (type == 0 || !(state.functions->DragStart(state.root, state.userdata, dragged) & TREEVIEW_DRAG_MOVE)) return 0;
  void* object = state.functions->GetDragObject(state.root, state.userdata, dragged);
  // A negative line, or one past the end, gives a null target, which means a drop outside the
  // rows.
  void* target = ontoLine >= 0 ? state.RowAt(ontoLine) : nullptr;
  Bool allowCopy = false;
  const Int32 mode = state.functions->AcceptDragObject(state.root, state.userdata, target, type, object, allowCopy);
  if (mode != 0) state.functions->InsertObject(state.root, state.userdata, target, type, object, mode, false);
  // Released after a refused drop as well, since the object was made before the view was asked.
  state.functions->FreeDragObject(state.root, state.userdata, object);
  return mode;
}

// The source's callbacks make and free the object, while the target's callbacks judge and insert
// it. The type goes from one to the other unchanged, so a target can recognise what another tree
// offers.
Int32 DragTreeRowsOnto(TreeViewCustomGui& source, Int32 fromLine, TreeViewCustomGui& target, Int32 ontoLine) {
  TreeViewCustomGui::State& from = TreeViewState(source);
  void* dragged = from.RowAt(fromLine);
  if (!dragged) return 0;
  // Kept from before the drop, because inserting may make the view call SetRoot() on the source;
  // the object must go back to the callbacks that made it.
  TreeViewFunctions* functions = from.functions;
  const Int32 type = functions->GetDragType(from.root, from.userdata, dragged);
  if (type == 0 || !(functions->DragStart(from.root, from.userdata, dragged) & TREEVIEW_DRAG_MOVE)) return 0;
  void* object = functions->GetDragObject(from.root, from.userdata, dragged);
  TreeViewCustomGui::State& onto = TreeViewState(target);
  void* row = ontoLine >= 0 ? onto.RowAt(ontoLine) : nullptr;
  Bool allowCopy = false;
  // A target without callbacks counts as a refusal. The mode is then 0, which also keeps the
  // insertion below from using the null pointer.
  const Int32 mode = onto.functions ? onto.functions->AcceptDragObject(onto.root, onto.userdata, row, type, object, allowCopy) : 0;
  if (mode != 0) onto.functions->InsertObject(onto.root, onto.userdata, row, type, object, mode, false);
  // The source frees what it made, with whatever it shows by now.
  functions->FreeDragObject(from.root, from.userdata, object);
  return mode;
}

// Offers an object that did not come from a tree row. The caller made it and keeps it:
// FreeDragObject() is not called, whatever the answer.
Int32 OfferTreeDrop(TreeViewCustomGui& tree, Int32 ontoLine, Int32 type, void* object) {
  TreeViewCustomGui::State& state = TreeViewState(tree);
  void* target = ontoLine >= 0 ? state.RowAt(ontoLine) : nullptr;
  Bool allowCopy = false;
  const Int32 mode = state.functions->AcceptDragObject(state.root, state.userdata, target, type, object, allowCopy);
  if (mode != 0) state.functions->InsertObject(state.root, state.userdata, target, type, object, mode, false);
  return mode;
}

BaseContainer OpenTreeContextMenu(TreeViewCustomGui& tree, Int32 line, Int32 column, Int32 choice) {
  TreeViewCustomGui::State& state = TreeViewState(tree);
  // A negative line opens the menu on empty space: the callbacks get a null row, and the current
  // row stays as it was.
  void* obj = line >= 0 ? state.RowAt(line) : nullptr;
  if (obj) state.current = state.focus = obj;  // a right click makes the row the current one
  BaseContainer menu;
  // The standard entries go in before the callback runs, so the view can add to them, rename them
  // or take them out.
  menu.SetString(ID_TREEVIEW_CONTEXT_RESET, String("Reset"));
  menu.SetString(ID_TREEVIEW_CONTEXT_REMOVE, String("Remove"));
  state.functions->CreateContextMenu(state.root, state.userdata, obj, column, &menu);
  state.lastMenu = menu;
  // A choice of 0 or less only looks at the menu. A positive id is passed on without checking that
  // the menu has it.
  if (choice > 0) state.functions->ContextMenuCall(state.root, state.userdata, obj, column, choice);
  return menu;
}

// Calls the callbacks directly instead of going through the area's Message(). KEY_ENTER sent here
// therefore reaches KeyboardInput() but does not open the name editor; PressEnterInTree() does
// that.
Bool PressKeyInTree(TreeViewCustomGui& tree, Int32 channel, Int32 qualifier) {
  TreeViewCustomGui::State& state = TreeViewState(tree);
  if (!state.functions) return false;
  if (channel == KEY_DELETE) {
    state.functions->DeletePressed(state.root, state.userdata);
    return true;
  }
  BaseContainer event(BFM_INPUT);
  event.SetInt32(BFM_INPUT_DEVICE, BFM_INPUT_KEYBOARD);
  event.SetInt32(BFM_INPUT_CHANNEL, channel);
  event.SetInt32(BFM_INPUT_QUALIFIER, qualifier);
  event.SetInt32(BFM_INPUT_VALUE, 1);
  return state.functions->KeyboardInput(state.root, state.userdata, state.Current(), event);
}

// Draws one column for each visible row and returns one string per row, which is empty if the cell
// drew no text.
std::vector<std::string> DrawTreeCells(TreeViewCustomGui& tree, Int32 column) {
  TreeViewCustomGui::State& state = TreeViewState(tree);
  std::vector<std::string> texts;
  Int32 line = 0;
  for (const auto& [obj, depth] : state.Rows()) {
    DrawInfo info;
    info.frame = state.area.get();
    info.ypos = line++ * 16;
    info.width = 200;
    info.height = 16;
    // The area's record of draw calls grows from cell to cell. Its length before the call marks
    // where this cell's entries begin, so text from earlier rows is not counted again.
    const size_t before = UserAreaDrawCalls(*state.area).size();
    state.functions->DrawCell(state.root, state.userdata, obj, column, &info, GeData(COLOR_BG));
    const std::vector<UserAreaDrawCall> calls = UserAreaDrawCalls(*state.area);
    std::string drawn;
    for (size_t i = before; i < calls.size(); ++i)
      if (calls[i].kind == UserAreaDrawCall::Kind::Text) drawn += calls[i].text;
    texts.push_back(drawn);
  }
  return texts;
}

Bool ConfirmTreeName(TreeViewCustomGui& tree, const String& name) {
  TreeViewCustomGui::State& state = TreeViewState(tree);
  if (!state.editing) return false;
  void* obj = state.editing;
  // Closed before the callback runs, so SetName() already sees no open editor, and if it opens one
  // for another row, that is not wiped out afterwards.
  state.editing = nullptr;
  state.functions->SetName(state.root, state.userdata, obj, name);
  return true;
}

}  // namespace hosttest

namespace host_gui {

// Unlike the test drags above, which need the move bit, this one also starts for a row that allows
// only copying. An empty result means that no drag started and nothing has to be released.
TreeRowDrag StartTreeRowDrag(TreeViewCustomGui& tree, Int32 line) {
  TreeViewCustomGui::State& state = TreeViewState(tree);
  void* dragged = state.functions ? state.RowAt(line) : nullptr;
  if (!dragged) return {};
  const Int32 type = state.functions->GetDragType(state.root, state.userdata, dragged);
  if (type == 0 || !(state.functions->DragStart(state.root, state.userdata, dragged) & (TREEVIEW_DRAG_MOVE | TREEVIEW_DRAG_COPY)))
    return {};
  // The object stays with the caller until it is given back through EndTreeRowDrag() on the same
  // tree.
  return {type, state.functions->GetDragObject(state.root, state.userdata, dragged)};
}

// Uses the callbacks set at the time of this call. If the tree has none by then, the object is not
// passed to anyone.
void EndTreeRowDrag(TreeViewCustomGui& tree, void* object) {
  TreeViewCustomGui::State& state = TreeViewState(tree);
  if (state.functions) state.functions->FreeDragObject(state.root, state.userdata, object);
}

// The tree owns the area, so the reference must not be used after the tree is gone.
GeUserArea& TreeViewKeyArea(TreeViewCustomGui& tree) { return *TreeViewState(tree).area; }

}  // namespace host_gui
