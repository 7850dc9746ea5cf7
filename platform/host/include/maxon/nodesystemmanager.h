// The node system behind a node graph: its manager with the main view, the manager's
// observables (a committed transaction, the manager's own destruction), the modification
// listing with GraphModelInterface::MODIFIED flags, transactions with settings, and graph
// copies (CloneGraph, SetOriginal).
//
// One manager per graph model, made on first request and kept by the graph; its main view is
// that graph. ObservableTransactionCommitted calls its observers synchronously on the
// committing thread inside the commit of an outermost transaction (they may edit the graph
// and commit again: the calls nest). ObserverDestroyed calls its observers when the manager
// goes (the graph's end, or host_testing::DestroyNodeSystemManager).
//
// Flags this stand-in reports (an assumption: what the real host reports per edit cannot be
// checked here): a port value written DATA_ATTRIBUTE_MASK on the port; any other attribute
// of an element, and a rollback (on the root), DIRECT_META_ATTRIBUTE; an element added
// NODE_ADDED; removed NODE_REMOVED (handed over as an invalid node); a connection made or
// removed INPUT_CONNECTION on its target port and OUTPUT_CONNECTION on its source port.
#pragma once
#pragma GCC visibility push(default)
#include <functional>
#include <memory>

#include "maxon/data.h"
#include "maxon/graph.h"
#include "maxon/result.h"

namespace maxon {

struct GraphModelInterface {
  enum MODIFIED : UInt32 {
    NONE = 0,
    DIRECT_ATTRIBUTE = 0x2,
    DIRECT_META_ATTRIBUTE = 0x4,
    INHERITED_ATTRIBUTE = 0x8,
    SYNTHESIZED_ATTRIBUTE = 0x10,
    NODE_ADDED = 0x40,
    INPUT_CONNECTION = 0x100,
    OUTPUT_CONNECTION = 0x200,
    NODE_REMOVED = 0x400,
    DATA_ATTRIBUTE_MASK = 0x1a,
  };
};

// An observer function ("net.maxon.class.functionbase" bound to a delegate): compared by
// identity when it is removed again.
using ObserverFunctionRef = std::shared_ptr<const std::function<void()>>;

class ObservableImpl;
class Observable {
public:
  Observable() = default;
  explicit Observable(std::shared_ptr<ObservableImpl> impl) : _impl(std::move(impl)) {}
  bool IsValid() const { return _impl != nullptr; }
  Result<void> AddObserver(const ObserverFunctionRef& observer) const;
  // Removing an observer that is not there is no error.
  Result<void> RemoveObserver(const ObserverFunctionRef& observer) const;
  Int GetObserverCount() const;

private:
  std::shared_ptr<ObservableImpl> _impl;
};

class NodeSystemManagerImpl;
class NodeSystemManagerRef {
public:
  NodeSystemManagerRef() = default;
  explicit NodeSystemManagerRef(std::shared_ptr<NodeSystemManagerImpl> impl) : _impl(std::move(impl)) {}
  bool IsValid() const { return _impl != nullptr; }
  // The main view; an empty graph when the graph is gone.
  GraphModelRef GetMainView() const;
  // The observable; with create false an empty one when it was never asked for.
  Result<Observable> ObservableTransactionCommitted(bool create) const;
  Result<Observable> ObserverDestroyed(bool create) const;
  const std::shared_ptr<NodeSystemManagerImpl>& GetImpl() const { return _impl; }

private:
  std::shared_ptr<NodeSystemManagerImpl> _impl;
};

// A weak reference to a manager: Lock answers an empty reference once the manager is gone.
class NodeSystemManagerWeakRef {
public:
  NodeSystemManagerWeakRef() = default;
  NodeSystemManagerWeakRef(const NodeSystemManagerRef& manager) : _impl(manager.GetImpl()) {}
  NodeSystemManagerRef Lock() const { return NodeSystemManagerRef(_impl.lock()); }

private:
  std::weak_ptr<NodeSystemManagerImpl> _impl;
};

// The manager of a graph (made on the first request); an error for an empty graph.
Result<NodeSystemManagerRef> GetManager(const GraphModelRef& graph);

// Hands every element changed after the stamp with its flags to the receiver, oldest change
// first, until it answers false or an error (which is returned). The last argument is kept
// for the host's signature. An error for an empty graph, or when the listing is refused
// (host_testing::RefuseModificationListing).
using ModificationReceiver = std::function<Result<bool>(const GraphNode& element, GraphModelInterface::MODIFIED flags)>;
Result<bool> GetModificationsSince(const GraphModelRef& view, Int stamp, const ModificationReceiver& receiver, bool flag);

// Transaction settings: the undo mode under "net.maxon.nodes.undomode" (an Int64).
inline const Id NODES_UNDOMODE("net.maxon.nodes.undomode");
enum class UNDO_MODE : Int64 { NONE = 0, START = 1, ADD = 2 };
// A transaction whose settings are recorded (host_testing::TakeTransactionUndoModes).
Result<GraphTransaction> BeginTransaction(const GraphModelRef& graph, const DataDictionary& settings);

// A private copy of a graph (the same owner and node space, no manager, no history).
Result<GraphModelRef> CloneGraph(const GraphModelRef& source);
// Marks copy as a copy of source; an error for an empty graph.
Result<void> SetOriginal(const GraphModelRef& copy, const GraphModelRef& source);
// The graph a copy was made from; empty for none.
GraphModelRef GetOriginal(const GraphModelRef& copy);

}  // namespace maxon
#pragma GCC visibility pop
