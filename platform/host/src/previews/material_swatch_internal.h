// The host's swatch loop, shared by the material manager and the tests' swatch control.
#pragma once
#include "c4d_types.h"

class BaseBitmap;
class BaseMaterial;

namespace host_previews {

// Makes the material's swatch as the host does (hosttest::RenderMaterialSwatch describes the
// loop): the preview scene, a prepared clone of the material and the image request on a
// preview thread of its own. Answers the request's result (5 when the scene cannot be loaded
// or prepared).
Int32 RenderSwatch(BaseMaterial* material, Int32 width, Int32 height, BaseBitmap* swatch);

}  // namespace host_previews
