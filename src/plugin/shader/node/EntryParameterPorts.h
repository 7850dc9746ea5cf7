// The parameters and outputs of a renderer node entry as ports of a node being
// instantiated (the OSL node's compiled parameters): inputs described by type in the group
// "group_2002", outputs with their colour and vector components. The node's first output
// is its preview and converter port, as on the registered shader nodes.
#pragma once
#include "maxon/graph.h"

class C4DOxParam;
class OstrelNodeBuilder;
class TranslatorUtil;
class TranslatorUtilEntry;

// One parameter as an input port (described by type), or an output port with its default.
maxon::Result<void> DescribeEntryParameter(OstrelNodeBuilder& builder, const C4DOxParam& param, bool isInput,
                                           const TranslatorUtil& util, const maxon::Id& parentGroupId);
// Every exported parameter (inputs true) or output of the record onto root's ports; a
// parameter that fails is logged ("Failed to add parameter %s") and the others still come.
maxon::Result<void> AddEntryParameterPorts(const maxon::GraphNode& root, const TranslatorUtilEntry& record, bool inputs);
