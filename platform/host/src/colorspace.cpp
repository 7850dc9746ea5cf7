#include "c4d_colorspace.h"

#include <cmath>

namespace {

float Encode(float v) { return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f; }
float Decode(float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); }

enum class Curve { None, Encode, Decode };

Curve CurveOf(COLORSPACETRANSFORMATION transformation) {
  switch (static_cast<Int32>(transformation)) {
    case 1:    // linear (rendering) to sRGB (input low)
    case 10:   // linear (rendering) to view
    case 25:   // rendering to display
    case 28:   // rendering to sRGB
      return Curve::Encode;
    case 2:    // sRGB (input low) to linear (rendering)
    case 22:   // view to rendering
    case 26:   // display to rendering
    case 27:   // sRGB to rendering
      return Curve::Decode;
    default: return Curve::None;
  }
}

}  // namespace

void OcioConverter::TransformColors(Vector32* colors, Int count, COLORSPACETRANSFORMATION transformation) const {
  const Curve curve = CurveOf(transformation);
  if (!colors || curve == Curve::None) return;
  for (Int i = 0; i < count; ++i) {
    for (int c = 0; c < 3; ++c) colors[i][c] = curve == Curve::Encode ? Encode(colors[i][c]) : Decode(colors[i][c]);
  }
}

const OcioConverter* GetDocumentOcioConverter(const BaseDocument* doc, Int32) {
  static const OcioConverter converter;
  return doc ? &converter : nullptr;
}
