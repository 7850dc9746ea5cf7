// The run-time data-type registry, as other parts of the host see it.
#pragma once
#include "maxon/data.h"

namespace maxon {

// True for a struct type registered without members: it only marks ports (a closure, say)
// and holds no value, so a port of it keeps whatever start value its description gives.
bool IsMarkerDataType(const DataType& type);

}  // namespace maxon
