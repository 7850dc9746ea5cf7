// Links between translators and the renderer connections between their nodes.
#include <map>
#include <memory>

#include "c4d_customdata.h"
#include "support/TranslatorFixture.h"

namespace translator_links_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// These tests check the two kinds of connection a translator has: links to other translators, kept
// on both ends, and node connections, which the graph records even when the source has no node
// yet. They then follow both through change: a node recreated, a part unlinked, stale links
// rebuilt by Relink. Queued work is made visible by opening a batch on the graph before the step
// under test. The last test covers the search for translators from an in/exclude list and from an
// element's ancestors.
class TranslatorLinksTest : public TranslatorTest {};

}  // namespace

TEST_F(TranslatorLinksTest, AddLinkKeepsOneLinkAndOnlyUpdatesThePropagateFlag) {
  std::unique_ptr<TestTranslator> a(Make(nullptr)), b(Make(nullptr));
  a->AddLink(b.get(), true);
  a->AddLink(b.get(), true);
  EXPECT_EQ(a->GetLinkedTranslators().size(), 1u);
  EXPECT_TRUE(b->IsPropagatingLinker(a.get()));
  // A repeated AddLink rewrites the flag on the existing link: b stops propagating to a but still
  // counts a among its linkers.
  a->AddLink(b.get(), false);
  EXPECT_FALSE(b->IsPropagatingLinker(a.get()));
  EXPECT_EQ(b->GetLinkers().count(a.get()), 1u);
  // A null target is ignored, so callers may pass the result of a failed lookup.
  a->AddLink(nullptr, true);
  EXPECT_EQ(a->GetLinkedTranslators().size(), 1u);
}

TEST_F(TranslatorLinksTest, LinkingRecordsWishesForSourcesWithoutNodes) {
  BaseObject* cube = Add(Osphere, "Cube");
  BaseObject* orphan = Add(Osphere, "Orphan");
  std::unique_ptr<TestTranslator> material(Make(nullptr, "standard_surface"));
  // The target needs a node before anything can be linked into it; shader is left without one on
  // purpose until later.
  material->CreateNode();
  OtNode* target = material->GetNode();
  std::unique_ptr<TestTranslator> shader(Make(cube, "image"));

  // No translator for the element: unlinked, nothing recorded.
  EXPECT_FALSE(material->LinkElementOutput(orphan, "", target, "base_color"));
  EXPECT_EQ(graph.FindConnection(target, "base_color"), nullptr);

  // A translator without node: unlinked, a live record remembers the wish.
  EXPECT_FALSE(material->LinkElementOutput(cube, "", target, "base_color"));
  NodeConnection* wish = graph.FindConnection(target, "base_color");
  ASSERT_NE(wish, nullptr);
  EXPECT_TRUE(wish->live);

  // Creating the node does not make the connection in this test; the link is asked for again and
  // then succeeds.
  shader->CreateNode();
  EXPECT_TRUE(material->LinkElementOutput(cube, "", target, "base_color"));
  // Linking one component of the same source replaces the earlier record, so the target still has
  // a single incoming connection.
  EXPECT_TRUE(material->LinkElementOutput(cube, "r", target, "base_color"));
  EXPECT_EQ(graph.ConnectionsInto(target).size(), 1u);
  EXPECT_EQ(OxNodeGetLink(target, "base_color"), shader->GetNode());
}

TEST_F(TranslatorLinksTest, RecreatedNodesKeepNameAndConnectionsUnlessTheEntryChanges) {
  BaseObject* cube = Add(Osphere, "Cube");
  std::unique_ptr<TestTranslator> material(Make(nullptr, "standard_surface"));
  std::unique_ptr<TestTranslator> shader(Make(cube, "multiply"));
  std::unique_ptr<TestTranslator> upstream(Make(nullptr, "image"));
  material->CreateNode();
  shader->CreateNode();
  upstream->CreateNode();
  ASSERT_TRUE(material->LinkTranslatorOutputTo(shader.get(), "", material->GetNode(), "base_color"));
  ASSERT_TRUE(shader->LinkTranslatorOutputTo(upstream.get(), "", shader->GetNode(), "input1"));

  // The name is copied into a std::string first, because RecreateNode replaces the node it is read
  // from.
  const std::string name = OxNodeGetName(shader->GetNode()).c_str();
  shader->RecreateNode();
  ASSERT_NE(shader->GetNode(), nullptr);
  EXPECT_EQ(OxNodeGetName(shader->GetNode()).c_str(), name);
  // Connections survive in both directions: the one leaving the shader now points at the new node,
  // and the one entering it is made again.
  EXPECT_EQ(OxNodeGetLink(material->GetNode(), "base_color"), shader->GetNode());
  EXPECT_EQ(OxNodeGetLink(shader->GetNode(), "input1"), upstream->GetNode());
  EXPECT_EQ(graph.ConnectionsInto(shader->GetNode()).size(), 1u);

  // With another entry the old connections may not fit the new node, so the outgoing link and its
  // record are both dropped.
  shader->entry = "noise";
  shader->RecreateNode();
  EXPECT_TRUE(OxNodeIs(shader->GetNode(), "noise"));
  EXPECT_EQ(OxNodeGetLink(material->GetNode(), "base_color"), nullptr);
  EXPECT_TRUE(graph.ConnectionsFrom(shader.get()).empty());
}

TEST_F(TranslatorLinksTest, UnlinkRemovesAPartOnlyWhenThisIsItsOnlyPropagatingLinker) {
  std::unique_ptr<TestTranslator> a(Make(nullptr)), b(Make(nullptr));
  // A raw pointer, unlike a and b, because the part is handed to the graph and leaves through the
  // graph's own removal.
  TestTranslator* part = Make(nullptr);
  graph.AddTranslator(part);
  a->AddLink(part, true);
  b->AddLink(part, true);
  // b still propagates from the part, so a only loses its own link and the part stays registered.
  a->UnlinkTranslator(part);
  EXPECT_TRUE(part->IsRegistered());
  EXPECT_TRUE(a->GetLinkedTranslators().empty());
  EXPECT_FALSE(part->IsPropagatingLinker(a.get()));

  // Inside a batch the removal is queued rather than carried out, which lets the test see it
  // before ApplyPendingChanges empties the graph.
  graph.BeginBatch();
  b->UnlinkTranslator(part);
  EXPECT_TRUE(graph.GetPendingChanges().IsQueuedForRemoval(part));
  graph.ApplyPendingChanges();
  EXPECT_EQ(graph.Size(), 0u);
}

TEST_F(TranslatorLinksTest, RelinkRunsOnlyForStaleLinks) {
  std::unique_ptr<TestTranslator> a(Make(nullptr)), b(Make(nullptr));
  a->AddLink(b.get(), false);
  a->Relink();  // links valid: nothing happens
  EXPECT_EQ(a->GetLinkedTranslators().size(), 1u);
  a->SetLinksValid(false);
  a->Relink();  // the default Init links nothing: the old link is dropped on both ends
  EXPECT_TRUE(a->GetLinkedTranslators().empty());
  EXPECT_TRUE(b->GetLinkers().empty());
  EXPECT_TRUE(a->AreLinksValid());
}

namespace {

// A translator whose Init links a part: the one offered for reuse, else a new one.
class Owner : public TestTranslator {
public:
  using TestTranslator::TestTranslator;
  void Init() override {
    AbstractTranslator* part = nullptr;
    // The reuse set may be null or empty, as on the first Init; only then is a new part made. From
    // a larger set only the first translator is taken.
    if (GetReuseSet() && !GetReuseSet()->empty()) part = *GetReuseSet()->begin();
    if (!part) part = new TestTranslator(nullptr, GetRenderContext());
    AddLink(part, true);
    made = part;
  }
  AbstractTranslator* made = nullptr;
};

}  // namespace

TEST_F(TranslatorLinksTest, RelinkReusesPartsAndQueuesChangedOnes) {
  auto* owner = new Owner(nullptr, &context);
  // Init runs before the owner is registered; adding the owner then registers its linked part too,
  // which the test never adds itself.
  owner->Init();
  AbstractTranslator* part = owner->made;
  graph.AddTranslator(owner);
  EXPECT_TRUE(part->IsRegistered());
  owner->StoreDirtySnapshot();
  // The batch keeps the update queued, so the last check can still find the part among the pending
  // changes.
  graph.BeginBatch();

  part->AddUpdateFlags(kDirtyData);  // the part changed
  owner->SetLinksValid(false);
  owner->Relink();
  EXPECT_EQ(owner->made, part) << "the part is reused, not made again";
  EXPECT_EQ(owner->GetLinkedTranslators(), AbstractTranslator::TranslatorList{part});
  EXPECT_TRUE(part->IsPropagatingLinker(owner));
  EXPECT_TRUE(graph.GetPendingChanges().Updated().Contains(part));
}

TEST_F(TranslatorLinksTest, InExcludeListsCollectTranslatorsWithFlagsAndDescendants) {
  BaseObject* group = Add(Onull, "Group");
  BaseObject* child = Add(Osphere, "Child", group);
  BaseObject* grandChild = Add(Osphere, "GrandChild", child);
  BaseObject* single = Add(Osphere, "Single");
  for (BaseObject* o : {group, child, grandChild, single}) graph.AddTranslator(new TestTranslator(o, &context));
  InExcludeData list;
  // Asked for flag 8, group brings its two descendants, and single, with flag 1, brings only
  // itself: 3 + 1 = 4. Asked for flag 2, neither entry matches, so just the 2 listed objects are
  // found.
  list.InsertObject(group, 8);
  list.InsertObject(single, 1);
  std::unique_ptr<TestTranslator> asker(Make(nullptr));
  AbstractTranslator::TranslatorOrderedSet found;
  std::map<AbstractTranslator*, Int32> flags;
  asker->CollectInExcludeTranslators(&list, doc, found, flags, 8, false);
  EXPECT_EQ(found.size(), 4u);
  // A descendant gets the flags of the list entry that brought it in.
  EXPECT_EQ(flags[graph.FindByElement(grandChild)], 8);
  EXPECT_EQ(flags[graph.FindByElement(single)], 1);

  found.clear();
  asker->CollectInExcludeTranslators(&list, doc, found, flags, 2, false);
  EXPECT_EQ(found.size(), 2u);

  // Ancestors by type, from the element's parent upwards.
  std::unique_ptr<TestTranslator> inner(Make(grandChild));
  EXPECT_EQ(inner->FindAncestorOfType(Onull), group);
  // The grandchild is an Osphere too, so getting child shows that an element is never its own
  // ancestor.
  EXPECT_EQ(inner->FindAncestorOfType(Osphere), child);
  EXPECT_EQ(inner->FindAncestorOfType(Ocube), nullptr);
}

}  // namespace translator_links_test
