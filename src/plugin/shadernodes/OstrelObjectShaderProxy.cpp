/*
 * Lends a node-material object node the parameter logic of the legacy graph node. The constructor
 * copies the link and the three values of the choice into a temporary graph node, a change or the
 * popup then runs through that node's own handling, and the getters read the result from its
 * container. Nothing is written back to the source node, so the caller has to store the returned
 * values itself.
 */
#include "plugin/shadernodes/OstrelObjectShaderProxy.h"

#include "c4d_graphview.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/graph/NodeCommandServices.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/shadernodes/OstrelObjectShader.h"
#include "plugin/translators/framework/TranslatorHostIds.h"

namespace {

// The node-material object node's ports and the graph node's ids behind them.
namespace object = ShaderParamTable::object;
// The host's flag that sets a parameter even to its current value.
constexpr DESCFLAGS_SET kForceSet = DESCFLAGS_SET(128);

}  // namespace

void OstrelObjectShaderProxy::MasterDeleter::operator()(GvNodeMaster* network) const { GvNodeMaster::Free(network); }

// Either creation step can fail and leaves node null, which the getters, SetParameter and
// OpenParamPopup test before they touch it.
OstrelObjectShaderProxy::OstrelObjectShaderProxy(const OstrelShaderNode& source) : master(GvNodeMaster::Alloc(nullptr)) {
  if (!master) return;
  node = master->CreateNode(master->GetRoot(), kOstrelObjectNodeId);
  if (!node) return;
  // Written straight into the container: the node does not react to these.
  BaseContainer& data = *node->GetOpContainerInstance();
  data.SetLink(OBJECT_REF, source.GetLink(object::REF));
  data.SetInt32(OBJECT_PARAM, source.GetInt32(object::PARAM));
  data.SetString(OBJECT_PARAM_STR, source.GetString(object::PARAM_NAME));
  data.SetInt32(OBJECT_PARAM_DATATYPE, source.GetInt32(object::PARAM_DATATYPE));
}

OstrelObjectShaderProxy::~OstrelObjectShaderProxy() = default;

Int32 OstrelObjectShaderProxy::GetParam() const { return node ? node->GetOpContainerInstance()->GetInt32(OBJECT_PARAM) : 0; }

Int32 OstrelObjectShaderProxy::GetParamDataType() const {
  return node ? node->GetOpContainerInstance()->GetInt32(OBJECT_PARAM_DATATYPE) : 0;
}

String OstrelObjectShaderProxy::GetParamName() const {
  return node ? node->GetOpContainerInstance()->GetString(OBJECT_PARAM_STR) : String();
}

void OstrelObjectShaderProxy::SetParameter(Int32 id, const GeData& value) {
  if (node) node->SetParameter(DescID(id), value, kForceSet);
}

// Sends the node the command that a press on its popup button sends. RunObjectParamMenu reads the
// choice right after this call, so it relies on the choice being stored by the time Message
// returns.
void OstrelObjectShaderProxy::OpenParamPopup() {
  if (!node) return;
  DescriptionCommand command;
  command._descId = DescID(OBJECT_PARAM_POPUP);
  node->Message(MSG_DESCRIPTION_COMMAND, &command);
}

// If the popup changes nothing, the result is the choice copied from the node.
ObjectParamChoice RunObjectParamMenu(const OstrelGraphShaderNode& node) {
  OstrelObjectShaderProxy proxy(node);
  proxy.OpenParamPopup();
  return ObjectParamChoice{proxy.GetParam(), proxy.GetParamName(), proxy.GetParamDataType()};
}
