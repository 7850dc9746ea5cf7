#include "entry_table.h"

// Utility shaders, converters and a few more outputs.
static const ox::EntryTable kUtility("55_utility", R"(
entry bump2d shader VECTOR
  param bump_map FLOAT 0
  param bump_height FLOAT 1
  param normal VECTOR 0 0 0

entry displacement shader VECTOR
  param mode INT 0
  param normal_displacement_input FLOAT 0
  param normal_displacement_scale FLOAT 1
  param normal_displacement_zero_value FLOAT 0
  param vector_displacement_input VECTOR 0 0 0
  param vector_displacement_scale FLOAT 1
  param vector_displacement_color_to_signed BOOL true
  param vector_displacement_space INT 2
  param vector_displacement_order INT 0
  param vector_displacement_invert_x BOOL true
  param vector_displacement_invert_y BOOL true
  param vector_displacement_invert_z BOOL true
  param vector_displacement_tangent VECTOR 0 0 0

entry bump3d shader VECTOR
  param bump_map FLOAT 0
  param bump_height FLOAT 0.01
  param epsilon FLOAT 0.001
  param normal VECTOR 0 0 0

entry complement shader RGB
  param input RGB 0 0 0

entry clamp shader RGB
  param input RGB 0 0 0
  param mode ENUM scalar scalar,color
  param min FLOAT 0
  param max FLOAT 1
  param min_color RGB 0 0 0
  param max_color RGB 1 1 1

entry float_to_rgb shader RGB
  param r FLOAT 0
  param g FLOAT 0
  param b FLOAT 0

entry float_to_rgba shader RGBA
  param r FLOAT 0
  param g FLOAT 0
  param b FLOAT 0
  param a FLOAT 1

entry rgb_to_float shader FLOAT
  param input RGB 0 0 0
  param mode ENUM average average,sum,min,max,r,g,b

entry rgb_to_vector shader VECTOR
  param input RGB 0 0 0
  param mode INT 0

entry rgba_to_float shader FLOAT
  param input RGBA 0 0 0 0
  param mode ENUM average average,sum,min,max,r,g,b,a

entry space_transform shader VECTOR
  param input VECTOR 0 0 0
  param type ENUM point point,normal,vector
  param from ENUM world world,object,camera,screen,tangent
  param to ENUM world world,object,camera,screen,tangent
  param tangent VECTOR 0 0 0
  param normal VECTOR 0 0 0
  param normalize BOOL false
  param scale FLOAT 1

entry vector_map shader VECTOR
  param input VECTOR 0 0 0
  param scale FLOAT 1
  param color_to_signed BOOL true
  param tangent_space BOOL true
  param tangent VECTOR 0 0 0
  param normal VECTOR 0 0 0
  param order ENUM XYZ XYZ,XZY,YXZ,YZX,ZXY,ZYX
  param invert_x BOOL false
  param invert_y BOOL false
  param invert_z BOOL false

entry noise shader RGB
  param octaves INT 1
  param distortion FLOAT 0
  param lacunarity FLOAT 1.92
  param amplitude FLOAT 1
  param scale VECTOR 1 1 1
  param offset VECTOR 0 0 0
  param coord_space ENUM object world,object,Pref,uv
  param pref_name STRING "Pref"
  param time FLOAT 0
  param color1 RGB 0 0 0
  param color2 RGB 1 1 1
  param mode ENUM scalar scalar,color

entry cell_noise shader RGB
  param pattern ENUM noise1 noise1,noise2,cell1,cell2,worley1,worley2
  param additive BOOL false
  param octaves INT 1
  param randomness FLOAT 1
  param lacunarity FLOAT 1.92
  param amplitude FLOAT 1
  param scale VECTOR 1 1 1
  param offset VECTOR 0 0 0
  param coord_space ENUM object world,object,Pref,uv
  param pref_name STRING "Pref"
  param time FLOAT 0
  param color RGB 1 1 1
  param palette RGB 0 0 0
  param density FLOAT 0.5

entry triplanar shader RGBA
  param input RGBA 0 0 0 1
  param scale VECTOR 1 1 1
  param rotate VECTOR 0 0 0
  param offset VECTOR 0 0 0
  param coord_space ENUM object world,object,Pref
  param pref_name STRING "Pref"
  param blend FLOAT 0.1
  param cell BOOL false
  param input_per_axis BOOL false

entry distance shader FLOAT
  param samples UINT 8
  param distance FLOAT 1
  param near_color RGB 0 0 0
  param far_color RGB 1 1 1

entry user_data_float shader FLOAT
  param attribute STRING ""
  param default FLOAT 0

entry user_data_rgba shader RGBA
  param attribute STRING ""
  param default RGBA 0 0 0 1

entry user_data_int shader INT
  param attribute STRING ""
  param default INT 0

entry user_data_rgb shader RGB
  param attribute STRING ""
  param default RGB 0 0 0

entry user_data_string shader STRING
  param attribute STRING ""
  param default STRING ""

entry float_to_matrix shader MATRIX
  param input_00 FLOAT 1
  param input_01 FLOAT 0
  param input_02 FLOAT 0
  param input_03 FLOAT 0
  param input_10 FLOAT 0
  param input_11 FLOAT 1
  param input_12 FLOAT 0
  param input_13 FLOAT 0
  param input_20 FLOAT 0
  param input_21 FLOAT 0
  param input_22 FLOAT 1
  param input_23 FLOAT 0
  param input_30 FLOAT 0
  param input_31 FLOAT 0
  param input_32 FLOAT 0
  param input_33 FLOAT 1

entry layer_float shader FLOAT
  param enable1 BOOL true
  param name1 STRING ""
  param input1 FLOAT 0
  param mix1 FLOAT 1
  param enable2 BOOL true
  param name2 STRING ""
  param input2 FLOAT 0
  param mix2 FLOAT 1
  param enable3 BOOL true
  param name3 STRING ""
  param input3 FLOAT 0
  param mix3 FLOAT 1
  param enable4 BOOL true
  param name4 STRING ""
  param input4 FLOAT 0
  param mix4 FLOAT 1
  param enable5 BOOL true
  param name5 STRING ""
  param input5 FLOAT 0
  param mix5 FLOAT 1
  param enable6 BOOL true
  param name6 STRING ""
  param input6 FLOAT 0
  param mix6 FLOAT 1
  param enable7 BOOL true
  param name7 STRING ""
  param input7 FLOAT 0
  param mix7 FLOAT 1
  param enable8 BOOL true
  param name8 STRING ""
  param input8 FLOAT 0
  param mix8 FLOAT 1

entry switch_rgba shader RGBA
  param index INT 0
  param input0 RGBA 0 0 0 1
  param input1 RGBA 0 0 0 1
  param input2 RGBA 0 0 0 1
  param input3 RGBA 0 0 0 1
  param input4 RGBA 0 0 0 1
  param input5 RGBA 0 0 0 1
  param input6 RGBA 0 0 0 1
  param input7 RGBA 0 0 0 1
  param input8 RGBA 0 0 0 1
  param input9 RGBA 0 0 0 1
  param input10 RGBA 0 0 0 1
  param input11 RGBA 0 0 0 1
  param input12 RGBA 0 0 0 1
  param input13 RGBA 0 0 0 1
  param input14 RGBA 0 0 0 1
  param input15 RGBA 0 0 0 1
  param input16 RGBA 0 0 0 1
  param input17 RGBA 0 0 0 1
  param input18 RGBA 0 0 0 1
  param input19 RGBA 0 0 0 1

entry ray_switch_shader shader CLOSURE
  param camera CLOSURE
  param shadow CLOSURE
  param diffuse_reflection CLOSURE
  param diffuse_transmission CLOSURE
  param specular_reflection CLOSURE
  param specular_transmission CLOSURE
  param volume CLOSURE

entry aov_write_vector shader CLOSURE
  param passthrough CLOSURE
  param aov_input VECTOR 0 0 0
  param aov_name STRING ""

entry sky shader RGB
  param color RGB 1 1 1
  param intensity FLOAT 1
  param visibility BYTE 255
  param opaque_alpha BOOL true
  param format ENUM angular mirrored_ball,angular,latlong
  param X_angle FLOAT 0
  param Y_angle FLOAT 0
  param Z_angle FLOAT 0
  param X VECTOR 1 0 0
  param Y VECTOR 0 1 0
  param Z VECTOR 0 0 1

entry standard shader CLOSURE
  param Kd FLOAT 0.7
  param Kd_color RGB 1 1 1
  param Ks FLOAT 0
  param Ks_color RGB 1 1 1
  param sss_radius RGB 0.1 0.1 0.1
  param opacity RGB 1 1 1
  param specular_fresnel BOOL false
  param fresnel BOOL false
  param fresnel_use_IOR BOOL false

# Declares AOVs through its "aov_" string parameters (metadata "aov.type", optionally "default").
entry cryptomatte shader CLOSURE
  param passthrough CLOSURE
  param aov_crypto_object STRING "crypto_object"
  param aov_crypto_material STRING ""
  param aov_crypto_asset STRING ""
  param aov_crypto_notes STRING "not_an_aov"
  param preview_in_exr BOOL false
  pmeta aov_crypto_object aov.type INT 6
  pmeta aov_crypto_material aov.type INT 6
  pmeta aov_crypto_material default STRING "crypto_material"
  pmeta aov_crypto_asset aov.type INT 6

# Several named outputs: the shading point's colour and position.
entry shading_state shader RGB
  param space ENUM world world,object
  output color RGB
  output position VECTOR

entry uv_camera camera NONE
  include camera_base
  param mesh NODE
  param uv_set STRING ""
  param u_offset FLOAT 0
  param v_offset FLOAT 0
  param u_scale FLOAT 1
  param v_scale FLOAT 1
  param offset FLOAT 0.1
  param extend_edges BOOL false

entry contour_filter filter NONE
  param width FLOAT 1

entry imager_color_correct imager NONE
  include imager_base
  param exposure FLOAT 0
  param gamma FLOAT 1
  param saturation FLOAT 1
  param contrast FLOAT 1
)");
