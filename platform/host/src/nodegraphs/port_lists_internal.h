// The ids of a node's two port lists, the children every node of a graph has (maxon/graph.h)
// and node paths pass through.
#pragma once
#include "maxon/id.h"

namespace maxon {

inline const Id INPUT_LIST("<");
inline const Id OUTPUT_LIST(">");

}  // namespace maxon
