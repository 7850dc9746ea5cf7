// The node system of the renderer's node space ("com.quandrel.ostrel.nodesystem"). A closure
// output connects only to closure inputs, while closure and vertex-colour inputs take any
// output as it is; the system accepts its own nodes ("com.quandrel.ostrel." ids) and of the
// host's nodes only groups and reroutes. Its instantiation finishes the space's nodes
// (NodeInstantiation.h). Everything else is the base class's.
#pragma once
#include "maxon/nodesystem.h"

class OstrelNodeSystemClass : public maxon::NodeSystemClass {
public:
  maxon::Result<maxon::Int> GetConversionFlags(const maxon::DataType& to, const maxon::DataType& from) const override;
  maxon::Result<bool> SupportsImpl(const maxon::AssetIdWithVersion& templ) const override;
  maxon::Result<void> InstantiateImpl(const maxon::GraphNode& root, const maxon::Id& templateId,
                                      const maxon::DataDictionary& arguments) const override;
};
