// Tree views of the headless host: the tree-view gadget (custom GUI 1000475) shows a tree
// that its owner describes through a `TreeViewFunctions` object; the host walks the visible
// rows with GetFirst / GetDown / GetNext and asks names, ids, selection, open state and
// row colours through the callbacks. Tests click, double-click, toggle, press Enter and
// confirm names through host_testing_dialogs.h. Main thread only.
#pragma once
#include "c4d_basedocument.h"
#include "c4d_gedialog.h"
#include "c4d_gui.h"

constexpr Int32 CUSTOMGUI_TREEVIEW = 1000475;

// Selection modes of TreeViewFunctions::Select: SELECTION_NEW, SELECTION_ADD, SELECTION_SUB
// (c4d_basedocument.h).

// Colour ids of tree rows.
constexpr Int32 COLOR_BG_HIGHLIGHT = 1002;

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
  // The drawing area: an input event with the Enter key (BFM_INPUT) through its Message
  // opens the name editor on the current row, then goes to the callbacks' KeyboardInput.
  GeUserArea* GetTreeViewArea();

  struct State;

 private:
  std::unique_ptr<State> state_;
  friend State& TreeViewState(const TreeViewCustomGui& tree);
};
