// The text of a command's keyboard shortcut as menus and help texts show it.
#pragma once
#include <string>

#include "c4d_types.h"

// The first keyboard shortcut of the command ("Ctrl+Shift+H", "Alt+W, 1" for a key pressed
// after a first one, "Ctrl+Tab"); empty without one.
std::string KeyboardShortcutText(Int32 command);
