// Test-only controls of the host's own custom GUIs: a user who types into the file-name
// gadget or drops an element on a link box. Plug-in code never includes this header.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_customgui_filename.h"
#include "c4d_customgui_linkbox.h"

namespace hosttest {

// The user types a path into the file-name gadget: it becomes the value and is reported to
// the dialog as the gadget's action.
void TypeFilename(FilenameCustomGui& gui, const Filename& file);
// The user drops an element on the link box (null: clears it). Refused (false, nothing
// reported) when the box does not accept the element; else linked and reported.
Bool DropOnLinkBox(LinkBoxGui& box, BaseList2D* element);

// ---- the layouts of custom GUIs (iCustomGui) ----------------------------------------------
// The range the user may type (min2, max2) and the unit of the last SetInt32 / SetFloat with
// both ranges; false for a missing gadget.
Bool GadgetTypedRange(const GeDialog& dialog, Int32 id, Float& min2, Float& max2, Int32& format);
// Whether the last SetInt32 with both ranges showed the gadget mixed (tristate).
Bool GadgetShowsMixed(const GeDialog& dialog, Int32 id);

// ---- gadgets of a description view (DescriptionItemGadget, host_testing_dialogs.h) --------
// Views of the attribute manager run each plug-in GUI's life: Alloc, CreateLayout,
// InitValues, SetData (with every shown element's value), the element query (id 30) answered
// with the view's elements and the parameter's id, actions written into the elements, core
// messages of the host (SpecialEventAdd, document changes) delivered while the item lives,
// Free when it goes.
class DescriptionItemGadget;
// The host sends the gadget a message ('gVAL', 'inta', 'pops', 'vint', ...); its answer.
// The result container, when given, receives what the gadget writes back.
Int32 SendGadgetMessage(DescriptionItemGadget& item, const BaseContainer& msg, BaseContainer* answer = nullptr);
// A core message (604 a document change, a special event) to the gadget's own layout.
Bool SendGadgetCoreMessage(DescriptionItemGadget& item, Int32 id, const BaseContainer& msg);
// The gadget's own layout (a GUI laid out as a dialog), or null.
GeDialog* GadgetLayout(const DescriptionItemGadget& item);

}  // namespace hosttest
#pragma GCC visibility pop
