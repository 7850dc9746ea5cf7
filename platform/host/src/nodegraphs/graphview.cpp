// Graph-view nodes and their ports, and the answers of an operator that overrides nothing.
#include <algorithm>
#include <vector>
#include "c4d_graphview.h"
#include "c4d_registry.h"
#include "elements/element_internal.h"
#include "graphview_internal.h"

namespace host_graphview {

// A group's output port has two sides: it feeds nodes outside the group and is itself fed from
// within, so it counts as a receiver too.
bool Receives(const GvPort* port) {
  return port->GetIO() == GV_PORT_INPUT || (port->GetIO() == GV_PORT_OUTPUT && port->GetNode()->IsGroupNode());
}
// The mirror case of Receives: a group's input port passes its value on to the nodes inside, so it
// can be the source of a connection.
bool Sends(const GvPort* port) {
  return port->GetIO() == GV_PORT_OUTPUT || (port->GetIO() == GV_PORT_INPUT && port->GetNode()->IsGroupNode());
}

// Builds a node together with its operator data, or gives null when the operator is not
// registered, its allocator yields nothing or Init fails. The construct callback lets the caller
// supply the constructor call.
GvNode* MakeNode(Int32 operatorId, Bool isCloneInit, GvNode* (*construct)(Int32)) {
  DataAllocator* allocator = nullptr;
  // Groups have no operator plug-in to look up, so their allocator stays null and the bare node is
  // returned below.
  if (operatorId != ID_GV_OPERATOR_GROUP) {
    const BasePlugin* plugin = FindPlugin(operatorId, PLUGINTYPE_GVOPERATOR);
    if (!plugin) return nullptr;
    allocator = plugin->GetRegistration().allocator;
  }
  GvNode* node = construct(operatorId);
  if (!allocator) return node;
  NodeData* data = allocator();
  if (!data) {
    BaseList2D* element = node;
    BaseList2D::Free(element);
    return nullptr;
  }
  // Attached before Init, so the data already belongs to the node when Init sees it. If Init then
  // fails, freeing the node releases the data as well.
  ElementFactory::AttachNodeData(node, data);
  if (!data->Init(node, isCloneInit)) {
    BaseList2D* element = node;
    BaseList2D::Free(element);
    return nullptr;
  }
  return node;
}

}  // namespace host_graphview

Bool GvOperatorData::GetPortDescription(GvNode*, GvPortIO, Int32, GvPortDescription*) { return false; }

// A port may be added exactly when the operator can describe it, so an operator that overrides
// GetPortDescription gets a matching answer here without further code.
Bool GvOperatorData::AddPortIsOK(GvNode* node, GvPortIO port, Int32 id) {
  GvPortDescription pd;
  return GetPortDescription(node, port, id, &pd);
}

void GvOperatorData::GetPortList(GvNode*, GvPortIO, std::vector<Int32>&) {}

Bool GvOperatorData::CreateOperator(GvNode*) { return true; }
String GvOperatorData::GetTitle(GvNode* node) { return node ? node->GetName() : String(); }
String GvOperatorData::GetText(GvNode* node) { return node ? node->GetName() : String(); }
String GvOperatorData::GetDetailedText(GvNode* node) { return node ? node->GetName() : String(); }
Bool GvOperatorData::GetBodyColor(GvNode*, Vector*) { return false; }
Bool GvOperatorData::IsSetupOK(GvNode*) { return false; }
Bool GvOperatorData::QueryCalculation(GvNode*, GvQuery*) { return false; }
Bool GvOperatorData::InitCalculation(GvNode*, GvCalc*, GvRun*) { return false; }
Bool GvOperatorData::AddToCalculationTable(GvNode*, GvRun*) { return false; }
Bool GvOperatorData::SetRecalculate(GvNode*, GvPort*, GvRun*, Bool) { return false; }
Bool GvOperatorData::InitPortCalculation(GvNode*, GvPort*, GvCalc*, GvRun*) { return false; }
Bool GvOperatorData::CanCalculateInPlace(GvNode*) { return false; }
Bool GvOperatorData::IsCalculationValid(GvNode*, GvRun*) { return false; }
void GvOperatorData::FreeCalculation(GvNode*, GvCalc*) {}
Bool GvOperatorData::Calculate(GvNode*, GvPort*, GvRun*, GvCalc*) { return false; }
Bool GvOperatorData::AddNodeMenuEntries(GvNode*, BaseContainer&, Int32) { return false; }
Bool GvOperatorData::NodeMenuCommand(GvNode*, Int32) { return false; }
Int32 GvOperatorData::FillPortsMenu(GvNode*, BaseContainer&, BaseContainer&, Int32, GvPortIO, Int32) { return 0; }

// ---- ports

GvPort::~GvPort() { Remove(); }

// Both outputs are written even without a source, when they become null, so the caller's old
// pointers do not survive a false result.
Bool GvPort::GetIncomingSource(GvNode*& node, GvPort*& port) const {
  port = _source;
  node = _source ? _source->GetNode() : nullptr;
  return _source != nullptr;
}

Bool GvPort::GetOutgoing(GvNode*& node, GvPort*& port, Int32 index) const {
  node = nullptr;
  port = nullptr;
  if (index < 0 || index >= GetNrOfConnections()) return false;
  port = _targets[static_cast<size_t>(index)];
  node = port->GetNode();
  return true;
}

// Unlinks the port in both directions: from the target list of its one source, and as the source
// of each of its targets. The links are raw pointers, so a port destroyed without this would leave
// its neighbours pointing at freed memory.
void GvPort::Remove() {
  if (_source) {
    auto& targets = _source->_targets;
    targets.erase(std::remove(targets.begin(), targets.end(), this), targets.end());
    _source = nullptr;
  }
  // The field is cleared directly, because calling Remove on a target would erase from _targets
  // while this loop walks it.
  for (GvPort* target : _targets) target->_source = nullptr;
  _targets.clear();
}

Bool GvPort::Calculate(GvNode* node, GvValue*, GvRun*, GvCalc*) { return node != nullptr && node == _node; }

// An input holds one source, so the old link is taken out of the former source's list first.
// Connecting to the same source again therefore leaves a single entry, moved to the end of the
// list. The source must not be null.
void GvPort::Connect(GvPort* source) {
  if (_source) {
    auto& targets = _source->_targets;
    targets.erase(std::remove(targets.begin(), targets.end(), this), targets.end());
  }
  _source = source;
  source->_targets.push_back(this);
}

// ---- nodes

GvNode::GvNode(Int32 operatorId) : BaseList2D(ID_GV_NODE, ID_GV_NODE), _operatorId(operatorId) {}

GvNode::~GvNode() {
  // Children go first, while this node's ports can still drop their connections to them.
  FreeChildren();
  ReleaseNodeData();  // while the node is whole
  // Destroying a port runs its Remove, which also clears the links held by ports of other nodes.
  _inPorts.clear();
  _outPorts.clear();
}

// The master is read from the topmost node only, so the answer changes when a subtree is moved
// under another root.
GvNodeMaster* GvNode::GetNodeMaster() const {
  const GvNode* top = this;
  while (top->GetUp()) top = top->GetUp();
  return top->_rootOf;
}

// Values come from three places: the enable flag from the element's container, name and colour
// from the base class, and the rest from the operator container. An id not stored there gives
// false and leaves data untouched.
Bool GvNode::GetBuiltinParameter(Int32 id, GeData& data) const {
  if (id == GV_NODE_ENABLE) {
    const GeData* stored = GetDataInstance()->GetDataPointer(id);
    // A node counts as enabled until a flag has been stored.
    data = stored ? *stored : GeData(true);
    return true;
  }
  if (id == ID_BASELIST_NAME || id == GV_NODE_COLOR) return BaseList2D::GetBuiltinParameter(id, data);
  const GeData* stored = _opData.GetDataPointer(id);
  if (!stored) return false;
  data = *stored;
  return true;
}

Bool GvNode::SetBuiltinParameter(Int32 id, const GeData& data) {
  if (id == GV_NODE_ENABLE) {
    GetDataInstance()->SetBool(id, data.GetBool());
    return true;
  }
  if (id == ID_BASELIST_NAME || id == GV_NODE_COLOR) return BaseList2D::SetBuiltinParameter(id, data);
  // Any other id is accepted without a check and can be read back through GetBuiltinParameter
  // afterwards.
  _opData.SetData(id, data);
  return true;
}

// Gives null when the node has no data or its data is not an operator's, as with groups made by
// MakeNode, so callers test the result.
GvOperatorData* GvNode::GetOperatorData() const { return dynamic_cast<GvOperatorData*>(GetNodeData()); }

void GvNode::SetOperatorContainer(const BaseContainer& bc) {
  _opData = bc;
  SetDirty(DIRTYFLAGS_DATA);
}

GvPort* GvNode::GetInPort(Int32 index) const {
  return index >= 0 && index < GetInPortCount() ? _inPorts[static_cast<size_t>(index)].get() : nullptr;
}

GvPort* GvNode::GetOutPort(Int32 index) const {
  return index >= 0 && index < GetOutPortCount() ? _outPorts[static_cast<size_t>(index)].get() : nullptr;
}

// Several ports may share a main id, since AddPort does not compare ids. The one added earliest
// among those still present is returned.
GvPort* GvNode::GetInPortFirstMainID(Int32 id) const {
  for (const auto& port : _inPorts)
    if (port->GetMainID() == id) return port.get();
  return nullptr;
}

GvPort* GvNode::GetOutPortFirstMainID(Int32 id) const {
  for (const auto& port : _outPorts)
    if (port->GetMainID() == id) return port.get();
  return nullptr;
}

Bool GvNode::AddPortIsOK(GvPortIO io, Int32 id) {
  if (io != GV_PORT_INPUT && io != GV_PORT_OUTPUT) return false;
  if (IsGroupNode()) return true;
  GvOperatorData* op = GetOperatorData();
  return op && op->AddPortIsOK(this, io, id);
}

void GvNode::GetPortList(GvPortIO io, std::vector<Int32>& ids) {
  if (GvOperatorData* op = GetOperatorData()) op->GetPortList(this, io, ids);
}

// This node must be one of the two ends, and each port must belong to the node named with it.
// Direction is judged by Sends and Receives, so a group's input port can feed the input port of a
// node inside it. A source already connected to the destination is replaced.
Bool GvNode::CreateConnection(GvNode* sourceNode, GvPort* sourcePort, GvNode* destNode, GvPort* destPort) {
  if (!sourceNode || !sourcePort || !destNode || !destPort) return false;
  if (sourceNode != this && destNode != this) return false;
  if (sourcePort->GetNode() != sourceNode || destPort->GetNode() != destNode) return false;
  if (!host_graphview::Sends(sourcePort) || !host_graphview::Receives(destPort)) return false;
  destPort->Connect(sourcePort);
  SetDirty(DIRTYFLAGS_DATA);
  return true;
}

GvPort* GvNode::AddPort(GvPortIO io, Int32 id, Bool) {
  if (io != GV_PORT_INPUT && io != GV_PORT_OUTPUT) return nullptr;
  auto& ports = Ports(io);
  // The sub id comes from a counter shared by inputs and outputs. If it stands at 3, the new port
  // gets 3 and the next one 4. Removing a port does not give its number back.
  ports.push_back(std::unique_ptr<GvPort>(new GvPort(this, io, id, _nextSubId++)));
  SetDirty(DIRTYFLAGS_DATA);
  return ports.back().get();
}

Bool GvNode::RemovePortIsOK(GvPort* port) {
  if (!port || port->GetNode() != this) return false;
  if (IsGroupNode()) return true;
  GvPortDescription description;
  // A port the operator does not describe may go. Only the fixed flag in a description holds a
  // port back.
  if (!GetPortDescription(port->GetIO(), port->GetMainID(), &description)) return true;
  return (description.flags & GV_PORTDESCRIPTION_FIXED) == 0;
}

Bool GvNode::RemovePort(GvPort* port, Bool) {
  if (!port || port->GetNode() != this) return false;
  auto& ports = Ports(port->GetIO());
  const auto it = std::find_if(ports.begin(), ports.end(), [port](const auto& p) { return p.get() == port; });
  if (it == ports.end()) return false;
  // Erasing destroys the port, which drops its connections, so the caller's pointer is invalid
  // from here on.
  ports.erase(it);
  SetDirty(DIRTYFLAGS_DATA);
  return true;
}

Bool GvNode::GetPortDescription(GvPortIO io, Int32 id, GvPortDescription* pd) {
  if (!pd || (io != GV_PORT_INPUT && io != GV_PORT_OUTPUT)) return false;
  GvOperatorData* op = GetOperatorData();
  return op && op->GetPortDescription(this, io, id, pd);
}

// Passes true for isCloneInit, so the operator's Init can tell a copy from a new node. The result
// is null where MakeNode fails.
C4DAtom* GvNode::MakeEmptyCopy() const {
  return host_graphview::MakeNode(_operatorId, true, [](Int32 id) { return new GvNode(id); });
}

Bool GvNode::CopyInto(C4DAtom* destAtom, Int32 flags, AliasTrans* trans) const {
  auto* dest = static_cast<GvNode*>(destAtom);
  // The operator container is in place when the operator's CopyTo runs, which may add to it.
  dest->_opData = _opData;
  if (!BaseList2D::CopyInto(dest, flags, trans)) return false;
  if (flags & host_elements::kCopyOwnValuesOnly) return true;  // the ports and their connections stay
  for (GvPortIO io : {GV_PORT_INPUT, GV_PORT_OUTPUT}) {
    auto& to = dest->Ports(io);
    // Ports the destination had are destroyed along with their connections. The new ones keep main
    // and sub ids but start unconnected.
    to.clear();
    for (const auto& port : const_cast<GvNode*>(this)->Ports(io))
      to.push_back(std::unique_ptr<GvPort>(new GvPort(dest, io, port->GetMainID(), port->GetSubID())));
  }
  // Carried over with the sub ids, so that a port added to the copy later does not repeat one of
  // them.
  dest->_nextSubId = _nextSubId;
  return true;
}

void GvNode::TranslateLinks(AliasTrans* trans) {
  BaseList2D::TranslateLinks(trans);
  // The operator container is held apart from the element's own data, so its links need their own
  // pass.
  host_container::TranslateContainerLinks(_opData, trans);
}
