#include "entry_table.h"

// Shaders that node-material previews and the viewport material read: a car paint surface
// and the converter that shows a vector output as a colour.
static const ox::EntryTable kPreviewShaders("58_preview_shaders", R"(
entry car_paint shader CLOSURE
  param base FLOAT 1
  param base_color RGB 1 1 1
  param base_roughness FLOAT 0
  param specular FLOAT 1
  param specular_color RGB 1 1 1
  param specular_flip_flop RGB 1 1 1
  param specular_light_facing RGB 1 1 1
  param specular_falloff FLOAT 0
  param specular_roughness FLOAT 0.05
  param specular_IOR FLOAT 1.52
  param transmission_color RGB 1 1 1
  param flake_color RGB 1 1 1
  param flake_density FLOAT 0.5
  param coat FLOAT 1
  param coat_color RGB 1 1 1
  param coat_roughness FLOAT 0
  param coat_IOR FLOAT 1.5
  param flake_coord_space INT 0
  param pref_name STRING "Pref"

entry vector_to_rgb shader RGB
  param input VECTOR 0 0 0
  param mode ENUM raw raw,normalized,canonical
)");
