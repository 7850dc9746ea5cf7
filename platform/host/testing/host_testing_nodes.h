// Test controls of the node graphs: node templates by asset id, group nodes, flagged wires
// and refused requests, transactions and commits.
#pragma once
#pragma GCC visibility push(default)
#include <memory>
#include <optional>
#include <vector>

#include "maxon/datadescriptiondatabase.h"
#include "maxon/graph.h"
#include "maxon/nodeslib.h"

namespace host_testing {

// Templates as the node library builds them (maxon/nodeslib.h).
using NodeTemplatePort = maxon::NodeTemplatePort;
using NodeTemplate = maxon::NodeTemplate;

// Registers (or replaces) the template that AddChild instantiates for an asset id; it is
// taken before a built-in node of that id.
void RegisterNodeTemplate(const maxon::Id& assetId, NodeTemplate node);
void ClearNodeTemplates();
// Forgets the template registered for one asset id (a built-in node of that id is then used).
void RemoveNodeTemplate(const maxon::Id& assetId);
// Makes every commit fail (the changes of the transaction are dropped) until undone.
void RefuseGraphCommits(bool refuse = true);
// Refuses one GraphNode::Remove call: the one after that many more succeeded (later ones
// succeed again); -1 refuses none.
void RefuseGraphRemovalAfter(int removals);
// Makes AddNodeSpace fail until undone.
void RefuseNodeSpaces(bool refuse = true);
// Makes every material's graph request (BaseMaterial::GetGraph, GetSoloNodePath) fail
// until undone.
void RefuseGraphRequests(bool refuse = true);
// Makes every BeginTransaction fail until undone.
void RefuseGraphTransactions(bool refuse = true);

// A group node under parent (a node: the root or another group) with the given input and
// output ports; inside a transaction, as a user's grouping would be.
maxon::Result<maxon::GraphNode> AddGroupNode(const maxon::GraphNode& parent, const maxon::Id& id,
                                             const std::vector<maxon::Id>& inputs,
                                             const std::vector<maxon::Id>& outputs);
// A node from the template of assetId inside a group node (GraphModelRef::AddChild adds
// under the root).
maxon::Result<maxon::GraphNode> AddChildNode(const maxon::GraphNode& parent, const maxon::Id& childId,
                                             const maxon::Id& assetId);
// Node commands (maxon/datadescriptiondatabase.h): the record registered for a node id and
// command id; running a command of a graph node as the node editor does (the node's asset
// id picks the record); refusing the registration of one command; forgetting them all.
std::optional<maxon::DescriptionMessageFunction> FindNodeCommand(const maxon::Id& nodeId, const maxon::Id& commandId);
maxon::Result<void> RunNodeCommand(const maxon::GraphNode& node, const maxon::Id& commandId);
void RefuseNodeCommand(const maxon::Id& nodeId, const maxon::Id& commandId, bool refuse = true);
void ClearNodeCommands();

// Module initialisations (maxon/nodespaces.h): runs the init of every declared module not yet
// initialised (false when one failed; the failure is written to the console), and the free
// functions of the initialised ones, last first.
bool RunModuleInitializations();
void FreeModuleInitializations();
// Makes UnregisterDatabase fail until undone.
void RefuseDatabaseUnregister(bool refuse = true);
bool IsDatabaseUnregisterRefused();
// The UpdateDescription calls recorded since the last take.
struct DescriptionUpdate {
  maxon::Id databaseId, category, language, dataTypeId;
  maxon::Int entryCount = 0;
};
std::vector<DescriptionUpdate> TakeDescriptionUpdates();

// Replaces the node editor's selection in the graph (the order is the selection order).
void SelectNodes(const maxon::GraphModelRef& graph, const std::vector<maxon::GraphNode>& nodes);
// Connects the ports as a stored graph another program wrote may hold them: in the open
// transaction, with every check of Connect but the refusal of a loop of connections.
maxon::Result<void> ConnectAsStored(const maxon::GraphNode& source, const maxon::GraphNode& target);
// Sets or clears the flag byte of the wire records of the connections from source to
// target (no transaction needed); false when there is no such connection.
bool SetWireFlagged(const maxon::GraphNode& source, const maxon::GraphNode& target, bool flagged);

}  // namespace host_testing
#pragma GCC visibility pop
