// The tree of the light manager (gadget 200): group and light rows of LightManagerModel,
// with the manager window as user data. Light rows are dragged as atom arrays (201) onto
// groups (insert under) or other lights (after: into their group); group rows cannot be
// dragged. Alt-clicks select lights in the document or a group's lights in the tree; a
// double-click renames (never "default"); the context menu moves, selects and removes.
#pragma once
#include "plugin/dialog/OstrelTreeViewFunctions.h"

class LightGroupTreeViewFunctions : public OstrelTreeViewFunctions {
 public:
  // The one instance every light manager window uses.
  static LightGroupTreeViewFunctions& Get();

  enum : Int32 {
    kMoveToGroupMenu = 900010,
    kSelectInAttributeManager = 900011,
    kSelectGroupLights = 900012,
    kRemove = 900000,
    kMoveToNewGroup = 901009,
    kFirstGroupEntry = 901010,
    kLastGroupEntry = 902009,
  };

  Int32 GetColumnWidth(void* root, void* userdata, void* obj, Int32 column, GeUserArea* area) override;
  Int32 GetHeaderColumnWidth(void* root, void* userdata, Int32 column, GeUserArea* area) override;
  Int32 GetLineHeight(void* root, void* userdata, void* obj, Int32 column, GeUserArea* area) override;
  void GetColors(void* root, void* userdata, void* obj, GeData* normal, GeData* selected) override;
  void DrawCell(void* root, void* userdata, void* obj, Int32 column, DrawInfo* info, const GeData& background) override;
  void Open(void* root, void* userdata, void* obj, Bool onoff) override;
  void SetName(void* root, void* userdata, void* obj, const String& name) override;
  Int32 GetDragType(void* root, void* userdata, void* obj) override;
  Int32 DragStart(void* root, void* userdata, void* obj) override;
  // The drag data of light rows: an atom array of the selected lights (freed by
  // FreeDragObject).
  void* GetDragObject(void* root, void* userdata, void* obj) override;
  void FreeDragObject(void* root, void* userdata, void* dragobject) override;
  Int32 AcceptDragObject(void* root, void* userdata, void* obj, Int32 dragtype, void* dragobject,
                         Bool& allowCopy) override;
  void InsertObject(void* root, void* userdata, void* obj, Int32 dragtype, void* dragobject, Int32 insertmode,
                    Bool copy) override;
  void CreateContextMenu(void* root, void* userdata, void* obj, Int32 column, BaseContainer* menu) override;
  Bool ContextMenuCall(void* root, void* userdata, void* obj, Int32 column, Int32 command) override;
  Bool KeyboardInput(void* root, void* userdata, void* obj, const BaseContainer& msg) override;
  Bool MouseDown(void* root, void* userdata, void* obj, Int32 col, MouseInfo* mouseinfo, Bool rightButton) override;
  Bool DoubleClick(void* root, void* userdata, void* obj, Int32 col, MouseInfo* mouseinfo) override;
  void DeletePressed(void* root, void* userdata) override;
  // Scrolls the window so that a selected row shows.
  void SelectionChanged(void* root, void* userdata) override;
  TreeViewCustomGui* GetTreeView(void* userdata) override;
};
