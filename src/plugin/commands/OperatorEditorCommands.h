// The commands of the operator network editor: the one that opens it and those that act in
// its window (delete, copy, paste, delete unused, set root, align, optimise).
#pragma once
#include "plugin/util/ids/PluginSharedIds.h"

// Registers the commands (names from the string resources); false when the opening command
// was refused.
bool RegisterOperatorEditorCommands();
