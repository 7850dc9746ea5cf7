// The document's OCIO colour converter: transforms RGB values between the colour spaces of
// the document's colour management.
#pragma once
#pragma GCC visibility push(default)
#include <memory>
#include <string>

#include "c4d_math.h"
#include "maxon/result.h"

class BaseDocument;

// Entries of a document's colour settings (the sub-container DOCUMENT_COLORMANAGEMENT of its
// document settings): the colour management (basic or OCIO), the OCIO configuration file and
// the names of its spaces in force. INPUT_COLORSPACE is the colour-space parameter whose
// numbering of the configuration's spaces shaders store (GetColorSpaceIdFromName).
enum : Int32 {
  DOCUMENT_COLOR_MANAGEMENT = 50050,
  DOCUMENT_OCIO_CONFIG = 50030,
  DOCUMENT_OCIO_INPUT_COLORSPACE = 50031,
  DOCUMENT_OCIO_RENDER_COLORSPACE = 50033,
  DOCUMENT_OCIO_VIEW_TRANSFORM = 50034,
  DOCUMENT_OCIO_DISPLAY_COLORSPACE = 50035,
  DOCUMENT_OCIO_VIEW_TRANSFORM_THUMBNAILS = 50036,
};
enum : Int32 { DOCUMENT_COLOR_MANAGEMENT_BASIC = 0, DOCUMENT_COLOR_MANAGEMENT_OCIO = 1 };
// In that numbering: the space a file names itself or its kind implies.
constexpr Int32 OCIO_COLORSPACE_AUTOMATIC = 10000;

enum COLORSPACETRANSFORMATION : Int32 {
  COLORSPACETRANSFORMATION_NONE = 0,
  COLORSPACETRANSFORMATION_LINEAR_TO_SRGB = 1,
  COLORSPACETRANSFORMATION_SRGB_TO_LINEAR = 2,
  COLORSPACETRANSFORMATION_LINEAR_TO_VIEW = 10,
  COLORSPACETRANSFORMATION_SRGB_TO_VIEW = 11,
  COLORSPACETRANSFORMATION_OCIO_INPUT_LOW_TO_RENDERING = 2,
  COLORSPACETRANSFORMATION_OCIO_RENDERING_TO_INPUT_LOW = 1,
  COLORSPACETRANSFORMATION_OCIO_RENDERING_TO_VIEW = 10,
  COLORSPACETRANSFORMATION_OCIO_INPUT_LOW_TO_VIEW = 11,
  COLORSPACETRANSFORMATION_OCIO_VIEW_TO_RENDERING = 22,
  COLORSPACETRANSFORMATION_OCIO_VIEW_TO_INPUT_LOW = 23,
  COLORSPACETRANSFORMATION_OCIO_INPUT_HIGH_TO_RENDERING = 24,
  COLORSPACETRANSFORMATION_OCIO_RENDERING_TO_DISPLAY = 25,
  COLORSPACETRANSFORMATION_OCIO_DISPLAY_TO_RENDERING = 26,
  COLORSPACETRANSFORMATION_OCIO_SRGB_TO_RENDERING = 27,
  COLORSPACETRANSFORMATION_OCIO_RENDERING_TO_SRGB = 28,
  COLORSPACETRANSFORMATION_OCIO_LINEAR_TO_RENDERING = 29,
  COLORSPACETRANSFORMATION_OCIO_RENDERING_TO_LINEAR = 30,
};

// Converts between the colour spaces of a document's colour management. With basic colour
// management the rendering space is linear when the document's linear workflow is on and
// sRGB otherwise; input (low dynamic range), view, display and sRGB spaces are sRGB, input
// (high dynamic range) and linear spaces linear. With OCIO colour management the spaces are
// those of the document's OCIO configuration: its rendering space, the colour-picking role
// for input (low) and sRGB, the scene-linear role for input (high) and linear, its display
// and view for view and display.
class OcioConverter {
public:
  struct Spaces;  // the host's
  explicit OcioConverter(std::unique_ptr<const Spaces> spaces);
  ~OcioConverter();
  OcioConverter(const OcioConverter&) = delete;
  OcioConverter& operator=(const OcioConverter&) = delete;

  // Transforms count RGB triples in place; other transformations change nothing.
  void TransformColors(Vector32* colors, Int count, COLORSPACETRANSFORMATION transformation) const;

private:
  std::unique_ptr<const Spaces> spaces_;
};

// The colour converter of a document's current colour settings (flags -1), owned by the
// host; null without a document, or when the document's OCIO configuration or one of its
// named spaces cannot be used.
const OcioConverter* GetDocumentOcioConverter(const BaseDocument* doc, Int32 flags = -1);
// The same query with the reason of a failure: an error naming the missing document, or the
// configuration and what the colour library found wrong with it.
maxon::Result<const OcioConverter*> QueryDocumentOcioConverter(const BaseDocument* doc, Int32 flags = -1);

// The name of one of the OCIO colour spaces of a document's configuration, by the number the
// host stores for it in a colour-space parameter (parameterId names the parameter; every
// colour-space parameter numbers the spaces alike: from 1 in the configuration's order, 0
// being no colour space). As the host returns it: 8-bit text, empty when the document uses no
// OCIO colour management, its configuration cannot be read, or no space has that number.
std::string GetDocumentOcioColorSpaceName(const BaseDocument* doc, Int32 parameterId, Int32 number);

// Pixel formats of packed pixel rows handed to colour transforms.
constexpr Int32 PIXELFORMAT_RGB_F32 = 22;  // three 32-bit floats per pixel, 12 bytes

// The host's display pipeline of a document: the view transform from the document's
// rendering space, as the host applies it when it shows a picture. Made from the document's
// current colour settings; stays valid after the document changes or goes.
class DisplayColorTransform {
public:
  // Null without a document or when its colour settings cannot be used.
  static std::unique_ptr<DisplayColorTransform> Create(const BaseDocument* doc);
  // Transforms count packed pixels in place; false, changing nothing, for other formats.
  Bool TransformPixels(void* pixels, Int count, Int32 pixelFormat) const;

private:
  explicit DisplayColorTransform(const OcioConverter* converter) : converter_(converter) {}
  const OcioConverter* converter_;  // owned by the host's converter cache, which keeps it
};
#pragma GCC visibility pop
