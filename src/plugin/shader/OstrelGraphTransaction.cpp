/*
 * Opens a transaction on whichever graph the constructor's argument leads to and commits it in the
 * destructor. The three constructors differ in how they reach the graph and then share Open, which
 * records graph and transaction once the host has begun one. The graph is kept for the error line
 * of a failed commit.
 */
#include "plugin/shader/OstrelGraphTransaction.h"

#include "c4d.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelMaterialGraph.h"
#include "plugin/util/logging/Logging.h"

OstrelGraphTransaction::OstrelGraphTransaction(const OstrelShaderNode* node) {
  // The kind is tested before the cast, since it is what tells that the node is an
  // OstrelGraphShaderNode.
  if (node && node->GetKind() == OSTREL_NODE_KIND_GRAPH && node->IsValid())
    Open(static_cast<const OstrelGraphShaderNode*>(node)->GetGraphNode().GetGraph());
}

OstrelGraphTransaction::OstrelGraphTransaction(const OstrelMaterialGraph& network) {
  if (network.graph.IsValid()) Open(network.graph);
}

OstrelGraphTransaction::OstrelGraphTransaction(const maxon::GraphModelRef& graph) {
  if (graph.IsValid()) Open(graph);
}

namespace {

// The returned pointer can point into the caller's storage, so storage must outlive the use of the
// name.
const char* OwnerName(const maxon::GraphModelRef& graph, std::string& storage) {
  const BaseList2D* owner = maxon::GetGraphOwner(graph);
  if (!owner) return "???";
  storage = owner->GetName().GetUtf8();
  return storage.c_str();
}

}  // namespace

void OstrelGraphTransaction::Open(const maxon::GraphModelRef& graph) {
  maxon::Result<maxon::GraphTransaction> begun = graph.BeginTransaction();
  if (!begun) {
    // The caller's edits will fail outside a transaction; say why once.
    std::string name;
    LogErrorResult(begun.GetError(), "Failed to begin transaction to modify material %s", OwnerName(graph, name));
    return;
  }
  _graph = graph;
  _transaction = std::move(begun).GetValue();
}

OstrelGraphTransaction& OstrelGraphTransaction::operator=(OstrelGraphTransaction&& other) noexcept {
  if (this != &other) {
    _transaction = std::move(other._transaction);  // an open transaction here is rolled back
    _graph = std::move(other._graph);
  }
  return *this;
}

OstrelGraphTransaction::~OstrelGraphTransaction() {
  if (!_transaction.IsOpen()) return;
  const maxon::Result<void> committed = _transaction.Commit();
  if (committed) return;
  std::string name;
  LogErrorResult(committed.GetError(), "Failed to end transaction to modify material %s", OwnerName(_graph, name));
}
