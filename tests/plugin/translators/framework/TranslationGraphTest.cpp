// The translation graph: registration order, batches, dependency order and connection
// records.
#include <algorithm>
#include <memory>

#include "support/TranslatorFixture.h"

namespace translation_graph_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

class TranslationGraphTest : public TranslatorTest {
protected:
  // A translator without element, labelled for the order checks and the deletion log.
  TestTranslator* Named(const char* label) {
    auto* t = new TestTranslator(nullptr, &context, "lambert", &deleted);
    t->label = label;
    return t;
  }
  std::vector<std::string> Order() const {
    std::vector<std::string> labels;
    for (auto it = graph.Begin(); it != graph.End(); ++it) labels.push_back(static_cast<TestTranslator*>(*it)->label);
    return labels;
  }
  std::vector<std::string> deleted;
};

using Labels = std::vector<std::string>;

}  // namespace

TEST_F(TranslationGraphTest, AddingRegistersLinkedTranslatorsDepthFirstOnce) {
  TestTranslator *t = Named("t"), *x = Named("x"), *y = Named("y"), *z = Named("z");
  t->AddLink(x, false);
  t->AddLink(y, false);
  x->AddLink(z, false);
  y->AddLink(z, false);
  graph.AddTranslator(t);
  EXPECT_EQ(Order(), (Labels{"t", "x", "z", "y"}));
  EXPECT_TRUE(z->IsRegistered());
  graph.AddTranslator(t);  // registered already: nothing changes
  EXPECT_EQ(graph.Size(), 4u);
}

TEST_F(TranslationGraphTest, LinkCyclesRegisterOnceAndReleaseWithoutRecursingForever) {
  TestTranslator *a = Named("a"), *b = Named("b"), *c = Named("c");
  a->AddLink(b, false);
  b->AddLink(c, false);
  c->AddLink(a, false);
  graph.AddTranslator(a);
  EXPECT_EQ(Order(), (Labels{"a", "b", "c"}));
  graph.RegisterLinked(b);  // walks b → c → a → b
  EXPECT_GT(RendererMessageCount("link cycle through"), 0);

  // Released outside the graph: b and c only have one linker each; a is the one being
  // released, so the cycle stops at it.
  graph.Clear(false);
  rendererMessages.clear();
  a->ReleaseLinks(false);
  EXPECT_EQ(deleted, (Labels{"c", "b"}));
  EXPECT_TRUE(a->GetLinkedTranslators().empty());
  EXPECT_GT(RendererMessageCount("link cycle through"), 0);
  delete a;
}

TEST_F(TranslationGraphTest, ReleaseLinksKeepsSharedTranslators) {
  TestTranslator *owner = Named("owner"), *other = Named("other");
  TestTranslator *only = Named("only"), *shared = Named("shared"), *deep = Named("deep");
  owner->AddLink(only, true);
  owner->AddLink(shared, false);
  other->AddLink(shared, false);
  only->AddLink(deep, false);
  owner->ReleaseLinks(false);
  EXPECT_EQ(deleted, (Labels{"deep", "only"}));
  EXPECT_EQ(owner->GetLinkedTranslators(), AbstractTranslator::TranslatorList{shared});
  delete owner;
  delete other;
  EXPECT_TRUE(shared->GetLinkers().empty());  // peers forget deleted translators
  delete shared;
}

TEST_F(TranslationGraphTest, ReleaseLinksTakesWhatOnlyTheReleasedTranslatorsShared) {
  // A generator's tag translator that its cache child links too, and the tag's material that
  // a translator outside also links.
  TestTranslator *generator = Named("generator"), *child = Named("child"), *tag = Named("tag");
  TestTranslator *outside = Named("outside"), *material = Named("material");
  generator->AddLink(tag, false);
  generator->AddLink(child, true);
  child->AddLink(tag, false);
  tag->AddLink(material, false);
  outside->AddLink(material, false);
  generator->ReleaseLinks(false);
  EXPECT_EQ(deleted, (Labels{"child", "tag"}));
  EXPECT_TRUE(generator->GetLinkedTranslators().empty());
  EXPECT_EQ(material->GetLinkers().size(), 1u);
  EXPECT_EQ(material->GetLinkers().count(outside), 1u);
  delete generator;
  delete outside;
  delete material;
}

TEST_F(TranslationGraphTest, BatchQueuesAndAppliesInItsFixedOrder) {
  BaseObject* cube = Add(Osphere, "Cube");
  TestTranslator* kept = Named("kept");
  TestTranslator* gone = Named("gone");
  graph.AddTranslator(kept);
  graph.AddTranslator(gone);
  graph.BeginBatch();

  auto* added = new TestTranslator(cube, &context, "lambert", &deleted);
  added->label = "added";
  graph.UnmapElement(cube, added);
  graph.AddTranslator(added);
  EXPECT_FALSE(added->IsRegistered());
  EXPECT_EQ(graph.FindByElement(cube), added);  // the element is mapped at once

  graph.QueueUpdate(added);  // queued for addition: no update
  EXPECT_FALSE(graph.GetPendingChanges().Updated().Contains(added));
  graph.RemoveTranslator(gone);
  EXPECT_TRUE(gone->IsRegistered());
  EXPECT_TRUE(graph.GetPendingChanges().IsQueuedForRemoval(gone));
  graph.GetPendingChanges().QueueAdd(gone);  // taken out of the removals again
  EXPECT_FALSE(graph.GetPendingChanges().IsQueuedForRemoval(gone));
  graph.RemoveTranslator(gone);
  graph.QueueUpdate(kept);
  graph.AddDependencyPair(kept, added);
  EXPECT_TRUE(graph.GetPendingChanges().HasQueuedTranslators());

  gone->CreateNode();
  const OtString goneName = OxNodeGetName(gone->GetNode());
  graph.ApplyPendingChanges();
  EXPECT_TRUE(graph.IsBatch());
  EXPECT_EQ(deleted, Labels{"gone"});
  EXPECT_EQ(OxNodeLookUpByName(universe, goneName), nullptr) << "OnRemoved destroys the node";
  EXPECT_EQ(Order(), (Labels{"kept", "added"}));
  EXPECT_TRUE(graph.HasDependencyPair(kept, added));
  EXPECT_FALSE(graph.GetPendingChanges().HasQueuedTranslators());

  // Only pair changes: nothing to add, remove or update.
  graph.RemoveDependencyPair(kept, added);
  EXPECT_FALSE(graph.GetPendingChanges().HasQueuedTranslators());
  graph.ApplyPendingChanges();
  EXPECT_FALSE(graph.HasDependencyPair(kept, added));
}

TEST_F(TranslationGraphTest, DependencyOrderPutsPrerequisitesFirstAndKeepsTheRest) {
  TestTranslator *a = Named("a"), *b = Named("b"), *c = Named("c");
  graph.AddTranslator(c);
  graph.AddTranslator(b);
  graph.AddTranslator(a);
  graph.OrderByDependencies();  // no pairs: unchanged
  EXPECT_EQ(Order(), (Labels{"c", "b", "a"}));
  graph.AddDependencyPair(a, b);
  graph.AddDependencyPair(b, c);
  graph.AddDependencyPair(b, c);  // twice: counted once
  graph.OrderByDependencies();
  EXPECT_EQ(Order(), (Labels{"a", "b", "c"}));

  // A cycle between b and c: both stay in the job, last, in their earlier order.
  graph.AddDependencyPair(c, b);
  TestTranslator* d = Named("d");
  graph.AddTranslator(d);
  graph.OrderByDependencies();
  EXPECT_EQ(Order(), (Labels{"a", "d", "b", "c"}));
  EXPECT_EQ(RendererMessageCount("2 translators wait for prerequisites"), 1);

  graph.RemoveTranslator(b);  // unregisters and drops its pairs
  EXPECT_FALSE(graph.HasDependencyPair(a, b));
  EXPECT_FALSE(graph.HasDependencyPair(c, b));
  delete b;
}

TEST_F(TranslationGraphTest, ConnectionRecordsReplaceTakeOutAndSurviveLongNames) {
  TestTranslator* source = Named("source");
  source->CreateNode();
  OtNode* target = OxNode(universe, "standard_surface", "/target");
  graph.RecordConnection(source, "r", target, "base_color", true);
  graph.RecordConnection(source, "", target, "base_color", false);  // replaces the first
  ASSERT_EQ(graph.ConnectionsInto(target).size(), 1u);
  EXPECT_FALSE(graph.FindConnection(target, "base_color")->live);

  // Long input names stay whole, so two that share a long prefix keep their own records.
  const std::string prefix(200, 'p');
  graph.RecordConnection(source, "", target, (prefix + "[0]").c_str(), false);
  graph.RecordConnection(source, "", target, (prefix + "[1]").c_str(), false);
  EXPECT_EQ(graph.ConnectionsInto(target).size(), 3u);
  EXPECT_EQ(graph.ConnectionsFrom(source).size(), 3u);

  // Kept by the caller when asked.
  TranslationGraph::RecordPtr kept = graph.DropConnection(target, "base_color", false);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->sourceTranslator, source);
  EXPECT_EQ(graph.FindConnection(target, "base_color"), nullptr);

  // A bare node takes over an input: the record leaves its former source's list.
  OtNode* bare = OxNode(universe, "image", "/bare");
  graph.RecordNodeConnection(bare, "", target, (prefix + "[0]").c_str(), true);
  EXPECT_EQ(graph.ConnectionsFrom(source).size(), 1u);
  graph.RecordNodeConnection(bare, "", target, "specular_color", true);
  EXPECT_EQ(graph.ConnectionsInto(target).size(), 3u);

  // Clear deletes every record, those from bare nodes included (the sanitizer build checks).
  graph.AddTranslator(source);
  graph.Clear(true);
  EXPECT_TRUE(graph.ConnectionsInto(target).empty());
  EXPECT_EQ(deleted, Labels{"source"});
}

TEST_F(TranslationGraphTest, DeletingARegisteredTranslatorLeavesNothingDangling) {
  TestTranslator *a = Named("a"), *b = Named("b");
  graph.AddTranslator(a);
  graph.AddTranslator(b);
  graph.AddDependencyPair(a, b);
  a->CreateNode();
  OtNode* target = OxNode(universe, "standard_surface", "/target");
  graph.RecordConnection(a, "", target, "base_color", true);
  delete a;
  EXPECT_EQ(Order(), Labels{"b"});
  EXPECT_FALSE(graph.HasDependencyPair(a, b));
  EXPECT_EQ(graph.FindConnection(target, "base_color"), nullptr);
}

TEST_F(TranslationGraphTest, UpdateNotesNameTheFlaggedTranslatorsInGraphOrder) {
  TestTranslator *a = Named("a"), *b = Named("b"), *c = Named("c");
  graph.AddTranslator(c);
  graph.AddTranslator(b);
  graph.AddTranslator(a);
  std::vector<AbstractTranslator*> updated;
  graph.CollectUpdated(updated);  // new translators hold every flag
  EXPECT_EQ(updated, (std::vector<AbstractTranslator*>{c, b, a}));
  for (TestTranslator* t : {a, b, c}) t->AddUpdateFlags(0);
  graph.CollectUpdated(updated);
  EXPECT_TRUE(updated.empty());

  a->AddUpdateFlags(kDirtyData);
  c->AddUpdateFlags(kDirtyMatrix);
  c->AddUpdateFlags(kDirtyData);  // noted once
  graph.AddDependencyPair(a, b);
  graph.AddDependencyPair(b, c);
  graph.OrderByDependencies();
  graph.CollectUpdated(updated);
  EXPECT_EQ(updated, (std::vector<AbstractTranslator*>{a, c}));

  graph.RemoveTranslator(a);  // unregistered: no longer named
  graph.CollectUpdated(updated);
  EXPECT_EQ(updated, std::vector<AbstractTranslator*>{c});
  delete a;
}

TEST_F(TranslationGraphTest, ClearDeletesInGraphOrderAndOnceWhatADestructorDeletes) {
  // A translator that deletes one it made, as a translator deletes its sub-translators.
  struct Owning : TestTranslator {
    using TestTranslator::TestTranslator;
    ~Owning() override { delete owned; }
    AbstractTranslator* owned = nullptr;
  };
  auto* owner = new Owning(nullptr, &context, "lambert", &deleted);
  owner->label = "owner";
  TestTranslator *first = Named("first"), *middle = Named("middle"), *owned = Named("owned");
  owner->owned = owned;
  for (AbstractTranslator* t : std::initializer_list<AbstractTranslator*>{first, owner, middle, owned})
    graph.AddTranslator(t);
  EXPECT_EQ(Order(), (Labels{"first", "owner", "middle", "owned"}));
  graph.Clear(true);
  // The owned one leaves the list as its owner deletes it and is not deleted again.
  EXPECT_EQ(deleted, (Labels{"first", "owned", "owner", "middle"}));
  EXPECT_EQ(graph.Size(), 0u);
}

}  // namespace translation_graph_test
