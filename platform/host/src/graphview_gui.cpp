/*
 * Implements the editing side of a node GUI: finding, placing, selecting and deleting graph nodes,
 * and deciding which ports may go. Positions and sizes live in a layout container inside each
 * node's data, and the pan offset converts between them and the drawing area's coordinates. Attach
 * has to supply the master before GetNodeAt can find a node.
 */
#include "c4d_graphview_gui.h"

#include <vector>

#include "c4d_gedialog.h"

namespace {

// Points into the node's own data, so writing through it changes the node. Missing containers are
// created with the default size, which means that even a hit test can add them.
BaseContainer* LayoutOf(GvNode* node) {
  BaseContainer* data = node->GetDataInstance();
  if (!data->GetContainerInstance(GV_NODE_LAYOUT_GROUP)) data->SetContainer(GV_NODE_LAYOUT_GROUP, BaseContainer());
  BaseContainer* group = data->GetContainerInstance(GV_NODE_LAYOUT_GROUP);
  if (!group->GetContainerInstance(GV_NODE_LAYOUT)) {
    BaseContainer layout;
    layout.SetFloat(108, GV_DEFAULT_NODE_WIDTH);
    layout.SetFloat(109, GV_DEFAULT_NODE_HEIGHT);
    group->SetContainer(GV_NODE_LAYOUT, layout);
  }
  return group->GetContainerInstance(GV_NODE_LAYOUT);
}

// Lists each parent before its children: A holding B, followed by C, gives A, B, C.
// DeleteSelectedNodes relies on this order.
void CollectNodes(GvNode* node, std::vector<GvNode*>& list) {
  for (; node; node = node->GetNext()) {
    list.push_back(node);
    CollectNodes(node->GetDown(), list);
  }
}

void DeselectAll(GvNode* node) {
  for (; node; node = node->GetNext()) {
    node->Deselect();
    DeselectAll(node->GetDown());
  }
}

// The drawing area of a node GUI: the host draws the nodes; the plug-in only attaches it.
class GraphArea : public GeUserArea {};

}  // namespace

GvNodeGUI::GvNodeGUI(GvShape*, GvShape*, Int32 userAreaId) : _userAreaId(userAreaId), _area(std::make_unique<GraphArea>()) {}
GvNodeGUI::~GvNodeGUI() = default;

Bool GvNodeGUI::Attach(GeDialog* dialog, GvNodeMaster* master) {
  _dialog = dialog;
  _master = master;
  return true;
}

GeUserArea* GvNodeGUI::GetUserArea() const { return _area.get(); }

void GvNodeGUI::Redraw() {
  ++_redraws;
  _area->Redraw();
}

void GvNodeGUI::SelectNode(GvNode* node, Bool add) {
  if (!node) return;
  // Clears the whole network, root included; a node outside any network is selected without
  // clearing anything.
  if (!add && node->GetNodeMaster()) DeselectAll(node->GetNodeMaster()->GetRoot());
  node->Select();
}

GvNode* GvNodeGUI::GetNodeAt(Int32 x, Int32 y) const {
  if (!_master || !_master->GetRoot()) return nullptr;
  std::vector<GvNode*> nodes;
  CollectNodes(_master->GetRoot()->GetDown(), nodes);
  // Later nodes are drawn over earlier ones.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    const BaseContainer* layout = LayoutOf(*it);
    // A node stored at x 50 with a pan of 20 has its left edge at 70; with width 100 it is hit
    // from 70 to 170, both edges included.
    const Float left = layout->GetFloat(100) + _panX, top = layout->GetFloat(101) + _panY;
    if (x >= left && x <= left + layout->GetFloat(108) && y >= top && y <= top + layout->GetFloat(109)) return *it;
  }
  return nullptr;
}

void GvNodeGUI::PlaceNodeAt(GvNode* node, Int32 x, Int32 y) {
  if (!node) return;
  BaseContainer* layout = LayoutOf(node);
  // The reverse of GetNodeAt's sum: a drop at x 70 with a pan of 20 stores 50.
  layout->SetFloat(100, x - _panX);
  layout->SetFloat(101, y - _panY);
}

void GvNodeGUI::OptimizeNode(GvNode* node) {
  if (!node || node->IsGroupNode()) return;
  // Runs from the last port down because a removal shifts the later ones: going up, removing port
  // 0 would make port 1 the new 0 and skip it.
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
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    // If A and its child B are both selected, B is freed first and the count is 2. An unselected
    // child goes with A uncounted.
    if (!(*it)->GetSelectState()) continue;
    root->GetNodeMaster()->FreeNode(*it);
    ++count;
  }
  return count;
}

Bool GvNodeGUI::MayRemovePort(GvNode* node, GvPort* port) const {
  if (!node || !port || port->GetNode() != node) return false;
  if (node->IsGroupNode()) return true;
  GvPortDescription description;
  // A port the operator does not describe may be removed; only a described one can be fixed.
  if (!node->GetPortDescription(port->GetIO(), port->GetMainID(), &description)) return true;
  return (description.flags & GV_PORTDESCRIPTION_FIXED) == 0;
}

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
