// Description ids of the renderer object tag (1029989, tag/OstrelTag.h), which the
// translators read from an object's tag; the light settings it shows on a light are
// LightSettingIds.h's.
#pragma once
#include "c4d_types.h"
#include "plugin/util/documents/LightSettingIds.h"

enum : Int32 {
  OSTREL_TAG_INITIALIZED = 999999,   // Bool: the defaults were written
  // Int32: |hash| of the entry name of the last cache build, -1 none. A translator takes a
  // tag whose value is 0 or its own entry's hash as the object's tag.
  OSTREL_TAG_ENTRY = 1000000,
  OSTREL_TAG_CHANGE_COUNT = 1000001, // Int32: bumped on every data change of the tag
  OSTREL_TAG_ATTRIBUTES = 102001,    // String: attributes of the node, "name value" lines
  OSTREL_TAG_USE_ENTRY = 102002,     // Bool: choose the entry explicitly
  OSTREL_TAG_CHOSEN_ENTRY = 102003,  // Int32: the explicitly chosen tag entry
  OSTREL_TAG_USE_USER_ID = 102004,
  OSTREL_TAG_USER_ID = 102005,       // Int32
  OSTREL_TAG_USE_TOON_ID = 102007,
  OSTREL_TAG_TOON_ID = 102008,       // String
  // A polygon mesh's own settings.
  OSTREL_TAG_SSS_SET_NAME = 1102,      // String: the mesh's "sss_setname" when not empty
  OSTREL_TAG_TWO_SIDED = 1103,         // Bool, on in every new tag: off exports "sidedness" 0
  OSTREL_TAG_MOTION_BLUR = 1104,       // Bool: the mesh gets motion keys
  // The reference pose (ReferenceGeometry).
  OSTREL_TAG_REFERENCE_OBJECT = 1105,  // link: recorded once after reading data older than recording
  OSTREL_TAG_EXPORT_PREF = 1106,       // Bool: export "Pref"; switching on records the pose when none is stored
  OSTREL_TAG_EXPORT_NREF = 1107,       // Bool: export "Nref"; records as OSTREL_TAG_EXPORT_PREF does
  OSTREL_TAG_RECORD = 1108,            // button
  OSTREL_TAG_CLEAR_RECORD = 1109,      // button
  OSTREL_TAG_RECORD_SUMMARY = 1110,    // String
  OSTREL_TAG_PREF_SPACE = 1111,        // Int32: space of "Pref", OSTREL_TAG_PREF_SPACE_*
  OSTREL_TAG_APERTURE = 1100,          // Bool (read as Int32): a camera's aperture settings; a
                                       // light's emissive surface, LIGHT_MESH_EMIT
  OSTREL_TAG_CAMERA_GROUP = 101000,
  OSTREL_TAG_CAMERA_ENTRY = 101001,    // Int32: camera entry
  OSTREL_TAG_USE_CAMERA_ENTRY = 101002,
  OSTREL_TAG_SHUTTER = 1190,           // Bool: shutter start and end
  OSTREL_TAG_FROM_FNUMBER = 1191,      // Int32: 0 the size given, 1 from the f-number, 2 the camera's own
  OSTREL_TAG_FNUMBER = 1192,           // Float
  OSTREL_TAG_FNUMBER_PRESET = 1193,    // Int32: 1..28 presets, 0 custom
  OSTREL_TAG_LINE_RADIUS_SHADER = 1398846273,  // link: a shader of the curves' radius
  OSTREL_TAG_LINE_MOTION_BLUR = 1594783461,
  OSTREL_TAG_BACKGROUND_SWITCH = 1273407435,
};
enum : Int32 { OSTREL_TAG_PREF_SPACE_OBJECT = 0, OSTREL_TAG_PREF_SPACE_WORLD = 1 };
