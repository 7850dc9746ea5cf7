// The change handler of one node-material graph: told after every transaction that the
// graph's node system commits, it collects the edits since it last looked and queues the
// follow-up edits on the main thread (NodeChangeCollection.cpp, NodeChangeReactions.cpp).
// Handlers are made, found, suspended and removed per graph by NodeSystemObserverRegistry.
//
// Suspension is one flag: Suspend sets it and Resume clears it, so of nested suspensions of
// one graph the first to end ends it. A suspended handler only moves its stamp past the commits.
#pragma once
#include <atomic>
#include <memory>

#include "maxon/graph.h"
#include "maxon/result.h"

namespace ostrel {

class NodeSystemChangedHandler {
public:
  virtual ~NodeSystemChangedHandler() = default;
  // Run once when the handler is attached to a graph's node system.
  virtual maxon::Result<void> Initialize(const maxon::GraphModelRef& graph) = 0;
  // Run after each committed transaction of the node system, with its main view.
  virtual maxon::Result<void> HandleGraphChanged(const maxon::GraphModelRef& graph) = 0;
};

}  // namespace ostrel

// The strong reference under which handlers are kept (the data type
// "com.quandrel.ostrel.datatype.nodesystemchangedhandlerref"): the last one frees the handler.
using NodeSystemChangedHandlerRef = std::shared_ptr<ostrel::NodeSystemChangedHandler>;

class OstrelNodeSystemChangedHandler : public ostrel::NodeSystemChangedHandler,
                                       public std::enable_shared_from_this<OstrelNodeSystemChangedHandler> {
public:
  // The graph's current modification stamp (0 for no graph).
  maxon::Result<void> Initialize(const maxon::GraphModelRef& graph) override;
  maxon::Result<void> HandleGraphChanged(const maxon::GraphModelRef& graph) override;

  void Suspend() { _suspended = true; }
  void Resume() { _suspended = false; }
  bool IsSuspended() const { return _suspended.load(); }
  Int GetModificationStamp() const { return _modificationStamp.load(); }

private:
  std::atomic<Int> _modificationStamp{0};
  std::atomic<bool> _suspended{false};
};
