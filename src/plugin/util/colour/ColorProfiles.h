// Colour settings of host documents, conversion of colours and bitmaps between host colour
// profiles, HSL, bitmap frames and colour-mode names.
#pragma once
#include <string>
#include <vector>
#include "c4d_colorspace.h"
#include "c4d_math.h"
#include "c4d_string.h"

class BaseBitmap;
class BaseContainer;
class BaseDocument;
class ColorProfile;
class ColorProfileConvert;
class GeData;
class MultipassBitmap;

// A document's colour settings, its entries DOCUMENT_COLOR_MANAGEMENT and DOCUMENT_OCIO_*
// (c4d_colorspace.h).
struct DocumentColorSettings {
  Int32 mode = DOCUMENT_COLOR_MANAGEMENT_BASIC;
  Filename ocioConfig;
  String renderingSpace;
  String display;
  String view;
  String thumbnailView;
  friend bool operator==(const DocumentColorSettings&, const DocumentColorSettings&) = default;
};

Int32 GetDocumentColorMode(const BaseDocument* doc);
bool IsDocumentLinearWorkflow(const BaseDocument* doc);
const ColorProfile* GetDocumentWorkingProfile(const BaseDocument* doc);
Filename GetDocumentOcioConfigFile(const BaseDocument* doc);
void GetDocumentColorSpaceNames(const BaseDocument* doc, String& renderingSpace, String& display, String& view,
                                String& thumbnailView);
void GetDocumentColorSettings(const BaseDocument* doc, DocumentColorSettings& settings);

// Colours through a converter prepared from float RGB to float RGB. Components that are all
// exactly 0 or 1 pass unchanged; outputs whose input reaches 1 (within 1e-4) become exactly 1.
Vector ConvertColor(const Vector& color, const ColorProfileConvert* converter);
ColorA ConvertColor(const ColorA& color, const ColorProfileConvert* converter);
Vector ConvertColorProfiles(const Vector& color, const ColorProfile* source, const ColorProfile* target);
ColorA ConvertColorProfiles(const ColorA& color, const ColorProfile* source, const ColorProfile* target);
Vector ConvertColorFromDocumentProfile(const Vector& color, const BaseDocument* doc);
Vector ConvertColorToDocumentProfile(const Vector& color, bool fromLinear, const BaseDocument* doc);
void SetColorInDocumentProfile(BaseContainer& data, Int32 id, const Vector& color, bool fromLinear, const BaseDocument* doc);
void SetGeDataColorInDocumentProfile(GeData& data, const Vector& color, bool fromLinear, const BaseDocument* doc);

// Hue in turns, saturation and lightness in [0, 1].
void HslToRgb(Float32 h, Float32 s, Float32 l, Float32& r, Float32& g, Float32& b);
void RgbToHsl(Float32 r, Float32 g, Float32 b, Float32& h, Float32& s, Float32& l);

// Converts an 8-bit bitmap's pixels between two profiles in place.
void ConvertBitmapProfileInPlace(BaseBitmap* bitmap, const ColorProfile* source, const ColorProfile* target,
                                 ColorProfileConvert* converter);
// A new converted copy of a render buffer (the caller owns it); null when no converter can
// be prepared (the input stays the caller's).
MultipassBitmap* ConvertBitmapToProfile(const MultipassBitmap* buffer, const ColorProfile* target);
// Writes the source (scaled to the destination's size when needed) into the destination,
// adapting channels and, with convertProfiles, colour profiles.
void CopyBitmapConverted(const BaseBitmap* source, MultipassBitmap* destination, bool convertProfiles);
// The RGB of n pixels of c floats each, transformed in place through the scratch triples.
void TransformLineColors(const OcioConverter* converter, Float32* line, Int32 channels, Int32 count, Vector32* scratch,
                         COLORSPACETRANSFORMATION transformation);
// Transforms every line of a render buffer.
void ApplyColorSpaceTransformation(const OcioConverter* converter, MultipassBitmap* buffer,
                                   COLORSPACETRANSFORMATION transformation);
void ApplyDocumentColorSpaceTransformation(const BaseDocument* doc, MultipassBitmap* buffer,
                                           COLORSPACETRANSFORMATION transformation);
// Paints a frame three pixels wide (colour in 0..255).
void DrawBitmapBorder(BaseBitmap* bitmap, const Vector& color);
bool IsHighBitDepthFormat(Int32 saverId);
String GetColorModeName(Int32 mode);

// The picture viewer: false when no viewer opens. The viewer keeps its own copies.
bool ShowBitmapInPictureViewer(BaseBitmap* bitmap, const String& name, Int32 value, Int32 index);
bool ShowImageFileInPictureViewer(const Filename& file, Int32 value, Int32 index);
bool ShowImagesInPictureViewer(const std::vector<std::string>& paths, const String& name, Int32 frameRate, Int32 first);

// Runs the host's colour transform over a row of count pixels of channels floats (3 or 4):
// their first three channels go packed into temporary (count × 12 bytes), through the
// transform in the pixel format, and back; a fourth channel stays as it was.
void ApplyHostTransformToRow(const DisplayColorTransform* transform, float* row, Int32 channels, Int32 count,
                             float* temporary, Int32 pixelFormat);
