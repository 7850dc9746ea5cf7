// Registered ids of the plug-in's own host elements that code outside their owners looks
// for in documents (by type id).
#pragma once
#include "c4d.h"

enum : Int32 {
  ID_OSTREL_TAG = 1029989,             // "ostrel_tag": the renderer tag of host objects
  ID_OSTREL_DRIVER_OBJECT = 1030141,   // driver object; Int32 101 holds its driver entry id
  ID_OSTREL_AOV_OBJECT = 1030369,      // AOV object, a child of a driver object
  ID_OSTREL_LIGHT_OBJECT = 1030424,    // renderer light object
  ID_OSTREL_MESH_LIGHT_TAG = 1032418,  // mesh-light tag
  ID_OSTREL_OBJECT_MASK_TAG = 1034693,
  ID_OSTREL_SKY_OBJECT = 1034624,
  ID_OSTREL_CUSTOM_AOV_TAG = 1036856,
  ID_OSTREL_IMAGER_VIDEOPOST = 1055310,
  ID_OSTREL_IMAGER_SHADER = 1055723,
};
