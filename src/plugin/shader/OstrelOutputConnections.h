// What one output of a shader node feeds: the other ends of its connections (ports owning
// new node wrappers) and the legacy ids of the material's root ports it feeds. The map
// holds one record per output parameter.
#pragma once
#include <map>
#include <vector>

#include "plugin/shader/OstrelShaderPort.h"

struct OstrelOutputConnections {
  std::vector<OstrelShaderPort> ports;
  std::vector<Int32> rootPortIds;
};

using OstrelOutputConnectionMap = std::map<OstrelShaderParam, OstrelOutputConnections>;
