// What the host's own user does with a tree view beyond its test controls: drags a row out of
// it and types into it while it has the keyboard focus.
#pragma once
#include "c4d_types.h"

class GeUserArea;
class TreeViewCustomGui;

namespace host_gui {

// A row dragged out of the view: the type and object its callbacks give the drag (type 0:
// the row cannot be dragged, or there is no such row).
struct TreeRowDrag {
  Int32 type = 0;
  void* object = nullptr;
};
TreeRowDrag StartTreeRowDrag(TreeViewCustomGui& tree, Int32 line);
// The drag ended: the view frees what it made.
void EndTreeRowDrag(TreeViewCustomGui& tree, void* object);
// The view's drawing area, which gets the keys while the view has the focus.
GeUserArea& TreeViewKeyArea(TreeViewCustomGui& tree);

}  // namespace host_gui
