// The document's undo and redo: a step taken back puts every element it recorded back as it
// was (values, places in their lists), a step made again redoes it, and the scene hooks hear
// which of the two happened. A tag inserted into a document's object is announced to them too.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "c4d_memory.h"
#include "c4d_nodedata.h"
#include "c4d_registry.h"
#include "c4d_scenehook.h"

namespace document_undo_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Frees through BaseDocument::Free, not delete. The tests keep plain pointers to elements they
// have inserted; the document owns those, so they are good only while this pointer holds it.
struct DocumentDeleter {
  void operator()(BaseDocument* doc) const { BaseDocument::Free(doc); }
};
using DocumentPtr = std::unique_ptr<BaseDocument, DocumentDeleter>;

// The pointers own nothing and serve only for comparing identity. They may outlive their document,
// so NewDocument empties the list before the next test reads it.
struct Heard {
  Int32 type;
  BaseDocument* doc;
  BaseList2D* element;
};
std::vector<Heard> g_heard;

// A plug-in's scene hook, recording the kinds a user's undo, redo and tag insert send.
class RecordingHook : public SceneHookData {
 public:
  static constexpr Int32 kId = 1999172;
  static NodeData* Alloc() { return NewObjClear<RecordingHook>(); }
  // The range runs from the tag insert to the redo and would take in material inserts, which are
  // left out by name: the first test inserts a material, yet counts exactly three messages, undo,
  // redo and undo.
  Bool Message(GeListNode*, Int32 type, void* data) override {
    if (type != MSG_DOCUMENTINFO) return true;
    const auto* info = static_cast<const DocumentInfoData*>(data);
    if (info->type >= MSG_DOCUMENTINFO_TYPE_TAG_INSERT && info->type <= MSG_DOCUMENTINFO_TYPE_REDO &&
        info->type != MSG_DOCUMENTINFO_TYPE_MATERIAL_INSERT)
      g_heard.push_back({info->type, info->doc, info->bl});
    return true;
  }
};

// Every test starts here. The hook is registered once and then found again, and the list is
// emptied, so the counts in a test start from zero.
DocumentPtr NewDocument() {
  if (!FindPlugin(RecordingHook::kId, PLUGINTYPE_SCENEHOOK))
    RegisterSceneHookPlugin(RecordingHook::kId, String("Undo recorder"), 0, &RecordingHook::Alloc, 0, 0);
  g_heard.clear();
  return DocumentPtr(BaseDocument::Alloc());
}

// The caller owns the object until it is inserted into a document; one that is never inserted has
// to be freed by hand, as the last test does.
BaseObject* Null(const char* name) {
  BaseObject* object = BaseObject::Alloc(Onull);
  object->SetName(String(name));
  return object;
}

// The names of the objects at the top of the document, or under a parent, in their order.
std::vector<std::string> Names(const GeListNode* first) {
  // Follows the siblings only, not their children. A null start gives an empty list.
  std::vector<std::string> names;
  for (const GeListNode* node = first; node; node = node->GetNext())
    names.push_back(static_cast<const BaseList2D*>(node)->GetName().GetUtf8());
  return names;
}

}  // namespace

TEST(DocumentUndo, UndoPutsChangedValuesBackAndRedoMakesThemAgain) {
  DocumentPtr doc = NewDocument();
  BaseObject* cube = Null("Cube");
  doc->InsertObject(cube, nullptr, nullptr);
  cube->SetRelPos(Vector(1, 2, 3));
  Material* material = Material::Alloc();
  doc->InsertMaterial(material);
  material->GetDataInstance()->SetVector(MATERIAL_COLOR_COLOR, Vector(1, 0, 0));

  doc->StartUndo();
  // The change is recorded before the edit, because the step keeps the state to go back to.
  // Recorded after the edit, it would hold position (60, 0, 0) and the name "Moved", and the undo
  // would change nothing.
  doc->AddUndo(UNDOTYPE_CHANGE, cube);
  doc->AddUndo(UNDOTYPE_CHANGE_SMALL, material);
  cube->SetRelPos(Vector(60, 0, 0));
  cube->SetName(String("Moved"));
  material->GetDataInstance()->SetVector(MATERIAL_COLOR_COLOR, Vector(0, 0, 1));
  doc->EndUndo();
  // Read after the edits, so that a different count later can come only from the undo.
  const UInt32 dirtyBefore = cube->GetDirty(DIRTYFLAGS_DATA);

  ASSERT_TRUE(doc->DoUndo());
  EXPECT_EQ(cube->GetRelPos(), Vector(1, 2, 3));
  EXPECT_EQ(cube->GetName().GetUtf8(), "Cube");
  EXPECT_EQ(material->GetDataInstance()->GetVector(MATERIAL_COLOR_COLOR), Vector(1, 0, 0));
  EXPECT_NE(cube->GetDirty(DIRTYFLAGS_DATA), dirtyBefore) << "the change is seen by those watching the counters";
  EXPECT_EQ(doc->GetFirstObject(), cube) << "the element itself keeps its identity";
  // An undone step moves from one list to the other: with a single step, none is left to undo and
  // one waits for the redo.
  EXPECT_TRUE(doc->GetUndoSteps().empty());
  EXPECT_EQ(doc->GetRedoSteps().size(), 1u);

  ASSERT_TRUE(doc->DoRedo());
  EXPECT_EQ(cube->GetRelPos(), Vector(60, 0, 0));
  EXPECT_EQ(cube->GetName().GetUtf8(), "Moved");
  EXPECT_EQ(material->GetDataInstance()->GetVector(MATERIAL_COLOR_COLOR), Vector(0, 0, 1));
  // The redo has to leave the step ready to be undone again, with the first state (1, 2, 3) still
  // in it.
  ASSERT_TRUE(doc->DoUndo());
  EXPECT_EQ(cube->GetRelPos(), Vector(1, 2, 3)) << "a second undo of the same step";

  ASSERT_EQ(g_heard.size(), 3u);
  EXPECT_EQ(g_heard[0].type, MSG_DOCUMENTINFO_TYPE_UNDO);
  EXPECT_EQ(g_heard[0].doc, doc.get());
  // Undo messages name the document but no single element; this step alone covers two.
  EXPECT_EQ(g_heard[0].element, nullptr);
  EXPECT_EQ(g_heard[1].type, MSG_DOCUMENTINFO_TYPE_REDO);
  EXPECT_EQ(g_heard[2].type, MSG_DOCUMENTINFO_TYPE_UNDO);
}

TEST(DocumentUndo, NewAndDeletedElementsLeaveAndReturnToTheirPlaces) {
  DocumentPtr doc = NewDocument();
  BaseObject* parent = Null("Parent");
  doc->InsertObject(parent, nullptr, nullptr);
  BaseObject* first = Null("First");
  BaseObject* middle = Null("Middle");
  BaseObject* last = Null("Last");
  // Each insert under the parent takes the first place, so Last, Middle, First in this order gives
  // the children First, Middle, Last.
  doc->InsertObject(last, parent, nullptr);
  doc->InsertObject(middle, parent, nullptr);
  doc->InsertObject(first, parent, nullptr);
  BaseLink link;
  link.SetLink(middle);

  // One step deletes the middle child and adds two objects at the top.
  doc->StartUndo();
  // A deletion is recorded while the element still stands in its place, since the undo needs its
  // parent and neighbours to put it back between First and Last. New objects are the other way
  // round: inserted first, then recorded.
  doc->AddUndo(UNDOTYPE_DELETEOBJ, middle);
  middle->Remove();
  BaseObject* a = Null("A");
  BaseObject* b = Null("B");
  doc->InsertObject(a, nullptr, nullptr);
  doc->AddUndo(UNDOTYPE_NEWOBJ, a);
  // With a as the predecessor, B lands right after A, which gives A, B, Parent at the top.
  doc->InsertObject(b, nullptr, a);
  doc->AddUndo(UNDOTYPE_NEWOBJ, b);
  doc->EndUndo();
  EXPECT_EQ(Names(doc->GetFirstObject()), (std::vector<std::string>{"A", "B", "Parent"}));
  // The link does not resolve while its element is out of the document, although the element still
  // exists: the undo below brings back the same pointer.
  EXPECT_EQ(link.ForceGetLink(), nullptr);

  ASSERT_TRUE(doc->DoUndo());
  EXPECT_EQ(Names(doc->GetFirstObject()), std::vector<std::string>{"Parent"});
  EXPECT_EQ(Names(parent->GetDown()), (std::vector<std::string>{"First", "Middle", "Last"}));
  EXPECT_EQ(link.ForceGetLink(), middle) << "links reach a deleted element that is back";
  BaseLink toA;
  // Set while a is undone, the link finds nothing at first; once the redo has put a back, the same
  // link reaches it without being set again.
  toA.SetLink(a);
  EXPECT_EQ(toA.ForceGetLink(), nullptr) << "an undone new element is gone for links";

  ASSERT_TRUE(doc->DoRedo());
  EXPECT_EQ(Names(doc->GetFirstObject()), (std::vector<std::string>{"A", "B", "Parent"}));
  EXPECT_EQ(Names(parent->GetDown()), (std::vector<std::string>{"First", "Last"}));
  EXPECT_EQ(toA.ForceGetLink(), a);
  EXPECT_EQ(link.ForceGetLink(), nullptr);
}

TEST(DocumentUndo, NothingToTakeBackOrMakeAgainIsRefused) {
  DocumentPtr doc = NewDocument();
  EXPECT_FALSE(doc->DoUndo());
  EXPECT_FALSE(doc->DoRedo());
  BaseObject* cube = Null("Cube");
  doc->InsertObject(cube, nullptr, nullptr);
  doc->StartUndo();
  doc->AddUndo(UNDOTYPE_CHANGE, cube);
  cube->SetName(String("Renamed"));
  // The step is still open between StartUndo and EndUndo. The refusal does not lose it: once
  // closed, it is undone as usual.
  EXPECT_FALSE(doc->DoUndo()) << "a step still being recorded";
  doc->EndUndo();
  ASSERT_TRUE(doc->DoUndo());
  EXPECT_FALSE(doc->DoUndo());

  // A new step forgets what was undone.
  doc->StartUndo();
  // This step records cube but changes nothing, and even so it empties the redo list, so the name
  // stays "Cube".
  doc->AddUndo(UNDOTYPE_CHANGE, cube);
  doc->EndUndo();
  EXPECT_FALSE(doc->DoRedo());
  EXPECT_EQ(cube->GetName().GetUtf8(), "Cube");
  // Five calls in this test are refused and one undo goes through, which leaves one message.
  EXPECT_EQ(g_heard.size(), 1u) << "a refused undo or redo sends nothing";
}

TEST(DocumentUndo, ATagInsertedIntoADocumentsObjectIsAnnounced) {
  DocumentPtr doc = NewDocument();
  BaseObject* cube = Null("Cube");
  doc->InsertObject(cube, nullptr, nullptr);
  // The object is already in the document, so making the tag is announced at once, with the tag as
  // the element.
  BaseTag* tag = cube->MakeTag(Ttexture);
  ASSERT_EQ(g_heard.size(), 1u);
  EXPECT_EQ(g_heard[0].type, MSG_DOCUMENTINFO_TYPE_TAG_INSERT);
  EXPECT_EQ(g_heard[0].doc, doc.get());
  EXPECT_EQ(g_heard[0].element, tag);

  BaseObject* loose = Null("Loose");
  loose->MakeTag(Ttexture);
  EXPECT_EQ(g_heard.size(), 1u) << "an object in no document has no scene hooks to tell";
  // No document owns this object, so the test frees it itself.
  BaseObject::Free(loose);
}

}  // namespace document_undo_test
