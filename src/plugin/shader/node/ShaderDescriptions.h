// Shader-specific node descriptions: a renderer shader's input ports (with its presets group
// and the hidden "last_aov_name" of the AOV-writing shaders), and the "reference" node,
// which has no renderer entry of its own.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>

#include "c4d.h"
#include "maxon/result.h"

class NodeEntryInfo;
class OstrelNodeBuilder;
class OstrelNodeSystemClass;

// Host description ids left out of a shader's inputs, by shader host id (|djb2| of the
// entry name); key 0 applies to every shader.
using ExcludedHostParamIds = std::map<Int32, std::set<Int32>>;

// The shader's inputs into the builder's current node: the presets group when the entry
// enables presets (a failure is logged and the description goes on), every exported
// parameter described by type in the inputs group, with ids after idPrefix. No entry adds
// nothing.
maxon::Result<void> DescribeShaderFromResource(OstrelNodeBuilder& builder, NodeEntryInfo* entry,
                                               const ExcludedHostParamIds& skip, const std::string& rootGroupId,
                                               const std::string& idPrefix);
// Describes, stores and registers the "reference" node
// ("com.quandrel.ostrel.shader.reference").
maxon::Result<void> DescribeReferenceNode(OstrelNodeBuilder& builder,
                                          const std::shared_ptr<const OstrelNodeSystemClass>& nodeSystem);
