// Description ids of the tags that write an AOV, which the translators of the tags and of their
// objects read: the custom-AOV tag (1036856, tag/OstrelCustomAOVTag.h) and the object-mask tag
// (1034693, tag/OstrelObjectMaskTag.h), whose mask channels are written into the AOV.
#pragma once
#include "c4d_types.h"

// The custom-AOV tag.
enum : Int32 {
  CUSTOM_AOV_NAME = 2100,           // String
  CUSTOM_AOV_TYPE = 2101,           // Int32: CUSTOM_AOV_TYPE_*
  CUSTOM_AOV_MATERIAL = 2102,       // link to a material
  CUSTOM_AOV_BLEND_OPACITY = 2103,  // Bool, enabled unless the type is CUSTOM_AOV_TYPE_INTEGER
};
enum : Int32 {
  CUSTOM_AOV_TYPE_INTEGER = 1,
  CUSTOM_AOV_TYPE_RGB = 2,
  CUSTOM_AOV_TYPE_COLOR = 3,
  CUSTOM_AOV_TYPE_FLOAT = 4,
  CUSTOM_AOV_TYPE_VECTOR = 5,
  CUSTOM_AOV_TYPE_RGBA = 6,
};

// The object-mask tag.
enum : Int32 {
  OBJECT_MASK_MODE = 2107,       // Int32: how the AOV is named, OBJECT_MASK_NAMED_*
  OBJECT_MASK_AOV_NAME = 2100,   // String, shown in mode 0
  OBJECT_MASK_TYPE = 2102,       // Int32: OBJECT_MASK_TYPE_FLOAT, _RGB or _RGBA
  OBJECT_MASK_TYPE_ITEM = 2001,  // description item shown for the RGB and RGBA types
  OBJECT_MASK_RED = 2103,        // Bool, default true
  OBJECT_MASK_GREEN = 2104,
  OBJECT_MASK_BLUE = 2105,
  OBJECT_MASK_ALPHA = 2106,      // shown for the RGBA type
  OBJECT_MASK_BLEND_OPACITY = 2101,
};
enum : Int32 { OBJECT_MASK_TYPE_FLOAT = 0, OBJECT_MASK_TYPE_RGB = 1, OBJECT_MASK_TYPE_RGBA = 2 };
enum : Int32 {
  OBJECT_MASK_NAMED_BY_TAG = 0,     // the name in OBJECT_MASK_AOV_NAME
  OBJECT_MASK_NAMED_BY_OBJECT = 1,  // the name of the object (of the one a render copy was made from)
};
