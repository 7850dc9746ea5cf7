// The plug-in's help callback: help asked for an element whose base type is "OXNODE_" and a
// renderer node entry's name opens that entry's help address.
#pragma once
#include "c4d.h"

inline constexpr Int32 kOpenNodeHelpId = 1039134;

// True when the base type names a renderer node entry ("OXNODE_" in any letter case); the
// entry's help address, when it has one, is opened in the system browser. Only http and
// https addresses are opened (the address comes from renderer metadata files); a name of
// more than 127 bytes finds no entry.
Bool OpenNodeHelp(const String& opType, const String& baseType, const String& group, const String& property);
