// Renderer operator nodes back into an operator graph: one graph node per registered
// operator with its name, enable switch, selection, parameters and editor settings, the
// operators' inputs as connections in input order and the universe's target on the root.
#pragma once
#include <vector>

#include "c4d.h"
#include "ox/ox.h"

class GvNode;
class GvNodeMaster;
class OstrelColorManager;

// The graph node of one operator; null when its entry is not a registered operator or the
// host refuses the node.
GvNode* ImportOperatorNode(OtNode* node, GvNodeMaster* master, BaseDocument* document, OstrelColorManager* colorManager,
                           Float unitScale);
// Builds the nodes into the owner's graph. False, with an error line, when the owner has no
// graph; the owner is left as it is.
bool ImportOperatorNodes(const std::vector<OtNode*>& nodes, BaseObject* owner, BaseDocument* document,
                         OstrelColorManager* colorManager, Float unitScale);
