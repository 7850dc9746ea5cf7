#include "repeater.h"

#include <algorithm>

#include "repeater_ids.h"

namespace repeater {
namespace {

// The copies the object answers for: none without a child to copy.
Int32 CopyCount(BaseObject* op) {
  return op->GetDown() ? std::max<Int32>(op->GetDataInstance()->GetInt32(kCopies), 0) : 0;
}

// The copies' places in the world (the first where the child stands, each next one a step
// further along the step in the object's axes) and their visibility bytes.
void AnswerInstanceData(BaseObject* op, BaseContainer& request) {
  const BaseContainer& bc = *op->GetDataInstance();
  const Int32 count = CopyCount(op);
  const Matrix first = count > 0 ? op->GetDown()->GetMg() : Matrix();
  const Vector step = op->GetMg().TransformVector(bc.GetVector(kStep));
  const Int32 every = std::max<Int32>(bc.GetInt32(kVisibleEvery, 1), 1);
  auto* matrices = new Matrix[static_cast<size_t>(count)];
  auto* visibility = new UChar[static_cast<size_t>(count)];
  for (Int32 i = 0; i < count; ++i) {
    matrices[i] = first;
    matrices[i].off = first.off + step * static_cast<Float>(i);
    visibility[i] = i % every == 0 ? 255 : 0;
  }
  BaseContainer buffers;
  buffers.SetVoid(1, matrices);
  buffers.SetVoid(2, visibility);
  request.SetInt32(kAnswerCount, count);
  request.SetContainer(kAnswerData, buffers);
}

}  // namespace

Bool RepeaterData::Init(GeListNode* node, Bool) {
  BaseContainer* bc = static_cast<BaseList2D*>(node)->GetDataInstance();
  bc->SetInt32(kInstancerMarkerId, kInstancerMarkerValue);
  bc->SetInt32(kCopies, 3);
  bc->SetVector(kStep, Vector(100.0, 0.0, 0.0));
  bc->SetInt32(kVisibleEvery, 1);
  return true;
}

Bool RepeaterData::Message(GeListNode* node, Int32 type, void* data) {
  if (type != kRequestMessage || !data) return true;
  auto* op = static_cast<BaseObject*>(node);
  auto& request = *static_cast<BaseContainer*>(data);
  switch (request.GetInt32(kRequestCode)) {
    case kRequestInstanceCount: request.SetInt32(kAnswerCount, CopyCount(op)); break;
    case kRequestPrototypes: {
      const Int32 count = CopyCount(op);
      auto* prototypes = new BaseObject*[static_cast<size_t>(count)];
      for (Int32 i = 0; i < count; ++i) prototypes[i] = op->GetDown();
      request.SetVoid(kAnswerData, prototypes);
      break;
    }
    case kRequestInstanceData: AnswerInstanceData(op, request); break;
    default: break;
  }
  return true;
}

// The copies exist for the renderer alone: the object has no geometry of its own.
BaseObject* RepeaterData::GetVirtualObjects(BaseObject*, const HierarchyHelp*) { return nullptr; }

}  // namespace repeater
