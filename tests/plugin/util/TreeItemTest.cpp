/*
 * Exercises the tree records behind a list view: linking, sorted insertion, walks over visible or
 * all rows, searches and selection. Each test hangs its items below a root made by the fixture,
 * which afterwards frees the tree and compares the host's allocation count with the one taken at
 * the start. An item that a test allocates but does not link below the root therefore makes the
 * teardown fail.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "plugin/util/host/TreeItem.h"

namespace tree_item_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Builds trees and frees them at the end; checks that every record went back to the host.
class TreeItemTest : public testing::Test {
 protected:
  // The count is taken before the root is allocated, so the root has to be given back as well.
  void SetUp() override {
    allocationsBefore = HostAllocationCount();
    root = TreeItem::Alloc();
  }
  // FreeChildren leaves the given item itself alive, so the root is freed separately and last.
  void TearDown() override {
    TreeItem::FreeChildren(root);
    TreeItem::Free(root);
    EXPECT_EQ(HostAllocationCount(), allocationsBefore);
  }
  // Appends a new last child, which the tree then owns. The item serves as its own object, giving
  // each row a unique key for the searches and selections by object.
  TreeItem* Add(TreeItem* parent, const char* name, bool open = false) {
    TreeItem* item = TreeItem::Alloc();
    item->name = String(name);
    item->open = open;
    item->object = item;
    TreeItem::AppendChild(parent, item);
    return item;
  }
  static std::vector<std::string> ChildNames(const TreeItem* parent) {
    std::vector<std::string> names;
    for (const TreeItem* it = parent->child; it; it = it->next) names.push_back(it->name.GetUtf8());
    return names;
  }
  // Walks one level forward and checks the links back: the first child has no predecessor, and
  // each child names the parent.
  static void ExpectConsistentLinks(const TreeItem* parent) {
    const TreeItem* previous = nullptr;
    for (const TreeItem* it = parent->child; it; it = it->next) {
      EXPECT_EQ(it->prev, previous);
      EXPECT_EQ(it->parent, parent);
      previous = it;
    }
  }

  Int allocationsBefore = 0;
  TreeItem* root = nullptr;
};

}  // namespace

TEST_F(TreeItemTest, InitSetsTheDefaults) {
  EXPECT_TRUE(root->enabled);
  EXPECT_FALSE(root->open);
  EXPECT_FALSE(root->selected);
  EXPECT_EQ(root->object, nullptr);
  EXPECT_TRUE(root->name.IsEmpty());
  EXPECT_EQ(root->child, nullptr);
}

// The item "deep" sits two levels down, so GetRoot has to climb through b. An item without
// children has no last child.
TEST_F(TreeItemTest, AppendChildLinksSiblings) {
  TreeItem* a = Add(root, "a");
  TreeItem* b = Add(root, "b");
  EXPECT_EQ(root->child, a);
  EXPECT_EQ(TreeItem::GetLastChild(root), b);
  ExpectConsistentLinks(root);
  TreeItem* deep = Add(b, "deep");
  EXPECT_EQ(TreeItem::GetRoot(deep), root);
  EXPECT_EQ(TreeItem::GetLastChild(a), nullptr);
}

// Ignoring case, the late "a" equals "A" and goes behind it. The items are allocated by hand
// because Add would already append them.
TEST_F(TreeItemTest, InsertChildSortedIgnoresCaseAndKeepsInsertionOrderOfEqualNames) {
  for (const char* name : {"b", "A", "c", "a"}) {
    TreeItem* item = TreeItem::Alloc();
    item->name = String(name);
    TreeItem::InsertChildSorted(root, item);
  }
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"A", "a", "b", "c"}));
  ExpectConsistentLinks(root);
}

// The names share 255 bytes and differ in the next one. As they count as equal, insertion order
// decides and z stays ahead of a; comparing whole names would swap them.
TEST_F(TreeItemTest, NamesDifferingOnlyAfterByte255SortAsEqual) {
  const std::string stem(255, 'n');
  for (const std::string& name : {stem + "z", stem + "a"}) {
    TreeItem* item = TreeItem::Alloc();
    item->name = String(name);
    TreeItem::InsertChildSorted(root, item);
  }
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{stem + "z", stem + "a"}));
}

TEST_F(TreeItemTest, PrevAndNextVisible) {
  TreeItem* a = Add(root, "a");  // collapsed, with a child
  TreeItem* a1 = Add(a, "a1");
  TreeItem* b = Add(root, "b", true);
  TreeItem* b1 = Add(b, "b1", true);
  TreeItem* b11 = Add(b1, "b11");

  // The row before a first child is its parent, even when that is the root.
  EXPECT_EQ(TreeItem::GetPrevVisible(a), root);
  EXPECT_EQ(TreeItem::GetPrevVisible(b), a);  // not a's hidden child
  a->open = true;
  // With a open, the row above b is the last one shown inside a, no longer a itself.
  EXPECT_EQ(TreeItem::GetPrevVisible(b), a1);
  EXPECT_EQ(TreeItem::GetPrevVisible(nullptr), nullptr);

  EXPECT_EQ(TreeItem::GetNextVisible(a), a1);
  // a1 has neither children nor a next sibling, so the walk climbs to a and takes the sibling of
  // a.
  EXPECT_EQ(TreeItem::GetNextVisible(a1), b);
  EXPECT_EQ(TreeItem::GetNextVisible(b), b1);
  EXPECT_EQ(TreeItem::GetNextVisible(b1), b11);
  EXPECT_EQ(TreeItem::GetNextVisible(b11), nullptr);
}

// The root is not counted, so row 0 is its first child, and its own closed state hides nothing.
// The closed a hides a2 and a21 although a2 is open.
TEST_F(TreeItemTest, FindByIndexNumbersRowsInPreOrder) {
  TreeItem* a = Add(root, "a");  // collapsed
  TreeItem* a1 = Add(a, "a1");
  TreeItem* a2 = Add(a, "a2", true);
  TreeItem* a21 = Add(a2, "a21");
  TreeItem* b = Add(root, "b");

  // Visible rows: a, b.
  EXPECT_EQ(TreeItem::FindByIndex(root, 0, true), a);
  EXPECT_EQ(TreeItem::FindByIndex(root, 1, true), b);
  EXPECT_EQ(TreeItem::FindByIndex(root, 2, true), nullptr);
  // All rows: a, a1, a2, a21, b.
  const TreeItem* all[] = {a, a1, a2, a21, b};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(TreeItem::FindByIndex(root, i, false), all[i]) << i;
  EXPECT_EQ(TreeItem::FindByIndex(root, 5, false), nullptr);
  EXPECT_EQ(TreeItem::FindByIndex(root, -1, false), nullptr);
  EXPECT_EQ(TreeItem::FindByIndex(nullptr, 0, false), nullptr);
  a->open = true;
  // Opening a is enough to show all five rows, since a2 was open already; a21 then has index 3.
  EXPECT_EQ(TreeItem::FindByIndex(root, 3, true), a21);
}

// The counter rises by one for each item visited, so it starts at -1 to give the first item
// position 0. Unlike FindByIndex, the start item counts. Visible rows are item, A, B; with hidden
// ones they are item, A, A1, B, so position 2 is B or A1.
TEST_F(TreeItemTest, PositionSearchWithARunningCounter) {
  TreeItem* item = Add(root, "item", true);
  TreeItem* a = Add(item, "A");  // closed, with one child
  TreeItem* aChild = Add(a, "A1");
  TreeItem* b = Add(item, "B");

  int32_t counter = -1;
  EXPECT_EQ(TreeItem::FindByPositionFrom(item, 0, true, counter), item);
  // The counter is passed by reference and keeps its value, so each new search has to reset it.
  counter = -1;
  EXPECT_EQ(TreeItem::FindByPositionFrom(item, 2, true, counter), b);
  counter = -1;
  EXPECT_EQ(TreeItem::FindByPositionFrom(item, 2, false, counter), aChild);
  // An unsuccessful search leaves the counter at the last item counted.
  counter = -1;
  EXPECT_EQ(TreeItem::FindByPositionFrom(item, 10, false, counter), nullptr);
  EXPECT_EQ(counter, 3);
  counter = -1;
  EXPECT_EQ(TreeItem::FindByPositionFrom(nullptr, 0, false, counter), nullptr);
  EXPECT_EQ(counter, -1);
}

// The search by object covers the start item, what lies below it and its later siblings, but never
// climbs to the parent. That is why b is found from a and not from a1. Names are compared with
// case.
TEST_F(TreeItemTest, FindByObjectAndName) {
  TreeItem* a = Add(root, "a");
  TreeItem* a1 = Add(a, "a1");
  TreeItem* b = Add(root, "b");
  EXPECT_EQ(TreeItem::FindByObject(root->child, a1), a1);
  EXPECT_EQ(TreeItem::FindByObject(a1, b), nullptr);  // b is not after a1 in a1's walk
  EXPECT_EQ(TreeItem::FindByObject(a, b), b);
  EXPECT_EQ(TreeItem::FindChildByName(root, "b"), b);
  EXPECT_EQ(TreeItem::FindChildByName(root, "a1"), nullptr);  // grandchildren are not looked at
  EXPECT_EQ(TreeItem::FindChildByName(root, "B"), nullptr);
}

// These calls get the first child and cover its later siblings and everything below them, in
// pre-order, so a1 comes before b.
TEST_F(TreeItemTest, Selection) {
  TreeItem* a = Add(root, "a");
  TreeItem* a1 = Add(a, "a1");
  TreeItem* b = Add(root, "b");
  a1->selected = b->selected = true;

  EXPECT_EQ(TreeItem::FindFirstSelected(root->child), a1);
  std::vector<TreeItem*> selected;
  TreeItem::CollectSelected(root->child, selected);
  EXPECT_EQ(selected, (std::vector<TreeItem*>{a1, b}));
  std::set<void*> objects;
  TreeItem::CollectSelectedObjects(root->child, objects);
  EXPECT_EQ(objects, (std::set<void*>{a1, b}));

  // With true the objects are added to the selection; with false they replace it, so an empty set
  // then clears it.
  TreeItem::SelectObjects(root->child, {a}, true);
  EXPECT_TRUE(a->selected && a1->selected && b->selected);
  TreeItem::SelectObjects(root->child, {a}, false);
  EXPECT_TRUE(a->selected);
  EXPECT_FALSE(a1->selected || b->selected);
  TreeItem::SelectObjects(root->child, {}, false);
  EXPECT_EQ(TreeItem::FindFirstSelected(root->child), nullptr);
  TreeItem::SelectAll(root->child);
  EXPECT_TRUE(a->selected && a1->selected && b->selected);
  TreeItem::DeselectAll(root->child);
  EXPECT_EQ(TreeItem::FindFirstSelected(root->child), nullptr);
}

// The loose item is reached through the sibling link alone, and the teardown still has to free it.
// Code that needs a parent must set it itself.
TEST_F(TreeItemTest, SetNextLinksWithoutParent) {
  TreeItem* a = Add(root, "a");
  TreeItem* loose = TreeItem::Alloc();
  TreeItem::SetNext(a, loose);
  EXPECT_EQ(loose->prev, a);
  EXPECT_EQ(loose->parent, nullptr);
}

namespace {
// A view's own record with fields after the TreeItem part.
struct LabelledItem : TreeItem {
  std::string label = "a label long enough to need memory of its own";
};
}  // namespace

TEST_F(TreeItemTest, FreeChildrenReleasesEveryRowAndDerivedRecords) {
  TreeItem* a = Add(root, "a");
  Add(a, "a1");
  Add(a, "a2");
  auto* labelled = TreeItem::Alloc<LabelledItem>();
  TreeItem::AppendChild(root, labelled);
  // A long sibling list, linked directly (appending walks the whole list each time).
  TreeItem* last = labelled;
  // Freeing must cope with a list this long; a recursive call per sibling could exhaust the stack.
  // The parent is set by hand because SetNext leaves it empty.
  for (int i = 0; i < 100000; ++i) {
    TreeItem* item = TreeItem::Alloc();
    item->parent = root;
    TreeItem::SetNext(last, item);
    last = item;
  }
  TreeItem::FreeChildren(root);
  EXPECT_EQ(root->child, nullptr);
  EXPECT_EQ(root->next, nullptr);
  // TearDown checks that the host got every record back.
}

}  // namespace tree_item_test
