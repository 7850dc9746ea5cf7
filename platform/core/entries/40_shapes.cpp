/*
 * Declares the shape nodes as text handed to one static table object: meshes, simple solids,
 * curves and points, instances, volumes, and shapes that take their content from a file. Every
 * entry includes shape_base first, so transform, visibility, shading, shadow and light groups are
 * available on all of them, and a default changed in that template changes every shape. Some
 * entries carry a further word after NONE (procedural, volume or implicit), which sets them apart
 * from plain shapes such as polymesh or sphere. Parameters that refer to other nodes are of type
 * NODE, with ARRAY where several are allowed.
 */
#include "entry_table.h"

// Similar entries do not share spellings, types or defaults, so code cannot treat them alike:
// alembic has objectpath but usd has object_path, frame is FLOAT in both but INT in volume_tfd,
// and fps starts at 0 in alembic but at 24 in the volumes that have it. The solids start at unit
// size: box runs from -0.5 to 0.5 and sphere has radius 0.5, so both are 1 across. BYTE reaches
// 255, where visibility starts, so an element of shidxs can take at most 256 values, while the
// other index arrays of polymesh are UINT. Names added to an entry must not repeat one from
// shape_base.
static const ox::EntryTable kShapes("40_shapes", R"(
entry polymesh shape NONE
  include shape_base
  param nsides ARRAY UINT
  param vidxs ARRAY UINT
  param polygon_holes ARRAY UINT
  param vlist ARRAY VECTOR
  param nidxs ARRAY UINT
  param nlist ARRAY VECTOR
  param uvidxs ARRAY UINT
  param uvlist ARRAY VECTOR2
  param crease_idxs ARRAY UINT
  param crease_sharpness ARRAY FLOAT
  param shidxs ARRAY BYTE
  param smoothing BOOL false
  param subdiv_type ENUM none none,catclark,linear
  param subdiv_iterations BYTE 1
  param subdiv_adaptive_error FLOAT 0
  param subdiv_adaptive_metric ENUM auto auto,edge_length,flatness
  param subdiv_adaptive_space ENUM raster raster,object
  param subdiv_uv_smoothing ENUM pin_corners pin_corners,pin_borders,linear,smooth
  param subdiv_smooth_derivs BOOL false
  param subdiv_frustum_ignore BOOL false
  param disp_map NODE
  param disp_padding FLOAT 0
  param disp_height FLOAT 1
  param disp_zero_value FLOAT 0
  param disp_autobump BOOL false
  param autobump_visibility BYTE 1

entry sphere shape NONE
  include shape_base
  param center VECTOR 0 0 0
  # an offset of the sphere like "center" (simple test scenes place spheres with it)
  param position VECTOR 0 0 0
  param radius FLOAT 0.5

entry box shape NONE
  include shape_base
  param min VECTOR -0.5 -0.5 -0.5
  param max VECTOR 0.5 0.5 0.5

entry plane shape NONE
  include shape_base
  param point VECTOR 0 0 0
  param normal VECTOR 0 0 1

entry disk shape NONE
  include shape_base
  param center VECTOR 0 0 0
  param normal VECTOR 0 0 1
  param radius FLOAT 0.5
  param hole FLOAT 0

entry cylinder shape NONE
  include shape_base
  param bottom VECTOR 0 0 0
  param top VECTOR 0 1 0
  param radius FLOAT 0.5

entry cone shape NONE
  include shape_base
  param bottom VECTOR 0 0 0
  param top VECTOR 0 1 0
  param bottom_radius FLOAT 0.5
  param top_radius FLOAT 0

entry curves shape NONE
  include shape_base
  param points ARRAY VECTOR
  param num_points ARRAY UINT
  param radius ARRAY FLOAT
  param orientations ARRAY VECTOR
  param basis ENUM bezier bezier,b-spline,catmull-rom,linear
  param mode ENUM ribbon ribbon,thick,oriented
  param min_pixel_width FLOAT 0
  param uvs ARRAY VECTOR2

entry points shape NONE
  include shape_base
  param points ARRAY VECTOR
  param radius ARRAY FLOAT
  param aspect ARRAY FLOAT
  param rotation ARRAY FLOAT
  param mode ENUM disk disk,sphere,quad
  param min_pixel_width FLOAT 0

entry ginstance shape NONE
  include shape_base
  param node NODE
  param inherit_xform BOOL true

entry instancer shape NONE procedural
  include shape_base
  param nodes ARRAY NODE
  param instance_matrix ARRAY MATRIX
  param node_idxs ARRAY UINT
  param instance_visibility ARRAY BYTE
  param instance_inherit_xform ARRAY BOOL
  param instance_shader ARRAY NODE

entry list_aggregate shape NONE
  include shape_base
  param shapes ARRAY NODE

entry volume shape NONE volume
  include shape_base
  param filename STRING ""
  param grids ARRAY STRING
  param velocity_grids ARRAY STRING
  param velocity_scale FLOAT 1
  param velocity_fps FLOAT 24
  param velocity_outlier_threshold FLOAT 0.001
  param step_scale FLOAT 1
  param compress BOOL true
  param filedata ARRAY BYTE

entry volume_implicit shape NONE implicit
  include shape_base
  param filename STRING ""
  param grids ARRAY STRING
  param velocity_grids ARRAY STRING
  param velocity_fps FLOAT 24
  param velocity_scale FLOAT 1
  param velocity_outlier_threshold FLOAT 0.001
  param solver ENUM uniform uniform,levelset
  param field NODE
  param field_channel STRING ""
  param threshold FLOAT 0
  param samples UINT 10
  param step_scale FLOAT 1

entry volume_tfd shape NONE volume
  include shape_base
  param filename STRING ""
  param bbox_min VECTOR 0 0 0
  param bbox_max VECTOR 0 0 0
  param world_to_voxel MATRIX identity
  param c4d_scale FLOAT 1
  param motion_blur BOOL false
  param velocity_scale FLOAT 1
  param container_update BOOL false
  param lib_path STRING ""
  param cache_base_path STRING ""
  param frame INT 0
  param shader_update BOOL false
  param scene_time FLOAT 0
  param fps FLOAT 24
  param camera_step_size FLOAT 0.5
  param shadow_step_size FLOAT 0.5
  param interpolation INT 0
  param object_to_world_scale FLOAT 1
  param smoke_color_channel_name STRING ""
  param smoke_color_channel_smoothing FLOAT 0
  param smoke_color_mapping STRING ""
  param smoke_opacity_mapping STRING ""
  param smoke_opacity_channel_name STRING ""
  param smoke_opacity_channel_smoothing FLOAT 0
  param smoke_thickness FLOAT 1
  param smoke_color_gradient STRING ""
  param smoke_subgrid_velocity_displacement FLOAT 0
  param smoke_subgrid_noise_intensity FLOAT 0
  param smoke_subgrid_noise_smallest_size FLOAT 0.01
  param smoke_subgrid_noise_largest_size FLOAT 0.01
  param smoke_subgrid_noise_small_power FLOAT 0.56
  param smoke_subgrid_noise_period FLOAT 1
  param fire_color_channel_name STRING ""
  param fire_color_channel_smoothing FLOAT 0
  param clear_smoke_if_above FLOAT 1
  param fire_color_mapping STRING ""
  param fire_opacity_mapping STRING ""
  param fire_opacity_channel_name STRING ""
  param fire_opacity_channel_smoothing FLOAT 0
  param fire_opacity FLOAT 1
  param fire_color_gradient STRING ""
  param fire_subgrid_velocity_displacement FLOAT 0
  param fire_subgrid_noise_intensity FLOAT 0
  param fire_subgrid_noise_smallest_size FLOAT 0.01
  param fire_subgrid_noise_largest_size FLOAT 0.01
  param fire_subgrid_noise_small_power FLOAT 0.56
  param fire_subgrid_noise_period FLOAT 1

entry volume_voxel_field shape NONE volume
  include shape_base
  param filename STRING ""
  param num_voxels VECTOR 0 0 0
  param bbox_min VECTOR 0 0 0
  param bbox_max VECTOR 0 0 0
  param motion_blur BOOL false
  param velocity_scale FLOAT 1
  param fps FLOAT 24

entry procedural shape NONE procedural
  include shape_base
  param filename STRING ""
  param data STRING ""
  param namespace STRING ""
  param override_nodes BOOL false
  param operator NODE
  param auto_instancing BOOL false
  param min VECTOR 0 0 0
  param max VECTOR 0 0 0

entry alembic shape NONE procedural
  include shape_base
  param filename STRING ""
  param namespace STRING ""
  param operator NODE
  param objectpath STRING ""
  param nameprefix STRING ""
  param frame FLOAT 0
  param fps FLOAT 0
  param exclude_xform BOOL false
  param make_instance BOOL false
  param layers ARRAY STRING
  param shutter_start FLOAT 0
  param shutter_end FLOAT 0

entry usd shape NONE procedural
  include shape_base
  param filename STRING ""
  param namespace STRING ""
  param operator NODE
  param object_path STRING ""
  param frame FLOAT 0
  param debug BOOL false
  param threads INT 0
  param overrides ARRAY STRING
  param cache_id INT 0
  param shutter_start FLOAT 0
  param shutter_end FLOAT 0
)");
