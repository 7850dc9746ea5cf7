/*
 * Gives a document its views and its takes. The main view, the take data and a view's editor
 * camera are made on first request inside const getters and then kept, so asking for one can
 * change the object. Further views sit in a separate list, numbered after the main one.
 */
#include "c4d_basedraw.h"

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_hosttypes.h"
#include "c4d_takes.h"

BaseDraw::~BaseDraw() { BaseObject::Free(_editorCamera); }

BaseObject* BaseDraw::GetSceneCamera(const BaseDocument* doc) const {
  // Asking for Obase is what makes the downcast below valid.
  BaseList2D* camera = _sceneCamera.GetLink(doc, Obase);
  return static_cast<BaseObject*>(camera);
}

void BaseDraw::SetSceneCamera(BaseObject* camera) { _sceneCamera.SetLink(camera); }

BaseObject* BaseDraw::GetEditorCamera() const {
  // The view keeps ownership and frees this camera in its destructor, so callers must not free it.
  if (!_editorCamera) _editorCamera = BaseObject::Alloc(Ocamera);
  return _editorCamera;
}

Bool BaseDraw::IsViewOpen(const BaseDocument* doc) const { return doc && _open; }

BaseDraw* BaseDocument::GetActiveBaseDraw() const {
  if (!_view) _view = std::make_shared<BaseDraw>();
  return _view.get();
}

BaseDraw* BaseDocument::GetRenderBaseDraw() const { return GetActiveBaseDraw(); }

BaseDraw* BaseDocument::GetBaseDraw(Int32 index) const {
  if (index == 0) return GetActiveBaseDraw();
  // Index 0 is the main view, so the extra views start at 1 and an index equal to the size is
  // still valid. With two extra views, 2 gives the last and 3 gives null.
  if (index < 0 || index > static_cast<Int32>(_extraViews.size())) return nullptr;
  return _extraViews[static_cast<size_t>(index) - 1].get();
}

Int32 BaseDocument::GetBaseDrawCount() const { return 1 + static_cast<Int32>(_extraViews.size()); }

struct DocumentViewAccess {
  static void SetViewCount(BaseDocument* doc, Int32 count) {
    // The main view counts too: 4 leaves three extra views, while 1, 0 or a negative count leaves
    // none.
    const size_t extra = count > 1 ? static_cast<size_t>(count) - 1 : 0;
    doc->_extraViews.resize(extra);
    // Growing the list adds null entries, which are filled here; views that were already there
    // stay.
    for (auto& view : doc->_extraViews)
      if (!view) view = std::make_shared<BaseDraw>();
  }
};

namespace hosttest {
void SetViewCount(BaseDocument* doc, Int32 count) {
  if (doc) DocumentViewAccess::SetViewCount(doc, count);
}
}  // namespace hosttest

TakeData* BaseDocument::GetTakeData() const {
  if (!_takes) _takes = std::make_shared<TakeData>();
  return _takes.get();
}

BaseTake* BaseTake::Alloc() { return new BaseTake(Otake); }

void BaseTake::Free(BaseTake*& take) {
  if (!take) return;
  // Unlinking comes before the delete so that no neighbour or parent still points to the take.
  take->Remove();
  delete take;
  take = nullptr;
}

C4DAtom* BaseTake::MakeEmptyCopy() const { return new BaseTake(_type); }

TakeData::TakeData() : _main(BaseTake::Alloc()) { _main->SetName(String("Main")); }

TakeData::~TakeData() { BaseTake::Free(_main); }

Bool TakeData::SetCurrentTake(BaseTake* take) {
  if (!take) return false;
  // Climbing to the root shows whether the take belongs to this tree; the main take is its own
  // root and passes.
  const GeListNode* top = take;
  while (top->GetUp()) top = top->GetUp();
  if (top != _main) return false;
  _current = take;
  return true;
}

BaseTake* TakeData::AddTake(const String& name, BaseTake* parent) {
  BaseTake* take = BaseTake::Alloc();
  take->SetName(name);
  take->InsertUnderLast(parent ? parent : _main);
  return take;
}
