// The plug-in's shader-network material, registered with a count of the network-changed
// notices it receives, the plug-in's own generic renderer shader node and host-shader node,
// and doubles of plug-in elements that this build does not have yet, each standing in for
// the piece still to come:
// - the graph-view shader operators reference node and ramps, for the shader graph nodes;
// - a foreign operator that answers nothing and an operator a renderer shader names as its
//   node, standing for other plug-ins' operators (not doubles of the product).
// The plug-in's start registers none of the doubles' ids yet; once it does, its registration
// replaces the double. Registered once per process; tests that reset the registry call
// RegisterShaderNetworkDoubles again.
#pragma once
#include "c4d.h"
#include "c4d_graphview.h"

namespace shader_doubles {

// An operator of another plug-in: answers no request.
inline constexpr Int32 kForeignOperator = 1999501;
// An operator that a renderer shader registers as its own node (metadata "c4d.node_id").
inline constexpr Int32 kRegisteredShaderOperator = 1999502;
// The renderer's ramp nodes, bare.
inline constexpr Int32 kRampFloatOperator = 1034228;
inline constexpr Int32 kRampRgbOperator = 1034229;
// A port id that no shader operator lets be added (no renderer entry has a parameter of it).
inline constexpr Int32 kRefusedPortId = 666;

// How often network materials were told that one of their nodes changed (request 1013).
int NodeChangedRequests();

void RegisterShaderNetworkDoubles();

// A new shader-network material (the plug-in's, with its node master), not inserted anywhere.
BaseMaterial* AllocNetworkMaterial(const char* name);

}  // namespace shader_doubles
