#include "plugin/shader/OstrelGraphTransaction.h"

#include "c4d.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/util/Logging.h"

OstrelGraphTransaction::OstrelGraphTransaction(const OstrelShaderNode* node) {
  if (node && node->GetKind() == OSTREL_NODE_KIND_GRAPH && node->IsValid())
    Open(static_cast<const OstrelGraphShaderNode*>(node)->GetGraphNode().GetGraph());
}

OstrelGraphTransaction::OstrelGraphTransaction(const maxon::GraphModelRef& graph) { Open(graph); }

void OstrelGraphTransaction::Open(const maxon::GraphModelRef& graph) {
  maxon::Result<maxon::GraphTransaction> begun = graph.BeginTransaction();
  if (!begun) return;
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
  const BaseList2D* owner = maxon::GetGraphOwner(_graph);
  LogErrorResult(committed.GetError(), "Failed to end transaction to modify material %s",
                 owner ? owner->GetName().GetUtf8().c_str() : "???");
}
