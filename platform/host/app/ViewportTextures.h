// The -viewport option: the document's node materials as the viewport shows them.
#pragma once
#include <string>

class BaseDocument;

// Asks the viewport's view of every material that holds a graph of the active node space
// (hostapp::ShowMaterialInViewport) and saves each texture it draws the material with as
// folder/<material>_<parameter>.png, naming each on a line; false (reported) when the folder
// cannot be made, a material cannot be shown or a texture cannot be saved.
bool SaveViewportTextures(BaseDocument* doc, const std::string& folder);
