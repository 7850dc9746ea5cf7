// Global rotation without scale and host primitive shapes.
#include "c4d_basecontainer.h"
#include "c4d_baseobject.h"
#include "c4d_modeling.h"
#include "plugin/util/Primitives.h"

namespace {

constexpr Int32 kNullObject = 5140;
constexpr Int32 kCubeObject = 5159;
constexpr Int32 kSphereObject = 5160;
constexpr Int32 kDiscObject = 5164;
constexpr Int32 kPlaneObject = 5168;

BaseObject* Generate(BaseDocument* doc, Int32 type, const BaseContainer& data, Float lod) {
  return GeneratePrimitive(doc, type, data, lod, false, nullptr);
}

}  // namespace

// Reads the rotation from a helper that takes over the object's global matrix, so the object
// itself is not changed. A work object saves the allocation, but its matrix, scale and rotation
// order are overwritten. A null object or a failed allocation gives a zero vector.
Vector& GetGlobalRotation(Vector& out, const BaseObject* object, Int32 rotationOrder, BaseObject* work) {
  if (!object) return out = Vector();
  BaseObject* helper = work ? work : BaseObject::Alloc(kNullObject);
  if (!helper) return out = Vector();
  helper->SetMg(object->GetMg());
  helper->SetRotationOrder(object->GetRotationOrder());
  // Resets the scale carried over with the matrix before the angles are read.
  helper->SetRelScale(Vector(1.0, 1.0, 1.0));
  helper->SetRotationOrder(static_cast<ROTATIONORDER>(rotationOrder));
  // A newly allocated helper has no parent, so its relative rotation is the global one; a work
  // object must be parentless for the same to hold.
  out = helper->GetRelRot();
  // Only the helper allocated here is freed; a work object stays with the caller.
  if (!work) BaseObject::Free(helper);
  return out;
}

BaseObject* MakeSpherePrimitive(BaseDocument* doc, Int32 a, Int32 b, Int32 c, Float lod, Float radius) {
  BaseContainer data;
  data.SetFloat(1110, radius);
  data.SetInt32(1111, a);
  data.SetInt32(1112, b);
  data.SetInt32(1113, c);
  return Generate(doc, kSphereObject, data, lod);
}

BaseObject* MakeCubePrimitive(BaseDocument* doc, Float lod, const Vector& size, const Vector& segments) {
  BaseContainer data;
  data.SetVector(1100, size);
  // The cast cuts fractions towards zero, so 2.9 becomes 2.
  data.SetInt32(1102, static_cast<Int32>(segments.x));
  data.SetInt32(1103, static_cast<Int32>(segments.y));
  data.SetInt32(1104, static_cast<Int32>(segments.z));
  return Generate(doc, kCubeObject, data, lod);
}

BaseObject* MakePlanePrimitive(BaseDocument* doc, Int32 a, Int32 b, Float lod, Float width, Float height) {
  BaseContainer data;
  data.SetFloat(1230, width);
  data.SetFloat(1231, height);
  data.SetInt32(1232, a);
  data.SetInt32(1233, b);
  return Generate(doc, kPlaneObject, data, lod);
}

BaseObject* MakeDiscPrimitive(BaseDocument* doc, Int32 a, Int32 b, Float lod, Float outer, Float inner) {
  BaseContainer data;
  data.SetFloat(1161, outer);
  data.SetFloat(1160, inner);
  // This entry is stored as a float although the argument is an integer, matching the unit disc
  // below.
  data.SetFloat(1162, static_cast<Float>(a));
  data.SetInt32(1163, b);
  return Generate(doc, kDiscObject, data, lod);
}

// Gives the same settings as MakeDiscPrimitive with a 1, b 24, outer 1.0 and inner 0.0.
BaseObject* MakeUnitDiscPrimitive(BaseDocument* doc, Float lod) {
  BaseContainer data;
  data.SetFloat(1161, 1.0);
  data.SetFloat(1160, 0.0);
  data.SetFloat(1162, 1.0);
  data.SetInt32(1163, 24);
  return Generate(doc, kDiscObject, data, lod);
}
