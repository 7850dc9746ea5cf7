// A material's node graph as element documents store it: every element of the graph by its
// key (the root, key 1, first), with its attributes, and every connection. What a node takes
// from its template at run time (port entries, node-system class) is not stored: reading
// finds the template again by the node's asset id.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "maxon/data.h"
#include "maxon/graph.h"

#pragma GCC visibility push(default)  // the SDK class keeps its exported visibility
class BaseMaterial;
#pragma GCC visibility pop

namespace host_node_graphs {

struct StoredElement {
  Int64 key = 0;
  maxon::Id id;
  Int32 kind = 0;  // maxon::NODE_KIND
  Int64 parent = 0;
  std::vector<Int64> children;
  std::vector<std::pair<maxon::Id, maxon::Data>> attributes;
  maxon::Id fixedType;  // empty: the port takes any type
  maxon::Data templateDefault;
};

struct StoredConnection {
  Int64 source = 0;
  Int64 target = 0;
  maxon::Wires wires = 0;
};

struct StoredGraph {
  maxon::Id space;
  Int64 nextKey = 2;
  std::vector<StoredElement> elements;
  std::vector<StoredConnection> connections;
};

// Every node graph of the material, by node space.
std::vector<StoredGraph> SaveNodeSpaces(const BaseMaterial& material);
// Gives the material the stored graph in place of its graph of that node space. False, with
// the reason in *error and the material unchanged, when the stored elements do not form one
// tree below the root or a connection names an element that is not a port.
bool LoadNodeSpace(BaseMaterial& material, const StoredGraph& graph, std::string* error);

// A node from the template of assetId under parent (the root or a group node), and a group
// node under parent with input and output ports of the given ids: a graph's tree as the host
// restores it. Inside a transaction.
maxon::Result<maxon::GraphNode> AddChildNode(const maxon::GraphNode& parent, const maxon::Id& childId,
                                             const maxon::Id& assetId);
maxon::Result<maxon::GraphNode> AddGroupNode(const maxon::GraphNode& parent, const maxon::Id& id,
                                             const std::vector<maxon::Id>& inputs,
                                             const std::vector<maxon::Id>& outputs);

// Replaces the node editor's selection in the graph (the order is the selection order).
void SetSelectedNodes(const maxon::GraphModelRef& graph, const std::vector<maxon::GraphNode>& nodes);

}  // namespace host_node_graphs
