// A translator of a generator's cache object can be queued for removal and taken back within
// one interactive update, when the document passes give the generator's cache an object of
// the same type at the same place again. Its queued removal has unlinked the translators it
// owns, and those are still deleted with the other removals: the translator taken back must
// not keep them, and its next Init makes or finds them again.
#include <functional>
#include <memory>

#include "support/TranslatorFixture.h"
#include "c4d_hair.h"
#include "c4d_hosttypes.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/translators/geometry/AlembicTranslator.h"
#include "plugin/translators/factory/BuiltinTranslatorFactory.h"
#include "plugin/translators/geometry/HairTranslator.h"
#include "plugin/translators/geometry/ObjectGeneratorTranslator.h"
#include "plugin/translators/framework/PendingChanges.h"
#include "plugin/translators/framework/TranslatorHostIds.h"

namespace revived_cache_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

using TranslatorList = AbstractTranslator::TranslatorList;

// A generator that rebuilds its cache on every pass: a copy of its first child.
constexpr Int32 kCopyingGenerator = 1999161;
struct CopyingGenerator : ObjectData {
  static NodeData* Alloc() { return NewObjClear<CopyingGenerator>(); }
  BaseObject* GetVirtualObjects(BaseObject* op, const HierarchyHelp*) override {
    BaseObject* source = op->GetDown();
    return source ? static_cast<BaseObject*>(source->GetClone(COPYFLAGS_NONE)) : nullptr;
  }
};

class RevivedCacheTranslatorTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    if (!FindPlugin(kCopyingGenerator))
      RegisterObjectPlugin(kCopyingGenerator, String("Copier"), OBJECT_GENERATOR, &CopyingGenerator::Alloc,
                           String(), nullptr, 0);
    auto module = std::make_unique<Module>(maxon::String("builtin"));
    module->SetTranslatorFactory(BuiltinTranslatorFactory, nullptr);
    ModuleManager::GetInstance().Add(module.release());
    context.SetRenderKind(RenderContext::kIpr);
  }
  void TearDown() override {
    graph.Clear(true);
    ModuleManager::GetInstance().Clear();
    TranslatorTest::TearDown();
  }
};

PolygonObject* Quad(const char* name) {
  PolygonObject* quad = PolygonObject::Alloc(4, 1);
  quad->SetName(String(name));
  const Vector points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (Int32 i = 0; i < 4; ++i) quad->GetPointW()[i] = points[i];
  quad->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
  return quad;
}

struct RevivedCase {
  const char* name;
  // Puts the object the generator copies into its cache below it.
  std::function<void(BaseDocument*, BaseObject* generator)> makeSource;
  std::function<AbstractTranslator*(BaseObject* cacheObject, RenderContext*)> makeTranslator;
  // The translators it owns.
  std::function<TranslatorList(AbstractTranslator*)> parts;
};

TEST_F(RevivedCacheTranslatorTest, ATranslatorTakenBackKeepsNoDeletedParts) {
  const RevivedCase cases[] = {
      {"hair with generated geometry",
       [](BaseDocument* doc, BaseObject* generator) {
         BaseObject* hair = doc_fixture::AddObject(doc, Ohair, "Hair", generator);
         hair->GetDataInstance()->SetInt32(HAIRSTYLE_GENERATE, 1);
       },
       [](BaseObject* object, RenderContext* context) -> AbstractTranslator* {
         return new HairTranslator(object, context);
       },
       [](AbstractTranslator* t) {
         ObjectGeneratorTranslator* part = static_cast<HairTranslator*>(t)->GetGeneratorTranslator();
         return part ? TranslatorList{part} : TranslatorList{};
       }},
      {"Alembic object with a private copy",
       [](BaseDocument* doc, BaseObject* generator) {
         PolygonObject* shape = Quad("Shape");
         doc->InsertObject(shape, nullptr, nullptr);
         shape->SetRenderMode(MODE_OFF);
         BaseObject* alembic = doc_fixture::AddObject(doc, Oalembicgenerator, "Abc", generator);
         alembic->GetDataInstance()->SetLink(ALEMBICOBJECT_SOURCE, shape);
         alembic->GetDataInstance()->SetBool(ALEMBICOBJECT_PRIVATE_COPY, true);
       },
       [](BaseObject* object, RenderContext* context) -> AbstractTranslator* {
         return new AlembicTranslator(object, context);
       },
       [](AbstractTranslator* t) {
         ObjectGeneratorTranslator* part = static_cast<AlembicTranslator*>(t)->GetInnerGenerator();
         return part ? TranslatorList{part} : TranslatorList{};
       }},
      {"generator with child translators",
       [](BaseDocument* doc, BaseObject* generator) {
         BaseObject* inner = doc_fixture::AddObject(doc, kCopyingGenerator, "Inner", generator);
         Quad("Quad")->InsertUnder(inner);
       },
       [](BaseObject* object, RenderContext* context) -> AbstractTranslator* {
         return new ObjectGeneratorTranslator(object, context);
       },
       [](AbstractTranslator* t) { return static_cast<ObjectGeneratorTranslator*>(t)->GetChildTranslators(); }},
  };
  for (const RevivedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Its cache objects' translators look their elements up again on every update (the parts
    // then lose theirs to the translator taken back and stay queued).
    BaseObject* generator = Add(kCopyingGenerator, "Copier");
    generator->ChangeNBit(kNeedsRefreshBit, true);
    c.makeSource(doc, generator);
    doc->ExecutePasses(nullptr, false, false, true, BUILDFLAGS_NONE);
    ASSERT_NE(generator->GetCache(), nullptr);
    graph.AddTranslator(new TestTranslator(generator, &context));
    AbstractTranslator* t = c.makeTranslator(generator->GetCache(), &context);
    graph.AddTranslator(t);
    Update(t);
    const TranslatorList made = c.parts(t);
    ASSERT_FALSE(made.empty());
    for (AbstractTranslator* part : made) EXPECT_TRUE(graph.Contains(part));

    // An interactive update queues the translator's removal; the document passes bring its
    // element back before the queued changes apply.
    graph.BeginBatch();
    t->OnQueuedForRemoval();
    graph.RemoveTranslator(t);
    context.SetSceneEvaluated(false);
    context.UpdateDirtyTranslators();
    EXPECT_TRUE(graph.GetPendingChanges().Added().Contains(t));
    graph.ApplyPendingChanges();
    graph.EndBatch();
    ASSERT_TRUE(graph.Contains(t));
    EXPECT_EQ(t->GetElement(), generator->GetCache());
    for (AbstractTranslator* part : c.parts(t)) ASSERT_TRUE(graph.Contains(part));

    // Its next Init makes or finds its parts again: the graph's, linked to it.
    Update(t);
    const TranslatorList remade = c.parts(t);
    EXPECT_FALSE(remade.empty());
    for (AbstractTranslator* part : remade) {
      EXPECT_TRUE(graph.Contains(part));
      EXPECT_TRUE(part->IsPropagatingLinker(t));
    }

    graph.Clear(true);
    generator->Remove();
    BaseObject::Free(generator);
  }
}

}  // namespace

}  // namespace revived_cache_translator_test
