// The node space's own data types, kept in the host's data-type registry while the module is
// initialised: the vertex-colour struct "com.quandrel.ostrel.datatype.vcolor" (Int32 "type", the
// same as the classic value's mode, and Vector "value") and the empty closure struct
// "com.quandrel.ostrel.datatype.closure", which only marks closure ports.
#pragma once
#include "maxon/id.h"
#include "maxon/result.h"
#include "plugin/shader/graph/NodeDataTypeIds.h"

// Registers both types (when the host initialises the module, before the node space); a
// refused registration answers the host's error and leaves that type unregistered. Calling it
// again while registered changes nothing.
maxon::Result<void> RegisterNodeSpaceDataTypes();
// Unregisters both (when the host frees the module).
void FreeNodeSpaceDataTypes();
