/*
 * Keeps two tables under the same graph key: how often a graph is registered and under which
 * handler id, and the observation that holds the handler. Register fills both, and the last
 * Unregister empties both for that graph. Destruction of the manager removes the observation
 * alone, so the count outlives it and the next Register attaches a new observation to the old
 * count. The free functions at the end forward to the one shared registry.
 */
#include "plugin/shader/node/NodeSystemObserverRegistry.h"

#include <utility>

#include "c4d_baselist.h"
#include "plugin/util/logging/Logging.h"

namespace {

constexpr const char* kRegisterFailed = "Failed to register Ostrel node system change handler for material %s";

std::string OwnerName(const maxon::GraphModelRef& graph) {
  const BaseList2D* owner = maxon::GetGraphOwner(graph);
  return owner ? owner->GetName().GetUtf8() : std::string();
}

}  // namespace

NodeSystemObserverRegistry& GetNodeSystemObserverRegistry() {
  static NodeSystemObserverRegistry registry;
  return registry;
}

void NodeSystemObserverRegistry::Register(const maxon::GraphModelRef& graph) {
  // A graph without an owner is neither counted nor observed. Unregister has no such check, so a
  // graph that has lost its owner since can still be unregistered.
  if (!maxon::GetGraphOwner(graph)) return;
  const GraphKey key = GetGraphKey(graph);
  // Must be called with the registry lock held. It counts only when registration, observation and
  // handler all exist, and otherwise changes nothing.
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
  // The counter is atomic, so no lock is needed. An id drawn here is simply lost if another thread
  // finishes first, so ids may have gaps.
  const UInt64 id = _nextRegistrationId++;
  maxon::Result<std::shared_ptr<NodeSystemObservation>> created = NodeSystemObservation::Create(graph);
  if (!created) {
    {
      std::lock_guard lock(_lock);
      // Counted all the same: its unregistration would otherwise end a later, working one early.
      HandlerRegistration& registration = _registrations[key];
      // A count of 0 means that the entry was created just now. An older one keeps its id: with
      // count 2 and its observation gone, a failed attempt makes the count 3 under the old id.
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
    // Checked again because another thread may have registered the graph while the lock was free.
    if (countOnce()) {
      unused = std::move(observation);  // another thread finished first
    } else {
      auto& slot = _observations[key];
      // An observation already in the slot is kept and receives the new handler; the one made here
      // is discarded, so the slot's observation is not replaced.
      if (slot) unused = std::exchange(observation, slot);
      else slot = observation;
      HandlerRegistration& registration = _registrations[key];
      // The new id replaces the old one while the count goes on: a graph with count 2 whose
      // manager was destroyed reaches 3 here, and three Unregister calls are needed to end it.
      registration.registrationId = id;
      ++registration.count;
    }
  }
  unused.reset();
  // Null here means that countOnce succeeded above and the observation was moved to unused.
  if (!observation) return;
  // AddHandler stores the handler before initialising it, so after an error from Initialize it
  // stays in the table and the registration stays counted.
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
      // With count 2 the first call leaves 1 and returns; the second reaches 0 and goes on to
      // remove the entry.
      if (--registration->second.count > 0) return;
      id = registration->second.registrationId;
      _registrations.erase(registration);
    }
    // After the manager's destruction there may be a registration but no observation; then only
    // the entry above is erased.
    if (const auto found = _observations.find(key); found != _observations.end()) {
      observation = std::move(found->second);
      _observations.erase(found);
    }
  }
  // Handler and observation (with its host unsubscription) go outside the lock.
  if (observation) (void)observation->RemoveHandler(id);
}

void NodeSystemObserverRegistry::RemoveObservation(GraphKey key) {
  // Declared outside the locked block so that a last reference is dropped after the unlock. The
  // registration entry is left alone on purpose of its count, which later Unregister calls still
  // run down.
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
    // An unregistered or unobserved graph is an ordinary case and gives null without a log entry;
    // only a handler missing from an observation that was found is logged below.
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
  // Registrations whose observation failed or is gone count too, so a positive number does not
  // prove that the graph is observed; HasObservation tells that.
  return registration == _registrations.end() ? 0 : registration->second.count;
}

bool NodeSystemObserverRegistry::HasObservation(const maxon::GraphModelRef& graph) {
  std::lock_guard lock(_lock);
  return _observations.count(GetGraphKey(graph)) > 0;
}

void NodeSystemObserverRegistry::Clear() {
  // The tables are swapped into these locals and freed at the end of the function, after the
  // unlock, because destroying an observation calls into the host.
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

// Does nothing when the graph has no handler or one of another type.
void SetNodeSystemChangedHandlerSuspended(const maxon::GraphModelRef& graph, bool suspended) {
  const NodeSystemChangedHandlerRef handler = GetNodeSystemObserverRegistry().GetHandler(graph);
  auto* own = dynamic_cast<OstrelNodeSystemChangedHandler*>(handler.get());
  if (!own) return;
  if (suspended) own->Suspend();
  else own->Resume();
}
