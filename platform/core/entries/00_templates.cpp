// Parameter groups shared by the entries of several tables.
#include "entry_table.h"

// Each template is a group that entries take in with an include line, so a default changed here
// reaches every entry that includes it. A param line holds name, type and default; an ENUM adds
// its choices after the default, which is one of them: transform_type starts at
// rotate_about_center, the third of three. NODE lines carry no default. C++ fixes no construction
// order between statics of different files, so resolving an include must not count on this table
// being built first. The text must not contain a closing parenthesis directly followed by a double
// quote, which would end the raw string.
static const ox::EntryTable kTemplates("00_templates", R"(
template camera_base
  param matrix ARRAY MATRIX identity
  param position VECTOR 0 0 0
  param look_at VECTOR 0 0 -1
  param up VECTOR 0 1 0
  param near_clip FLOAT 0.0001
  param far_clip FLOAT 1e30
  param shutter_start FLOAT 0
  param shutter_end FLOAT 0
  param shutter_type ENUM box box,triangle,curve
  param rolling_shutter ENUM off off,top,bottom,left,right
  param rolling_shutter_duration FLOAT 0
  param motion_start FLOAT 0
  param motion_end FLOAT 0
  param exposure FLOAT 0
  param screen_window_min VECTOR2 -1 -1
  param screen_window_max VECTOR2 1 1
  param filtermap NODE

template light_base
  param matrix ARRAY MATRIX identity
  param color RGB 1 1 1
  pmeta color linkable BOOL true
  param intensity FLOAT 1
  param exposure FLOAT 0
  param cast_shadows BOOL true
  param cast_volumetric_shadows BOOL true
  param shadow_density FLOAT 1
  param shadow_color RGB 0 0 0
  param samples INT 1
  param volume_samples INT 2
  param normalize BOOL true
  param camera FLOAT 0
  param transmission FLOAT 0
  param diffuse FLOAT 1
  param specular FLOAT 1
  param sss FLOAT 1
  param indirect FLOAT 1
  param volume FLOAT 1
  param max_bounces INT 999
  param motion_start FLOAT 0
  param motion_end FLOAT 0
  param filters ARRAY NODE
  param aov STRING "default"
  param aov_indirect BOOL false

template shape_base
  param id UINT 0
  param matrix ARRAY MATRIX identity
  param visibility BYTE 255
  param sidedness BYTE 255
  param receive_shadows BOOL true
  param self_shadows BOOL true
  param invert_normals BOOL false
  param ray_bias FLOAT 0.000001
  param opaque BOOL true
  param matte BOOL false
  param shader NODE
  param use_shadow_group BOOL false
  param shadow_group ARRAY NODE
  param use_light_group BOOL false
  param light_group ARRAY NODE
  param trace_sets ARRAY STRING
  param transform_type ENUM rotate_about_center linear,rotate_about_origin,rotate_about_center
  param motion_start FLOAT 0
  param motion_end FLOAT 0
  param step_size FLOAT 0
  param volume_padding FLOAT 0

template driver_base
  param filename STRING ""
  param color_space STRING "auto"
  param input NODE

template imager_base
  param enable BOOL true
  param layer_selection STRING ""
  param input NODE

template operator_base
  param enable BOOL true
  param selection STRING ""
  param inputs ARRAY NODE
)");
