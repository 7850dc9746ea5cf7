#pragma once
// Colour management: the colour spaces of a colour-manager node's configuration and the
// conversion of pixels between a colour space (or a display view) and the working space.
//
// A colour-manager node reads its "config" file. An empty "config" means the file named by
// the environment variable OCIO, unless "ignore_environment_variable" is set; without such
// a file, for nodes without "config" and for a null node, the core's shipped configuration
// (ocio/configs/ostrel/config.ocio beside the core's bin folder) applies.
//
// Every call is thread-safe. Configurations and conversions are cached per file; a file that
// cannot be read is read again on the next call (its error is logged once until it reads).
#pragma GCC visibility push(default)
#include <cstdint>

#include "ox/types.h"

// Name of the pseudo-family whose members are the display views, each named
// "<view> (<display>)".
inline constexpr const char* OX_COLOR_FAMILY_VIEWS = "View (Display)";

// How pixels lie in a buffer (24 bytes).
struct OtPixelLayout {
  uint8_t component_type = OX_TYPE_FLOAT;  // only float components are converted
  uint8_t pixel_type = OX_TYPE_RGB;        // OX_TYPE_RGB or OX_TYPE_RGBA
  uint8_t reserved[6] = {};
  uint64_t pixel_stride = 12;  // bytes from one pixel to the next
  uint64_t line_stride = 0;    // bytes from one line to the next; 0: pixel_stride × width
};
static_assert(sizeof(OtPixelLayout) == 24);

// Families of the configuration's colour spaces, in the order the configuration names them.
unsigned OxColorManagerGetNumFamilies(const OtNode* color_manager);
// The family's name; the null string for an index out of range.
OtString OxColorManagerGetFamilyNameByIndex(const OtNode* color_manager, unsigned index);
// Colour spaces of a family; a null or empty family lists every colour space, the family
// OX_COLOR_FAMILY_VIEWS every display view.
unsigned OxColorManagerGetNumColorSpaces(const OtNode* color_manager, OtString family);
OtString OxColorManagerGetColorSpaceNameByIndex(const OtNode* color_manager, unsigned index, OtString family);
// The narrow (sRGB-like) and the linear working space: the node's "color_space_narrow" and
// "color_space_linear" when set, else the configuration's colour_picking and scene_linear
// roles. Both stay null when the configuration cannot be read.
void OxColorManagerGetDefaults(const OtNode* color_manager, OtString& narrow, OtString& linear);
// Converts in place the pixels of `region` (inclusive bounds), which start at `pixels`. With output
// false the pixels are in `color_space` (a colour space or a display view) and go into the
// working space; with output true they go from the working space into it. Alpha is kept.
// `dither` has no effect on float pixels; the two reserved arguments must be null.
// An unknown space, an unreadable configuration or an unsupported layout logs an error and
// leaves the pixels unchanged: false.
bool OxColorManagerTransform(const OtNode* color_manager, OtString color_space, bool output, bool dither,
                             const OtBBox2& region, void* pixels, const OtPixelLayout& layout,
                             const void* reserved_a, void* reserved_b);
#pragma GCC visibility pop
