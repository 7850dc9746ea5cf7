// Calls of the node editor's commands into the shader network editor (networkeditor/,
// which defines them).
#pragma once
#include <string>
#include <vector>

#include "c4d.h"

// Asks for a folder and lists its texture files; empty when cancelled.
std::vector<std::string> LoadTexturesFromFolder();
// Renders the material's first selected shader to image files through its dialogs.
void WriteTexture(BaseMaterial* material, Int32 x, Int32 y);
// Moves the branch selected in the node editor into a new node material that a reference
// node in the edited graph stands for.
void CreateNodeMaterialReference(BaseMaterial* material);
