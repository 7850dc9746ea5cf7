// Test-only controls of the host's own custom GUIs: a user who types into the file-name
// gadget or drops an element on a link box. Plug-in code never includes this header.
#pragma once
#include "c4d_customgui_filename.h"
#include "c4d_customgui_linkbox.h"

namespace hosttest {

// The user types a path into the file-name gadget: it becomes the value and is reported to
// the dialog as the gadget's action.
void TypeFilename(FilenameCustomGui& gui, const Filename& file);
// The user drops an element on the link box (null: clears it). Refused (false, nothing
// reported) when the box does not accept the element; else linked and reported.
Bool DropOnLinkBox(LinkBoxGui& box, BaseList2D* element);

}  // namespace hosttest
