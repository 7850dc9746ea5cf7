// Graph-view networks: node masters, graph nodes with operator containers and ports, and
// operator plug-in registration.
#include <algorithm>
#include "c4d_graphview.h"
#include "c4d_registry.h"
#include "element_internal.h"

namespace {

// Ids of the operator registration's extra values.
enum : Int32 { kOpClass = 1, kOpGroup = 2, kOpOwner = 3 };

// A graph node of the operator with its plug-in object attached and initialised; null for
// an unknown operator or a failed initialisation.
GvNode* MakeNode(Int32 operatorId, Bool isCloneInit, GvNode* (*construct)(Int32)) {
  // A group node has no plug-in behind it: the allocator stays null and the node is returned
  // without node data or an Init call.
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
  // Attached before Init, so that the operator's Init can already reach its own data through the
  // node.
  ElementFactory::AttachNodeData(node, data);
  if (!data->Init(node, isCloneInit)) {
    BaseList2D* element = node;
    BaseList2D::Free(element);
    return nullptr;
  }
  return node;
}

}  // namespace

// The base answer is that no port is described, which GvNodeGUI::MayRemovePort takes as leave to
// remove the port.
Bool GvOperatorData::GetPortDescription(GvNode*, GvPortIO, Int32, GvPortDescription*) { return false; }

// ---- nodes

GvNode::GvNode(Int32 operatorId) : BaseList2D(ID_GV_NODE, ID_GV_NODE), _operatorId(operatorId) {}

GvNode::~GvNode() = default;

GvNodeMaster* GvNode::GetNodeMaster() const {
  // Only the root that a GvNodeMaster makes for itself gets _rootOf set to that master, so a node
  // nested at any depth has to climb to the top to find it.
  const GvNode* top = this;
  while (top->GetUp()) top = top->GetUp();
  return top->_rootOf;
}

// Null when the node has no data, as with group nodes, or when the data is of another class;
// callers have to test it.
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

GvPort* GvNode::AddPort(GvPortIO io, Int32 id, Bool) {
  if (io != GV_PORT_INPUT && io != GV_PORT_OUTPUT) return nullptr;
  auto& ports = Ports(io);
  // Sub-ids come from a counter that RemovePort never lowers, so a removed port's number is not
  // given out again: with the counter at 5 the new port gets 5, and the next one gets 6 even if
  // the first is gone.
  ports.push_back(std::unique_ptr<GvPort>(new GvPort(this, io, id, _nextSubId++)));
  SetDirty(DIRTYFLAGS_DATA);
  return ports.back().get();
}

Bool GvNode::RemovePort(GvPort* port, Bool) {
  if (!port || port->GetNode() != this) return false;
  auto& ports = Ports(port->GetIO());
  const auto it = std::find_if(ports.begin(), ports.end(), [port](const auto& p) { return p.get() == port; });
  if (it == ports.end()) return false;
  // Erasing destroys the port, so the caller's pointer is invalid from here on, and the ports
  // after it move down one index.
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
  // Passes true for isCloneInit, so the operator's Init knows a copy is being made; CopyInto then
  // fills in the container and ports. Null when the operator is no longer registered or its Init
  // fails.
  return MakeNode(_operatorId, true, [](Int32 id) { return new GvNode(id); });
}

Bool GvNode::CopyInto(C4DAtom* destAtom, Int32 flags, AliasTrans* trans) const {
  auto* dest = static_cast<GvNode*>(destAtom);
  if (!BaseList2D::CopyInto(dest, flags, trans)) return false;
  dest->_opData = _opData;
  for (GvPortIO io : {GV_PORT_INPUT, GV_PORT_OUTPUT}) {
    auto& to = dest->Ports(io);
    // Init may already have added ports to the copy; they are dropped so that it ends up with just
    // the source's ports, under the same main and sub-ids.
    to.clear();
    for (const auto& port : const_cast<GvNode*>(this)->Ports(io))
      to.push_back(std::unique_ptr<GvPort>(new GvPort(dest, io, port->GetMainID(), port->GetSubID())));
  }
  // Without the counter, the next port added to the copy could repeat a copied sub-id.
  dest->_nextSubId = _nextSubId;
  return true;
}

void GvNode::TranslateLinks(AliasTrans* trans) {
  BaseList2D::TranslateLinks(trans);
  // The operator container is a member of its own beside the base element's data, so its links
  // need their own pass.
  host_container::TranslateContainerLinks(_opData, trans);
}

// ---- node masters

GvNodeMaster::GvNodeMaster(BaseList2D* owner)
    : BaseList2D(ID_GV_NODEMASTER, ID_GV_NODEMASTER),
      _owner(owner),
      _head(std::make_unique<GeListHead>(owner, nullptr, HDIRTYFLAGS_SHADER)),
      _place(std::make_unique<GeListHead>(owner, nullptr, HDIRTYFLAGS_SHADER)) {
  // The root is built directly as a group node, without MakeNode, so creating a master needs no
  // registered operator.
  auto* root = new GvNode(ID_GV_OPERATOR_GROUP);
  root->_rootOf = this;
  _head->InsertFirst(root);
  _place->InsertFirst(this);
}

GvNodeMaster::~GvNodeMaster() {
  // The nodes go first, while the master their root points to still exists.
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

GvNode* GvNodeMaster::AllocNode(Int32 operatorId) {
  // The new node is in no network yet; it stays with the caller until inserted. CreateNode does
  // both steps.
  return MakeNode(operatorId, false, [](Int32 id) { return new GvNode(id); });
}

GvNode* GvNodeMaster::CreateNode(GvNode* parent, Int32 operatorId, GvNode* insert) {
  GvNode* node = AllocNode(operatorId);
  if (!node) return nullptr;
  if (!parent) parent = GetRoot();
  // The insert node counts only when it is a direct child of the parent; otherwise the new node
  // becomes the parent's last child.
  if (insert && insert->GetUp() == parent)
    node->InsertAfter(insert);
  else
    node->InsertUnderLast(parent);
  return node;
}

// ---- registration

Bool GvRegisterOperatorPlugin(Int32 id, const String& name, Int32 info, DataAllocator* allocator, const String& description,
                              Int32 level, Int32 opClass, Int32 opGroup, Int32 opOwner, BaseBitmap* icon) {
  // MakeNode treats a null allocator as a group node and would hand out nodes without operator
  // data, so such a registration is refused.
  if (!allocator) return false;
  PluginRegistration reg;
  reg.id = id;
  reg.type = PLUGINTYPE_GVOPERATOR;
  reg.name = name;
  reg.info = info;
  reg.allocator = allocator;
  reg.description = description;
  reg.icon = icon;
  reg.level = level;
  reg.extra.SetInt32(kOpClass, opClass);
  reg.extra.SetInt32(kOpGroup, opGroup);
  reg.extra.SetInt32(kOpOwner, opOwner);
  return RegisterPlugin(std::move(reg));
}
