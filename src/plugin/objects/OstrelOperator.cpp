/*
 * Ties the lifetime of a graph-view node master to a scene object and generates no geometry from
 * it. Init creates the master, and reading, writing, copying and branch listing then pass it on
 * together with the object's settings. Building the description lists the graph's nodes in a
 * picker and turns the chosen index into a link to the node. Messages either reach the graph as
 * private requests or open it in the node editor. The methods check for a missing master, since
 * its allocation can fail.
 */
#include "plugin/objects/OstrelOperator.h"

#include <vector>

#include "c4d_description.h"
#include "c4d_graphview.h"
#include "plugin/dialog/OstrelNodeEditor.h"
#include "plugin/shader/GvNetworkRequests.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"

// Releases a master still held at destruction. The host's Free clears the pointer it is given, so
// after OstrelOperator::Free there is nothing left to release here.
OstrelOperator::~OstrelOperator() { GvNodeMaster::Free(_master); }

Bool OstrelOperator::Init(GeListNode* node, Bool isCloneInit) {
  auto* op = static_cast<BaseObject*>(node);
  BaseContainer* bc = op->GetDataInstance();
  // A new object starts with no node picked, in the index as well as in the link that
  // GetDDescription derives from it.
  bc->SetInt32(OPERATOR_PICKER, kOperatorPickerNone);
  bc->SetLink(OPERATOR_PICKED, nullptr);
  // A repeated Init keeps the existing graph; allocating again would leak the old master and lose
  // its nodes.
  if (!_master) {
    _master = GvNodeMaster::Alloc(op);
    OstrelShaderNetwork::SetUpGvRoot(_master);
  }
  return ObjectData::Init(node, isCloneInit);
}

void OstrelOperator::Free(GeListNode*) { GvNodeMaster::Free(_master); }

// Reads in the order Write stores: first the base class data, then the graph. Afterwards each
// graph node gets a Read call with no file, just to upgrade its settings.
Bool OstrelOperator::Read(GeListNode* node, HyperFile* hf, Int32 level) {
  ObjectData::Read(node, hf, level);
  std::vector<GvNode*> nodes;
  if (hf && _master) {
    // A file that holds no graph (the host read the object's settings itself) leaves the
    // graph as it was, which is a normal read; one that breaks off inside the graph empties it.
    OstrelShaderNetwork::CollectGvNodes(_master, nodes);
    // The node list and the root's port counts are recorded before reading, so that a failed read
    // can be told apart from a file without a graph: if neither has changed, nothing is logged.
    GvNode* root = _master->GetRoot();
    const Int32 rootPorts[] = {root->GetInPortCount(), root->GetOutPortCount()};
    if (!_master->ReadObject(hf)) {
      std::vector<GvNode*> after;
      OstrelShaderNetwork::CollectGvNodes(_master, after);
      if (after != nodes || root->GetInPortCount() != rootPorts[0] || root->GetOutPortCount() != rootPorts[1])
        LogError("The operator graph of %s could not be read", StringToStdString(static_cast<BaseList2D*>(node)->GetName()).c_str());
    }
    // Reading may have replaced the nodes, so the old pointers are dropped and the list is
    // collected afresh.
    nodes.clear();
  }
  // The graph's nodes were stored at the object's level: each upgrades its settings from it.
  if (_master) OstrelShaderNetwork::CollectGvNodes(_master, nodes);
  for (GvNode* graphNode : nodes)
    if (NodeData* data = graphNode->GetNodeData()) data->Read(graphNode, nullptr, level);
  // A graph that could not be read is logged but does not make the object fail to load.
  return true;
}

Bool OstrelOperator::Write(const GeListNode* node, HyperFile* hf) const {
  ObjectData::Write(node, hf);
  if (hf && _master) _master->WriteObject(hf);
  return true;
}

// Copies the base data first and then the graph, provided both sides have a master. A missing
// master still counts as success.
Bool OstrelOperator::CopyTo(NodeData* dest, const GeListNode* snode, GeListNode* dnode, Int32 flags,
                            AliasTrans* trans) const {
  if (!ObjectData::CopyTo(dest, snode, dnode, flags, trans)) return false;
  auto* target = dynamic_cast<OstrelOperator*>(dest);
  if (!target || !_master || !target->_master) return true;
  _master->CopyTo(target->_master, flags, trans);
  const auto* source = static_cast<const BaseList2D*>(snode);
  // The copy starts out with the source's link. The next GetDDescription call sets it again from
  // the copy's own index and nodes.
  BaseList2D* picked = source->GetDataInstance()->GetLink(OPERATOR_PICKED, source->GetDocument());
  static_cast<BaseList2D*>(dnode)->GetDataInstance()->SetLink(OPERATOR_PICKED, picked);
  return true;
}

Bool OstrelOperator::GetBranchInfo(const GeListNode*, maxon::BaseArray<BranchInfo>& info, GETBRANCHINFO flags) const {
  return _master && _master->GetBranchInfo(info, flags);
}

BaseObject* OstrelOperator::GetVirtualObjects(BaseObject*, const HierarchyHelp*) { return nullptr; }

// Besides filling the picker, this stores the picked node's link in the object's container, so the
// link is refreshed whenever the description is built.
Bool OstrelOperator::GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const {
  auto* op = static_cast<BaseObject*>(const_cast<GeListNode*>(node));
  if (!description || !description->LoadDescription(op->GetType())) return false;
  std::vector<GvNode*> nodes;
  if (_master) OstrelShaderNetwork::CollectGvNodes(_master, nodes);
  if (BaseContainer* picker = description->GetParameterI(DescID(OPERATOR_PICKER))) {
    BaseContainer cycle;
    cycle.SetString(kOperatorPickerNone, String("<select operator to edit>"));
    // The entry id is the node's position in the collected list, so adding or removing an earlier
    // node changes which node a stored index means.
    for (size_t i = 0; i < nodes.size(); ++i) cycle.SetString(static_cast<Int32>(i), nodes[i]->GetName());
    picker->SetContainer(DESC_CYCLE, cycle);
  }
  BaseContainer* bc = op->GetDataInstance();
  const Int32 index = bc->GetInt32(OPERATOR_PICKER, 0);
  // With three nodes the valid indices are 0 to 2; the value for none, 1000, falls outside and
  // clears the link.
  bc->SetLink(OPERATOR_PICKED, index >= 0 && index < static_cast<Int32>(nodes.size()) ? nodes[index] : nullptr);
  flags = DESCFLAGS_DESC(flags | DESCFLAGS_DESC_LOADED);
  return true;
}

Bool OstrelOperator::HandleRequest(BaseObject* op, BaseContainer& request) {
  // Marking as changed concerns the object itself, so it is answered here; other codes go to the
  // shared graph request handler.
  if (request.GetInt32(OSTREL_REQUEST_CODE) == OPERATOR_REQUEST_MARK_CHANGED) {
    op->SetDirty(request.GetInt32(OSTREL_REQUEST_ARG1));
    return true;
  }
  // Built on the first request and then shared by all operator objects.
  static const GvNetworkRequestRules rules{kOstrelOperatorNodeId, {kOperatorRootInputPort}};
  return AnswerGvNetworkRequest(_master, op->GetDocument(), rules, request);
}

Bool OstrelOperator::Message(GeListNode* node, Int32 type, void* data) {
  auto* op = static_cast<BaseObject*>(node);
  // The data of this message is taken to be a container, which the handler may change to give its
  // answer. A request it does not answer goes on to the base class.
  if (type == MSG_OSTREL_REQUEST && data && _master && HandleRequest(op, *static_cast<BaseContainer*>(data))) return true;
  if (type == MSG_DESCRIPTION_COMMAND && data && static_cast<DescriptionCommand*>(data)->_descId[0].id == OPERATOR_EDIT) {
    if (OstrelNodeEditor* editor = GetNodeEditor(NodeEditorKind::kOperatorNetwork)) editor->OpenEditor(_master, true);
  }
  return ObjectData::Message(node, type, data);
}
