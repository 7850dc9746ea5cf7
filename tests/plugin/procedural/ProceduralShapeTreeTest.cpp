// The procedural's shape tree copies: a tree as deep as a scene file's longest path has
// separators is copied whole, without a call per level.
#include <gtest/gtest.h>

#include "plugin/procedural/ProceduralShapeTree.h"

namespace procedural_shape_tree_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

TEST(ProceduralShapeTree, AVeryDeepTreeIsCopiedWhole) {
  constexpr int kDepth = 200000;  // far more levels than a thread's stack holds calls
  TreeItem* root = TreeItem::Alloc<ShapeTreeItem>();
  ASSERT_NE(root, nullptr);
  root->open = true;
  TreeItem* parent = root;
  for (int i = 0; i < kDepth; ++i) {
    auto* item = TreeItem::Alloc<ShapeTreeItem>();
    ASSERT_NE(item, nullptr);
    TreeItem::AppendChild(parent, item);
    parent = item;
  }
  auto* leaf = static_cast<ShapeTreeItem*>(parent);
  leaf->name = String("/a/b");
  leaf->isNode = true;
  leaf->typeName = String("polymesh");
  // A sibling at the top keeps its place after the deep branch.
  auto* sibling = TreeItem::Alloc<ShapeTreeItem>();
  sibling->name = String("b");
  TreeItem::AppendChild(root, sibling);

  TreeItem* copy = CopyShapeTree(root);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->open);
  int depth = 0;
  const TreeItem* deepest = copy;
  for (; deepest->child; deepest = deepest->child) {
    EXPECT_EQ(deepest->child->parent, deepest);
    ++depth;
  }
  EXPECT_EQ(depth, kDepth);
  const auto* copiedLeaf = dynamic_cast<const ShapeTreeItem*>(deepest);
  ASSERT_NE(copiedLeaf, nullptr);
  EXPECT_EQ(copiedLeaf->name.GetUtf8(), "/a/b");
  EXPECT_TRUE(copiedLeaf->isNode);
  EXPECT_EQ(copiedLeaf->typeName.GetUtf8(), "polymesh");
  ASSERT_NE(copy->child->next, nullptr);
  EXPECT_EQ(copy->child->next->name.GetUtf8(), "b");
  FreeShapeTree(root);
  FreeShapeTree(copy);
}

}  // namespace

}  // namespace procedural_shape_tree_test
