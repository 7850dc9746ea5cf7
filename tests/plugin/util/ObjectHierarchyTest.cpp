/*
 * Checks walks and lookups over the object hierarchy: sibling paths, counterparts in a cloned
 * document, logical parents through caches and source links, render visibility, cache indices,
 * searches and material replacement. A test builds a small tree with the fixture's helpers,
 * changes one condition and asks again, so the order of steps within a test matters. The last test
 * does without the fixture, because it compares the host's allocation count before and after
 * freeing a tree.
 */
#include <gtest/gtest.h>

#include "support/DocFixture.h"
#include "c4d_layers.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "plugin/util/documents/DocumentCounterparts.h"
#include "plugin/util/documents/MaterialReplacement.h"
#include "plugin/util/documents/ObjectHierarchy.h"

namespace object_hierarchy_test {  // this file's helpers and tests, apart from its neighbours'

using namespace doc_fixture;

class ObjectHierarchyTest : public DocTest {};

TEST_F(ObjectHierarchyTest, SiblingsAndPaths) {
  BaseObject* root = Add(Onull, "Root");
  BaseObject* a = Add(Onull, "A", root);
  Add(Onull, "B", root);
  BaseObject* c = Add(Opolygon, "C", root);
  BaseObject* deep = Add(Onull, "D", c);
  EXPECT_EQ(GetSiblingIndex(a), 0);
  EXPECT_EQ(GetSiblingIndex(c), 2);
  EXPECT_EQ(GetSiblingIndex(nullptr), -1);
  // Zero steps give the start itself. From A there are two further siblings, so three steps run
  // past the end, and a negative count is refused.
  EXPECT_EQ(GetNthNextSibling(a, 0), a);
  EXPECT_EQ(GetNthNextSibling(a, 2), c);
  EXPECT_EQ(GetNthNextSibling(a, 3), nullptr);
  EXPECT_EQ(GetNthNextSibling(a, -1), nullptr);

  HierarchyPath path{};
  // The path holds one sibling index per level from the top: Root is 0, C is 2 among A, B and C,
  // and D is 0 under C, which gives 0, 2, 0 and a depth of 3.
  const Int32 depth = GetHierarchyPath(deep, path);
  ASSERT_EQ(depth, 3);
  EXPECT_EQ(path[0], 0);
  EXPECT_EQ(path[1], 2);
  EXPECT_EQ(path[2], 0);
  EXPECT_EQ(FollowHierarchyPath(doc->GetFirstObject(), path, depth), deep);
  // A depth of zero means there is no path, so the walk gives null and not the first object.
  EXPECT_EQ(FollowHierarchyPath(doc->GetFirstObject(), path, 0), nullptr);
  // Root has three children, so index 7 at the second level leads nowhere, just as the negative
  // index below does. The walk must give up there and not return the last object it reached.
  path[1] = 7;
  EXPECT_EQ(FollowHierarchyPath(doc->GetFirstObject(), path, depth), nullptr);
  path[1] = -1;
  EXPECT_EQ(FollowHierarchyPath(doc->GetFirstObject(), path, depth), nullptr);
}

TEST_F(ObjectHierarchyTest, CounterpartsInACopy) {
  BaseObject* root = Add(Onull, "Root");
  BaseObject* cube = Add(Opolygon, "Cube", root);
  BaseMaterial* m1 = AddMaterial("M1");
  BaseMaterial* m2 = AddMaterial("M2");
  // The tag uses one of two materials, so that the name check on the copied material would notice
  // a wrong pick.
  TextureTag* tag = AddTextureTag(cube, m2);
  (void)m1;

  BaseDocument* copy = static_cast<BaseDocument*>(doc->GetClone(COPYFLAGS_DOCUMENT));
  ASSERT_NE(copy, nullptr);
  BaseObject* copiedCube = FindCorrespondingObject(copy, cube);
  ASSERT_NE(copiedCube, nullptr);
  // The clone has its own objects, so getting the original pointer back would mean that the wrong
  // document was searched.
  EXPECT_NE(copiedCube, cube);
  EXPECT_EQ(copiedCube->GetName(), String("Cube"));
  EXPECT_EQ(FindCorrespondingNode(copy, cube), copiedCube);
  BaseMaterial* copiedM2 = FindCorrespondingMaterial(copy, m2);
  ASSERT_NE(copiedM2, nullptr);
  EXPECT_EQ(copiedM2->GetName(), String("M2"));
  BaseTag* copiedTag = FindCorrespondingTag(copy, tag);
  ASSERT_NE(copiedTag, nullptr);
  EXPECT_EQ(copiedTag->GetObject(), copiedCube);
  // The third argument plays the part of root in the copy. The place of the cube relative to root
  // is repeated below it, and root itself maps straight to it.
  EXPECT_EQ(FindCounterpartBelow(root, cube, copy->GetFirstObject()), copiedCube);
  EXPECT_EQ(FindCounterpartBelow(root, root, copy->GetFirstObject()), copy->GetFirstObject());

  // A different type at the same place has no counterpart; neither has its tag.
  BaseObject* retyped = Free(Onull, "Cube");
  // The null object takes over both the place and the name of the copied cube, so only the type
  // check can reject it.
  copiedCube->Remove();
  retyped->InsertUnder(copy->GetFirstObject());
  EXPECT_EQ(FindCorrespondingObject(copy, cube), nullptr);
  EXPECT_EQ(FindCorrespondingTag(copy, tag), nullptr);
  // Remove took this object out of the copy, so freeing the copy no longer covers it.
  BaseObject::Free(copiedCube);
  BaseDocument::Free(copy);
}

TEST_F(ObjectHierarchyTest, TooDeepHasNoCounterpart) {
  BaseObject* parent = nullptr;
  BaseObject* node = nullptr;
  // Each new object goes under the previous one, so node ends as the deepest of 33 levels, one
  // more than a path can hold.
  for (int level = 0; level < 33; ++level) parent = node = Add(Onull, "n", parent);
  HierarchyPath path{};
  // Too deep a node yields depth 0 and not a shortened path, which would point at some ancestor
  // instead.
  EXPECT_EQ(GetHierarchyPath(node, path), 0);
  EXPECT_EQ(FindCorrespondingObject(doc, node), nullptr);
  // The search runs in the node's own document, so the counterpart of its parent is that parent
  // itself.
  EXPECT_EQ(FindCorrespondingObject(doc, node->GetUp()), node->GetUp());  // 32 levels still work
}

TEST_F(ObjectHierarchyTest, VideoPostCounterpart) {
  BaseVideoPost* vp = BaseVideoPost::Alloc(kRendererVideoPostId);
  ASSERT_NE(vp, nullptr);
  // The effect has to be in the render data before cloning, or the copy would contain no
  // counterpart to find.
  doc->GetActiveRenderData()->InsertVideoPostLast(vp);
  BaseDocument* copy = static_cast<BaseDocument*>(doc->GetClone(COPYFLAGS_DOCUMENT));
  BaseVideoPost* found = FindCorrespondingVideoPost(copy, vp);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetType(), kRendererVideoPostId);
  EXPECT_NE(found, vp);
  BaseDocument::Free(copy);
}

TEST_F(ObjectHierarchyTest, LogicalParentThroughCachesAndSourceLinks) {
  BaseObject* group = Add(Onull, "Group");
  BaseObject* generator = Add(kPlainGenerator, "Gen", group);
  BaseObject* cacheTop = Free(Onull, "CacheTop");
  BaseObject* cacheChild = Free(Opolygon, "CacheChild", cacheTop);
  // The generator takes over the cache tree here, which is why the loop at the end frees only the
  // three loose objects.
  generator->SetCache(cacheTop);
  EXPECT_EQ(GetParentObject(cacheChild), cacheTop);
  // The top of a cache has no parent of its own, so the step leads to the generator that holds the
  // cache. That lets the walk from CacheChild reach Group.
  EXPECT_EQ(GetParentObject(cacheTop), generator);
  EXPECT_EQ(GetParentObject(generator), group);
  EXPECT_EQ(GetParentObject(group), nullptr);
  EXPECT_TRUE(IsSameOrChildOf(cacheChild, group));
  EXPECT_FALSE(IsSameOrChildOf(group, cacheChild));

  // A generated copy outside any document follows its link back to the source.
  BaseObject* copy = Free(Opolygon, "Copy");
  copy->GetDataInstance()->SetLink(kSourceObjectLinkId, generator);
  // The result is the parent of the linked source, not the source itself: the copy stands in the
  // place of the generator, below Group.
  EXPECT_EQ(GetParentObject(copy), group);
  // The source counts as the same object as its copy, so the test succeeds although the generator
  // is not the copy's parent.
  EXPECT_TRUE(IsSameOrChildOf(copy, generator));

  // Links that form a cycle end the walk.
  BaseObject* loopA = Free(Onull, "A");
  BaseObject* loopB = Free(Onull, "B");
  loopA->GetDataInstance()->SetLink(kSourceObjectLinkId, loopB);
  loopB->GetDataInstance()->SetLink(kSourceObjectLinkId, loopA);
  EXPECT_EQ(GetParentObject(loopA), nullptr);
  EXPECT_FALSE(IsSameOrChildOf(loopA, group));
  for (BaseObject* op : {copy, loopA, loopB}) BaseObject::Free(op);
}

TEST_F(ObjectHierarchyTest, RenderVisibility) {
  BaseObject* parent = Add(Onull, "Parent");
  BaseObject* child = Add(Opolygon, "Child", parent);
  EXPECT_TRUE(IsObjectRenderable(child));
  EXPECT_FALSE(IsObjectRenderable(nullptr));
  // The child's own mode is still undefined here, so it takes over the parent's. Its explicit
  // MODE_ON further down wins over the parent's MODE_OFF.
  parent->SetRenderMode(MODE_OFF);
  EXPECT_FALSE(IsObjectRenderable(child));
  child->SetRenderMode(MODE_ON);
  EXPECT_TRUE(IsObjectRenderable(child));
  // Both modes go back to undefined so that only the display tag decides from here on.
  child->SetRenderMode(MODE_UNDEF);
  parent->SetRenderMode(MODE_UNDEF);

  BaseTag* display = parent->MakeTag(Tdisplay);
  ASSERT_NE(display, nullptr);
  // The value under 1006 counts only while the switch under 1012 is on: 0.0 then hides and 0.5
  // does not. With the switch off, 0.0 has no effect. The tag sits on the parent, so the child
  // must inherit the result.
  display->GetDataInstance()->SetBool(1012, true);
  display->GetDataInstance()->SetFloat(1006, 0.0);
  EXPECT_FALSE(IsObjectRenderable(child));
  display->GetDataInstance()->SetFloat(1006, 0.5);
  EXPECT_TRUE(IsObjectRenderable(child));
  display->GetDataInstance()->SetBool(1012, false);
  display->GetDataInstance()->SetFloat(1006, 0.0);
  EXPECT_TRUE(IsObjectRenderable(child));

  // A generator flag that is off wins even over an explicit MODE_ON on the same object.
  child->GetDataInstance()->SetBool(ID_BASEOBJECT_GENERATOR_FLAG, false);
  child->SetRenderMode(MODE_ON);
  EXPECT_FALSE(IsObjectRenderable(child));
}

TEST_F(ObjectHierarchyTest, LayersHideFromRendering) {
  BaseObject* op = Add(Opolygon, "Op");
  LayerObject* layer = LayerObject::Alloc();
  ASSERT_NE(layer, nullptr);
  doc->GetLayerObjectRoot()->InsertLast(layer);
  SetLayerObject(op, layer);
  EXPECT_EQ(GetLayerObject(op, doc), layer);
  EXPECT_TRUE(IsObjectRenderable(op));
  LayerData data = layer->GetRawLayerData();
  data.render = false;
  // The data was read into a local variable, so the changed switch takes effect only once it is
  // written back to the layer.
  layer->SetLayerData(data);
  EXPECT_FALSE(IsObjectRenderable(op));
  // The layer switch is looked at for the object itself, not for its children.
  BaseObject* child = Add(Opolygon, "Child", op);
  EXPECT_TRUE(IsObjectRenderable(child));

  // A parent layer switched off switches its child layers off.
  data.render = true;
  // The layer's own switch is turned on again first, so that a hidden object can only be the work
  // of the parent layer.
  layer->SetLayerData(data);
  LayerObject* parentLayer = LayerObject::Alloc();
  doc->GetLayerObjectRoot()->InsertLast(parentLayer);
  // The layer is taken out of its old place before it goes under the new parent, as a node can be
  // in only one list at a time.
  layer->Remove();
  layer->InsertUnder(parentLayer);
  LayerData off = parentLayer->GetRawLayerData();
  off.render = false;
  parentLayer->SetLayerData(off);
  // With true as third argument the layer's own data comes back, where render is on. Without it
  // the parent layer's setting is worked in, and that is what decides about rendering.
  EXPECT_TRUE(GetLayerData(op, doc, true)->render);
  EXPECT_FALSE(GetLayerData(op, doc)->render);
  EXPECT_FALSE(IsObjectRenderable(op));
}

TEST_F(ObjectHierarchyTest, RenderableUpToConsumingGenerator) {
  BaseObject* generator = Add(kInputGenerator, "Gen");
  BaseObject* child = Add(Opolygon, "Child", generator);
  generator->GetDataInstance()->SetBool(ID_BASEOBJECT_GENERATOR_FLAG, true);
  // Plain render visibility ignores that the parent consumes its input; only the check up to a
  // given ancestor takes it into account.
  EXPECT_TRUE(IsObjectRenderable(child));
  EXPECT_FALSE(IsRenderableUpTo(child, generator));
  // Start and end are the same object, so no consuming generator lies on the way.
  EXPECT_TRUE(IsRenderableUpTo(child, child));
  // A generator that is switched off consumes nothing, so its child shows again.
  generator->GetDataInstance()->SetBool(ID_BASEOBJECT_GENERATOR_FLAG, false);
  EXPECT_TRUE(IsRenderableUpTo(child, generator));
  // A generator without a readable switch counts as not enabled.
  generator->GetDataInstance()->RemoveData(ID_BASEOBJECT_GENERATOR_FLAG);
  EXPECT_TRUE(IsRenderableUpTo(child, generator));
}

TEST_F(ObjectHierarchyTest, CacheIndexAndDeformCaches) {
  BaseObject* generator = Add(kPlainGenerator, "Gen");
  BaseObject* first = Free(Onull, "First");
  Free(Onull, "F1", first);
  Free(Onull, "F2", first);
  BaseObject* second = Free(Onull, "Second");
  second->InsertAfter(first);
  BaseObject* target = Free(Opolygon, "Target", second);
  generator->SetCache(first);
  // The odd start value would give away a call that leaves its output untouched.
  Int32 index = 99;
  GetCacheIndex(target, index);
  // The count runs in preorder across the top-level siblings of the cache: First is 0, its two
  // children are 1 and 2, Second is 3 and Target is 4.
  EXPECT_EQ(index, 4);
  GetCacheIndex(first, index);
  EXPECT_EQ(index, 0);
  GetCacheIndex(generator, index);
  // The generator holds the cache but is not inside one, so it has no index.
  EXPECT_EQ(index, -1);

  Int32 counter = 0;
  // The counter rises for the nodes passed before the wanted one. Only First comes before its own
  // first child, so it ends at 1, and the return value tells that the node was met.
  EXPECT_TRUE(CountNodesUntil(first, first->GetDown(), counter));
  EXPECT_EQ(counter, 1);

  EXPECT_FALSE(HasDeformCache(generator, true, true));
  PolygonObject* deformed = PolygonObject::Alloc(0, 0);
  // The deformed mesh hangs on Target, deep inside the generator's cache. The flags false and true
  // miss it, while true and false find it.
  target->SetDeformCache(deformed);
  EXPECT_FALSE(HasDeformCache(generator, false, true));
  EXPECT_TRUE(HasDeformCache(generator, true, false));
  EXPECT_EQ(GetDeformedPolygonObject(target), deformed);
  // Only the object's own deform cache is looked at, so the one inside the generator's cache does
  // not count.
  EXPECT_EQ(GetDeformedPolygonObject(generator), nullptr);

  BaseObject* spline = Add(kSplineGenerator, "Spline");
  EXPECT_FALSE(IsSplineGeneratorWithLineCache(spline));
  // The type of the generator is not enough; the answer turns true only once a line object is its
  // cache.
  spline->SetCache(BaseObject::Alloc(Oline));
  EXPECT_TRUE(IsSplineGeneratorWithLineCache(spline));
}

TEST_F(ObjectHierarchyTest, Searches) {
  BaseObject* root = Add(Onull, "Root");
  BaseObject* a = Add(Onull, "A", root);
  BaseObject* poly = Add(Opolygon, "Mesh", a);
  BaseObject* cam = Add(Ocamera, "Cam", root);
  BaseObject* second = Add(Onull, "Mesh");
  EXPECT_EQ(FindChildOfType(root, Opolygon), poly);
  // The search below an object leaves out the object itself, whereas the tree search on the next
  // line starts with it.
  EXPECT_EQ(FindChildOfType(poly, Opolygon), nullptr);
  EXPECT_EQ(FindObjectOfTypeInTree(poly, Opolygon), poly);
  EXPECT_EQ(FindFirstObjectOfType(doc, Ocamera), cam);
  EXPECT_EQ(FindDescendantByTypeAndName(root, Opolygon, String("Mesh")), poly);
  // A null object called Mesh does exist, but at the top level beside Root, so a search below Root
  // must not reach it.
  EXPECT_EQ(FindDescendantByTypeAndName(root, Onull, String("Mesh")), nullptr);
  EXPECT_EQ(FindNodeByNameFrom(root, "Mesh"), poly);
  EXPECT_EQ(FindPolygonObjectByName(doc, "Mesh"), poly);
  // Below the top level any type of that name is accepted.
  EXPECT_EQ(FindPolygonObjectByName(doc, "Cam"), cam);
  // Two objects are called Mesh. Type Onull picks the top-level one, while -1 accepts any type and
  // so gives the first in preorder, the polygon object under A. A null name matches nothing.
  EXPECT_EQ(FindObjectByNameAndTypeFrom(doc->GetFirstObject(), "Mesh", Onull), second);
  EXPECT_EQ(FindObjectByNameAndTypeFrom(doc->GetFirstObject(), "Mesh", -1), poly);
  EXPECT_EQ(FindObjectByNameAndTypeFrom(doc->GetFirstObject(), nullptr, -1), nullptr);
}

TEST_F(ObjectHierarchyTest, TextureTagsAndMaterialReplacement) {
  BaseMaterial* oldMaterial = AddMaterial("Old");
  BaseMaterial* newMaterial = AddMaterial("New");
  BaseObject* parent = Add(Onull, "Parent");
  BaseObject* child = Add(Opolygon, "Child", parent);
  TextureTag* parentTag = AddTextureTag(parent, oldMaterial);
  TextureTag* childTag = AddTextureTag(child, oldMaterial);
  // Both objects carry a tag with this material, and the nearest one wins. Once the child's tag is
  // gone, the search climbs to the parent's.
  EXPECT_EQ(FindTextureTagUpParents(oldMaterial, child), childTag);
  child->KillTag(Ttexture);
  EXPECT_EQ(FindTextureTagUpParents(oldMaterial, child), parentTag);
  // KillTag destroyed the tag that childTag pointed to, so the pointer must be replaced before it
  // is used again.
  childTag = AddTextureTag(child, oldMaterial);

  const std::size_t stepsBefore = doc->GetUndoSteps().size();
  // The replacement adds its undo entries to the step opened here. Both tags therefore land in one
  // step, the parent's first because the tree is walked from the top.
  doc->StartUndo();
  ReplaceMaterialInTextureTags(doc, oldMaterial, newMaterial);
  doc->EndUndo();
  EXPECT_EQ(parentTag->GetMaterial(), newMaterial);
  EXPECT_EQ(childTag->GetMaterial(), newMaterial);
  ASSERT_EQ(doc->GetUndoSteps().size(), stepsBefore + 1);
  const UndoStep& step = doc->GetUndoSteps().back();
  ASSERT_EQ(step.entries.size(), 2u);
  EXPECT_EQ(step.entries[0].type, UNDOTYPE_CHANGE);
  EXPECT_EQ(step.entries[0].element, parentTag);

  ReplaceMaterialInObjectTree(parent, nullptr, oldMaterial);  // needs an old material
  EXPECT_EQ(parentTag->GetMaterial(), newMaterial);
}

TEST(ObjectHierarchyFree, FreeObjectTreeFreesEverything) {
  // Registration comes before the first count, so that whatever it allocates is not taken for a
  // leak.
  RegisterTestGenerators();
  const Int before = HostAllocationCount();
  BaseObject* root = BaseObject::Alloc(Onull);
  BaseObject* a = BaseObject::Alloc(Onull);
  a->InsertUnderLast(root);
  // The tree has both a deeper level and a second child, so a walk that skipped children or
  // siblings would leave the count too high.
  BaseObject::Alloc(Opolygon)->InsertUnderLast(a);
  BaseObject::Alloc(Onull)->InsertUnderLast(root);
  FreeObjectTree(root);
  EXPECT_EQ(HostAllocationCount(), before);
}

}  // namespace object_hierarchy_test
