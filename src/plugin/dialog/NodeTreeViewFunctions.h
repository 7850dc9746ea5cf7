// The tree-view callbacks of every node tree GUI (the GUI is the user data; items are
// NodeTreeEntry records): walking, names, single selection, keys (arrows walk and open,
// Enter chooses) and clicks (choose-on-click).
#pragma once
#include "c4d_treeview.h"

// Connects a tree of linked TreeItem records to the host's tree view, without holding any state
// itself. The host calls GetFirst with the root and follows GetDown and GetNext from there, so the
// root's children form the top level. Opening and selecting write flags straight into the items,
// which the matching queries read back. KeyboardInput and MouseDown also need the user data to be
// the owning GUI, since they pass the chosen entry to it. No callback allocates or frees items, so
// they must outlive their use by the view.
class NodeTreeViewFunctions : public TreeViewFunctions {
public:
  static NodeTreeViewFunctions* Get();

  void* GetFirst(void* root, void* userdata) override;
  void* GetDown(void* root, void* userdata, void* obj) override;
  void* GetNext(void* root, void* userdata, void* obj) override;
  void* GetPred(void* root, void* userdata, void* obj) override;
  Bool IsSelected(void* root, void* userdata, void* obj) override;
  void Select(void* root, void* userdata, void* obj, Int32 mode) override;
  Bool IsOpened(void* root, void* userdata, void* obj) override;
  void Open(void* root, void* userdata, void* obj, Bool onoff) override;
  String GetName(void* root, void* userdata, void* obj) override;
  Int GetId(void* root, void* userdata, void* obj) override;
  Int32 GetColumnWidth(void* root, void* userdata, void* obj, Int32 column, GeUserArea* area) override;
  Int32 GetHeaderColumnWidth(void* root, void* userdata, Int32 column, GeUserArea* area) override;
  void DrawCell(void* root, void* userdata, void* obj, Int32 column, DrawInfo* info, const GeData& background) override;
  Int32 GetDragType(void* root, void* userdata, void* obj) override;
  void* GetDragObject(void* root, void* userdata, void* obj) override;
  void FreeDragObject(void* root, void* userdata, void* dragobject) override;
  Bool KeyboardInput(void* root, void* userdata, void* obj, const BaseContainer& msg) override;
  Bool DoubleClick(void* root, void* userdata, void* obj, Int32 col, MouseInfo* mouseinfo) override;
  Bool MouseDown(void* root, void* userdata, void* obj, Int32 col, MouseInfo* mouseinfo, Bool rightButton) override;
};
