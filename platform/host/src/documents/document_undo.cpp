// The document's undo history: the steps recorded between StartUndo and EndUndo, taken back by
// DoUndo and made again by DoRedo. Each entry keeps what it needs for both: a changed element's
// values (a copy of the element alone, swapped with the element's own on each undo or redo),
// a new or deleted element's place in its list.
#include <set>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "elements/element_internal.h"
#include "document_internal.h"

namespace {

// The element's own values: its container, name, placement, points and the like (and a
// material's node graphs, kept beside them). What hangs below it (children, tags, shaders, video
// posts) has entries of its own.
constexpr Int32 kValuesCopyFlags =
    COPYFLAGS_NO_HIERARCHY | COPYFLAGS_NO_BRANCHES | COPYFLAGS_NO_BITS | host_elements::kCopyOwnValuesOnly;

struct ListPlace {
  std::shared_ptr<BaseList2D*> pred, parent, headOwner;  // anchors: null once the element is freed
  GeListHead* head = nullptr;                             // lives as long as its owner
};

bool InNoList(const GeListNode* node) {
  return !node->GetUp() && !node->GetPred() && !node->GetNext() && !node->GetListHead();
}

BaseList2D* Alive(const std::shared_ptr<BaseList2D*>& anchor) { return anchor ? *anchor : nullptr; }

std::shared_ptr<BaseList2D*> AnchorOf(GeListNode* node) {
  auto* element = dynamic_cast<BaseList2D*>(node);
  return element ? element->GetAnchor() : nullptr;
}

}  // namespace

struct UndoRecord {
  std::shared_ptr<BaseList2D*> element;
  BaseList2D* values = nullptr;  // change kinds: owned, in no list
  Int32 bits = 0;                // selection and bit kinds
  ListPlace place;               // new and deleted kinds: where it stood when it left its list
  bool takenOut = false;         // an undo or redo took the element out of its list

  ~UndoRecord() { BaseList2D::Free(values); }
};

namespace {

bool IsListKind(UNDOTYPE type) { return type == UNDOTYPE_NEWOBJ || type == UNDOTYPE_DELETEOBJ; }
bool IsBitsKind(UNDOTYPE type) {
  return type == UNDOTYPE_BITS || type == UNDOTYPE_ACTIVATE || type == UNDOTYPE_DEACTIVATE;
}

ListPlace PlaceOf(BaseList2D* element) {
  ListPlace place;
  place.pred = AnchorOf(element->GetPred());
  place.parent = AnchorOf(element->GetUp());
  if (GeListHead* head = element->GetListHead(); head && !element->GetUp()) {
    place.head = head;
    place.headOwner = head->GetOwner() ? head->GetOwner()->GetAnchor() : nullptr;
  }
  return place;
}

// Back where it stood: after its predecessor, else first under its parent, else first in its
// list. False when all of them are gone.
bool PutBack(BaseList2D* element, UndoRecord& record) {
  const ListPlace& place = record.place;
  if (BaseList2D* pred = Alive(place.pred); pred && !InNoList(pred)) {
    element->InsertAfter(pred);
  } else if (BaseList2D* parent = Alive(place.parent)) {
    element->InsertUnder(parent);
  } else if (place.head && Alive(place.headOwner)) {
    place.head->InsertFirst(element);
  } else {
    return false;
  }
  host_elements::ForgetDeletedByUndo(element);
  record.takenOut = false;
  return true;
}

void TakeOut(BaseList2D* element, UndoRecord& record) {
  record.place = PlaceOf(element);
  element->Remove();
  host_elements::MarkDeletedByUndo(element);
  record.takenOut = true;
}

// A material's node graphs are its values too (a node edit changes them alone): the values'
// copy keeps copies of them, which an undo or redo puts back into the material's own graphs.
void KeepNodeGraphs(const BaseList2D& element, BaseList2D& values) {
  if (element.IsInstanceOf(Mbase))
    ElementFactory::CopyNodeSpaces(static_cast<const BaseMaterial&>(element), static_cast<BaseMaterial&>(values));
}

// Takes the entry back (undo) or makes it again (redo). An element freed since is left alone.
void Apply(const UndoEntry& entry, bool undo) {
  UndoRecord* record = entry.record.get();
  BaseList2D* element = record ? Alive(record->element) : nullptr;
  if (!element) return;
  if (IsListKind(entry.type)) {
    const bool belongsInList = (entry.type == UNDOTYPE_DELETEOBJ) == undo;
    if (belongsInList && InNoList(element))
      PutBack(element, *record);
    else if (!belongsInList && !InNoList(element))
      TakeOut(element, *record);
    return;
  }
  if (IsBitsKind(entry.type)) {
    const Int32 bits = element->GetAllBits();
    element->SetAllBits(record->bits);
    record->bits = bits;
    element->SetDirty(DIRTYFLAGS_SELECT);
    return;
  }
  if (!record->values) return;
  auto* current = static_cast<BaseList2D*>(element->GetClone(kValuesCopyFlags, nullptr));
  if (current) KeepNodeGraphs(*element, *current);
  if (!current || !record->values->CopyTo(element, kValuesCopyFlags, nullptr)) {
    BaseList2D::Free(current);
    return;
  }
  if (element->IsInstanceOf(Mbase))
    ElementFactory::RestoreNodeSpaces(*static_cast<BaseMaterial*>(record->values), *static_cast<BaseMaterial*>(element));
  BaseList2D::Free(record->values);
  record->values = current;
  element->SetDirty(DIRTYFLAGS_DATA | DIRTYFLAGS_MATRIX);
}

std::shared_ptr<UndoRecord> Record(UNDOTYPE type, BaseList2D* element) {
  auto record = std::make_shared<UndoRecord>();
  record->element = element->GetAnchor();
  if (IsListKind(type)) {
    // A deletion is recorded before the element leaves its list; an insertion after it went in,
    // and its place is taken when the undo takes it out.
    if (!InNoList(element)) record->place = PlaceOf(element);
  } else if (IsBitsKind(type)) {
    record->bits = element->GetAllBits();
  } else {
    record->values = static_cast<BaseList2D*>(element->GetClone(kValuesCopyFlags, nullptr));
    if (record->values) KeepNodeGraphs(*element, *record->values);
  }
  return record;
}

// Frees what the steps alone hold: deleted elements in no list, and new ones an undo took out.
void ForgetSteps(std::vector<UndoStep>& steps) {
  std::set<BaseList2D*> freed;
  for (const UndoStep& step : steps) {
    for (const UndoEntry& entry : step.entries) {
      if (!IsListKind(entry.type) || !entry.record) continue;
      BaseList2D* element = Alive(entry.record->element);
      const bool held = entry.type == UNDOTYPE_DELETEOBJ || entry.record->takenOut;
      if (!element || !held || !InNoList(element) || !freed.insert(element).second) continue;
      BaseList2D::Free(element);
    }
  }
  steps.clear();
}

}  // namespace

Bool BaseDocument::StartUndo() {
  if (_undoDepth++ == 0) {
    ForgetSteps(_redoSteps);
    _undoSteps.push_back(UndoStep{});
  }
  return true;
}

Bool BaseDocument::AddUndo(UNDOTYPE type, void* element) {
  // An entry outside StartUndo/EndUndo is refused, as the host would.
  if (_undoDepth == 0 || !element) return false;
  auto* listed = static_cast<BaseList2D*>(element);
  UndoEntry entry{type, element, BaseLink(), Record(type, listed)};
  if (type == UNDOTYPE_DELETEOBJ) {
    entry.deleted.SetLink(listed);
    host_elements::MarkDeletedByUndo(listed);
  }
  _undoSteps.back().entries.push_back(std::move(entry));
  return true;
}

Bool BaseDocument::EndUndo() {
  if (_undoDepth == 0) return false;
  if (--_undoDepth == 0 && _undoSteps.back().entries.empty()) _undoSteps.pop_back();
  return true;
}

Bool BaseDocument::DoUndo() {
  if (_undoDepth != 0 || _undoSteps.empty()) return false;
  UndoStep step = std::move(_undoSteps.back());
  _undoSteps.pop_back();
  for (auto entry = step.entries.rbegin(); entry != step.entries.rend(); ++entry) Apply(*entry, true);
  _redoSteps.push_back(std::move(step));
  host_documents::SendDocumentInfo(this, MSG_DOCUMENTINFO_TYPE_UNDO, nullptr, Filename());
  return true;
}

Bool BaseDocument::DoRedo() {
  if (_undoDepth != 0 || _redoSteps.empty()) return false;
  UndoStep step = std::move(_redoSteps.back());
  _redoSteps.pop_back();
  for (const UndoEntry& entry : step.entries) Apply(entry, false);
  _undoSteps.push_back(std::move(step));
  host_documents::SendDocumentInfo(this, MSG_DOCUMENTINFO_TYPE_REDO, nullptr, Filename());
  return true;
}

void BaseDocument::FreeUndoOwnedElements() {
  // An element recorded as new or deleted and now in no list belongs to the history; one that
  // is in a list belongs to that list, one freed since is gone.
  ForgetSteps(_redoSteps);
  ForgetSteps(_undoSteps);
}
