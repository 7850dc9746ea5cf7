// Description ids of the renderer's lights. The settings every light shows share one block of
// ids, whichever element carries them (the light object, the sky, the mesh-light tag, the
// object tag of a host light), so that the light translators read them from any of these; the
// light object's own settings follow.
#pragma once
#include "c4d_math.h"
#include "c4d_types.h"
#include "plugin/util/ids/RendererIds.h"

// The temperature of a new light (kelvin, LIGHT_TEMPERATURE) and its colour as new lights store
// it (LIGHT_TEMPERATURE_COLOR).
inline constexpr Int32 kDefaultLightTemperature = 6500;
inline constexpr Vector kDefaultLightTemperatureColor(0.778601, 0.915192, 1.0);

enum : Int32 {
  LIGHT_GROUP = 9011,                 // String
  LIGHT_USE_TEMPERATURE = 100100,     // Bool
  LIGHT_TEMPERATURE = 100101,         // Int32 kelvin
  LIGHT_TEMPERATURE_COLOR = 100102,   // colour
  LIGHT_FILTERS = 100103,             // linked-object list
  LIGHT_ADD_FILTER = 100105,          // button
  LIGHT_ATTRIBUTES = 100106,          // String
  LIGHT_TEMPERATURE_MULTIPLY = 100108,
  LIGHT_LINK_MODE = 100200,           // Int32: 0 include, 1 exclude
  LIGHT_LINKS = 100201,               // linked-object list
  LIGHT_COLOR_CORRECT = 1795372458,   // Bool, "color_correct.enable"
  LIGHT_SKYDOME_MIRROR = 1814071761,  // Bool, "skydome_light.flip": the sky and a skydome light
  // The visible surface of a mesh light (a host light keeps it in its object tag).
  LIGHT_MESH_EMIT = 1100,             // Bool: the mesh is rendered as a visible emissive surface
  LIGHT_MESH_OVERRIDE = 1180348946,   // Bool: the surface has its own intensity and exposure
  LIGHT_MESH_INTENSITY = 1499165332,  // Float
  LIGHT_MESH_EXPOSURE = 696631096,    // Float, stops
  // Int32, on a skydome light or a skydome sky: the level of the file it was read from when
  // that is LIGHT_LAST_UNROTATED_LEVEL or lower. The scene hook turns such an object's axes a
  // quarter about Y, as later versions orient the dome, and removes the entry.
  LIGHT_UNROTATED_LEVEL = 199999,
};
// The last file level whose skydomes are oriented the old way.
enum : Int32 { LIGHT_LAST_UNROTATED_LEVEL = 1000146 };

// Settings of the light object (1030424); the ids of its entries' renderer parameters come from
// LightParamId (objects/OstrelLight.h).
enum : Int32 {
  OSTREL_LIGHT_TYPE = 101,
  OSTREL_LIGHT_PREVIEW = 103,
  OSTREL_LIGHT_PREVIEW_BRIGHTNESS = 104,
  OSTREL_LIGHT_DISPLAY_LENGTH = 200,
  OSTREL_LIGHT_COLOR_CORRECT_GROUP = 2201,
  OSTREL_LIGHT_TARGET = 100107,
  OSTREL_LIGHT_PHOTOMETRIC_ORIENTATION = 1820443779,
};
