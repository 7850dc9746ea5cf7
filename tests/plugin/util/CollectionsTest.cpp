/*
 * Builds small object trees, runs the collecting functions over them and compares the names they
 * gather, so that order and duplicates are checked as well as membership. The walks covered go
 * over hierarchies, siblings, tags, materials, generator caches and render geometry. Several tests
 * reuse one output array and clear it between calls, because the collectors add to what is already
 * there. Where a collector makes copies, the test frees them itself.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/DocFixture.h"
#include "plugin/util/documents/Collections.h"
#include "plugin/util/documents/ObjectHierarchy.h"

namespace collections_test {  // this file's helpers and tests, apart from its neighbours'

using namespace doc_fixture;

class CollectionsTest : public DocTest {
protected:
  // Null entries become "<null>" instead of being dereferenced, which lets a test show where an
  // existing null ends up.
  static std::vector<std::string> Names(const ObjectArray& objects) {
    std::vector<std::string> names;
    for (const BaseObject* op : objects) names.push_back(op ? op->GetName().GetUtf8() : "<null>");
    return names;
  }
};

TEST_F(CollectionsTest, TreeWalks) {
  BaseObject* root = Add(Onull, "Root");
  BaseObject* gen = Add(kInputGenerator, "Gen", root);
  Add(Opolygon, "Input", gen);
  BaseObject* poly = Add(Opolygon, "Poly", root);
  Add(Onull, "Leaf", poly);
  Add(Opolygon, "Top2");

  ObjectArray out;
  // The walk is depth first with a parent before its children: Gen is followed by its own Input
  // before its sibling Poly.
  CollectObjectAndDescendants(root, out);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"Root", "Gen", "Input", "Poly", "Leaf"}));
  out.clear();
  CollectDescendants(root, out);
  EXPECT_EQ(out.size(), 4u);
  out.clear();
  // With false, the children of an input generator are left out while the generator itself stays,
  // so Input is missing. The call from Gen with true includes it.
  CollectObjectHierarchy(root, out, false);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"Root", "Gen", "Poly", "Leaf"}));
  out.clear();
  CollectObjectHierarchy(gen, out, true);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"Gen", "Input"}));
  out.clear();
  CollectGenerators(root, out);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"Gen"}));

  out.clear();
  // The list ends at the 0. A type named twice is matched twice, so each polygon object appears
  // two times in a row.
  const Int32 types[] = {Opolygon, Opolygon, 0};
  CollectObjectsOfTypes(out, types, true, doc);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"Input", "Input", "Poly", "Poly", "Top2", "Top2"}));
  out.clear();
  // With false only the top level is examined: Input and Poly lie under Root, which leaves Top2.
  CollectObjectsOfType(out, Opolygon, false, doc);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"Top2"}));
  out.clear();
  CollectObjectsOfType(out, Opolygon, true, doc);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"Input", "Poly", "Top2"}));

  NodeSet set;
  CollectObjectSet(set, doc);
  EXPECT_EQ(set.size(), 6u);
}

TEST_F(CollectionsTest, Siblings) {
  BaseObject* parent = Add(Onull, "P");
  for (const char* name : {"1", "2", "3", "4", "5"}) Add(Onull, name, parent);
  BaseObject* third = parent->GetDown()->GetNext()->GetNext();
  ObjectArray out;
  CollectSiblings(third, out);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"1", "2", "4", "5"}));
  ObjectArray withExisting{nullptr};
  // Earlier siblings are put in front of what the array holds and later ones behind it. The null
  // already there therefore ends up where "3", the object itself, would stand.
  CollectSiblings(third, withExisting);
  EXPECT_EQ(Names(withExisting), (std::vector<std::string>{"1", "2", "<null>", "4", "5"}));
}

TEST_F(CollectionsTest, TagsAndMaterials) {
  BaseMaterial* material = AddMaterial("M");
  BaseMaterial* other = AddMaterial("Other");
  BaseObject* a = Add(Opolygon, "A");
  BaseObject* b = Add(Opolygon, "B", a);
  AddTextureTag(a, material);
  AddTextureTag(a, material);
  AddTextureTag(b, other);
  b->MakeTag(Tdisplay);
  ObjectArray users;
  // One entry is added per matching tag, not per object: A carries the material on two tags and is
  // listed twice.
  CollectObjectsUsingMaterial(users, material, doc);
  EXPECT_EQ(Names(users), (std::vector<std::string>{"A", "A"}));

  TagArray tags;
  // The type arguments end with 0. Three texture tags and one display tag make 4.
  CollectTagsOfTypes(doc, tags, Ttexture, Tdisplay, 0);
  EXPECT_EQ(tags.size(), 4u);

  BaseContainer data;
  data.SetLink(1, material);
  BaseContainer sub;
  sub.SetLink(5, other);
  sub.SetLink(6, a);  // not a material
  data.SetContainer(2, sub);
  NodeSet linked;
  // Links in nested containers are followed too, which is how the material at id 5 of the
  // sub-container is found.
  CollectLinkedMaterials(data, doc, linked);
  EXPECT_EQ(linked, (NodeSet{material, other}));
}

TEST_F(CollectionsTest, CacheWalks) {
  BaseObject* gen = Add(kPlainGenerator, "Gen");
  BaseObject* top = Free(Onull, "Top");
  BaseObject* inner = Free(kPlainGenerator, "InnerGen", top);
  inner->SetCache(Free(Opolygon, "InnerCache"));
  Free(Opolygon, "TopChild", top);
  gen->SetCache(top);

  ObjectArray out;
  // The plain cache walk leaves out Gen itself and does not enter the cache of a generator found
  // inside. The deep walk does, placing InnerCache right after its owner and before TopChild.
  CollectCacheObjects(gen, out);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"Top", "InnerGen", "TopChild"}));
  out.clear();
  CollectCacheObjectsDeep(gen, out);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"Top", "InnerGen", "InnerCache", "TopChild"}));
  out.clear();
  CollectObjectsAndCaches(gen, out);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"Gen", "Top", "InnerGen", "InnerCache", "TopChild"}));
}

TEST_F(CollectionsTest, RenderGeometryOfPlainObjects) {
  BaseObject* null = Add(Onull, "Null");
  Add(Opolygon, "P1", null);
  BaseObject* p2 = Add(Opolygon, "P2", null);
  PolygonObject* deformed = PolygonObject::Alloc(0, 0);
  deformed->SetName(String("Deformed"));
  p2->SetDeformCache(deformed);
  ObjectArray geometry, created;
  CollectRenderGeometry(null, geometry, created, false);
  // A deform cache takes the place of its object, so Deformed stands where P2 would. No copy is
  // made here, hence the empty list of created objects.
  EXPECT_EQ(Names(geometry), (std::vector<std::string>{"Null", "P1", "Deformed"}));
  EXPECT_TRUE(created.empty());
}

TEST_F(CollectionsTest, RenderGeometryOfGeneratorsCopiesCaches) {
  BaseObject* gen = Add(kPlainGenerator, "Gen");
  gen->SetMg(MatrixMove(Vector(10, 0, 0)));
  BaseObject* cacheTop = Free(Onull, "CacheNull");
  Free(Opolygon, "CachePoly", cacheTop);
  gen->SetCache(cacheTop);
  ObjectArray geometry, created;
  CollectRenderGeometry(gen, geometry, created, false);
  // Neither the generator nor the null heading its cache is reported, only the polygon object
  // beneath.
  ASSERT_EQ(Names(geometry), (std::vector<std::string>{"CachePoly"}));
  // The geometry is a copy, and the second array records what the caller has to free.
  ASSERT_EQ(created, geometry);
  EXPECT_NE(geometry[0], cacheTop->GetDown());
  EXPECT_EQ(geometry[0]->GetDocument(), nullptr);
  for (BaseObject* op : created) FreeObjectTree(op);

  // A consuming generator's children are not walked.
  BaseObject* consuming = Add(kInputGenerator, "Consumer");
  consuming->SetCache(Free(Opolygon, "Result"));
  Add(Opolygon, "Input", consuming);
  // Both arrays still hold pointers to the objects just freed, so they must be emptied before
  // reuse.
  geometry.clear();
  created.clear();
  CollectRenderGeometry(consuming, geometry, created, false);
  EXPECT_EQ(Names(geometry), (std::vector<std::string>{"Result"}));
  for (BaseObject* op : created) FreeObjectTree(op);
}

TEST_F(CollectionsTest, MakeEditableCopyGivesDetachedObjects) {
  BaseObject* gen = Add(kPlainGenerator, "Gen");
  gen->SetCache(Free(Opolygon, "Made"));
  ObjectArray made;
  MakeEditableCopyChecked(nullptr, made);
  EXPECT_TRUE(made.empty());
  MakeEditableCopy(gen, made);
  ASSERT_FALSE(made.empty());
  for (BaseObject* op : made) {
    EXPECT_EQ(op->GetDocument(), nullptr);
    // Without a parent, each entry is the root of its own tree, so freeing tree by tree cannot
    // release one entry through another.
    EXPECT_EQ(op->GetUp(), nullptr);
    FreeObjectTree(op);
  }
}

}  // namespace collections_test
