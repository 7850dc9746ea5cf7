// The host's window manager and input contexts: a plug-in declares each window it offers
// (under the id of the command that opens it) and the input contexts of its editors, which
// the host lists and whose shortcuts it scopes.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_string.h"
#include "c4d_types.h"

// The host's own managers (a shortcut's SHORTCUT_ADDRESS): the material manager, the
// Substance asset manager and the node editor.
enum : Int32 {
  MANAGER_MATERIAL = 150041,
  MANAGER_SUBSTANCE = 1032108,
  MANAGER_NODEEDITOR = 465002211,
};

// Declares a window of the plug-in under the id of its opening command. False for id 0.
Bool RegisterManagerInformation(Int32 id, const String& name, Int32 info);
// Declares an input context (host library 1000473). False for id 0.
Bool RegisterHostContext(Int32 id, const String& name, Int32 flags);

// The host's Edit menu: copy, paste and delete act in the window that has the keyboard
// focus, the one opened last of the open windows. The host finds the command that serves a
// window's edit command by sending every command plug-in MSG_EDIT_COMMAND_TARGET with an
// EditCommandTarget: a command that serves one writes the window's id and the edit command
// into it. Running the Edit menu's command (CallCommand with the edit command's id) runs the
// command that names the focused window and that edit command; with none it does nothing.
enum : Int32 {
  MSG_EDIT_COMMAND_TARGET = 300001001,
  EDIT_COMMAND_COPY = 12107,
  EDIT_COMMAND_PASTE = 12108,
  EDIT_COMMAND_DELETE = 12109,
};
struct EditCommandTarget {
  Int32 reserved = 0;  // the host's; a command leaves it as it is
  Int32 window = 0;
  Int32 command = 0;
};
#pragma GCC visibility pop
