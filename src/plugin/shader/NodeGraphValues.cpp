/*
 * Reads and writes port values of node graphs, finds output ports, classifies nodes and copies a
 * host shader's settings onto a graph node. Reading and writing share FindInputPort and fall back
 * to an attribute on the node itself when the port is not there. The conversion runs from the
 * shader's container through GeDataToData to SetPort, and takes port names from the shader table's
 * entry. Lookup and read errors travel back in the Result, while the output and classification
 * helpers turn them into an empty node or false.
 */
#include "plugin/shader/NodeGraphValues.h"

#include "c4d_baseshader.h"
#include "c4d_substance.h"
#include "c4d_hosttypes.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/shader/C4DShaderColorSpace.h"
#include "plugin/shader/C4DShaderTable.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/parameters/GVShaderTranslatorUtil.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/maths/MathUtils.h"

namespace {

const maxon::Id kPsrMatrixType("net.maxon.neutron.datatype.psrmatrix");

// Has three outcomes: an error, an empty node when the node has no inputs, or whatever the search
// by name finds. Callers therefore check the Result first and the node's validity second.
maxon::Result<maxon::GraphNode> FindInputPort(const maxon::GraphNode& node, const maxon::Id& name) {
  maxon::Result<maxon::GraphNode> inputs = node.FindChild(NodeSpaceIds::INPUTS, maxon::NODE_KIND::INPUTS);
  if (!inputs) return inputs;
  if (inputs.GetValue().IsEmpty()) return maxon::GraphNode();
  return inputs.GetValue().FindChild(name, maxon::NODE_KIND::ALL_MASK);
}

maxon::Result<maxon::Data> ReadPortValue(const maxon::GraphNode& node, const maxon::Id& name, bool preferOwnValue) {
  maxon::Result<maxon::GraphNode> port = FindInputPort(node, name);
  if (!port) return port.GetError();
  // With no such port the name is taken as an attribute of the node itself; SetGraphPortValue
  // falls back the same way, so a value written there can be read again.
  if (!port.GetValue().IsValid()) return node.GetValue(name);
  if (!preferOwnValue) return port.GetValue().GetValue(maxon::graph_attributes::EFFECTIVE_VALUE);
  maxon::Result<maxon::Data> own = port.GetValue().GetValue(maxon::graph_attributes::VALUE);
  // An own value of the PSR matrix type is not handed out; the effective value is read in its
  // place. Passing false ends the recursion after one step, because that path returns before this
  // test.
  if (own && own.GetValue().GetType().GetId() == kPsrMatrixType) return ReadPortValue(node, name, false);
  return own;
}

}  // namespace

maxon::Result<maxon::Data> GetPortValue(const maxon::GraphNode& node, const maxon::Id& name) {
  return ReadPortValue(node, name, true);
}

maxon::Result<maxon::Data> GetPortEffectiveValue(const maxon::GraphNode& node, const maxon::Id& name) {
  return ReadPortValue(node, name, false);
}

maxon::Result<void> SetGraphPortValue(const maxon::GraphNode& node, const maxon::Id& name, const maxon::Data& value) {
  maxon::Result<maxon::GraphNode> port = FindInputPort(node, name);
  if (!port) return port.GetError();
  // Writes the port's default value, the setting that applies while nothing is connected to it.
  if (port.GetValue().IsValid()) return port.GetValue().SetValue(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE, value);
  return node.SetValue(name, value);
}

// Takes the first child of the outputs, so the result depends on their order. A failed lookup and
// a node without outputs both give an empty node.
maxon::GraphNode GetPrimaryOutputPort(const maxon::GraphNode& node) {
  maxon::Result<maxon::GraphNode> outputs = node.FindChild(NodeSpaceIds::OUTPUTS, maxon::NODE_KIND::OUTPUTS);
  if (!outputs || !outputs.GetValue().IsValid()) return maxon::GraphNode();
  std::vector<maxon::GraphNode> ports;
  if (!outputs.GetValue().GetChildren(ports, maxon::NODE_KIND::ALL_MASK)) return maxon::GraphNode();
  return ports.empty() ? maxon::GraphNode() : ports.front();
}

maxon::GraphNode GetNodeOutputPort(const maxon::GraphNode& node) {
  maxon::Result<maxon::GraphNode> outputs = node.FindChild(NodeSpaceIds::OUTPUTS, maxon::NODE_KIND::OUTPUTS);
  if (outputs && outputs.GetValue().IsValid()) {
    // A port with the standard output name is preferred; the first output serves nodes that name
    // theirs differently.
    maxon::Result<maxon::GraphNode> output = outputs.GetValue().FindChild(NodeSpaceIds::OUTPUT, maxon::NODE_KIND::ALL_MASK);
    if (output && output.GetValue().IsValid()) return output.GetValue();
  }
  return GetPrimaryOutputPort(node);
}

maxon::Result<void> TouchPrimaryOutputDefault(const maxon::GraphNode& node) {
  const maxon::GraphNode port = GetPrimaryOutputPort(node);
  // A node without outputs has nothing to touch and counts as success.
  if (!port.IsValid()) return maxon::OK;
  return port.TouchValue(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE);
}

bool HasChildNodes(const maxon::GraphNode& node) {
  if (!node.IsValid()) return false;
  std::vector<maxon::GraphNode> children;
  // Asks for children of kind NODE, so ports do not count. A failed query reads as having no
  // children.
  return node.GetChildren(children, maxon::NODE_KIND::NODE) && !children.empty();
}

namespace {

maxon::GraphNode NodeAtPath(const maxon::NodePath& path, const maxon::GraphModelRef& graph) {
  // The empty path is the graph's root, never a shader node.
  if (!graph.IsValid() || path.IsEmpty()) return maxon::GraphNode();
  maxon::GraphNode node = graph.GetNode(path);
  // A path may also lead to a port; the kind test turns that into an empty node, for which the
  // callers answer false.
  return node.GetKind() == maxon::NODE_KIND::NODE ? node : maxon::GraphNode();
}

}  // namespace

bool HasChildNodesAtPath(const maxon::NodePath& path, const maxon::GraphModelRef& graph) {
  return HasChildNodes(NodeAtPath(path, graph));
}

bool IsRerouteNode(const maxon::GraphNode& node) {
  if (!node.IsValid()) return false;
  const maxon::Result<maxon::Data> asset = node.GetValue(maxon::graph_attributes::ASSET_ID);
  const auto* value = asset ? asset.GetValue().GetTypedPtr<maxon::AssetIdWithVersion>() : nullptr;
  // Compares the asset id without its version, so a reroute node of any version matches. A missing
  // or differently typed attribute gives false.
  return value && value->id == NodeSpaceIds::REROUTE;
}

bool IsRerouteNodeAtPath(const maxon::NodePath& path, const maxon::GraphModelRef& graph) {
  return IsRerouteNode(NodeAtPath(path, graph));
}

// Types without a case give an empty Data, so callers that write the result should filter types
// first, as ConvertHostShaderToNode does.
maxon::Data GeDataToData(const GeData& value) {
  switch (value.GetType()) {
    case DA_STRING: return maxon::Data(maxon::String(value.GetString().GetUtf8()));
    case DA_LONG: return maxon::Data(value.GetInt32());
    case DA_REAL: return maxon::Data(value.GetFloat());
    case DA_TIME: return maxon::Data(maxon::TimeValue{SafeRatio(value.GetTime())});
    case DA_VECTOR: return maxon::Data(value.GetVector());
    case DA_MATRIX: return maxon::Data(value.GetMatrix());
    case DA_FILENAME: return maxon::Data(maxon::Url(maxon::String(value.GetFilename().GetString().GetUtf8())));
    case DTYPE_BOOL: return maxon::Data(value.GetBool());
    default: return maxon::Data();
  }
}

namespace {

// Bitmap shader settings.
enum : Int32 {
  kBitmapFile = 1000,
  kTimingFrom = 2000,
  kTimingTo = 2001,
  kTimingFps = 2002,
  kTimingLoops = 2003,
  kTimingTiming = 2004,
  kTimingMode = 2005,
  kTimingRangeFrom = 2006,
  kTimingRangeTo = 2007,
};

void SetPort(const maxon::GraphNode& node, const char* port, const maxon::Data& value) {
  SetGraphPortValue(node, maxon::Id(port), value);  // errors are dropped: the other settings still pass
}

maxon::Data Seconds(const BaseTime& time) { return maxon::Data(maxon::TimeValue{SafeRatio(time)}); }

// The port of a host-shader node that shows a host parameter: the renderer name its entry
// records for the id, else the id in decimal, as the node's description names it. A port
// named "param." and the id is none of the node's: the setting would land in a node
// attribute that nothing reads, and the converted node would lose it.
std::string HostParamPort(const C4DOxParamSet* params, Int32 hostId) {
  // Without a parameter set, host id 1007 becomes the port "1007".
  return params ? ParamPortIdByHostId(*params, hostId, std::string()) : std::to_string(hostId);
}

}  // namespace

// Reads the shader without changing it and writes to a node that must already exist; a null shader
// or an invalid node leaves everything as it was. Bitmaps have a fixed list of ports, while the
// other supported shaders are copied entry by entry from their containers.
void ConvertHostShaderToNode(BaseShader* shader, const maxon::GraphNode& node) {
  if (!shader || !node.IsValid()) return;
  const BaseContainer& data = *shader->GetDataInstance();
  switch (shader->GetType()) {
    case Xbitmap:
      SetPort(node, "filename", maxon::Data(maxon::Url(maxon::String(data.GetFilename(kBitmapFile).GetString().GetUtf8()))));
      // The name comes from the override, the OCIO space or the profile, not from one raw setting.
      // It is written even when empty.
      SetPort(node, "color_space", maxon::Data(maxon::String(GetC4DShaderColorSpace(shader).GetUtf8())));
      SetPort(node, "timing_mode", maxon::Data(data.GetInt32(kTimingMode)));
      SetPort(node, "timing_timing", maxon::Data(data.GetInt32(kTimingTiming)));
      // The range limits are times in the host and go over as time values, whereas the from, to
      // and fps settings below are plain integers.
      SetPort(node, "timing_rangefrom", Seconds(data.GetTime(kTimingRangeFrom)));
      SetPort(node, "timing_rangeto", Seconds(data.GetTime(kTimingRangeTo)));
      SetPort(node, "timing_loops", maxon::Data(data.GetInt32(kTimingLoops)));
      SetPort(node, "timing_from", maxon::Data(data.GetInt32(kTimingFrom)));
      SetPort(node, "timing_to", maxon::Data(data.GetInt32(kTimingTo)));
      SetPort(node, "timing_fps", maxon::Data(data.GetInt32(kTimingFps)));
      return;
    case Xnoise:
    case Xvertexmap:
    case Xsubstance: {
      const C4DShaderEntry* entry = OstrelShaderNetwork::FindC4DShaderEntry(shader->GetType());
      // The parameter set is looked up by the entry's renderer name. If it is null, HostParamPort
      // uses decimal ids as port names.
      const C4DOxParamSet* params =
          entry ? SharedGVShaderTranslatorUtil()->GetEntryParameters(entry->name.GetUtf8().c_str()) : nullptr;
      // Walks just the entries the container holds, so a parameter missing from it keeps the value
      // the node already has.
      for (Int index = 0; index < data.GetCount(); ++index) {
        const GeData* value = data.GetIndexData(index);
        switch (value->GetType()) {
          // Other types leave their ports untouched. A link, for example, would convert to an
          // empty Data and replace the port's value with nothing.
          case DA_LONG: case DA_REAL: case DA_TIME: case DA_VECTOR: case DA_STRING: case DA_FILENAME: {
            const std::string port = HostParamPort(params, data.GetIndexId(index));
            SetPort(node, port.c_str(), GeDataToData(*value));
            break;
          }
          default: break;
        }
      }
      return;
    }
    default:
      // The node keeps its values; the log is the sole sign that nothing was converted, as the
      // function returns no result.
      LogWarning("Unsupported C4D shader type: %s", shader->GetTypeName().GetUtf8().c_str());
  }
}
