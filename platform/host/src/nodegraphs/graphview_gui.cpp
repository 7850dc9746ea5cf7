#include "c4d_graphview_gui.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_gedialog.h"
#include "c4d_general.h"
#include "c4d_gui.h"
#include "host_testing_dialogs.h"
#include "host_testing_graphview.h"

namespace {

BaseContainer* LayoutOf(GvNode* node) {
  BaseContainer* data = node->GetDataInstance();
  if (!data->GetContainerInstance(GV_NODE_LAYOUT_GROUP)) data->SetContainer(GV_NODE_LAYOUT_GROUP, BaseContainer());
  BaseContainer* group = data->GetContainerInstance(GV_NODE_LAYOUT_GROUP);
  if (!group->GetContainerInstance(GV_NODE_LAYOUT)) {
    BaseContainer layout;
    layout.SetFloat(GV_NODE_LAYOUT_WIDTH, GV_DEFAULT_NODE_WIDTH);
    layout.SetFloat(GV_NODE_LAYOUT_HEIGHT, GV_DEFAULT_NODE_HEIGHT);
    group->SetContainer(GV_NODE_LAYOUT, layout);
  }
  return group->GetContainerInstance(GV_NODE_LAYOUT);
}

void CollectNodes(GvNode* node, std::vector<GvNode*>& list) {
  for (; node; node = node->GetNext()) {
    list.push_back(node);
    CollectNodes(node->GetDown(), list);
  }
}

struct Hook {
  Bool (*function)(const GvHookMessage*);
  String name;
  String owner;
};

std::map<Int32, Hook>& Hooks() {
  static std::map<Int32, Hook> hooks;
  return hooks;
}

// Reports the event to every hook (in id order); the number that answered true.
Int32 SendHookEvent(Int32 type, GvNodeMaster* master, GvNode* node) {
  BaseContainer event;
  event.SetLink(100, node);
  GvHookMessage message;
  message.type = type;
  message.master = master;
  message.doc = master ? master->GetDocument() : nullptr;
  message.event = &event;
  // A hook may register or remove hooks: walk a copy.
  const std::map<Int32, Hook> hooks = Hooks();
  Int32 answered = 0;
  for (const auto& [id, hook] : hooks)
    if (hook.function(&message)) ++answered;
  return answered;
}

// A node is drawn as its box with a title row; below it one row per port, the inputs on the
// box's left edge and the outputs on its right edge, each in the order the node holds them.
constexpr Int32 kTitleHeight = 16;
constexpr Int32 kPortRowHeight = 12;
// A port answers the pointer this many pixels around its point.
constexpr Int32 kPortReach = 5;

struct PortHit {
  GvNode* node = nullptr;
  GvPort* port = nullptr;
};

// The drawing area of a node GUI: the host draws the nodes and answers the user's mouse in
// it; the plug-in only attaches it. A click selects the node under the pointer (Shift adds it
// to the selection; on empty space the selection is cleared). Dragging a node moves it with
// the other selected nodes while the dialog hears the drag of those nodes over the area
// (drag messages of an element array, the dragged node first), then their drop where the
// button is let go; an escaped drag puts them back. Dragging from a port draws a wire: let go
// on a port of the other side of another node, the two are connected (an input keeps one
// source: what fed it before is replaced). Each action is an edit of the document: EventAdd,
// and the graph-view-changed event.
class GraphArea : public GeUserArea {
 public:
  explicit GraphArea(GvNodeGUI& gui) : _gui(gui) {}
  Bool InputEvent(const BaseContainer& msg) override;

 private:
  void SendDrag(AtomArray& nodes, Int32 x, Int32 y, bool finished, bool lost);
  PortHit PortAt(Int32 x, Int32 y) const;
  void DragWire(const PortHit& from, Int32 x, Int32 y);
  GvNodeGUI& _gui;
};

void MoveNodeBy(GvNode* node, Float dx, Float dy) {
  BaseContainer* layout = LayoutOf(node);
  layout->SetFloat(GV_NODE_LAYOUT_X, layout->GetFloat(GV_NODE_LAYOUT_X) + dx);
  layout->SetFloat(GV_NODE_LAYOUT_Y, layout->GetFloat(GV_NODE_LAYOUT_Y) + dy);
}

Int32 HeldQualifier() {
  BaseContainer state;
  return GetInputState(BFM_INPUT_KEYBOARD, BFM_INPUT_CHANNEL, state) ? state.GetInt32(BFM_INPUT_QUALIFIER) : 0;
}

void GraphArea::SendDrag(AtomArray& nodes, Int32 x, Int32 y, bool finished, bool lost) {
  GeDialog* dialog = _gui.GetDialog();
  if (!dialog) return;
  Local2Global(&x, &y);
  BaseContainer result;
  dialog->Message(hosttest::DragMessage(x, y, DRAGTYPE_ATOMARRAY, &nodes, finished, lost, HeldQualifier()), result);
}

PortHit GraphArea::PortAt(Int32 x, Int32 y) const {
  GvNodeMaster* master = _gui.GetMaster();
  std::vector<GvNode*> nodes;
  CollectNodes(master->GetRoot()->GetDown(), nodes);
  // Later nodes are drawn over earlier ones.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    const BaseContainer* layout = LayoutOf(*it);
    const Int32 left = static_cast<Int32>(layout->GetFloat(GV_NODE_LAYOUT_X)) + _gui.GetPanX();
    const Int32 top = static_cast<Int32>(layout->GetFloat(GV_NODE_LAYOUT_Y)) + _gui.GetPanY();
    const Int32 right = left + static_cast<Int32>(layout->GetFloat(GV_NODE_LAYOUT_WIDTH));
    for (const bool input : {true, false}) {
      const Int32 count = input ? (*it)->GetInPortCount() : (*it)->GetOutPortCount();
      for (Int32 i = 0; i < count; ++i) {
        const Int32 px = input ? left : right, py = top + kTitleHeight + i * kPortRowHeight + kPortRowHeight / 2;
        if (std::abs(x - px) <= kPortReach && std::abs(y - py) <= kPortReach)
          return {*it, input ? (*it)->GetInPort(i) : (*it)->GetOutPort(i)};
      }
    }
  }
  return {};
}

void GraphArea::DragWire(const PortHit& from, Int32 x, Int32 y) {
  MouseDragStart(BFM_INPUT_MOUSELEFT, static_cast<Float>(x), static_cast<Float>(y), 0);
  Float dx = 0, dy = 0, endX = static_cast<Float>(x), endY = static_cast<Float>(y);
  while (MouseDrag(&dx, &dy, nullptr) == MOUSEDRAGRESULT_CONTINUE) {
    endX -= dx;
    endY -= dy;
  }
  if (MouseDragEnd() == MOUSEDRAGRESULT_ESCAPE) return;
  const PortHit to = PortAt(static_cast<Int32>(endX), static_cast<Int32>(endY));
  if (!to.port || to.node == from.node || to.port->GetIO() == from.port->GetIO()) return;
  const bool fromOutput = from.port->GetIO() == GV_PORT_OUTPUT;
  const PortHit& source = fromOutput ? from : to;
  const PortHit& destination = fromOutput ? to : from;
  GvNode *sourceNode = nullptr, *destinationNode = nullptr;
  GvPort *sourcePort = nullptr, *destinationPort = nullptr;
  if (!_gui.GetMaster()->IsConnectionValid(source.node, source.port, destination.node, destination.port, sourceNode,
                                           sourcePort, destinationNode, destinationPort))
    return;
  destinationNode->CreateConnection(sourceNode, sourcePort, destinationNode, destinationPort);
}

Bool GraphArea::InputEvent(const BaseContainer& msg) {
  GvNodeMaster* master = _gui.GetMaster();
  if (msg.GetInt32(BFM_INPUT_DEVICE) != BFM_INPUT_MOUSE || msg.GetInt32(BFM_INPUT_CHANNEL) != BFM_INPUT_MOUSELEFT ||
      !master || !master->GetRoot())
    return false;
  Int32 x = msg.GetInt32(BFM_INPUT_X), y = msg.GetInt32(BFM_INPUT_Y);
  Global2Local(&x, &y);
  if (const PortHit port = PortAt(x, y); port.port) {
    DragWire(port, x, y);
    _gui.Redraw();
    EventAdd();
    SpecialEventAdd(EVMSG_GRAPHVIEW_CHANGED);
    return true;
  }
  GvNode* hit = _gui.GetNodeAt(x, y);
  std::vector<GvNode*> nodes;
  CollectNodes(master->GetRoot()->GetDown(), nodes);
  if (hit && (msg.GetInt32(BFM_INPUT_QUALIFIER) & QSHIFT)) {
    _gui.SelectNode(hit, true);
  } else if (hit && !hit->GetSelectState()) {
    _gui.SelectNode(hit, false);
  } else if (!hit) {
    for (GvNode* node : nodes) {
      if (!node->GetSelectState()) continue;
      node->Deselect();
      SendHookEvent(GV_HOOK_NODE_DESELECTED, master, node);
    }
  }
  // The selected nodes go along, the dragged one first.
  AtomArray* moved = AtomArray::Alloc();
  if (hit) {
    moved->Append(hit);
    for (GvNode* node : nodes)
      if (node != hit && node->GetSelectState()) moved->Append(node);
  }
  MouseDragStart(BFM_INPUT_MOUSELEFT, static_cast<Float>(x), static_cast<Float>(y), 0);
  Float dx = 0, dy = 0, movedX = 0, movedY = 0;
  bool dragging = false;
  while (MouseDrag(&dx, &dy, nullptr) == MOUSEDRAGRESULT_CONTINUE) {
    if (!hit || (dx == 0 && dy == 0)) continue;
    // The drag starts where the button went down, before anything moved.
    if (!dragging) SendDrag(*moved, x, y, false, false);
    dragging = true;
    movedX -= dx;
    movedY -= dy;
    for (Int32 i = 0; i < moved->GetCount(); ++i) MoveNodeBy(static_cast<GvNode*>(moved->GetIndex(i)), -dx, -dy);
    SendDrag(*moved, x + static_cast<Int32>(movedX), y + static_cast<Int32>(movedY), false, false);
  }
  const bool escaped = MouseDragEnd() == MOUSEDRAGRESULT_ESCAPE;
  if (dragging && escaped) {
    for (Int32 i = 0; i < moved->GetCount(); ++i) MoveNodeBy(static_cast<GvNode*>(moved->GetIndex(i)), -movedX, -movedY);
    SendDrag(*moved, x + static_cast<Int32>(movedX), y + static_cast<Int32>(movedY), false, true);
  } else if (dragging) {
    SendDrag(*moved, x + static_cast<Int32>(movedX), y + static_cast<Int32>(movedY), true, false);
  }
  AtomArray::Free(moved);
  _gui.Redraw();
  EventAdd();
  SpecialEventAdd(EVMSG_GRAPHVIEW_CHANGED);
  return true;
}

}  // namespace

namespace {
GvNodeGUI* g_firstAliveGui = nullptr;
}  // namespace

GvNodeGUI::GvNodeGUI(GvShape*, GvShape*, Int32 userAreaId) : _userAreaId(userAreaId), _area(std::make_unique<GraphArea>(*this)) {
  _nextAlive = g_firstAliveGui;
  if (_nextAlive) _nextAlive->_previousAlive = this;
  g_firstAliveGui = this;
}

GvNodeGUI::~GvNodeGUI() {
  if (_previousAlive) _previousAlive->_nextAlive = _nextAlive;
  else g_firstAliveGui = _nextAlive;
  if (_nextAlive) _nextAlive->_previousAlive = _previousAlive;
}

GvNodeGUI* GvNodeGUI::FirstAlive() { return g_firstAliveGui; }

Bool GvNodeGUI::Attach(GeDialog* dialog, GvNodeMaster* master) {
  _dialog = dialog;
  _master = master;
  return true;
}

void GvDisplay::Update() {
  if (_gui) _gui->Redraw();
}

GvDisplay* GvWorld::GetMasterDisplay(GvNodeMaster* master) {
  if (!master) return nullptr;
  for (GvNodeGUI* gui = GvNodeGUI::FirstAlive(); gui; gui = gui->NextAlive())
    if (gui->GetMaster() == master) return gui->GetDisplay();
  return nullptr;
}

GeUserArea* GvNodeGUI::GetUserArea() const { return _area.get(); }

void GvNodeGUI::Redraw() {
  ++_redraws;
  _area->Redraw();
}

void GvNodeGUI::SelectNode(GvNode* node, Bool add) {
  if (!node) return;
  GvNodeMaster* master = node->GetNodeMaster();
  if (!add && master) {
    std::vector<GvNode*> nodes;
    CollectNodes(master->GetRoot()->GetDown(), nodes);
    for (GvNode* other : nodes) {
      if (other == node || !other->GetSelectState()) continue;
      other->Deselect();
      SendHookEvent(GV_HOOK_NODE_DESELECTED, master, other);
    }
  }
  if (node->GetSelectState()) return;
  node->Select();
  SendHookEvent(GV_HOOK_NODE_SELECTED, master, node);
}

GvNode* GvNodeGUI::GetNodeAt(Int32 x, Int32 y) const {
  if (!_master || !_master->GetRoot()) return nullptr;
  std::vector<GvNode*> nodes;
  CollectNodes(_master->GetRoot()->GetDown(), nodes);
  // Later nodes are drawn over earlier ones.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    const BaseContainer* layout = LayoutOf(*it);
    const Float left = layout->GetFloat(GV_NODE_LAYOUT_X) + _panX, top = layout->GetFloat(GV_NODE_LAYOUT_Y) + _panY;
    if (x >= left && x <= left + layout->GetFloat(GV_NODE_LAYOUT_WIDTH) && y >= top && y <= top + layout->GetFloat(GV_NODE_LAYOUT_HEIGHT)) return *it;
  }
  return nullptr;
}

void GvNodeGUI::PlaceNodeAt(GvNode* node, Int32 x, Int32 y) {
  if (!node) return;
  BaseContainer* layout = LayoutOf(node);
  layout->SetFloat(GV_NODE_LAYOUT_X, x - _panX);
  layout->SetFloat(GV_NODE_LAYOUT_Y, y - _panY);
}

void GvNodeGUI::OptimizeNode(GvNode* node) {
  if (!node || node->IsGroupNode()) return;
  for (Int32 i = node->GetInPortCount() - 1; i >= 0; --i) {
    GvPort* port = node->GetInPort(i);
    if (port && !port->IsIncomingConnected()) node->RemovePort(port, true);
  }
}

Int32 GvNodeGUI::DeleteSelectedNodes(GvNode* root) {
  if (!root || !root->GetNodeMaster()) return 0;
  std::vector<GvNode*> nodes;
  CollectNodes(root->GetDown(), nodes);
  Int32 count = 0;
  // Children go with their parent: free from the deepest node up.
  std::vector<GvNode*> selected;
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
    if ((*it)->GetSelectState()) selected.push_back(*it);
  // Hooks hear of every node before the first one goes.
  for (GvNode* node : selected) SendHookEvent(GV_HOOK_NODE_REMOVE, root->GetNodeMaster(), node);
  for (GvNode* node : selected) {
    root->GetNodeMaster()->FreeNode(node);
    ++count;
  }
  return count;
}

Bool GvNodeGUI::MayRemovePort(GvNode* node, GvPort* port) const { return node && node->RemovePortIsOK(port); }

GvShape* GvWorldAllocShape() { return new GvShape(false); }
GvShape* GvWorldAllocGroupShape() { return new GvShape(true); }
void GvWorldFreeShape(GvShape*& shape) {
  delete shape;
  shape = nullptr;
}
GvNodeGUI* GvWorldAllocNodeGUI(GvShape* shape, GvShape* groupShape, Int32 userAreaId) {
  return new GvNodeGUI(shape, groupShape, userAreaId);
}
void GvWorldFreeNodeGUI(GvNodeGUI*& gui) {
  delete gui;
  gui = nullptr;
}

Bool GvWorld::RegisterHook(const GV_HOOK_REGISTER* record, Int32) {
  if (!record || !record->hook || Hooks().count(record->id)) return false;
  Hooks()[record->id] = Hook{record->hook, record->name ? *record->name : String(), record->owner ? *record->owner : String()};
  return true;
}

Bool GvWorld::RemoveHook(Int32 id) { return Hooks().erase(id) != 0; }


namespace host_testing {

std::vector<std::string> GvHooks() {
  std::vector<std::string> list;
  for (const auto& [id, hook] : Hooks())
    list.push_back(std::to_string(id) + " " + hook.name.GetUtf8() + " / " + hook.owner.GetUtf8());
  return list;
}

Int32 SendGvHookEvent(Int32 type, GvNodeMaster* master, GvNode* node) { return SendHookEvent(type, master, node); }

}  // namespace host_testing
