// What one committed transaction of a watched node-material graph calls for: the value
// changes of ports that have a follow-up edit, the nodes added, the inputs newly fed by
// exactly one connection, and the image nodes whose outputs were rewired. Collected by the
// change handler (HandleGraphChanged) from the modifications since its stamp; the reactions
// (NodeChangeReactions.h) run later, on the main thread.
#pragma once
#include <map>
#include <vector>

#include "maxon/graph.h"
#include "maxon/nodesystemmanager.h"

struct InputConnectionChange {
  maxon::NodePath sourceNode;
  maxon::Id sourcePort;
  maxon::NodePath targetNode;
  maxon::Id targetPort;
};

struct NodeChangeSet {
  // Owner node -> its changed port ids, each once, in the order first reported.
  std::map<maxon::NodePath, std::vector<maxon::Id>> changedPorts;
  std::vector<maxon::NodePath> addedNodes;
  std::vector<InputConnectionChange> connectedInputs;
  std::vector<maxon::NodePath> imageOutputChanges;  // repeats kept

  bool IsEmpty() const {
    return changedPorts.empty() && addedNodes.empty() && connectedInputs.empty() && imageOutputChanges.empty();
  }
};

// Ports whose value change has a reaction, by renderer shader type (|djb2| of the entry name).
bool IsWatchedShaderPort(Int32 shaderType, const maxon::Id& portId);
// Adds the port to the node's entry (made first when missing); each port once.
void RecordChangedPort(std::map<maxon::NodePath, std::vector<maxon::Id>>& changedPorts, const maxon::NodePath& node,
                       const maxon::Id& port);

// The receiver of one listing: fills the set and tells whether anything relevant to
// reference shaders changed. root is the root of the graph being handled.
class NodeChangeCollector {
public:
  explicit NodeChangeCollector(maxon::GraphNode root) : _root(std::move(root)) {}
  maxon::Result<bool> Collect(const maxon::GraphNode& node, maxon::GraphModelInterface::MODIFIED flags);
  NodeChangeSet& GetSet() { return _set; }
  bool AnyChanged() const { return _anyChanged; }

private:
  maxon::GraphNode _root;
  NodeChangeSet _set;
  bool _anyChanged = false;
};
