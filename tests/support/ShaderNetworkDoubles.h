// The plug-in's shader-network material, registered with a count of the network-changed
// notices it receives; the plug-in's own graph-view shader nodes as its start registers them
// (the generic renderer shader node, the host-shader node and the own node family with its
// ramps and reference node); and two operators of other plug-ins: a foreign operator that
// answers nothing and an operator a renderer shader names as its node.
// Registered once per process; tests that reset the registry call
// RegisterShaderNetworkDoubles again.
#pragma once
#include "c4d.h"
#include "c4d_graphview.h"

namespace shader_doubles {

// An operator of another plug-in: answers no request.
inline constexpr Int32 kForeignOperator = 1999501;
// An operator that a renderer shader registers as its own node (metadata "c4d.node_id").
inline constexpr Int32 kRegisteredShaderOperator = 1999502;
// A port id that no shader operator lets be added (no renderer entry has a parameter of it).
inline constexpr Int32 kRefusedPortId = 666;

// How often network materials were told that one of their nodes changed (request 1013).
int NodeChangedRequests();

void RegisterShaderNetworkDoubles();

// The plug-in's own graph-view shader nodes alone (the shader nodes' descriptions read
// theirs), as its start registers them; they stay for the process.
void RegisterPluginShaderGvNodes();

// A new shader-network material (the plug-in's, with its node master), not inserted anywhere.
BaseMaterial* AllocNetworkMaterial(const char* name);

}  // namespace shader_doubles
