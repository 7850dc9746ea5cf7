// Settings of the renderer volume object (objects/OstrelVolume.h), for its class and for code
// that builds such an object without it (the material preview's volume scene). Ids of names are
// their name hashes; its entry is VOLUME_KIND of NodeEntrySelectorIds.h.
#pragma once
#include "c4d_types.h"
#include "plugin/util/ids/RendererIds.h"

// The values of VOLUME_SOURCE: a file volume, an implicit volume.
enum : Int32 { VOLUME_SOURCE_FILE = 0, VOLUME_SOURCE_IMPLICIT = 1 };
// The values of VOLUME_GRID_MODE: the file's grids, the grids VOLUME_GRIDS lists.
enum : Int32 { VOLUME_GRID_MODE_FILE = 0, VOLUME_GRID_MODE_LISTED = 1 };

enum : Int32 {
  VOLUME_SOURCE = 2020,  // Int32: with kind "volume", VOLUME_SOURCE_FILE or VOLUME_SOURCE_IMPLICIT
  VOLUME_SHAPE_STEP_SIZE = 3000,
  VOLUME_VISIBLE_CAMERA = 3002,
  VOLUME_VISIBLE_SHADOW = 3003,
  VOLUME_VISIBLE_DIFFUSE_REFLECT = 3004,
  VOLUME_VISIBLE_DIFFUSE_TRANSMIT = 3005,
  VOLUME_VISIBLE_SPECULAR_REFLECT = 3006,
  VOLUME_VISIBLE_SPECULAR_TRANSMIT = 3007,
  VOLUME_RECEIVE_SHADOWS = 3008,
  VOLUME_SELF_SHADOWS = 3009,
  VOLUME_OPAQUE = 3010,
  VOLUME_MATTE = 3011,
  VOLUME_TRACE_SETS = 3012,  // the plug-in's array data of Strings
  VOLUME_PADDING = 3013,
  VOLUME_FILENAME = ParamIds::kVolumeFilename,
  VOLUME_USE_SEQUENCE = 603609265,
  VOLUME_SEQUENCE_FIRST = 1034838909,
  VOLUME_SEQUENCE_LAST = 253057804,
  VOLUME_SEQUENCE_STEP = 587526543,
  VOLUME_SEQUENCE_OFFSET = 109595282,
  VOLUME_SEQUENCE_BEFORE = 978898538,
  VOLUME_SEQUENCE_AFTER = 1599772951,
  VOLUME_GRID_MODE = 891378805,  // VOLUME_GRID_MODE_FILE or VOLUME_GRID_MODE_LISTED
  VOLUME_GRIDS = 914599004,      // names separated by blanks
  VOLUME_VELOCITY_GRIDS = 362083830,
  VOLUME_FILE_GRIDS = 1799785124,  // one name per line
  VOLUME_FILE_UNITS = ParamIds::kVolumeScale,
  VOLUME_FILE_GROUP = 1902,
  VOLUME_ENTRY_GROUP = 9999,
  VOLUME_LEGACY_FILENAME = 2012,  // a default only; nothing reads it
};

// The ray-march step of a new volume object (VOLUME_SHAPE_STEP_SIZE).
inline constexpr double kVolumeDefaultStepSize = 10.0;
