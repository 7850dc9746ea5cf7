/*
 * Declares the camera nodes as text handed to one static table object. Every entry first includes
 * camera_base from the templates table, which brings the transform, clipping, shutter, exposure
 * and screen window, and then adds what is particular to it; ortho_camera and spherical_camera add
 * nothing. The pmeta lines close an entry and attach units or limits to parameters declared above
 * them.
 */
#include "entry_table.h"

// Limits and units are set per entry, not shared: persp_camera's fov starts at 54.43 with a min of
// 0 and a max of 180, while fisheye_camera's starts at 180 and has units only. The aperture_size
// default of persp_camera stands both on its param line and in a pmeta line, so a change must
// touch both to keep them equal.
static const ox::EntryTable kCameras("20_cameras", R"(
entry persp_camera camera NONE
  include camera_base
  param fov FLOAT 54.43
  param focus_distance FLOAT 1
  param aperture_size FLOAT 0
  param aperture_blades INT 0
  param aperture_rotation FLOAT 0
  param aperture_blade_curvature FLOAT 0
  param aperture_aspect_ratio FLOAT 1
  param lens_shift VECTOR2 0 0
  param lens_tilt_angle VECTOR2 0 0
  pmeta fov min FLOAT 0
  pmeta fov max FLOAT 180
  pmeta fov units STRING degree
  pmeta aperture_rotation units STRING degree
  pmeta lens_tilt_angle units STRING degree
  pmeta aperture_size default FLOAT 0
  pmeta aperture_size min FLOAT 0

entry ortho_camera camera NONE
  include camera_base

entry fisheye_camera camera NONE
  include camera_base
  param fov FLOAT 180
  param autocrop BOOL false
  param focus_distance FLOAT 1
  param aperture_size FLOAT 0
  param aperture_blades INT 0
  param aperture_rotation FLOAT 0
  param aperture_blade_curvature FLOAT 0
  param aperture_aspect_ratio FLOAT 1
  pmeta fov units STRING degree
  pmeta aperture_rotation units STRING degree

entry cyl_camera camera NONE
  include camera_base
  param horizontal_fov FLOAT 60
  param vertical_fov FLOAT 90
  param projection ENUM cylindrical cylindrical,perspective
  pmeta horizontal_fov units STRING degree
  pmeta vertical_fov units STRING degree

entry spherical_camera camera NONE
  include camera_base

entry vr_camera camera NONE
  include camera_base
  param mode ENUM side_by_side side_by_side,over_under,left_eye,right_eye
  param projection ENUM equirectangular equirectangular,cubemap_6x1,cubemap_3x2
  param eye_separation FLOAT 0.65
  param eye_to_neck FLOAT 0
  param top_merge_mode ENUM cosine none,cosine
  param top_merge_angle FLOAT 90
  param bottom_merge_mode ENUM cosine none,cosine
  param bottom_merge_angle FLOAT 90
  pmeta top_merge_angle units STRING degree
  pmeta bottom_merge_angle units STRING degree
)");
