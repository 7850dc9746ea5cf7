// The process-wide registry of node-material change handlers: one handler per registered
// graph (keyed by the graph object's identity), counted registrations, and per graph one
// observation of its node system manager that tells the graph's handlers about every
// committed transaction and leaves the registry when the manager is destroyed.
//
// Who calls in: the viewport material registers its graph on Initialize and unregisters it
// when destroyed; node commands suspend a graph's handler around their own edits; the end of
// the host's activity clears the registry.
//
// Locks: the registry lock guards both tables and is always taken before an observation's
// lock, which guards its handler table. No handler runs, no host call is made and nothing is
// freed while either lock is held: observations and handlers are made before the registry
// lock is taken and released after it is let go. A registration that finds its graph's
// observation or handler gone (the manager was destroyed, or making them failed) makes them
// again.
#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "maxon/graph.h"
#include "plugin/shader/node/NodeSystemChangedHandler.h"
#include "plugin/shader/node/NodeSystemObservation.h"

struct HandlerRegistration {
  UInt64 registrationId = 0;
  Int32 count = 0;
};

class NodeSystemObserverRegistry {
public:
  ~NodeSystemObserverRegistry() { Clear(); }
  // Registers the graph once more (see the file comment); failures are logged.
  void Register(const maxon::GraphModelRef& graph);
  // Undoes one registration; the last one removes the handler and the observation.
  void Unregister(const maxon::GraphModelRef& graph);
  // The manager of the key was destroyed: only its observation goes.
  void RemoveObservation(GraphKey key);
  // The graph's handler; null without registration or observation (an error is logged).
  NodeSystemChangedHandlerRef GetHandler(const maxon::GraphModelRef& graph);
  Int32 GetRegistrationCount(const maxon::GraphModelRef& graph);
  bool HasObservation(const maxon::GraphModelRef& graph);
  UInt64 GetNextRegistrationId() const { return _nextRegistrationId.load(); }
  // Empties both tables (the end of the host's activity); registration ids go on counting.
  void Clear();

private:
  std::atomic<UInt64> _nextRegistrationId{0};
  std::map<GraphKey, HandlerRegistration> _registrations;
  std::map<GraphKey, std::shared_ptr<NodeSystemObservation>> _observations;
  std::mutex _lock;
};

// The registry, made on first use.
NodeSystemObserverRegistry& GetNodeSystemObserverRegistry();
void RegisterNodeSystemChangedHandler(const maxon::GraphModelRef& graph);
void UnregisterNodeSystemChangedHandler(const maxon::GraphModelRef& graph);
// True suspends the graph's handler, false ends its suspension (a flag, not a count).
void SetNodeSystemChangedHandlerSuspended(const maxon::GraphModelRef& graph, bool suspended);
