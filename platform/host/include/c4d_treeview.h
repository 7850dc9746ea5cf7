// Tree views of the headless host: the tree-view gadget (custom GUI 1000475) shows a tree
// that its owner describes through a `TreeViewFunctions` object; the host walks the visible
// rows with GetFirst / GetDown / GetNext and asks names, ids, selection, open state and
// row colours through the callbacks. Tests click, double-click, toggle, tick checkboxes,
// drag rows, pick from the context menu, press keys and confirm names through
// host_testing_dialogs.h. Main thread only.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_basedocument.h"
#include "c4d_gedialog.h"
#include "c4d_gui.h"

constexpr Int32 CUSTOMGUI_TREEVIEW = 1000475;

// Selection modes of TreeViewFunctions::Select: SELECTION_NEW, SELECTION_ADD, SELECTION_SUB
// (c4d_basedocument.h).

// Bool settings of the tree-view custom GUI.
constexpr Int32 TREEVIEW_BORDER = HostFourCC("brdr");
constexpr Int32 TREEVIEW_HAS_HEADER = HostFourCC("tvhh");
constexpr Int32 TREEVIEW_FIXED_LAYOUT = HostFourCC("tvfl");
constexpr Int32 TREEVIEW_RESIZE_HEADER = HostFourCC("tvrh");
constexpr Int32 TREEVIEW_MOVE_COLUMN = HostFourCC("tvmc");
constexpr Int32 TREEVIEW_NO_MULTISELECT = HostFourCC("tvnm");
constexpr Int32 TREEVIEW_FLAT_LIST = HostFourCC("tvhl");
constexpr Int32 TREEVIEW_NO_AUTO_COLUMNS = HostFourCC("noau");
constexpr Int32 TREEVIEW_NO_VERTICAL_SCROLL = HostFourCC("novs");
constexpr Int32 TREEVIEW_OUTSIDE_DROP = HostFourCC("tvod");
constexpr Int32 TREEVIEW_SWITCH_TVER = HostFourCC("tver");  // a switch known by its code only

// Colour ids of tree rows.
constexpr Int32 COLOR_BG_HIGHLIGHT = 1002;
constexpr Int32 COLOR_TEXT_DISABLED = 1159;

// Column kinds of TreeViewCustomGui::SetLayout.
constexpr Int32 LV_TREE = HostFourCC("tree");
constexpr Int32 LV_CHECKBOX = HostFourCC("cbox");
constexpr Int32 LV_USER = HostFourCC("user");  // drawn by TreeViewFunctions::DrawCell
// Bits of IsChecked: the box can be ticked, the box shows a tick.
constexpr Int32 LV_CHECKBOX_ENABLED = 1;
constexpr Int32 LV_CHECKBOX_CHECKED = 2;

// Drag types and insert modes of a drop on a tree row.
constexpr Int32 INSERT_BEFORE = 1;
constexpr Int32 INSERT_AFTER = 2;
constexpr Int32 INSERT_UNDER = 4;
// What DragStart allows: moving and copying.
constexpr Int32 TREEVIEW_DRAG_MOVE = 1;
constexpr Int32 TREEVIEW_DRAG_COPY = 2;
// The host's own context-menu entries, present before CreateContextMenu runs.
constexpr Int32 ID_TREEVIEW_CONTEXT_RESET = 900000;
constexpr Int32 ID_TREEVIEW_CONTEXT_REMOVE = 900001;
constexpr Int32 KEY_UP = 61824;
constexpr Int32 KEY_DOWN = 61825;
constexpr Int32 KEY_LEFT = 61826;
constexpr Int32 KEY_RIGHT = 61827;
constexpr Int32 KEY_DELETE = 61710;

// Where and how large a cell is drawn (DrawCell).
struct DrawInfo {
  GeUserArea* frame = nullptr;
  Int32 xpos = 0, ypos = 0, width = 0, height = 0;
};

// What the host knows about a click in a tree view.
struct MouseInfo {
  Int32 line = 0;
  Int32 column = 0;
  // Non-zero when the host already handled the click (on an open/close arrow, say); a
  // view's click and double-click handlers ignore such clicks.
  Int32 processed = 0;
};

// The callbacks of a tree view. The host passes the root and the user data given with
// TreeViewCustomGui::SetRoot back to every call; objects are the owner's items.
class TreeViewFunctions {
 public:
  virtual ~TreeViewFunctions() = default;
  virtual void* GetFirst(void* root, void* userdata) = 0;
  virtual void* GetDown(void* root, void* userdata, void* obj) = 0;
  virtual void* GetNext(void* root, void* userdata, void* obj) = 0;
  virtual void* GetPred(void* root, void* userdata, void* obj);
  virtual Bool IsSelected(void* root, void* userdata, void* obj);
  virtual void Select(void* root, void* userdata, void* obj, Int32 mode);
  virtual void SelectionChanged(void* root, void* userdata);
  virtual Bool IsOpened(void* root, void* userdata, void* obj);
  virtual void Open(void* root, void* userdata, void* obj, Bool onoff);
  virtual String GetName(void* root, void* userdata, void* obj) = 0;
  virtual void SetName(void* root, void* userdata, void* obj, const String& name);
  virtual Int GetId(void* root, void* userdata, void* obj) = 0;
  // The row's background: the colour id (an Int32) or an RGB vector into col.
  virtual void GetBackgroundColor(void* root, void* userdata, void* obj, Int32 line, GeData* col);
  // 0: refuses the drop.
  virtual Int32 AcceptDragObject(void* root, void* userdata, void* obj, Int32 dragtype, void* dragobject,
                                 Bool& allowCopy);
  virtual void InsertObject(void* root, void* userdata, void* obj, Int32 dragtype, void* dragobject,
                            Int32 insertmode, Bool copy);
  // True when the view handled the click itself (the host then does not select).
  virtual Bool MouseDown(void* root, void* userdata, void* obj, Int32 col, MouseInfo* mouseinfo, Bool rightButton);
  // True when handled.
  virtual Bool DoubleClick(void* root, void* userdata, void* obj, Int32 col, MouseInfo* mouseinfo);
  // A key pressed while the view has the focus; true when handled.
  virtual Bool KeyboardInput(void* root, void* userdata, void* obj, const BaseContainer& msg);

  // Column sizes and the row height (0: the host's choice).
  virtual Int32 GetColumnWidth(void* root, void* userdata, void* obj, Int32 column, GeUserArea* area);
  virtual Int32 GetHeaderColumnWidth(void* root, void* userdata, Int32 column, GeUserArea* area);
  virtual Int32 GetLineHeight(void* root, void* userdata, void* obj, Int32 column, GeUserArea* area);
  // The row's text colours (colour ids as Int32, or vectors); untouched: the host's.
  virtual void GetColors(void* root, void* userdata, void* obj, GeData* normal, GeData* selected);
  // Draws a cell of a column the view draws itself.
  virtual void DrawCell(void* root, void* userdata, void* obj, Int32 column, DrawInfo* info, const GeData& background);
  // A checkbox column: LV_CHECKBOX_* bits, and the user ticking the box.
  virtual Int32 IsChecked(void* root, void* userdata, void* obj, Int32 column);
  virtual void SetCheck(void* root, void* userdata, void* obj, Int32 column, Bool checked, const BaseContainer& msg);
  // Dragging rows: the drag type (0: the rows cannot be dragged), what the drag allows
  // (TREEVIEW_DRAG_* bits; the host's default allows both), the dragged object made and
  // freed by the view.
  virtual Int32 GetDragType(void* root, void* userdata, void* obj);
  virtual Int32 DragStart(void* root, void* userdata, void* obj);
  virtual void* GetDragObject(void* root, void* userdata, void* obj);
  virtual void FreeDragObject(void* root, void* userdata, void* dragobject);
  // The context menu (a popup container holding the host's entries) and the chosen entry;
  // obj is null below the rows.
  virtual void CreateContextMenu(void* root, void* userdata, void* obj, Int32 column, BaseContainer* menu);
  virtual Bool ContextMenuCall(void* root, void* userdata, void* obj, Int32 column, Int32 command);
  // The Delete key.
  virtual void DeletePressed(void* root, void* userdata);
};

// The tree-view gadget.
class TreeViewCustomGui : public BaseCustomGui {
 public:
  TreeViewCustomGui(const BaseContainer& settings, GeDialog* dialog, Int32 gadgetId);
  ~TreeViewCustomGui() override;

  // The tree to show: root and user data are handed back to every callback.
  Bool SetRoot(void* root, TreeViewFunctions* functions, void* userdata);
  // Asks the gadget to show the tree's current state (counted).
  void Refresh();
  // The columns: their count and a container of column id -> column kind.
  Bool SetLayout(Int32 columns, const BaseContainer& layout);
  // The text in a column's header.
  Bool SetHeaderText(Int32 column, const String& text);
  // The drawing area: an input event with the Enter key (BFM_INPUT) through its Message
  // opens the name editor on the current row, then goes to the callbacks' KeyboardInput.
  GeUserArea* GetTreeViewArea();
  // Moves the keyboard focus to a row (null: no row) and scrolls a row into view.
  void SetFocusItem(void* obj);
  // The row with the keyboard focus: the one last clicked or given it by SetFocusItem since
  // the last SetRoot, while the tree still shows it; null otherwise.
  void* GetFocusItem() const;
  void MakeVisible(void* obj);
  // Where a shown row lies in the gadget: its rows one below the other, each as high as
  // GetLineHeight answers (16 when it answers 0), as wide as the gadget. False for a row
  // that is not shown (missing, or under a closed one).
  Bool GetRowRect(void* obj, Int32& x1, Int32& y1, Int32& x2, Int32& y2) const;

  struct State;

 private:
  std::unique_ptr<State> state_;
  friend State& TreeViewState(const TreeViewCustomGui& tree);
};
#pragma GCC visibility pop
