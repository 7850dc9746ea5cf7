// Gadget helpers shared by dialogs, called while a dialog builds its layout or handles a
// command.
#pragma once

#include "c4d.h"

// Adds a foldable section bar with a title under the gadget id; null when the host adds none.
// The caller keeps the bar to read its state later.
QuickTabCustomGui* AddSectionBar(GeDialog& dialog, Int32 id, const String& title, bool folded, bool subGroup);
// Inserts text at the cursor of a text field (at the end when the field reports no cursor).
void InsertTextAtCursor(GeDialog& dialog, Int32 id, const char* text);
