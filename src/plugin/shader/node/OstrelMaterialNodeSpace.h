// The node space "com.quandrel.ostrel.nodespace" as the host's material node spaces hold it:
// its description data (node-system class, end node, renderer, image node and its ports) and
// the graph factory and preview configuration the host calls.
#pragma once
#include <memory>

#include "maxon/datadescriptiondefinition.h"
#include "maxon/nodespaces.h"

class OstrelNodeSystemClass;

class OstrelMaterialNodeSpace : public maxon::NodeSpaceObject {
public:
  // Fills the node-space data from the space's loaded description; the first failure is
  // returned, the keys set before it stay.
  maxon::Result<void> Init(const maxon::DataDescriptionDefinition& description,
                           std::shared_ptr<const OstrelNodeSystemClass> nodeSystemClass);

  const std::shared_ptr<const OstrelNodeSystemClass>& GetNodeSystemClass() const { return _nodeSystemClass; }

private:
  std::shared_ptr<const OstrelNodeSystemClass> _nodeSystemClass;
};
