// The -viewport option: the document's materials as the textured viewport shows them, and
// again after each edit of an -edits file.
#pragma once
#include <string>

class BaseDocument;

// Asks the viewport's view of every material that holds a graph of the active node space
// (hostapp::ShowMaterialInViewport) and saves each texture it draws the material with as
// folder/<material>_<parameter>.png, naming each on a line; false (reported) when the folder
// cannot be made, a material cannot be shown or a texture cannot be saved. A material of a
// plug-in without such a graph is asked for its own texture, as the textured view asks it
// (hostapp::RequestMaterialTexture), and that texture is saved as folder/<material>.png.
// With an edits file the view stays open while each edit is applied as a user's
// (hostapp::DocumentEditor) and the host's main loop has done its work; then every material
// is drawn again. The pictures are then numbered: _0000 before the first edit, _0001 after it,
// ...; a bad edits file, an edit that fails and work that does not end within its timeout end
// the session with a line (false).
bool SaveViewportTextures(BaseDocument* doc, const std::string& folder, const std::string& editsPath);
