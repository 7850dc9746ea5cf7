#include "entry_table.h"

// Shaders. Surface shaders output a closure; textures and utilities a colour or a value.
static const ox::EntryTable kShaders("50_shaders", R"(
entry standard_surface shader CLOSURE
  param base FLOAT 0.8
  param base_color RGB 1 1 1
  param diffuse_roughness FLOAT 0
  param metalness FLOAT 0
  param specular FLOAT 1
  param specular_color RGB 1 1 1
  param specular_roughness FLOAT 0.2
  param specular_IOR FLOAT 1.5
  param specular_anisotropy FLOAT 0
  param specular_rotation FLOAT 0
  param transmission FLOAT 0
  param transmission_color RGB 1 1 1
  param transmission_depth FLOAT 0
  param transmission_extra_roughness FLOAT 0
  param subsurface FLOAT 0
  param subsurface_color RGB 1 1 1
  param subsurface_radius RGB 1 1 1
  param subsurface_scale FLOAT 1
  param coat FLOAT 0
  param coat_color RGB 1 1 1
  param coat_roughness FLOAT 0.1
  param coat_IOR FLOAT 1.5
  param sheen FLOAT 0
  param sheen_color RGB 1 1 1
  param sheen_roughness FLOAT 0.3
  param thin_film_thickness FLOAT 0
  param thin_film_IOR FLOAT 1.5
  param emission FLOAT 0
  param emission_color RGB 1 1 1
  param opacity RGB 1 1 1
  param thin_walled BOOL false
  param material_type INT 1
  param metal_presets INT 0
  param sss_presets INT 0
  param normal VECTOR 0 0 0
  param coat_normal VECTOR 0 0 0
  param tangent VECTOR 0 0 0
  param subsurface_type ENUM randomwalk diffusion,randomwalk,randomwalk_v2
  param transmission_scatter RGB 0 0 0
  param transmission_scatter_anisotropy FLOAT 0
  param transmission_dispersion FLOAT 0
  param transmit_aovs BOOL false
  param dielectric_priority INT 0
  param subsurface_anisotropy FLOAT 0
  param coat_anisotropy FLOAT 0
  param id1 RGB 0 0 0
  param id2 RGB 0 0 0
  param id3 RGB 0 0 0
  param id4 RGB 0 0 0
  param id5 RGB 0 0 0
  param id6 RGB 0 0 0
  param id7 RGB 0 0 0
  param id8 RGB 0 0 0
  param aov_id1 STRING ""
  param aov_id2 STRING ""
  param aov_id3 STRING ""
  param aov_id4 STRING ""
  param aov_id5 STRING ""
  param aov_id6 STRING ""
  param aov_id7 STRING ""
  param aov_id8 STRING ""
  param caustics BOOL false
  param internal_reflections BOOL true
  param exit_to_background BOOL false
  param indirect_diffuse FLOAT 1
  param indirect_specular FLOAT 1
  pmeta base min FLOAT 0
  pmeta base max FLOAT 1

entry lambert shader CLOSURE
  param Kd FLOAT 0.7
  param Kd_color RGB 1 1 1
  param opacity RGB 1 1 1
  param normal VECTOR 0 0 0

entry flat shader RGB
  param color RGB 1 1 1

entry utility shader RGB
  param color RGB 1 1 1
  param color_mode ENUM color color,ng,ns,n,bary,uv,u,v,dpdu,dpdv,p,prims,wire,polywire,obj,edge,floatgrid,reflectline,bad_uvs,nlights,id,bumpdiff,pointid
  param shade_mode ENUM ndoteye ndoteye,lambert,flat,ambocc,plastic,metal
  param overlay_mode ENUM none none,wire,polywire
  param opacity FLOAT 1
  param ao_distance FLOAT 100

entry standard_volume shader CLOSURE
  meta c4d_preview_type STRING "volume"
  param density FLOAT 1
  param density_channel STRING "density"
  param scatter FLOAT 1
  param scatter_color RGB 0.5 0.5 0.5
  param scatter_anisotropy FLOAT 0
  param transparent RGB 0.5 0.5 0.5
  param emission FLOAT 1
  param emission_color RGB 1 1 1
  param emission_channel STRING "heat"
  param temperature FLOAT 1
  param temperature_channel STRING "temperature"
  param scatter_color_channel STRING ""
  param transparent_channel STRING ""
  param emission_mode ENUM blackbody none,channel,density,blackbody
  param blackbody_kelvin FLOAT 5000
  param blackbody_intensity FLOAT 1
  param transparent_depth FLOAT 1
  param displacement VECTOR 0 0 0
  param interpolation INT 0

entry xp_gaseous shader CLOSURE
  param smoke_channel INT 0
  param smoke_min FLOAT 0
  param smoke_max FLOAT 1
  param smoke_color_col ARRAY RGB
  param smoke_color_pos ARRAY FLOAT
  param smoke_color_int ARRAY INT
  param smoke_transparency_col ARRAY RGB
  param smoke_transparency_pos ARRAY FLOAT
  param smoke_transparency_int ARRAY INT
  param smoke_texture RGB 1 1 1
  param smoke_anisotropy FLOAT 0
  param smoke_opacity FLOAT 1
  param smoke_brightness FLOAT 1
  param smoke_contrast FLOAT 0
  param smoke_gamma FLOAT 1
  param fire_channel INT 0
  param fire_min FLOAT 0
  param fire_max FLOAT 1
  param temperature_channel INT 0
  param temperature_min FLOAT 0
  param temperature_max FLOAT 1
  param blackbody BOOL false
  param blackbody_temp_min FLOAT 0
  param blackbody_temp_max FLOAT 1
  param blackbody_power FLOAT 1
  param blackbody_white_point FLOAT 6500
  param fire_color_col ARRAY RGB
  param fire_color_pos ARRAY FLOAT
  param fire_color_int ARRAY INT
  param fire_transparency_col ARRAY RGB
  param fire_transparency_pos ARRAY FLOAT
  param fire_transparency_int ARRAY INT
  param fire_texture RGB 1 1 1
  param fire_opacity FLOAT 1
  param fire_brightness FLOAT 1
  param fire_contrast FLOAT 0
  param fire_gamma FLOAT 1
  param fire_red FLOAT 1
  param fire_green FLOAT 1
  param fire_blue FLOAT 1

entry standard_hair shader CLOSURE
  meta c4d_preview_type STRING "hair"
  param base FLOAT 1
  param base_color RGB 1 1 1
  param melanin FLOAT 1
  param melanin_redness FLOAT 0.5
  param roughness FLOAT 0.2
  param ior FLOAT 1.55
  param shift FLOAT 3
  param opacity RGB 1 1 1
  param roughness_anisotropic BOOL false
  param indirect_diffuse FLOAT 1
  param specular_tint RGB 1 1 1
  param specular2_tint RGB 1 1 1
  param transmission_tint RGB 1 1 1

entry image shader RGBA
  param filename STRING ""
  param color_space STRING "auto"
  param filter ENUM smart_bicubic closest,bilinear,bicubic,smart_bicubic
  param mipmap_bias INT 0
  param single_channel BOOL false
  param start_channel BYTE 0
  param swrap ENUM periodic periodic,black,clamp,mirror,file,missing
  param twrap ENUM periodic periodic,black,clamp,mirror,file,missing
  param sscale FLOAT 1
  param tscale FLOAT 1
  param sflip BOOL false
  param tflip BOOL false
  param soffset FLOAT 0
  param toffset FLOAT 0
  param swap_st BOOL false
  param uvcoords VECTOR2 0 0
  param uvset STRING ""
  param multiply RGB 1 1 1
  param offset RGB 0 0 0
  param missing_texture_color RGBA 0 0 0 0
  param ignore_missing_textures BOOL false
  param timing_enable BOOL false
  param timing_timing INT 0
  pmeta filename c4d_file_extension STRING "exr;png;jpg;tif;tx;hdr"
  pmeta filename widget STRING filename

entry c4d_noise shader RGB
  meta c4d_custom_param_names STRING "1009:color1,1010:color2,1024:seed,1001:noise,1007:octaves,1022:space,1002:global_scale,1003:relative_scale,1005:animation_speed,1023:loop_period,1019:movement,1020:speed,1011:absolute,1012:cycles,1013:low_clip,1014:high_clip,1015:brightness,1016:contrast,3000:compatibility"
  param color1 RGB 1 1 1
  param color2 RGB 0 0 0
  param seed INT 665
  param noise INT 0
  param octaves FLOAT 5
  param space INT 0
  param global_scale FLOAT 1
  param relative_scale VECTOR 1 1 1
  param animation_speed FLOAT 0
  param loop_period FLOAT 0
  param time FLOAT 0
  param movement VECTOR 0 0 0
  param speed FLOAT 0
  param absolute BOOL false
  param cycles FLOAT 0
  param low_clip FLOAT 0
  param high_clip FLOAT 1
  param brightness FLOAT 0
  param contrast FLOAT 0
  param compatibility BOOL false

entry multiply shader RGB
  param input1 RGB 1 1 1
  param input2 RGB 1 1 1

entry add shader RGB
  param input1 RGB 0 0 0
  param input2 RGB 0 0 0

entry subtract shader RGB
  param input1 RGB 0 0 0
  param input2 RGB 0 0 0

entry divide shader RGB
  param input1 RGB 1 1 1
  param input2 RGB 1 1 1

entry mix_rgba shader RGBA
  param input1 RGBA 0 0 0 1
  param input2 RGBA 1 1 1 1
  param mix FLOAT 0.5

entry color_correct shader RGBA
  param input RGBA 0 0 0 1
  param alpha_is_luminance BOOL false
  param alpha_multiply FLOAT 1
  param alpha_add FLOAT 0
  param invert BOOL false
  param invert_alpha BOOL false
  param gamma FLOAT 1
  param hue_shift FLOAT 0
  param saturation FLOAT 1
  param contrast FLOAT 1
  param contrast_pivot FLOAT 0.18
  param exposure FLOAT 0
  param multiply RGB 1 1 1
  param add RGB 0 0 0
  param mask FLOAT 1

entry physical_sky shader RGB
  param turbidity FLOAT 3
  param ground_albedo RGB 0.1 0.1 0.1
  param use_degrees BOOL true
  param elevation FLOAT 45
  param azimuth FLOAT 90
  param sun_direction VECTOR 0 1 0
  param enable_sun BOOL true
  param sun_size FLOAT 0.51
  param intensity FLOAT 1
  param sky_tint RGB 1 1 1
  param sun_tint RGB 1 1 1
  param X VECTOR 1 0 0
  param Y VECTOR 0 1 0
  param Z VECTOR 0 0 1

entry uv_transform shader RGBA
  param passthrough RGBA 0 0 0 1
  param uvset STRING ""
  param uvcoords VECTOR2 0 0
  param translate_frame VECTOR2 0 0
  param rotate_frame FLOAT 0
  param scale_frame VECTOR2 1 1
  param pivot_frame VECTOR2 0.5 0.5
  param repeat VECTOR2 1 1
  param offset VECTOR2 0 0
  param rotate FLOAT 0
  param coverage VECTOR2 1 1
  param wrap_frame_u STRING "periodic"
  param wrap_frame_v STRING "periodic"
  param wrap_frame_color RGBA 0 0 0 0
  param offscreen_color RGBA 0 0 0 0

entry background_uvcoords shader VECTOR2
  param sx FLOAT 0
  param sy FLOAT 0
  param Ro VECTOR 0 0 0
  param Rd VECTOR 0 0 0
  param render_as_object INT 0
  param dist FLOAT 0

entry state_float shader FLOAT
  param variable STRING "sx"

entry state_vector shader VECTOR
  param variable STRING "Ro"

entry state_int shader INT
  param variable STRING "x"

entry compare shader BOOL
  param test ENUM == ==,!=,>,>=,<,<=
  param input1 FLOAT 0
  param input2 FLOAT 0

entry aov_write_float shader CLOSURE
  param passthrough CLOSURE
  param aov_input FLOAT 0
  param aov_name STRING ""
  param blend_opacity BOOL true

entry aov_write_int shader CLOSURE
  param passthrough CLOSURE
  param aov_input INT 0
  param aov_name STRING ""

entry aov_write_rgb shader CLOSURE
  param passthrough CLOSURE
  param aov_input RGB 0 0 0
  param aov_name STRING ""
  param blend_opacity BOOL true

entry aov_write_rgba shader CLOSURE
  param passthrough CLOSURE
  param aov_input RGBA 0 0 0 0
  param aov_name STRING ""
  param blend_opacity BOOL true

entry layer_shader shader CLOSURE
  param enable1 BOOL true
  param name1 STRING ""
  param input1 CLOSURE
  param mix1 FLOAT 1
  param enable2 BOOL true
  param name2 STRING ""
  param input2 CLOSURE
  param mix2 FLOAT 1
  param enable3 BOOL true
  param name3 STRING ""
  param input3 CLOSURE
  param mix3 FLOAT 1
  param enable4 BOOL true
  param name4 STRING ""
  param input4 CLOSURE
  param mix4 FLOAT 1
  param enable5 BOOL true
  param name5 STRING ""
  param input5 CLOSURE
  param mix5 FLOAT 1
  param enable6 BOOL true
  param name6 STRING ""
  param input6 CLOSURE
  param mix6 FLOAT 1
  param enable7 BOOL true
  param name7 STRING ""
  param input7 CLOSURE
  param mix7 FLOAT 1
  param enable8 BOOL true
  param name8 STRING ""
  param input8 CLOSURE
  param mix8 FLOAT 1

entry layer_rgba shader RGBA
  param enable1 BOOL true
  param name1 STRING ""
  param input1 RGBA 0 0 0 0
  param mix1 FLOAT 1
  param operation1 INT 0
  param alpha_operation1 INT 0
  param enable2 BOOL true
  param name2 STRING ""
  param input2 RGBA 0 0 0 0
  param mix2 FLOAT 1
  param operation2 INT 0
  param alpha_operation2 INT 0
  param enable3 BOOL true
  param name3 STRING ""
  param input3 RGBA 0 0 0 0
  param mix3 FLOAT 1
  param operation3 INT 0
  param alpha_operation3 INT 0
  param enable4 BOOL true
  param name4 STRING ""
  param input4 RGBA 0 0 0 0
  param mix4 FLOAT 1
  param operation4 INT 0
  param alpha_operation4 INT 0
  param enable5 BOOL true
  param name5 STRING ""
  param input5 RGBA 0 0 0 0
  param mix5 FLOAT 1
  param operation5 INT 0
  param alpha_operation5 INT 0
  param enable6 BOOL true
  param name6 STRING ""
  param input6 RGBA 0 0 0 0
  param mix6 FLOAT 1
  param operation6 INT 0
  param alpha_operation6 INT 0
  param enable7 BOOL true
  param name7 STRING ""
  param input7 RGBA 0 0 0 0
  param mix7 FLOAT 1
  param operation7 INT 0
  param alpha_operation7 INT 0
  param enable8 BOOL true
  param name8 STRING ""
  param input8 RGBA 0 0 0 0
  param mix8 FLOAT 1
  param operation8 INT 0
  param alpha_operation8 INT 0
  param clamp BOOL false

entry two_sided shader CLOSURE
  param front CLOSURE
  param back CLOSURE

entry ramp_rgb shader RGB
  param type ENUM custom v,u,diagonal,radial,circular,box,custom
  param input FLOAT 0
  param uvset STRING ""
  param position ARRAY FLOAT
  param color ARRAY RGB
  param interpolation ARRAY INT

entry ramp_float shader FLOAT
  param type ENUM custom v,u,diagonal,radial,circular,box,custom
  param input FLOAT 0
  param uvset STRING ""
  param position ARRAY FLOAT
  param value ARRAY FLOAT
  param interpolation ARRAY INT

entry curvature shader RGB
  param output ENUM convex convex,concave,both
  param samples BYTE 3
  param radius FLOAT 0.1
  param spread FLOAT 1
  param threshold FLOAT 0
  param bias FLOAT 0.5
  param multiply FLOAT 1

entry osl shader RGBA
  param shadername STRING ""
  param code STRING ""

entry c4d_texture_tag shader RGB
  param color RGBA 0 0 0 1
  param proj INT 0
  param lenx FLOAT 1
  param leny FLOAT 1
  param ox FLOAT 0
  param oy FLOAT 0
  param tilex FLOAT 1
  param tiley FLOAT 1
  param m MATRIX identity
  param camera NODE
  param aspect_ratio FLOAT 1
  param use_pref BOOL false
  param side INT 0

entry c4d_texture_tag_rgba shader RGBA
  param color RGBA 0 0 0 1
  param proj INT 0
  param lenx FLOAT 1
  param leny FLOAT 1
  param ox FLOAT 0
  param oy FLOAT 0
  param tilex FLOAT 1
  param tiley FLOAT 1
  param m MATRIX identity
  param camera NODE
  param aspect_ratio FLOAT 1
  param use_pref BOOL false
  param side INT 0

entry clip_geo shader CLOSURE
  param intersection CLOSURE
  param trace_set STRING ""
  param inclusive BOOL true

# Stands for another material's network: its surface and displacement roots.
entry reference shader CLOSURE
  param ref NODE
  output shader CLOSURE
  output displacement VECTOR

entry matte shader CLOSURE
  param passthrough CLOSURE
  param color RGBA 0 0 0 0
  param opacity RGB 1 1 1

entry normal_map shader VECTOR
  param input VECTOR 0 0 0
  param strength FLOAT 1
  param invert_x BOOL false
  param invert_y BOOL false
  param invert_z BOOL false
  param order INT 0
  param tangent_space BOOL true
  param color_to_signed BOOL true

entry light_blocker shader RGB
  param geometry_type ENUM box box,sphere,plane,cylinder
  param geometry_matrix MATRIX identity
  param density FLOAT 0
  param roundness FLOAT 0
  param width_edge FLOAT 0
  param height_edge FLOAT 0
  param ramp FLOAT 0
  param axis ENUM x x,y,z
  param shader RGB 0 0 0

entry gobo shader RGB
  param slidemap RGB 1 1 1
  param rotate FLOAT 0
  param offset VECTOR2 0 0
  param density FLOAT 0
  param filter_mode ENUM blend replace,blend,add,sub,mix
  param scale_s FLOAT 1
  param scale_t FLOAT 1
  param wrap_s ENUM clamp periodic,black,clamp,mirror,file,missing
  param wrap_t ENUM clamp periodic,black,clamp,mirror,file,missing

# A conductor by its complex index of refraction, or by reflectivity and edge tint.
entry complex_ior shader RGB
  param material INT 0
  param mode INT 0
  param reflectivity RGB 0.955 0.638 0.538
  param edgetint RGB 0.997 0.904 0.894
  param n VECTOR 0.27105 0.67693 1.3164
  param k VECTOR 3.6092 2.6247 2.2921

# The open physically based surface: weights switch its lobes on.
entry openpbr_surface shader CLOSURE
  param base_weight FLOAT 1
  param base_color RGB 0.8 0.8 0.8
  param base_metalness FLOAT 0
  param base_diffuse_roughness FLOAT 0
  param specular_weight FLOAT 1
  param specular_color RGB 1 1 1
  param specular_roughness FLOAT 0.3
  param specular_roughness_anisotropy FLOAT 0
  param specular_ior FLOAT 1.5
  param transmission_weight FLOAT 0
  param transmission_color RGB 1 1 1
  param transmission_depth FLOAT 0
  param transmission_scatter RGB 0 0 0
  param transmission_scatter_anisotropy FLOAT 0
  param transmission_dispersion_scale FLOAT 0
  param transmission_dispersion_abbe_number FLOAT 20
  param subsurface_weight FLOAT 0
  param subsurface_color RGB 0.8 0.8 0.8
  param subsurface_radius FLOAT 1
  param subsurface_radius_scale RGB 1 0.5 0.25
  param subsurface_scatter_anisotropy FLOAT 0
  param coat_weight FLOAT 0
  param coat_color RGB 1 1 1
  param coat_roughness FLOAT 0
  param coat_roughness_anisotropy FLOAT 0
  param coat_ior FLOAT 1.6
  param coat_darkening FLOAT 1
  param fuzz_weight FLOAT 0
  param fuzz_color RGB 1 1 1
  param fuzz_roughness FLOAT 0.5
  param thin_film_weight FLOAT 0
  param thin_film_thickness FLOAT 0.5
  param thin_film_ior FLOAT 1.4
  param emission_luminance FLOAT 0
  param emission_color RGB 1 1 1
  param geometry_opacity FLOAT 1
  param geometry_thin_walled BOOL false
  param material_type INT 1
  param metal_presets INT 0
  param subsurface_presets INT 0
  param geometry_normal VECTOR 0 0 0
  param geometry_tangent VECTOR 0 0 0
  param geometry_coat_normal VECTOR 0 0 0
  param geometry_coat_tangent VECTOR 0 0 0
  param dielectric_priority INT 0
  param transmission_transmit_aovs BOOL false
  param id1 RGB 0 0 0
  param id2 RGB 0 0 0
  param id3 RGB 0 0 0
  param id4 RGB 0 0 0
  param id5 RGB 0 0 0
  param id6 RGB 0 0 0
  param id7 RGB 0 0 0
  param id8 RGB 0 0 0
  param aov_id1 STRING ""
  param aov_id2 STRING ""
  param aov_id3 STRING ""
  param aov_id4 STRING ""
  param aov_id5 STRING ""
  param aov_id6 STRING ""
  param aov_id7 STRING ""
  param aov_id8 STRING ""
  param caustics BOOL false
  param internal_reflections BOOL true
  param exit_to_background BOOL false
  param indirect_diffuse FLOAT 1
  param indirect_specular FLOAT 1

# Cel shading with an optional silhouette line.
entry toon shader CLOSURE
  param base FLOAT 1
  param base_color RGB 1 1 1
  param base_tonemap RGB 1 1 1
  param enable_silhouette BOOL false
  param silhouette_color RGB 0 0 0
  param silhouette_tonemap RGB 1 1 1
  param silhouette_opacity FLOAT 1
  param silhouette_width_scale FLOAT 1
  param edge_color RGB 0 0 0
  param edge_opacity FLOAT 1
  param normal VECTOR 0 0 0
  param specular FLOAT 0
  param specular_color RGB 1 1 1
  param specular_roughness FLOAT 0.2
  param emission FLOAT 0
  param emission_color RGB 1 1 1
  param transmission FLOAT 0
  # How many light inputs the node shows: the node editor adds one link input per light.
  param lights INT 0
)");
