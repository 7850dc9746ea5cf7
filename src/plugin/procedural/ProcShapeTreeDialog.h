// The dialog that lists a procedural's shapes ("Name" and "Type") with a filter field, for
// browsing (plug-in id 1061078) or for picking a shape into an override row (77889977, a
// pop-up at the mouse that closes when it loses the focus). It keeps its own copy of the
// object's shape tree. Two process-wide instances, made on first use and destroyed at
// plug-in end; main thread only.
#pragma once
#include "c4d.h"
#include "c4d_treeview.h"
#include "plugin/dialog/AbstractDialog.h"
#include "plugin/dialog/OstrelTreeViewFunctions.h"
#include "plugin/procedural/ProceduralShapeTree.h"

class BitmapButtonCustomGui;

class ProcShapeTreeDialog : public AbstractDialog {
public:
  enum : Int32 {
    kOuterGroup = 1000,
    kTree = 1001,
    kFilterGroup = 2000,
    kFilterText = 2001,
    kFilterButton = 2002,
  };

  ProcShapeTreeDialog() = default;
  ~ProcShapeTreeDialog() override;

  // While closed: the object and a copy of its tree; the filter is applied.
  void SetContent(BaseObject* object, const TreeItem* tree);
  void ApplyFilter();
  void SetPick(Int32 rowOffset) {
    rowValue = rowOffset;
    pickMode = true;
    closeOnFocusLoss = true;
  }
  // The pick: request 1085 with the item's name and the row offset to the object, then the
  // dialog closes. Nothing outside pick mode.
  void OnItemActivated(TreeItem* item);

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  Bool AskClose() override;

  TreeViewCustomGui* GetTreeGadget() const { return treeGadget; }
  TreeItem* GetShownTree() const { return shownTree; }
  bool IsPickMode() const { return pickMode; }

private:
  void FreeFilteredTree();

  String objectName;
  TreeViewCustomGui* treeGadget = nullptr;
  ShapeTreeItem* fullTree = nullptr;   // owned
  TreeItem* shownTree = nullptr;       // fullTree, or an owned filtered copy
  BitmapButtonCustomGui* filterButton = nullptr;
  // A link, not a pointer: the window stays open while the user may delete the object, and a
  // pick would then write into a freed object.
  BaseLink objectLink;
  Int32 rowValue = 0;
  bool pickMode = false;
};

// The shared callbacks of both dialogs' trees (the dialog is the user data).
class ProcShapeTreeViewFunctions : public OstrelTreeViewFunctions {
public:
  static ProcShapeTreeViewFunctions& Get();
  Int32 GetColumnWidth(void* root, void* userdata, void* obj, Int32 column, GeUserArea* area) override;
  Int32 GetHeaderColumnWidth(void* root, void* userdata, Int32 column, GeUserArea* area) override;
  Int32 GetLineHeight(void* root, void* userdata, void* obj, Int32 column, GeUserArea* area) override;
  void GetColors(void* root, void* userdata, void* obj, GeData* normal, GeData* selected) override;
  void DrawCell(void* root, void* userdata, void* obj, Int32 column, DrawInfo* info, const GeData& background) override;
  Int32 GetDragType(void* root, void* userdata, void* obj) override;
  void* GetDragObject(void* root, void* userdata, void* obj) override;
  void FreeDragObject(void* root, void* userdata, void* dragobject) override;
  void CreateContextMenu(void* root, void* userdata, void* obj, Int32 column, BaseContainer* menu) override;
  Bool ContextMenuCall(void* root, void* userdata, void* obj, Int32 column, Int32 command) override;
  Bool KeyboardInput(void* root, void* userdata, void* obj, const BaseContainer& msg) override;
  void ItemDoubleClicked(void* root, void* userdata, void* obj, Int32 col, MouseInfo* mouseinfo) override;
  TreeViewCustomGui* GetTreeView(void* userdata) override;

  static constexpr Int32 kCopyCommand = 900010;

private:
  ProcShapeTreeViewFunctions() { multiSelect = true; }
};

// The browser and the picker; made on first use.
ProcShapeTreeDialog& GetShapeBrowserDialog();
ProcShapeTreeDialog& GetShapePickerDialog();
// Plug-in end: both dialogs are destroyed.
void FreeShapeTreeDialogs();
