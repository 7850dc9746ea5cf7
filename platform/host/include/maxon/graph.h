// The host's node graphs (node materials): a counted graph model holding a tree of nodes;
// every node has an input list "<" and an output list ">" holding its ports, and ports may
// have child ports. Elements carry attributes (typed values by attribute Id). Edits are
// made inside transactions, which nest: a commit keeps the changes, a rollback restores the
// graph as it was when the transaction began. An edit made outside any transaction fails.
//
// Nodes are instantiated from templates registered by asset id (host_testing_nodes.h); the
// host's own reroute node "net.maxon.node.reroute" (input "in", output "out") is built in.
// A node with child nodes is a group: each of its ports has an outer and an inner side,
// so a group input feeds nodes inside and a group output is fed from inside, under the
// same port id.
//
// Ports are connected from a source (an output, or a group input seen from inside) to a
// target (an input, or a group output seen from inside) at one level of the tree. Each
// connection carries a wire record of eight wire-mode bytes; a non-zero sixth byte (index
// 5) marks the wire as flagged. An input may hold several connections.
#pragma once
#pragma GCC visibility push(default)
#include <functional>
#include <memory>
#include <vector>

#include "maxon/data.h"

class BaseList2D;

namespace maxon {

// A port's default value: the attribute of a port's data description, and the one written to
// set a port's own value.
inline const Id DESCRIPTION_DATA_BASE_DEFAULTVALUE("net.maxon.description.data.base.defaultvalue");

// Attribute ids the graphs know.
namespace graph_attributes {
inline const Id VALUE("value");                      // a port's own value (empty when it has none)
inline const Id EFFECTIVE_VALUE("effectivevalue");   // a port's value in force (own, else template default)
inline const Id FIXED_TYPE("fixedtype");             // a port's data type Id
inline const Id NAME("net.maxon.node.base.name");
inline const Id EFFECTIVE_NAME("effectivename");     // the name, else the node's id
inline const Id ASSET_ID("net.maxon.node.attribute.assetid");  // AssetIdWithVersion
inline const Id ORDER_INDEX("net.maxon.node.attribute.orderindex");  // Int64: a port's place in its list
inline const Id TEMPLATE_PARAMETER("templateparameter");  // Bool: an input port of the template's arguments
inline const Id CONSTANT_PARAMETER("constantparameter");  // Bool: an input port that takes no connection
// Of the graph's root: a DataDictionary of the node editor's state of the graph, holding
// the soloed node's NodePath under SOLO_NODE_PATH.
inline const Id NODESPACE_CONTEXT("net.maxon.nodes.nodespace.nodespacecontext");
inline const Id SOLO_NODE_PATH("net.maxon.nodes.nodespace.solonodepath");
}  // namespace graph_attributes

// The built-in reroute node.
inline const Id REROUTE_NODE_ASSET("net.maxon.node.reroute");

// Wire records: the eight wire-mode bytes of a connection, lowest byte first.
using Wires = UInt64;
inline constexpr Wires WIRES_NORMAL = 0x100010;             // a plain connection
inline constexpr Wires WIRES_ALL_MASK = 0x3f3f3f3f3f3f003f;  // every mode byte a query can ask for
inline constexpr Wires WIRES_FLAGGED_BYTE = Wires(0xff) << 40;
// Sides of a port: its incoming connections or its outgoing ones; of a node: its input
// list or its output list.
enum class PORT_DIR : Int32 { INPUT = 0, OUTPUT = 1 };

class GraphModelImpl;
class GraphNode;

// How an element changed, as GetModificationsSince reports it.
enum class GRAPH_MODIFICATION : Int32 { ADDED = 1, REMOVED = 2, CHANGED = 3, CONNECTIONS = 4 };

class GraphTransaction;
struct GraphConnection;

// A counted reference to a graph model; empty when it refers to none.
class GraphModelRef {
public:
  GraphModelRef() = default;
  explicit GraphModelRef(std::shared_ptr<GraphModelImpl> impl) : _impl(std::move(impl)) {}

  bool IsValid() const { return _impl != nullptr; }
  // The element at a path (the root for the empty path); an empty node when none.
  GraphNode GetNode(const NodePath& path) const;
  GraphNode GetRoot() const;
  // A new node under the root instantiated from the template of assetId. A child id that
  // is taken gets "@" and a number appended.
  Result<GraphNode> AddChild(const Id& childId, const Id& assetId) const;
  // Moves the nodes (siblings under one parent node) into a new group node made beside them
  // under that parent (parent empty, or that parent) with the id groupId ("@" and a number
  // appended when taken). Connections between a moved node and one left outside then
  // run through ports of the group: an input per outside source port, an output per inside
  // source port, named after the port inside. Answers the group node.
  Result<GraphNode> MoveToGroup(const GraphNode& parent, const Id& groupId, const std::vector<GraphNode>& nodes) const;
  Result<GraphTransaction> BeginTransaction() const;
  // Counts the changes made so far (for tests and observers).
  Int GetModificationStamp() const;
  // Hands every element changed after the stamp to the receiver, oldest change first (an
  // element removed since is handed over as an invalid node), until the receiver answers
  // false. True when anything was handed over.
  Result<bool> GetModificationsSince(Int stamp,
                                     const std::function<bool(const GraphNode&, GRAPH_MODIFICATION)>& receiver) const;
  // Number of references held to the graph model.
  long GetUseCount() const { return _impl.use_count(); }

  friend bool operator==(const GraphModelRef& a, const GraphModelRef& b) { return a._impl == b._impl; }
  const std::shared_ptr<GraphModelImpl>& GetImpl() const { return _impl; }

private:
  std::shared_ptr<GraphModelImpl> _impl;
};

// An open transaction of a graph model. Destroying or overwriting an open transaction
// rolls it back.
class GraphTransaction {
public:
  GraphTransaction() = default;
  GraphTransaction(GraphTransaction&& other) noexcept;
  GraphTransaction& operator=(GraphTransaction&& other) noexcept;
  GraphTransaction(const GraphTransaction&) = delete;
  GraphTransaction& operator=(const GraphTransaction&) = delete;
  ~GraphTransaction();

  bool IsOpen() const { return _graph.IsValid(); }
  // Keeps the changes; an error when the graph refuses (see host_testing_nodes.h). The
  // transaction is closed afterwards either way.
  Result<void> Commit();
  // Restores the graph as it was when the transaction began.
  void Rollback();

private:
  friend class GraphModelRef;
  GraphTransaction(GraphModelRef graph, Int level) : _graph(std::move(graph)), _level(level) {}
  GraphModelRef _graph;
  Int _level = 0;
};

// One element of a graph (node, port list or port): the graph and the element's key.
class GraphNode {
public:
  GraphNode() = default;
  GraphNode(GraphModelRef graph, Int64 key) : _graph(std::move(graph)), _key(key) {}

  // The graph still holds the element.
  bool IsValid() const;
  bool IsEmpty() const { return !_graph.IsValid(); }
  const GraphModelRef& GetGraph() const { return _graph; }
  // The element's number in its graph: while the graph holds the element,
  // GraphNode(graph, key) finds it again (a rollback may give the number to a later one).
  Int64 GetElementKey() const { return _key; }
  NodePath GetPath() const;
  Id GetId() const { return GetPath().GetLastId(); }
  NODE_KIND GetKind() const;
  // The child with that id whose kind is in the mask; an empty node when none.
  Result<GraphNode> FindChild(const Id& id, NODE_KIND mask) const;
  // Appends the children whose kind is in the mask, in their order.
  Result<void> GetChildren(std::vector<GraphNode>& children, NODE_KIND mask) const;
  GraphNode GetParent() const;
  // A new child port of a port or port list; an empty id is replaced by "_0", "_1", ...
  Result<GraphNode> AddPort(const Id& id) const;
  Result<void> Remove() const;
  Result<Data> GetValue(const Id& attribute) const;
  Result<void> SetValue(const Id& attribute, const Data& value) const;
  // Marks the attribute as changed without changing it.
  Result<void> TouchValue(const Id& attribute) const;

  // The node's input list "<" or output list ">"; an empty node when none.
  GraphNode GetPortList(PORT_DIR direction) const;
  // The element itself or its nearest ancestor whose kind is in the mask (a port's node).
  Result<GraphNode> GetAncestor(NODE_KIND mask) const;
  bool IsSame(const GraphNode& other) const { return *this == other && IsValid(); }
  // Connects this port as source to the target port (reverse swaps the two).
  Result<void> Connect(const GraphNode& target, Wires wires = WIRES_NORMAL, bool reverse = false) const;
  // Removes the port's connections on one side whose wire records share a byte with wires.
  Result<void> RemoveConnections(PORT_DIR direction, Wires wires) const;
  // Appends the port's connections on one side: the port at the other end and the wire
  // record masked by mask (connections sharing nothing with mask are left out).
  Result<void> GetConnections(PORT_DIR direction, std::vector<GraphConnection>& connections,
                              Wires mask = WIRES_ALL_MASK) const;

  friend bool operator==(const GraphNode& a, const GraphNode& b) { return a._graph == b._graph && a._key == b._key; }

private:
  friend class GraphModelImpl;
  GraphModelRef _graph;
  Int64 _key = 0;
};

struct GraphConnection {
  GraphNode port;
  Wires wires = 0;
};

// The node editor's selection in a graph.
namespace GraphModelHelper {
// Hands the selected elements whose kind is in the mask to the receiver, in the order they
// were selected, until it answers false.
Result<void> GetSelectedNodes(const GraphModelRef& graph, NODE_KIND mask,
                              const std::function<bool(const GraphNode&)>& receiver);
}  // namespace GraphModelHelper

// A readable form of an element for messages: its path text, "null" for an empty node.
String NodeToString(const GraphNode& node);

// The error text of a graph call on an empty node.
inline constexpr const char* kGraphNodeWithoutGraph = "Illegal state: Condition this->PrivateGetGraph() not fulfilled. ";

// The element that owns a graph (a node material); null when none.
BaseList2D* GetGraphOwner(const GraphModelRef& graph);
// The node space a graph belongs to.
Id GetGraphNodeSpace(const GraphModelRef& graph);

// A link value to an element (null allowed) as a graph of owner's node space stores it; an
// error without owner. Resolving answers the element while it lives in the owner's
// document, else null.
Result<Data> MakeLinkValue(const BaseList2D* owner, const Id& nodeSpace, BaseList2D* element);
Result<BaseList2D*> ResolveLinkValue(const BaseList2D* owner, const Id& nodeSpace, const Data& value);

}  // namespace maxon
#pragma GCC visibility pop
