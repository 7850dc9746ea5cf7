// Nodes of host shaders (noise, vertex map, Substance): their ports come from the host's own
// description of the shader, item by item; and one classic description parameter as a
// described port, which the renderer shaders' resource descriptions use as well.
#pragma once
#include <string>

#include "c4d.h"
#include "maxon/result.h"
#include "plugin/shader/node/ShaderDescriptions.h"

class OstrelNodeBuilder;

// One classic description parameter (id and host data type of descId's first level) as a
// finished entry of the builder's node: a button as a command, a matrix as its mode and
// vector ports, any other type as a port of the matching data type and widget whose default
// is the parameter's value in values; a type no port holds is an error. ownerKey is the host shader type, or |djb2| of the
// renderer entry name whose resource description holds the parameter. customGuiId 0 keeps
// the type's widget. The first host error is returned; nothing is logged.
maxon::Result<void> DescribeHostParameter(OstrelNodeBuilder& builder, Int32 ownerKey, const std::string& portId,
                                          const DescID& descId, const BaseContainer& settings,
                                          const BaseContainer* values, const maxon::Id& groupId,
                                          const maxon::Id& parentFolderId, Int32 customGuiId);

// The inputs of a host shader's node, walked from the host's description of the shader type
// (one of the host-shader table's), leaving out excluded groups with everything below them.
// A shader or description the host cannot make gives a node without inputs.
maxon::Result<void> DescribeHostShaderNode(OstrelNodeBuilder& builder, Int32 hostShaderType,
                                           const ExcludedHostParamIds& excluded);

// The Substance shader's fixed inputs: the group "Shader Properties" with asset, channel,
// available_channels (hidden) and color_space.
maxon::Result<void> DescribeSubstanceShaderNode(OstrelNodeBuilder& builder);
