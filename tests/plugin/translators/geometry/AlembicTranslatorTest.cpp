// Alembic objects: a generator in final renders, a private evaluated copy in the interactive
// render with inherited texture and AOV tags, its dirty tests and its release.
#include <memory>
#include <vector>

#include "support/TranslatorFixture.h"
#include "c4d_hosttypes.h"
#include "host_testing_objects.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/translators/geometry/AlembicTranslator.h"
#include "plugin/translators/factory/BuiltinTranslatorFactory.h"
#include "plugin/translators/framework/CreateTranslator.h"

namespace alembic_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// SetUp registers this id if the host does not know it yet, so that MakeTag can give the tests a
// mask tag.
constexpr Int32 kObjectMaskTagId = 1034693;

// Abc sits below Parent and reads the quad Shape. Tests arrange the render kind and the tags
// before they call Translate(), because the translator is made from the state found there.
class AlembicTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    // SetUp runs again for each test, so an earlier one may already have registered the id.
    if (!FindPlugin(kObjectMaskTagId))
      RegisterTagPlugin(kObjectMaskTagId, String("Mask"), TAG_VISIBLE, &BareTag::Alloc, String(), nullptr, 0);
    auto module = std::make_unique<Module>(maxon::String("builtin"));
    module->SetTranslatorFactory(BuiltinTranslatorFactory, nullptr);
    // After release() the module is no longer owned here but left to the manager. TearDown empties
    // the manager, so the next SetUp can add "builtin" anew.
    ModuleManager::GetInstance().Add(module.release());
    // The count lives outside the fixture; messages left by an earlier test would spoil the 0
    // expected by the generator test.
    hosttest::ResetAlembicPrepareMessages();
    // The geometry the Alembic object reads: a quad kept out of rendering.
    source = PolygonObject::Alloc(4, 1);
    source->SetName(String("Shape"));
    const Vector points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (Int32 i = 0; i < 4; ++i) source->GetPointW()[i] = points[i];
    source->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
    doc->InsertObject(source, nullptr, nullptr);
    source->SetRenderMode(MODE_OFF);
    parent = Add(Onull, "Parent");
    alembic = Add(Oalembicgenerator, "Abc", parent);
    alembic->GetDataInstance()->SetLink(ALEMBICOBJECT_SOURCE, source);
    alembic->GetDataInstance()->SetBool(ALEMBICOBJECT_PRIVATE_COPY, true);
    // Of the passes, only the caches are asked for (the third flag). Tests compare child elements
    // with GetCache(), so the caches must exist before Translate().
    doc->ExecutePasses(nullptr, false, false, true, BUILDFLAGS_NONE);
  }
  void TearDown() override {
    // Translators refer to scene objects and come from the module's factory, so they go first,
    // while both still exist.
    graph.Clear(true);
    ModuleManager::GetInstance().Clear();
    TranslatorTest::TearDown();
  }
  // Gives null when the factory returns nothing or a translator of another type. A valid one is
  // handed to the graph, which TearDown clears, so tests must not delete it.
  AlembicTranslator* Translate() {
    auto* t = dynamic_cast<AlembicTranslator*>(CreateTranslator(alembic, &context, true));
    if (t) graph.AddTranslator(t);
    return t;
  }
  BaseMaterial* Material(const char* name) {
    BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
    material->SetName(String(name));
    doc->InsertMaterial(material);
    return material;
  }
  TextureTag* TextureOn(BaseObject* object, BaseMaterial* material) {
    // Without a predecessor MakeTag puts the new tag first, so tags stand in reverse order of the
    // calls.
    auto* tag = static_cast<TextureTag*>(object->MakeTag(Ttexture));
    tag->SetMaterial(material);
    return tag;
  }
  PolygonObject* source = nullptr;
  BaseObject* parent = nullptr;
  BaseObject* alembic = nullptr;
};

// With the render kind left as the fixture sets it, the one child translates the object's own
// cache, and the count of 0 shows that no copy was prepared.
TEST_F(AlembicTest, OutsideTheInteractiveRenderItIsAGenerator) {
  AlembicTranslator* t = Translate();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetPrivateCopy(), nullptr);
  ASSERT_EQ(t->GetChildTranslators().size(), 1u);
  EXPECT_EQ(t->GetChildTranslators()[0]->GetElement(), alembic->GetCache());
  EXPECT_EQ(hosttest::AlembicPrepareMessageCount(), 0);
}

TEST_F(AlembicTest, TheInteractiveRenderUsesAPreparedPrivateCopy) {
  context.SetRenderKind(RenderContext::kIpr);
  // Moved off the origin so that the matrix check below means something: at (0, 0, 0) a copy that
  // had missed the matrix would pass too.
  alembic->SetRelPos(Vector(5, 0, 0));
  AlembicTranslator* t = Translate();
  ASSERT_NE(t, nullptr);
  BaseObject* copy = t->GetPrivateCopy();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetDocument(), nullptr);
  EXPECT_EQ(copy->GetMg().off, alembic->GetMg().off);
  EXPECT_GE(hosttest::AlembicPrepareMessageCount(), 1);
  EXPECT_TRUE(t->GetChildTranslators().empty());
  ASSERT_NE(t->GetInnerGenerator(), nullptr);
  ASSERT_EQ(t->GetInnerGenerator()->GetChildTranslators().size(), 1u);
  EXPECT_EQ(t->GetInnerGenerator()->GetChildTranslators()[0]->GetElement(), copy->GetCache());

  // Relinking (as the interactive render does after a change) frees the copy, tells the
  // translators of its cache (the sanitizer build checks nothing reads the freed copy) and
  // makes a new one.
  Update(t);
  ASSERT_NE(t->GetPrivateCopy(), nullptr);
  ASSERT_NE(t->GetInnerGenerator(), nullptr);
  ASSERT_EQ(t->GetInnerGenerator()->GetChildTranslators().size(), 1u);
  EXPECT_EQ(t->GetInnerGenerator()->GetChildTranslators()[0]->GetElement(), t->GetPrivateCopy()->GetCache());
}

TEST_F(AlembicTest, InheritedTagsAreCopiedAndCheckedForChanges) {
  context.SetRenderKind(RenderContext::kIpr);
  BaseMaterial* wood = Material("Wood");
  BaseMaterial* stone = Material("Stone");
  TextureOn(parent, wood);
  TextureOn(parent, stone);
  parent->MakeTag(kObjectMaskTagId);
  AlembicTranslator* t = Translate();
  BaseObject* copy = t->GetPrivateCopy();
  ASSERT_NE(copy, nullptr);
  // The parent holds [stone, wood]; the inherited list starts at its last tag.
  EXPECT_EQ(static_cast<TextureTag*>(copy->GetTag(Ttexture, 0))->GetMaterial(true), wood);
  EXPECT_EQ(static_cast<TextureTag*>(copy->GetTag(Ttexture, 1))->GetMaterial(true), stone);
  EXPECT_NE(copy->GetTag(kObjectMaskTagId), nullptr);

  // The job's snapshot after the export (every translator of the job).
  for (size_t i = 0; i < graph.Size(); ++i) graph.At(i)->StoreDirtySnapshot();
  // Follows the snapshot, which stores the state to compare with; invalidating then makes IsDirty
  // look again instead of repeating an earlier answer.
  for (size_t i = 0; i < graph.Size(); ++i) graph.At(i)->InvalidateDirtyState();
  EXPECT_FALSE(t->IsDirty()) << t->GetDirtyFlags();  // unchanged tags: no rebuild

  // Index 0 is the stone tag, so both tags now hold wood. The Abc object itself is untouched; the
  // change can be seen only through the inherited tags, and bit 0x8 has to report it.
  static_cast<TextureTag*>(parent->GetTag(Ttexture, 0))->SetMaterial(wood);
  t->InvalidateDirtyState();
  EXPECT_TRUE(t->IsDirty());
  EXPECT_NE(t->GetDirtyFlags() & 0x8, 0);
}

// Parent and object hold one tag of both kinds. The object's own tags hide the parent's, so
// neither collector adds anything to the list.
TEST_F(AlembicTest, OwnTagsStopTheInheritance) {
  context.SetRenderKind(RenderContext::kIpr);
  TextureOn(parent, Material("Wood"));
  parent->MakeTag(kObjectMaskTagId);
  TextureOn(alembic, Material("Own"));
  alembic->MakeTag(kObjectMaskTagId);
  AlembicTranslator* t = Translate();
  std::vector<BaseTag*> tags;
  t->CollectInheritedTextureTags(tags);
  t->CollectInheritedAovTags(tags);
  EXPECT_TRUE(tags.empty());
}

TEST_F(AlembicTest, AMoveIsAMatrixChangeAndTheNextExportMovesTheCopy) {
  context.SetRenderKind(RenderContext::kIpr);
  AlembicTranslator* t = Translate();
  t->StoreDirtySnapshot();
  // The copy was made at the old position. The move marks the translator dirty, and Export(0) then
  // brings the copy to (0, 3, 0).
  alembic->SetRelPos(Vector(0, 3, 0));
  t->InvalidateDirtyState();
  EXPECT_TRUE(t->IsDirty());
  EXPECT_NE(t->GetDirtyFlags() & kDirtyMatrix, 0);
  t->Export(0);
  EXPECT_EQ(t->GetPrivateCopy()->GetMg().off, Vector(0, 3, 0));
}

// A translator is still returned, but without a copy or an inner generator, so callers of these
// two getters must be ready for null.
TEST_F(AlembicTest, ADisabledObjectGetsNoCopy) {
  context.SetRenderKind(RenderContext::kIpr);
  alembic->SetRenderMode(MODE_OFF);
  AlembicTranslator* t = Translate();
  EXPECT_EQ(t->GetPrivateCopy(), nullptr);
  EXPECT_EQ(t->GetInnerGenerator(), nullptr);
}

}  // namespace

}  // namespace alembic_translator_test
