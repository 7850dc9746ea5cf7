// The callbacks of the AOV-list GUI's trees: the driver tree, and the two AOV trees (told
// apart by their root row's active flag) between which AOV rows are dragged. The GUI comes
// as user data; the callback objects hold no state of their own.
#pragma once
#include "plugin/dialog/OstrelTreeViewFunctions.h"

// Drag type of AOV rows: the data is a list of the dragged AOV rows.
inline constexpr Int32 kAovRowsDragType = 10101;

// Serves the driver tree, whose selection decides what the AOV trees show. It overrides none of
// the drop callbacks, so drops on drivers are left to the base class.
class DriverTreeViewFunctions : public OstrelTreeViewFunctions {
public:
  static DriverTreeViewFunctions& Get();
  Int32 GetColumnWidth(void* root, void* userdata, void* obj, Int32 column, GeUserArea* area) override;
  Int32 GetHeaderColumnWidth(void* root, void* userdata, Int32 column, GeUserArea* area) override;
  Int32 GetLineHeight(void* root, void* userdata, void* obj, Int32 column, GeUserArea* area) override;
  void GetColors(void* root, void* userdata, void* obj, GeData* normal, GeData* selected) override;
  void DrawCell(void* root, void* userdata, void* obj, Int32 column, DrawInfo* info, const GeData& background) override;
  String GetName(void* root, void* userdata, void* obj) override;
  Int32 GetDragType(void* root, void* userdata, void* obj) override;
  Int32 DragStart(void* root, void* userdata, void* obj) override;
  void CreateContextMenu(void* root, void* userdata, void* obj, Int32 column, BaseContainer* menu) override;
  Bool ContextMenuCall(void* root, void* userdata, void* obj, Int32 column, Int32 command) override;
  Bool KeyboardInput(void* root, void* userdata, void* obj, const BaseContainer& msg) override;
  void DeletePressed(void* root, void* userdata) override;
  void SelectionChanged(void* root, void* userdata) override;
  // The object stores no widget pointer, so code that asks for one must cope with null.
  TreeViewCustomGui* GetTreeView(void*) override { return nullptr; }
};

// Serves both AOV trees, so a method whose effect depends on direction has to ask the root row it
// is given. A drag goes from GetDragObject through AcceptDragObject to InsertObject on a drop, and
// FreeDragObject releases its data.
class AovTreeViewFunctions : public OstrelTreeViewFunctions {
public:
  static AovTreeViewFunctions& Get();
  Int32 GetColumnWidth(void* root, void* userdata, void* obj, Int32 column, GeUserArea* area) override;
  Int32 GetHeaderColumnWidth(void* root, void* userdata, Int32 column, GeUserArea* area) override;
  Int32 GetLineHeight(void* root, void* userdata, void* obj, Int32 column, GeUserArea* area) override;
  void GetColors(void* root, void* userdata, void* obj, GeData* normal, GeData* selected) override;
  void DrawCell(void* root, void* userdata, void* obj, Int32 column, DrawInfo* info, const GeData& background) override;
  String GetName(void* root, void* userdata, void* obj) override;
  // The returned type is what makes the cast of the untyped drag data valid: AcceptDragObject
  // casts only after matching it.
  Int32 GetDragType(void* root, void* userdata, void* obj) override;
  Int32 DragStart(void* root, void* userdata, void* obj) override;
  // Allocates a new list of the selected rows, which may be empty. The list belongs to the drag,
  // but the row pointers in it are borrowed from the tree.
  void* GetDragObject(void* root, void* userdata, void* obj) override;
  // Must delete the same list type that GetDragObject allocates; change both together.
  void FreeDragObject(void* root, void* userdata, void* dragobject) override;
  // Returns 0 to refuse the drop or INSERT_BEFORE to accept it, and leaves allowCopy untouched.
  Int32 AcceptDragObject(void* root, void* userdata, void* obj, Int32 dragtype, void* dragobject,
                         Bool& allowCopy) override;
  // The drop row, insert mode and copy flag have no influence: rows change trees, and no position
  // is passed on.
  void InsertObject(void* root, void* userdata, void* obj, Int32 dragtype, void* dragobject, Int32 insertmode,
                    Bool copy) override;
  void ItemDoubleClicked(void* root, void* userdata, void* obj, Int32 col, MouseInfo* mouseinfo) override;
  void CreateContextMenu(void* root, void* userdata, void* obj, Int32 column, BaseContainer* menu) override;
  Bool ContextMenuCall(void* root, void* userdata, void* obj, Int32 column, Int32 command) override;
  Bool KeyboardInput(void* root, void* userdata, void* obj, const BaseContainer& msg) override;
  void DeletePressed(void* root, void* userdata) override;
  void SelectionChanged(void* root, void* userdata) override;
  TreeViewCustomGui* GetTreeView(void*) override { return nullptr; }
};
