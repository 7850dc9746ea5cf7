// The tree-view base over TreeItem trees, driven through the host's tree-view gadget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "c4d.h"
#include "host_testing_dialogs.h"
#include "plugin/dialog/OstrelTreeViewFunctions.h"
#include "plugin/util/host/TreeItem.h"

namespace tree_view_functions_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// A view as the plug-in's views derive it: its gadget comes from the owner's user data.
struct Owner {
  TreeViewCustomGui* tree = nullptr;
};

// Each callback leaves a trace that the tests read afterwards: a count, a name, or whether Enter
// arrived during a rename. The `userdata` passed in is the `Owner` given to `SetRoot` or
// `BeginRename`.
class TestTreeView : public OstrelTreeViewFunctions {
 public:
  TreeViewCustomGui* GetTreeView(void* userdata) override { return static_cast<Owner*>(userdata)->tree; }
  void SelectionChanged(void*, void*) override { ++selectionChanges; }
  void ItemDoubleClicked(void*, void*, void* obj, Int32, MouseInfo*) override {
    doubleClicked.push_back(static_cast<TreeItem*>(obj)->name.GetUtf8());
  }
  // Claims only Enter; any other key returns false. The flag is recorded before it is cleared, so
  // `enterWasRename` tells the key that `BeginRename` simulates (true) from one the user presses
  // (false). Without the clearing, the next real Enter would also count as a rename.
  Bool KeyboardInput(void*, void*, void*, const BaseContainer& msg) override {
    if (msg.GetInt32(BFM_INPUT_CHANNEL) != KEY_ENTER) return false;
    enterWasRename.push_back(renamePending);
    renamePending = false;
    return true;
  }
  Int32 selectionChanges = 0;
  std::vector<std::string> doubleClicked;
  std::vector<bool> enterWasRename;
};

class TreeViewFunctionsTest : public ::testing::Test {
 protected:
  // Since Tonemap starts open, the visible rows are 0 Tonemap, 1 Curve, 2 Exposure, 3 Lens, 4
  // Noise. The line numbers in the tests refer to this order, so adding or moving an item here
  // shifts them.
  void SetUp() override {
    root = TreeItem::Alloc();
    for (const char* name : {"Tonemap", "Lens", "Noise"}) {
      TreeItem* item = TreeItem::Alloc();
      item->name = String(name);
      TreeItem::AppendChild(root, item);
    }
    first = root->child;
    first->open = true;
    for (const char* name : {"Curve", "Exposure"}) {
      TreeItem* item = TreeItem::Alloc();
      item->name = String(name);
      TreeItem::AppendChild(first, item);
    }
    dialog.Open(DLG_TYPE::ASYNC, 1);
    owner.tree = static_cast<TreeViewCustomGui*>(
        dialog.AddCustomGui(1000, CUSTOMGUI_TREEVIEW, String(), BFH_SCALEFIT | BFV_SCALEFIT, 200, 100, BaseContainer()));
    ASSERT_NE(owner.tree, nullptr);
    owner.tree->SetRoot(root, &view, &owner);
  }
  // The dialog closes first because its gadget still points at the tree. The children are freed
  // before the root they hang from.
  void TearDown() override {
    dialog.Close();
    TreeItem::FreeChildren(root);
    TreeItem::Free(root);
  }
  // Reads the selection back through the host's rows and not from the items, so names come in row
  // order and items under a closed parent are missing.
  std::vector<std::string> Selected() {
    std::vector<std::string> names;
    for (const hosttest::TreeRow& row : hosttest::TreeViewRows(*owner.tree))
      if (row.selected) names.push_back(row.name);
    return names;
  }

  GeDialog dialog;
  TestTreeView view;
  Owner owner;
  TreeItem* root = nullptr;
  TreeItem* first = nullptr;
};

TEST_F(TreeViewFunctionsTest, RowsFollowTheItemsAndTheirOpenState) {
  std::vector<hosttest::TreeRow> rows = hosttest::TreeViewRows(*owner.tree);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1].name, "Curve");
  EXPECT_EQ(rows[1].depth, 1);
  EXPECT_EQ(rows[1].id, reinterpret_cast<Int>(first->child));
  // Closing Tonemap hides Curve and Exposure, so five rows become three.
  hosttest::ToggleTreeRow(*owner.tree, 0);
  EXPECT_FALSE(first->open);
  EXPECT_EQ(hosttest::TreeViewRows(*owner.tree).size(), 3u);
  EXPECT_EQ(view.GetPred(root, &owner, first->next), first);

  // The root itself is never a row, so a root without children gives an empty list. The gadget
  // must get the old root back before this one is freed, or it would keep a dangling pointer.
  TreeItem* empty = TreeItem::Alloc();
  owner.tree->SetRoot(empty, &view, &owner);
  EXPECT_TRUE(hosttest::TreeViewRows(*owner.tree).empty());
  owner.tree->SetRoot(root, &view, &owner);
  TreeItem::Free(empty);
}

TEST_F(TreeViewFunctionsTest, SelectModesAndBackgrounds) {
  struct Case {
    bool multiSelect;
    Int32 mode;
    Int32 line;
    std::vector<std::string> expected;
  };
  // Each case starts with Tonemap and Noise selected.
  const std::vector<Case> cases = {
      {true, SELECTION_NEW, 1, {"Curve"}},
      {true, SELECTION_ADD, 2, {"Tonemap", "Exposure", "Noise"}},
      {true, SELECTION_SUB, 0, {"Noise"}},
      {true, 3, 1, {"Tonemap", "Noise"}},
      {false, SELECTION_ADD, 2, {"Exposure"}},
      {false, SELECTION_SUB, 4, {"Noise"}},
  };
  for (const Case& c : cases) {
    TreeItem::DeselectAll(root);
    first->selected = true;
    first->next->next->selected = true;
    view.multiSelect = c.multiSelect;
    const Int32 before = view.selectionChanges;
    hosttest::ClickTreeRow(*owner.tree, c.line, c.mode);
    EXPECT_EQ(Selected(), c.expected) << c.multiSelect << " mode " << c.mode;
    EXPECT_EQ(view.selectionChanges, before + 1);
  }
  // Checks the state left by the last case, where only Noise is selected: its row has background
  // 1002 and the other four have 1000.
  for (const hosttest::TreeRow& row : hosttest::TreeViewRows(*owner.tree))
    EXPECT_EQ(row.background.GetInt32(), row.selected ? 1002 : 1000) << row.name;
}

TEST_F(TreeViewFunctionsTest, DoubleClickIgnoresClicksTheHostHandled) {
  EXPECT_TRUE(hosttest::DoubleClickTreeRow(*owner.tree, 2, 0, true));
  EXPECT_TRUE(view.doubleClicked.empty());
  EXPECT_TRUE(hosttest::DoubleClickTreeRow(*owner.tree, 2));
  EXPECT_EQ(view.doubleClicked, std::vector<std::string>{"Exposure"});
}

TEST_F(TreeViewFunctionsTest, RenameOpensTheEditorOnTheCurrentRow) {
  // Row 3 is Lens, the item that `first->next` points to. The click makes it the current row,
  // which is where the editor has to open.
  hosttest::ClickTreeRow(*owner.tree, 3, SELECTION_NEW);
  view.BeginRename(root, &owner);
  EXPECT_EQ(hosttest::TreeNameEditorRow(*owner.tree), first->next);
  EXPECT_EQ(view.enterWasRename, std::vector<bool>{true});
  EXPECT_FALSE(view.renamePending);
  EXPECT_TRUE(hosttest::ConfirmTreeName(*owner.tree, String("Lens Effects")));
  EXPECT_EQ(first->next->name.GetUtf8(), "Lens Effects");
  // A real Enter afterwards is not the simulated one.
  hosttest::PressEnterInTree(*owner.tree);
  EXPECT_EQ(view.enterWasRename, (std::vector<bool>{true, false}));

  // Without a gadget nothing happens, not even the flag.
  Owner none;
  // `none.tree` is null, so `GetTreeView` returns no gadget. A flag left set here would make the
  // next real Enter look like a rename.
  view.BeginRename(root, &none);
  EXPECT_FALSE(view.renamePending);
}

}  // namespace

}  // namespace tree_view_functions_test
