// The -viewport option: the document's materials as the textured viewport shows them.
#pragma once
#include <string>

class BaseDocument;

// Asks the viewport's view of every material that holds a graph of the active node space
// (hostapp::ShowMaterialInViewport) and saves each texture it draws the material with as
// folder/<material>_<parameter>.png, naming each on a line; false (reported) when the folder
// cannot be made, a material cannot be shown or a texture cannot be saved. A material of a
// plug-in without such a graph is asked for its own texture, as the textured view asks it
// (hostapp::RequestMaterialTexture), and that texture is saved as folder/<material>.png.
bool SaveViewportTextures(BaseDocument* doc, const std::string& folder);
