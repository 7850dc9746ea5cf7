// The text of a command's keyboard shortcut as menus and help texts show it.
#pragma once
#include <string>

#include "c4d_types.h"

// The first keyboard shortcut of the command ("Ctrl+Shift+H"); empty without one.
std::string KeyboardShortcutText(Int32 command);
