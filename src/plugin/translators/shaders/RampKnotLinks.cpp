/*
 * Collects the shaders connected to single ramp knots and turns them into links on elements of the
 * renderer node's arrays. Graph-material nodes are searched through their knot ports, graph-view
 * nodes through port id ranges, and both fill the same list of source node and element name.
 * RampKnotExport wraps this around a translator's own curve export: Begin must come first, since
 * it decides the element count, then the caller fills the arrays, then Finish sets and links them.
 * The names linked in Finish are kept for the next Begin to undo.
 */
#include "plugin/translators/shaders/RampKnotLinks.h"

#include "c4d_graphview.h"
#include "plugin/display/RenderContext.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "c4d_customdata.h"
#include "plugin/registry/ParamComponents.h"
#include "plugin/translators/shaders/AbstractShaderTranslator.h"
#include "plugin/translators/shaders/OstrelGraphNodeExporter.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/logging/Logging.h"

#include <algorithm>
#include <cstdio>
#include <string>

// Undoes SplineInterpolation of RampCurves.cpp for renderer codes 1 to 3; host values outside 0 to
// 2 become code 0.
Int32 RampCodeOfSplineInterpolation(Int32 interpolation) {
  switch (interpolation) {
    case 0: return 2;
    case 1: return 1;
    case 2: return 3;
    default: return 0;
  }
}

// Several host values share one code: 1, 3 and 4 become 1, while 0, 6 and 7 become 3. Reading a
// ramp back therefore yields 3 for a knot that was 1 or 4.
Int32 RampCodeOfGradientInterpolation(Int32 interpolation) {
  switch (interpolation) {
    case 0: return 3;
    case 1: return 1;
    case 2: return 2;
    case 3: return 1;
    case 4: return 1;
    case 5: return 0;
    case 6: return 3;
    case 7: return 3;
    default: return 1;
  }
}

namespace {

// Node-material ramps keep one child port per knot under the curve port ("spline/points" or
// "gradient"), each with its own child ports. Knot i of the curve (in the curve's order) is
// the knot port whose position equals the knot's; knots whose position matches no port
// contribute nothing.
std::string CollectGraphRampKnotLinks(AbstractShaderTranslator& translator, bool floatRamp,
                                      std::vector<RampKnotLink>& links) {
  OstrelGraphNodeExporter* exporter = translator.GetGraphExporter();
  OstrelShaderNode* shader = translator.GetShaderNode();
  const maxon::GraphNode node = exporter ? exporter->GetGraphNode() : maxon::GraphNode();
  // An empty text means success, so a missing shader or node simply yields no links.
  if (!shader || !node.IsValid()) return std::string();
  const maxon::Result<maxon::GraphNode> curve = OstrelShaderNetwork::FindGraphPort(node, floatRamp ? "spline/points" : "gradient");
  if (!curve) return curve.GetError().GetMessage().GetUtf8();
  if (!curve.GetValue().IsValid()) return std::string();
  std::vector<maxon::GraphNode> knotPorts;
  if (const maxon::Result<void> read = curve.GetValue().GetChildren(knotPorts, maxon::NODE_KIND::ALL_MASK); !read)
    return read.GetError().GetMessage().GetUtf8();
  const maxon::Id positionId(floatRamp ? "positionx" : "position");
  std::vector<std::pair<Float64, maxon::GraphNode>> byPosition;
  for (const maxon::GraphNode& knot : knotPorts) {
    const maxon::Result<maxon::GraphNode> position = knot.FindChild(positionId, maxon::NODE_KIND::ALL_MASK);
    if (!position) return position.GetError().GetMessage().GetUtf8();
    if (!position.GetValue().IsValid()) continue;
    const maxon::Result<maxon::Data> value = position.GetValue().GetValue(maxon::graph_attributes::EFFECTIVE_VALUE);
    if (!value) return value.GetError().GetMessage().GetUtf8();
    const auto* x = value.GetValue().GetTypedPtr<Float64>();
    // A position port whose value is not a Float64 counts as 0.0, so its knot port can still match
    // a knot at 0.
    byPosition.emplace_back(x ? *x : 0.0, knot);
  }
  std::vector<Float64> positions;
  // The positions come from the curve itself, because the index in this list becomes the array
  // index in the link name. The order of the child ports plays no part in it.
  if (floatRamp) {
    const OwnedSpline spline = shader->GetSpline(ShaderParamTable::ramp_float::SPLINE);
    for (Int32 i = 0; spline.data && i < spline.data->GetKnotCount(); ++i) positions.push_back(spline.data->GetKnot(i)->position.x);
  } else {
    const OwnedGradient gradient = shader->GetGradient(ShaderParamTable::ramp_rgb::GRADIENT);
    for (Int32 i = 0; gradient.data && i < gradient.data->GetKnotCount(); ++i) positions.push_back(gradient.data->GetKnot(i).pos);
  }
  struct KnotPort {
    const char* port;
    const char* array;
  };
  const KnotPort floatPorts[] = {{"positionx", "position"}, {"positiony", "value"}, {"interpolation", "interpolation"}};
  const KnotPort colorPorts[] = {{"position", "position"}, {"color", "color"}, {"interpolation", "interpolation"}};
  for (size_t i = 0; i < positions.size(); ++i) {
    // The comparison is exact, without a tolerance.
    const auto match = std::find_if(byPosition.begin(), byPosition.end(), [&](const auto& entry) { return entry.first == positions[i]; });
    if (match == byPosition.end()) continue;
    for (const KnotPort& knotPort : floatRamp ? floatPorts : colorPorts) {
      const maxon::Result<maxon::GraphNode> port = match->second.FindChild(maxon::Id(knotPort.port), maxon::NODE_KIND::ALL_MASK);
      if (!port) return port.GetError().GetMessage().GetUtf8();
      if (!port.GetValue().IsValid()) continue;
      OtNode* source = nullptr;
      std::string output;
      exporter->GetGraphPortSource(port.GetValue(), source, output);
      // A shader on the "positiony" port of knot 2 gives "value[2]"; on a colour ramp the "color"
      // port of the same knot gives "color[2]".
      if (source) links.push_back({source, std::string(knotPort.array) + "[" + std::to_string(i) + "]"});
    }
  }
  return std::string();
}

}  // namespace

std::string CollectRampKnotLinks(AbstractShaderTranslator& translator, const char* valueArray,
                                 std::vector<RampKnotLink>& links) {
  if (translator.IsGraphNode()) return CollectGraphRampKnotLinks(translator, std::string(valueArray) == "value", links);
  RenderContext* context = translator.GetRenderContext();
  BaseList2D* element = translator.GetElement();
  if (!context || !element || !element->IsInstanceOf(ID_GV_NODE)) return std::string();
  auto* node = static_cast<GvNode*>(element);
  for (Int32 i = 0; i < node->GetInPortCount(); ++i) {
    const GvPort* port = node->GetInPort(i);
    const Int32 id = port ? port->GetMainID() : 0;
    // Ports outside the knot id blocks are other inputs of the node and are passed over.
    if (id < RAMP_POSITION_PORTS || id >= RAMP_INTERPOLATION_PORTS + kMaxRampKnotPorts) continue;
    GvNode* sourceNode = nullptr;
    GvPort* sourcePort = nullptr;
    OstrelShaderNetwork::GetGvInputSource(node, id, sourceNode, sourcePort);
    BaseList2D* object = sourceNode ? OstrelShaderNetwork::GetGvNodeObject(sourceNode) : nullptr;
    // The upstream translator is looked up, not created here. A source without a translator, or
    // whose translator has no node yet, gives no link.
    AbstractTranslator* upstream = object ? context->FindTranslator(object) : nullptr;
    OtNode* source = upstream ? upstream->GetNode() : nullptr;
    if (!source) continue;
    // The id blocks ascend from position through value to interpolation, so two comparisons find
    // the array. The last two digits of the id are the knot index: an id ending in 07 in the value
    // block of a colour ramp gives "color[7]". This relies on each block starting at a multiple of
    // 100.
    const char* array = id < RAMP_VALUE_PORTS ? "position" : id < RAMP_INTERPOLATION_PORTS ? valueArray : "interpolation";
    links.push_back({source, std::string(array) + "[" + std::to_string(id % 100) + "]"});
  }
  return std::string();
}

void RampKnotExport::Begin(AbstractShaderTranslator& translator, OtNode* node, OstrelShaderNode& shader,
                           const char* entry, const char* valueArray, Int32 knotCount) {
  static const OstrelShaderParam kSampling(1101, "sampling");
  static const OstrelShaderParam kSampleRate(1102, "sample_rate");
  // Links of the last export go first, by the names stored then. A knot disconnected or removed
  // since would otherwise keep its old link, as the new list no longer mentions it.
  for (const std::string& input : _linkedInputs) OxNodeUnlink(node, OtString(input));
  _linkedInputs.clear();
  _links.clear();
  const std::string error = CollectRampKnotLinks(translator, valueArray, _links);
  // A read error is logged and the export goes on with the links gathered up to that point.
  if (!error.empty())
    RendererLogError("Failed to read input connections of %s shader '%s': %s", entry,
                     translator.GetElementName().GetUtf8().c_str(), error.c_str());
  // Links name elements by knot index. In a resampled curve element 2 is the third sample and not
  // knot 2, so a single link is enough to turn resampling off.
  _resample = _links.empty() && shader.GetBool(kSampling);
  // A rate below 1 would divide by zero: it counts as 1.
  _sampleRate = std::max<Int32>(shader.GetInt32(kSampleRate), 1);
  // Both ends of the curve are sampled: a rate of 10 gives 11 elements, 0.1 apart, from 0 to 1.
  _count = _resample ? _sampleRate + 1 : knotCount;
}

void RampKnotExport::Finish(OtNode* node, const char* valueArray, OtArray* values, OtArray* positions,
                            OtArray* codes) {
  static const OtString kPosition(ParamNames::kPosition), kInterpolation(ParamNames::kInterpolation);
  // The arrays are set before any link is made, because a link addresses an element such as
  // "value[2]" inside them.
  OxNodeSetArray(node, OtString(valueArray), values);
  OxNodeSetArray(node, kPosition, positions);
  OxNodeSetArray(node, kInterpolation, codes);
  for (const RampKnotLink& link : _links) {
    OxNodeLink(link.source, OtString(link.input), node);
    _linkedInputs.push_back(link.input);
  }
  // The source pointers are dropped once linked; between exports just the input names remain.
  _links.clear();
}
