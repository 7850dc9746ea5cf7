// One observation of a graph's node system manager: it keeps the graph's change handlers by
// registration id, tells them about every committed transaction and leaves the registry
// (NodeSystemObserverRegistry) when the manager is destroyed. Its lock guards its handler
// table; no handler runs while it is held.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "maxon/graph.h"
#include "maxon/nodesystemmanager.h"
#include "plugin/shader/node/NodeSystemChangedHandler.h"

using GraphKey = std::uintptr_t;
// The identity of the graph object a reference points to; 0 for none.
GraphKey GetGraphKey(const maxon::GraphModelRef& graph);

class NodeSystemObservation {
public:
  ~NodeSystemObservation();
  // Subscribes a new observation of the graph to its manager's commits and destruction.
  static maxon::Result<std::shared_ptr<NodeSystemObservation>> Create(const maxon::GraphModelRef& graph);

  // Stores the handler under the id, then initialises it with the manager's main view
  // (nothing when the manager is gone).
  maxon::Result<void> AddHandler(UInt64 registrationId, const NodeSystemChangedHandlerRef& handler);
  // Takes the handler out; the caller releases it.
  NodeSystemChangedHandlerRef RemoveHandler(UInt64 registrationId);
  // The handler under the id; an error for none.
  maxon::Result<NodeSystemChangedHandlerRef> GetHandler(UInt64 registrationId) const;
  bool HasHandler(UInt64 registrationId) const;
  // Runs HandleGraphChanged of every handler of a snapshot of the table with the manager's
  // main view, no lock held; a handler's error is written to the diagnostic output.
  void NotifyHandlers();
  void RemoveFromRegistry();
  GraphKey GetKey() const { return _graphKey; }

private:
  using HandlerTable = std::map<UInt64, NodeSystemChangedHandlerRef>;
  maxon::ObserverFunctionRef _destroyedObserver;
  maxon::ObserverFunctionRef _commitObserver;
  maxon::NodeSystemManagerWeakRef _manager;
  GraphKey _graphKey = 0;
  mutable std::mutex _lock;
  // Copy on write: a notification walks the table it took while writers replace it.
  std::shared_ptr<const HandlerTable> _handlers;
};
