#include "c4d_basedraw.h"

#include "c4d_basedocument.h"
#include "c4d_bitmap.h"
#include "c4d_baseobject.h"
#include "c4d_hosttypes.h"
#include "c4d_takes.h"

BaseDraw::~BaseDraw() { BaseObject::Free(_editorCamera); }

BaseObject* BaseDraw::GetSceneCamera(const BaseDocument* doc) const {
  BaseList2D* camera = _sceneCamera.GetLink(doc, Obase);
  return static_cast<BaseObject*>(camera);
}

void BaseDraw::SetSceneCamera(BaseObject* camera) { _sceneCamera.SetLink(camera); }

BaseObject* BaseDraw::GetEditorCamera() const {
  if (!_editorCamera) _editorCamera = BaseObject::Alloc(Ocamera);
  return _editorCamera;
}

Bool BaseDraw::IsViewOpen(const BaseDocument* doc) const { return doc && _open; }

void BaseDraw::GetFrame(Int32* left, Int32* top, Int32* right, Int32* bottom) const {
  if (left) *left = _frame[0];
  if (top) *top = _frame[1];
  if (right) *right = _frame[2];
  if (bottom) *bottom = _frame[3];
}

void BaseDraw::SetFrame(Int32 left, Int32 top, Int32 right, Int32 bottom) {
  _frame[0] = left;
  _frame[1] = top;
  _frame[2] = right;
  _frame[3] = bottom;
}

void BaseDraw::SetMatrix_Screen() {
  ViewDrawCall call;
  call.kind = "screen";
  _drawCalls.push_back(call);
}

void BaseDraw::SetPen(const Vector& colour) { _pen = colour; }

void BaseDraw::DrawLine2D(const Vector& a, const Vector& b) {
  ViewDrawCall call;
  call.kind = "line2d";
  call.a = a;
  call.b = b;
  call.pen = _pen;
  _drawCalls.push_back(call);
}

void BaseDraw::DrawTexture(const BaseBitmap* bitmap, const Vector* corners, Int32 alphaMode, Int32 flags) {
  ViewDrawCall call;
  call.kind = "texture";
  if (corners) {
    call.a = corners[0];
    call.b = corners[1];
    call.c = corners[2];
    call.d = corners[3];
  }
  call.alphaMode = alphaMode;
  call.flags = flags;
  if (bitmap) {
    call.width = bitmap->GetBw();
    call.height = bitmap->GetBh();
  }
  _drawCalls.push_back(call);
}

namespace {
BaseObject* g_scriptedPick = nullptr;
std::vector<Int32> g_pickQueries;
}  // namespace

BaseObject* PickObjectInView(BaseDraw*, BaseDocument*, Int32 x, Int32 y, Int32 radius) {
  g_pickQueries.insert(g_pickQueries.end(), {x, y, radius});
  return g_scriptedPick;
}

namespace hosttest {
void ScriptViewPick(BaseObject* object) {
  g_scriptedPick = object;
  g_pickQueries.clear();
}
std::vector<Int32> ViewPickQueries() { return g_pickQueries; }
}  // namespace hosttest

BaseDraw* BaseDocument::GetActiveBaseDraw() const {
  if (!_view) _view = std::make_shared<BaseDraw>();
  return _view.get();
}

BaseDraw* BaseDocument::GetRenderBaseDraw() const { return GetActiveBaseDraw(); }

TakeData* BaseDocument::GetTakeData() const {
  if (!_takes) _takes = std::make_shared<TakeData>();
  return _takes.get();
}

BaseTake* BaseTake::Alloc() { return new BaseTake(Otake); }

void BaseTake::Free(BaseTake*& take) {
  if (!take) return;
  take->Remove();
  delete take;
  take = nullptr;
}

C4DAtom* BaseTake::MakeEmptyCopy() const { return new BaseTake(_type); }

TakeData::TakeData() : _main(BaseTake::Alloc()) { _main->SetName(String("Main")); }

TakeData::~TakeData() { BaseTake::Free(_main); }

Bool TakeData::SetCurrentTake(BaseTake* take) {
  if (!take) return false;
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
