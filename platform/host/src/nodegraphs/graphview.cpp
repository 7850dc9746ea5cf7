// Graph-view networks: node masters, graph nodes with operator containers and ports, and
// operator plug-in registration.
#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <vector>
#include "c4d_graphview.h"
#include "c4d_hyperfile.h"
#include "c4d_registry.h"
#include "elements/element_internal.h"
#include "host_testing_graphview.h"

namespace {

// Destination port ids whose connections the master refuses (test control).
std::mutex refusedMutex;
std::set<Int32> refusedDestinations;

// Operators whose nodes the masters refuse to make (test control).
std::set<Int32> refusedOperators;

bool IsOperatorRefused(Int32 operatorId) {
  std::lock_guard lock(refusedMutex);
  return refusedOperators.count(operatorId) != 0;
}

bool IsRefused(Int32 destinationPortId) {
  std::lock_guard lock(refusedMutex);
  return refusedDestinations.count(destinationPortId) != 0;
}

// Writes the editor geometry of a new node.
void PlaceNode(GvNode* node, Int32 x, Int32 y) {
  BaseContainer layout;
  layout.SetFloat(GV_NODE_LAYOUT_X, x);
  layout.SetFloat(GV_NODE_LAYOUT_Y, y);
  layout.SetFloat(GV_NODE_LAYOUT_WIDTH, GV_DEFAULT_NODE_WIDTH);
  layout.SetFloat(GV_NODE_LAYOUT_HEIGHT, GV_DEFAULT_NODE_HEIGHT);
  layout.SetFloat(GV_NODE_LAYOUT_WIDTH_COPY, GV_DEFAULT_NODE_WIDTH);
  layout.SetFloat(GV_NODE_LAYOUT_HEIGHT_COPY, GV_DEFAULT_NODE_HEIGHT);
  BaseContainer group;
  group.SetContainer(GV_NODE_LAYOUT, layout);
  node->GetDataInstance()->SetContainer(GV_NODE_LAYOUT_GROUP, group);
}

// Whether a port receives connections: an input, or a group node's port on its inside face.
bool Receives(const GvPort* port) {
  return port->GetIO() == GV_PORT_INPUT || (port->GetIO() == GV_PORT_OUTPUT && port->GetNode()->IsGroupNode());
}
bool Sends(const GvPort* port) {
  return port->GetIO() == GV_PORT_OUTPUT || (port->GetIO() == GV_PORT_INPUT && port->GetNode()->IsGroupNode());
}

// Ids of the operator registration's extra values.
enum : Int32 { kOpClass = 1, kOpGroup = 2, kOpOwner = 3 };

// A graph node of the operator with its plug-in object attached and initialised; null for
// an unknown operator or a failed initialisation.
GvNode* MakeNode(Int32 operatorId, Bool isCloneInit, GvNode* (*construct)(Int32)) {
  DataAllocator* allocator = nullptr;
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
  ElementFactory::AttachNodeData(node, data);
  if (!data->Init(node, isCloneInit)) {
    BaseList2D* element = node;
    BaseList2D::Free(element);
    return nullptr;
  }
  return node;
}

}  // namespace

Bool GvOperatorData::GetPortDescription(GvNode*, GvPortIO, Int32, GvPortDescription*) { return false; }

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

void GvPort::Remove() {
  if (_source) {
    auto& targets = _source->_targets;
    targets.erase(std::remove(targets.begin(), targets.end(), this), targets.end());
    _source = nullptr;
  }
  for (GvPort* target : _targets) target->_source = nullptr;
  _targets.clear();
}

Bool GvPort::Calculate(GvNode* node, GvValue*, GvRun*, GvCalc*) { return node != nullptr && node == _node; }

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
  _inPorts.clear();
  _outPorts.clear();
}

GvNodeMaster* GvNode::GetNodeMaster() const {
  const GvNode* top = this;
  while (top->GetUp()) top = top->GetUp();
  return top->_rootOf;
}

Bool GvNode::GetBuiltinParameter(Int32 id, GeData& data) const {
  if (id == GV_NODE_ENABLE) {
    const GeData* stored = GetDataInstance()->GetDataPointer(id);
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
  _opData.SetData(id, data);
  return true;
}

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

Bool GvNode::CreateConnection(GvNode* sourceNode, GvPort* sourcePort, GvNode* destNode, GvPort* destPort) {
  if (!sourceNode || !sourcePort || !destNode || !destPort) return false;
  if (sourceNode != this && destNode != this) return false;
  if (sourcePort->GetNode() != sourceNode || destPort->GetNode() != destNode) return false;
  if (!Sends(sourcePort) || !Receives(destPort)) return false;
  destPort->Connect(sourcePort);
  SetDirty(DIRTYFLAGS_DATA);
  return true;
}

GvPort* GvNode::AddPort(GvPortIO io, Int32 id, Bool) {
  if (io != GV_PORT_INPUT && io != GV_PORT_OUTPUT) return nullptr;
  auto& ports = Ports(io);
  ports.push_back(std::unique_ptr<GvPort>(new GvPort(this, io, id, _nextSubId++)));
  SetDirty(DIRTYFLAGS_DATA);
  return ports.back().get();
}

Bool GvNode::RemovePortIsOK(GvPort* port) {
  if (!port || port->GetNode() != this) return false;
  if (IsGroupNode()) return true;
  GvPortDescription description;
  if (!GetPortDescription(port->GetIO(), port->GetMainID(), &description)) return true;
  return (description.flags & GV_PORTDESCRIPTION_FIXED) == 0;
}

Bool GvNode::RemovePort(GvPort* port, Bool) {
  if (!port || port->GetNode() != this) return false;
  auto& ports = Ports(port->GetIO());
  const auto it = std::find_if(ports.begin(), ports.end(), [port](const auto& p) { return p.get() == port; });
  if (it == ports.end()) return false;
  ports.erase(it);
  SetDirty(DIRTYFLAGS_DATA);
  return true;
}

Bool GvNode::GetPortDescription(GvPortIO io, Int32 id, GvPortDescription* pd) {
  if (!pd || (io != GV_PORT_INPUT && io != GV_PORT_OUTPUT)) return false;
  GvOperatorData* op = GetOperatorData();
  return op && op->GetPortDescription(this, io, id, pd);
}

C4DAtom* GvNode::MakeEmptyCopy() const {
  return MakeNode(_operatorId, true, [](Int32 id) { return new GvNode(id); });
}

Bool GvNode::CopyInto(C4DAtom* destAtom, Int32 flags, AliasTrans* trans) const {
  auto* dest = static_cast<GvNode*>(destAtom);
  // The operator container is in place when the operator's CopyTo runs, which may add to it.
  dest->_opData = _opData;
  if (!BaseList2D::CopyInto(dest, flags, trans)) return false;
  if (flags & host_elements::kCopyOwnValuesOnly) return true;  // the ports and their connections stay
  for (GvPortIO io : {GV_PORT_INPUT, GV_PORT_OUTPUT}) {
    auto& to = dest->Ports(io);
    to.clear();
    for (const auto& port : const_cast<GvNode*>(this)->Ports(io))
      to.push_back(std::unique_ptr<GvPort>(new GvPort(dest, io, port->GetMainID(), port->GetSubID())));
  }
  dest->_nextSubId = _nextSubId;
  return true;
}

void GvNode::TranslateLinks(AliasTrans* trans) {
  BaseList2D::TranslateLinks(trans);
  host_container::TranslateContainerLinks(_opData, trans);
}

// ---- node masters

GvNodeMaster::GvNodeMaster(BaseList2D* owner)
    : BaseList2D(ID_GV_NODEMASTER, ID_GV_NODEMASTER),
      _owner(owner),
      _head(std::make_unique<GeListHead>(owner, nullptr, HDIRTYFLAGS_SHADER)),
      _place(std::make_unique<GeListHead>(owner, nullptr, HDIRTYFLAGS_SHADER)) {
  auto* root = new GvNode(ID_GV_OPERATOR_GROUP);
  root->_rootOf = this;
  _head->InsertFirst(root);
  _place->InsertFirst(this);
}

GvNodeMaster::~GvNodeMaster() {
  _head->FlushAll();
  // Leave the holding list before it goes, so that it does not free the master again.
  GeListNode::Remove();
}

GvNodeMaster* GvNodeMaster::Alloc(BaseList2D* owner) { return new GvNodeMaster(owner); }

void GvNodeMaster::Free(GvNodeMaster*& master) {
  delete master;
  master = nullptr;
}

GvNode* GvNodeMaster::GetRoot() const { return static_cast<GvNode*>(_head->GetFirst()); }

Bool GvNodeMaster::AppendOwnBranches(maxon::BaseArray<BranchInfo>& info, GETBRANCHINFO flags) const {
  return AppendBranch(info, flags, BranchInfo{_head.get(), String("Nodes"), ID_GV_NODE});
}

GvNode* GvNodeMaster::AllocNode(Int32 operatorId) {
  if (IsOperatorRefused(operatorId)) return nullptr;
  return MakeNode(operatorId, false, [](Int32 id) { return new GvNode(id); });
}

GvNode* GvNodeMaster::CreateNode(GvNode* parent, Int32 operatorId, GvNode* insert, Int32 x, Int32 y) {
  GvNode* node = AllocNode(operatorId);
  if (!node) return nullptr;
  PlaceNode(node, x, y);
  if (!parent) parent = GetRoot();
  if (insert && insert->GetUp() == parent)
    node->InsertAfter(insert);
  else
    node->InsertUnderLast(parent);
  return node;
}

void GvNodeMaster::FreeNode(GvNode* node) {
  if (!node || node->GetNodeMaster() != this || node == GetRoot()) return;
  node->Remove();
  BaseList2D* element = node;
  BaseList2D::Free(element);
}

namespace {
// Pairs each node of one tree with the node at the same place in an equal tree.
void PairNodes(GvNode* from, GvNode* to, std::map<const GvNode*, GvNode*>& pairs) {
  for (; from && to; from = from->GetNext(), to = to->GetNext()) {
    pairs[from] = to;
    PairNodes(from->GetDown(), to->GetDown(), pairs);
  }
}

GvPort* PortWithSubId(GvNode* node, GvPortIO io, Int32 subId) {
  const Int32 count = io == GV_PORT_INPUT ? node->GetInPortCount() : node->GetOutPortCount();
  for (Int32 i = 0; i < count; ++i) {
    GvPort* port = io == GV_PORT_INPUT ? node->GetInPort(i) : node->GetOutPort(i);
    if (port->GetSubID() == subId) return port;
  }
  return nullptr;
}
}  // namespace

Bool GvNodeMaster::CopyTo(GvNodeMaster* dest, Int32 flags, AliasTrans* trans) const {
  if (!dest || dest == this) return false;
  GvNode* root = GetRoot();
  GvNode* destRoot = dest->GetRoot();
  while (GvNode* child = destRoot->GetDown()) dest->FreeNode(child);
  for (GvPortIO io : {GV_PORT_INPUT, GV_PORT_OUTPUT}) {
    auto& to = destRoot->Ports(io);
    to.clear();
    for (const auto& port : root->Ports(io))
      to.push_back(std::unique_ptr<GvPort>(new GvPort(destRoot, io, port->GetMainID(), port->GetSubID())));
  }
  destRoot->_nextSubId = root->_nextSubId;
  for (GvNode* child = root->GetDown(); child; child = child->GetNext()) {
    auto* copy = static_cast<GvNode*>(child->GetClone(flags, trans));
    if (!copy) return false;
    copy->InsertUnderLast(destRoot);
  }
  std::map<const GvNode*, GvNode*> pairs;
  PairNodes(root, destRoot, pairs);
  // Every receiving port: inputs, and the inside face (outputs) of a group node such as the root.
  for (const auto& [from, to] : pairs)
    for (GvPortIO io : {GV_PORT_INPUT, GV_PORT_OUTPUT}) {
      if (io == GV_PORT_OUTPUT && !from->IsGroupNode()) continue;
      for (const auto& port : const_cast<GvNode*>(from)->Ports(io)) {
        GvNode* sourceNode = nullptr;
        GvPort* sourcePort = nullptr;
        if (!Receives(port.get()) || !port->GetIncomingSource(sourceNode, sourcePort) || !pairs.count(sourceNode)) continue;
        GvNode* copySource = pairs[sourceNode];
        GvPort* copySourcePort = PortWithSubId(copySource, sourcePort->GetIO(), sourcePort->GetSubID());
        GvPort* copyPort = PortWithSubId(to, io, port->GetSubID());
        if (copySourcePort && copyPort) to->CreateConnection(copySource, copySourcePort, to, copyPort);
      }
    }
  return true;
}

namespace {

constexpr Int32 kNetworkFormat = 1;
// Bounds of what a stored network may claim; larger counts mean damaged data.
constexpr Int32 kMaxStoredNodes = 1 << 20;
constexpr Int32 kMaxStoredPorts = 1 << 16;

void CollectDepthFirst(GvNode* node, Int32 parent, std::vector<std::pair<GvNode*, Int32>>& out) {
  for (; node; node = node->GetNext()) {
    out.emplace_back(node, parent);
    CollectDepthFirst(node->GetDown(), static_cast<Int32>(out.size()) - 1, out);
  }
}

Int32 IndexOf(const std::vector<std::pair<GvNode*, Int32>>& nodes, const GvNode* node) {
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].first == node) return static_cast<Int32>(i);
  return -1;
}

Bool ReadCount(HyperFile* hf, Int32 max, Int32& count) { return hf->ReadInt32(&count) && count >= 0 && count <= max; }

}  // namespace

Bool GvNodeMaster::WriteObject(HyperFile* hf) const {
  if (!hf) return false;
  GvNode* root = GetRoot();
  std::vector<std::pair<GvNode*, Int32>> nodes;
  CollectDepthFirst(root->GetDown(), -1, nodes);
  auto writePorts = [hf](GvNode* node) {
    Bool ok = hf->WriteInt32(node->_nextSubId);
    for (GvPortIO io : {GV_PORT_INPUT, GV_PORT_OUTPUT}) {
      const auto& ports = node->Ports(io);
      ok = ok && hf->WriteInt32(static_cast<Int32>(ports.size()));
      for (const auto& port : ports) ok = ok && hf->WriteInt32(port->GetMainID()) && hf->WriteInt32(port->GetSubID());
    }
    return ok;
  };
  Bool ok = hf->WriteInt32(kNetworkFormat) && writePorts(root) && hf->WriteInt32(static_cast<Int32>(nodes.size()));
  for (const auto& [node, parent] : nodes)
    ok = ok && hf->WriteInt32(parent) && hf->WriteInt32(node->GetOperatorID()) && hf->WriteString(node->GetName()) &&
         hf->WriteContainer(node->_opData) && hf->WriteContainer(*node->GetDataInstance()) && writePorts(node);
  // Connections, by the receiving port: node index (-1 the root), port sub-id, then the
  // sending node's index, the side and sub-id of its port.
  struct Connection {
    Int32 dest, destSub, source, sourceIO, sourceSub;
  };
  std::vector<Connection> connections;
  // A group node (the root) also receives on its inside face, its output ports; a port's
  // sub-id tells the sides apart.
  auto collect = [&](GvNode* node, Int32 index) {
    for (GvPortIO io : {GV_PORT_INPUT, GV_PORT_OUTPUT}) {
      if (io == GV_PORT_OUTPUT && !node->IsGroupNode()) continue;
      for (const auto& port : node->Ports(io)) {
        GvNode* sourceNode = nullptr;
        GvPort* sourcePort = nullptr;
        if (!Receives(port.get()) || !port->GetIncomingSource(sourceNode, sourcePort)) continue;
        const Int32 source = sourceNode == root ? -1 : IndexOf(nodes, sourceNode);
        if (source < 0 && sourceNode != root) continue;
        connections.push_back({index, port->GetSubID(), source, sourcePort->GetIO(), sourcePort->GetSubID()});
      }
    }
  };
  collect(root, -1);
  for (size_t i = 0; i < nodes.size(); ++i) collect(nodes[i].first, static_cast<Int32>(i));
  ok = ok && hf->WriteInt32(static_cast<Int32>(connections.size()));
  for (const Connection& c : connections)
    ok = ok && hf->WriteInt32(c.dest) && hf->WriteInt32(c.destSub) && hf->WriteInt32(c.source) &&
         hf->WriteInt32(c.sourceIO) && hf->WriteInt32(c.sourceSub);
  return ok;
}

Bool GvNodeMaster::ReadObject(HyperFile* hf) {
  if (!hf) return false;
  // A file that holds no graph where one should start leaves the graph as it was; a graph
  // that breaks off after its start leaves an empty one.
  Int32 format = 0;
  if (!hf->ReadInt32(&format) || format != kNetworkFormat) return false;
  GvNode* root = GetRoot();
  while (GvNode* child = root->GetDown()) FreeNode(child);
  auto readPorts = [hf](GvNode* node) {
    Int32 nextSubId = 0;
    if (!hf->ReadInt32(&nextSubId)) return false;
    for (GvPortIO io : {GV_PORT_INPUT, GV_PORT_OUTPUT}) {
      Int32 count = 0;
      if (!ReadCount(hf, kMaxStoredPorts, count)) return false;
      for (Int32 i = 0; i < count; ++i) {
        Int32 mainId = 0, subId = 0;
        if (!hf->ReadInt32(&mainId) || !hf->ReadInt32(&subId)) return false;
        if (node) node->Ports(io).push_back(std::unique_ptr<GvPort>(new GvPort(node, io, mainId, subId)));
      }
    }
    if (node) node->_nextSubId = nextSubId;
    return true;
  };
  auto fail = [this, root] {
    while (GvNode* child = root->GetDown()) FreeNode(child);
    for (GvPortIO io : {GV_PORT_INPUT, GV_PORT_OUTPUT}) root->Ports(io).clear();
    return false;
  };
  Int32 count = 0;
  for (GvPortIO io : {GV_PORT_INPUT, GV_PORT_OUTPUT}) root->Ports(io).clear();
  if (!readPorts(root) || !ReadCount(hf, kMaxStoredNodes, count)) return fail();
  std::vector<GvNode*> nodes;  // null for a node that could not be made (and below it)
  for (Int32 i = 0; i < count; ++i) {
    Int32 parent = 0, operatorId = 0;
    String name;
    BaseContainer opData, data;
    if (!hf->ReadInt32(&parent) || parent < -1 || parent >= i || !hf->ReadInt32(&operatorId) || !hf->ReadString(&name) ||
        !hf->ReadContainer(&opData, true) || !hf->ReadContainer(&data, true))
      return fail();
    GvNode* parentNode = parent < 0 ? root : nodes[parent];
    GvNode* node = parentNode ? AllocNode(operatorId) : nullptr;
    if (node) {
      for (GvPortIO io : {GV_PORT_INPUT, GV_PORT_OUTPUT}) node->Ports(io).clear();
      node->SetName(name);
      node->_opData = opData;
      *node->GetDataInstance() = data;
      node->InsertUnderLast(parentNode);
    }
    nodes.push_back(node);
    if (!readPorts(node)) return fail();
  }
  Int32 connections = 0;
  if (!ReadCount(hf, kMaxStoredNodes, connections)) return fail();
  for (Int32 i = 0; i < connections; ++i) {
    Int32 dest = 0, destSub = 0, source = 0, sourceIO = 0, sourceSub = 0;
    if (!hf->ReadInt32(&dest) || !hf->ReadInt32(&destSub) || !hf->ReadInt32(&source) || !hf->ReadInt32(&sourceIO) ||
        !hf->ReadInt32(&sourceSub))
      return fail();
    if (dest < -1 || dest >= count || source < -1 || source >= count) return fail();
    GvNode* destNode = dest < 0 ? root : nodes[dest];
    GvNode* sourceNode = source < 0 ? root : nodes[source];
    if (!destNode || !sourceNode || (sourceIO != GV_PORT_INPUT && sourceIO != GV_PORT_OUTPUT)) continue;
    GvPort* destPort = PortWithSubId(destNode, GV_PORT_INPUT, destSub);
    if (!destPort && destNode->IsGroupNode()) destPort = PortWithSubId(destNode, GV_PORT_OUTPUT, destSub);
    GvPort* sourcePort = PortWithSubId(sourceNode, GvPortIO(sourceIO), sourceSub);
    if (destPort && sourcePort) destNode->CreateConnection(sourceNode, sourcePort, destNode, destPort);
  }
  return true;
}

Bool GvNodeMaster::IsConnectionValid(GvNode* sourceNode, GvPort* sourcePort, GvNode* destNode, GvPort* destPort,
                                     GvNode*& sourceNodeOut, GvPort*& sourcePortOut, GvNode*& destNodeOut,
                                     GvPort*& destPortOut) {
  sourceNodeOut = destNodeOut = nullptr;
  sourcePortOut = destPortOut = nullptr;
  if (!sourceNode || !sourcePort || !destNode || !destPort || sourceNode == destNode) return false;
  if (sourceNode->GetNodeMaster() != this || destNode->GetNodeMaster() != this) return false;
  if (sourcePort->GetNode() != sourceNode || destPort->GetNode() != destNode) return false;
  if (!Sends(sourcePort) || !Receives(destPort) || IsRefused(destPort->GetMainID())) return false;
  sourceNodeOut = sourceNode;
  sourcePortOut = sourcePort;
  destNodeOut = destNode;
  destPortOut = destPort;
  return true;
}

// ---- world and display

static void DeselectTree(GvNode* node) {
  for (; node; node = node->GetNext()) {
    node->Deselect();
    DeselectTree(node->GetDown());
  }
}

void GvDisplay::SelectNode(GvNode* node, Bool only, Bool, Bool) {
  if (!node) return;
  if (only && node->GetNodeMaster()) DeselectTree(node->GetNodeMaster()->GetRoot());
  node->Select();
}

GvWorld* GvGetWorld() {
  static GvWorld world;
  return &world;
}

// ---- test controls

namespace host_testing {

void RefuseGvConnectionsInto(Int32 destinationPortId, bool refuse) {
  std::lock_guard lock(refusedMutex);
  if (refuse) refusedDestinations.insert(destinationPortId);
  else refusedDestinations.erase(destinationPortId);
}

void RefuseGvNodesOf(Int32 operatorId, bool refuse) {
  std::lock_guard lock(refusedMutex);
  if (refuse) refusedOperators.insert(operatorId);
  else refusedOperators.erase(operatorId);
}

}  // namespace host_testing

// ---- operator classes and groups

namespace {
struct OpTypeRecord {
  const String* (*name)() = nullptr;
};
std::map<Int32, OpTypeRecord>& OpClasses() {
  static std::map<Int32, OpTypeRecord> classes;
  return classes;
}
std::map<Int32, OpTypeRecord>& OpGroups() {
  static std::map<Int32, OpTypeRecord> groups;
  return groups;
}
Bool RegisterOpType(std::map<Int32, OpTypeRecord>& table, Int32 id, const String* (*name)()) {
  std::lock_guard lock(refusedMutex);
  return table.emplace(id, OpTypeRecord{name}).second;
}
std::string OpTypeName(std::map<Int32, OpTypeRecord>& table, Int32 id) {
  std::lock_guard lock(refusedMutex);
  const auto it = table.find(id);
  if (it == table.end() || !it->second.name) return {};
  const String* name = it->second.name();
  return name ? name->GetUtf8() : std::string();
}
}  // namespace

Bool GvRegisterOpClassType(GV_OPCLASS_HANDLER* data, Int32) {
  return data && RegisterOpType(OpClasses(), data->class_id, data->GetName);
}

Bool GvRegisterOpGroupType(GV_OPGROUP_HANDLER* data, Int32) {
  return data && RegisterOpType(OpGroups(), data->group_id, data->GetName);
}

namespace host_testing {

std::string GvOpClassName(Int32 classId) { return OpTypeName(OpClasses(), classId); }
std::string GvOpGroupName(Int32 groupId) { return OpTypeName(OpGroups(), groupId); }

bool ReadGvNodeAtLevel(GvNode* node, Int32 level) {
  NodeData* data = node ? node->GetNodeData() : nullptr;
  if (!data) return false;
  HyperFile file;
  file.WriteContainer(node->GetOperatorContainer());
  file.Rewind();
  BaseContainer stored;
  if (!file.ReadContainer(&stored, true)) return false;
  *node->GetOpContainerInstance() = stored;
  return data->Read(node, &file, level);
}

}  // namespace host_testing

// ---- registration

Bool GvRegisterOperatorPlugin(Int32 id, const String& name, Int32 info, DataAllocator* allocator, const String& description,
                              Int32 level, Int32 opClass, Int32 opGroup, Int32 opOwner, BaseBitmap* icon) {
  if (!allocator) return false;
  PluginRegistration reg;
  reg.id = id;
  reg.type = PLUGINTYPE_GVOPERATOR;
  reg.name = name;
  reg.info = info;
  reg.allocator = allocator;
  reg.description = description;
  reg.icon = CopyRegistrationIcon(icon);
  reg.level = level;
  reg.extra.SetInt32(kOpClass, opClass);
  reg.extra.SetInt32(kOpGroup, opGroup);
  reg.extra.SetInt32(kOpOwner, opOwner);
  return RegisterPlugin(std::move(reg));
}
