// The plug-in's preference container in the host's world preferences, its defaults and
// the getters through which the rest of the plug-in reads it.
#pragma once
#include <string>

#include "c4d.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/text/PreviewSceneNames.h"

// Id of the preference container in the world preferences (and of its page).
inline constexpr Int32 ID_OSTREL_PREFERENCES = 1036062;

// Preference ids. Switches are stored as Int32 0 or 1.
enum OstrelPreferenceId : Int32 {
  POSTREL_PLUGIN_VERSION = 1001,
  POSTREL_RELEASE_VERSION = 1100,  // String: the latest release the user was told of
  POSTREL_MAIN_MENU = 1103,
  POSTREL_TX_MODE = 1200,
  POSTREL_TX_HELP = 1202,
  POSTREL_COLOR_MANAGER = 1300,
  POSTREL_COLOR_MANAGER_OVERRIDE = 1302,
  POSTREL_DISPLAY_VIEW = 1310,
  POSTREL_APPLY_DISPLAY_VIEW = 1311,
  POSTREL_ALTERNATE_VIEW = 1312,
  POSTREL_OCIO_CONFIG = ParamIds::kColorManagerOcioConfig,
  POSTREL_OCIO_COLOR_SPACE_NARROW = ParamIds::kColorManagerOcioColorSpaceNarrow,
  POSTREL_OCIO_COLOR_SPACE_LINEAR = ParamIds::kColorManagerOcioColorSpaceLinear,
  // The rendering space, kept beside the core's OCIO settings under a name of the same kind
  // (the core declares no such parameter); the render settings keep it under the same id.
  POSTREL_OCIO_COLOR_SPACE_RENDERING = NameId(EntryNames::kColorManagerOcio, "color_space_linear_srgb"),
  POSTREL_LEGACY_MATERIALS = 1400,
  POSTREL_MATERIAL_PREVIEW = 1401,
  POSTREL_SHADER_NODE_PREVIEW = 1402,
  POSTREL_VIEWPORT_SHADER_PREVIEW = 1403,
  POSTREL_MATERIAL_PREVIEW_SCENE = 1404,
  POSTREL_MATERIAL_PREVIEW_SCENE_PICK = 1405,
  POSTREL_NODE_MATERIAL_PREVIEW_SCENE = 1406,
  POSTREL_NODE_MATERIAL_PREVIEW_SCENE_PICK = 1407,
  POSTREL_LIGHT_DISPLAY = 1500,
  POSTREL_TONEMAP_LUT_FOLDER = 1600,
  POSTREL_TONEMAP_LUT_FILE = 1601,
  POSTREL_IMAGER_PRESET_FOLDER = 1602,
  POSTREL_DEFAULT_DENOISER = 1603,
  POSTREL_DEFAULT_DENOISER_NOTE = 1604,
  POSTREL_PREFERENCE_STRING_1700 = 1700,
  POSTREL_PREFERENCE_SWITCH_1800 = 1800,
  POSTREL_SHADER_CATEGORY_COLORS = 3000,
  POSTREL_LATEST_PLUGIN_VERSION = 9999,
};

// The node list's shader categories: POSTREL_SHADER_CATEGORY_COLORS keeps a node colour under the
// name hash of each category's path ("C4D shaders", "ostrel shaders/math").
inline constexpr char kOstrelShaderCategory[] = "ostrel shaders";
inline constexpr char kHostShaderCategory[] = "C4D shaders";

// Texture conversion modes of POSTREL_TX_MODE.
enum OstrelTxMode : Int32 { POSTREL_TX_MODE_NONE = 0, POSTREL_TX_MODE_MANUAL = 1, POSTREL_TX_MODE_AUTO = 2 };

inline constexpr const char* kDefaultDisplayView = "ACES 1.0 SDR-video (sRGB)";
inline constexpr const char* kDefaultAlternateView = "Un-tone-mapped (sRGB)";

// The preference container, created empty on first use; null when the host has no
// world preferences.
BaseContainer* GetOstrelPreferences();
// The default of a preference id; an empty value for ids without one.
GeData PreferenceDefault(Int32 id);

bool IsMaterialPreviewEnabled();
bool GetPreferenceSwitch1402();
bool IsViewportShaderPreviewEnabled();
// Whether renderer lights light the host's viewport through a hidden host light.
bool IsLightViewportPreviewEnabled();
bool GetPreferenceSwitch1800();
String GetPreferenceString1700();
String GetMaterialPreviewScene();
String GetNodeMaterialPreviewScene();
// With resetWhenEmpty an empty folder becomes the default (and is stored as such).
Filename GetImagerPresetFolder(bool resetWhenEmpty);
// OSTREL_DEFAULT_DENOISER in the environment decides when set and not empty ("0",
// "false" and "off" switch it off); the preference otherwise.
bool IsDefaultDenoiserEnabled();

// Writes the default node colour of every shader category, keyed by the name hash of the
// category text, into POSTREL_SHADER_CATEGORY_COLORS.
void ResetShaderCategoryColors();
// The node colour of a shader without a category colour (that of "ostrel shaders/undefined").
Vector DefaultShaderNodeColor();
// The category's colour in POSTREL_SHADER_CATEGORY_COLORS of the preference container given
// (may be null); DefaultShaderNodeColor when there is none.
Vector GetShaderCategoryColor(const BaseContainer* preferences, const std::string& category);
