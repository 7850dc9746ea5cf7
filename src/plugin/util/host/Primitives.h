// Host primitive objects built by the host's primitive generator; the caller owns the result,
// null when the host builds nothing.
#pragma once
#include "c4d_math.h"

class BaseDocument;
class BaseObject;

BaseObject* MakeSpherePrimitive(BaseDocument* doc, Int32 a, Int32 b, Int32 c, Float lod, Float radius);
BaseObject* MakeCubePrimitive(BaseDocument* doc, Float lod, const Vector& size, const Vector& segments);
BaseObject* MakePlanePrimitive(BaseDocument* doc, Int32 a, Int32 b, Float lod, Float width, Float height);
BaseObject* MakeDiscPrimitive(BaseDocument* doc, Int32 a, Int32 b, Float lod, Float outer, Float inner);
BaseObject* MakeUnitDiscPrimitive(BaseDocument* doc, Float lod);
