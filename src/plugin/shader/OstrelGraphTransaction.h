// The scope inside which a node material's graph is edited: opened on construction (on the
// graph of a valid graph shader node, of a network handle, or on a given graph), committed
// when the scope ends; there is no abandoning it. Nothing to open on (a legacy network, a
// node of another kind, an empty graph) leaves it closed without a word; a begin that the
// host refuses leaves it closed with one error line, and the caller's edits then fail on
// their own. A failed commit names the owning material ("???" when none) in one error line.
// Moving onto an open scope rolls that one back.
#pragma once
#include "maxon/graph.h"

class OstrelMaterialGraph;
class OstrelShaderNode;

class OstrelGraphTransaction {
public:
  OstrelGraphTransaction() = default;
  explicit OstrelGraphTransaction(const OstrelShaderNode* node);
  explicit OstrelGraphTransaction(const OstrelMaterialGraph& network);
  explicit OstrelGraphTransaction(const maxon::GraphModelRef& graph);
  OstrelGraphTransaction(OstrelGraphTransaction&& other) noexcept = default;
  OstrelGraphTransaction& operator=(OstrelGraphTransaction&& other) noexcept;
  OstrelGraphTransaction(const OstrelGraphTransaction&) = delete;
  OstrelGraphTransaction& operator=(const OstrelGraphTransaction&) = delete;
  ~OstrelGraphTransaction();

  bool IsOpen() const { return _transaction.IsOpen(); }

private:
  void Open(const maxon::GraphModelRef& graph);
  maxon::GraphModelRef _graph;
  maxon::GraphTransaction _transaction;
};
