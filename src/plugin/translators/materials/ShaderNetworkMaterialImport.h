// Renderer shader nodes (read from a scene or material file) rebuilt as the graph-view
// network of a shader-network material: one node per renderer node with its values, a
// connection per link into a parameter or a ramp knot, the surface and displacement roots
// connected, and the material marked so that the network editor arranges the new nodes.
//
// Outside input: a node whose entry is unknown gets no graph-view node ("Failed to import
// shader %s") and the links from and to it are dropped; nothing else is reported. Main
// thread.
#pragma once
#include <set>

#include "c4d.h"
#include "ox/ox.h"
#include "plugin/shader/ShaderNetworkIds.h"

class OstrelColorManager;

// Nothing without material, node master or nodes. The roots may be null. The material asks
// the network editor (NODE_EDITOR_OWNER_ALIGN_REQUEST) to arrange its nodes around the surface
// shader the next time it shows the material.
void ImportShaderNetworkMaterialShaders(const std::set<OtNode*>& nodes, OtNode* surfaceRoot, OtNode* displacementRoot,
                                        BaseMaterial* material, BaseDocument* doc, OstrelColorManager& colorManager,
                                        Float unitScale);
