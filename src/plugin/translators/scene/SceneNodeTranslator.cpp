/*
 * Walks a scene hook's object hierarchy and links a translator for each object in it. Init asks
 * the hook for the first object and remembers it both as a raw pointer and through a BaseLink; the
 * dirty methods compare the two.
 */
#include "plugin/translators/scene/SceneNodeTranslator.h"

#include "c4d_baseobject.h"

SceneNodeTranslator::SceneNodeTranslator(BaseList2D* sceneHook, RenderContext* context)
    : AbstractTranslator("SceneNodeTranslator", sceneHook, context), _hierarchyLink(BaseLink::Alloc()) {}

SceneNodeTranslator::~SceneNodeTranslator() { BaseLink::Free(_hierarchyLink); }

void SceneNodeTranslator::Init() {
  BaseList2D* hook = GetElement();
  if (!hook) return;
  BaseObject* first = nullptr;
  // The pointer starts as null, so a hook that does not fill it in leaves nothing to link.
  hook->Message(MSG_GET_SCENE_NODES_ROOT, &first);
  for (BaseObject* object = first; object; object = object->GetNext()) LinkHierarchy(object);
  _firstObject = first;
  if (_hierarchyLink) _hierarchyLink->SetLink(first);
}

void SceneNodeTranslator::LinkHierarchy(BaseObject* object) {
  if (!object) return;
  AcquireLinkedTranslator(object, false);
  // Descends into children only; the siblings of a top-level object are visited by the loop in
  // Init.
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext()) LinkHierarchy(child);
}

BaseObject* SceneNodeTranslator::LinkedFirstObject() const {
  return _hierarchyLink ? static_cast<BaseObject*>(_hierarchyLink->GetLink(nullptr)) : nullptr;
}

void SceneNodeTranslator::StoreDirtySnapshot() {
  AbstractTranslator::StoreDirtySnapshot();
  BaseObject* first = LinkedFirstObject();
  _dirtyCount = first ? first->GetDirty(DIRTYFLAGS_ALL) : 0;
}

void SceneNodeTranslator::ComputeDirtyFlags() {
  if (!GetElement()) return;
  AbstractTranslator::ComputeDirtyFlags();
  BaseObject* first = LinkedFirstObject();
  const UInt32 count = first ? first->GetDirty(DIRTYFLAGS_ALL) : 0;
  // A deleted first object makes the link resolve to null, which then differs from the raw
  // pointer. That pointer is only compared, never dereferenced. The flag is added to those the
  // base has already set.
  if (first != _firstObject || count != _dirtyCount) SetDirtyFlags(GetDirtyFlags() | kDirtyMatrix);
}
