// The imager list of the interactive-render window's Post page: one row per imager video
// post of the active render settings, in chain order, under a hidden root. A row names its
// imager by node unique id (never a pointer), so every action finds the imager afresh in
// the chain and does nothing when it is gone. The list is never edited in place: actions
// change the render settings, announce it with EventAdd, and the window rebuilds the rows.
// Columns: 0 the enable checkbox, 1 the label. User data is the window. Main thread only.
#pragma once
#include <memory>
#include <vector>

#include "plugin/dialog/OstrelTreeViewFunctions.h"
#include "plugin/util/host/TreeItem.h"

class OstrelIprWindow;

struct ImagerTreeItem : TreeItem {
  String label;  // the name and the renderer name of the imager's node type
  bool applies = true;  // acts on the output the window shows

  // The imager's node unique id (0 for the root).
  UInt32 GetImagerId() const { return static_cast<UInt32>(reinterpret_cast<uintptr_t>(object)); }
  void SetImagerId(UInt32 id) { object = reinterpret_cast<void*>(static_cast<uintptr_t>(id)); }
};

// A new hidden root (enabled, applies), freed with its rows when the last owner goes.
std::shared_ptr<ImagerTreeItem> MakeImagerTreeRoot();
// Appends a row for an imager.
ImagerTreeItem* AppendImagerTreeItem(ImagerTreeItem* root, UInt32 id, const String& name, const String& label,
                                     bool enabled, bool applies);

class ImagerTreeViewFunctions : public OstrelTreeViewFunctions {
 public:
  static constexpr Int32 kDragType = 10102;
  // Entries of the context menu.
  static constexpr Int32 kToggleEnabled = 900010;
  static constexpr Int32 kEnableAll = 900011;
  static constexpr Int32 kDisableAll = 900012;
  static constexpr Int32 kRemove = 900013;
  static constexpr Int32 kRemoveAll = 900014;
  static constexpr Int32 kAdd = 900015;
  static constexpr Int32 kRename = 900016;

  // The process-wide instance.
  static ImagerTreeViewFunctions& Get();

  Int32 GetColumnWidth(void* root, void* userdata, void* obj, Int32 column, GeUserArea* area) override;
  Int32 GetHeaderColumnWidth(void* root, void* userdata, Int32 column, GeUserArea* area) override;
  Int32 GetLineHeight(void* root, void* userdata, void* obj, Int32 column, GeUserArea* area) override;
  void GetColors(void* root, void* userdata, void* obj, GeData* normal, GeData* selected) override;
  void DrawCell(void* root, void* userdata, void* obj, Int32 column, DrawInfo* info, const GeData& background) override;
  String GetName(void* root, void* userdata, void* obj) override;
  void SetName(void* root, void* userdata, void* obj, const String& name) override;
  Int32 IsChecked(void* root, void* userdata, void* obj, Int32 column) override;
  void SetCheck(void* root, void* userdata, void* obj, Int32 column, Bool checked, const BaseContainer& msg) override;
  Int32 GetDragType(void* root, void* userdata, void* obj) override;
  Int32 DragStart(void* root, void* userdata, void* obj) override;
  Int32 AcceptDragObject(void* root, void* userdata, void* obj, Int32 dragtype, void* dragobject,
                         Bool& allowCopy) override;
  void* GetDragObject(void* root, void* userdata, void* obj) override;
  void FreeDragObject(void* root, void* userdata, void* dragobject) override;
  void InsertObject(void* root, void* userdata, void* obj, Int32 dragtype, void* dragobject, Int32 insertmode,
                    Bool copy) override;
  void CreateContextMenu(void* root, void* userdata, void* obj, Int32 column, BaseContainer* menu) override;
  Bool ContextMenuCall(void* root, void* userdata, void* obj, Int32 column, Int32 command) override;
  Bool KeyboardInput(void* root, void* userdata, void* obj, const BaseContainer& msg) override;
  Bool DoubleClick(void* root, void* userdata, void* obj, Int32 col, MouseInfo* mouseinfo) override;
  void DeletePressed(void* root, void* userdata) override;
  void SelectionChanged(void* root, void* userdata) override;
  TreeViewCustomGui* GetTreeView(void* userdata) override;

 private:
  // Selects the item alone, focuses it and scrolls it into view.
  void SelectAlone(void* root, void* userdata, TreeItem* item);
};

// The dragged rows of an imager list.
using ImagerDragObject = std::vector<ImagerTreeItem*>;
