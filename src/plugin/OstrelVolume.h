// The renderer volume object (1033693): its settings and the queries its translator makes
// of it: whether it is an implicit volume and which file it reads at a frame.
#pragma once
#include <string>

#include "c4d.h"

class PathResolver;

// Settings of the volume object (ids of names are their name hashes).
enum : Int32 {
  VOLUME_KIND = 2000,    // Int32: id of the node entry ("volume", "box", "sphere", …)
  VOLUME_SOURCE = 2020,  // Int32: with kind "volume", 0 file volume, 1 implicit volume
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
  VOLUME_FILENAME = 1869200172,  // "volume.filename"
  VOLUME_USE_SEQUENCE = 603609265,
  VOLUME_SEQUENCE_FIRST = 1034838909,
  VOLUME_SEQUENCE_LAST = 253057804,
  VOLUME_SEQUENCE_STEP = 587526543,
  VOLUME_SEQUENCE_OFFSET = 109595282,
  VOLUME_SEQUENCE_BEFORE = 978898538,
  VOLUME_SEQUENCE_AFTER = 1599772951,
  VOLUME_GRID_MODE = 891378805,  // 0: the file's grids, 1: VOLUME_GRIDS
  VOLUME_GRIDS = 914599004,      // names separated by blanks
  VOLUME_VELOCITY_GRIDS = 362083830,
  VOLUME_FILE_GRIDS = 1799785124,  // one name per line
  VOLUME_FILE_UNITS = 398402835,   // "volume.scale"
};

// Kind "volume" with source 1.
bool IsImplicitVolume(const BaseObject* object);
// The object's volume file for a frame (-1: the resolver's), with its frame sequence
// applied and resolved by the resolver (searching relative files when asked); empty
// without a file.
std::string ResolveVolumeFilename(const BaseObject* object, const PathResolver& resolver, Int32 frame, bool search);
