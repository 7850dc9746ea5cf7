// The four root ports where a material's shader graph meets the material: a legacy
// graph-view network names them by the root node's input port ids, a node material by the
// input ports of its end node. Every operation that takes a root port takes the legacy id
// and maps it here for node materials. Port names compare as whole Ids.
#pragma once
#include "c4d.h"
#include "maxon/id.h"

// 537905099 "shader", 537905100 "displacement", 537906863 "viewport", 1001 "alpha"; 0 for
// any other port.
Int32 RootIdOfPort(const maxon::Id& portId);
// The end-node port of a legacy root id; the empty Id for any other id.
maxon::Id RootPortOfId(Int32 rootId);
