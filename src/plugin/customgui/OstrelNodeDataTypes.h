// The node space's own data types, kept in the host's data-type registry while the module is
// initialised: the vertex-colour struct "com.quandrel.ostrel.datatype.vcolor" (Int32 "type", the
// same as the classic value's mode, and Vector "value") and the empty closure struct
// "com.quandrel.ostrel.datatype.closure", which only marks closure ports.
#pragma once
#include "maxon/id.h"

inline const maxon::Id kNodeVColorDataType("com.quandrel.ostrel.datatype.vcolor");
inline const maxon::Id kNodeClosureDataType("com.quandrel.ostrel.datatype.closure");
inline const maxon::Id kNodeVColorTypeMember("type");
inline const maxon::Id kNodeVColorValueMember("value");

// Registers both types (when the host initialises the module, before the node space); a
// failure is logged and leaves that type unregistered. Calling it again while registered
// changes nothing.
void RegisterNodeSpaceDataTypes();
// Unregisters both (when the host frees the module).
void FreeNodeSpaceDataTypes();
