// The tree-view callbacks of the port dialog: its items are PortTreeItems (the dialog is the
// user data). Walking, names and single selection as the plug-in's other trees; disabled
// items are drawn in the disabled text colour; Enter or a double click accepts an item.
#pragma once
#include "plugin/dialog/OstrelTreeViewFunctions.h"
#include "plugin/util/host/TreeItem.h"

// One line of the port tree: the menu entry's id, and whether it is a sub-menu.
struct PortTreeItem : TreeItem {
  Int32 id = 0;
  bool group = false;
};

class PortTreeViewFunctions : public OstrelTreeViewFunctions {
public:
  static PortTreeViewFunctions* Get();

  Int GetId(void* root, void* userdata, void* obj) override;
  Int32 GetColumnWidth(void* root, void* userdata, void* obj, Int32 column, GeUserArea* area) override;
  Int32 GetHeaderColumnWidth(void* root, void* userdata, Int32 column, GeUserArea* area) override;
  void GetColors(void* root, void* userdata, void* obj, GeData* normal, GeData* selected) override;
  void DrawCell(void* root, void* userdata, void* obj, Int32 column, DrawInfo* info, const GeData& background) override;
  Int32 GetDragType(void*, void*, void*) override { return 0; }
  Bool KeyboardInput(void* root, void* userdata, void* obj, const BaseContainer& msg) override;
  Bool MouseDown(void*, void*, void*, Int32, MouseInfo*, Bool) override { return true; }
  void ItemDoubleClicked(void* root, void* userdata, void* obj, Int32 col, MouseInfo* mouseinfo) override;
  TreeViewCustomGui* GetTreeView(void* userdata) override;

private:
  PortTreeViewFunctions() { multiSelect = false; }
};
