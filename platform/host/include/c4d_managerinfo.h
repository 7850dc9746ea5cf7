// The host's window manager and input contexts: a plug-in declares each window it offers
// (under the id of the command that opens it) and the input contexts of its editors, which
// the host lists and whose shortcuts it scopes.
#pragma once
#include "c4d_string.h"
#include "c4d_types.h"

// Declares a window of the plug-in under the id of its opening command. False for id 0.
Bool RegisterManagerInformation(Int32 id, const String& name, Int32 info);
// Declares an input context (host library 1000473). False for id 0.
Bool RegisterHostContext(Int32 id, const String& name, Int32 flags);
