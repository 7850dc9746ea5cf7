// Elements recorded for deletion and then unlinked belong to the undo step, which frees
// them with the document; elements linked again, or freed by their owner, are left alone.
// New elements an undo took out belong to the undone step, which frees them once it is
// forgotten (a new step) or with the document.
#include <gtest/gtest.h>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_memory.h"
#include "c4d_nodedata.h"
#include "c4d_registry.h"

namespace undo_ownership_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

constexpr Int32 kCountedObject = 1999880;
int freedObjects = 0;

struct CountedObject : ObjectData {
  static NodeData* Alloc() { return NewObjClear<CountedObject>(); }
  void Free(GeListNode*) override { ++freedObjects; }
};

BaseObject* AddCounted(BaseDocument* doc) {
  if (!FindPlugin(kCountedObject))
    RegisterObjectPlugin(kCountedObject, String("Counted"), 0, &CountedObject::Alloc, String(), nullptr, 0);
  BaseObject* object = BaseObject::Alloc(kCountedObject);
  doc->InsertObject(object, nullptr, nullptr);
  return object;
}

}  // namespace

TEST(UndoOwnershipTest, DeletedElementsAreFreedOnceWithTheDocument) {
  freedObjects = 0;
  BaseDocument* doc = BaseDocument::Alloc();
  BaseObject* removed = AddCounted(doc);
  BaseObject* reinserted = AddCounted(doc);
  BaseObject* freedByOwner = AddCounted(doc);
  AddCounted(doc);  // stays in the document

  doc->StartUndo();
  for (BaseObject* object : {removed, reinserted, freedByOwner}) {
    EXPECT_TRUE(doc->AddUndo(UNDOTYPE_DELETEOBJ, object));
    object->Remove();
  }
  EXPECT_TRUE(doc->AddUndo(UNDOTYPE_DELETEOBJ, removed));  // recorded twice, freed once
  doc->EndUndo();
  doc->InsertObject(reinserted, nullptr, nullptr);
  BaseObject::Free(freedByOwner);
  EXPECT_EQ(freedObjects, 1);

  BaseDocument::Free(doc);
  EXPECT_EQ(freedObjects, 4);
}

TEST(UndoOwnershipTest, UndoneNewElementsAreFreedWhenTheirStepIsForgotten) {
  freedObjects = 0;
  BaseDocument* doc = BaseDocument::Alloc();
  const auto addInAStep = [doc] {
    doc->StartUndo();
    BaseObject* object = AddCounted(doc);
    doc->AddUndo(UNDOTYPE_NEWOBJ, object);
    doc->EndUndo();
    return object;
  };
  addInAStep();
  ASSERT_TRUE(doc->DoUndo());
  EXPECT_EQ(freedObjects, 0) << "the undone step may still be redone";
  addInAStep();  // a new step: the undone one is forgotten
  EXPECT_EQ(freedObjects, 1);

  ASSERT_TRUE(doc->DoUndo());
  ASSERT_TRUE(doc->DoRedo());  // back in the document, which frees it
  BaseObject* undone = addInAStep();
  ASSERT_TRUE(doc->DoUndo());
  EXPECT_EQ(undone->GetDocument(), nullptr);
  BaseDocument::Free(doc);
  EXPECT_EQ(freedObjects, 3);
}

}  // namespace undo_ownership_test
