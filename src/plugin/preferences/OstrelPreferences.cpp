/*
 * Keeps the plug-in's settings in a sub-container of the host's world preferences and answers
 * questions about them. The getters go through GetOstrelPreferences, and a fallback takes over
 * when the container or the entry is missing, so they work before anything has been stored.
 * PreferenceDefault holds the same defaults by id, while the switch and string getters pass their
 * own, so a changed default has to be changed in both places. Shader category colours sit one
 * container deeper, under hashed category paths that the writer and the reader must form alike.
 */
#include "plugin/preferences/OstrelPreferences.h"

#include <cstdlib>
#include <cstring>

#include "plugin/util/ids/HashName.h"
#include "plugin/util/files/PluginFolders.h"

// The pointer leads into the world container, which keeps ownership: callers may write through it
// but must not free it.
BaseContainer* GetOstrelPreferences() {
  BaseContainer* world = GetWorldContainerInstance();
  if (!world) return nullptr;
  if (BaseContainer* preferences = world->GetContainerInstance(ID_OSTREL_PREFERENCES)) return preferences;
  world->SetContainer(ID_OSTREL_PREFERENCES, BaseContainer());
  // Fetched again because SetContainer stores a copy; the temporary passed to it is not the
  // container that later reads and writes must reach.
  return world->GetContainerInstance(ID_OSTREL_PREFERENCES);
}

GeData PreferenceDefault(Int32 id) {
  switch (id) {
    case POSTREL_MAIN_MENU:
    case POSTREL_APPLY_DISPLAY_VIEW:
    case POSTREL_MATERIAL_PREVIEW:
    case POSTREL_SHADER_NODE_PREVIEW:
    case POSTREL_VIEWPORT_SHADER_PREVIEW:
    case POSTREL_LIGHT_DISPLAY:
    case POSTREL_DEFAULT_DENOISER: return GeData(Int32(1));
    case POSTREL_COLOR_MANAGER_OVERRIDE:
    case POSTREL_LEGACY_MATERIALS:
    case POSTREL_PREFERENCE_SWITCH_1800: return GeData(Int32(0));
    case POSTREL_TX_MODE: return GeData(Int32(POSTREL_TX_MODE_AUTO));
    case POSTREL_COLOR_MANAGER: return GeData(Int32(EntryIds::kColorManagerDefault));
    case POSTREL_DISPLAY_VIEW: return GeData(String(kDefaultDisplayView));
    case POSTREL_ALTERNATE_VIEW: return GeData(String(kDefaultAlternateView));
    case POSTREL_MATERIAL_PREVIEW_SCENE:
    case POSTREL_NODE_MATERIAL_PREVIEW_SCENE: return GeData(String(kDefaultMaterialPreviewScene));
    case POSTREL_OCIO_COLOR_SPACE_NARROW:
    case POSTREL_OCIO_COLOR_SPACE_LINEAR:
    case POSTREL_OCIO_COLOR_SPACE_RENDERING:
    case POSTREL_PREFERENCE_STRING_1700: return GeData(String());
    // Only the text "$OCIO" is stored; nothing here expands the variable.
    case POSTREL_OCIO_CONFIG: return GeData(Filename("$OCIO"));
    case POSTREL_TONEMAP_LUT_FOLDER:
    case POSTREL_TONEMAP_LUT_FILE: return GeData(Filename());
    case POSTREL_IMAGER_PRESET_FOLDER: return GeData(GetUserPresetsFolder() + Filename("imager"));
    default: return GeData();
  }
}

namespace {

bool ReadSwitch(Int32 id, bool fallback) {
  const BaseContainer* preferences = GetOstrelPreferences();
  // The fallback serves both a missing container and a missing id. With fallback true, an absent
  // id reads as 1 and gives true, while a stored 0 still gives false.
  return preferences ? preferences->GetInt32(id, fallback ? 1 : 0) != 0 : fallback;
}

String ReadString(Int32 id, const String& fallback) {
  const BaseContainer* preferences = GetOstrelPreferences();
  return preferences ? preferences->GetString(id, fallback) : fallback;
}

}  // namespace

bool IsMaterialPreviewEnabled() { return ReadSwitch(POSTREL_MATERIAL_PREVIEW, true); }
bool GetPreferenceSwitch1402() { return ReadSwitch(POSTREL_SHADER_NODE_PREVIEW, true); }
bool IsViewportShaderPreviewEnabled() { return ReadSwitch(POSTREL_VIEWPORT_SHADER_PREVIEW, true); }
bool IsLightViewportPreviewEnabled() { return ReadSwitch(POSTREL_LIGHT_DISPLAY, true); }
bool GetPreferenceSwitch1800() { return ReadSwitch(POSTREL_PREFERENCE_SWITCH_1800, false); }
String GetPreferenceString1700() { return ReadString(POSTREL_PREFERENCE_STRING_1700, String()); }
String GetMaterialPreviewScene() { return ReadString(POSTREL_MATERIAL_PREVIEW_SCENE, kDefaultMaterialPreviewScene); }
String GetNodeMaterialPreviewScene() {
  return ReadString(POSTREL_NODE_MATERIAL_PREVIEW_SCENE, kDefaultMaterialPreviewScene);
}

Filename GetImagerPresetFolder(bool resetWhenEmpty) {
  BaseContainer* preferences = GetOstrelPreferences();
  Filename folder = preferences ? preferences->GetFilename(POSTREL_IMAGER_PRESET_FOLDER) : Filename();
  // Without resetWhenEmpty the caller can get an empty folder back. With it, the default is
  // returned even when there is no container to store it in.
  if (resetWhenEmpty && folder.IsEmpty()) {
    folder = PreferenceDefault(POSTREL_IMAGER_PRESET_FOLDER).GetFilename();
    if (preferences) preferences->SetFilename(POSTREL_IMAGER_PRESET_FOLDER, folder);
  }
  return folder;
}

bool IsDefaultDenoiserEnabled() {
  const char* value = std::getenv("OSTREL_DEFAULT_DENOISER");
  // A variable that is set but empty counts as unset and leaves the decision to the preference.
  // The comparison is exact and case-sensitive, so "off" disables while "OFF" enables.
  if (value && *value)
    return std::strcmp(value, "0") != 0 && std::strcmp(value, "false") != 0 && std::strcmp(value, "off") != 0;
  return ReadSwitch(POSTREL_DEFAULT_DENOISER, true);
}

namespace {

// Channels run from 0 to 255; ColorOf scales them to the host's 0 to 1 range.
struct CategoryColor {
  const char* category;
  int red, green, blue;
};

// Shared by the table below and DefaultShaderNodeColor, so the stored "undefined" colour after a
// reset and the fallback colour agree.
constexpr CategoryColor kUndefinedCategoryColor = {"ostrel shaders/undefined", 97, 98, 100};

// Each full path is a key of its own: "ostrel shaders/math/matrix" inherits nothing from "ostrel
// shaders/math", and a path not listed here gets no colour from a reset.
constexpr CategoryColor kCategoryColors[] = {
    {"ostrel shaders/AOV", 242, 229, 189},
    {"ostrel shaders/color", 251, 125, 129},
    {"ostrel shaders/conversion", 253, 204, 113},
    {"ostrel shaders/displacement", 253, 176, 123},
    {"ostrel shaders/deprecated", 31, 31, 31},
    {"ostrel shaders/light filter", 253, 255, 140},
    {"ostrel shaders/math", 169, 221, 246},
    {"ostrel shaders/math/matrix", 128, 209, 249},
    {"ostrel shaders/shading state", 150, 202, 113},
    {"ostrel shaders/surface", 90, 225, 162},
    {"ostrel shaders/texture", 94, 166, 169},
    {"ostrel shaders/texture/environment", 189, 180, 247},
    kUndefinedCategoryColor,
    {"ostrel shaders/user data", 187, 151, 210},
    {"ostrel shaders/utility", 206, 185, 205},
    {"ostrel shaders/volume", 78, 125, 150},
    {"ostrel shaders/volume/atmosphere", 77, 158, 202},
    {kHostShaderCategory, 94, 166, 169},
};

// The divisor is a double because integer division would turn every channel below 255 into 0. Red
// 97 becomes 97 / 255.0, about 0.38.
Vector ColorOf(const CategoryColor& entry) { return Vector(entry.red / 255.0, entry.green / 255.0, entry.blue / 255.0); }

}  // namespace

Vector DefaultShaderNodeColor() { return ColorOf(kUndefinedCategoryColor); }

Vector GetShaderCategoryColor(const BaseContainer* preferences, const std::string& category) {
  const BaseContainer* colors = preferences ? preferences->GetContainerInstance(POSTREL_SHADER_CATEGORY_COLORS) : nullptr;
  // The hash and the cast to Int32 must match those in ResetShaderCategoryColors, or stored
  // colours are no longer found and the default is returned.
  return colors ? colors->GetVector(static_cast<Int32>(HashName(category.c_str())), DefaultShaderNodeColor())
                : DefaultShaderNodeColor();
}

// Overwrites the table's categories only; the container is not cleared, so entries under other
// keys survive.
void ResetShaderCategoryColors() {
  BaseContainer* preferences = GetOstrelPreferences();
  if (!preferences) return;
  if (!preferences->GetContainerInstance(POSTREL_SHADER_CATEGORY_COLORS))
    preferences->SetContainer(POSTREL_SHADER_CATEGORY_COLORS, BaseContainer());
  BaseContainer* colors = preferences->GetContainerInstance(POSTREL_SHADER_CATEGORY_COLORS);
  if (!colors) return;
  for (const CategoryColor& entry : kCategoryColors)
    colors->SetVector(static_cast<Int32>(HashName(entry.category)), ColorOf(entry));
}
