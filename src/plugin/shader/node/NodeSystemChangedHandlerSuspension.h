// A scope that suspends one graph's change handler (found through the registry) and resumes
// that same handler when it ends.
#pragma once
#include "maxon/graph.h"
#include "plugin/shader/node/NodeSystemChangedHandler.h"

// Suspends the graph's handler while the scope lives.
class NodeSystemChangedHandlerSuspension {
public:
  explicit NodeSystemChangedHandlerSuspension(const maxon::GraphModelRef& graph);
  ~NodeSystemChangedHandlerSuspension();
  NodeSystemChangedHandlerSuspension(const NodeSystemChangedHandlerSuspension&) = delete;
  NodeSystemChangedHandlerSuspension& operator=(const NodeSystemChangedHandlerSuspension&) = delete;

private:
  maxon::GraphModelRef _graph;
  NodeSystemChangedHandlerRef _handler;  // the one suspended, resumed at the end
};
