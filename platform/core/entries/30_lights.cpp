/*
 * Declares the light nodes as text handed to one static table object. All of them except
 * light_portal include light_base, which supplies colour, intensity, shadow, sampling and
 * contribution parameters, and then add their own shape and size. Code that handles lights in
 * general therefore cannot expect light_base parameters such as intensity or samples on a
 * light_portal.
 */
#include "entry_table.h"

// Its matrix also differs in type: light_portal declares a single MATRIX, light_base an ARRAY of
// them. Some lights carry two sets of sizes with independent defaults: cylinder_light runs from y
// -1 to 1, a length of 2, with radius 1, yet has height 200 and custom_radius 100, so setting one
// set leaves the other as it was. A meta line, unlike pmeta, names no parameter and applies to the
// whole entry, as in distant_light and skydome_light.
static const ox::EntryTable kLights("30_lights", R"(
entry point_light light NONE
  include light_base
  param position VECTOR 0 0 0
  param radius FLOAT 0

entry spot_light light NONE
  include light_base
  param position VECTOR 0 0 0
  param look_at VECTOR 0 0 -1
  param up VECTOR 0 1 0
  param radius FLOAT 0
  param cone_angle FLOAT 65
  param penumbra_angle FLOAT 0
  param cosine_power FLOAT 0
  param aspect_ratio FLOAT 1
  param lens_radius FLOAT 0
  param roundness FLOAT 1
  pmeta cone_angle units STRING degree
  pmeta penumbra_angle units STRING degree

entry distant_light light NONE
  include light_base
  param direction VECTOR 0 0 -1
  param angle FLOAT 0
  pmeta angle units STRING degree
  meta c4d_distant_dependent BOOL false

entry quad_light light NONE
  include light_base
  param vertices ARRAY VECTOR
  param width FLOAT 200
  param height FLOAT 200
  param resolution INT 512
  param roundness FLOAT 0
  param soft_edge FLOAT 0
  param spread FLOAT 1
  param portal BOOL false
  param shader NODE

entry cylinder_light light NONE
  include light_base
  param bottom VECTOR 0 -1 0
  param top VECTOR 0 1 0
  param radius FLOAT 1
  param custom_radius FLOAT 100
  param height FLOAT 200

entry disk_light light NONE
  include light_base
  param position VECTOR 0 0 0
  param direction VECTOR 0 0 -1
  param radius FLOAT 0.5
  param custom_radius FLOAT 100
  param spread FLOAT 1

entry skydome_light light NONE
  include light_base
  param resolution INT 1000
  param format ENUM latlong mirrored_ball,angular,latlong
  param portal_mode ENUM interior_only off,interior_only,interior_exterior
  param shader NODE
  meta c4d_distant_dependent BOOL false

entry photometric_light light NONE
  include light_base
  param filename STRING ""
  param radius FLOAT 0

entry mesh_light light NONE
  include light_base
  param mesh NODE
  param resolution INT 512
  param shader NODE

entry light_portal light NONE
  param width FLOAT 200
  param height FLOAT 200
  param matrix MATRIX identity
)");
