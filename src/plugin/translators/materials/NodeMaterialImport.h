// Renderer shader nodes (read from a scene or material file) rebuilt as the graph of a node
// material: one shader node per renderer node with its values, a connection per link into
// a parameter or a ramp knot, the surface and displacement roots connected to the end
// node, and the groups the exported graph had, rebuilt from the "c4d.group" path each
// renderer node inside a group carries. All edits in one graph transaction.
//
// Outside input: a node whose entry is unknown gets no shader node ("Failed to import
// shader %s"), links from and to it are dropped and it joins no group; a group that cannot
// be made ends the group rebuild with one error line, the groups made so far stay. Main
// thread.
#pragma once
#include <set>

#include "c4d.h"
#include "ox/ox.h"
#include "plugin/translators/materials/ShaderNodeImport.h"

class OstrelColorManager;

// Nothing without material or nodes. The roots may be null.
void ImportNodeMaterialShaders(const std::set<OtNode*>& nodes, OtNode* surfaceRoot, OtNode* displacementRoot,
                               BaseMaterial* material, BaseDocument* doc, OstrelColorManager& colorManager,
                               Float unitScale);
// Moves the imported nodes into group nodes by their "c4d.group" paths; groups are told
// apart by their whole path, each made before the group that holds it. Inside the caller's
// transaction.
void ImportNodeMaterialGroups(BaseMaterial* material, const std::set<OtNode*>& nodes, const ImportedShaderNodeMap& imported);
