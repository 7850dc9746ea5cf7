// Node templates of the space: each node is built lazily, on the host's first use, from the
// "data" description its registration stored, and registered as a built-in node under its id.
// The registration handle goes to the node space, which releases it when the module is freed.
#pragma once
#include <memory>

#include "maxon/nodeslib.h"

class OstrelNodeSystemClass;

// Builds the template of one node of the space from its stored description.
struct NodeTemplateCreator {
  maxon::Id nodeId;
  std::shared_ptr<const OstrelNodeSystemClass> nodeSystem;
  maxon::Result<maxon::NodeTemplate> operator()() const;
};

maxon::Result<maxon::LazyNodeTemplate> CreateLazyNodeTemplate(const maxon::Id& nodeId,
                                                              const NodeTemplateCreator& creator);
// Registers the template under its id and hands the registration to the node space.
maxon::Result<void> RegisterBuiltinNode(const maxon::Id& nodeId, const maxon::LazyNodeTemplate& nodeTemplate);
// Both: the lazy template of nodeId with its creator, registered.
maxon::Result<void> RegisterLazyNode(const maxon::Id& nodeId, std::shared_ptr<const OstrelNodeSystemClass> nodeSystem);
