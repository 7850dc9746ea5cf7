// The translator base: identity, the element and its map entry, node names, matrices and
// motion keys, the object tag and node life.
#include <cmath>
#include <memory>

#include "support/TranslatorFixture.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/core/OxValueTypes.h"

namespace abstract_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// Adds nothing to the fixture; a type of its own gives these tests their own suite name.
class AbstractTranslatorTest : public TranslatorTest {};

// A subclass level that adds its own name, as every constructor level does.
class DerivedTranslator : public TestTranslator {
public:
  // The base constructor has already added its name when this body runs, so the chain grows from
  // base to derived and the last name added is the one GetClassName returns.
  DerivedTranslator(BaseList2D* element, RenderContext* context) : TestTranslator(element, context) {
    AddClassName("DerivedTranslator");
  }
};

// Reads one motion key from the node's "matrix" array. Row 3 of the result holds the offset, rows
// 0 to 2 the axes.
OtMatrix MatrixKey(OtNode* node, uint32_t key) { return OxArrayGetMtx(OxNodeGetArray(node, "matrix"), key); }

}  // namespace

TEST_F(AbstractTranslatorTest, ConstructionMapsTheElementOnceAndNamesTheClassChain) {
  BaseObject* cube = Add(Osphere, "Cube");
  std::unique_ptr<TestTranslator> first(Make(cube));
  std::unique_ptr<TestTranslator> second(Make(cube));
  // Two translators share the element, but the map keeps the one constructed first. The second
  // still reports the element as mapped, so IsElementMapped does not mean "the map answers with
  // me".
  EXPECT_EQ(graph.FindByElement(cube), first.get());
  EXPECT_TRUE(first->IsElementMapped());
  EXPECT_TRUE(second->IsElementMapped());
  EXPECT_EQ(first->GetElementType(), Osphere);

  // A null element is a valid state: type 0, no cached object and a placeholder name instead of a
  // crash.
  std::unique_ptr<TestTranslator> none(Make(nullptr));
  EXPECT_EQ(none->GetElementType(), 0);
  EXPECT_FALSE(none->HasCachedObject());
  EXPECT_EQ(none->GetElementName(), String("<null>"));

  DerivedTranslator derived(nullptr, &context);
  EXPECT_TRUE(derived.IsA("DerivedTranslator"));
  EXPECT_TRUE(derived.IsA("TestTranslator"));
  // The abstract base does not put its own name in the chain, so asking for it fails even though
  // the C++ type derives from it.
  EXPECT_FALSE(derived.IsA("AbstractTranslator"));
  EXPECT_EQ(derived.GetClassName(), "DerivedTranslator");

  // Deleting the mapped translator frees the element's entry.
  first.reset();
  // The second translator is still alive here, yet the entry is not passed on to it.
  EXPECT_EQ(graph.FindByElement(cube), nullptr);
}

TEST_F(AbstractTranslatorTest, NodeNamesComeFromThePathMadeSafeAndUnique) {
  BaseObject* group = Add(Onull, "Group");
  BaseObject* cube = Add(Osphere, "Cube #1", group);
  BaseObject* twin = Add(Osphere, "Cube #1", group);
  std::unique_ptr<TestTranslator> a(Make(cube)), b(Make(twin));
  a->CreateNode();
  b->CreateNode();
  // The space and the "#" in "Cube #1" together become a single underscore. The twin has the same
  // path, so its name gets the suffix _2.
  EXPECT_STREQ(OxNodeGetName(a->GetNode()).c_str(), "/Group/Cube_1");
  EXPECT_STREQ(OxNodeGetName(b->GetNode()).c_str(), "/Group/Cube_1_2");
  // ElementPath returns the raw names without the leading slash; cleaning and counting belong to
  // the node name alone.
  EXPECT_EQ(ElementPath(cube), String("Group/Cube #1"));

  // The explicit name replaces the path; "." is not kept.
  std::unique_ptr<TestTranslator> shader(Make(nullptr));
  shader->SetExplicitName("Mat.base_color");
  shader->CreateNode();
  EXPECT_STREQ(OxNodeGetName(shader->GetNode()).c_str(), "/Mat_base_color");

  // A preset name is taken as it is: neither made safe nor counted.
  std::unique_ptr<TestTranslator> preset(Make(cube));
  preset->SetPresetNodeName("odd name#");
  preset->CreateNode();
  EXPECT_STREQ(OxNodeGetName(preset->GetNode()).c_str(), "odd name#");
  // Had the preset name been counted, this request would have come back with a suffix.
  EXPECT_EQ(context.MakeUniqueName("odd name#"), "odd name#");

  // Without context the name is made safe but not counted.
  TestTranslator loose(cube, nullptr);
  EXPECT_EQ(loose.DefaultNodeName(), "/Group/Cube_1");
  // Asked twice on purpose: if the name were counted, the second answer would differ from the
  // first.
  EXPECT_EQ(loose.DefaultNodeName(), "/Group/Cube_1");

  // A path longer than any fixed buffer is kept whole.
  const std::string longName(3000, 'x');
  BaseObject* longOne = Add(Onull, longName.c_str());
  std::unique_ptr<TestTranslator> big(Make(longOne));
  EXPECT_EQ(big->DefaultNodeName(), "/" + longName);
}

TEST_F(AbstractTranslatorTest, NoEntryNoNodeAndEnsureNodeFollowsTheEnabledState) {
  BaseObject* cube = Add(Osphere, "Cube");
  // An empty entry name means there is no node type to create, so both CreateNode and EnsureNode
  // leave the translator without a node.
  std::unique_ptr<TestTranslator> empty(Make(cube, ""));
  EXPECT_EQ(empty->CreateNode(), nullptr);
  empty->EnsureNode();
  EXPECT_EQ(empty->GetNode(), nullptr);

  std::unique_ptr<TestTranslator> t(Make(cube, "polymesh"));
  t->EnsureNode();
  ASSERT_NE(t->GetNode(), nullptr);
  OtNode* first = t->GetNode();
  t->EnsureNode();
  EXPECT_EQ(t->GetNode(), first);  // nothing changed

  // Another entry: the node is made again under its old name.
  t->entry = "sphere";
  t->EnsureNode();
  ASSERT_NE(t->GetNode(), nullptr);
  EXPECT_TRUE(OxNodeIs(t->GetNode(), "sphere"));
  EXPECT_STREQ(OxNodeGetName(t->GetNode()).c_str(), "/Cube");
  // If the new node had asked for a fresh name while "/Cube" was still counted, it would have
  // become "/Cube_2". Its absence shows the old name was reused.
  EXPECT_EQ(OxNodeLookUpByName(universe, "/Cube_2"), nullptr);
}

TEST_F(AbstractTranslatorTest, MatrixKeysMirrorZAndScaleOffsets) {
  BaseObject* cube = Add(Osphere, "Cube");
  // The Matrix arguments are the offset followed by the three axes, so this is a pure translation
  // by (1, 2, 3).
  cube->SetMg(Matrix(Vector(1, 2, 3), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
  context.SetUnitScale(100);
  std::unique_ptr<TestTranslator> t(Make(cube, "sphere"));

  // Without node nothing is written and the snapshot stays.
  t->GetStepMatrix(0);
  EXPECT_EQ(t->GetSnapshotMatrix(), Matrix());

  t->CreateNode();
  t->GetStepMatrix(0);
  const OtMatrix m = MatrixKey(t->GetNode(), 0);
  // With a unit scale of 100 the offset (1, 2, 3) becomes (100, 200, -300): each component is
  // scaled and z also changes sign. The axes are not scaled, which is why m[0][0] below is still
  // 1.
  EXPECT_FLOAT_EQ(m[3][0], 100.0f);
  EXPECT_FLOAT_EQ(m[3][1], 200.0f);
  EXPECT_FLOAT_EQ(m[3][2], -300.0f);
  EXPECT_FLOAT_EQ(m[3][3], 1.0f);
  EXPECT_FLOAT_EQ(m[2][2], 1.0f);  // the z axis (0, 0, 1) stays (0, 0, 1, 0)
  EXPECT_FLOAT_EQ(m[2][3], 0.0f);
  EXPECT_FLOAT_EQ(m[0][0], 1.0f);
  // The snapshot holds the object's matrix as the document has it, neither mirrored nor scaled, so
  // it can be compared directly with GetMg.
  EXPECT_EQ(t->GetSnapshotMatrix(), cube->GetMg());
}

TEST_F(AbstractTranslatorTest, GlobalMatrixUsesOverrideObjectAndOwnScale) {
  BaseObject* cube = Add(Osphere, "Cube");
  BaseObject* other = Add(Osphere, "Other");
  cube->SetMg(Matrix(Vector(1, 2, 3), Vector(2, 0, 0), Vector(0, 2, 0), Vector(0, 0, 2)));
  other->SetMg(Matrix(Vector(7, 8, 9), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
  std::unique_ptr<TestTranslator> t(Make(cube));
  t->unitScale = 0.5;
  // The translator's own scale acts on the axes only: length 2 times 0.5 gives 1, while the offset
  // stays (1, 2, 3).
  EXPECT_EQ(t->GetGlobalMatrix(), Matrix(Vector(1, 2, 3), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
  t->SetOverrideObject(other);
  // The override object replaces the element as the source of the matrix, so the offset is now
  // that of "Other".
  EXPECT_EQ(t->GetGlobalMatrix().off, Vector(7, 8, 9));

  BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(material);
  std::unique_ptr<TestTranslator> m(Make(material));
  // A material has no position in space, so the answer is the identity matrix.
  EXPECT_EQ(m->GetGlobalMatrix(), Matrix());
}

TEST_F(AbstractTranslatorTest, LaterMotionKeysArePrefilledOnlyWithMotionSteps) {
  BaseObject* cube = Add(Osphere, "Cube");
  cube->SetMg(Matrix(Vector(1, 2, 3), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
  std::unique_ptr<TestTranslator> t(Make(cube, "sphere"));
  t->CreateNode();
  // Room for three motion keys, all zero. A key that was never written can then be told by its
  // [3][3] of 0, since a written one has 1 there.
  OxNodeSetArray(t->GetNode(), "matrix", CreateZeroedOxArray(1, 3, OX_TYPE_MATRIX));

  t->GetStepMatrix(0);  // one motion key: nothing beyond key 0
  EXPECT_FLOAT_EQ(MatrixKey(t->GetNode(), 1)[3][3], 0.0f);

  context.SetMotionKeyCount(3);
  t->GetStepMatrix(0);
  // Writing key 0 with three motion keys also fills keys 1 and 2, but only with the offset and the
  // corner 1. Their axes stay zero, hence [0][0] is 0.
  for (uint32_t key = 1; key < 3; ++key) {
    const OtMatrix later = MatrixKey(t->GetNode(), key);
    EXPECT_FLOAT_EQ(later[3][0], 1.0f);
    EXPECT_FLOAT_EQ(later[3][3], 1.0f);
    EXPECT_FLOAT_EQ(later[0][0], 0.0f);
  }
  cube->SetMg(Matrix(Vector(5, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
  t->GetStepMatrix(1);
  EXPECT_FLOAT_EQ(MatrixKey(t->GetNode(), 1)[3][0], 5.0f);
  // Step 1 carries its offset forward to key 2 but never back, so key 0 keeps the 1 from the first
  // step.
  EXPECT_FLOAT_EQ(MatrixKey(t->GetNode(), 2)[3][0], 5.0f);
  EXPECT_FLOAT_EQ(MatrixKey(t->GetNode(), 0)[3][0], 1.0f);
}

// The search starts at the object and climbs to its parents, taking the first tag whose entry
// selection fits. The steps below change the tags under the same translator, so each call has to
// look again and not return an earlier result.
TEST_F(AbstractTranslatorTest, ObjectTagIsTheFirstThatSelectsThisEntryUpTheParents) {
  BaseObject* parent = Add(Onull, "Parent");
  BaseObject* cube = Add(Osphere, "Cube", parent);
  std::unique_ptr<TestTranslator> t(Make(cube, "polymesh"));
  EXPECT_EQ(t->GetHostObject(false), nullptr);

  BaseTag* onParent = parent->MakeTag(kOstrelObjectTagId);
  EXPECT_EQ(t->GetHostObject(false), onParent);  // found on a parent

  BaseTag* other = cube->MakeTag(kOstrelObjectTagId);
  // The selection is stored as the hash of an entry name. This tag asks for "sphere" and the
  // translator exports "polymesh", so it is passed over.
  other->GetDataInstance()->SetInt32(1000000, static_cast<Int32>(HashName("sphere")));
  // Inserted behind the first tag and left without a selection, so it fits any entry. It also wins
  // over the parent's tag because the object itself is searched first.
  BaseTag* every = cube->MakeTag(kOstrelObjectTagId, other);
  EXPECT_EQ(t->GetHostObject(false), every);
  EXPECT_EQ(t->GetHostObjectData(), every->GetDataInstance());

  other->GetDataInstance()->SetInt32(1000000, static_cast<Int32>(HashName("polymesh")));
  // Both tags on the object fit now, and the earlier one in tag order wins.
  EXPECT_EQ(t->GetHostObject(false), other);

  BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(material);
  std::unique_ptr<TestTranslator> m(Make(material));
  EXPECT_EQ(m->GetHostObject(false), nullptr);
}

TEST_F(AbstractTranslatorTest, CacheElementsLinkTheirGenerator) {
  BaseObject* generator = Add(kTestGenerator, "Gen");
  BaseObject* cacheRoot = BaseObject::Alloc(Opolygon);
  generator->SetCache(cacheRoot);
  BaseTag* tag = cacheRoot->MakeTag(kOstrelObjectTagId);
  // The element is a tag on an object inside the generator's cache. The identity therefore records
  // that it is a tag, its position among the tags (0) and the position of its object in the cache
  // (0).
  std::unique_ptr<TestTranslator> t(Make(tag));
  ASSERT_TRUE(t->HasCachedObject());
  EXPECT_TRUE(t->GetCacheIdentity()->isTag);
  EXPECT_EQ(t->GetCacheIdentity()->tagIndex, 0);
  EXPECT_EQ(t->GetCacheIdentity()->cacheIndex, 0);
  EXPECT_TRUE(t->IsCacheElement());

  BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(material);
  std::unique_ptr<TestTranslator> m(Make(material));
  EXPECT_FALSE(m->HasCachedObject());
}

TEST_F(AbstractTranslatorTest, UpdateFlagsAndDefaultShaders) {
  std::unique_ptr<TestTranslator> t(Make(nullptr));
  // A new translator reports pending updates before anything was added. Adding 0 ends that state
  // and leaves an empty set; later flags are then combined.
  EXPECT_TRUE(t->HasUpdateFlags());
  t->AddUpdateFlags(0);
  EXPECT_EQ(t->GetUpdateFlags(), 0);
  EXPECT_FALSE(t->HasUpdateFlags());
  t->AddUpdateFlags(kDirtyData);
  t->AddUpdateFlags(kDirtyMatrix);
  EXPECT_EQ(t->GetUpdateFlags(), kDirtyData | kDirtyMatrix);
  t->AddUpdateFlags(-1);
  // The value -1 is special: although data and matrix flags were set before, HasUpdateFlags is
  // false afterwards.
  EXPECT_FALSE(t->HasUpdateFlags());

  std::unique_ptr<TestTranslator> u(Make(nullptr));
  OtNode* shared = t->AssignDefaultShader();
  ASSERT_NE(shared, nullptr);
  // Both translators get the same node, so the default shader is created once and shared. Its name
  // has no leading slash, unlike names built from a path.
  EXPECT_EQ(u->AssignDefaultShader(), shared);
  EXPECT_STREQ(OxNodeGetName(shared).c_str(), "default_shader");
}

TEST_F(AbstractTranslatorTest, EntryQueriesAskTheRegistries) {
  std::unique_ptr<TestTranslator> shape(Make(nullptr, "sphere")), shader(Make(nullptr, "lambert"));
  std::unique_ptr<TestTranslator> unknown(Make(nullptr, ""));
  EXPECT_TRUE(shape->IsShapeEntry());
  EXPECT_FALSE(shader->IsShapeEntry());
  EXPECT_FALSE(unknown->IsShapeEntry());
  // With no record to check against, the classification test lets the entry pass, while the tag
  // lookup below reports -1 for the same translator.
  EXPECT_TRUE(unknown->HasShaderClassification(64));  // no record: passes
  EXPECT_EQ(unknown->GetTagNodeEntryId(), -1);

  // A name the renderer does not know has no tag description: the record made on asking
  // finds no description file.
  std::unique_ptr<TestTranslator> unnamed(Make(nullptr, "no_such_entry"));
  EXPECT_EQ(unnamed->GetTagNodeEntryId(), -1);
  // The query above had the side effect of creating this record, so an unknown name is found here
  // as an entry whose description id is -1.
  NodeEntryInfo* made = C4DOxTagNodeEntries::GetInstance(false)->Find(ParamIdHash("no_such_entry"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetDescriptionId(), -1);
  C4DOxTagNodeEntries::GetInstance(false)->Reset();  // the next test builds the registry afresh
}

}  // namespace abstract_translator_test
