/*
 * Moves vertex-colour values, a vector with a type, from GeData to shader nodes and between
 * request containers and the input ports of a node material's graph. Both request functions
 * resolve the material, node path and port through FindVColorPort, which checks each step down to
 * the port's fixed type. Reading puts its answer into the request itself; writing stores the value
 * while a graph transaction is open. ConvertVColorData starts from a shader node already at hand.
 * Host errors are logged, not returned, so a caller sees a failed read only by the reply entries
 * not being set.
 */
#include "plugin/customgui/conversion/NodeSpaceDataTypes.h"

#include "c4d_basematerial.h"
#include "maxon/graph.h"
#include "plugin/customgui/conversion/OstrelNodeDataTypes.h"
#include "plugin/customgui/conversion/OstrelCustomGuiConversion.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

// Logs a host error met while reading a port of a node material.
class ReportCustomDataFailure {
public:
  ReportCustomDataFailure(const String& nodePath, const String& portId, const BaseMaterial* material)
      : _nodePath(nodePath), _portId(portId), _material(material) {}
  void operator()(const maxon::Error& error) const {
    LogErrorResult(error, "Failed to get custom data of %s.%s in material %s", _nodePath.GetUtf8().c_str(),
                   _portId.GetUtf8().c_str(), _material ? _material->GetName().GetUtf8().c_str() : "");
  }

private:
  String _nodePath;
  String _portId;
  // Not owned and may be null, in which case the message shows an empty name.
  const BaseMaterial* _material;
};

// The graph node and the vertex-colour input port a request names; empty when the request
// names none (host errors are reported on the way).
struct VColorPort {
  BaseMaterial* material = nullptr;
  // Kept beside the node because a write opens its transaction on the graph.
  maxon::GraphModelRef graph;
  maxon::GraphNode node;
  maxon::GraphNode port;
  String portId;
};

std::optional<VColorPort> FindVColorPort(const BaseContainer& request) {
  BaseList2D* element = request.GetLink(kVColorRequestMaterial, nullptr);
  // The cast below is valid only for an element derived from Mbase.
  if (!element || !element->IsInstanceOf(Mbase)) return std::nullopt;
  auto* material = static_cast<BaseMaterial*>(element);
  if (!IsOstrelNodeMaterial(material)) return std::nullopt;
  const String nodePath = request.GetString(kVColorRequestNodePath);
  const String portId = request.GetString(kVColorRequestPortId);
  const ReportCustomDataFailure report(nodePath, portId, material);

  maxon::Result<maxon::GraphModelRef> graph = material->GetGraph(NodeSpaceIds::NODESPACE);
  // The comma operator logs the error first and then yields the empty result; a graph that is
  // invalid without an error is passed over silently.
  if (!graph) return report(graph.GetError()), std::nullopt;
  if (!graph.GetValue().IsValid()) return std::nullopt;
  const maxon::String pathText = ToHostString(maxon::String(nodePath));
  const maxon::GraphNode node = graph.GetValue().GetNode(maxon::NodePath::FromCString(pathText.GetCString()));
  // A path can also lead to something that is not a node, such as a port, so the kind is checked
  // before its input ports are searched.
  if (!node.IsValid() || node.GetKind() != maxon::NODE_KIND::NODE) return std::nullopt;

  const maxon::Result<maxon::GraphNode> port =
      node.GetPortList(maxon::PORT_DIR::INPUT).FindChild(StringToHostId(maxon::String(portId)),
                                                         maxon::NODE_KIND::INPORT);
  if (!port) return report(port.GetError()), std::nullopt;
  if (!port.GetValue().IsValid()) return std::nullopt;
  const maxon::Result<maxon::Data> type = port.GetValue().GetValue(maxon::graph_attributes::FIXED_TYPE);
  if (!type) return report(type.GetError()), std::nullopt;
  const maxon::Id* typeId = type.GetValue().GetTypedPtr<maxon::Id>();
  // The port's declared type decides, not its current value. The pointer is null when the
  // attribute holds no Id, and the port is then refused like one of another type.
  if (!typeId || !(*typeId == NodeSpaceIds::DATATYPE_VCOLOR)) return std::nullopt;
  return VColorPort{material, graph.GetValue(), node, port.GetValue(), portId};
}

OstrelShaderParam PortParam(const String& portId) { return OstrelShaderParam(maxon::Id(maxon::String(portId))); }

}  // namespace

void ConvertVColorData(OstrelShaderNode* node, const OstrelShaderParam& param, const GeData& value) {
  if (!node) return;
  auto* graphNode = dynamic_cast<OstrelGraphShaderNode*>(node);
  // Only a vertex-colour value bound for a graph node is packed into maxon::Data; every other
  // pairing goes through SetParameter as it is.
  if (value.GetType() != kVertexColorDataTypeId || !graphNode) {
    node->SetParameter(param, value);
    return;
  }
  const auto* payload = value.GetCustomDataType<OstrelVColorData>(kVertexColorDataTypeId);
  if (!payload) return;
  maxon::Data data;
  // The node is written only after the packing succeeded, so a failure leaves its parameter as it
  // was.
  if (const maxon::Result<void> set = SetVColorData(data, payload->color, payload->mode); !set) {
    LogErrorResult(set.GetError(), "Failed to set parameter %s (vcolor)", param.name.GetCString());
    return;
  }
  graphNode->SetData(param, data);
}

void GetVColorPortValue(BaseContainer& request) {
  const std::optional<VColorPort> found = FindVColorPort(request);
  if (!found) return;
  const OstrelGraphShaderNode node(found->node);
  Vector value;
  Int32 type = 0;
  if (const maxon::Result<void> read = GetVColorFromData(node.GetData(PortParam(found->portId)), value, type); !read) {
    ReportCustomDataFailure(request.GetString(kVColorRequestNodePath), found->portId, found->material)(read.GetError());
    return;
  }
  // Both reply entries are set together, and only after a successful read.
  request.SetVector(kVColorReplyValue, value);
  request.SetInt32(kVColorReplyType, type);
}

void SetVColorPortValue(BaseContainer& request) {
  const std::optional<VColorPort> found = FindVColorPort(request);
  if (!found) return;
  // Opened once the port is known and alive until the function returns, so the write at the end
  // falls inside it.
  OstrelGraphTransaction transaction(found->graph);
  OstrelGraphShaderNode node(found->node);
  const OstrelShaderParam param = PortParam(found->portId);
  const Vector value = request.GetVector(kVColorRequestValue);
  // A request without a type keeps the port's own (1, a colour, when it has none): stored as 0,
  // neither colour nor vector, a vector port's value was then colour-managed in the render.
  Vector current;
  Int32 type = 1;
  // The pointer tells a missing type from a stored 0, which GetInt32 alone would not: an explicit
  // 0 is used as given, while a missing entry takes the type read from the port.
  if (request.GetDataPointer(kVColorRequestType)) type = request.GetInt32(kVColorRequestType);
  else GetVColorFromData(node.GetData(param), current, type);
  maxon::Data data;
  if (const maxon::Result<void> set = SetVColorData(data, value, type); !set) {
    ReportCustomDataFailure(request.GetString(kVColorRequestNodePath), found->portId, found->material)(set.GetError());
    return;
  }
  node.SetData(param, data);
}
