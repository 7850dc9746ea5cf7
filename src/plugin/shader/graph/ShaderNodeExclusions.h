// Which host parameters of a renderer shader its node-space node leaves out: the skip table
// of description groups by shader and the walk of an entry's resource description through it.
#pragma once
#include <map>
#include <set>

#include "c4d.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/HostElementIds.h"

class NodeEntryInfo;

// Host description ids left out of a shader's inputs, by shader host id (|djb2| of the
// entry name); key 0 applies to every shader.
using ExcludedHostParamIds = std::map<Int32, std::set<Int32>>;

// The host description ids that the node space's shader nodes leave out: the groups that
// only the classic nodes show.
const ExcludedHostParamIds& ShaderNodeExcludedIds();
// True when the resource description of the entry puts the parameter of that host id inside a
// group that the skip table leaves out: the entry's shader node then has no port for it.
bool IsLeftOutOfShaderNode(NodeEntryInfo* entry, Int32 hostId, const ExcludedHostParamIds& skip);
