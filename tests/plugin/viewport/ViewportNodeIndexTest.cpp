// The node index of the viewport shader: every node added is found with its entry, other
// nodes are not, whatever the table's size, its growth and the nodes' addresses.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "plugin/viewport/OstrelViewportShader.h"
#include "plugin/viewport/ViewportNodeIndex.h"

namespace {

// Node addresses as a network's nodes have them (apart by a node's size), and the same
// step on a page's stride, which piles them on few slots with a poor hash.
const GvNode* Node(std::uintptr_t i, std::uintptr_t stride) { return reinterpret_cast<const GvNode*>(0x10000 + i * stride); }

}  // namespace

TEST(ViewportNodeIndex, FindsEveryNodeAddedAndNoOther) {
  struct Case {
    std::size_t reserved, added;
    std::uintptr_t stride;
  };
  const Case cases[] = {{0, 0, 64}, {1, 1, 64}, {3, 3, 256}, {1000, 1000, 4096}, {2, 700, 64}, {0, 300, 1 << 20}};
  for (const Case& c : cases) {
    std::vector<ViewportNodeInfo> infos(c.added);
    ViewportNodeIndex index;
    index.Reset(c.reserved);
    for (std::size_t i = 0; i < c.added; ++i) index.Add(Node(i, c.stride), &infos[i]);
    for (std::size_t i = 0; i < c.added; ++i)
      ASSERT_EQ(index.Find(Node(i, c.stride)), &infos[i]) << c.added << " nodes, node " << i;
    EXPECT_EQ(index.Find(Node(c.added, c.stride)), nullptr) << c.added << " nodes";
    EXPECT_EQ(index.Find(nullptr), nullptr);
  }
}

TEST(ViewportNodeIndex, ANodeAddedAgainKeepsItsLatestEntryAndClearingForgetsAll) {
  ViewportNodeInfo first, second;
  ViewportNodeIndex index;
  EXPECT_EQ(index.Find(Node(1, 64)), nullptr);  // never filled
  index.Reset(1);
  index.Add(Node(1, 64), &first);
  index.Add(Node(1, 64), &second);
  EXPECT_EQ(index.Find(Node(1, 64)), &second);
  index.Clear();
  EXPECT_TRUE(index.Empty());
  EXPECT_EQ(index.Find(Node(1, 64)), nullptr);
}
