#include "plugin/translators/geometry/FloorTranslator.h"

#include "c4d_baseobject.h"

FloorTranslator::FloorTranslator(BaseList2D* element, RenderContext* context)
    : AbstractGeometryTranslator("FloorTranslator", element, context) {}

Matrix FloorTranslator::GetGlobalMatrix() {
  BaseList2D* element = GetOverrideObject() ? GetOverrideObject() : GetElement();
  if (!element || !element->IsInstanceOf(Obase)) return Matrix();
  const Matrix floor = static_cast<BaseObject*>(element)->GetMg();
  // The floor lies in the host's local x-z plane with y up; the renderer's plane is turned so
  // that its local third axis runs along the floor's up axis once the handedness flip of the
  // matrix conversion is applied: local (x, y, z) maps to (x, −z, y).
  return Matrix(floor.off, floor.v1, floor.v3, -floor.v2);
}

void FloorTranslator::Export(Int32 step) {
  const uint64_t started = OxProfileCounter();
  if (GetNode() && GetElement()) AbstractGeometryTranslator::Export(step);
  const uint64_t ended = OxProfileCounter();
  if (ended != started) OxProfileUpdate(started, ended, "virtual void FloorTranslator::Export(int)", GetNode());
}
