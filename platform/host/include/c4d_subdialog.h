// A dialog laid out inside a gadget of another dialog: it keeps its own gadgets, values and
// commands; the outer dialog's layout holds only the sub-dialog gadget. Main thread only.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_gedialog.h"

class SubDialog : public GeDialog {};

// Adds a sub-dialog gadget (kind "subdialog") to the layout being made.
C4DGadget* AddSubDialog(GeDialog& dialog, Int32 id, Int32 flags, Int32 initw = 0, Int32 inith = 0);
// Shows the sub-dialog in the gadget: its layout is made (CreateLayout, then InitValues).
// False when the gadget is missing or no sub-dialog gadget, or the layout fails.
Bool AttachSubDialog(GeDialog& dialog, SubDialog* sub, Int32 id);
#pragma GCC visibility pop
