// One renderer shader node (read from a scene or material file) rebuilt as a shader node of
// a material's network: a graph-view node of a shader-network material or a graph node of
// a node material, chosen by the network handed in. The host node type follows the node's
// entry, its parameters are copied, the entries whose host form differs get their own
// step, and host-only settings (editor box and colour, uniform-scale switches, image
// timing) come back from the node's "c4d_" user parameters.
//
// The node is outside input: an unknown entry gives no node, a missing or malformed user
// parameter leaves the host default. Main thread; node materials inside the caller's
// transaction.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "c4d.h"
#include "ox/ox.h"
#include "plugin/shader/OstrelShaderNode.h"

class OstrelColorManager;
class OstrelMaterialGraph;
class OstrelShaderParam;

// The shader node made for each imported renderer node, owned by the import that made it
// (the host nodes themselves stay in the material).
using ImportedShaderNodeMap = std::map<const OtNode*, std::unique_ptr<OstrelShaderNode>>;

// The nodes in the order their universe holds them, which is the order of the file they were
// read from: a file imports the same way in every run, whatever the handles' addresses. Nodes
// of no universe come last, by name.
std::vector<OtNode*> InImportOrder(const std::set<OtNode*>& nodes);

// The new node at (250, 200), wrapped (the caller owns the wrapper; the node stays in the
// network), or null for a null source or an entry the renderer shader registry does not
// know. scale turns renderer scene units into document units.
OstrelShaderNode* ImportShaderNode(OtNode* source, const OstrelMaterialGraph& network, OstrelColorManager& colorManager,
                                   Float scale);
// The "c4d_" user parameters of the source onto the target.
void ImportShaderNodeUserParameters(const OtNode* source, OstrelShaderNode* target);
// One user parameter of the host data type (bool 400006001, colour with alpha 400007013,
// string 130, file name 131, colour 3, Int32 15, Float 19, time 22, vector 23) onto the
// target's parameter; nothing when the source has no user parameter of that name.
void ImportUserParameterToNode(Int32 hostDataType, OstrelShaderNode* target, const OstrelShaderParam& param,
                               const OtNode* source, const char* userParameterName);
// An "osl" node: its code, then the parameters its compiled shader shows.
void ImportOslShader(OtNode* source, OstrelShaderNode* target, OstrelColorManager& colorManager, Float scale);
