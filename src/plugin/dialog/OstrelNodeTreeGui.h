// The list of node types a node-graph editor offers: a search field with a filter button
// above a tree view. In the editor's node list the entries are grouped in categories (by
// their '/'-separated menu path); in the node search pop-up they form one flat list sorted
// by name. The entries come from a subclass (FillEntries); the GUI owns them and frees the
// previous tree on every rebuild. A chosen entry (Enter, or a click where choose-on-click
// is set) goes to the owner's choice callback. Main thread only.
#pragma once
#include <vector>

#include "c4d_subdialog.h"
#include "c4d_treeview.h"
#include "plugin/dialog/NodeTreeEntry.h"

class OstrelNodeTreeGui : public SubDialog {
public:
  using ChoiceCallback = void (*)(const NodeTreeEntry& entry, void* userData);

  enum : Int32 { SEARCH_FIELD = 1100, FILTER_BUTTON = 1101, TREE = 1102 };

  OstrelNodeTreeGui() = default;
  ~OstrelNodeTreeGui() override;

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool Command(Int32 id, const BaseContainer& msg) override;

  virtual String GetColumnHeader(Int32 column) const;
  virtual Bool IsCategoryOpen(const std::string& path) const;
  // Colours of categories by category id; null when none.
  virtual const BaseContainer* GetCategoryColors() const;
  // Appends newly allocated entries (TreeItem::Alloc<NodeTreeEntry>); the GUI owns them.
  virtual void FillEntries(std::vector<NodeTreeEntry*>& entries) = 0;

  void SetChoiceCallback(ChoiceCallback callback, void* userData) {
    _callback = callback;
    _userData = userData;
  }
  void Rebuild();
  // Rebuilds and opens again the categories that were open (they are known by their path):
  // for lists whose entries changed while the user had categories open.
  void RebuildKeepOpen();
  void SelectFirst();
  void Refresh();

  // Mode flags, set by the owner after construction.
  Bool flatList = false;
  Bool selectFirst = false;
  Bool chooseOnClick = false;
  // Set on every key the tree receives; the search pop-up reads and clears it.
  Bool keyInTree = false;

  TreeViewCustomGui* GetTree() const { return _tree; }
  NodeTreeEntry* GetRoot() const { return _root; }
  // Hands the entry to the choice callback, if one is set.
  void Choose(const NodeTreeEntry& entry);

private:
  NodeTreeEntry* BuildFlatList(const std::string& search);
  NodeTreeEntry* BuildCategoryTree(const std::string& search);
  void FreeTree(NodeTreeEntry*& root);

  TreeViewCustomGui* _tree = nullptr;
  NodeTreeEntry* _root = nullptr;
  ChoiceCallback _callback = nullptr;
  void* _userData = nullptr;
};
