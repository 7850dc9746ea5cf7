// Test-only controls of the host stand-in's dialogs: the recorded gadget tree, and a user
// who presses buttons, edits fields, picks entries, closes windows and holds keys. Plug-in
// code never includes this header.
#pragma once
#pragma GCC visibility push(default)
#include <memory>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "c4d_baselist.h"
#include "c4d_gedialog.h"
#include "c4d_treeview.h"

namespace hosttest {

// One gadget of a dialog as the host keeps it.
struct GadgetRecord {
  Int32 id = 0;
  // "group", "static", "edit", "multiline", "number", "button", "checkbox", "combo",
  // "separator", "userarea", "customgui"
  std::string kind;
  Int32 parent = 0;  // id of the enclosing group; 0 at the top
  Int32 order = 0;   // place among the parent's children
  Int32 flags = 0;   // layout flags
  Int32 width = 0, height = 0;
  Int32 columns = 0, rows = 0, groupFlags = 0;  // groups
  Int32 style = 0;                               // multi-line style, edit flags, border style
  Int32 border[4] = {0, 0, 0, 0};                // group border space: left, top, right, bottom
  std::string name;                              // caption of a button, static text or group title
  GeData value;
  Float rangeMin = 0, rangeMax = 0, rangeStep = 0;  // of the last SetInt32 / SetFloat
  Float typedMin = 0, typedMax = 0;  // what the user may type (the range when none was given)
  Int32 format = 0;                  // the unit of the last SetFloat (FORMAT_REAL, ...)
  bool mixed = false;                // shows mixed values (the tristate of the last Set...)
  Int32 multiLineMode = 0;           // SetMultiLineMode
  Float brightness = 1.0;  // of the last SetColorField
  BaseContainer popup;  // the menu of a popup button (SetPopup)
  std::vector<std::pair<Int32, std::string>> entries;  // combo box entries
  bool visible = true;
  bool enabled = true;
  std::map<Int32, Vector> colors;  // colour slot -> colour
  Int32 relayouts = 0;             // LayoutChanged calls (and section-bar layout changes)
  Int32 customGuiId = 0;
  BaseContainer settings;          // custom GUI settings
  std::vector<BaseContainer> messages;  // gadget messages other than the cursor query, in order
};

struct DialogOpenRecord {
  DLG_TYPE type = DLG_TYPE::ASYNC;
  Int32 pluginId = 0, x = 0, y = 0, width = 0, height = 0, subId = 0;
};

// ---- reading a dialog ---------------------------------------------------------------------
std::vector<GadgetRecord> DialogGadgets(const GeDialog& dialog);
std::optional<GadgetRecord> DialogGadget(const GeDialog& dialog, Int32 id);
// The user area attached to a user-area gadget, or null.
GeUserArea* DialogUserArea(const GeDialog& dialog, Int32 id);
// The children of a group (0: the top level), in order.
std::vector<Int32> DialogChildren(const GeDialog& dialog, Int32 groupId);
std::string DialogTitle(const GeDialog& dialog);
Int32 DialogFocus(const GeDialog& dialog);  // gadget of the last Activate; 0 when none
Int32 DialogTimer(const GeDialog& dialog);
DialogOpenRecord DialogLastOpen(const GeDialog& dialog);
// How often the dialog got BFM_DESTROY / DestroyWindow.
Int32 DialogDestroyCount(const GeDialog& dialog);
// The open dialogs, in the order of opening.
std::vector<GeDialog*> OpenDialogs();
// The open dialog opened under a plug-in id, or null.
GeDialog* FindOpenDialog(Int32 pluginId);

// One entry of a dialog's menu bar: its sub-menu path ("View", "Toolbar"), id and text; a
// separator has id 0 and no text.
struct MenuEntryRecord {
  std::vector<std::string> path;
  Int32 id = 0;
  std::string text;
  bool enabled = true;
  bool checked = false;
};
std::vector<MenuEntryRecord> DialogMenu(const GeDialog& dialog);
// The entry with that id (the first one), or nothing.
std::optional<MenuEntryRecord> DialogMenuEntry(const GeDialog& dialog, Int32 id);
// The weights last loaded into a group with GroupWeightsLoad (empty when never).
BaseContainer DialogGroupWeights(const GeDialog& dialog, Int32 groupId);

// ---- acting as the user -------------------------------------------------------------------
// Presses a button (or clicks any gadget): BFM_ACTION with the id and value 1 through the
// dialog's Message. Returns Message's answer.
Int32 PressButton(GeDialog& dialog, Int32 id);
// Types a text into a field (its value becomes text), then reports the action.
Int32 EditText(GeDialog& dialog, Int32 id, const String& text);
// Picks a combo-box entry or sets a number or check box, then reports the action.
Int32 PickValue(GeDialog& dialog, Int32 id, const GeData& value);
// Clicks a custom GUI gadget (BFM_INTERACTSTART to the GUI); its answer, 0 without one.
Int32 ClickCustomGui(GeDialog& dialog, Int32 id);
// The user sizes the window so that the gadget shows w x h pixels (GetItemDim).
void SetGadgetSize(GeDialog& dialog, Int32 id, Int32 w, Int32 h);
// The gadget's top-left corner in the dialog (0, 0 until set), as GetItemDim and the drop test
// (CheckDropArea) report it.
void SetGadgetOrigin(GeDialog& dialog, Int32 id, Int32 x, Int32 y);
// Entries of the drag message that carry the dragged data (GetDragObject).
constexpr Int32 kDragTypeEntry = 0x64747970;    // 'dtyp'
constexpr Int32 kDragObjectEntry = 0x646f626a;  // 'dobj'
// The user drags something of the type over the dialog at (x, y) and, with finished, drops
// it (BFM_DRAGRECEIVE); the answer of the dialog's Message.
Int32 DragOverDialog(GeDialog& dialog, Int32 x, Int32 y, Int32 type, void* object, bool finished, bool lost = false);
// The drag message the host sends a dialog while the pointer drags over it at (x, y), the user
// holding the qualifier keys.
BaseContainer DragMessage(Int32 x, Int32 y, Int32 type, void* object, bool finished, bool lost, Int32 qualifier = 0);
// The cursor the dialog set for the last drag (SetDragDestination; 0 when none).
Int32 DialogDragDestination(const GeDialog& dialog);
// The window's close box: closes unless AskClose answers true. True when it closed.
Bool ClickCloseBox(GeDialog& dialog);
// The dialog loses the keyboard focus (BFM_LOSTFOCUS through Message).
Int32 LoseFocus(GeDialog& dialog);
// The cursor position that an edit field reports (BFM_EDITFIELD_GETCURSORPOS).
void SetCursorPosition(GeDialog& dialog, Int32 id, Int32 position);
// The value of a keyboard channel that GetInputState reports (0 when never set).
void SetKeyState(Int32 channel, Int32 value);
// What the user does in the next modal session: called once the modal dialog is laid out;
// whatever is still open afterwards is closed. Without a script a modal dialog closes at
// once. Sessions are used in order.
void ScriptModalSession(std::function<void(GeDialog&)> session);
// Forgets scripted sessions and key states.
void ResetDialogs();

// ---- description views (custom GUI 1000469) -------------------------------------------------
// The user changes a parameter in the view: it is set on every shown element (user
// interaction), one undo step per document, then the view refreshes and the host's event
// follows. False when nothing is shown, the view's filter hides the parameter or an element
// refused the value.
Bool EditDescriptionValue(DescriptionCustomGui& view, const DescID& id, const GeData& value);
// A parameter of the view's elements shown with the plug-in custom GUI that its description
// names (setting 21), as the view shows it: the gadget is made with the parameter's
// description settings and given the first element's value; an action the gadget sends
// is counted and edits the parameter as the user would (EditDescriptionValue). Without
// such a GUI, or for a parameter the view's filter hides, there is no gadget (the view shows
// its stock one, or nothing).
class DescriptionItemGadget {
 public:
  DescriptionItemGadget(DescriptionCustomGui& view, const DescID& id);
  ~DescriptionItemGadget();
  DescriptionItemGadget(const DescriptionItemGadget&) = delete;
  DescriptionItemGadget& operator=(const DescriptionItemGadget&) = delete;
  BaseCustomGui* GetGadget() const;
  // The GUI id the description names (0 when none).
  Int32 GetGuiId() const;
  // Gives the gadget the element's current value again (as after an outside change).
  void Refresh();
  // The actions the gadget sent, with their values.
  const std::vector<GeData>& GetActions() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// The parameters the view shows, in description order: those of its first element's
// description that its filter (c4d_customgui_description.h) does not hide.
std::vector<DescID> ShownDescriptionParameters(const DescriptionCustomGui& view);

// ---- tree views (custom GUI 1000475) -------------------------------------------------------
// A visible row as the view's callbacks describe it.
struct TreeRow {
  void* object = nullptr;
  Int32 depth = 0;
  std::string name;
  Int id = 0;
  bool selected = false;
  bool opened = false;
  GeData background;  // what GetBackgroundColor stored (nil when nothing)
};
std::vector<TreeRow> TreeViewRows(const TreeViewCustomGui& tree);
Int32 TreeViewRefreshCount(const TreeViewCustomGui& tree);
// The text a column's header shows (empty when none was set).
std::string TreeViewHeaderText(const TreeViewCustomGui& tree, Int32 column);
// A click on a visible row (line from 0): MouseDown, and when the view leaves the click to
// the host, Select with the mode. The row becomes the current one. processed marks a click
// the host handled itself. False for no such row.
Bool ClickTreeRow(TreeViewCustomGui& tree, Int32 line, Int32 mode, Int32 column = 0, bool processed = false);
// A double click: the view's DoubleClick answer.
Bool DoubleClickTreeRow(TreeViewCustomGui& tree, Int32 line, Int32 column = 0, bool processed = false);
// The row's open/close arrow.
Bool ToggleTreeRow(TreeViewCustomGui& tree, Int32 line);
// The user presses Enter in the view (through its drawing area).
Int32 PressEnterInTree(TreeViewCustomGui& tree);
// The row whose name editor is open, or null.
void* TreeNameEditorRow(const TreeViewCustomGui& tree);
// The user confirms a name in the open editor: SetName. False without an open editor.
Bool ConfirmTreeName(TreeViewCustomGui& tree, const String& name);
// The row with the focus (last clicked or given it by SetFocusItem) and the one last scrolled
// into view (MakeVisible).
void* TreeViewFocusRow(const TreeViewCustomGui& tree);
void* TreeViewShownRow(const TreeViewCustomGui& tree);
// The checkbox of a row: its IsChecked bits, and the user ticking it (SetCheck with the
// opposite state; false when the box cannot be ticked or there is no such row).
Int32 TreeCheckState(const TreeViewCustomGui& tree, Int32 line, Int32 column);
Bool TickTreeCheckbox(TreeViewCustomGui& tree, Int32 line, Int32 column);
// The user drags the rows (starting at fromLine) onto a row, or below the rows with
// ontoLine -1: GetDragType, DragStart, GetDragObject, AcceptDragObject, InsertObject when
// accepted, FreeDragObject. The accepted insert mode (0: refused or not draggable).
Int32 DragTreeRows(TreeViewCustomGui& tree, Int32 fromLine, Int32 ontoLine);
// The user drags rows of one tree (starting at fromLine) onto a row of another tree, or
// below its rows with ontoLine -1: the source makes the drag data (GetDragType, DragStart,
// GetDragObject), the target accepts and inserts it, the source frees it. The accepted
// insert mode (0: refused or not draggable).
Int32 DragTreeRowsOnto(TreeViewCustomGui& source, Int32 fromLine, TreeViewCustomGui& target, Int32 ontoLine);
// Something else (of the type) dropped onto a row or below the rows: the accepted mode.
Int32 OfferTreeDrop(TreeViewCustomGui& tree, Int32 ontoLine, Int32 type, void* object);
// The context menu on a row (or below the rows with -1), which becomes the current row:
// the menu as the view built it; a choice above 0 is then handed to ContextMenuCall.
BaseContainer OpenTreeContextMenu(TreeViewCustomGui& tree, Int32 line, Int32 column, Int32 choice);
// A key with qualifiers while the view has the focus (KEY_DELETE: DeletePressed); the
// view's answer.
Bool PressKeyInTree(TreeViewCustomGui& tree, Int32 channel, Int32 qualifier);
// Every visible row's cell of the column as the view draws it (the texts drawn).
std::vector<std::string> DrawTreeCells(TreeViewCustomGui& tree, Int32 column);

}  // namespace hosttest
#pragma GCC visibility pop
