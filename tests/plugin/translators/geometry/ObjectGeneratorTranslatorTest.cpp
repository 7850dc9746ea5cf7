// Generators rendered through their caches: child translators and their names, cache
// indices, rebuilt caches in the interactive render, subdivision surfaces, level-of-detail
// objects and Python generators.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/TranslatorFixture.h"
#include "c4d_customdata.h"
#include "c4d_hosttypes.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/translators/factory/BuiltinTranslatorFactory.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/translators/geometry/LODTranslator.h"
#include "plugin/translators/geometry/ObjectGeneratorTranslator.h"
#include "plugin/translators/geometry/PythonGeneratorTranslator.h"
#include "plugin/translators/geometry/SubdivisionSurfaceTranslator.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/util/ids/HashName.h"

namespace object_generator_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// Gives an empty string for a null translator or one without a node, so it can be called before
// any export. The name is copied into the result, so no pointer to the node's text gets out.
std::string NodeName(AbstractTranslator* translator) {
  OtNode* node = translator ? translator->GetNode() : nullptr;
  return node ? OxNodeGetStr(node, "name").c_str() : "";
}

// These tests go through CreateTranslator, so the fixture registers a module with the built-in
// factory. Generators need it as well, to get translators for the objects in their caches.
class GeneratorTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    auto module = std::make_unique<Module>(maxon::String("builtin"));
    module->SetTranslatorFactory(BuiltinTranslatorFactory, nullptr);
    ModuleManager::GetInstance().Add(module.release());
  }
  // The graph is emptied while the module is still registered, and the base class tears down last.
  void TearDown() override {
    graph.Clear(true);
    ModuleManager::GetInstance().Clear();
    TranslatorTest::TearDown();
  }

  // A quad polygon object, not in any document.
  static PolygonObject* Quad(const char* name, Float size = 1.0) {
    // The caller owns the new object until it hands it to a cache or puts it below another object.
    PolygonObject* mesh = PolygonObject::Alloc(4, 1);
    mesh->SetName(String(name));
    const Vector points[] = {{0, 0, 0}, {size, 0, 0}, {size, size, 0}, {0, size, 0}};
    for (Int32 i = 0; i < 4; ++i) mesh->GetPointW()[i] = points[i];
    mesh->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
    return mesh;
  }
  // A cache of a null holding two quads of the given names, followed by a third quad.
  static BaseObject* NullWithTwoQuads(const char* a, const char* b) {
    // The tail quad is a sibling of the null, not a child, and is reached from the returned null
    // through GetNext. Depth first, the order is null 0, a 1, b 2, tail 3, which the cache index
    // checks rely on.
    BaseObject* null = BaseObject::Alloc(Onull);
    null->SetName(String("Null"));
    Quad(a)->InsertUnderLast(null);
    Quad(b)->InsertUnderLast(null);
    Quad("Tail")->InsertAfter(null);
    return null;
  }

  // The translator made the way a render job makes it: registered, with its links.
  template <class T = AbstractTranslator>
  T* Translate(BaseList2D* element) {
    AbstractTranslator* translator = CreateTranslator(element, &context, true);
    if (translator) graph.AddTranslator(translator);
    // Null means either that no translator was made or that it has another type. In the second
    // case it is already in the graph.
    return dynamic_cast<T*>(translator);
  }
  // Every registered translator exported once at step 0, then snapshots stored.
  void ExportAll() {
    // The loop goes by index and reads the size again on each turn, so it stays valid if an export
    // adds translators, and reaches those too.
    for (size_t i = 0; i < graph.Size(); ++i) {
      AbstractTranslator* t = graph.At(i);
      if (!t->HasUpdateFlags()) continue;
      t->EnsureNode();
      // Some translators have no node, such as a generator whose geometry lies in its children.
      // They are skipped here but still get a snapshot below.
      if (t->GetNode()) {
        t->PrepareMotionKeys(1);
        t->Export(0);
      }
    }
    // Later dirty checks compare with these snapshots, so a test that expects a clean translator
    // has to come through here first.
    for (size_t i = 0; i < graph.Size(); ++i) graph.At(i)->StoreDirtySnapshot();
  }
  // Names come in child order, with an empty string for a child not yet exported.
  std::vector<std::string> ChildNames(ObjectGeneratorTranslator* generator) {
    std::vector<std::string> names;
    for (AbstractTranslator* child : generator->GetChildTranslators()) names.push_back(NodeName(child));
    return names;
  }
};

TEST_F(GeneratorTest, CubeRendersThroughItsCacheUnderItsOwnPath) {
  BaseObject* group = Add(Onull, "Group");
  BaseObject* cube = Add(Ocube, "Cube", group);
  // The passes build the cube's cache. Without them there would be nothing for the generator to
  // make children from.
  doc->ExecutePasses(nullptr, false, false, true, BUILDFLAGS_NONE);
  ASSERT_NE(cube->GetCache(), nullptr);

  auto* generator = Translate<ObjectGeneratorTranslator>(cube);
  ASSERT_NE(generator, nullptr);
  EXPECT_EQ(generator->GetClassName(), "ObjectGeneratorTranslator");
  // The empty name goes with the child being called plain "/Group/Cube" below, with no cache path
  // added. The test generator in the next test has a name here, and its children carry a path.
  EXPECT_TRUE(generator->GetGeneratorNodeName().empty());
  ASSERT_EQ(generator->GetChildTranslators().size(), 1u);
  AbstractTranslator* child = generator->GetChildTranslators()[0];
  EXPECT_TRUE(child->IsA("GeometryTranslator"));
  EXPECT_EQ(child->GetParentTranslator(), generator);
  EXPECT_TRUE(graph.Contains(child));
  // The index is written into the cache object's own container, and the first object gets 0. The
  // default of -1 would show that none was stored.
  EXPECT_EQ(cube->GetCache()->GetDataInstance()->GetInt32(kCacheIndexId, -1), 0);

  ExportAll();
  // The generator makes no node of its own. Its child holds the mesh, and CollectNodes on the
  // generator returns that child's node.
  EXPECT_EQ(generator->GetNode(), nullptr);
  OtNode* mesh = child->GetNode();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(NodeName(child), "/Group/Cube");
  EXPECT_TRUE(OxNodeIs(mesh, "polymesh"));
  EXPECT_EQ(OxArrayGetNumElements(OxNodeGetArray(mesh, "vlist")), 8u);
  EXPECT_EQ(OxArrayGetNumElements(OxNodeGetArray(mesh, "nsides")), 6u);
  EXPECT_TRUE(generator->IsShapeEntry());
  std::set<OtNode*> nodes;
  generator->CollectNodes(&nodes);
  EXPECT_EQ(nodes, (std::set<OtNode*>{mesh}));
}

TEST_F(GeneratorTest, ChildrenAreNamedAfterTheGeneratorAndTheirCachePath) {
  BaseObject* generator = Add(kTestGenerator, "Gen");
  // Both quads have the same name and the same parent, so their paths collide and only the unique
  // naming can tell them apart.
  generator->SetCache(NullWithTwoQuads("Same", "Same"));
  auto* translator = Translate<ObjectGeneratorTranslator>(generator);
  ASSERT_NE(translator, nullptr);
  EXPECT_EQ(translator->GetGeneratorNodeName(), "/Gen");
  EXPECT_EQ(translator->GetNameSuffix(), "/Gen");
  // Depth first over the whole cache; the null has no translator.
  ASSERT_EQ(translator->GetCacheObjects().size(), 4u);
  for (Int32 i = 0; i < 4; ++i)
    EXPECT_EQ(translator->GetCacheObjects()[i]->GetDataInstance()->GetInt32(kCacheIndexId, -1), i);
  EXPECT_EQ(translator->GetPolygonObject(3)->GetName().GetUtf8(), "Tail");
  // The four objects have indices 0 to 3, so 4 is one past the end. An index out of range gives
  // null, not a neighbouring object.
  EXPECT_EQ(translator->GetPolygonObject(4), nullptr);
  EXPECT_EQ(translator->GetPolygonObject(-1), nullptr);

  ExportAll();
  const std::vector<std::string> names = ChildNames(translator);
  // Four cache objects but three children, since the null takes an index without getting a
  // translator. Child positions and cache indices therefore differ: child 0 is cache object 1.
  ASSERT_EQ(names.size(), 3u);
  // The explicit name is the generator's name, a bar, then the path inside the cache. The node's
  // name has a leading slash in addition.
  EXPECT_EQ(translator->GetChildTranslators()[0]->GetExplicitName(), "Gen|Null/Same");
  EXPECT_EQ(names[0], "/Gen|Null/Same");
  EXPECT_NE(names[1], names[0]);  // the same path made unique
  // A search from the end limited to position 0 is a test for a prefix: whatever makes the name
  // unique is added after the path.
  EXPECT_EQ(names[1].rfind("/Gen|Null/Same", 0), 0u);
  // The tail lies beside the null, so its path does not include it.
  EXPECT_EQ(names[2], "/Gen|Tail");
}

TEST_F(GeneratorTest, ExplicitChildNamesAreCutAt1023Bytes) {
  BaseObject* generator = Add(kTestGenerator, "Gen");
  const std::string longName(2000, 'x');
  generator->SetCache(Quad(longName.c_str()));
  auto* translator = Translate<ObjectGeneratorTranslator>(generator);
  ASSERT_EQ(translator->GetChildTranslators().size(), 1u);
  const std::string name = translator->GetChildTranslators()[0]->GetExplicitName();
  // "Gen|" takes 4 bytes, which leaves room for 1019 of the 2000 letters. The cut falls at the
  // end, so the generator's name survives.
  EXPECT_EQ(name.size(), 1023u);
  EXPECT_EQ(name.rfind("Gen|xxx", 0), 0u);
}

TEST_F(GeneratorTest, ARebuiltCacheIsReportedAndTheChildFindsItsObjectAgain) {
  context.SetRenderKind(RenderContext::kIpr);
  BaseObject* generator = Add(kTestGenerator, "Gen");
  generator->SetCache(NullWithTwoQuads("A", "B"));
  auto* translator = Translate<ObjectGeneratorTranslator>(generator);
  ExportAll();
  // Child 1 stands for quad B, which is cache object 2. The pointer is kept to prove below that
  // the same translator lives on after the rebuild.
  AbstractTranslator* second = translator->GetChildTranslators()[1];
  // Nothing has changed since the snapshots, so a dirty answer later can only come from the new
  // cache.
  EXPECT_FALSE(translator->ProbeDirty());

  // The host rebuilds the cache: new objects at the same places.
  generator->SetCache(NullWithTwoQuads("A", "B"));
  // Drops the state settled by the probe above, so that IsDirty compares with the snapshot again.
  translator->InvalidateDirtyState();
  EXPECT_TRUE(translator->IsDirty());
  EXPECT_NE(translator->GetDirtyFlags() & kDirtyData, 0);
  // The child's element resolves to the new object at its cache index.
  EXPECT_TRUE(second->RefreshElement());
  // The new cache's root is the null, its first child is A, and the next one is the new B.
  EXPECT_EQ(second->GetElement(), generator->GetCache()->GetDown()->GetNext());

  // Every child is found again: none is made anew.
  const size_t registered = graph.Size();
  Update(translator);
  ASSERT_EQ(translator->GetChildTranslators().size(), 3u);
  EXPECT_EQ(translator->GetChildTranslators()[1], second);
  // With three children still linked and the graph no larger, the update has neither added
  // translators nor left replaced ones behind.
  EXPECT_EQ(graph.Size(), registered);
}

TEST_F(GeneratorTest, AClonerThatOnlyMovedKeepsItsTransformationBit) {
  // Both generators get their caches after their children were made, so the next pass sees
  // a cache that differs from the snapshot.
  struct Case {
    Int32 type;
    Int32 expected;
  };
  for (const Case& c : {Case{Ocloner, kDirtyMatrix}, Case{kTestGenerator, kDirtyMatrix | kDirtyData}}) {
    BaseObject* generator = Add(c.type, "Gen");
    auto* translator = Translate<ObjectGeneratorTranslator>(generator);
    generator->SetCache(Quad("Clone"));
    ExportAll();
    // The move is the only change made on purpose. The cache also differs from the snapshot, and
    // the two generator types are expected to treat that differently.
    generator->SetRelPos(Vector(0, 10, 0));
    translator->InvalidateDirtyState();
    EXPECT_TRUE(translator->IsDirty());
    // Equality rather than a bit test: the cloner must not report the data bit at all, while the
    // other generator must report both bits.
    EXPECT_EQ(translator->GetDirtyFlags(), c.expected) << c.type;
  }
}

TEST_F(GeneratorTest, AGeneratorWithoutCacheAtExportIsBuiltOnceTheCacheExists) {
  BaseObject* generator = Add(kTestGenerator, "Gen");
  auto* translator = Translate<ObjectGeneratorTranslator>(generator);
  // A generator without a cache still gets its translator, just one with no children.
  EXPECT_TRUE(translator->GetChildTranslators().empty());
  ExportAll();
  // A cache that was missing at the snapshot and is still missing is no change, so the generator
  // does not count as dirty on every check.
  EXPECT_FALSE(translator->ProbeDirty());
  generator->SetCache(Quad("Late"));
  translator->InvalidateDirtyState();
  EXPECT_TRUE(translator->IsDirty());
  EXPECT_NE(translator->GetDirtyFlags() & kDirtyData, 0);
  // Finding the change does not make the child. That happens in the update, which also registers
  // it with the graph.
  Update(translator);
  ASSERT_EQ(translator->GetChildTranslators().size(), 1u);
  EXPECT_TRUE(graph.Contains(translator->GetChildTranslators()[0]));
}

// Children refresh their elements through GetPolygonObject from any thread while the list is
// stale: the list is rebuilt and read under the generator's lock (run under the thread
// sanitizer).
TEST_F(GeneratorTest, CacheObjectsAreReadUnderTheLock) {
  BaseObject* generator = Add(kTestGenerator, "Gen");
  generator->SetCache(NullWithTwoQuads("A", "B"));
  auto* translator = Translate<ObjectGeneratorTranslator>(generator);
  // Repeated rounds give the threads more chances to meet at the rebuild, as a single one could
  // pass by luck.
  for (int round = 0; round < 20; ++round) {
    generator->SetDirty(DIRTYFLAGS_DATA);  // the list is stale now
    std::atomic<int> found{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&] {
        // Indices 0 to 3 cover the whole cache: null, A, B and tail. Each thread asks for them
        // all, so any thread may be the first to meet the stale list.
        for (Int32 i = 0; i < 4; ++i)
          if (translator->GetPolygonObject(i)) ++found;
      });
    for (std::thread& thread : threads) thread.join();
    // Four threads times four indices. A lower count would mean that some thread read the list
    // while it was incomplete.
    EXPECT_EQ(found.load(), 16);
  }
}

TEST_F(GeneratorTest, ShouldExportChildFollowsTheGeneratorsInputs) {
  doc_fixture::RegisterTestGenerators();
  BaseObject* consumer = Add(doc_fixture::kInputGenerator, "Consumer");
  BaseObject* mesh = Add(Opolygon, "Mesh", consumer);
  BaseObject* inner = Add(doc_fixture::kPlainGenerator, "Inner", consumer);
  // Built directly and never initialised: ShouldExportChild answers from the objects alone,
  // without children or a node.
  ObjectGeneratorTranslator translator(consumer, &context);
  EXPECT_FALSE(translator.ShouldExportChild(mesh));    // consumed
  EXPECT_FALSE(translator.ShouldExportChild(inner));   // a generator without the input bit
  inner->SetBit(0x200);
  // Only the bit on the inner generator has changed, and the same call now gives the opposite
  // answer.
  EXPECT_TRUE(translator.ShouldExportChild(inner));
  consumer->SetDeformMode(false);
  EXPECT_TRUE(translator.ShouldExportChild(mesh));     // switched off: children render

  // A generator that does not consume its children hides nothing, unless it renders as points.
  if (!FindPlugin(kMeshParticlesTagId))
    RegisterTagPlugin(kMeshParticlesTagId, String("MeshParticles"), TAG_VISIBLE, &BareTag::Alloc, String(), nullptr, 0);
  BaseObject* plain = Add(kTestGenerator, "Plain");
  BaseObject* below = Add(Opolygon, "Below", plain);
  ObjectGeneratorTranslator plainTranslator(plain, &context);
  EXPECT_TRUE(plainTranslator.ShouldExportChild(below));
  // The translator is the one asked just before, so the tag has to be looked up on each call and
  // not remembered from construction.
  plain->MakeTag(kMeshParticlesTagId);
  EXPECT_FALSE(plainTranslator.ShouldExportChild(below));
}

TEST_F(GeneratorTest, SubdivisionSurfaceRendersItsCacheOnlyWithTheTagSwitch) {
  BaseObject* surface = Add(Osds, "Surface");
  BaseObject* cage = Add(Opolygon, "Cage", surface);
  // A cage of one quad gives the surface something to subdivide, so that the passes build a cache.
  static_cast<PolygonObject*>(cage)->ResizeObject(4, 1);
  static_cast<PolygonObject*>(cage)->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
  doc->ExecutePasses(nullptr, false, false, true, BUILDFLAGS_NONE);
  ASSERT_NE(surface->GetCache(), nullptr);

  auto* translator = Translate<SubdivisionSurfaceTranslator>(surface);
  ASSERT_NE(translator, nullptr);
  EXPECT_EQ(translator->GetTagNodeEntryId(), 1035157);
  // The surface has a cache but no tag. The translator then ignores the cache and lets the cage
  // render as an ordinary child, so the geometry appears once.
  EXPECT_FALSE(translator->IsEnabled());
  EXPECT_TRUE(translator->GetChildTranslators().empty());
  EXPECT_TRUE(translator->ShouldExportChild(cage));
  EXPECT_FALSE(translator->NeedsDocumentPasses());

  BaseTag* tag = surface->MakeTag(kOstrelObjectTagId);
  tag->GetDataInstance()->SetBool(static_cast<Int32>(HashName("ostrel_subdivision_tag.enabled")), true);
  EXPECT_TRUE(translator->IsEnabled());
  // The switch reverses both sides together: the cache renders and the cage is held back. If only
  // one of them changed, the object would show twice or not at all.
  EXPECT_FALSE(translator->ShouldExportChild(cage));
  // The switch is read at once, but the children appear only with the next update.
  Update(translator);
  ASSERT_EQ(translator->GetChildTranslators().size(), 1u);
  EXPECT_TRUE(graph.Contains(translator->GetChildTranslators()[0]));
  surface->GetDataInstance()->SetInt32(SDSOBJECT_SUBRAY, 3);
  // Both the tag switch and this setting have changed since the check that gave false, so this
  // result covers the two together.
  EXPECT_TRUE(translator->NeedsDocumentPasses());
}

TEST_F(GeneratorTest, LodRenderingTheFirstLevelMakesNoChildrenAndPicksWhatRenders) {
  BaseObject* lod = Add(Olod, "LOD");
  BaseObject* high = Add(Onull, "High", lod);
  BaseObject* highMesh = Add(Opolygon, "HighMesh", high);
  BaseObject* low = Add(Opolygon, "Low", lod);
  lod->GetDataInstance()->SetBool(LODOBJECT_RENDER_FIRST, true);
  doc->ExecutePasses(nullptr, false, false, true, BUILDFLAGS_NONE);

  auto* translator = Translate<LODTranslator>(lod);
  ASSERT_NE(translator, nullptr);
  EXPECT_TRUE(translator->NeedsPolling());
  // The passes have run, yet no children are made: in this setting the level's own objects render
  // in place of the cache.
  EXPECT_TRUE(translator->GetChildTranslators().empty());
  // Mode 0: the first child's subtree.
  EXPECT_TRUE(translator->ShouldExportChild(high));
  EXPECT_TRUE(translator->ShouldExportChild(highMesh));
  EXPECT_FALSE(translator->ShouldExportChild(low));
  // Mode 2: every object below.
  lod->GetDataInstance()->SetInt32(LODOBJECT_MODE, 2);
  // Init is called again after each change of mode, so that the answers below follow the new
  // setting.
  translator->Init();
  EXPECT_TRUE(translator->ShouldExportChild(low));
  EXPECT_TRUE(translator->ShouldExportChild(highMesh));
  // Mode 1: the level-0 list, an entry with its descendants only when its flag says so.
  lod->GetDataInstance()->SetInt32(LODOBJECT_MODE, 1);
  InExcludeData list;
  // The flag 0 leaves the descendants out, so the null itself is exported and the mesh below it is
  // not.
  list.InsertObject(high, 0);
  auto* lodObject = static_cast<LodObject*>(lod);
  // The list's parameter id depends on the level, so it is asked of the object; 0 is the first
  // level.
  lod->GetDataInstance()->SetData(lodObject->GetObjectListId(0), GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));
  translator->Init();
  EXPECT_TRUE(translator->ShouldExportChild(high));
  EXPECT_FALSE(translator->ShouldExportChild(highMesh));
  EXPECT_FALSE(translator->ShouldExportChild(low));
}

TEST_F(GeneratorTest, LodLevelChangeIsPolledAndRemakesTheChildren) {
  context.SetRenderKind(RenderContext::kIpr);
  BaseObject* lod = Add(Olod, "LOD");
  Quad("High")->InsertUnderLast(lod);
  Quad("Low")->InsertUnderLast(lod);
  doc->ExecutePasses(nullptr, false, false, true, BUILDFLAGS_NONE);
  auto* translator = Translate<LODTranslator>(lod);
  // Two quads lie below the object, but only the current level's quad is in the cache and gets a
  // translator.
  ASSERT_EQ(translator->GetChildTranslators().size(), 1u);
  ExportAll();
  EXPECT_EQ(NodeName(translator->GetChildTranslators()[0]), "/LOD|High");
  EXPECT_FALSE(translator->ProbeDirty());

  lod->SetParameter(DescID(LODOBJECT_MANUAL_LEVEL), GeData(Int32(1)));
  // Setting the level does not rebuild the cache by itself. The passes do that, and the generator
  // then sees the new one.
  doc->ExecutePasses(nullptr, false, false, true, BUILDFLAGS_NONE);
  translator->InvalidateDirtyState();
  EXPECT_TRUE(translator->IsDirty());
  EXPECT_NE(translator->GetDirtyFlags() & kDirtyData, 0);
  // The child of the old level is dropped and deleted, the new one registered.
  const size_t registered = graph.Size();
  Update(translator);
  ASSERT_EQ(translator->GetChildTranslators().size(), 1u);
  AbstractTranslator* low = translator->GetChildTranslators()[0];
  EXPECT_EQ(low->GetExplicitName(), "LOD|Low");
  EXPECT_TRUE(graph.Contains(low));
  // One child leaves and one arrives, so the size stays the same. A larger graph would mean that
  // the old level's translator was left behind.
  EXPECT_EQ(graph.Size(), registered);
}

TEST_F(GeneratorTest, PythonGeneratorLinksTheDescendantsItReads) {
  BaseObject* python = Add(Opython, "Python");
  BaseObject* read = Add(Opolygon, "Read", python);
  BaseObject* ignored = Add(Opolygon, "Ignored", python);
  BaseObject* deepRead = Add(Opolygon, "DeepRead", ignored);
  read->ChangeNBit(NBIT_GENERATOR_INPUT, true);
  // The parent of this object does not have the bit. The search must go on below such objects, or
  // this one would be missed.
  deepRead->ChangeNBit(NBIT_GENERATOR_INPUT, true);
  auto* translator = Translate<PythonGeneratorTranslator>(python);
  ASSERT_NE(translator, nullptr);
  EXPECT_TRUE(translator->IsA("ObjectGeneratorTranslator"));
  std::vector<BaseList2D*> linked;
  for (AbstractTranslator* t : translator->GetLinkedTranslators()) linked.push_back(t->GetElement());
  // Flagged objects are expected in hierarchy order, and the unflagged one between them gets no
  // link.
  EXPECT_EQ(linked, (std::vector<BaseList2D*>{read, deepRead}));
  // The links exist but are not propagating ones, unlike the link between a hair translator and
  // the generator it makes.
  for (AbstractTranslator* t : translator->GetLinkedTranslators()) EXPECT_FALSE(t->IsPropagatingLinker(translator));
}

}  // namespace

}  // namespace object_generator_translator_test
