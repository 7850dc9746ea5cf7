// The follow-up edits of one collected change set (NodeChangeCollection.h), run as one job
// on the host's main thread: presets and their resets, uniform scales, matrix component
// ports, colour-correction mirroring, object-shader parameter menus, Substance channels,
// image names, AOV registration, layer enabling and the first node's connection to the
// material's output. Every edit of a job goes into one transaction of the graph's main view
// with the undo mode NONE; the handler is suspended while that transaction commits, so its
// own edits cause no further reactions.
#pragma once
#include "maxon/nodesystemmanager.h"
#include "plugin/shader/node/NodeChangeCollection.h"
#include "plugin/shader/node/NodeSystemChangedHandler.h"

class OstrelShaderNode;

// Enqueues the job on the main-thread queue. The job keeps the manager weakly (a manager
// gone when it runs makes it do nothing) and the handler strongly.
maxon::Result<void> QueueNodeChangeReactions(const maxon::NodeSystemManagerRef& manager, NodeChangeSet&& changes,
                                             std::shared_ptr<OstrelNodeSystemChangedHandler> handler);
// The job's body; failures are logged.
void ReactToNodeChanges(const maxon::NodeSystemManagerWeakRef& manager, const NodeChangeSet& changes,
                        OstrelNodeSystemChangedHandler& handler);

// Single reactions, also used on their own.
void SyncMatrixPorts(OstrelShaderNode& node, const maxon::Id& port);
void RenameImageNodeAfterFile(OstrelShaderNode& node);
void ConnectAddedNodeToRoot(const maxon::NodePath& path, const maxon::GraphModelRef& view);
