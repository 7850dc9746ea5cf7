// The names of a read node-material network's shader nodes, for comparing a network with
// the nodes a test expects.
#pragma once
#include <string>
#include <vector>

#include "maxon/graph.h"
#include "plugin/shader/OstrelGraphShaderNetwork.h"

namespace testsupport {

// In the network's order of nodePaths; "?" for a node without a name.
inline std::vector<std::string> ShaderNodeNames(const OstrelGraphShaderNetwork& network) {
  std::vector<std::string> names;
  for (const maxon::NodePath& path : network.nodePaths) {
    const maxon::Result<maxon::Data> name = network.FindNode(path).GetValue(maxon::graph_attributes::NAME);
    const auto* text = name ? name.GetValue().GetTypedPtr<maxon::String>() : nullptr;
    names.push_back(text ? text->GetUtf8() : std::string("?"));
  }
  return names;
}

}  // namespace testsupport
