// The colour manager's conversions: single colours, pixel arrays and host bitmaps between a
// colour space (named, or chosen by role) and the core's working space.
#include <cmath>
#include <vector>

#include "c4d.h"
#include "ox/ox.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/ValueConversions.h"

namespace {

// The step of 12 bytes means three packed floats without padding, so an OtRGB array goes to the
// core as it is. The static is built on the first call and shared by later ones, so callers may
// hold the reference.
const OtPixelLayout& RgbLayout() {
  static const OtPixelLayout layout{OX_TYPE_FLOAT, OX_TYPE_RGB, {}, 3 * sizeof(float), 0};
  return layout;
}

// Four packed floats, a step of 16 bytes. TransformBitmapLines uses it for bitmaps with a fourth
// channel.
const OtPixelLayout& RgbaLayout() {
  static const OtPixelLayout layout{OX_TYPE_FLOAT, OX_TYPE_RGBA, {}, 4 * sizeof(float), 0};
  return layout;
}

// The core converts in the opposite sense: its flag asks for output from the working space.
bool CoreOutputFlag(bool direction) { return !direction; }

// A channel given as exactly 1.0 stays 1.0 when the conversion only moves it by rounding.
float Snapped(float input, float converted) {
  // For an input of 1.0, a result of 0.99995 comes back as 1.0, while 0.9998 is kept because it is
  // more than 0.0001 away. An input of 0.99999 is never snapped, since the comparison is exact.
  if (input == 1.0f && std::fabs(double(converted) - 1.0) < 0.0001) return 1.0f;
  return converted;
}

// The casts are needed because a braced initialiser does not accept the implicit narrowing from
// the host's wider components to float.
OtRGB ToRgb(const Vector& value) {
  return {static_cast<float>(value.x), static_cast<float>(value.y), static_cast<float>(value.z)};
}

Vector FromRgb(const OtRGB& rgb) { return Vector(rgb.r, rgb.g, rgb.b); }

}  // namespace

// Calls nest: the first one creates the universe and later ones only raise the count, so each call
// needs its own EndTransforms. The count goes up before the early return, otherwise nested users
// would not be counted.
void OstrelColorManager::BeginTransforms() {
  std::lock_guard lock(transformMutex_);
  ++transformUsers_;
  if (transformUniverse_) return;
  OtNode* node = nullptr;
  CreateCoreColorManager(transformUniverse_, node);
  colorManagerNode_ = node;
  // The two modes below are read from the document only when the universe is created. A nested
  // call returns earlier and does not refresh them.
  BaseDocument* doc = GetDocument();
  if (!doc) doc = GetActiveDocument();
  profileConversionMode_ = GetDocumentWorkingProfile(doc) == ColorProfile::GetDefaultLinearRGB() ? 0 : 2;
  hostOcioFlag_ = GetDocumentColorMode(doc) == DOCUMENT_COLOR_MANAGEMENT_OCIO ? 0 : 1;
}

// With two begins, the first end lowers the count from 2 to 1 and leaves the universe alone; the
// second reaches 0 and destroys it.
void OstrelColorManager::EndTransforms() {
  std::lock_guard lock(transformMutex_);
  if (transformUsers_ <= 0) {
    // Going below zero would let a later end destroy a universe that is still in use.
    LogError("Colour manager: EndTransforms without a matching BeginTransforms");
    return;
  }
  if (--transformUsers_ > 0) return;
  // The node pointer is cleared before the universe goes, so the member is not left pointing at a
  // destroyed node. The null universe below makes the next BeginTransforms create a new one.
  colorManagerNode_ = nullptr;
  if (transformUniverse_) OxUniverseDestroy(transformUniverse_);
  transformUniverse_ = nullptr;
}

// The empty name for kRoleNone makes the named conversions leave their input unchanged. A role
// without a case of its own gets the linear space.
std::string OstrelColorManager::GetSpaceForRole(Int32 role) {
  switch (role) {
    case kRoleNone: return std::string();
    case kRoleRendering: return GetRenderingSpace();
    case kRoleNarrow: return GetNarrowSpace();
    case kRoleDisplayView: return GetDisplayView();
    default: return GetLinearSpace();
  }
}

OtRGB OstrelColorManager::ConvertRGB(const OtRGB& color, Int32 role, bool direction) {
  if (role == kRoleNone) return color;
  return TransformRGB(color, GetSpaceForRole(role), direction);
}

// Only an empty name skips the core here. The linear space's name still goes through it, unlike in
// ConvertImageNamed and ConvertBitmapNamed.
OtRGB OstrelColorManager::TransformRGB(const OtRGB& color, const std::string& name, bool direction) {
  if (name.empty()) return color;
  // The core overwrites its buffer, so it works on a copy; the untouched input is needed
  // afterwards to decide whether a channel is snapped to 1.0.
  OtRGB pixel = color;
  OxColorManagerTransform(GetColorManagerNode(), OxCreateOtStringData_private(name.c_str()), CoreOutputFlag(direction),
                          false, OtBBox2{0, 0, 0, 0}, &pixel, RgbLayout(), nullptr, nullptr);
  return {Snapped(color.r, pixel.r), Snapped(color.g, pixel.g), Snapped(color.b, pixel.b)};
}

Vector OstrelColorManager::ConvertVector(const Vector& value, Int32 role, bool direction) {
  if (role == kRoleNone) return value;
  // ConvertRGB is virtual, so an override of it converts here too.
  return FromRgb(ConvertRGB(ToRgb(value), role, direction));
}

// This route does not pass through ConvertRGB, so an override of that method has no effect here.
// Even with an empty name the value makes the trip through float and comes back rounded to float
// precision.
Vector OstrelColorManager::ConvertVectorNamed(const Vector& value, const std::string& name, bool direction) {
  return FromRgb(TransformRGB(ToRgb(value), name, direction));
}

Vector OstrelColorManager::ConvertColor(const Vector& color, Int32 role, bool direction) {
  return ConvertVector(color, role, direction);
}

Vector OstrelColorManager::ConvertColorNamed(const Vector& color, const std::string& name, bool direction) {
  return ConvertVectorNamed(color, name, direction);
}

// Only the three colour channels are converted; w is carried over from the input.
ColorA OstrelColorManager::ConvertColorA(const ColorA& color, Int32 role, bool direction) {
  if (role == kRoleNone) return color;
  const Vector rgb = ConvertVector(Vector(color.x, color.y, color.z), role, direction);
  return ColorA(rgb.x, rgb.y, rgb.z, color.w);
}

ColorA OstrelColorManager::ConvertColorANamed(const ColorA& color, const std::string& name, bool direction) {
  const Vector rgb = ConvertVectorNamed(Vector(color.x, color.y, color.z), name, direction);
  return ColorA(rgb.x, rgb.y, rgb.z, color.w);
}

void OstrelColorManager::ConvertImage(OtRGB* pixels, Int count, Int32 role, bool direction) {
  if (role == kRoleNone) return;
  ConvertImageNamed(pixels, count, GetSpaceForRole(role), direction);
}

void OstrelColorManager::ConvertImageNamed(OtRGB* pixels, Int count, const std::string& name, bool direction) {
  // Pixels named as being in the linear space are taken to be in the working space already, so
  // they are left alone, as are empty arrays and empty names.
  if (!pixels || count <= 0 || name.empty() || name == GetLinearSpace()) return;
  // The array is treated as a single row, and the bounds are inclusive: 5 pixels give x from 0 to
  // 4.
  const OtBBox2 region{0, 0, static_cast<int>(count - 1), 0};
  // The pixels are converted in place and without the snapping of TransformRGB, so a channel of
  // 1.0 may come back slightly off.
  OxColorManagerTransform(GetColorManagerNode(), StdStringToOtString(name), CoreOutputFlag(direction), false, region,
                          pixels, RgbLayout(), nullptr, nullptr);
}

void OstrelColorManager::ConvertBitmap(MultipassBitmap* bitmap, Int32 role, bool direction) {
  if (role == kRoleNone) return;
  ConvertBitmapNamed(bitmap, GetSpaceForRole(role), direction);
}

void OstrelColorManager::ConvertBitmapNamed(MultipassBitmap* bitmap, const std::string& name, bool direction) {
  if (!bitmap || name.empty() || name == GetLinearSpace()) return;
  TransformBitmapLines(bitmap, name, direction);
}

void OstrelColorManager::ConvertBitmapChecked(MultipassBitmap* bitmap, Int32 role, bool direction) {
  ConvertBitmap(bitmap, role, direction);
}

void OstrelColorManager::ConvertBitmapNamedChecked(MultipassBitmap* bitmap, const std::string& name, bool direction) {
  ConvertBitmapNamed(bitmap, name, direction);
}

// Converts the bitmap in place, one row at a time, through a buffer of 32-bit floats, so the
// memory needed grows with the width and not with the height.
void OstrelColorManager::TransformBitmapLines(MultipassBitmap* bitmap, const std::string& name, bool direction) {
  if (!bitmap) return;
  const Int32 channels = bitmap->GetInfo(MultipassBitmap::INFO_CHANNELS);
  const Int32 width = bitmap->GetInfo(MultipassBitmap::INFO_WIDTH);
  const Int32 height = bitmap->GetInfo(MultipassBitmap::INFO_HEIGHT);
  // The core's layouts describe three or four floats per pixel; other buffers stay as they are.
  if ((channels != 3 && channels != 4) || width <= 0 || height <= 0) return;
  // The width is widened before the multiplication, so the product is not computed in 32 bits. The
  // buffer is reused for each row.
  Float32* line = NewMemClear<Float32>(static_cast<Int>(width) * channels);
  if (!line) {
    LogError("Colour manager: no memory for a line of %d pixels", width);
    return;
  }
  const OtPixelLayout& layout = channels == 3 ? RgbLayout() : RgbaLayout();
  // The name is turned into a core string once, before the loop, and serves all rows.
  const OtString space = OxCreateOtStringData_private(name.c_str());
  const OtBBox2 region{0, 0, width - 1, 0};
  for (Int32 y = 0; y < height; ++y) {
    // A row that cannot be read is skipped and keeps its old pixels; the remaining rows are still
    // converted.
    if (!bitmap->GetLine(0, y, width, line, 32, false)) continue;
    OxColorManagerTransform(GetColorManagerNode(), space, CoreOutputFlag(direction), false, region, line, layout,
                            nullptr, nullptr);
    bitmap->SetLine(0, y, width, line, 32, false);
  }
  DeleteMem(line);
}
