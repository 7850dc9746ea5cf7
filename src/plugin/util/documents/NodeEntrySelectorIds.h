// The Int32 under which some of the plug-in's elements keep the id of the renderer node entry
// they stand for, which the file-asset scan reads beside their own folders: the procedural
// object (procedural/OstrelProcedural.h), the volume object (objects/OstrelVolume.h) and the
// imager (registry/C4DOxImagers.h). The light object's is OSTREL_LIGHT_TYPE (LightSettingIds.h).
#pragma once
#include "c4d_types.h"

enum : Int32 {
  PROCEDURAL_TYPE = 199,
  VOLUME_KIND = 2000,  // ("volume", "box", "sphere", …)
  IMAGER_TYPE = 101,   // the imager entry
};
