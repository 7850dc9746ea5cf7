// The viewport shader's look-up from a network node to what the walk learnt of it, filled
// once the walk is done and only read while sampling.
#pragma once
#include "plugin/util/maths/PointerIndex.h"

class GvNode;
struct ViewportNodeInfo;

using ViewportNodeIndex = PointerIndex<GvNode, const ViewportNodeInfo>;
