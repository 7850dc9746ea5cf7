// Matrix product, global rotation without scale, and host primitive shapes.
#pragma once
#include "c4d_math.h"

class BaseDocument;
class BaseObject;

// Writes a × b (b applied first) into out and returns it; out must not be a or b.
Matrix& MultiplyMatrices(Matrix& out, const Matrix& a, const Matrix& b);
// The rotation angles of the object's global matrix in the given rotation order, with the
// scale removed. A work object (a null object) may be passed to save an allocation; it keeps
// the object's matrix afterwards.
Vector& GetGlobalRotation(Vector& out, const BaseObject* object, Int32 rotationOrder, BaseObject* work = nullptr);

// Host primitive objects built by the host's primitive generator; the caller owns the result,
// null when the host builds nothing.
BaseObject* MakeSpherePrimitive(BaseDocument* doc, Int32 a, Int32 b, Int32 c, Float lod, Float radius);
BaseObject* MakeCubePrimitive(BaseDocument* doc, Float lod, const Vector& size, const Vector& segments);
BaseObject* MakePlanePrimitive(BaseDocument* doc, Int32 a, Int32 b, Float lod, Float width, Float height);
BaseObject* MakeDiscPrimitive(BaseDocument* doc, Int32 a, Int32 b, Float lod, Float outer, Float inner);
BaseObject* MakeUnitDiscPrimitive(BaseDocument* doc, Float lod);
