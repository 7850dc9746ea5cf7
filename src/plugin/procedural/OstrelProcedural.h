// The procedural object (1032509): a scene file the renderer loads at render time, or
// another procedural node entry of the renderer, with visibility, shading, light-group and
// operator settings. Its parameter ids and the resolution of its file path.
#pragma once
#include <string>

#include "c4d.h"

class BaseObject;
class PathResolver;

enum : Int32 {
  PROCEDURAL_TYPE = 199,
  PROCEDURAL_FILENAME = 200,
  PROCEDURAL_SEQUENCE_OFFSET = 203,
  PROCEDURAL_VISIBILITY_SHADOW = 206,
  PROCEDURAL_VISIBILITY_CAMERA = 208,
  PROCEDURAL_VISIBILITY_DIFFUSE_REFLECTION = 210,
  PROCEDURAL_VISIBILITY_DIFFUSE_TRANSMISSION = 212,
  PROCEDURAL_VISIBILITY_SPECULAR_REFLECTION = 214,
  PROCEDURAL_VISIBILITY_SPECULAR_TRANSMISSION = 216,
  PROCEDURAL_SIDEDNESS = 218,
  PROCEDURAL_SELF_SHADOWS = 220,
  PROCEDURAL_RECEIVE_SHADOWS = 221,
  PROCEDURAL_OPAQUE = 222,
  PROCEDURAL_MATTE = 230,
  PROCEDURAL_ATTRIBUTES = 232,
  PROCEDURAL_SEQUENCE_START = 236,
  PROCEDURAL_SEQUENCE_END = 237,
  PROCEDURAL_SEQUENCE_STEP = 238,
  PROCEDURAL_SEQUENCE_AFTER = 239,
  PROCEDURAL_SCENE_UNITS = 240,
  PROCEDURAL_VISIBILITY_VOLUME = 241,
  PROCEDURAL_OPERATOR = 242,
  PROCEDURAL_OPERATOR_MODE = 243,
  PROCEDURAL_USE_SEQUENCE = 247,
  PROCEDURAL_LIGHT_GROUP_MODE = 248,
  PROCEDURAL_SEQUENCE_BEFORE = 251,
  PROCEDURAL_TEAM_RENDER_FILES = 300,    // 300 to 309
  PROCEDURAL_TEAM_RENDER_FOLDERS = 310,  // 310 to 314
  PROCEDURAL_OVERRIDE_COUNT = 500,
  // Override k (from 0) occupies ids 10001 + 100k to 10099 + 100k.
  PROCEDURAL_OVERRIDE_FIRST = 10001,
  PROCEDURAL_OVERRIDE_STRIDE = 100,
};

// Type values of PROCEDURAL_TYPE other than entry hashes.
inline constexpr Int32 kProceduralTypeFile = 1;

// The object's file (200) resolved for a frame (-1: the resolver's), through its frame
// sequence (236, 237, 238, 203, 251, 239) when 247 is on; search relative paths when asked.
// Empty when no file is set.
std::string ResolveProceduralPath(BaseObject* object, const PathResolver& resolver, Int32 frame, bool search);
