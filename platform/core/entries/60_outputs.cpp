#include "entry_table.h"

// Filters, drivers and imagers.
static const ox::EntryTable kOutputs("60_outputs", R"(
entry gaussian_filter filter NONE
  param width FLOAT 2

entry box_filter filter NONE
  param width FLOAT 1

entry triangle_filter filter NONE
  param width FLOAT 2

entry blackman_harris_filter filter NONE
  param width FLOAT 3

entry closest_filter filter NONE
  param width FLOAT 1

entry variance_filter filter NONE
  param width FLOAT 2
  param scalar_mode BOOL false
  param filter_weights STRING "gaussian"

entry denoise_optix_filter filter NONE
  param width FLOAT 1

entry driver_exr driver NONE
  include driver_base
  param compression ENUM zip none,rle,zips,zip,piz,pxr24,b44,b44a,dwaa,dwab
  param half_precision BOOL false
  param tiled BOOL false
  param preserve_layer_name BOOL false
  param autocrop BOOL false
  param append BOOL false
  param multipart BOOL false
  param custom_attributes ARRAY STRING
  pmeta filename c4d_file_extension STRING "exr"

entry driver_deepexr driver NONE
  include driver_base
  param compression ENUM zip none,rle,zips,zip,piz,pxr24,b44,b44a,dwaa,dwab
  param half_precision BOOL false
  param tiled BOOL false
  param subpixel_merge BOOL true
  param use_RGB_opacity BOOL false
  param alpha_tolerance FLOAT 0.01
  param depth_tolerance FLOAT 0.01
  param alpha_half_precision BOOL false
  param depth_half_precision BOOL false
  param layer_tolerance ARRAY FLOAT
  param layer_half_precision ARRAY BOOL
  param layer_enable_filtering ARRAY BOOL
  param append BOOL false
  pmeta filename c4d_file_extension STRING "exr"
  pmeta layer_tolerance default FLOAT 0.01
  pmeta layer_half_precision default BOOL true
  pmeta layer_enable_filtering default BOOL true

entry driver_png driver NONE
  include driver_base
  param format ENUM int8 int8,int16
  param dither BOOL true
  param skip_alpha BOOL false
  param unpremult_alpha BOOL false
  pmeta filename c4d_file_extension STRING "png"

entry driver_jpeg driver NONE
  include driver_base
  param quality INT 100
  param dither BOOL true
  pmeta filename c4d_file_extension STRING "jpg"

entry driver_tiff driver NONE
  include driver_base
  param compression ENUM lzw none,lzw,ccittrle,zip,packbits
  param format ENUM int8 int8,int16,float32
  param tiled BOOL false
  param dither BOOL true
  param unpremult_alpha BOOL false
  param skip_alpha BOOL false
  param append BOOL false
  pmeta filename c4d_file_extension STRING "tif"

entry imager_denoiser_oidn imager NONE
  include imager_base
  meta c4d_imager_fullframe BOOL true
  param output_suffix STRING "_denoised"
  param denoise_outputs BOOL false
  param quality ENUM high fast,balanced,high

entry imager_denoiser_optix imager NONE
  include imager_base
  meta c4d_imager_fullframe BOOL true
  param output_suffix STRING "_denoised"
  param denoise_outputs BOOL false
  param blend FLOAT 0
  param clamp BOOL false
  param clamp_min FLOAT 0
  param clamp_max FLOAT 10

entry imager_denoiser_vexel imager NONE
  include imager_base
  meta c4d_imager_fullframe BOOL true
  param output_suffix STRING "_denoised"
  param temporal BOOL false

entry imager_overlay imager NONE
  include imager_base
  param output_suffix STRING ""
  param text STRING ""
  param font STRING ""
  param font_size INT 16
  param font_color RGB 1 1 1
  param background_color RGB 0 0 0
  param background_opacity FLOAT 0.5
  param valign INT 2
  param halign INT 0
  param margin_left INT 10
  param margin_right INT 10
  param margin_top INT 10
  param margin_bottom INT 10

entry imager_light_mixer imager NONE
  include imager_base
  param layer_name ARRAY STRING
  param layer_enable ARRAY BOOL
  param layer_solo ARRAY BOOL
  param layer_intensity ARRAY FLOAT
  param layer_exposure ARRAY FLOAT
  param layer_tint ARRAY RGB
  param output_name STRING ""

entry imager_color_curves imager NONE
  include imager_base
  param working_color_space STRING ""
  param RGB_position ARRAY FLOAT
  param RGB_value ARRAY FLOAT
  param RGB_interpolation ARRAY INT
  param R_position ARRAY FLOAT
  param R_value ARRAY FLOAT
  param R_interpolation ARRAY INT
  param G_position ARRAY FLOAT
  param G_value ARRAY FLOAT
  param G_interpolation ARRAY INT
  param B_position ARRAY FLOAT
  param B_value ARRAY FLOAT
  param B_interpolation ARRAY INT

entry imager_tonemap imager NONE
  include imager_base
  param mode ENUM filmic filmic,reinhard,lut,neutral
  param lut_filename STRING ""
  pmeta lut_filename widget STRING "filename"
  pmeta lut_filename c4d_file_extension STRING "cube 3dl csp spi1d spi3d"
  param lut_working_color_space STRING ""
  param filmic_white_point FLOAT 11.2
  param filmic_toe_strength FLOAT 0.5
  param filmic_toe_length FLOAT 0.5
  param filmic_shoulder_strength FLOAT 2
  param filmic_shoulder_length FLOAT 0.5
  param reinhard_shadows FLOAT 1
  param reinhard_highlights FLOAT 1

entry imager_exposure imager NONE
  include imager_base
  param exposure FLOAT 0

entry imager_white_balance imager NONE
  include imager_base
  param mode ENUM temperature illuminant,temperature,custom
  param illuminant ENUM d65 a,d50,d55,d65,d75,e,f2,f7,f11
  param temperature FLOAT 6500
  param custom RGB 1 1 1
)");
