/*
 * Ties the commit and destruction events of one node system manager to a table of handlers. Create
 * subscribes two functions, AddHandler fills the table, and each commit then runs through
 * NotifyHandlers with a snapshot of it. Destruction of the manager goes through
 * RemoveFromRegistry, which drops the registry's reference. The table is never edited in place:
 * writers replace it whole under the lock, so a running notification keeps the one it took.
 */
#include "plugin/shader/node/NodeSystemObservation.h"

#include <utility>

#include "plugin/shader/node/NodeSystemObserverRegistry.h"

// The key is the object's bare address and holds no reference, so it stays usable after the graph
// is gone, but a later graph may get the same value.
GraphKey GetGraphKey(const maxon::GraphModelRef& graph) {
  return reinterpret_cast<GraphKey>(graph.GetImpl().get());
}

NodeSystemObservation::~NodeSystemObservation() {
  // The manager is held weakly; once it is gone there is nothing left to unsubscribe from.
  const maxon::NodeSystemManagerRef manager = _manager.Lock();
  if (!manager.IsValid()) return;
  if (maxon::Result<maxon::Observable> committed = manager.ObservableTransactionCommitted(false);
      committed && committed.GetValue().IsValid())
    (void)committed.GetValue().RemoveObserver(_commitObserver);
  if (maxon::Result<maxon::Observable> destroyed = manager.ObserverDestroyed(false);
      destroyed && destroyed.GetValue().IsValid())
    (void)destroyed.GetValue().RemoveObserver(_destroyedObserver);
}

maxon::Result<std::shared_ptr<NodeSystemObservation>> NodeSystemObservation::Create(const maxon::GraphModelRef& graph) {
  auto observation = std::make_shared<NodeSystemObservation>();
  observation->_graphKey = GetGraphKey(graph);
  maxon::Result<maxon::NodeSystemManagerRef> manager = maxon::GetManager(graph);
  if (!manager) return manager.GetError();
  // The observer functions hold the observation weakly: only the registry keeps it alive.
  const std::weak_ptr<NodeSystemObservation> weak = observation;
  maxon::Result<maxon::Observable> committed = manager.GetValue().ObservableTransactionCommitted(true);
  if (!committed) return committed.GetError();
  auto onCommit = std::make_shared<const std::function<void()>>([weak] {
    if (const std::shared_ptr<NodeSystemObservation> self = weak.lock()) self->NotifyHandlers();
  });
  if (maxon::Result<void> added = committed.GetValue().AddObserver(onCommit); !added) return added.GetError();
  // Kept because the destructor has to hand RemoveObserver the same function object that was
  // added.
  observation->_commitObserver = onCommit;
  maxon::Result<maxon::Observable> destroyed = manager.GetValue().ObserverDestroyed(true);
  if (!destroyed) return destroyed.GetError();
  auto onDestroyed = std::make_shared<const std::function<void()>>([weak] {
    if (const std::shared_ptr<NodeSystemObservation> self = weak.lock()) self->RemoveFromRegistry();
  });
  if (maxon::Result<void> added = destroyed.GetValue().AddObserver(onDestroyed); !added) return added.GetError();
  observation->_destroyedObserver = onDestroyed;
  // Set last: until then NotifyHandlers finds no manager and returns without running a handler.
  observation->_manager = manager.GetValue();
  return observation;
}

maxon::Result<void> NodeSystemObservation::AddHandler(UInt64 registrationId, const NodeSystemChangedHandlerRef& handler) {
  // Declared outside the locked block, so the replaced table is released after the lock is let go.
  std::shared_ptr<const HandlerTable> previous;
  {
    std::lock_guard lock(_lock);
    auto table = _handlers ? std::make_shared<HandlerTable>(*_handlers) : std::make_shared<HandlerTable>();
    (*table)[registrationId] = handler;
    previous = std::exchange(_handlers, std::move(table));
  }
  // Initialize runs after the unlock, so a handler may call back into this observation without
  // deadlocking on the non-recursive mutex.
  const maxon::NodeSystemManagerRef manager = _manager.Lock();
  if (!manager.IsValid()) return maxon::OK;
  return handler->Initialize(manager.GetMainView());
}

NodeSystemChangedHandlerRef NodeSystemObservation::RemoveHandler(UInt64 registrationId) {
  NodeSystemChangedHandlerRef removed;
  // Locals are destroyed in reverse order: declared before the guard, the old table is released
  // after the unlock.
  std::shared_ptr<const HandlerTable> previous;
  std::lock_guard lock(_lock);
  if (!_handlers || !_handlers->count(registrationId)) return removed;
  auto table = std::make_shared<HandlerTable>(*_handlers);
  // Moves out of the new copy only. The old table, and the snapshot of a running notification, may
  // still share the handler, which is freed when the last of them lets go.
  removed = std::move((*table)[registrationId]);
  table->erase(registrationId);
  previous = std::exchange(_handlers, std::move(table));
  return removed;
}

maxon::Result<NodeSystemChangedHandlerRef> NodeSystemObservation::GetHandler(UInt64 registrationId) const {
  std::lock_guard lock(_lock);
  if (_handlers)
    if (const auto it = _handlers->find(registrationId); it != _handlers->end() && it->second) return it->second;
  return maxon::Error(maxon::String("Illegal state: no handler is stored under the registration. "));
}

bool NodeSystemObservation::HasHandler(UInt64 registrationId) const {
  std::lock_guard lock(_lock);
  return _handlers && _handlers->count(registrationId) > 0;
}

void NodeSystemObservation::NotifyHandlers() {
  std::shared_ptr<const HandlerTable> snapshot;
  {
    std::lock_guard lock(_lock);
    // A handler removed during the loop below is still told about this commit; one added meanwhile
    // waits for the next.
    snapshot = _handlers;
  }
  const maxon::NodeSystemManagerRef manager = _manager.Lock();
  if (!manager.IsValid() || !snapshot) return;
  const maxon::GraphModelRef view = manager.GetMainView();
  for (const auto& [id, handler] : *snapshot) {
    if (!handler) continue;
    // One handler's error does not keep the remaining ones from being told.
    if (maxon::Result<void> handled = handler->HandleGraphChanged(view); !handled)
      handled.GetError().DiagOutput();
  }
}

// Called from the destruction observer, whose locked pointer keeps this object alive until the
// call returns, even though the registry lets go of it here.
void NodeSystemObservation::RemoveFromRegistry() { GetNodeSystemObserverRegistry().RemoveObservation(_graphKey); }
