#include "entry_table.h"

// Small shaders that carry their own enabling rules in the host's legacy networks.
static const ox::EntryTable kFamilyShaders("57_family_shaders", R"(
entry blackbody shader RGB
  param temperature FLOAT 6500
  param normalize BOOL true
  param intensity FLOAT 1

entry shadow_matte shader RGBA
  param background ENUM scene_background scene_background,background_color
  param background_type INT 0
  param shadow_color RGB 0 0 0
  param shadow_opacity FLOAT 1
  param background_color RGB 0 0 0
  param diffuse_color RGB 1 1 1
  param diffuse_use_background BOOL true
  param diffuse_intensity FLOAT 0.7
  param indirect_diffuse_enable BOOL false
  param indirect_specular_enable BOOL false
  param specular_color RGB 1 1 1
  param specular_intensity FLOAT 1
  param specular_roughness FLOAT 0.2
  param specular_IOR FLOAT 1.5
  param alpha_mask BOOL true
  param aov_shadow_matte STRING "shadow_matte"

entry trigo shader RGB
  param input RGB 0 0 0
  param function ENUM cos acos,asin,atan,acosh,asinh,atanh,cos,sin,tan,cosh,sinh,tanh
  param units ENUM radians radians,degrees
  param frequency FLOAT 1
  param phase FLOAT 0

entry volume_collector shader CLOSURE
  param scattering_source ENUM parameter parameter,channel
  param scattering RGB 0 0 0
  param scattering_channel STRING ""
  param attenuation_source ENUM parameter parameter,channel,scattering
  param attenuation RGB 0 0 0
  param attenuation_channel STRING ""
  param emission_source ENUM parameter parameter,channel
  param emission RGB 0 0 0
  param emission_channel STRING ""
)");
