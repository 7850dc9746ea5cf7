// What the user holds while the answers player acts: the qualifier keys and the pointer's
// place, which GetInputState reports for every device channel that nothing scripted.
#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "c4d_types.h"

class GeDialog;
class GeUserArea;

namespace host_gui {

struct HeldInput {
  Int32 qualifier = 0;  // QSHIFT, QCTRL, QALT
  Int32 x = 0;          // the pointer, in the coordinates of the dialog (or the view) it is over
  Int32 y = 0;
  Int32 key = 0;        // a key held down as well (its keyboard channel), 0: none
};

// The user holds the qualifier keys with the pointer at the point; the buttons and keys that
// earlier scripts held are up again.
void HoldInput(const HeldInput& held);
HeldInput CurrentHeldInput();

// The pointer's way while a button is held over a place that is no dialog's user area (the
// document's view): a mouse drag that a user area starts meanwhile follows it, step by step
// (each the previous minus the current position), as the host's drag follows the one pointer
// wherever it is. Empty: nothing is held.
void HoldPointerDrag(std::vector<std::pair<Float, Float>> deltas);

// A two-key shortcut whose first key was pressed stops waiting for its second.
void EndKeySequence();

// Where the pointer lets go of a drag that a gadget starts with HandleMouseDrag while the
// answers player plays a step: the place gets the drag's type and data (null: no place; the
// host then drops it nowhere). Main thread only.
using MouseDragTarget = std::function<void(Int32 type, void* data)>;
void SetMouseDragTarget(MouseDragTarget target);

// The dialog whose gadget shows the area (null: none): SendParentMessage reaches its Message.
void SetUserAreaDialog(GeUserArea& area, GeDialog* dialog);
// Lays the area out at its smallest size when it asked for it (GeUserArea::LayoutChanged)
// while no dialog showed it.
void ApplyPendingLayout(GeUserArea& area);

}  // namespace host_gui
