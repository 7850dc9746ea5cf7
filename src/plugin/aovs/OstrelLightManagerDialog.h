// The "Ostrel Light Manager": an asynchronous window (plug-in id 1039255) with the light
// groups and lights of the active document in a tree on the left (LightGroupTreeViewFunctions)
// and their attributes in a grid of gadgets on the right, one row per shown tree row.
// Row r owns the gadget ids 1000 + 20 r + k for the columns k of LightGridColumn, whatever
// columns are shown, so a grid id always names the row at that visible position.
//
// One window exists while the plug-in is loaded (GetInstance, FreeInstance at plug-in end);
// each opening lays it out and builds the tree anew. Column visibility lives in the plug-in
// settings of 1039255 (entry 1 marks them saved, entry 400 the flags). Main thread only.
#pragma once
#include <memory>

#include "c4d.h"
#include "plugin/aovs/LightManagerModel.h"
#include "plugin/dialog/AbstractDialog.h"
#include "plugin/util/ids/PluginSharedIds.h"

class OstrelLightManagerDialog : public AbstractDialog, public LightManagerView {
 public:
  enum : Int32 {
    kTreeGadget = 200,
    kAddLightGroupButton = 201,
    kAddLightButton = 203,
    kRemoveEmptyGroupsButton = 206,
    kCreateDefaultGroupsButton = 207,
    kScrollGroup = 103,
    kSplitGroup = 104,
    kGridGroup = 107,
    kGridTable = 106,
    kShowAttributesMenu = 400,
    kFirstHeader = 900,
    kFirstGridId = 1000,
    kDefaultColumns = 0x403f,
    kColumnBits = 15,
  };

  static OstrelLightManagerDialog* GetInstance();
  static void FreeInstance();

  OstrelLightManagerDialog();
  ~OstrelLightManagerDialog() override;

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool CoreMessage(Int32 id, const BaseContainer& msg) override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  Bool AskClose() override;
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;

  // LightManagerView
  void ShowTree(TreeItem* root) override;
  void RefreshTree() override;
  void BuildGrid() override;
  void ShowItem(TreeItem* item) override;
  void SetAsCamera(LightManagerItem* item) override;
  // The tree and the grid scroll together (scroll group 103): when no selected row shows
  // whole, the last selected one is scrolled into view, to the top edge from above and to the
  // bottom edge from below.
  void ScrollToSelection();

  LightManagerModel& GetModel() { return model_; }
  TreeViewCustomGui* GetTreeView() const { return tree_; }
  Int32 GetColumnFlags() const { return columnFlags_; }
  Int32 GetVisibleColumnCount() const { return visibleColumns_; }

 private:
  // Which visibility bit shows a grid column.
  static Int32 ColumnBit(Int32 column);
  bool IsColumnShown(Int32 column) const;
  void SetColumnFlags(Int32 flags);
  void SaveSettings() const;
  void AddGridRow(Int32 row, LightManagerItem* item);
  void AddLightRow(Int32 base, LightManagerItem* item, BaseObject* light);
  void AddEmptyCell(Int32 id);
  void AddSlider(Int32 id, Float value, Float min, Float max, Float limitMin, Float limitMax, bool integer);
  void AddMuteSolo(Int32 base, LightManagerItem* item);
  void AddLight();
  void ShowAttributes();

  LightManagerModel model_;
  TreeViewCustomGui* tree_ = nullptr;
  Int32 columnFlags_ = kDefaultColumns;
  Int32 visibleColumns_ = 7;
  BaseContainer weights_;
  bool weightsSet_ = false;
  // The view's camera when the grid was built, and the one to restore after "Set as camera".
  BaseObject* sceneCamera_ = nullptr;
  BaseLink* restoreCamera_ = nullptr;
};
