// What the node-graph editor remembers while the user drags nodes in its graph area: the
// relatives that move along with a Shift drag, and the duplicates of a Ctrl drag.
#pragma once
#include <vector>

#include "c4d.h"
#include "plugin/shader/OstrelGvConnection.h"

class GvNode;

// A node and where it was when the drag began.
struct DraggedNodeStart {
  GvNode* node = nullptr;
  Int32 x = 0, y = 0;
};

struct RelativesDragState {
  Bool upstream = true;  // the nodes that feed the dragged ones; false: those they feed
  GvNode* anchor = nullptr;
  Int32 anchorX = 0, anchorY = 0;
  std::vector<DraggedNodeStart> relatives;
};

struct DuplicateDragState {
  Int32 placedX = 0, placedY = 0;  // where the dragged node lands under the mouse at the start
  Int32 areaX = 0, areaY = 0;      // the graph area's origin in the dialog
  GvNode* dragged = nullptr;
  Int32 startX = 0, startY = 0;
  std::vector<DraggedNodeStart> duplicates;
  Bool inputsDuplicated = false;
  std::vector<OstrelGvConnection> inputs;  // what fed the dragged node
};
