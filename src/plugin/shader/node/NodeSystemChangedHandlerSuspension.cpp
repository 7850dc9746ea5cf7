/*
 * One lookup in the constructor fixes the handler for the scope's whole life, so the destructor
 * resumes the same object even if the graph was unregistered in between.
 */
#include "plugin/shader/node/NodeSystemChangedHandlerSuspension.h"

#include "plugin/shader/node/NodeSystemObserverRegistry.h"

NodeSystemChangedHandlerSuspension::NodeSystemChangedHandlerSuspension(const maxon::GraphModelRef& graph)
    : _graph(graph), _handler(GetNodeSystemObserverRegistry().GetHandler(graph)) {
  // The cast gives null for no handler or another handler type; the scope then does nothing.
  if (auto* own = dynamic_cast<OstrelNodeSystemChangedHandler*>(_handler.get())) own->Suspend();
}

NodeSystemChangedHandlerSuspension::~NodeSystemChangedHandlerSuspension() {
  if (auto* own = dynamic_cast<OstrelNodeSystemChangedHandler*>(_handler.get())) own->Resume();
}
