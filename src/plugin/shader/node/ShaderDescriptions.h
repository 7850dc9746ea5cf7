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
#include "plugin/shader/graph/ShaderNodeExclusions.h"

class NodeEntryInfo;
class OstrelNodeBuilder;
class OstrelNodeSystemClass;


// The shader's inputs into the builder's current node, replayed from the entry's resource
// description: its groups, separators and parameters in order (renderer parameters described
// by type, other elements as host parameters), leaving out skipped groups with everything
// below them; ids after idPrefix, top-level elements in rootGroupId. A shader without
// resource description gets every exported parameter in the inputs group. Then the presets
// group when the entry enables presets (a failure is logged and the description goes on),
// the image node's file buttons and colour correction, and the AOV-writing shaders' hidden
// "last_aov_name". No entry adds nothing.
maxon::Result<void> DescribeShaderFromResource(OstrelNodeBuilder& builder, NodeEntryInfo* entry,
                                               const ExcludedHostParamIds& skip, const std::string& rootGroupId,
                                               const std::string& idPrefix);
// Describes, stores and registers the "reference" node
// ("com.quandrel.ostrel.shader.reference").
maxon::Result<void> DescribeReferenceNode(OstrelNodeBuilder& builder,
                                          const std::shared_ptr<const OstrelNodeSystemClass>& nodeSystem);
