// The registry of node-material change handlers and the observations of node systems.
#include "plugin/shader/node/NodeSystemObserverRegistry.h"

#include <utility>

#include "c4d_baselist.h"
#include "plugin/util/logging/Logging.h"

GraphKey GetGraphKey(const maxon::GraphModelRef& graph) {
  return reinterpret_cast<GraphKey>(graph.GetImpl().get());
}

namespace {

constexpr const char* kRegisterFailed = "Failed to register Ostrel node system change handler for material %s";

std::string OwnerName(const maxon::GraphModelRef& graph) {
  const BaseList2D* owner = maxon::GetGraphOwner(graph);
  return owner ? owner->GetName().GetUtf8() : std::string();
}

}  // namespace

// ---- observation

NodeSystemObservation::~NodeSystemObservation() {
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
  observation->_commitObserver = onCommit;
  maxon::Result<maxon::Observable> destroyed = manager.GetValue().ObserverDestroyed(true);
  if (!destroyed) return destroyed.GetError();
  auto onDestroyed = std::make_shared<const std::function<void()>>([weak] {
    if (const std::shared_ptr<NodeSystemObservation> self = weak.lock()) self->RemoveFromRegistry();
  });
  if (maxon::Result<void> added = destroyed.GetValue().AddObserver(onDestroyed); !added) return added.GetError();
  observation->_destroyedObserver = onDestroyed;
  observation->_manager = manager.GetValue();
  return observation;
}

maxon::Result<void> NodeSystemObservation::AddHandler(UInt64 registrationId, const NodeSystemChangedHandlerRef& handler) {
  std::shared_ptr<const HandlerTable> previous;
  {
    std::lock_guard lock(_lock);
    auto table = _handlers ? std::make_shared<HandlerTable>(*_handlers) : std::make_shared<HandlerTable>();
    (*table)[registrationId] = handler;
    previous = std::exchange(_handlers, std::move(table));
  }
  const maxon::NodeSystemManagerRef manager = _manager.Lock();
  if (!manager.IsValid()) return maxon::OK;
  return handler->Initialize(manager.GetMainView());
}

NodeSystemChangedHandlerRef NodeSystemObservation::RemoveHandler(UInt64 registrationId) {
  NodeSystemChangedHandlerRef removed;
  std::shared_ptr<const HandlerTable> previous;
  std::lock_guard lock(_lock);
  if (!_handlers || !_handlers->count(registrationId)) return removed;
  auto table = std::make_shared<HandlerTable>(*_handlers);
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
    snapshot = _handlers;
  }
  const maxon::NodeSystemManagerRef manager = _manager.Lock();
  if (!manager.IsValid() || !snapshot) return;
  const maxon::GraphModelRef view = manager.GetMainView();
  for (const auto& [id, handler] : *snapshot) {
    if (!handler) continue;
    if (maxon::Result<void> handled = handler->HandleGraphChanged(view); !handled)
      handled.GetError().DiagOutput();
  }
}

void NodeSystemObservation::RemoveFromRegistry() { GetNodeSystemObserverRegistry().RemoveObservation(_graphKey); }

// ---- registry

NodeSystemObserverRegistry& GetNodeSystemObserverRegistry() {
  static NodeSystemObserverRegistry registry;
  return registry;
}

void NodeSystemObserverRegistry::Register(const maxon::GraphModelRef& graph) {
  if (!maxon::GetGraphOwner(graph)) return;
  const GraphKey key = GetGraphKey(graph);
  auto countOnce = [&]() {
    const auto registration = _registrations.find(key);
    const auto observation = _observations.find(key);
    if (registration == _registrations.end() || observation == _observations.end() ||
        !observation->second->HasHandler(registration->second.registrationId))
      return false;
    ++registration->second.count;
    return true;
  };
  {
    std::lock_guard lock(_lock);
    if (countOnce()) return;
  }
  // The first registration, or one whose observation or handler is gone (a graph at a freed
  // graph's address would otherwise only be counted and stay unobserved): make them now,
  // outside the lock.
  const auto handler = std::make_shared<OstrelNodeSystemChangedHandler>();
  const UInt64 id = _nextRegistrationId++;
  maxon::Result<std::shared_ptr<NodeSystemObservation>> created = NodeSystemObservation::Create(graph);
  if (!created) {
    {
      std::lock_guard lock(_lock);
      // Counted all the same: its unregistration would otherwise end a later, working one early.
      HandlerRegistration& registration = _registrations[key];
      if (registration.count == 0) registration.registrationId = id;
      ++registration.count;
    }
    LogErrorResult(created.GetError(), kRegisterFailed, OwnerName(graph).c_str());
    return;
  }
  std::shared_ptr<NodeSystemObservation> unused;
  std::shared_ptr<NodeSystemObservation> observation = created.GetValue();
  {
    std::lock_guard lock(_lock);
    if (countOnce()) {
      unused = std::move(observation);  // another thread finished first
    } else {
      auto& slot = _observations[key];
      if (slot) unused = std::exchange(observation, slot);
      else slot = observation;
      HandlerRegistration& registration = _registrations[key];
      registration.registrationId = id;
      ++registration.count;
    }
  }
  unused.reset();
  if (!observation) return;
  if (maxon::Result<void> added = observation->AddHandler(id, handler); !added)
    LogErrorResult(added.GetError(), kRegisterFailed, OwnerName(graph).c_str());
}

void NodeSystemObserverRegistry::Unregister(const maxon::GraphModelRef& graph) {
  const GraphKey key = GetGraphKey(graph);
  std::shared_ptr<NodeSystemObservation> observation;
  UInt64 id = 0;
  {
    std::lock_guard lock(_lock);
    if (const auto registration = _registrations.find(key); registration != _registrations.end()) {
      if (--registration->second.count > 0) return;
      id = registration->second.registrationId;
      _registrations.erase(registration);
    }
    if (const auto found = _observations.find(key); found != _observations.end()) {
      observation = std::move(found->second);
      _observations.erase(found);
    }
  }
  // Handler and observation (with its host unsubscription) go outside the lock.
  if (observation) (void)observation->RemoveHandler(id);
}

void NodeSystemObserverRegistry::RemoveObservation(GraphKey key) {
  std::shared_ptr<NodeSystemObservation> observation;
  {
    std::lock_guard lock(_lock);
    if (const auto found = _observations.find(key); found != _observations.end()) {
      observation = std::move(found->second);
      _observations.erase(found);
    }
  }
}

NodeSystemChangedHandlerRef NodeSystemObserverRegistry::GetHandler(const maxon::GraphModelRef& graph) {
  const GraphKey key = GetGraphKey(graph);
  maxon::Result<NodeSystemChangedHandlerRef> handler = NodeSystemChangedHandlerRef();
  {
    std::lock_guard lock(_lock);
    const auto registration = _registrations.find(key);
    const auto observation = _observations.find(key);
    if (registration == _registrations.end() || observation == _observations.end()) return nullptr;
    handler = observation->second->GetHandler(registration->second.registrationId);
  }
  if (!handler) {
    LogErrorResult(handler.GetError(), "Failed to get node system changed handler");
    return nullptr;
  }
  return handler.GetValue();
}

Int32 NodeSystemObserverRegistry::GetRegistrationCount(const maxon::GraphModelRef& graph) {
  std::lock_guard lock(_lock);
  const auto registration = _registrations.find(GetGraphKey(graph));
  return registration == _registrations.end() ? 0 : registration->second.count;
}

bool NodeSystemObserverRegistry::HasObservation(const maxon::GraphModelRef& graph) {
  std::lock_guard lock(_lock);
  return _observations.count(GetGraphKey(graph)) > 0;
}

void NodeSystemObserverRegistry::Clear() {
  std::map<GraphKey, HandlerRegistration> registrations;
  std::map<GraphKey, std::shared_ptr<NodeSystemObservation>> observations;
  {
    std::lock_guard lock(_lock);
    registrations.swap(_registrations);
    observations.swap(_observations);
  }
}

void RegisterNodeSystemChangedHandler(const maxon::GraphModelRef& graph) { GetNodeSystemObserverRegistry().Register(graph); }

void UnregisterNodeSystemChangedHandler(const maxon::GraphModelRef& graph) {
  GetNodeSystemObserverRegistry().Unregister(graph);
}

void SetNodeSystemChangedHandlerSuspended(const maxon::GraphModelRef& graph, bool suspended) {
  const NodeSystemChangedHandlerRef handler = GetNodeSystemObserverRegistry().GetHandler(graph);
  auto* own = dynamic_cast<OstrelNodeSystemChangedHandler*>(handler.get());
  if (!own) return;
  if (suspended) own->Suspend();
  else own->Resume();
}

NodeSystemChangedHandlerSuspension::NodeSystemChangedHandlerSuspension(const maxon::GraphModelRef& graph)
    : _graph(graph), _handler(GetNodeSystemObserverRegistry().GetHandler(graph)) {
  if (auto* own = dynamic_cast<OstrelNodeSystemChangedHandler*>(_handler.get())) own->Suspend();
}

NodeSystemChangedHandlerSuspension::~NodeSystemChangedHandlerSuspension() {
  if (auto* own = dynamic_cast<OstrelNodeSystemChangedHandler*>(_handler.get())) own->Resume();
}
