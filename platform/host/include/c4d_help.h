// Plug-in help: callbacks that the host asks, in registration order, when the user asks
// for help on an element or one of its parameters, until one answers true.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_string.h"
#include "c4d_types.h"

class BaseList2D;

// The element's type texts: its operator type, its base type (the upper-case name of its
// description resource), the parameter group and the parameter.
using PluginHelpDelegate = Bool (*)(const String& opType, const String& baseType, const String& group,
                                    const String& property);

Bool RegisterPluginHelpDelegate(Int32 id, PluginHelpDelegate delegate);
// Asks the registered callbacks for help with those texts; true when one answered.
Bool OpenHelpFor(const String& opType, const String& baseType, const String& group, const String& property);
// The same for an element: its type name as operator type and its description resource
// name in upper case as base type.
Bool OpenElementHelp(BaseList2D* element);
#pragma GCC visibility pop
