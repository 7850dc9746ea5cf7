// What the node library asks of the graphs when it builds node templates.
#pragma once
#include "maxon/nodeslib.h"

namespace maxon {

// Runs a description finalizer on the root of a node made from the template in a graph of
// its own, inside a transaction, and takes the values it wrote to the ports as the
// template's port defaults; the finalizer's error is returned and the template left as it was.
Result<void> FinalizeNodeTemplate(const DescriptionFinalizer& finalizer, NodeTemplate& node);

// Whether nodes can be made from assetId: one of the host's own nodes, a node of the library
// (not built by the question) or a template a test registered.
bool IsKnownNodeTemplate(const Id& assetId);

}  // namespace maxon
