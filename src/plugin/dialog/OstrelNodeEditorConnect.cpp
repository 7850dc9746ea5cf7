// The node-graph editor's ways of wiring nodes without dragging wires: drops of one node
// onto another (insert after, insert before, replace, move outputs), the node search's
// insert, the Connect command, and pushing overlapped nodes aside.
#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "c4d_graphview.h"
#include "c4d_graphview_gui.h"
#include "plugin/dialog/OstrelNodeEditor.h"
#include "plugin/dialog/OstrelNodeSearchDialog.h"
#include "plugin/dialog/OstrelPortDialog.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/util/documents/GraphNodeLayout.h"

namespace {

// Room left between a pushed node and the leftmost node it overlapped.
constexpr Int32 kRoomGap = 75;
// Distance of the Connect command's pop-ups from the graph area's top-left corner, to the right
// and down.
constexpr Int32 kPopupOffset = 50;
constexpr Int32 kNodeListWidth = 300;
constexpr Int32 kNodeListHeight = 240;
constexpr Int32 kSearchSize = 240;
constexpr Int32 kPopupCaption = 1;
// Must stay below kFirstChoiceId, or CollectPortChoices would offer the label as a port.
constexpr Int32 kPortMenuLabel = 2;
// Choices of an input-port answer have ids above the label's.
constexpr Int32 kFirstChoiceId = 3;

// Moves the node's top-left corner and keeps its size, since bounds are set as absolute edges: a
// node at (10, 20, 110, 80) moved to (300, 40) gets (300, 40, 400, 100).
void MoveNodeTo(GvNode* node, Int32 x, Int32 y) {
  Int32 left = 0, top = 0, right = 0, bottom = 0;
  GetGraphNodeBounds(node, left, top, right, bottom);
  SetGraphNodeBounds(node, x, y, x + right - left, y + bottom - top);
}

// Shifts the whole network by one offset, so the nodes keep their places relative to each other.
// FocusNode and RestorePan depend on that: the shift of one node tells the shift of all.
void MoveNodesBy(GvNodeMaster* master, Int32 dx, Int32 dy) {
  if (!master || (dx == 0 && dy == 0)) return;
  std::vector<GvNode*> nodes;
  OstrelShaderNetwork::CollectGvNodes(master, nodes);
  for (GvNode* node : nodes) {
    Int32 x = 0, y = 0;
    GetGraphNodePosition(node, x, y);
    MoveNodeTo(node, x + dx, y + dy);
  }
}

// The data type of the node's output port 0; 0 when it describes none.
Int32 OutputDataType(GvNode* node) {
  GvPortDescription description;
  return node && node->GetPortDescription(GV_PORT_OUTPUT, 0, &description) ? description.data_id : 0;
}

// The name of the port that receives a connection (the root's ports are on its inside face).
String ReceivingPortName(GvNode* node, Int32 portId) {
  GvPortDescription description;
  const GvPortIO io = node->IsGroupNode() ? GV_PORT_OUTPUT : GV_PORT_INPUT;
  if (node->GetPortDescription(io, portId, &description) && !description.name.IsEmpty()) return description.name;
  // A port without a description or name is shown by its id, so no menu entry ends up blank.
  return String::IntToString(portId);
}

// The ports an input-port answer offers: its items, with those of its sub-menus (a renderer
// shader node keeps its inputs in the sub-menu of their description group, "Main"), in menu
// order; an item shown disabled cannot be chosen.
void CollectPortChoices(const BaseContainer& menu, std::vector<Int32>& choices) {
  for (Int32 i = 0; i < menu.GetCount(); ++i) {
    const Int32 id = menu.GetIndexId(i);
    const GeData* data = menu.GetIndexData(i);
    if (!data) continue;
    if (data->GetType() == DA_CONTAINER) {
      // The recursion appends to the same list, so one count covers the main menu and its
      // sub-menus when ChooseInputPort decides whether to ask.
      CollectPortChoices(*data->GetContainer(), choices);
    } else if (id >= kFirstChoiceId && data->GetType() == DA_STRING &&
               data->GetString().GetUtf8().find(POPUP_MARK_DISABLED) == std::string::npos) {
      choices.push_back(id);
    }
  }
}

// Whether the node (possibly a stale pointer, never read) is one of the network's nodes.
bool IsNodeOf(GvNodeMaster* master, const GvNode* node) {
  if (!master || !node) return false;
  std::vector<GvNode*> nodes;
  OstrelShaderNetwork::CollectGvNodes(master, nodes);
  return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
}

// The node linked under the entry when it still is a node of the network.
GvNode* LinkedNode(const BaseContainer& order, Int32 id, GvNodeMaster* master) {
  // The link is resolved for graph nodes only, which makes the cast valid; the owner check below
  // then drops a node that has gone to another network.
  auto* node = static_cast<GvNode*>(order.GetLink(id, master->GetDocument(), ID_GV_NODE));
  return node && node->GetNodeMaster() == master ? node : nullptr;
}

}  // namespace

// ---- coordinates

void OstrelNodeEditor::DialogToScreen(Int32& x, Int32& y) const {
  // The area's corner is taken off first because the user area converts from its own coordinates,
  // not the dialog's. Without a user area the point stays relative to the graph area.
  Int32 left = 0, top = 0;
  GetItemDim(NODE_EDITOR_GRAPH_AREA, &left, &top, nullptr, nullptr);
  x -= left;
  y -= top;
  if (GeUserArea* area = _nodeGui ? _nodeGui->GetUserArea() : nullptr) area->Local2Global(&x, &y);
}

// Undoes DialogToScreen in the reverse order: screen to area first, then the area's corner is
// added back.
void OstrelNodeEditor::ScreenToDialog(Int32& x, Int32& y) const {
  if (GeUserArea* area = _nodeGui ? _nodeGui->GetUserArea() : nullptr) area->Global2Local(&x, &y);
  Int32 left = 0, top = 0;
  GetItemDim(NODE_EDITOR_GRAPH_AREA, &left, &top, nullptr, nullptr);
  x += left;
  y += top;
}

// Tests the bounds in snapshot order with the edges included, so where nodes overlap the first in
// that order wins. A caller that already holds a snapshot passes it in to save another read of the
// network.
GvNode* OstrelNodeEditor::FindNodeAtPoint(Int32 x, Int32 y, GvNode* exclude, const OstrelGvShaderNetwork* snapshot) {
  if (!_master || !_nodeGui) return nullptr;
  OstrelGvShaderNetwork own;
  if (!snapshot) {
    own.Read(_master);
    snapshot = &own;
  }
  Int32 left = 0, top = 0;
  GetItemDim(NODE_EDITOR_GRAPH_AREA, &left, &top, nullptr, nullptr);
  // Area point to node coordinates: the view shows node positions shifted by its pan.
  const Int32 px = x - left - _nodeGui->GetPanX(), py = y - top - _nodeGui->GetPanY();
  // With the area's left edge at 200 and a pan of 50, a dialog x of 500 becomes node x 250, which
  // hits a node spanning 250 to 350.
  for (GvNode* node : snapshot->nodes) {
    if (node == exclude) continue;
    Int32 l = 0, t = 0, r = 0, b = 0;
    GetGraphNodeBounds(node, l, t, r, b);
    if (px >= l && px <= r && py >= t && py <= b) return node;
  }
  return nullptr;
}

// ---- choosing ports

Int32 OstrelNodeEditor::ChooseInputPort(GvNode* receiver, GvNode* source, Int32 x, Int32 y, Bool alwaysAsk) {
  // Asks the receiver for a menu of inputs, passing the data type of the source's output 0, and
  // counts the ports that can be chosen. No choice gives 0, and a single one is taken without a
  // question unless alwaysAsk is set. Callers treat 0 as "do not connect", so it can never serve
  // as a real port id here.
  if (!receiver || !source) return 0;
  OstrelRequest request(OSTREL_REQUEST_INPUT_MENU);
  request.Data().SetInt32(OSTREL_REQUEST_ARG1, 1);
  request.Data().SetInt32(OSTREL_REQUEST_ARG2, OutputDataType(source));
  request.Send(receiver);
  const BaseContainer* answer = request.Data().GetContainerInstance(OSTREL_REQUEST_ANSWER1);
  if (!answer) return 0;
  std::vector<Int32> choices;
  CollectPortChoices(*answer, choices);
  if (choices.empty()) return 0;
  if (choices.size() == 1 && !alwaysAsk) return choices.front();
  // The port dialog shows the answer as the node's port menu: its groups as branches.
  return static_cast<Int32>(OstrelPortDialog::Ask(String("Select input port"), *answer, x, y));
}

// ---- drop actions

Bool OstrelNodeEditor::HandleNodeDrop(GvNode* dragged, const BaseContainer& msg) {
  // A plain drop inserts after the node under the pointer, and Alt alone opens the action menu.
  // Shift, or Alt together with Shift (4 + 1 = 5), is not taken. The single snapshot, read before
  // any wiring, serves the hit test and the chosen action alike, so the action sees the
  // connections as they were at the drop.
  if (!dragged) return false;
  const Int32 qualifier = msg.GetInt32(BFM_INPUT_QUALIFIER);
  if (qualifier & NODE_EDITOR_QUALIFIER_CTRL) return true;  // the duplication took it
  OstrelGvShaderNetwork snapshot;
  snapshot.Read(_master);
  GvNode* target = FindNodeAtPoint(msg.GetInt32(BFM_DRAG_SCREENX), msg.GetInt32(BFM_DRAG_SCREENY), dragged, &snapshot);
  if (!target) return false;
  if (qualifier == 0) {
    InsertAfter(dragged, target, snapshot, -1, -1);
    EventAdd();
    return true;
  }
  if (qualifier != NODE_EDITOR_QUALIFIER_ALT) return false;
  BaseContainer menu;
  menu.SetString(kPopupCaption, String("<select action>"));
  menu.SetString(NODE_EDITOR_DROP_INSERT_AFTER, String("insert after"));
  menu.SetString(NODE_EDITOR_DROP_INSERT_BEFORE, String("insert before"));
  menu.SetString(NODE_EDITOR_DROP_REPLACE, String("replace"));
  menu.SetString(NODE_EDITOR_DROP_MOVE_OUTPUTS, String("move outputs"));
  switch (ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu)) {
    case NODE_EDITOR_DROP_INSERT_AFTER: InsertAfter(dragged, target, snapshot, -1, -1); break;
    case NODE_EDITOR_DROP_INSERT_BEFORE: InsertBefore(dragged, target, snapshot, -1, -1); break;
    case NODE_EDITOR_DROP_REPLACE: ReplaceNode(dragged, target, snapshot); break;
    case NODE_EDITOR_DROP_MOVE_OUTPUTS:
      MoveOutputs(target, dragged, snapshot);
      // The dragged node has handed its outputs over and should not stay on top of the target, so
      // it goes to the position of _dragStartCopy when there is one.
      if (_dragStartCopy) {
        Int32 x = 0, y = 0;
        GetGraphNodePosition(_dragStartCopy, x, y);
        MoveNodeTo(dragged, x, y);
      }
      break;
    // Dismissing the menu or picking its caption changes nothing, and the drop is reported as not
    // taken.
    default: return false;
  }
  EventAdd();
  return true;
}

// Wires source to node and node to what source fed before. The input is chosen first, so a
// cancelled choice leaves the network untouched. The old outputs come from the snapshot, which
// must have been read before this wiring, or the new connection would be listed among them.
void OstrelNodeEditor::InsertAfter(GvNode* node, GvNode* source, const OstrelGvShaderNetwork& snapshot, Int32 x, Int32 y) {
  if (!node || !source) return;
  const Int32 port = ChooseInputPort(node, source, x, y, false);
  if (port == 0) return;
  std::vector<OstrelGvConnection> outs;
  snapshot.GetOutputConnections(source, outs);
  Int32 index = NODE_EDITOR_OUTPUT_ALL;
  // With no output or just one there is nothing to pick, and index stays at "all". In the menu,
  // entry i has id 100 + i, so the third connection is 102.
  if (outs.size() >= 2) {
    BaseContainer menu;
    menu.SetString(kPortMenuLabel, String("<select output>"));
    menu.SetString(NODE_EDITOR_OUTPUT_ALL, String("-> all"));
    for (size_t i = 0; i < outs.size(); ++i) {
      GvNode* destination = outs[i].destination;
      const String port = ReceivingPortName(destination, outs[i].destinationPortId);
      const Bool toRoot = _master && destination == _master->GetRoot();
      menu.SetString(NODE_EDITOR_OUTPUT_FIRST + static_cast<Int32>(i),
                     String("-> ") + (toRoot ? port : destination->GetName() + String(" | ") + port));
    }
    index = static_cast<Int32>(OstrelPortDialog::Ask(String("Select output"), menu, x, y - 1));
  }
  OstrelShaderNetwork::ConnectGvNodes(source, 0, node, port);
  for (size_t i = 0; i < outs.size(); ++i) {
    // An answer that is neither "all" nor one of the entries moves no output; the node is then
    // still fed by source.
    if (index != NODE_EDITOR_OUTPUT_ALL && index != NODE_EDITOR_OUTPUT_FIRST + static_cast<Int32>(i)) continue;
    if (outs[i].destination == node) continue;  // already fed by the new connection
    OstrelShaderNetwork::ConnectGvNodes(node, 0, outs[i].destination, outs[i].destinationPortId);
  }
  Int32 sx = 0, sy = 0;
  GetGraphNodePosition(source, sx, sy);
  MoveNodeTo(node, sx, sy);
  // The node now lies exactly on source, so source is pushed first and node keeps the spot. With
  // source at x 300 and 100 wide, overlapping only the node, it goes to 300 - 75 - 100 = 125. The
  // second call clears whatever else the node covers.
  MakeRoom(source, snapshot, true);
  MakeRoom(node, snapshot, true);
}

void OstrelNodeEditor::InsertBefore(GvNode* dragged, GvNode* target, const OstrelGvShaderNetwork& snapshot, Int32 x,
                                    Int32 y) {
  if (!dragged || !target) return;
  const Int32 port = ChooseInputPort(target, dragged, x, y, false);
  if (port == 0) return;
  OstrelShaderNetwork::ConnectGvNodes(dragged, 0, target, port);
  // With a drag record the dragged node goes to the recorded position, so only a node without one
  // needs room made where it lies.
  if (_dragStartCopy) {
    Int32 px = 0, py = 0;
    GetGraphNodePosition(_dragStartCopy, px, py);
    MoveNodeTo(dragged, px, py);
  } else {
    MakeRoom(dragged, snapshot, true);
  }
}

// Both connection lists are copied from the snapshot before anything changes, so the rewiring
// cannot disturb the loops. Connections between the two nodes are left out, as they would make
// dragged feed itself.
void OstrelNodeEditor::ReplaceNode(GvNode* dragged, GvNode* target, const OstrelGvShaderNetwork& snapshot) {
  if (!dragged || !target) return;
  std::vector<OstrelGvConnection> outs, ins;
  snapshot.GetOutputConnections(target, outs);
  snapshot.GetInputConnections(target, ins);
  for (const OstrelGvConnection& out : outs)
    if (out.destination != dragged) OstrelShaderNetwork::ConnectGvNodes(dragged, 0, out.destination, out.destinationPortId);
  // Inputs are carried over by port id, and the same id means the same input only when both nodes
  // have the same shader.
  if (OstrelShaderNetwork::IsSameGvShader(dragged, target))
    for (const OstrelGvConnection& in : ins)
      if (in.source != dragged) OstrelShaderNetwork::ConnectGvNodes(in.source, 0, dragged, in.destinationPortId);
  // The position has to be read before the target is removed; dragged then takes its place.
  Int32 x = 0, y = 0;
  GetGraphNodePosition(target, x, y);
  OstrelShaderNetwork::RemoveGvNode(target);
  MoveNodeTo(dragged, x, y);
}

// Works in the opposite direction to ReplaceNode and keeps both nodes. Each old connection is
// taken off its input before target is wired to that port, and a connection that already leads to
// target is skipped, since it would become a loop from target to itself.
void OstrelNodeEditor::MoveOutputs(GvNode* target, GvNode* dragged, const OstrelGvShaderNetwork& snapshot) {
  if (!target || !dragged) return;
  std::vector<OstrelGvConnection> outs, ins;
  snapshot.GetOutputConnections(dragged, outs);
  snapshot.GetInputConnections(dragged, ins);
  for (const OstrelGvConnection& out : outs) {
    if (out.destination == target) continue;
    OstrelShaderNetwork::RemoveGvInputPort(out);
    OstrelShaderNetwork::ConnectGvNodes(target, 0, out.destination, out.destinationPortId);
  }
  if (!OstrelShaderNetwork::IsSameGvShader(target, dragged)) return;
  for (const OstrelGvConnection& in : ins) {
    if (in.source == target) continue;
    OstrelShaderNetwork::RemoveGvInputPort(in);
    OstrelShaderNetwork::ConnectGvNodes(in.source, 0, target, in.destinationPortId);
  }
}

void OstrelNodeEditor::MakeRoom(GvNode* node, const OstrelGvShaderNetwork& snapshot, Bool recursive) {
  if (!node) return;
  // The pushes cascade depth first through a work list. Every push moves a node at least
  // the gap to the left; a node is pushed at most once per node of the network and the
  // whole cascade at most that squared, so stacked layouts end.
  const size_t count = snapshot.nodes.size() + 1;
  const size_t bound = count * count;
  std::map<GvNode*, size_t> pushes;
  std::vector<GvNode*> work{node};
  for (size_t steps = 0; !work.empty() && steps < bound; ++steps) {
    GvNode* current = work.back();
    work.pop_back();
    if (pushes[current] >= count) continue;
    Int32 left = 0, top = 0, right = 0, bottom = 0;
    GetGraphNodeBounds(current, left, top, right, bottom);
    std::vector<GvNode*> overlapped;
    snapshot.GetOverlappingNodes(current, overlapped);
    if (overlapped.empty()) continue;
    Int32 minX = std::numeric_limits<Int32>::max();
    for (GvNode* other : overlapped) {
      Int32 l = 0, t = 0, r = 0, b = 0;
      GetGraphNodeBounds(other, l, t, r, b);
      minX = std::min(minX, l);
    }
    // The new right edge lies the gap left of the leftmost overlapped node, and the top stays as
    // it was. A node 100 wide over nodes starting at 450 and 500 goes to 450 - 75 - 100 = 275 and
    // ends at 375.
    MoveNodeTo(current, minX - kRoomGap - (right - left), top);
    ++pushes[current];
    if (!recursive) break;
    // The formerly overlapped nodes first, then those overlapped at the new place.
    snapshot.GetOverlappingNodes(current, overlapped);
    // Pushed in reverse because the work list is taken from its back, so the first node of the
    // list is handled next.
    for (auto it = overlapped.rbegin(); it != overlapped.rend(); ++it) work.push_back(*it);
  }
  RedrawGraph();
}

// ---- the node search

void OstrelNodeEditor::OpenNodeSearch() {
  // Starts from the centre of the graph area and switches to the pointer only if it lies inside.
  // Both are dialog points, so one conversion at the end serves either case.
  if (!_nodeSearch) return;
  Int32 left = 0, top = 0, w = 0, h = 0;
  GetItemDim(NODE_EDITOR_GRAPH_AREA, &left, &top, &w, &h);
  Int32 x = left + w / 2, y = top + h / 2;
  // The pop-up opens under the pointer while it is over the graph area.
  BaseContainer mouse;
  if (::GetInputState(BFM_INPUT_MOUSE, BFM_INPUT_MOUSELEFT, mouse)) {
    const Int32 mx = mouse.GetInt32(BFM_INPUT_X), my = mouse.GetInt32(BFM_INPUT_Y);
    if (mx >= left && mx < left + w && my >= top && my < top + h) {
      x = mx;
      y = my;
    }
  }
  DialogToScreen(x, y);
  _nodeSearch->OpenAt(x, y, kSearchSize);
}

void OstrelNodeEditor::OnNodeSearchChoice(const NodeTreeEntry& entry) {
  if (!_master) return;
  // The undo step comes before the node is created and wired, so that one step covers both.
  AddUndoStep();
  // Read before the new node exists, so the new node can never be taken for its own source.
  GvNode* selected = OstrelShaderNetwork::GetFirstSelectedGvNode(_master);
  const Int32 screenX = _nodeSearch ? _nodeSearch->GetOpenX() : 0;
  const Int32 screenY = _nodeSearch ? _nodeSearch->GetOpenY() : 0;
  Int32 x = screenX, y = screenY;
  ScreenToDialog(x, y);
  Int32 left = 0, top = 0;
  GetItemDim(NODE_EDITOR_GRAPH_AREA, &left, &top, nullptr, nullptr);
  // CreateNodeFromEntry gets the point relative to the graph area, while InsertAfter below gets
  // the untouched screen point for its port questions.
  x -= left;
  y -= top;
  if (_nodeSearch) _nodeSearch->Close();
  GvNode* node = CreateNodeFromEntry(&entry, x, y, true);
  if (node && selected) {
    // Read after the creation, so the new node is in the snapshot and MakeRoom can take it into
    // account.
    OstrelGvShaderNetwork snapshot;
    snapshot.Read(_master);
    InsertAfter(node, selected, snapshot, screenX, screenY);
  }
  EventAdd();
}

// ---- the Connect command

void OstrelNodeEditor::FocusNode(GvNode* node) {
  if (!node || !_nodeGui || !_master) return;
  Int32 left = 0, top = 0, right = 0, bottom = 0;
  GetGraphNodeBounds(node, left, top, right, bottom);
  Int32 ax = 0, ay = 0, w = 0, h = 0;
  GetItemDim(NODE_EDITOR_GRAPH_AREA, &ax, &ay, &w, &h);
  // The node is placed at the centre only to learn which node coordinates belong to that point. It
  // is then put back, because MoveNodesBy moves it along with the rest and would otherwise shift
  // it twice.
  _nodeGui->PlaceNodeAt(node, w / 2, h / 2);
  Int32 px = 0, py = 0;
  GetGraphNodePosition(node, px, py);
  MoveNodeTo(node, left, top);
  // Half the node's size is taken off so that its middle, not its corner, meets the centre. For a
  // node at 100, 80 wide, with the centre at 400, the shift is 400 - 100 - 40 = 260: it lands at
  // 360 and its middle at 400.
  MoveNodesBy(_master, px - left - (right - left) / 2, py - top - (bottom - top) / 2);
  RedrawGraph();
}

// Focusing shifts all nodes alike, so the way back is read from the source alone: remembered at
// 100 and now at 360, everything moves by -260. Repeated calls are harmless, since the shift is
// then zero.
void OstrelNodeEditor::RestorePan() {
  if (!IsNodeOf(_master, _connectSource)) return;
  Int32 x = 0, y = 0;
  GetGraphNodePosition(_connectSource, x, y);
  MoveNodesBy(_master, _connectX - x, _connectY - y);
  RedrawGraph();
}

// With one node selected, a list asks for the target and the wiring follows later through
// OnNodeListChoice. With several, the first in the selection order is wired into each of the
// others in turn, and without an order list nothing happens.
void OstrelNodeEditor::BeginConnect() {
  if (!_nodeGui || !_master || !_owner) return;
  std::vector<GvNode*> selected;
  OstrelShaderNetwork::CollectGvChildNodes(_master, selected, nullptr);
  if (selected.empty()) return;
  // With several selected, the selection order says which is the source and which follow;
  // entries whose node is gone are passed over.
  std::vector<GvNode*> ordered;
  if (selected.size() == 1) {
    ordered.push_back(selected.front());
  } else if (const BaseContainer* order = _master->GetDataInstance()->GetContainerInstance(NODE_EDITOR_SELECTION_ORDER)) {
    const Int32 count = order->GetInt32(100, 0);
    for (Int32 j = 0; j < count; ++j)
      if (GvNode* node = LinkedNode(*order, 1000 + j, _master)) ordered.push_back(node);
  }
  if (ordered.empty()) return;
  _connectSource = ordered.front();
  // Must be stored before the first FocusNode, because RestorePan measures the shift against it.
  GetGraphNodePosition(_connectSource, _connectX, _connectY);
  Int32 left = 0, top = 0;
  GetItemDim(NODE_EDITOR_GRAPH_AREA, &left, &top, nullptr, nullptr);
  _popupX = left + kPopupOffset;
  _popupY = top + kPopupOffset;
  DialogToScreen(_popupX, _popupY);
  if (selected.size() == 1) {
    std::vector<GvNode*> nodes;
    OstrelShaderNetwork::CollectGvNodes(_master, nodes);
    nodes.erase(std::remove(nodes.begin(), nodes.end(), _connectSource), nodes.end());
    _nodeList.SetTitle(String("Select target node"));
    _nodeList.SetNodes(nodes);
    _nodeList.Open(DLG_TYPE::MODAL_RESIZEABLE, NODE_EDITOR_NODE_LIST_DIALOG, _popupX, _popupY, kNodeListWidth,
                   kNodeListHeight);
    return;
  }
  for (size_t i = 1; i < ordered.size(); ++i) {
    // The source can be listed again further on in the order; it must not be wired into itself.
    if (ordered[i] == _connectSource) continue;
    // Brings the target into the middle of the view while the user answers the port question;
    // ConnectSourceTo moves the view back before the next target.
    FocusNode(ordered[i]);
    ConnectSourceTo(ordered[i]);
  }
}

void OstrelNodeEditor::ConnectSourceTo(GvNode* target) {
  // The target comes back through a core event: it may have gone in between.
  if (!IsNodeOf(_master, target) || !IsNodeOf(_master, _connectSource)) {
    RestorePan();
    return;
  }
  const Int32 port = ChooseInputPort(target, _connectSource, _popupX, _popupY, true);
  // Comes after the question, so the target stays in view while it is open, and before the test
  // for 0, so a cancelled choice restores the view too.
  RestorePan();
  if (port == 0) return;
  OstrelShaderNetwork::ConnectGvNodes(_connectSource, 0, target, port);
  EventAdd();
  RedrawGraph();
}

// Each highlighted node is centred from wherever the last one left the network; with no highlight
// the view goes back to where BeginConnect found it.
void OstrelNodeEditor::OnNodeListHighlight(GvNode* node) {
  if (node) FocusNode(node);
  else RestorePan();
}

void OstrelNodeEditor::OnNodeListChoice(GvNode* node) {
  // Only posts the choice: the node travels as a bare address in the event, which is why
  // ConnectSourceTo checks that it still belongs to the network before reading it.
  SpecialEventAdd(GetEditorId(), NODE_EDITOR_EVENT_CONNECT, reinterpret_cast<UInt64>(node));
}
