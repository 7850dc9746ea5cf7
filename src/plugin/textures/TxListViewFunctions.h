// The texture manager's list (tree-view gadget 1009): one row per asset in five user-drawn
// columns (state, file, owner, colour space, new path), status colours, selection that the
// preview follows, arrow keys, double click and the context menu; and the two edits they
// start, replacing paths and replacing colour spaces. One process-wide instance serves the
// gadget; the gadget's user data is the dialog. Main thread only.
#pragma once
#include "c4d.h"
#include "plugin/dialog/OstrelTreeViewFunctions.h"
#include "plugin/util/host/TreeItem.h"

class OstrelAsset;
class OstrelTxManager;

// One row; the dialog's asset list owns the asset. The placeholder row ("Loading
// assets...") has none.
struct TxTreeItem : TreeItem {
  bool placeholder = false;
  OstrelAsset* asset = nullptr;
  String colourSpaceLabel;
};

enum : Int32 {
  kTxColumnState = 0,
  kTxColumnFile = 1,
  kTxColumnNode = 2,
  kTxColumnColorSpace = 3,
  kTxColumnNewPath = 4,
  kTxColumnCount = 5,
};

// Context-menu entries.
enum : Int32 {
  kTxMenuReplacePath = 900011,
  kTxMenuSelectNode = 900012,
  kTxMenuReplaceColorSpace = 900013,
  kTxMenuSelectSameColorSpace = 900014,
  kTxMenuOpen = 900111,
  kTxMenuOpenInViewer = 900112,
  kTxMenuShowInBrowser = 900113,
};

class TxListViewFunctions : public OstrelTreeViewFunctions {
public:
  static TxListViewFunctions& Get();

  Int32 GetColumnWidth(void* root, void* userdata, void* obj, Int32 column, GeUserArea* area) override;
  Int32 GetHeaderColumnWidth(void* root, void* userdata, Int32 column, GeUserArea* area) override;
  void DrawCell(void* root, void* userdata, void* obj, Int32 column, DrawInfo* info, const GeData& background) override;
  // The theme's selected-row background (1348) for selected rows, the normal one otherwise.
  void GetBackgroundColor(void* root, void* userdata, void* obj, Int32 line, GeData* col) override;
  // Modes as the base; the row becomes the focus row; the preview and new paths follow
  // through core message 1025.
  void SelectionChanged(void* root, void* userdata) override;
  Bool IsOpened(void*, void*, void*) override { return false; }
  String GetName(void* root, void* userdata, void* obj) override;
  Bool KeyboardInput(void* root, void* userdata, void* obj, const BaseContainer& msg) override;
  void ItemDoubleClicked(void* root, void* userdata, void* obj, Int32 col, MouseInfo* mouseinfo) override;
  void CreateContextMenu(void* root, void* userdata, void* obj, Int32 column, BaseContainer* menu) override;
  Bool ContextMenuCall(void* root, void* userdata, void* obj, Int32 column, Int32 command) override;
  Int32 GetDragType(void*, void*, void*) override { return -1; }
  TreeViewCustomGui* GetTreeView(void* userdata) override;

  // The text of a cell, and its colour: a colour id (Int32) or an RGB vector.
  static String CellText(const OstrelTxManager& dialog, const TxTreeItem& item, Int32 column);
  static GeData CellColor(const OstrelTxManager& dialog, const TxTreeItem& item, Int32 column);
};

// A file chosen by the user (project-relative when it can be) becomes the new file of the
// selected rows' assets (forSelection) or of the row's asset; then the list refreshes.
void ReplaceTexturePath(OstrelTxManager& dialog, TxTreeItem* item, bool forSelection);
// The colour-space chooser for the selected texture rows (or the row), by the kind of
// colour space each holds; a texture without live node keeps its choice in the dialog.
void ReplaceTextureColorSpace(OstrelTxManager& dialog, TxTreeItem* item, bool forSelection);
