// Element model: hierarchy, dirty counters, parameters, links, clones, documents and undo.
#include <gtest/gtest.h>
#include "c4d.h"
#include "host_testing.h"

namespace elements_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Checks the host's element model through its public calls: tree order, matrices, dirty counters,
// parameters, links, clones, selection and undo. Each test gets a fresh document from SetUp,
// builds small trees with Null and Alloc, and compares what the elements report before and after a
// change. An element belongs to the test until it is inserted; from then on its parent, list or
// document owns it, so tests free by hand what they leave outside or take out again. TearDown
// frees the document before it resets the registry and the application's documents, so an element
// freed by hand must not still be in the tree at that point.
class Elements : public ::testing::Test {
protected:
  void SetUp() override { doc = BaseDocument::Alloc(); }
  void TearDown() override {
    BaseDocument::Free(doc);
    HostTestResetRegistry();
    HostTestResetDocuments();
  }
  BaseObject* Null(const char* name) {
    BaseObject* op = BaseObject::Alloc(Onull);
    op->SetName(String(name));
    return op;
  }
  BaseDocument* doc = nullptr;
};

TEST_F(Elements, TypesAndInstanceTests) {
  BaseObject* poly = PolygonObject::Alloc(4, 1);
  BaseTag* tag = BaseTag::Alloc(Ttexture);
  BaseMaterial* mat = BaseMaterial::Alloc(Mmaterial);
  BaseShader* sh = BaseShader::Alloc(Xbitmap);
  // Stays null throughout: it gives the video post comparison below an expected value of the right
  // pointer type.
  BaseVideoPost* vp = nullptr;
  EXPECT_TRUE(poly->IsInstanceOf(Obase));
  EXPECT_TRUE(poly->IsInstanceOf(Opoint));
  EXPECT_TRUE(poly->IsInstanceOf(Opolygon));
  EXPECT_FALSE(poly->IsInstanceOf(Tbase));
  EXPECT_TRUE(tag->IsInstanceOf(Tbase));
  EXPECT_TRUE(mat->IsInstanceOf(Mbase));
  EXPECT_TRUE(sh->IsInstanceOf(Xbase));
  // Each element is of its own class only.
  for (BaseList2D* other : {static_cast<BaseList2D*>(tag), static_cast<BaseList2D*>(mat), static_cast<BaseList2D*>(sh)})
    EXPECT_FALSE(other->IsInstanceOf(Obase)) << other->GetTypeName().GetCStringCopy();
  EXPECT_FALSE(poly->IsInstanceOf(Mbase));
  EXPECT_FALSE(tag->IsInstanceOf(Xbase));
  EXPECT_TRUE(tag->IsInstanceOf(Tbaselist2d));
  EXPECT_EQ(tag->GetObject(), nullptr);
  poly->InsertTag(tag);
  EXPECT_EQ(tag->GetObject(), poly);
  tag = nullptr;  // the object owns it now
  EXPECT_EQ(BaseObject::Alloc(Ttexture), nullptr);  // a tag type is no object
  EXPECT_EQ(BaseObject::Alloc(123456789), nullptr);
  EXPECT_EQ(BaseVideoPost::Alloc(123456789), vp);
  EXPECT_EQ(mat->GetTypeName(), String("Material"));
  BaseObject::Free(poly);
  // The pointer was set to null once poly took the tag over, so this call passes null instead of
  // freeing a tag that went with poly.
  BaseTag::Free(tag);
  BaseMaterial::Free(mat);
  BaseShader::Free(sh);
}

// The local matrix follows every way an object's placement is set, and its copies.
TEST_F(Elements, LocalMatrixFollowsPlacementSetters) {
  // Rebuilds the matrix from the stored position, angles and scale. The order matters: scale acts
  // first, then rotation, then the move, so the offset is neither scaled nor turned.
  auto placed = [](const BaseObject* op) {
    return MatrixMove(op->GetRelPos()) * HPBToMatrix(op->GetRelRot()) * MatrixScale(op->GetRelScale());
  };
  BaseObject* op = BaseObject::Alloc(Ocube);
  EXPECT_EQ(op->GetMl(), Matrix());
  op->SetRelPos(Vector(10, 20, 30));
  EXPECT_EQ(op->GetMl().off, Vector(10, 20, 30));
  op->SetRelRot(Vector(0.5, -0.25, 1.0));
  EXPECT_EQ(op->GetMl(), placed(op));
  op->SetRelScale(Vector(2, 3, 4));
  EXPECT_EQ(op->GetMl(), placed(op));
  ASSERT_TRUE(op->SetParameter(DescID(ID_BASEOBJECT_REL_POSITION), GeData(Vector(-5, 0, 5))));
  EXPECT_EQ(op->GetMl().off, Vector(-5, 0, 5));
  EXPECT_EQ(op->GetMl(), placed(op));
  // With the scale to the right of the rotation the axes stay perpendicular, here with lengths 1,
  // 2 and 1, so position, angles and scale can express this matrix without loss. A sheared matrix
  // could not come back from them.
  Matrix m = HPBToMatrix(Vector(1.0, 0.2, -0.3)) * MatrixScale(Vector(1, 2, 1));
  m.off = Vector(7, 8, 9);
  op->SetMl(m);
  EXPECT_EQ(op->GetMl(), placed(op));
  // SetMl goes through angles and scale, so the axes come back with rounding; they are compared
  // within 1e-9 instead of for equality.
  for (const auto& [got, want] : {std::pair{op->GetMl().off, m.off}, {op->GetMl().v1, m.v1}, {op->GetMl().v2, m.v2},
                                   {op->GetMl().v3, m.v3}})
    EXPECT_LT((got - want).GetLength(), 1e-9);
  auto* copy = static_cast<BaseObject*>(op->GetClone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetMl(), op->GetMl());
  BaseObject* parent = Null("parent");
  doc->InsertObject(parent, nullptr, nullptr);
  parent->SetRelPos(Vector(100, 0, 0));
  doc->InsertObject(copy, parent, nullptr);
  // The parent stands at the top level, so its local matrix is also its global one and a single
  // product gives the copy's global matrix.
  EXPECT_EQ(copy->GetMg(), parent->GetMl() * copy->GetMl());
  BaseObject::Free(op);
}

TEST_F(Elements, HierarchyInsertRemoveAndDocument) {
  BaseObject* a = Null("a");
  BaseObject* b = Null("b");
  BaseObject* c = Null("c");
  BaseObject* d = Null("d");
  // The second argument is the parent and the third the predecessor; with both null the object
  // goes to the top level.
  doc->InsertObject(a, nullptr, nullptr);
  doc->InsertObject(b, a, nullptr);   // first child of a
  c->InsertUnderLast(a);              // last child
  d->InsertBefore(c);                 // between b and c
  EXPECT_EQ(doc->GetFirstObject(), a);
  EXPECT_EQ(a->GetDown(), b);
  EXPECT_EQ(b->GetNext(), d);
  EXPECT_EQ(d->GetNext(), c);
  EXPECT_EQ(c->GetPred(), d);
  EXPECT_EQ(c->GetUp(), a);
  EXPECT_EQ(a->GetDownLast(), c);
  EXPECT_EQ(c->GetDocument(), doc);
  EXPECT_EQ(doc->SearchObject(String("d")), d);

  // Remove unlinks the node without freeing it: its neighbours close up from b d c to b c, d loses
  // parent and document, and the test has to free it.
  d->Remove();
  EXPECT_EQ(b->GetNext(), c);
  EXPECT_EQ(d->GetDocument(), nullptr);
  EXPECT_EQ(d->GetUp(), nullptr);
  BaseObject::Free(d);

  BaseTag* tag = a->MakeTag(Ttexture);
  // The second argument is the tag to insert after, which gives the order texture, phong.
  BaseTag* phong = a->MakeTag(Tphong, tag);
  EXPECT_EQ(a->GetFirstTag(), tag);
  EXPECT_EQ(tag->GetNext(), phong);
  EXPECT_EQ(phong->GetObject(), a);
  EXPECT_EQ(phong->GetDocument(), doc);
  EXPECT_EQ(a->GetTag(Tphong), phong);
  // The local pointer to the texture tag must not be used after this; the checks go on with phong,
  // which moves up to first.
  a->KillTag(Ttexture);
  EXPECT_EQ(a->GetFirstTag(), phong);

  BaseMaterial* mat = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(mat);
  BaseShader* sh = BaseShader::Alloc(Xbitmap);
  mat->InsertShader(sh);
  EXPECT_EQ(mat->GetFirstShader(), sh);
  EXPECT_EQ(sh->GetMain(), mat);
  // The shader was never put into the document itself; it finds the document through the material
  // that holds it.
  EXPECT_EQ(sh->GetDocument(), doc);
}

// A list knows its last node without a walk (appends to a list of 100,000 objects once took
// minutes): the last follows every insert and removal, of a head's nodes and of children.
TEST_F(Elements, TheLastNodeFollowsEveryInsertAndRemoval) {
  BaseObject* a = Null("a");
  BaseObject* b = Null("b");
  BaseObject* c = Null("c");
  GeListHead head(nullptr, nullptr, HDIRTYFLAGS_OBJECT);
  EXPECT_EQ(head.GetLast(), nullptr);
  head.InsertLast(a);
  EXPECT_EQ(head.GetLast(), a);
  head.InsertFirst(b);  // b a
  EXPECT_EQ(head.GetLast(), a);
  c->InsertAfter(a);    // b a c
  EXPECT_EQ(head.GetLast(), c);
  // The node is already in this list and is moved without a Remove first: b a c becomes a b c, and
  // the last node stays c.
  a->InsertBefore(b);   // a b c
  EXPECT_EQ(head.GetLast(), c);
  c->Remove();          // a b
  EXPECT_EQ(head.GetLast(), b);
  EXPECT_EQ(b->GetNext(), nullptr);
  // Children of one node: the parent's last child.
  c->InsertUnderLast(b);
  BaseObject* d = Null("d");
  d->InsertUnderLast(b);  // c d under b
  EXPECT_EQ(b->GetDownLast(), d);
  EXPECT_EQ(c->GetNext(), d);
  d->Remove();
  EXPECT_EQ(b->GetDownLast(), c);
  d->InsertUnder(b);      // d c under b
  EXPECT_EQ(b->GetDownLast(), c);
  // This move touches two lists at once. c was the last child of b, so b's last child falls back
  // to d, while at the top c lands before b and the head's last node stays b.
  c->InsertAfter(a);      // a c b at the top; d under b
  EXPECT_EQ(b->GetDownLast(), d);
  EXPECT_EQ(head.GetLast(), b);
  // b leaves with its child d still below it, so the last node at the top becomes its former
  // predecessor c.
  b->Remove();            // a c
  EXPECT_EQ(head.GetLast(), c);
  // Takes d along, which is still a child of b; a and c remain in the head for FlushAll.
  BaseObject::Free(b);
  head.FlushAll();
  EXPECT_EQ(head.GetLast(), nullptr);
  EXPECT_EQ(head.GetFirst(), nullptr);
}

// Counters are compared for change only, never for how far they moved, so a setter may count more
// than once without breaking the test.
TEST_F(Elements, DirtyCountersPerClassAndHierarchical) {
  BaseObject* parent = Null("p");
  BaseObject* child = Null("c");
  doc->InsertObject(parent, nullptr, nullptr);
  child->InsertUnder(parent);
  const UInt32 data = child->GetDirty(DIRTYFLAGS_DATA);
  const UInt32 matrix = child->GetDirty(DIRTYFLAGS_MATRIX);
  const UInt32 parentH = parent->GetHDirty(HDIRTYFLAGS_ALL);
  const UInt32 docObjects = doc->GetHDirty(HDIRTYFLAGS_OBJECT_MATRIX);
  const UInt32 docAll = doc->GetDirty(DIRTYFLAGS_ALL);

  child->SetRelPos(Vector(1, 2, 3));
  // A move counts as a matrix change and leaves the data counter alone. The same move must still
  // show in the parent's hierarchical counter and in both of the document's, since callers watch
  // those instead of visiting each object.
  EXPECT_EQ(child->GetDirty(DIRTYFLAGS_DATA), data);
  EXPECT_NE(child->GetDirty(DIRTYFLAGS_MATRIX), matrix);
  EXPECT_NE(parent->GetHDirty(HDIRTYFLAGS_ALL), parentH);
  EXPECT_NE(doc->GetHDirty(HDIRTYFLAGS_OBJECT_MATRIX), docObjects);
  EXPECT_NE(doc->GetDirty(DIRTYFLAGS_ALL), docAll);

  child->SetParameter(DescID(1234), GeData(5));
  EXPECT_NE(child->GetDirty(DIRTYFLAGS_DATA), data);

  // Taken right before the removal, so the insert and the edits above cannot account for the
  // change.
  const UInt32 children = parent->GetDirty(DIRTYFLAGS_CHILDREN);
  child->Remove();
  EXPECT_NE(parent->GetDirty(DIRTYFLAGS_CHILDREN), children);
  BaseObject::Free(child);

  const UInt32 rs = doc->GetHDirty(HDIRTYFLAGS_RENDERSETTINGS);
  // The edit is made on the render data, yet it is the document's counter that must move.
  doc->GetActiveRenderData()->SetParameter(DescID(RDATA_XRES), GeData(1920.0));
  EXPECT_NE(doc->GetHDirty(HDIRTYFLAGS_RENDERSETTINGS), rs);
}

TEST_F(Elements, ParametersThroughContainerAndBuiltins) {
  BaseObject* op = BaseObject::Alloc(Ocube);
  GeData d;
  ASSERT_TRUE(op->GetParameter(DescID(PRIM_CUBE_LEN), d));
  EXPECT_EQ(d.GetVector(), Vector(200, 200, 200));
  // A second level in the id addresses one component: Y becomes 50 while X and Z keep the default,
  // so (200, 200, 200) turns into (200, 50, 200).
  ASSERT_TRUE(op->SetParameter(DescID(DescLevel(PRIM_CUBE_LEN), DescLevel(VECTOR_Y)), GeData(50.0)));
  EXPECT_EQ(op->GetDataInstance()->GetVector(PRIM_CUBE_LEN), Vector(200, 50, 200));
  ASSERT_TRUE(op->GetParameter(DescID(DescLevel(PRIM_CUBE_LEN), DescLevel(VECTOR_Y)), d));
  EXPECT_DOUBLE_EQ(d.GetFloat(), 50.0);
  // Name and render visibility have accessors of their own; setting them as parameters must reach
  // the same state that GetName and GetRenderMode read.
  op->SetParameter(DescID(ID_BASELIST_NAME), GeData(String("Box")));
  EXPECT_EQ(op->GetName(), String("Box"));
  op->SetParameter(DescID(ID_BASEOBJECT_VISIBILITY_RENDER), GeData(Int32(MODE_OFF)));
  EXPECT_EQ(op->GetRenderMode(), MODE_OFF);
  ASSERT_TRUE(op->GetParameter(DescID(ID_BASEOBJECT_GENERATOR_FLAG), d));
  EXPECT_TRUE(d.GetBool());
  // An id that nothing has set and that is not built in is reported as a failure, not as an empty
  // value.
  EXPECT_FALSE(op->GetParameter(DescID(777777), d));
  BaseObject::Free(op);
}

TEST_F(Elements, LinksDieWithTheirTargetAndResolvePerDocument) {
  BaseMaterial* mat = BaseMaterial::Alloc(Mmaterial);
  BaseObject* op = Null("o");
  doc->InsertObject(op, nullptr, nullptr);
  auto* tag = static_cast<TextureTag*>(op->MakeTag(Ttexture));
  tag->SetMaterial(mat);
  EXPECT_EQ(tag->GetMaterial(), nullptr);  // not in the tag's document yet
  // Passing true skips the test for the tag's document, which shows that the link itself is set
  // and that the plain call above merely filtered it out.
  EXPECT_EQ(tag->GetMaterial(true), mat);
  doc->InsertMaterial(mat);
  EXPECT_EQ(tag->GetMaterial(), mat);
  EXPECT_EQ(tag->GetDataInstance()->GetLink(TEXTURETAG_MATERIAL, doc, Obase), nullptr);  // wrong type
  mat->Remove();
  BaseMaterial::Free(mat);
  // Even the lookup that ignores documents finds nothing, so the link has died with its target and
  // no stale pointer is left behind.
  EXPECT_EQ(tag->GetMaterial(true), nullptr);
}

TEST_F(Elements, CloneRemapsLinksInsideTheClonedGroup) {
  BaseObject* root = Null("root");
  BaseObject* child = Null("child");
  BaseObject* outside = Null("outside");
  doc->InsertObject(root, nullptr, nullptr);
  doc->InsertObject(outside, nullptr, root);
  child->InsertUnder(root);
  root->GetDataInstance()->SetLink(1, child);
  root->GetDataInstance()->SetLink(2, outside);
  // A link inside a sub-container checks that the remapping also descends into nested containers.
  BaseContainer nested;
  nested.SetLink(3, child);
  root->GetDataInstance()->SetContainer(4, nested);
  root->MakeTag(Tphong);

  auto* copy = static_cast<BaseObject*>(root->GetClone(COPYFLAGS_NONE, nullptr));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->GetDown(), nullptr);
  EXPECT_EQ(copy->GetDown()->GetName(), String("child"));
  // The link to child now leads to the cloned child; had it kept the original, edits through the
  // copy would reach into the source tree.
  EXPECT_EQ(copy->GetDataInstance()->GetLink(1, nullptr), copy->GetDown());
  EXPECT_EQ(copy->GetDataInstance()->GetLink(2, nullptr), outside);  // outside the group: unchanged
  EXPECT_EQ(copy->GetDataInstance()->GetContainerInstance(4)->GetLink(3, nullptr), copy->GetDown());
  EXPECT_NE(copy->GetTag(Tphong), nullptr);
  EXPECT_EQ(copy->GetDocument(), nullptr);

  auto* flat = static_cast<BaseObject*>(root->GetClone(COPYFLAGS_NO_HIERARCHY, nullptr));
  EXPECT_EQ(flat->GetDown(), nullptr);
  // Without the hierarchy the child is not part of the cloned group, so there is nothing to remap
  // to and the link keeps the original child.
  EXPECT_EQ(flat->GetDataInstance()->GetLink(1, nullptr), child);
  BaseObject::Free(copy);
  BaseObject::Free(flat);
}

TEST_F(Elements, DocumentCloneKeepsMaterialLinksAndActiveRenderData) {
  BaseObject* op = Null("o");
  doc->InsertObject(op, nullptr, nullptr);
  BaseMaterial* mat = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(mat);
  static_cast<TextureTag*>(op->MakeTag(Ttexture))->SetMaterial(mat);
  RenderData* second = RenderData::Alloc();
  // A new document already has one render data, so this one is second. Making it active tells a
  // cloned active setting apart from a fallback to the first.
  doc->InsertRenderDataLast(second);
  doc->SetActiveRenderData(second);
  doc->SetFps(25);
  doc->SetDocumentPath(Filename("/tmp/docs"));

  auto* copy = static_cast<BaseDocument*>(doc->GetClone(COPYFLAGS_DOCUMENT, nullptr));
  ASSERT_NE(copy, nullptr);
  auto* tag = static_cast<TextureTag*>(copy->GetFirstObject()->GetTag(Ttexture));
  // GetMaterial without an argument finds materials of the tag's own document only, so this holds
  // only if the link was remapped to the cloned material.
  EXPECT_EQ(tag->GetMaterial(), copy->GetFirstMaterial());
  EXPECT_NE(copy->GetFirstMaterial(), mat);
  EXPECT_EQ(copy->GetActiveRenderData(), copy->GetFirstRenderData()->GetNext());
  EXPECT_EQ(copy->GetFps(), 25);
  EXPECT_EQ(copy->GetDocumentPath().GetString(), String("/tmp/docs"));
  BaseDocument::Free(copy);
}

TEST_F(Elements, DocumentListsSelectionTimeAndUndo) {
  EXPECT_NE(doc->GetActiveRenderData(), nullptr);
  BaseVideoPost* none = doc->GetActiveRenderData()->GetFirstVideoPost();
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(doc->GetFps(), 30);
  doc->SetTime(BaseTime(10, 30));
  EXPECT_EQ(doc->GetTime().GetFrame(doc->GetFps()), 10);
  // Two calls must give the same pointer: the settings live in the document and are not built anew
  // for each caller.
  EXPECT_EQ(doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT), doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT));

  BaseObject* a = Null("a");
  BaseObject* b = Null("b");
  doc->InsertObject(a, nullptr, nullptr);
  doc->InsertObject(b, nullptr, a);
  doc->SetActiveObject(a);
  doc->SetActiveObject(b, SELECTION_ADD);
  AtomArray sel;
  doc->GetActiveObjects(sel, GETACTIVEOBJECTFLAGS_NONE);
  EXPECT_EQ(sel.GetCount(), 2);
  // Without a mode the call replaces the selection, so a, added before, drops out and b is the
  // single active object.
  doc->SetActiveObject(b);
  EXPECT_EQ(doc->GetActiveObject(), b);

  EXPECT_FALSE(doc->AddUndo(UNDOTYPE_CHANGE, a));  // outside a step
  doc->StartUndo();
  doc->AddUndo(UNDOTYPE_NEWOBJ, a);
  doc->AddUndo(UNDOTYPE_CHANGE, b);
  doc->EndUndo();
  // Both entries between StartUndo and EndUndo form one step, in the order they were added; the
  // refused call before it left no step.
  ASSERT_EQ(doc->GetUndoSteps().size(), 1u);
  EXPECT_EQ(doc->GetUndoSteps()[0].entries[0].type, UNDOTYPE_NEWOBJ);
  EXPECT_EQ(doc->GetUndoSteps()[0].entries[1].element, b);

  // Removing the active render data falls back to the first one.
  RenderData* rd = RenderData::Alloc();
  doc->InsertRenderDataLast(rd);
  doc->SetActiveRenderData(rd);
  rd->Remove();
  RenderData::Free(rd);
  EXPECT_EQ(doc->GetActiveRenderData(), doc->GetFirstRenderData());
}

// The selection holds every kind of element the user picked: objects at any depth (a child of an
// unselected parent too), then tags, then materials; an element not picked is never in it.
TEST_F(Elements, TheSelectionListsObjectsTagsAndMaterialsThatArePicked) {
  BaseObject* parent = Null("parent");
  BaseObject* child = Null("child");
  BaseObject* other = Null("other");
  doc->InsertObject(parent, nullptr, nullptr);
  doc->InsertObject(child, parent, nullptr);
  doc->InsertObject(other, nullptr, parent);
  BaseTag* tag = other->MakeTag(Ttexture);
  other->MakeTag(Tphong, tag);
  BaseMaterial* picked = BaseMaterial::Alloc(Mmaterial);
  BaseMaterial* left = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(left);
  doc->InsertMaterial(picked);
  AtomArray sel;
  doc->GetSelection(sel);
  EXPECT_EQ(sel.GetCount(), 0);

  // Picked in the order material, tag, object and listed the other way round: the result is
  // grouped by kind, not by the time of picking. Picking one kind also leaves the picks of the
  // others in place.
  doc->SetActiveMaterial(picked);
  doc->SetActiveTag(tag);
  doc->SetActiveObject(child);
  doc->GetSelection(sel);
  ASSERT_EQ(sel.GetCount(), 3);
  EXPECT_EQ(sel.GetIndex(0), child);
  EXPECT_EQ(sel.GetIndex(1), tag);
  EXPECT_EQ(sel.GetIndex(2), picked);

  doc->SetActiveObject(parent, SELECTION_ADD);
  doc->SetActiveObject(child, SELECTION_SUB);
  doc->SetActiveTag(tag, SELECTION_SUB);
  // The array still holds the three elements from before; a count of 2 afterwards shows that
  // GetSelection refills it instead of appending.
  doc->GetSelection(sel);
  ASSERT_EQ(sel.GetCount(), 2);
  EXPECT_EQ(sel.GetIndex(0), parent);
  EXPECT_EQ(sel.GetIndex(1), picked);
}

TEST_F(Elements, ApplicationKeepsAnActiveDocument) {
  // The application has an active document without the test making one; the fixture's own document
  // was never inserted there.
  BaseDocument* active = GetActiveDocument();
  ASSERT_NE(active, nullptr);
  BaseDocument* other = BaseDocument::Alloc();
  InsertBaseDocument(other);
  SetActiveDocument(other);
  EXPECT_EQ(GetActiveDocument(), other);
  // Killing the active document hands the role back to the earlier one; other is not to be used or
  // freed after this.
  KillDocument(other);
  EXPECT_EQ(GetActiveDocument(), active);
}

TEST_F(Elements, ElementWriteReadThroughHyperFile) {
  BaseObject* op = BaseObject::Alloc(Ocube);
  op->SetName(String("Box"));
  op->GetDataInstance()->SetInt32(PRIM_CUBE_SUBX, 4);
  HyperFile hf;
  ASSERT_TRUE(op->Write(&hf));
  BaseObject* back = BaseObject::Alloc(Ocube);
  // Writing leaves the position at the end of the data, so the file has to be rewound before it is
  // read.
  hf.Rewind();
  ASSERT_TRUE(back->Read(&hf, 0));
  EXPECT_EQ(back->GetName(), String("Box"));
  EXPECT_EQ(back->GetDataInstance()->GetInt32(PRIM_CUBE_SUBX), 4);
  BaseObject* light = BaseObject::Alloc(Olight);
  // Rewound again so that the cube's data is there to be read and the refusal comes from the type,
  // not from reaching the end.
  hf.Rewind();
  EXPECT_FALSE(light->Read(&hf, 0));  // written by another type
  BaseObject::Free(op);
  BaseObject::Free(back);
  BaseObject::Free(light);
}

}  // namespace

}  // namespace elements_test
