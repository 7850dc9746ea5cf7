// Description ids of the mesh-particles tag (1036721, tag/OstrelMeshParticlesTag.h), which the
// points translator of a polygon mesh reads.
#pragma once
#include "c4d_types.h"

enum : Int32 {
  MESH_PARTICLES_RADIUS_MODE = 1100,        // Int32: MESH_PARTICLES_RADIUS_*
  MESH_PARTICLES_RADIUS_SEED = 1101,        // Int32
  MESH_PARTICLES_RADIUS_MAP = 1102,         // link: vertex map
  MESH_PARTICLES_ORIENT_MODE = 1103,        // Int32: MESH_PARTICLES_ORIENT_*
  MESH_PARTICLES_ORIENT_SEED = 1104,        // Int32
  MESH_PARTICLES_ORIENT_MAP_X = 1106,       // links: vertex maps of the three angles
  MESH_PARTICLES_ORIENT_MAP_Y = 1107,
  MESH_PARTICLES_ORIENT_MAP_Z = 1108,
  MESH_PARTICLES_USER_DATA_SOURCE = 1109,   // Int32: MESH_PARTICLES_USER_DATA_*, 2 in a new tag
  MESH_PARTICLES_USER_DATA_LIST = 1110,     // linked-object list: the maps of MESH_PARTICLES_USER_DATA_LISTED
  MESH_PARTICLES_SELECTION = 1111,          // String: name of the selection tag whose points are rendered
};

// How each point's radius follows from the entry's radius.
enum : Int32 {
  MESH_PARTICLES_RADIUS_UNCHANGED = 0,
  MESH_PARTICLES_RADIUS_RANDOM = 1,
  MESH_PARTICLES_RADIUS_VERTEX_MAP = 2,
  MESH_PARTICLES_RADIUS_POLYGON_AREA = 3,
};
// How shapes placed on the points are turned.
enum : Int32 {
  MESH_PARTICLES_ORIENT_RANDOM = 1,
  MESH_PARTICLES_ORIENT_VERTEX_MAPS = 2,
  MESH_PARTICLES_ORIENT_NORMAL = 3,  // along the mesh's Phong normals
};
// Which vertex maps (and vertex colour tags) become user data of the points.
enum : Int32 {
  MESH_PARTICLES_USER_DATA_LISTED = 1,
  MESH_PARTICLES_USER_DATA_ALL = 2,  // every map on the object
};
