/*
 * Rebuilds the links into a ramp's array elements as connections into the knot ports of its shader
 * node. The two entry points differ just in their table of three knot arrays; one shared loop
 * reads the array sizes from the source, finds each linked element's origin in the node map and
 * connects it. The map has to be filled before the call, because a source that is not in it is
 * passed over.
 */
#include "plugin/translators/materials/RampKnotImport.h"

#include <cstdio>
#include <string>

#include "plugin/registry/ParamComponents.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/translators/shaders/RampKnotLinks.h"

namespace {

// One knot array of a ramp: its renderer name, the graph-view port base of its knots and
// the node-material knot port (printf pattern of the knot index).
struct KnotArray {
  const char* name;
  Int32 portBase;
  const char* graphPort;
};

void ImportRampLinks(const OtNode* source, OstrelShaderNode* target, const ImportedShaderNodeMap& nodes,
                     const KnotArray (&arrays)[3]) {
  if (!source || !target) return;
  for (const KnotArray& knots : arrays) {
    // An array the node does not have counts as zero elements, so its pass does nothing.
    const OtArray* array = OxNodeGetArray(source, OtString(knots.name));
    const uint32_t count = array ? OxArrayGetNumElements(array) : 0;
    for (uint32_t i = 0; i < count; ++i) {
      // Links sit on single elements, so the lookup name carries the index: the third position
      // knot is "position[2]".
      const std::string element = std::string(knots.name) + "[" + std::to_string(i) + "]";
      OtNode* linked = nullptr;
      OtString output;
      Int32 component = COMPONENT_WHOLE;
      GetLinkedOutput(source, OtString(element.c_str()), linked, output, component);
      if (!linked) continue;
      const auto found = nodes.find(linked);
      if (found == nodes.end() || !found->second) continue;
      OstrelShaderNode* from = found->second.get();
      // Graph-view ports are numbers and other targets use paths: position knot 2 of a float ramp
      // is RAMP_POSITION_PORTS + 2 or "spline/points/_2/positionx".
      if (target->GetKind() == OSTREL_NODE_KIND_GV) {
        OstrelShaderNetwork::Connect(from, OstrelShaderParam(GetOutputHostId(linked, output, component)), target,
                                     OstrelShaderParam(knots.portBase + static_cast<Int32>(i)));
      } else {
        char port[64];
        std::snprintf(port, sizeof port, knots.graphPort, static_cast<int>(i));
        OstrelShaderNetwork::Connect(from, OstrelShaderParam(ComposeOutputName(linked, output, component)), target,
                                     OstrelShaderParam(port));
      }
    }
  }
}

}  // namespace

void ImportRampFloatLinks(const OtNode* source, OstrelShaderNode* target, const ImportedShaderNodeMap& nodes) {
  // Position and value of a float knot are the x and y of one spline point.
  static const KnotArray kArrays[3] = {{"position", RAMP_POSITION_PORTS, "spline/points/_%d/positionx"},
                                       {"value", RAMP_VALUE_PORTS, "spline/points/_%d/positiony"},
                                       {"interpolation", RAMP_INTERPOLATION_PORTS, "spline/points/_%d/interpolation"}};
  ImportRampLinks(source, target, nodes, kArrays);
}

void ImportRampRgbLinks(const OtNode* source, OstrelShaderNode* target, const ImportedShaderNodeMap& nodes) {
  // Colours use the same port base as the float ramp's values.
  static const KnotArray kArrays[3] = {{"position", RAMP_POSITION_PORTS, "gradient/_%d/position"},
                                       {"color", RAMP_VALUE_PORTS, "gradient/_%d/color"},
                                       {"interpolation", RAMP_INTERPOLATION_PORTS, "gradient/_%d/interpolation"}};
  ImportRampLinks(source, target, nodes, kArrays);
}
