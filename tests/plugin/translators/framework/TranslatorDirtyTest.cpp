// Dirty tracking: snapshots, dirty bits per host change, propagation and rebuilds.
#include <memory>

#include "support/TranslatorFixture.h"

namespace translator_dirty_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// BitsAfter starts from a snapshot because a new translator reports kDirtyAll, which would hide
// the bits a single change sets. The change callback gets the cube first and its parent second.
class TranslatorDirtyTest : public TranslatorTest {
protected:
  // The dirty bits after a snapshot and one change.
  Int32 BitsAfter(void (*change)(BaseObject*, BaseObject*)) {
    // Every call adds its own parent and cube, so a change made for one case can't show up in the
    // bits of the next.
    BaseObject* parent = Add(Onull, "Parent");
    BaseObject* cube = Add(Osphere, "Cube", parent);
    std::unique_ptr<TestTranslator> t(Make(cube));
    t->StoreDirtySnapshot();
    change(cube, parent);
    // Called for its effect, not its answer: after a snapshot GetDirtyFlags gives
    // kDirtyNotComputed until IsDirty has compared the element with the snapshot.
    t->IsDirty();
    return t->GetDirtyFlags();
  }
};

// A generator translator that renders its children itself.
class HidingTranslator : public TestTranslator {
public:
  using TestTranslator::TestTranslator;
  // Tests flip hides after a snapshot, so the answer about a child changes while the child itself
  // stays untouched.
  bool ShouldExportChild(BaseList2D*) override { return !hides; }
  bool hides = false;
};

}  // namespace

// Walks through the three states of the flags: kDirtyAll at creation, kDirtyNotComputed right
// after a snapshot, and 0 once IsDirty has looked and found no change.
TEST_F(TranslatorDirtyTest, NewTranslatorsAreDirtyAndCleanAfterASnapshot) {
  BaseObject* cube = Add(Osphere, "Cube");
  std::unique_ptr<TestTranslator> t(Make(cube));
  EXPECT_TRUE(t->IsDirty());
  EXPECT_EQ(t->GetDirtyFlags(), kDirtyAll);
  t->StoreDirtySnapshot();
  EXPECT_EQ(t->GetUpdateFlags(), 0);
  EXPECT_EQ(t->GetDirtyFlags(), kDirtyNotComputed);
  EXPECT_FALSE(t->IsDirty());
  EXPECT_EQ(t->GetDirtyFlags(), 0);
  t->SetDirtyTracking(false);
  // The mask -1 has every bit set, so with tracking off even the widest question is answered with
  // no.
  EXPECT_FALSE(t->IsDirtyFor(-1));
}

TEST_F(TranslatorDirtyTest, EachHostChangeSetsItsBits) {
  struct Case {
    const char* what;
    void (*change)(BaseObject*, BaseObject*);
    // Compared for equality, so a bit too many fails the case just as a missing one does.
    Int32 bits;
  };
  // Several host changes share a bit: children, description and a new object tag all come out as
  // kDirtyMatrix, the same as a real matrix change.
  const Case cases[] = {
      {"data", [](BaseObject* o, BaseObject*) { o->SetDirty(DIRTYFLAGS_DATA); }, kDirtyData},
      {"matrix", [](BaseObject* o, BaseObject*) { o->SetDirty(DIRTYFLAGS_MATRIX); }, kDirtyMatrix},
      {"selection", [](BaseObject* o, BaseObject*) { o->SetDirty(DIRTYFLAGS_SELECT); }, kDirtySelection},
      {"cache", [](BaseObject* o, BaseObject*) { o->SetDirty(DIRTYFLAGS_CACHE); }, kDirtyCache},
      {"data and matrix",
       [](BaseObject* o, BaseObject*) {
         // Two separate changes after one snapshot add up, so both bits are expected together.
         o->SetDirty(DIRTYFLAGS_DATA);
         o->SetDirty(DIRTYFLAGS_MATRIX);
       },
       kDirtyData | kDirtyMatrix},
      {"children", [](BaseObject* o, BaseObject*) { o->SetDirty(DIRTYFLAGS_CHILDREN); }, kDirtyMatrix},
      {"description", [](BaseObject* o, BaseObject*) { o->SetDirty(DIRTYFLAGS_DESCRIPTION); }, kDirtyMatrix},
      {"new parent",
       [](BaseObject* o, BaseObject* p) {
         // Inserting the cube after its former parent makes the two siblings, so the cube ends up
         // without the parent it had in the snapshot.
         o->Remove();
         o->InsertAfter(p);
       },
       kDirtyParent},
      {"object tag", [](BaseObject* o, BaseObject*) { o->MakeTag(kOstrelObjectTagId); }, kDirtyMatrix},
  };
  for (const Case& c : cases) EXPECT_EQ(BitsAfter(c.change), c.bits) << c.what;
}

TEST_F(TranslatorDirtyTest, AChangedEnabledStateMeansEverything) {
  BaseObject* generator = Add(Onull, "Gen");
  BaseObject* child = Add(Osphere, "Child", generator);
  auto* owner = new HidingTranslator(generator, &context);
  graph.AddTranslator(owner);
  std::unique_ptr<TestTranslator> t(Make(child));
  t->StoreDirtySnapshot();
  EXPECT_FALSE(t->IsDirty());
  // Only the owner's answer about its child changes. No dirty flag is set on the child, yet its
  // translator must report kDirtyAll and not a single bit.
  owner->hides = true;
  // IsDirty has already computed a result above, so it is invalidated before the question is asked
  // again.
  t->Invalidate();
  EXPECT_TRUE(t->IsDirty());
  EXPECT_EQ(t->GetDirtyFlags(), kDirtyAll);
}

TEST_F(TranslatorDirtyTest, PartsAndConnectedSourcesMakeTheirUsersDirty) {
  BaseObject* cube = Add(Osphere, "Cube");
  BaseObject* shaderHost = Add(Onull, "Shader");
  BaseObject* partHost = Add(Onull, "Part");
  std::unique_ptr<TestTranslator> material(Make(cube, "standard_surface"));
  std::unique_ptr<TestTranslator> shader(Make(shaderHost, "image"));
  std::unique_ptr<TestTranslator> part(Make(partHost, "image"));
  material->CreateNode();
  shader->CreateNode();
  material->AddLink(shader.get(), false);  // plain link: a use only
  material->AddLink(part.get(), true);     // propagating: a part
  // A connection runs between nodes, which is why material and shader create theirs first. It
  // makes the shader a connected source, on top of the plain link.
  material->LinkTranslatorOutputTo(shader.get(), "", material->GetNode(), "base_color");
  // Taken after linking and connecting, so that the setup itself does not count as a change.
  for (TestTranslator* t : {material.get(), shader.get(), part.get()}) t->StoreDirtySnapshot();

  shaderHost->SetDirty(DIRTYFLAGS_DATA);
  material->Invalidate();
  shader->Invalidate();
  EXPECT_FALSE(material->IsDirty()) << "a data change of a connected source is not enough";

  // The material reports this as kDirtyMatrix, not as kDirtySelection: a source's bits are not
  // passed on as they are. The shader's earlier data change is still pending here and adds
  // nothing.
  shaderHost->SetDirty(DIRTYFLAGS_SELECT);
  shader->Invalidate();
  material->Invalidate();
  EXPECT_TRUE(material->IsDirty());
  EXPECT_EQ(material->GetDirtyFlags(), kDirtyMatrix);

  // Fresh snapshots settle the shader's changes, so the next result can come from the part alone.
  material->StoreDirtySnapshot();
  shader->StoreDirtySnapshot();
  // The same kind of change that was not enough in a connected source does count in a part, since
  // its link propagates.
  partHost->SetDirty(DIRTYFLAGS_DATA);
  material->Invalidate();
  EXPECT_TRUE(material->IsDirty());
  EXPECT_EQ(material->GetDirtyFlags(), kDirtyPart);
  EXPECT_FALSE(material->AreLinksValid());

  // Each translator receives its own bits: the material kDirtyPart, the part the kDirtyData that
  // caused it.
  material->PropagateUpdateFlags();
  EXPECT_EQ(material->GetUpdateFlags(), kDirtyPart);
  EXPECT_EQ(part->GetUpdateFlags(), kDirtyData);
}

TEST_F(TranslatorDirtyTest, UpdatePassAnswersQueuedTranslatorsAtOnce) {
  BaseObject* cube = Add(Osphere, "Cube");
  std::unique_ptr<TestTranslator> t(Make(cube));
  t->StoreDirtySnapshot();
  t->AddUpdateFlags(kDirtyData);
  // While changes are applied, the update flags alone give the answer and nothing is compared.
  // Afterwards IsDirty compares with the snapshot again and finds no change, although kDirtyData
  // was added and not cleared.
  context.SetApplyingChanges(true);
  EXPECT_TRUE(t->IsDirty());
  EXPECT_EQ(t->GetDirtyFlags(), kDirtyNotComputed);  // not computed
  context.SetApplyingChanges(false);
  EXPECT_FALSE(t->IsDirty());
}

TEST_F(TranslatorDirtyTest, DeletedElementsNeedARebuildAndNodeEntriesAreCompared) {
  BaseObject* cube = Add(Osphere, "Cube");
  std::unique_ptr<TestTranslator> t(Make(cube));
  EXPECT_TRUE(t->IsNodeEntryChanged());  // no node yet, an entry wanted
  t->CreateNode();
  EXPECT_FALSE(t->IsNodeEntryChanged());
  t->StoreDirtySnapshot();
  EXPECT_FALSE(t->NeedsRebuild());

  // The translator outlives its element here, so its name and enabled state must still be
  // answerable without one.
  BaseObject::Free(cube);
  t->InvalidateDirtyState();
  EXPECT_TRUE(t->NeedsRebuild());
  EXPECT_EQ(t->GetElementName(), String("<null>"));
  EXPECT_FALSE(t->IsEnabled());

  std::unique_ptr<TestTranslator> none(Make(nullptr, ""));
  EXPECT_FALSE(none->IsNodeEntryChanged());
}

TEST_F(TranslatorDirtyTest, CacheElementsFollowTheirGeneratorsNewCache) {
  BaseObject* generator = Add(kTestGenerator, "Gen");
  generator->SetCache(BaseObject::Alloc(Opolygon));
  auto* owner = new TestTranslator(generator, &context);
  graph.AddTranslator(owner);
  std::unique_ptr<TestTranslator> t(Make(generator->GetCache()));
  ASSERT_TRUE(t->HasCachedObject());
  t->StoreDirtySnapshot();
  EXPECT_FALSE(t->NeedsRebuild());

  // The generator rebuilds its cache: an object of the same type at the same place.
  generator->SetCache(BaseObject::Alloc(Opolygon));
  // The object t was made for has been replaced. After this call GetElement yields the generator's
  // new cache object, so no rebuild is needed.
  t->InvalidateDirtyState();
  EXPECT_FALSE(t->NeedsRebuild());
  EXPECT_EQ(t->GetElement(), generator->GetCache());

  // Another type at that place: the element is gone.
  generator->SetCache(BaseObject::Alloc(Onull));
  // The snapshot was taken with an Opolygon in the cache and an Onull is there now, so the
  // translator can't carry on with it.
  t->InvalidateDirtyState();
  EXPECT_TRUE(t->NeedsRebuild());
}

}  // namespace translator_dirty_test
