// Drags over the node-graph editor's graph area: Ctrl duplicates the dragged nodes (Ctrl+Alt
// also their inputs), Shift moves the upstream nodes along (Shift+Alt the downstream ones),
// node tree entries become nodes where they are dropped, parameters become input ports, and
// a node dropped onto another goes to the drop actions.
#include <set>

#include "c4d_descpropertydrag.h"
#include "c4d_graphview.h"
#include "c4d_graphview_gui.h"
#include "plugin/dialog/NodeEditorDragStates.h"
#include "plugin/dialog/OstrelNodeEditor.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/util/documents/GraphNodeLayout.h"

namespace {

// Drag cursors: refused, copy, accepted.
constexpr Int32 kCursorRefused = 8;
constexpr Int32 kCursorCopy = 10;
constexpr Int32 kCursorAccepted = 19;
// Compared with == when inputs are duplicated, so a further key such as Shift held with Ctrl+Alt
// does not count as this combination.
constexpr Int32 kCtrlAlt = NODE_EDITOR_QUALIFIER_CTRL | NODE_EDITOR_QUALIFIER_ALT;

// Writes the bounds back with their old width and height, so only the place changes: a node at
// 100,50 to 220,90 moved to 10,20 ends up at 10,20 to 130,60.
void MoveNodeTo(GvNode* node, Int32 x, Int32 y) {
  Int32 left = 0, top = 0, right = 0, bottom = 0;
  GetGraphNodeBounds(node, left, top, right, bottom);
  SetGraphNodeBounds(node, x, y, x + right - left, y + bottom - top);
}

// The array may hold null entries or atoms that are not graph nodes; both are skipped, and null
// comes back when no node is left.
GvNode* FirstGvNode(const AtomArray& atoms) {
  for (Int32 i = 0; i < atoms.GetCount(); ++i) {
    C4DAtom* atom = atoms.GetIndex(i);
    if (atom && atom->IsInstanceOf(ID_GV_NODE)) return static_cast<GvNode*>(atom);
  }
  return nullptr;
}

}  // namespace

// Finds where the node would land at an area point by really placing it, reading the position and
// putting it back. The result is in the same coordinates as GetGraphNodePosition, so it can be
// compared with other placed positions.
void OstrelNodeEditor::PlacedPosition(GvNode* node, Int32 x, Int32 y, Int32& px, Int32& py) {
  Int32 startX = 0, startY = 0;
  GetGraphNodePosition(node, startX, startY);
  _nodeGui->PlaceNodeAt(node, x, y);
  GetGraphNodePosition(node, px, py);
  MoveNodeTo(node, startX, startY);
}

// Called for each message of a drag, while hovering and on release. The branches by drag type
// answer with a cursor while hovering and change the graph on release, except that atom array
// drags already move nodes while they hover.
Int32 OstrelNodeEditor::HandleDragReceive(const BaseContainer& msg, BaseContainer& result) {
  // A drag that is lost counts as cancelled, so the duplicates it made are removed again.
  if (msg.GetBool(BFM_DRAG_LOST)) {
    EndDrag(false);
    return false;
  }
  if (!_master || !_nodeGui || !CheckDropArea(NODE_EDITOR_GRAPH_AREA, msg, true, true))
    return GeDialog::Message(msg, result);
  Int32 type = 0;
  void* object = nullptr;
  GetDragObject(msg, &type, &object);
  const Bool dropped = msg.GetBool(BFM_DRAG_FINISHED);
  const Int32 qualifier = msg.GetInt32(BFM_INPUT_QUALIFIER);
  Int32 left = 0, top = 0;
  GetItemDim(NODE_EDITOR_GRAPH_AREA, &left, &top, nullptr, nullptr);
  // Screen to graph area coordinates: a pointer at screen x 640 over an area whose left edge is at
  // 200 gives 440.
  const Int32 areaX = msg.GetInt32(BFM_DRAG_SCREENX) - left, areaY = msg.GetInt32(BFM_DRAG_SCREENY) - top;

  if (type == DRAGTYPE_TREE_ITEM) {
    const auto* entry = static_cast<const NodeTreeEntry*>(object);
    // Category rows of the node tree carry a nodeTypeId of -1, so folders are refused here along
    // with entries that have no operator.
    if (!entry || entry->nodeTypeId < 1 || entry->gvOperatorId < 1) {
      if (dropped) return false;
      SetDragDestination(kCursorRefused);
      return true;
    }
    if (!dropped) {
      SetDragDestination(kCursorAccepted);
      return true;
    }
    // The undo step comes before the node is created, so that the creation and the drop action
    // after it both follow it.
    AddUndoStep();
    GvNode* node = CreateNodeFromEntry(entry, areaX, areaY, false);
    if (!node) return false;
    HandleNodeDrop(node, msg);
    RedrawGraph();
    return true;
  }

  if (type == DRAGTYPE_ATOMARRAY) {
    const auto* atoms = static_cast<const AtomArray*>(object);
    GvNode* dragged = atoms ? FirstGvNode(*atoms) : nullptr;
    if (!dragged) return GeDialog::Message(msg, result);
    // Made on the first message of the drag only, before this handler moves anything; EndDrag
    // frees it.
    if (!_dragStartCopy) _dragStartCopy = static_cast<GvNode*>(dragged->GetClone(COPYFLAGS_NONE, nullptr));
    // Masking out Alt lets both Shift and Shift+Alt through. The unmasked comparison then picks
    // the direction: Shift alone gives upstream, Shift+Alt downstream.
    if ((qualifier & ~NODE_EDITOR_QUALIFIER_ALT) == NODE_EDITOR_QUALIFIER_SHIFT)
      BeginRelativesDrag(*atoms, dragged, qualifier == NODE_EDITOR_QUALIFIER_SHIFT);
    // Runs ahead of the release check, so a release that is the first message with Ctrl held still
    // leaves duplicates behind.
    if (qualifier & NODE_EDITOR_QUALIFIER_CTRL) BeginDuplicateDrag(*atoms, dragged, msg);
    if (dropped) {
      if (atoms->GetCount() == 1) {
        AddUndoStep();
        if (HandleNodeDrop(dragged, msg)) RedrawGraph();
      }
      // Must follow HandleNodeDrop, since it frees the clone and the drag states. The duplicates
      // stay in the graph; only the record of them goes.
      EndDrag(true);
      if (qualifier & NODE_EDITOR_QUALIFIER_CTRL) return true;
      return GeDialog::Message(msg, result);
    }
    if (qualifier & NODE_EDITOR_QUALIFIER_SHIFT) {
      if (_relativesDrag) MoveRelatives(dragged);
      return GeDialog::Message(msg, result);
    }
    if (qualifier & NODE_EDITOR_QUALIFIER_CTRL) {
      UpdateDuplicateDrag(*atoms, dragged, msg);
      SetDragDestination(kCursorCopy);
      return true;
    }
    return GeDialog::Message(msg, result);
  }

  if (type == DRAGTYPE_DESCID) {
    const auto* data = static_cast<const DescPropertyDragData*>(object);
    // Only the first level of the parameter id is used as the port id; 0 stands for a drag without
    // a usable parameter.
    const Int32 id = data && data->descid && data->descid->GetDepth() > 0 ? (*data->descid)[0].id : 0;
    GvNode* node = FindNodeAtPoint(msg.GetInt32(BFM_DRAG_SCREENX), msg.GetInt32(BFM_DRAG_SCREENY), nullptr);
    // The same test serves hovering and release, so the accepted cursor appears just where a
    // release would add the port.
    if (node && id != 0 && node->AddPortIsOK(GV_PORT_INPUT, id)) {
      if (!dropped) {
        SetDragDestination(kCursorAccepted);
        return true;
      }
      node->AddPort(GV_PORT_INPUT, id, true);
      if (_autoOptimize) _nodeGui->OptimizeNode(node);
      RedrawGraph();
      return true;
    }
    if (dropped) return GeDialog::Message(msg, result);
    SetDragDestination(kCursorRefused);
    return true;
  }
  return GeDialog::Message(msg, result);
}

// Clears all state of a drag, whichever kind it was, and does nothing when there is none. The
// duplicates must be removed before the reset, because the list of them lives in the state.
void OstrelNodeEditor::EndDrag(Bool keepDuplicates) {
  if (_dragStartCopy) {
    // Free takes a reference to a base class pointer, which the member cannot bind to, so a local
    // pointer is passed and the member is cleared by hand.
    BaseList2D* copy = _dragStartCopy;
    BaseList2D::Free(copy);
    _dragStartCopy = nullptr;
  }
  _relativesDrag.reset();
  if (_duplicateDrag && !keepDuplicates)
    for (const DraggedNodeStart& duplicate : _duplicateDrag->duplicates) OstrelShaderNetwork::RemoveGvNode(duplicate.node);
  _duplicateDrag.reset();
}

// Takes effect once per drag: an existing state ends it at once, so later messages with Ctrl do
// not paste again.
void OstrelNodeEditor::BeginDuplicateDrag(const AtomArray& atoms, GvNode* dragged, const BaseContainer& msg) {
  if (_duplicateDrag || !dragged) return;
  auto state = std::make_unique<DuplicateDragState>();
  state->dragged = dragged;
  GetGraphNodePosition(dragged, state->startX, state->startY);
  GetItemDim(NODE_EDITOR_GRAPH_AREA, &state->areaX, &state->areaY, nullptr, nullptr);
  // The landing point at the start of duplication is the zero point that UpdateDuplicateDrag
  // subtracts from later ones.
  PlacedPosition(dragged, msg.GetInt32(BFM_DRAG_SCREENX) - state->areaX, msg.GetInt32(BFM_DRAG_SCREENY) - state->areaY,
                 state->placedX, state->placedY);
  // The inputs are read before the paste, while the graph is still unchanged, and just for a
  // single node, the one case in which the update connects them.
  if (atoms.GetCount() == 1) {
    OstrelGvShaderNetwork snapshot;
    snapshot.Read(_master);
    snapshot.GetInputConnections(dragged, state->inputs);
  }
  CopySelectedNodes();
  PasteNodes(true);
  FreeKeptElements();
  std::vector<GvNode*> duplicates;
  OstrelShaderNetwork::CollectGvChildNodes(_master, duplicates, nullptr);
  for (GvNode* node : duplicates) {
    // Positions are stored once and later moves are computed from them, so offsets do not add up
    // from message to message.
    DraggedNodeStart start{node, 0, 0};
    GetGraphNodePosition(node, start.x, start.y);
    state->duplicates.push_back(start);
  }
  _duplicateDrag = std::move(state);
}

void OstrelNodeEditor::UpdateDuplicateDrag(const AtomArray& atoms, GvNode* dragged, const BaseContainer& msg) {
  DuplicateDragState* state = _duplicateDrag.get();
  if (!state || !dragged) return;
  Int32 qx = 0, qy = 0;
  PlacedPosition(dragged, msg.GetInt32(BFM_DRAG_SCREENX) - state->areaX, msg.GetInt32(BFM_DRAG_SCREENY) - state->areaY,
                 qx, qy);
  // Each duplicate shifts by the pointer's way since the start: with placedX 300 and qx now 340,
  // one that started at x 120 goes to 160.
  for (const DraggedNodeStart& duplicate : state->duplicates)
    MoveNodeTo(duplicate.node, duplicate.x + qx - state->placedX, duplicate.y + qy - state->placedY);
  if (atoms.GetCount() == 1 && !state->duplicates.empty()) {
    GvNode* first = state->duplicates.front().node;
    const Int32 qualifier = msg.GetInt32(BFM_INPUT_QUALIFIER);
    // inputsDuplicated limits the work to the moment Alt changes: Ctrl, Ctrl+Alt, Ctrl+Alt, Ctrl
    // connects once and removes once. The connections lead from the original source nodes, which
    // are not copied themselves.
    if (qualifier == kCtrlAlt && !state->inputsDuplicated) {
      for (const OstrelGvConnection& input : state->inputs)
        OstrelShaderNetwork::ConnectGvNodes(input.source, input.sourcePortId, first, input.destinationPortId);
    } else if (qualifier != kCtrlAlt && state->inputsDuplicated) {
      for (const OstrelGvConnection& input : state->inputs)
        OstrelShaderNetwork::RemoveGvInputPortById(first, input.destinationPortId);
    }
    state->inputsDuplicated = qualifier == kCtrlAlt;
  }
  RedrawGraph();
}

// Called on each Shift message, but it collects nodes only at the start and when Alt switches the
// direction.
void OstrelNodeEditor::BeginRelativesDrag(const AtomArray& atoms, GvNode* dragged, Bool upstream) {
  if (!dragged) return;
  if (_relativesDrag && _relativesDrag->upstream == upstream) return;
  if (_relativesDrag) {
    // The relatives of the former direction return to their start before the list is cleared;
    // afterwards their start positions would be lost.
    for (const DraggedNodeStart& relative : _relativesDrag->relatives) MoveNodeTo(relative.node, relative.x, relative.y);
    _relativesDrag->relatives.clear();
  } else {
    _relativesDrag = std::make_unique<RelativesDragState>();
    // The anchor is set once and survives a change of direction. If the dragged node has already
    // moved by 50, the new relatives take on the same 50 at the next move.
    _relativesDrag->anchor = dragged;
    GetGraphNodePosition(dragged, _relativesDrag->anchorX, _relativesDrag->anchorY);
  }
  _relativesDrag->upstream = upstream;
  std::set<GvNode*> draggedNodes;
  for (Int32 i = 0; i < atoms.GetCount(); ++i) {
    C4DAtom* atom = atoms.GetIndex(i);
    if (atom && atom->IsInstanceOf(ID_GV_NODE)) draggedNodes.insert(static_cast<GvNode*>(atom));
  }
  std::set<GvNode*> relatives;
  for (GvNode* node : draggedNodes) {
    if (upstream) OstrelShaderNetwork::CollectGvUpstream(relatives, node);
    else OstrelShaderNetwork::CollectGvDownstreamNodes(node, relatives);
  }
  for (GvNode* node : relatives) {
    // One dragged node may lie upstream or downstream of another. It already moves with the drag,
    // so moving it here as well would conflict with that.
    if (draggedNodes.count(node)) continue;
    DraggedNodeStart start{node, 0, 0};
    GetGraphNodePosition(node, start.x, start.y);
    _relativesDrag->relatives.push_back(start);
  }
}

void OstrelNodeEditor::MoveRelatives(GvNode* dragged) {
  if (!_relativesDrag || !dragged) return;
  Int32 px = 0, py = 0;
  GetGraphNodePosition(dragged, px, py);
  // With anchorX 100 and the dragged node now at 130, a relative that started at x 40 goes to 70.
  for (const DraggedNodeStart& relative : _relativesDrag->relatives)
    MoveNodeTo(relative.node, relative.x + px - _relativesDrag->anchorX, relative.y + py - _relativesDrag->anchorY);
}
