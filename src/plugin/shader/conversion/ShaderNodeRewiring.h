// Rewiring of shader networks while one node type replaces another, for either network
// kind (graph-view networks and node-material graphs): move the connection feeding a
// parameter, carry a value and its connection over to another node, and create the
// replacement node with the old node's outgoing connections. All run inside whatever
// transaction or undo step the caller holds; they open none.
#pragma once
#include "c4d.h"

class OstrelShaderNode;
class OstrelShaderParam;

// Moves the connection feeding from's parameter to to's parameter; nothing happens when the
// parameter is not fed (the target keeps what it had).
void MoveInputConnection(OstrelShaderNode* from, const OstrelShaderParam& fromParam, OstrelShaderNode* to,
                         const OstrelShaderParam& toParam);

// Copies the stored value (connected or not), then moves the connection.
void TransferParameter(OstrelShaderNode* from, const OstrelShaderParam& fromParam, OstrelShaderNode* to,
                       const OstrelShaderParam& toParam);

// A node of the renderer type beside the old one, named as it with "_converted", fed to
// everything the old node fed (the material's root ports included). Graph-view nodes also
// get the new type's node colour and the old node's place and size. The old node, its
// values and its input connections stay; the caller owns the result (null when nothing
// could be made).
OstrelShaderNode* ReplaceShaderNode(OstrelShaderNode* node, Int32 typeId);
