// Calls of the node editor's commands into the shader network editor, which this build
// does not have yet, under the names its owner gives them. Each does what the editor does
// when the user cancels (no folder chosen, no dialog confirmed), so a caller sees no
// effect; the owner replaces the body.
#pragma once
#include <string>
#include <vector>

#include "c4d.h"

// Asks for a folder and lists its texture files; empty when cancelled.
std::vector<std::string> LoadTexturesFromFolder();
// Renders the material's selected texture shader to image files through its dialogs.
void WriteTexture(BaseMaterial* material, Int32 x, Int32 y);
// Moves the selected nodes of the node material into a new reference material.
void CreateNodeMaterialReference(BaseMaterial* material);
