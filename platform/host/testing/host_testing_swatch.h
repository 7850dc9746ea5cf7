// Test controls of material swatches: the host's preview scenes and its swatch loop.
#pragma once
#pragma GCC visibility push(default)
#include <string>
#include <vector>
#include "c4d_types.h"

class BaseBitmap;
class BaseMaterial;

namespace hosttest {

// The folder of the user preview scenes: "<folder>/<scene name>.json" (a name ending in
// ".c4d" loses it). Empty: the scene menu lists no user scenes, and the swatch loop loads
// "<name>.c4d" of the material-preview folders of the host's libraries (C4D_PATH_LIBRARY,
// then C4D_PATH_LIBRARY_USER).
void SetPreviewSceneFolder(const std::string& folder);
std::string PreviewSceneFolder();

// Makes the material's swatch as the host does: loads the user scene its preview settings
// (MATERIAL_PREVIEW_SETTINGS) name into a fresh preview document ("<name>.c4d", or the name
// as it is when it ends in ".c4d"), inserts a clone of the material, sends the clone the preview messages
// (a preparation answered false loads the scene once more and asks again) and the image
// request on a thread of its own. The swatch is initialised to width × height at 24 bits.
// Answers the request's result (5 when the scene cannot be loaded or prepared).
Int32 RenderMaterialSwatch(BaseMaterial* material, Int32 width, Int32 height, BaseBitmap* swatch);
// The preview messages the last swatch loop sent, in order.
std::vector<Int32> LastSwatchMessages();

}  // namespace hosttest
#pragma GCC visibility pop
