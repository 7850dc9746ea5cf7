// Graph-view node masters: the tree of nodes under their root, copies, storage, the check of
// a new connection, and the graph view's world and selection.
#include <map>
#include <utility>
#include <vector>
#include "c4d_graphview.h"
#include "c4d_hyperfile.h"
#include "graphview_internal.h"

namespace {

// Writes the editor geometry of a new node.
void PlaceNode(GvNode* node, Int32 x, Int32 y) {
  // The values are nested two deep, GV_NODE_LAYOUT inside GV_NODE_LAYOUT_GROUP, so the inner
  // container is filled before it is stored in the outer one. Width and height go in twice, under
  // the plain and the copy ids, with the same default size.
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

}  // namespace

GvNodeMaster::GvNodeMaster(BaseList2D* owner)
    : BaseList2D(ID_GV_NODEMASTER, ID_GV_NODEMASTER),
      _owner(owner),
      _head(std::make_unique<GeListHead>(owner, nullptr, HDIRTYFLAGS_SHADER)),
      _place(std::make_unique<GeListHead>(owner, nullptr, HDIRTYFLAGS_SHADER)) {
  // The root is made directly and not through AllocNode, so a refusal set for group operators
  // cannot leave the master without one. _rootOf ties the root to this master.
  auto* root = new GvNode(ID_GV_OPERATOR_GROUP);
  root->_rootOf = this;
  _head->InsertFirst(root);
  // The master itself becomes the only entry of a second list; the destructor has to take it out
  // again.
  _place->InsertFirst(this);
}

GvNodeMaster::~GvNodeMaster() {
  // The nodes go first, while the master they belong to still exists.
  _head->FlushAll();
  // Leave the holding list before it goes, so that it does not free the master again.
  GeListNode::Remove();
}

GvNodeMaster* GvNodeMaster::Alloc(BaseList2D* owner) { return new GvNodeMaster(owner); }

void GvNodeMaster::Free(GvNodeMaster*& master) {
  delete master;
  master = nullptr;
}

// The cast and the use of the result without a null check rest on the constructor having inserted
// the root. FreeNode refuses to free it, and CopyTo and ReadObject empty it instead of replacing
// it.
GvNode* GvNodeMaster::GetRoot() const { return static_cast<GvNode*>(_head->GetFirst()); }

Bool GvNodeMaster::AppendOwnBranches(maxon::BaseArray<BranchInfo>& info, GETBRANCHINFO flags) const {
  return AppendBranch(info, flags, BranchInfo{_head.get(), String("Nodes"), ID_GV_NODE});
}

// The refusal is tested before anything is built, so a refused operator costs nothing to undo. The
// new node stands in no tree yet; the caller inserts it.
GvNode* GvNodeMaster::AllocNode(Int32 operatorId) {
  if (host_graphview::IsOperatorRefused(operatorId)) return nullptr;
  return host_graphview::MakeNode(operatorId, false, [](Int32 id) { return new GvNode(id); });
}

// A null parent means the root. The node gets its layout before it enters the tree, and a null
// result leaves the tree unchanged.
GvNode* GvNodeMaster::CreateNode(GvNode* parent, Int32 operatorId, GvNode* insert, Int32 x, Int32 y) {
  GvNode* node = AllocNode(operatorId);
  if (!node) return nullptr;
  PlaceNode(node, x, y);
  if (!parent) parent = GetRoot();
  // The insert node counts only when it is a direct child of the parent. With children A, B and
  // insert A the order becomes A, new, B; with an insert node from another level the new node goes
  // last.
  if (insert && insert->GetUp() == parent)
    node->InsertAfter(insert);
  else
    node->InsertUnderLast(parent);
  return node;
}

// Null, a node of another master and the root are ignored without a report. The node leaves the
// tree before it is freed.
void GvNodeMaster::FreeNode(GvNode* node) {
  if (!node || node->GetNodeMaster() != this || node == GetRoot()) return;
  node->Remove();
  BaseList2D* element = node;
  BaseList2D::Free(element);
}

namespace {
// Pairs each node of one tree with the node at the same place in an equal tree.
void PairNodes(GvNode* from, GvNode* to, std::map<const GvNode*, GvNode*>& pairs) {
  // Both sibling lists advance in step and the children are paired by recursion, so the match is
  // by position alone. The copy must therefore keep the order of the original; where one list is
  // shorter, the surplus nodes stay unpaired.
  for (; from && to; from = from->GetNext(), to = to->GetNext()) {
    pairs[from] = to;
    PairNodes(from->GetDown(), to->GetDown(), pairs);
  }
}

// Looks on one side of the node only and returns the first match, or null. Sub-ids, unlike
// indices, let CopyTo and ReadObject find the counterpart of a port again.
GvPort* PortWithSubId(GvNode* node, GvPortIO io, Int32 subId) {
  const Int32 count = io == GV_PORT_INPUT ? node->GetInPortCount() : node->GetOutPortCount();
  for (Int32 i = 0; i < count; ++i) {
    GvPort* port = io == GV_PORT_INPUT ? node->GetInPort(i) : node->GetOutPort(i);
    if (port->GetSubID() == subId) return port;
  }
  return nullptr;
}
}  // namespace

// Works in three passes: empty the destination, clone the nodes, then rebuild the connections
// between the clones. The old content of the destination is gone even when a clone fails and the
// result is false.
Bool GvNodeMaster::CopyTo(GvNodeMaster* dest, Int32 flags, AliasTrans* trans) const {
  // Copying onto itself would free the very nodes that are to be read, so it is refused before
  // anything is emptied.
  if (!dest || dest == this) return false;
  GvNode* root = GetRoot();
  GvNode* destRoot = dest->GetRoot();
  while (GvNode* child = destRoot->GetDown()) dest->FreeNode(child);
  // The destination keeps its own root, so the root's ports are rebuilt by hand. They keep their
  // main and sub-ids, because the last pass finds ports by sub-id.
  for (GvPortIO io : {GV_PORT_INPUT, GV_PORT_OUTPUT}) {
    auto& to = destRoot->Ports(io);
    to.clear();
    for (const auto& port : root->Ports(io))
      to.push_back(std::unique_ptr<GvPort>(new GvPort(destRoot, io, port->GetMainID(), port->GetSubID())));
  }
  // The sub-id counter travels with the ports, as it does in WriteObject and ReadObject.
  destRoot->_nextSubId = root->_nextSubId;
  for (GvNode* child = root->GetDown(); child; child = child->GetNext()) {
    auto* copy = static_cast<GvNode*>(child->GetClone(flags, trans));
    if (!copy) return false;
    copy->InsertUnderLast(destRoot);
  }
  // The pairs are built once all clones are in place, since a connection may come from a node that
  // stands later in the tree than its receiver.
  std::map<const GvNode*, GvNode*> pairs;
  PairNodes(root, destRoot, pairs);
  // Every receiving port: inputs, and the inside face (outputs) of a group node such as the root.
  for (const auto& [from, to] : pairs)
    for (GvPortIO io : {GV_PORT_INPUT, GV_PORT_OUTPUT}) {
      if (io == GV_PORT_OUTPUT && !from->IsGroupNode()) continue;
      for (const auto& port : const_cast<GvNode*>(from)->Ports(io)) {
        GvNode* sourceNode = nullptr;
        GvPort* sourcePort = nullptr;
        // A port without a source, or with a source outside this tree, stays unconnected in the
        // copy.
        if (!host_graphview::Receives(port.get()) || !port->GetIncomingSource(sourceNode, sourcePort) ||
            !pairs.count(sourceNode))
          continue;
        // The count test above ensures that this lookup finds an entry; without it the index
        // operator would add a null copy to the map being walked.
        GvNode* copySource = pairs[sourceNode];
        GvPort* copySourcePort = PortWithSubId(copySource, sourcePort->GetIO(), sourcePort->GetSubID());
        GvPort* copyPort = PortWithSubId(to, io, port->GetSubID());
        // For a link from output 3 of node A to input 7 of node B, this joins the port with sub-id
        // 3 on A's copy to the one with sub-id 7 on B's copy.
        if (copySourcePort && copyPort) to->CreateConnection(copySource, copySourcePort, to, copyPort);
      }
    }
  return true;
}

namespace {

// The first value of a stored network. ReadObject accepts no other number, so a changed layout
// needs a new one and a reader for it.
constexpr Int32 kNetworkFormat = 1;
// Bounds of what a stored network may claim; larger counts mean damaged data.
constexpr Int32 kMaxStoredNodes = 1 << 20;
// Applies to one side of one node, up to 65536 ports. The node bound, 1048576, also limits the
// number of connections.
constexpr Int32 kMaxStoredPorts = 1 << 16;

// Lists a node before its children and gives each entry its parent's index. If the root holds A
// with child B, and then C, the result is (A, -1), (B, 0), (C, -1). ReadObject depends on parents
// coming first.
void CollectDepthFirst(GvNode* node, Int32 parent, std::vector<std::pair<GvNode*, Int32>>& out) {
  for (; node; node = node->GetNext()) {
    out.emplace_back(node, parent);
    CollectDepthFirst(node->GetDown(), static_cast<Int32>(out.size()) - 1, out);
  }
}

// The -1 for a node that is not listed is also the number that stands for the root, so callers
// have to tell the two apart themselves.
Int32 IndexOf(const std::vector<std::pair<GvNode*, Int32>>& nodes, const GvNode* node) {
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].first == node) return static_cast<Int32>(i);
  return -1;
}

// Fails on a failed read, a negative count or one above the bound; the bound itself still passes.
Bool ReadCount(HyperFile* hf, Int32 max, Int32& count) { return hf->ReadInt32(&count) && count >= 0 && count <= max; }

}  // namespace

// The order is format, root ports, node count, node records, connection count, connections.
// ReadObject takes the values in exactly this order, so the two must change together.
Bool GvNodeMaster::WriteObject(HyperFile* hf) const {
  if (!hf) return false;
  GvNode* root = GetRoot();
  std::vector<std::pair<GvNode*, Int32>> nodes;
  CollectDepthFirst(root->GetDown(), -1, nodes);
  // Writes the sub-id counter, then for inputs and for outputs a count followed by id pairs. A
  // node with counter 3, input (10, 1) and output (20, 2) gives 3, 1, 10, 1, 1, 20, 2. After a
  // failed write nothing more is written.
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
  // Connections are gathered before they are written because their number has to come first in the
  // file.
  std::vector<Connection> connections;
  // A group node (the root) also receives on its inside face, its output ports; a port's
  // sub-id tells the sides apart.
  auto collect = [&](GvNode* node, Int32 index) {
    for (GvPortIO io : {GV_PORT_INPUT, GV_PORT_OUTPUT}) {
      if (io == GV_PORT_OUTPUT && !node->IsGroupNode()) continue;
      for (const auto& port : node->Ports(io)) {
        GvNode* sourceNode = nullptr;
        GvPort* sourcePort = nullptr;
        if (!host_graphview::Receives(port.get()) || !port->GetIncomingSource(sourceNode, sourcePort)) continue;
        const Int32 source = sourceNode == root ? -1 : IndexOf(nodes, sourceNode);
        // Drops a source that is not in the tree; without the second test the root, also numbered
        // -1, would be dropped with it.
        if (source < 0 && sourceNode != root) continue;
        // The sending side is stored because the root's inputs send on their inside face. A link
        // from root input 5 to port 2 of the first node becomes 0, 2, -1, GV_PORT_INPUT, 5.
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
  // With a null node the values are still read and then discarded, so that the next record starts
  // at the right place in the file.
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
  // Puts the graph into the empty state and returns false, so each break-off below is a single
  // return.
  auto fail = [this, root] {
    while (GvNode* child = root->GetDown()) FreeNode(child);
    for (GvPortIO io : {GV_PORT_INPUT, GV_PORT_OUTPUT}) root->Ports(io).clear();
    return false;
  };
  Int32 count = 0;
  // readPorts appends, so the root's former ports have to go first.
  for (GvPortIO io : {GV_PORT_INPUT, GV_PORT_OUTPUT}) root->Ports(io).clear();
  if (!readPorts(root) || !ReadCount(hf, kMaxStoredNodes, count)) return fail();
  std::vector<GvNode*> nodes;  // null for a node that could not be made (and below it)
  for (Int32 i = 0; i < count; ++i) {
    Int32 parent = 0, operatorId = 0;
    String name;
    BaseContainer opData, data;
    // A parent must come earlier in the file: record 0 may name only -1, record 2 may name -1, 0
    // or 1. This keeps the lookup in nodes within bounds and rules out cycles.
    if (!hf->ReadInt32(&parent) || parent < -1 || parent >= i || !hf->ReadInt32(&operatorId) || !hf->ReadString(&name) ||
        !hf->ReadContainer(&opData, true) || !hf->ReadContainer(&data, true))
      return fail();
    GvNode* parentNode = parent < 0 ? root : nodes[parent];
    // Below a node that could not be made nothing is made either, though its record has been read
    // in full.
    GvNode* node = parentNode ? AllocNode(operatorId) : nullptr;
    if (node) {
      // Ports that the operator set up on its own give way to the stored ones, which readPorts
      // appends further down.
      for (GvPortIO io : {GV_PORT_INPUT, GV_PORT_OUTPUT}) node->Ports(io).clear();
      node->SetName(name);
      node->_opData = opData;
      *node->GetDataInstance() = data;
      node->InsertUnderLast(parentNode);
    }
    // Null entries are kept too, since parents and connections refer to nodes by their place in
    // the file.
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
    // An index outside the list means damaged data and ends the reading, whereas a valid index to
    // a node that was not made only costs that connection.
    if (dest < -1 || dest >= count || source < -1 || source >= count) return fail();
    GvNode* destNode = dest < 0 ? root : nodes[dest];
    GvNode* sourceNode = source < 0 ? root : nodes[source];
    if (!destNode || !sourceNode || (sourceIO != GV_PORT_INPUT && sourceIO != GV_PORT_OUTPUT)) continue;
    // The receiving side is not stored, so inputs are searched first and then, for a group node,
    // the outputs that receive on the inside.
    GvPort* destPort = PortWithSubId(destNode, GV_PORT_INPUT, destSub);
    if (!destPort && destNode->IsGroupNode()) destPort = PortWithSubId(destNode, GV_PORT_OUTPUT, destSub);
    GvPort* sourcePort = PortWithSubId(sourceNode, GvPortIO(sourceIO), sourceSub);
    // A connection whose ports are not found is left out and the reading goes on.
    if (destPort && sourcePort) destNode->CreateConnection(sourceNode, sourcePort, destNode, destPort);
  }
  return true;
}

// The four results are cleared first and filled only when every test passes, so after a false they
// are all null. On success they equal the arguments; source and destination are not swapped to
// make a reversed connection fit.
Bool GvNodeMaster::IsConnectionValid(GvNode* sourceNode, GvPort* sourcePort, GvNode* destNode, GvPort* destPort,
                                     GvNode*& sourceNodeOut, GvPort*& sourcePortOut, GvNode*& destNodeOut,
                                     GvPort*& destPortOut) {
  sourceNodeOut = destNodeOut = nullptr;
  sourcePortOut = destPortOut = nullptr;
  if (!sourceNode || !sourcePort || !destNode || !destPort || sourceNode == destNode) return false;
  if (sourceNode->GetNodeMaster() != this || destNode->GetNodeMaster() != this) return false;
  if (sourcePort->GetNode() != sourceNode || destPort->GetNode() != destNode) return false;
  if (!host_graphview::Sends(sourcePort) || !host_graphview::Receives(destPort) ||
      host_graphview::IsConnectionRefused(destPort->GetMainID()))
    return false;
  sourceNodeOut = sourceNode;
  sourcePortOut = sourcePort;
  destNodeOut = destNode;
  destPortOut = destPort;
  return true;
}

// The graph view's selection and world.

static void DeselectTree(GvNode* node) {
  // Covers the node, its later siblings and everything below them; a null start ends the
  // recursion.
  for (; node; node = node->GetNext()) {
    node->Deselect();
    DeselectTree(node->GetDown());
  }
}

void GvDisplay::SelectNode(GvNode* node, Bool only, Bool, Bool) {
  if (!node) return;
  // The whole tree, root included, is deselected before the node is selected; the other order
  // would clear the new selection as well.
  if (only && node->GetNodeMaster()) DeselectTree(node->GetNodeMaster()->GetRoot());
  node->Select();
}

// One world serves the whole process. It is created on the first call and belongs to this
// function, so callers must not free it.
GvWorld* GvGetWorld() {
  static GvWorld world;
  return &world;
}
