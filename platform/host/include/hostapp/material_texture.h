// What the host's viewport does to show a material: it asks the material's plug-in for the
// texture to draw it with. Services of the host program; plug-ins never include this header.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_types.h"

class BaseBitmap;
class BaseDocument;
class BaseMaterial;
class BaseThread;

namespace hostapp {

// Sizes texture to width × height at 24 bits and asks the material's plug-in to fill it
// (`MaterialData::InitGLImage`) on the calling thread, with the document's colour mode
// (0 basic, 1 OCIO) and linear workflow. `thread` is the viewport's work the plug-in tests
// for a stop request; null: work that is never stopped. False when the material has no
// plug-in, a side is not positive or the plug-in declines; the texture then holds the host's
// default (mid grey, 128).
bool RequestMaterialTexture(BaseMaterial* material, BaseDocument* doc, Int32 width, Int32 height, BaseThread* thread,
                            BaseBitmap* texture);

}  // namespace hostapp
#pragma GCC visibility pop
