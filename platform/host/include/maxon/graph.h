// The host's node graphs (node materials): a counted graph model holding a tree of nodes;
// every node has an input list "<" and an output list ">" holding its ports, and ports may
// have child ports. Elements carry attributes (typed values by attribute Id). Edits are
// made inside transactions, which nest: a commit keeps the changes, a rollback restores the
// graph as it was when the transaction began. An edit made outside any transaction fails.
//
// Nodes are instantiated from templates registered by asset id (host_testing_nodes.h).
#pragma once
#include <memory>
#include <vector>

#include "maxon/data.h"

class BaseList2D;

namespace maxon {

// Kinds of graph elements, combinable as masks.
enum class NODE_KIND : Int32 {
  NONE = 0,
  NODE = 1,
  INPUTS = 2,
  OUTPUTS = 4,
  INPORT = 8,
  OUTPORT = 16,
  PORT_MASK = INPORT | OUTPORT,
  ALL_MASK = 31,
};
inline bool KindMatches(NODE_KIND kind, NODE_KIND mask) {
  return (static_cast<Int32>(kind) & static_cast<Int32>(mask)) != 0;
}

// Attribute ids the graphs know.
namespace graph_attributes {
inline const Id VALUE("value");                      // a port's own value (empty when it has none)
inline const Id EFFECTIVE_VALUE("effectivevalue");   // a port's value in force (own, else template default)
inline const Id FIXED_TYPE("fixedtype");             // a port's data type Id
inline const Id DEFAULT_VALUE("net.maxon.description.data.base.defaultvalue");  // written to set a port's value
inline const Id NAME("net.maxon.node.base.name");
inline const Id EFFECTIVE_NAME("effectivename");     // the name, else the node's id
inline const Id ASSET_ID("net.maxon.node.attribute.assetid");  // AssetIdWithVersion
inline const Id ORDER_INDEX("net.maxon.node.attribute.orderindex");
}  // namespace graph_attributes

// The path of an element from the graph's root: one Id per level; ports are reached
// through their node's list ("<" or ">"). Text form: the Ids joined with "/".
class NodePath {
public:
  NodePath() = default;
  explicit NodePath(std::vector<Id> parts) : _parts(std::move(parts)) {}
  // From the text form; an empty text gives the empty path.
  static NodePath FromCString(const char* text);

  bool IsEmpty() const { return _parts.empty(); }
  Int GetCount() const { return static_cast<Int>(_parts.size()); }
  // The last Id; the empty Id for the empty path.
  Id GetLastId() const { return _parts.empty() ? Id() : _parts.back(); }
  const std::vector<Id>& GetParts() const { return _parts; }
  NodePath Append(const Id& part) const;
  String ToString() const;
  std::uint64_t GetHashCode() const;

  friend bool operator==(const NodePath& a, const NodePath& b) { return a._parts == b._parts; }
  // A total order: part by part (by text), a prefix first.
  friend bool operator<(const NodePath& a, const NodePath& b);

private:
  std::vector<Id> _parts;
};

class GraphModelImpl;
class GraphNode;
class GraphTransaction;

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
  Result<GraphTransaction> BeginTransaction() const;
  // Counts the changes made so far (for tests and observers).
  Int GetModificationStamp() const;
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

  friend bool operator==(const GraphNode& a, const GraphNode& b) { return a._graph == b._graph && a._key == b._key; }

private:
  GraphModelRef _graph;
  Int64 _key = 0;
};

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
