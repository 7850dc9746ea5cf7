// The options node of every universe.
#include "entry_table.h"

// The pmeta lines name their parameter a second time, so a rename has to be made in both places,
// and a new parameter that the options translator writes itself needs its own mark. Marks go one
// by one, not by group: GI_sss_samples has one, GI_diffuse_samples has none. Test the region
// sentinel before any arithmetic, since max - min + 1 over two unset bounds gives 1, which passes
// for a real width. GI_total_depth starts at 10, the sum of the four depth defaults above it, 1 +
// 1 + 8 + 0, so changing one of them alone upsets that balance.
static const ox::EntryTable kOptions("10_options", R"(
entry options options NONE
  # image
  param xres INT 320
  param yres INT 240
  # region bounds; -2147483648 (the smallest INT) means "no region"
  param region_min_x INT -2147483648
  param region_min_y INT -2147483648
  param region_max_x INT -2147483648
  param region_max_y INT -2147483648
  param pixel_aspect_ratio FLOAT 1
  param camera NODE
  param outputs ARRAY STRING
  param light_path_expressions ARRAY STRING
  param bucket_size INT 64
  param bucket_scanning ENUM top top,bottom,left,right,random,woven,spiral,hilbert,list
  param buckets ARRAY VECTOR2
  # sampling
  param AA_samples INT 3
  param AA_samples_max INT 20
  param AA_seed INT 1
  param AA_sample_clamp FLOAT 1e30
  param AA_sample_clamp_affects_aovs BOOL false
  param indirect_sample_clamp FLOAT 10
  param enable_adaptive_sampling BOOL false
  param AA_adaptive_threshold FLOAT 0.015
  param enable_progressive_render BOOL false
  param GI_diffuse_samples INT 2
  param GI_specular_samples INT 2
  param GI_transmission_samples INT 2
  param GI_sss_samples INT 2
  param GI_volume_samples INT 2
  param GI_diffuse_depth INT 1
  param GI_specular_depth INT 1
  param GI_transmission_depth INT 8
  param GI_volume_depth INT 0
  param GI_total_depth INT 10
  param light_samples INT 0
  param sss_use_autobump BOOL false
  # switches
  param ignore_textures BOOL false
  param ignore_shaders BOOL false
  param ignore_atmosphere BOOL false
  param ignore_lights BOOL false
  param ignore_shadows BOOL false
  param ignore_subdivision BOOL false
  param ignore_displacement BOOL false
  param ignore_bump BOOL false
  param ignore_motion BOOL false
  param ignore_motion_blur BOOL false
  param ignore_dof BOOL false
  param ignore_smoothing BOOL false
  param ignore_sss BOOL false
  param ignore_operators BOOL false
  param ignore_imagers BOOL false
  # system
  param threads INT 0
  param render_device ENUM CPU CPU,GPU
  param abort_on_error BOOL true
  param texture_searchpath STRING ""
  param procedural_searchpath STRING ""
  param osl_includepath STRING ""
  param plugin_searchpath STRING ""
  param texture_autotile INT 0
  param texture_auto_generate_tx BOOL true
  param texture_use_existing_tx BOOL true
  param texture_max_memory_MB INT 4096
  param frame FLOAT 0
  param fps FLOAT 24
  param reference_time FLOAT 0
  param meters_per_unit FLOAT 1
  param scene_units_name STRING ""
  # scene
  param background NODE
  param background_visibility BYTE 255
  param atmosphere NODE
  param operator NODE
  param shader_override NODE
  param aov_shaders ARRAY NODE
  param color_manager NODE
  # textures, subdivision, devices
  param texture_accept_untiled BOOL true
  param texture_accept_unmipped BOOL true
  param texture_automip BOOL true
  param subdiv_frustum_culling BOOL false
  param subdiv_frustum_padding FLOAT 0
  param gpu_default_names STRING "*"
  param gpu_default_min_memory_MB INT 512
  param indirect_specular_blur FLOAT 1
  # written from the job and the render settings by the plug-in's options translator itself,
  # never by its generic parameter export
  pmeta xres c4d_exportable BOOL false
  pmeta yres c4d_exportable BOOL false
  pmeta region_min_x c4d_exportable BOOL false
  pmeta region_min_y c4d_exportable BOOL false
  pmeta region_max_x c4d_exportable BOOL false
  pmeta region_max_y c4d_exportable BOOL false
  pmeta pixel_aspect_ratio c4d_exportable BOOL false
  pmeta camera c4d_exportable BOOL false
  pmeta outputs c4d_exportable BOOL false
  pmeta light_path_expressions c4d_exportable BOOL false
  pmeta buckets c4d_exportable BOOL false
  pmeta AA_seed c4d_exportable BOOL false
  pmeta AA_sample_clamp c4d_exportable BOOL false
  pmeta AA_sample_clamp_affects_aovs c4d_exportable BOOL false
  pmeta indirect_sample_clamp c4d_exportable BOOL false
  pmeta GI_sss_samples c4d_exportable BOOL false
  pmeta light_samples c4d_exportable BOOL false
  pmeta sss_use_autobump c4d_exportable BOOL false
  pmeta threads c4d_exportable BOOL false
  pmeta texture_searchpath c4d_exportable BOOL false
  pmeta procedural_searchpath c4d_exportable BOOL false
  pmeta plugin_searchpath c4d_exportable BOOL false
  pmeta texture_autotile c4d_exportable BOOL false
  pmeta texture_auto_generate_tx c4d_exportable BOOL false
  pmeta texture_use_existing_tx c4d_exportable BOOL false
  pmeta frame c4d_exportable BOOL false
  pmeta fps c4d_exportable BOOL false
  pmeta reference_time c4d_exportable BOOL false
  pmeta meters_per_unit c4d_exportable BOOL false
  pmeta scene_units_name c4d_exportable BOOL false
  pmeta AA_samples_max c4d_exportable BOOL false
  pmeta background c4d_exportable BOOL false
  pmeta shader_override c4d_exportable BOOL false
  pmeta aov_shaders c4d_exportable BOOL false
  pmeta color_manager c4d_exportable BOOL false
)");
