/*
 * Rewires shader networks through the common node and port interface, so the same steps serve
 * graph-view nodes and node-material graphs. Replacing a node copies its outgoing connections to a
 * new node, and its inputs are then carried over one parameter at a time by value and by
 * connection. The old node must therefore stay alive until the last transfer, and removing it is
 * left to the caller.
 */
#include "plugin/shader/conversion/ShaderNodeRewiring.h"

#include <memory>

#include "c4d_graphview.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelMaterialGraph.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/OstrelShaderPort.h"
#include "plugin/shader/NodeGraphValues.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

// Colour and place of a graph-view replacement, taken from the registry and the old node.
void CopyGvLook(GvNode* oldNode, GvNode* newNode, Int32 typeId) {
  // Either wrapper may hold no graph-view node, in which case the look is left alone.
  if (!oldNode || !newNode) return;
  if (C4DOxShaders* shaders = C4DOxShaders::GetInstance(true))
    if (const auto* info = static_cast<const C4DOxShaderInfo*>(shaders->Find(typeId)))
      newNode->SetParameter(DescID(GV_NODE_COLOR), GeData(info->GetNodeColor()), DESCFLAGS_SET_NONE);
  const BaseContainer* layout = oldNode->GetDataInstance()->GetContainerInstance(GV_NODE_LAYOUT_GROUP);
  if (layout) newNode->GetDataInstance()->SetContainer(GV_NODE_LAYOUT_GROUP, *layout);
}

// The generic value of a graph node holds no texts; a text port is carried as text so that
// texts (AOV names, say) are not lost on the way.
GeData ParameterValue(const OstrelShaderNode* node, const OstrelShaderParam& param) {
  // Only an empty value from a graph node goes on to the raw port read; graph-view values and
  // filled graph values return here unchanged.
  GeData value = node->GetParameter(param);
  if (value.GetType() != DA_NIL || node->GetKind() != OSTREL_NODE_KIND_GRAPH) return value;
  const maxon::Result<maxon::Data> raw =
      GetPortValue(static_cast<const OstrelGraphShaderNode*>(node)->GetGraphNode(), param.name);
  if (raw)
    if (const auto* text = raw.GetValue().GetTypedPtr<maxon::String>()) value = GeData(String(text->GetUtf8().c_str()));
  // Still empty when the port could not be read or holds something other than text.
  return value;
}

}  // namespace

void MoveInputConnection(OstrelShaderNode* from, const OstrelShaderParam& fromParam, OstrelShaderNode* to,
                         const OstrelShaderParam& toParam) {
  if (!from || !to) return;
  // The source has to be read before the connection is removed, since afterwards the input no
  // longer tells what fed it.
  const OstrelShaderPort source = OstrelShaderNetwork::GetInputConnection(from, fromParam, false);
  // A free graph-view input answers a port whose wrapper is not valid.
  if (!source.node || !source.node->IsValid() || !source.param.IsValid()) return;
  OstrelShaderNetwork::RemoveInputConnection(from, fromParam);
  source.Connect(OstrelShaderPort(to, toParam, false));
}

void TransferParameter(OstrelShaderNode* from, const OstrelShaderParam& fromParam, OstrelShaderNode* to,
                       const OstrelShaderParam& toParam) {
  if (!from || !to) return;
  // Reads the value while the input is still connected; the source node keeps its stored value, so
  // callers can read it again after the transfer.
  to->SetParameter(toParam, ParameterValue(from, fromParam));
  MoveInputConnection(from, fromParam, to, toParam);
}

OstrelShaderNode* ReplaceShaderNode(OstrelShaderNode* node, Int32 typeId) {
  if (!node || !node->IsValid()) return nullptr;
  // The replacement is created in the network that the old node itself belongs to.
  const OstrelMaterialGraph network(*node);
  std::unique_ptr<OstrelShaderNode> replacement(
      OstrelShaderNetwork::CreateShaderNode(network, kOstrelShaderNodeId, typeId, 0, 0, nullptr));
  if (!replacement || !replacement->IsValid()) return nullptr;
  replacement->SetName(node->GetName() + String("_converted"));
  if (node->GetKind() == OSTREL_NODE_KIND_GV)
    CopyGvLook(static_cast<OstrelGvShaderNode*>(node)->GetGvNode(),
               static_cast<OstrelGvShaderNode*>(replacement.get())->GetGvNode(), typeId);
  // Collects the outgoing connections per output first, then repeats each one from the same output
  // of the replacement. An output feeding two inputs and one root port thus gives two Connect
  // calls and one ConnectToRoot call.
  OstrelOutputConnectionMap fed;
  OstrelShaderNetwork::GetOutputConnections(fed, node, false);
  for (const auto& [output, connections] : fed) {
    const OstrelShaderPort port(replacement.get(), output, false);
    for (const OstrelShaderPort& destination : connections.ports) port.Connect(destination);
    for (const Int32 rootId : connections.rootPortIds) port.ConnectToRoot(rootId);
  }
  // Up to here an early return frees the wrapper; from now on the caller has to.
  return replacement.release();
}
