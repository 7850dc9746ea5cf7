// The members of the node space's own data types, the vertex-colour struct
// (NodeSpaceIds::DATATYPE_VCOLOR) with its members and the closure struct that marks closure
// ports (NodeSpaceIds::DATATYPE_CLOSURE); customgui/conversion/OstrelNodeDataTypes.h registers
// them.
#pragma once
#include "maxon/id.h"
#include "plugin/shader/graph/NodeSpaceIds.h"

inline const maxon::Id kNodeVColorTypeMember("type");
inline const maxon::Id kNodeVColorValueMember("value");
