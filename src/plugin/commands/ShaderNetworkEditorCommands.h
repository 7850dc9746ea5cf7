// The commands of the shader network editor: the one that opens it, the one that opens it
// on the active material, and those that act in its window (edit, root connections,
// alignment, optimisation, textures, histogram, references).
#pragma once
#include "c4d.h"
#include "plugin/util/ids/PluginSharedIds.h"

// Opens the shader network editor on the node master of the active document's active
// material (none for a material of another kind).
class C4DOpenNetworkEditorCommand : public CommandData {
public:
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
  Int32 GetState(BaseDocument*, GeDialog*) override { return CMD_ENABLED; }
};

// Registers the command 1050719 that holds the OSL editor and opens it.
bool RegisterOslEditorCommand();

// Registers the editor's commands (names from the string resources); false when the opening
// command was refused.
bool RegisterShaderNetworkEditorCommands();
