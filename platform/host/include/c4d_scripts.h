// The host's script list: the scripts the user keeps in the host, as elements whose type id
// says what kind of script each is, with their names.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_types.h"

class GeListHead;

// The kind of script the host runs from its script manager.
enum : Int32 { SCRIPTTYPE_SCRIPT = 4 };

// The head of the host's script list (never null); main thread only.
GeListHead* GetScriptHead();

// The host's Python script element: its String PYTHONSCRIPT_TEXT holds the program, which
// the message MSG_SCRIPT_EXECUTE runs on the calling thread.
enum : Int32 { ID_PYTHONSCRIPT = 1026256, PYTHONSCRIPT_TEXT = 1000, MSG_SCRIPT_EXECUTE = 1001184 };
#pragma GCC visibility pop
