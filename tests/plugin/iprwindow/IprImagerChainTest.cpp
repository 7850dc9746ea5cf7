/*
 * Exercises the operations on a document's imager chain: reordering, switching on and off,
 * suspending and restoring, and removal. The fixture builds a document whose active render data
 * holds imagers, sometimes mixed with a video post of another kind. Tests pass imagers to the
 * operations by their unique ids, then compare the resulting names as one string. Where undo
 * matters, they also count the document's undo steps and the entries inside them. The pure id
 * reordering is tested apart, without a document.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "plugin/iprwindow/IprImagerChain.h"
#include "plugin/util/host/NodeUniqueId.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/ColorManagerFixture.h"
#include "support/RendererElements.h"

namespace ipr_imager_chain_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

class IprImagerChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The renderer's own video post before the doubles, which would otherwise take its id.
    RegisterOstrelRenderer();
    renderer_elements::RegisterRendererElements();
    doc = BaseDocument::Alloc();
    renderData = doc->GetActiveRenderData();
  }
  // Inserted posts belong to the document's render data, so freeing the document frees them too;
  // the pointers Add and AddOther return are borrowed.
  void TearDown() override { BaseDocument::Free(doc); }

  BaseVideoPost* Add(const char* name) {
    BaseVideoPost* imager = renderer_elements::AllocImager(name, "imager_exposure");
    renderData->InsertVideoPostLast(imager);
    return imager;
  }
  // Another kind of video post (the renderer's own).
  BaseVideoPost* AddOther(const char* name) {
    BaseVideoPost* other = BaseVideoPost::Alloc(kRendererVideoPostId);
    other->SetName(String(name));
    renderData->InsertVideoPostLast(other);
    return other;
  }
  // The render settings' video posts by name, in order.
  std::string Order() const {
    // Each name is followed by a space, so expected strings end in one. Posts of other kinds are
    // included, unlike in EnabledNames.
    std::string names;
    for (BaseVideoPost* post = renderData->GetFirstVideoPost(); post; post = post->GetNext())
      names += post->GetName().GetUtf8() + " ";
    return names;
  }
  std::string EnabledNames() const {
    std::string names;
    for (BaseVideoPost* imager : IprImagerChain(doc))
      if (imager->IsEnabled()) names += imager->GetName().GetUtf8();
    return names;
  }
  static UInt32 Id(BaseVideoPost* post) { return GetNodeUniqueId(post); }

  BaseDocument* doc = nullptr;
  RenderData* renderData = nullptr;
};

TEST_F(IprImagerChainTest, NodeUniqueIdIsStableAndStored) {
  BaseVideoPost* a = Add("a");
  BaseVideoPost* b = Add("b");
  const UInt32 id = GetNodeUniqueId(a);
  // Zero must stay free: it is the answer for a null node, and the move functions take it as the
  // target for "to the end".
  EXPECT_NE(id, 0u);
  EXPECT_EQ(GetNodeUniqueId(a), id);
  EXPECT_NE(GetNodeUniqueId(b), id);
  // The container holds the id as a signed Int32, hence the cast back before comparing.
  EXPECT_EQ(static_cast<UInt32>(a->GetDataInstance()->GetInt32(kNodeUniqueIdKey)), id);
  EXPECT_EQ(GetNodeUniqueId(nullptr), 0u);
  EXPECT_EQ(FindIprImager(doc, id), a);
  EXPECT_EQ(FindIprImager(doc, 12345), nullptr);
}

// Dragged ids are taken out, then put back in chain order, not in the order given. For {2, 4}
// dropped on 4, the rest is 1, 3, 5 and the pair lands before 5, the first undragged id after the
// target.
TEST(IprImagerReorder, MoveCases) {
  using Ids = std::vector<UInt32>;
  const Ids chain{1, 2, 3, 4, 5};
  const struct {
    const char* what;
    Ids dragged;
    UInt32 target;
    Ids expected;
  } cases[] = {
      {"two before another, old relative order", {4, 2}, 1, {2, 4, 1, 3, 5}},
      {"below the list: to the end", {1, 3}, 0, {2, 4, 5, 1, 3}},
      {"onto itself: unchanged", {3}, 3, {1, 2, 3, 4, 5}},
      {"onto one of the dragged: where it was", {2, 4}, 4, {1, 3, 2, 4, 5}},
      {"target gone: to the end", {1}, 99, {2, 3, 4, 5, 1}},
      {"nothing dragged", {}, 2, {1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReorderIprImagerIds(chain, c.dragged, c.target), c.expected);
  }
}

TEST_F(IprImagerChainTest, MoveKeepsOtherPostsInFrontAndIsOneUndoStep) {
  AddOther("front");
  BaseVideoPost* a = Add("a");
  AddOther("between");
  BaseVideoPost* b = Add("b");
  BaseVideoPost* c = Add("c");
  // The imagers come out contiguous: "front" precedes the first imager and keeps its place, while
  // "between" ends up behind them all.
  MoveIprImagers(doc, {Id(c), Id(b)}, Id(a));
  EXPECT_EQ(Order(), "front b c a between ");
  ASSERT_EQ(doc->GetUndoSteps().size(), 1u);
  // Three entries for two dragged imagers: as many as the chain has.
  EXPECT_EQ(doc->GetUndoSteps()[0].entries.size(), 3u);
  MoveIprImagers(doc, {Id(b)}, 0);
  EXPECT_EQ(Order(), "front c a b between ");
}

TEST_F(IprImagerChainTest, MoveWithAnImagerFirstPutsThemOnTop) {
  BaseVideoPost* a = Add("a");
  AddOther("other");
  BaseVideoPost* b = Add("b");
  // No other post precedes the first imager here, so the chain starts the list and "other" moves
  // behind it.
  MoveIprImagers(doc, {Id(a)}, 0);
  EXPECT_EQ(Order(), "b a other ");
  MoveIprImagers(nullptr, {Id(b)}, 0);  // no document: nothing
  EXPECT_EQ(Order(), "b a other ");
}

TEST_F(IprImagerChainTest, EnableSwitches) {
  BaseVideoPost* a = Add("a");
  Add("b");
  SetIprImagerEnabled(doc, Id(a), false);
  EXPECT_EQ(EnabledNames(), "b");
  SetIprImagerEnabled(doc, 777, true);  // unknown id: nothing
  EXPECT_EQ(EnabledNames(), "b");
  SetAllIprImagersEnabled(doc, false);
  EXPECT_FALSE(AnyIprImagerEnabled(doc));
  SetIprImagerEnabled(doc, Id(a), true);
  EXPECT_EQ(EnabledNames(), "a");
  EXPECT_TRUE(AnyIprImagerEnabled(doc));
}

TEST_F(IprImagerChainTest, SuspendAndRestoreBringBackExactlyTheEnabledOnes) {
  BaseVideoPost* a = Add("a");
  Add("b");
  Add("c");
  SetIprImagerEnabled(doc, Id(a), false);
  SuspendIprImagers(doc);
  EXPECT_EQ(EnabledNames(), "");
  RestoreIprImagers(doc);
  EXPECT_EQ(EnabledNames(), "bc");
  // "Disable All" then the button's restore: the stored ones again.
  SetAllIprImagersEnabled(doc, false);
  // The first restore must leave the stored set in place; without it, this call would enable "a"
  // as well, as when nothing is stored.
  RestoreIprImagers(doc);
  EXPECT_EQ(EnabledNames(), "bc");
}

TEST_F(IprImagerChainTest, RestoreWithNothingStoredEnablesAll) {
  Add("a");
  Add("b");
  SetAllIprImagersEnabled(doc, false);
  RestoreIprImagers(doc);
  EXPECT_EQ(EnabledNames(), "ab");
}

TEST_F(IprImagerChainTest, RemoveAndRemoveAllAreUndoSteps) {
  BaseVideoPost* a = Add("a");
  AddOther("other");
  BaseVideoPost* b = Add("b");
  Add("c");
  RemoveIprImagers(doc, {});
  EXPECT_TRUE(doc->GetUndoSteps().empty());
  // The unknown id 4242 is skipped and adds no undo entry.
  RemoveIprImagers(doc, {Id(a), Id(b), 4242});
  EXPECT_EQ(Order(), "other c ");
  ASSERT_EQ(doc->GetUndoSteps().size(), 1u);
  EXPECT_EQ(doc->GetUndoSteps()[0].entries.size(), 2u);
  EXPECT_EQ(doc->GetUndoSteps()[0].entries[0].type, UNDOTYPE_DELETEOBJ);
  // Add inserts without recording undo, so the second step counted below comes from the removal
  // alone.
  Add("d");
  RemoveAllIprImagers(doc);
  EXPECT_EQ(Order(), "other ");
  ASSERT_EQ(doc->GetUndoSteps().size(), 2u);
  EXPECT_EQ(doc->GetUndoSteps()[1].entries.size(), 2u);
}

}  // namespace

}  // namespace ipr_imager_chain_test
