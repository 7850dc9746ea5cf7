#include "plugin/objects/OstrelOperator.h"

#include <vector>

#include "c4d_description.h"
#include "c4d_graphview.h"
#include "plugin/operator/OstrelOperatorNetworkEditor.h"
#include "plugin/shader/OstrelGvShaderNetwork.h"
#include "plugin/shader/OstrelRequest.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/util/HostConversions.h"
#include "plugin/util/Logging.h"

namespace {

constexpr Int32 kNodeListBase = 10000;
constexpr Int32 kConnectionListBase = 20000;

Bool IsComplete(const OstrelGvConnection& connection) {
  return connection.source && connection.destination && connection.sourcePortId != -1 &&
         connection.destinationPortId != -1;
}

GvNode* LinkedNode(const BaseContainer& request, Int32 id, const BaseDocument* doc) {
  return static_cast<GvNode*>(request.GetLink(id, doc));
}

}  // namespace

OstrelOperator::~OstrelOperator() { GvNodeMaster::Free(_master); }

Bool OstrelOperator::Init(GeListNode* node, Bool isCloneInit) {
  auto* op = static_cast<BaseObject*>(node);
  BaseContainer* bc = op->GetDataInstance();
  bc->SetInt32(OPERATOR_PICKER, kOperatorPickerNone);
  bc->SetLink(OPERATOR_PICKED, nullptr);
  if (!_master) {
    _master = GvNodeMaster::Alloc(op);
    OstrelShaderNetwork::SetUpGvRoot(_master);
  }
  return ObjectData::Init(node, isCloneInit);
}

void OstrelOperator::Free(GeListNode*) { GvNodeMaster::Free(_master); }

Bool OstrelOperator::Read(GeListNode* node, HyperFile* hf, Int32 level) {
  ObjectData::Read(node, hf, level);
  if (hf && _master && !_master->ReadObject(hf))
    LogError("The operator graph of %s could not be read", StringToStdString(static_cast<BaseList2D*>(node)->GetName()).c_str());
  return true;
}

Bool OstrelOperator::Write(const GeListNode* node, HyperFile* hf) const {
  ObjectData::Write(node, hf);
  if (hf && _master) _master->WriteObject(hf);
  return true;
}

Bool OstrelOperator::CopyTo(NodeData* dest, const GeListNode* snode, GeListNode* dnode, Int32 flags,
                            AliasTrans* trans) const {
  if (!ObjectData::CopyTo(dest, snode, dnode, flags, trans)) return false;
  auto* target = dynamic_cast<OstrelOperator*>(dest);
  if (!target || !_master || !target->_master) return true;
  _master->CopyTo(target->_master, flags, trans);
  const auto* source = static_cast<const BaseList2D*>(snode);
  BaseList2D* picked = source->GetDataInstance()->GetLink(OPERATOR_PICKED, source->GetDocument());
  static_cast<BaseList2D*>(dnode)->GetDataInstance()->SetLink(OPERATOR_PICKED, picked);
  return true;
}

Bool OstrelOperator::GetBranchInfo(const GeListNode*, maxon::BaseArray<BranchInfo>& info, GETBRANCHINFO flags) const {
  return _master && _master->GetBranchInfo(info, flags);
}

BaseObject* OstrelOperator::GetVirtualObjects(BaseObject*, const HierarchyHelp*) { return nullptr; }

Bool OstrelOperator::GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const {
  auto* op = static_cast<BaseObject*>(const_cast<GeListNode*>(node));
  if (!description || !description->LoadDescription(op->GetType())) return false;
  std::vector<GvNode*> nodes;
  if (_master) OstrelShaderNetwork::CollectGvNodes(_master, nodes);
  if (BaseContainer* picker = description->GetParameterI(DescID(OPERATOR_PICKER))) {
    BaseContainer cycle;
    cycle.SetString(kOperatorPickerNone, String("<select operator to edit>"));
    for (size_t i = 0; i < nodes.size(); ++i) cycle.SetString(static_cast<Int32>(i), nodes[i]->GetName());
    picker->SetContainer(DESC_CYCLE, cycle);
  }
  BaseContainer* bc = op->GetDataInstance();
  const Int32 index = bc->GetInt32(OPERATOR_PICKER, 0);
  bc->SetLink(OPERATOR_PICKED, index >= 0 && index < static_cast<Int32>(nodes.size()) ? nodes[index] : nullptr);
  flags = DESCFLAGS_DESC(flags | DESCFLAGS_DESC_LOADED);
  return true;
}

Bool OstrelOperator::HandleRequest(BaseObject* op, BaseContainer& request) {
  const BaseDocument* doc = op->GetDocument();
  switch (request.GetInt32(OSTREL_REQUEST_CODE)) {
    case OPERATOR_REQUEST_MARK_CHANGED:
      op->SetDirty(request.GetInt32(2001));
      return true;
    case OPERATOR_REQUEST_MASTER:
      request.SetLink(2011, _master);
      return true;
    case OPERATOR_REQUEST_SNAPSHOT: {
      OstrelGvShaderNetwork network;
      network.Read(_master);
      request.SetInt32(2011, static_cast<Int32>(network.nodes.size()));
      for (size_t i = 0; i < network.nodes.size(); ++i) request.SetLink(kNodeListBase + static_cast<Int32>(i), network.nodes[i]);
      Int32 count = 0;
      for (const OstrelGvConnection& connection : network.connections) {
        BaseContainer record;
        record.SetLink(0, connection.source);
        record.SetInt32(1, connection.sourcePortId);
        record.SetLink(2, connection.destination);
        record.SetInt32(3, connection.destinationPortId);
        request.SetContainer(kConnectionListBase + count++, record);
      }
      request.SetInt32(2012, count);
      request.SetLink(2013, network.GetRootInput(kOperatorRootInputPort));
      return true;
    }
    case OPERATOR_REQUEST_CREATE_NODE:
      request.SetLink(2011, OstrelShaderNetwork::CreateGvShaderNode(_master, kOperatorNodeId, request.GetInt32(2002),
                                                                    request.GetInt32(2003), request.GetInt32(2004),
                                                                    nullptr));
      return true;
    case OPERATOR_REQUEST_REMOVE_NODE:
      OstrelShaderNetwork::RemoveGvNode(LinkedNode(request, 2001, doc));
      request.SetBool(2011, true);
      return true;
    case OPERATOR_REQUEST_CONNECT:
      request.SetBool(2011, IsComplete(OstrelShaderNetwork::ConnectGvNodes(
                                LinkedNode(request, 2001, doc), request.GetInt32(2002), LinkedNode(request, 2003, doc),
                                request.GetInt32(2004))));
      return true;
    case OPERATOR_REQUEST_REMOVE_INPUT:
      OstrelShaderNetwork::RemoveGvInputPortById(LinkedNode(request, 2001, doc), request.GetInt32(2002));
      request.SetBool(2011, true);
      return true;
    case OPERATOR_REQUEST_CONNECT_ROOT:
      request.SetBool(2011, IsComplete(OstrelShaderNetwork::ConnectToGvRoot(LinkedNode(request, 2001, doc),
                                                                              request.GetInt32(2002), request.GetInt32(2003))));
      return true;
    case OPERATOR_REQUEST_REMOVE_ROOT_INPUT:
      OstrelShaderNetwork::RemoveGvRootConnection(_master, request.GetInt32(2001));
      request.SetBool(2011, true);
      return true;
    default:
      return false;
  }
}

Bool OstrelOperator::Message(GeListNode* node, Int32 type, void* data) {
  auto* op = static_cast<BaseObject*>(node);
  if (type == MSG_OSTREL_REQUEST && data && _master && HandleRequest(op, *static_cast<BaseContainer*>(data))) return true;
  if (type == MSG_DESCRIPTION_COMMAND && data && static_cast<DescriptionCommand*>(data)->_descId[0].id == OPERATOR_EDIT)
    OstrelNodeEditor::OpenEditor(GetOperatorNetworkEditor(), _master, true);
  return ObjectData::Message(node, type, data);
}
