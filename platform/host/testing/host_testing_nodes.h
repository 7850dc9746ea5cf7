// Test controls of the node graphs: node templates by asset id and refused commits.
#pragma once
#include <memory>
#include <vector>

#include "maxon/graph.h"

namespace host_testing {

// One port of a node template: its id, data type and default value, its child ports, and
// for a port whose entries a user adds (curve knots, list entries) the template of one
// entry, which AddPort instantiates.
struct NodeTemplatePort {
  maxon::Id id;
  maxon::DataType type;
  maxon::Data defaultValue;
  std::vector<NodeTemplatePort> children;
  std::shared_ptr<NodeTemplatePort> entry;
};

struct NodeTemplate {
  std::vector<NodeTemplatePort> inputs;
  std::vector<NodeTemplatePort> outputs;
};

// Registers (or replaces) the template that AddChild instantiates for an asset id.
void RegisterNodeTemplate(const maxon::Id& assetId, NodeTemplate node);
void ClearNodeTemplates();
// Makes every commit fail (the changes of the transaction are dropped) until undone.
void RefuseGraphCommits(bool refuse = true);
// Makes AddNodeSpace fail until undone.
void RefuseNodeSpaces(bool refuse = true);

}  // namespace host_testing
