// Parameter ids of the scatter object ("ostrel_scatter").
#pragma once
#include "c4d_types.h"

// Numbers the settings of the scatter object and the choices its cycles offer. The ids are keys
// into the object's BaseContainer: ScatterSurfaceState.cpp, for example, reads the surface link,
// mode and selection name through them. Container values are saved with the scene under these
// numbers, so an id that changes its number no longer finds what was stored. The effector table
// has its own sub-container with separate entry ids.
enum : Int32 {
  SCATTER_GROUP_EDGES = 102,
  SCATTER_GROUP_SURFACE = 103,
  SCATTER_SURFACE = 200,
  SCATTER_MODE = 201,
  SCATTER_EDGE_COUNT = 203,
  SCATTER_EDGE_CENTRED = 204,
  SCATTER_SEED = 205,
  SCATTER_DENSITY = 206,
  SCATTER_MAX_POINTS = 207,
  SCATTER_DENSITY_SHADER = 208,
  SCATTER_UP_MODE = 210,
  SCATTER_UP_AXIS = 211,
  SCATTER_UP_TARGET = 212,
  SCATTER_UP_INVERT = 213,
  SCATTER_FACE_MODE = 214,
  SCATTER_FACE_AXIS = 215,
  SCATTER_FACE_TARGET = 216,
  SCATTER_FACE_INVERT = 217,
  SCATTER_VARIATION_SEED = 218,
  SCATTER_OFFSET = 219,
  SCATTER_OFFSET_SHADER = 220,
  SCATTER_OFFSET_RANDOM = 221,
  SCATTER_SCALE = 222,
  SCATTER_SCALE_UNIFORM = 223,
  SCATTER_SCALE_SHADER = 224,
  SCATTER_SCALE_RANDOM = 225,
  SCATTER_ROTATION = 226,
  SCATTER_ROTATION_SHADER = 227,
  SCATTER_ROTATION_RANDOM = 228,
  SCATTER_SELECTION = 229,
  SCATTER_DISPLAY_FRACTION = 230,
  SCATTER_DISPLAY_MODE = 231,
  SCATTER_DISPLAY_AXIS_SIZE = 232,
  // Keeps 233 taken: a new parameter given this number would pick up whatever a scene holds under
  // it.
  SCATTER_OBSOLETE_OVERLAP = 233,
  SCATTER_OVERLAP_RADIUS = 234,
  SCATTER_COUNT_MODE = 235,
  SCATTER_COUNT = 236,
  SCATTER_NOTICE_SHOWN = 238,
  SCATTER_NOTICE = 239,
  SCATTER_DENSITY_UNIT = 240,
  SCATTER_OVERLAP_MODE = 241,
  SCATTER_OVERLAP_SCALE = 242,
  SCATTER_OVERLAP_SCALE_MODE = 243,
  SCATTER_OVERLAP_SCALE_FACTOR = 244,
  SCATTER_DISPLAY_COLOR_MODE = 245,
  SCATTER_PIVOT = 246,
  SCATTER_GROUP_EFFECTORS = 990,
  SCATTER_EFFECTORS = 2009,
  SCATTER_EFFECTOR_TABLE = 90000,
  // Open-ended: with i counted from 0, effector 3 uses 90004, so an id placed above this one would
  // collide with a long enough list.
  SCATTER_EFFECTOR_STRENGTH = 90001,  // + i: strength of effector i of the list
};

// The values of the object's cycles (the scatter mode itself is ScatterMode, ScatterGeo.h).
enum ScatterCountMode : Int32 { kScatterCountByDensity = 0, kScatterCountFixed = 1 };
enum ScatterOverlapMode : Int32 { kScatterOverlapOff = 0, kScatterOverlapRadius = 1, kScatterOverlapShapeBounds = 2 };
enum ScatterOverlapScaleMode : Int32 {
  kScatterOverlapScaleVector = 0,
  kScatterOverlapScaleUniform = 1,
  kScatterOverlapScaleUniformInner = 2,
  kScatterOverlapScaleUniformOuter = 3,
};
enum ScatterUpMode : Int32 { kScatterUpAxis = 0, kScatterUpNormal = 1, kScatterUpTarget = 2 };
// Not interchangeable with the up modes: 2 means target there but camera here, where target is 3.
enum ScatterFaceMode : Int32 { kScatterFaceAxis = 0, kScatterFaceSurface = 1, kScatterFaceCamera = 2, kScatterFaceTarget = 3 };
enum ScatterDisplayMode : Int32 {
  kScatterDisplayOff = 0,
  kScatterDisplayPoints = 1,
  kScatterDisplayAxes = 2,
  kScatterDisplayBoxes = 3,
  kScatterDisplayWireframe = 4,
  kScatterDisplayShaded = 5,
};

// Entries of the effector table sub-container.
enum : Int32 { SCATTER_EFFECTOR_TABLE_COUNT = 999, SCATTER_EFFECTOR_TABLE_LINK = 1000 };
