// Description ids of the mesh-volume tag (1039470, tag/OstrelMeshVolumeTag.h), which the
// polygon mesh translator reads.
#pragma once
#include "c4d_types.h"

enum : Int32 {
  MESH_VOLUME_STEP_SIZE = 1100,  // Float, scene units
  MESH_VOLUME_PADDING = 1101,    // Float, scene units
};
