// The ids of the node space's own data types (customgui/conversion/OstrelNodeDataTypes.h registers
// them): the vertex-colour struct with its members and the closure struct that marks closure ports.
#pragma once
#include "maxon/id.h"

inline const maxon::Id kNodeVColorDataType("com.quandrel.ostrel.datatype.vcolor");
inline const maxon::Id kNodeClosureDataType("com.quandrel.ostrel.datatype.closure");
inline const maxon::Id kNodeVColorTypeMember("type");
inline const maxon::Id kNodeVColorValueMember("value");
