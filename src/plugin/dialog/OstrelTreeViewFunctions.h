// Base of the plug-in's tree views over TreeItem trees: walking, selection, open state,
// names, ids and row colours come from the item records. Subclasses add columns, drawing,
// drag and drop, menus, keys and the reaction to a selection change, and supply
// GetTreeView. Each subclass has one process-wide instance; it keeps no state per view
// beyond the two flags below.
#pragma once

#include "c4d.h"
#include "c4d_treeview.h"

class OstrelTreeViewFunctions : public TreeViewFunctions {
 public:
  void* GetFirst(void* root, void* userdata) override;
  void* GetDown(void* root, void* userdata, void* obj) override;
  void* GetNext(void* root, void* userdata, void* obj) override;
  void* GetPred(void* root, void* userdata, void* obj) override;
  // COLOR_BG_HIGHLIGHT for selected rows, COLOR_BG otherwise.
  void GetBackgroundColor(void* root, void* userdata, void* obj, Int32 line, GeData* col) override;
  Bool IsSelected(void* root, void* userdata, void* obj) override;
  // Modes SELECTION_NEW, SELECTION_ADD, SELECTION_SUB (any mode replaces the selection without
  // multiSelect); then always SelectionChanged.
  void Select(void* root, void* userdata, void* obj, Int32 mode) override;
  Bool IsOpened(void* root, void* userdata, void* obj) override;
  void Open(void* root, void* userdata, void* obj, Bool onoff) override;
  String GetName(void* root, void* userdata, void* obj) override;
  void SetName(void* root, void* userdata, void* obj, const String& name) override;
  // The item's address.
  Int GetId(void* root, void* userdata, void* obj) override;
  Int32 AcceptDragObject(void* root, void* userdata, void* obj, Int32 dragtype, void* dragobject,
                         Bool& allowCopy) override;
  void InsertObject(void* root, void* userdata, void* obj, Int32 dragtype, void* dragobject, Int32 insertmode,
                    Bool copy) override;
  Bool MouseDown(void* root, void* userdata, void* obj, Int32 col, MouseInfo* mouseinfo, Bool rightButton) override;
  // Ignores clicks the host handled; otherwise ItemDoubleClicked. Always true.
  Bool DoubleClick(void* root, void* userdata, void* obj, Int32 col, MouseInfo* mouseinfo) override;

  // The action of a double-clicked item; the base does nothing.
  virtual void ItemDoubleClicked(void* root, void* userdata, void* obj, Int32 col, MouseInfo* mouseinfo);
  // The gadget that shows this tree for the owner's user data, or null.
  virtual TreeViewCustomGui* GetTreeView(void* userdata) = 0;

  // Opens the gadget's name editor on its current item by a simulated Enter key; the view's
  // KeyboardInput sees renamePending set for that Enter. Nothing without a gadget.
  void BeginRename(void* root, void* userdata);

  bool renamePending = false;
  bool multiSelect = true;
};
