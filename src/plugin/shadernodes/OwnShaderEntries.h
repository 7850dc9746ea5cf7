// The plug-in's own shader entries, made known as if the renderer described them: shader
// infos of the value, object, X-Particles and displacement nodes in the shader registry, and
// the renderer parameter names behind the host ids of the own nodes and of the host shaders
// exported as renderer nodes, in the graph-view shader util's records (marked built, so the
// util never looks for them in the renderer's metadata).
#pragma once
#include "c4d.h"
#include "plugin/shader/DisplacementPorts.h"

class AbstractOxNodeEntries;

// The shader registry's build callback: stores the own shader infos.
void AddOwnShaderInfos(AbstractOxNodeEntries* registry);
void RegisterOwnShaderParams();
void RegisterC4DShaderParams();
