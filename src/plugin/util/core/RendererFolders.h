// Renderer-side helpers: the renderer's folders below the plug-in folder, online help
// addresses, the text form of shape overrides, image resizing through the renderer's
// image tool, and the status callback of a blocking render.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "c4d.h"
#include "ox/ox.h"

// ---- Folders (nothing here tests whether they exist) ----------------------------------

// <plug-in folder>/ostrel/bin
Filename GetRendererBinFolder();
// <plug-in folder>/ostrel/ocio/configs/ostrel/config.ocio
Filename GetBuiltinOcioConfigFile();
// <plug-in folder>/ostrel/presets
Filename GetRendererPresetsFolder();

// ---- Help pages -----------------------------------------------------------------------

// The plug-in book's page for a topic with every '.' removed ("4.7.7.1" gives the page
// of "4771"); a null String for a null or empty topic.
String HelpPageUrl(const char* topic);
String UserGuideHelpUrl();
String TutorialsHelpUrl();
String OperatorsHelpUrl();
String TextureSettingsHelpUrl();
String MaterialHelpUrl();
// Pages of the renderer's own user guide.
String TexturesHelpUrl();
String TxConversionHelpUrl();
String ExpressionAovHelpUrl();

// ---- Shape overrides ------------------------------------------------------------------

enum ShapeOverrideFlags : uint32_t {
  SHAPE_OVERRIDE_VISIBILITY = 1u << 0,
  SHAPE_OVERRIDE_SELF_SHADOWS = 1u << 1,
  SHAPE_OVERRIDE_OPAQUE = 1u << 2,
  SHAPE_OVERRIDE_MATTE = 1u << 3,
  SHAPE_OVERRIDE_TRACE_SETS = 1u << 4,
  SHAPE_OVERRIDE_DISPLAY_COLOR = 1u << 5,
};

struct ShapeOverrides {
  uint32_t flags = 0;  // ShapeOverrideFlags; 0 = no overrides
  uint8_t visibility = 0;
  uint8_t selfShadows = 0;
  uint8_t opaque = 0;
  uint8_t matte = 0;
  std::vector<std::string> traceSets;
  double displayColor[3] = {0.0, 0.0, 0.0};
};

// Scene-file parameter lines for the set overrides, one per line, each ended by "\n";
// an empty String when no flag is set.
String FormatShapeOverrides(const ShapeOverrides& overrides);

// ---- Image resize ---------------------------------------------------------------------

// Resizes an image file with the renderer's image tool and loads the result into a new
// bitmap owned by the caller; null on failure (reported on the console).
BaseBitmap* ResizeImageFile(const Filename& file, int32_t width, int32_t height);
// The same into a bitmap of the caller (a multipass bitmap keeps the file's layers); false
// on failure (reported on the console).
bool ResizeImageFileInto(const Filename& file, int32_t width, int32_t height, BaseBitmap* target);
// ---- Blocking renders -----------------------------------------------------------------

// The status a blocking render continues with after an update: paused on an interrupt,
// finished and failed as reported, rendering otherwise.
int RenderUpdateStatusCallback(void* privateData, int updateType, const OxRenderUpdateInfo* info);
