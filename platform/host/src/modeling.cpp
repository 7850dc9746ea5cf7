// Modeling commands: the current state of an object and making objects editable. Both
// evaluate the document first so that generators have their caches.
#include "c4d_modeling.h"

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_nodedata.h"

namespace host_evaluation {
void BuildObjectCaches(BaseObject* op, BaseDocument* doc);
}

namespace {

// A copy of an object as it currently is: its deformed or generated geometry, placed where
// the object is.
BaseObject* CopyCurrentState(const BaseObject* op, const BaseObject* shown, const Matrix& placement) {
  const BaseObject* source = shown->GetDeformCache() ? shown->GetDeformCache() : shown;
  auto* copy = static_cast<BaseObject*>(source->GetClone(COPYFLAGS_NONE));
  if (!copy) return nullptr;
  copy->SetMg(placement);
  if (source != op) copy->SetName(op->GetName());
  return copy;
}

void AppendCopies(const BaseObject* op, AtomArray& result) {
  if (const BaseObject* cache = op->GetCache()) {
    for (const BaseObject* top = cache; top; top = top->GetNext()) {
      if (BaseObject* copy = CopyCurrentState(op, top, op->GetMg() * top->GetMl())) result.Append(copy);
    }
    return;
  }
  if (BaseObject* copy = CopyCurrentState(op, op, op->GetMg())) result.Append(copy);
}

}  // namespace

Bool SendModelingCommand(Int32 command, ModelingCommandData& data) {
  if (!data.op) return false;
  if (command != MCOMMAND_MAKEEDITABLE && command != MCOMMAND_CURRENTSTATETOOBJECT) return false;
  if (data.doc && data.op->GetDocument() == data.doc)
    data.doc->ExecutePasses(nullptr, false, false, true, BUILDFLAGS_NONE);
  else if (data.doc)
    host_evaluation::BuildObjectCaches(data.op, data.doc);  // an object outside the document
  if (!data.result) data.result = AtomArray::Alloc();
  if (!data.result) return false;
  AppendCopies(data.op, *data.result);
  return data.result->GetCount() > 0;
}

BaseObject* GeneratePrimitive(BaseDocument*, Int32 type, const BaseContainer& bc, Float, Bool, BaseThread*) {
  BaseObject* generator = BaseObject::Alloc(type);
  if (!generator) return nullptr;
  BaseObject* result = nullptr;
  auto* data = dynamic_cast<ObjectData*>(generator->GetNodeData());
  if ((generator->GetInfo() & OBJECT_GENERATOR) && data) {
    generator->GetDataInstance()->MergeContainer(bc);
    result = data->GetVirtualObjects(generator, nullptr);
  }
  BaseObject::Free(generator);
  return result;
}
