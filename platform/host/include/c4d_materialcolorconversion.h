// The host's conversion of material colours between colour spaces (library 450000274): a
// conversion context is set up once from a document, whose OCIO configuration names the
// spaces, and is then applied to materials one after another.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_general.h"
#include "c4d_string.h"

class BaseDocument;
class BaseMaterial;

enum : Int32 { ID_MATERIAL_COLOR_CONVERSION_LIBRARY = 450000274 };

// A conversion context of the host.
struct MaterialColorConversion;

struct MaterialColorConversionLibrary : C4DLibrary {
  // A context converting colours from the space `from` to the space `to` of the document's
  // OCIO configuration, for a document that shows them with the given OCIO names (rendering
  // space, display, view, thumbnail view); `flag` is handed to the host as it is. Null when
  // the document has no usable configuration or it does not know a space. Free it with
  // FreeContext.
  MaterialColorConversion* (*NewContext)(const BaseDocument* doc, const String& from, const String& to,
                                         const String& renderingSpace, const String& display, const String& view,
                                         const String& thumbnailView, Bool flag) = nullptr;
  // Converts the colours the material holds in its own channels (the host's standard
  // material: colour, luminance, transparency); other materials keep theirs. False for a
  // missing context or material.
  Bool (*ConvertMaterial)(MaterialColorConversion* context, BaseMaterial* material) = nullptr;
  void (*FreeContext)(MaterialColorConversion* context) = nullptr;
};
#pragma GCC visibility pop
