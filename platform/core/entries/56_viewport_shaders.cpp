#include "entry_table.h"

// Shaders the viewport evaluator reads that the other tables lack: a procedural, value
// remapping, random colours, conversions between colour models, shader mixing and the
// layered surface family.
static const ox::EntryTable kViewportShaders("56_viewport_shaders", R"(
entry checkerboard shader RGB
  param color1 RGB 1 1 1
  param color2 RGB 0 0 0
  param u_frequency FLOAT 1
  param v_frequency FLOAT 1
  param u_offset FLOAT 0
  param v_offset FLOAT 0
  param contrast FLOAT 1
  param filter_strength FLOAT 1
  param filter_offset FLOAT 0
  param uvset STRING ""

entry range shader RGB
  param input RGB 0 0 0
  param input_min FLOAT 0
  param input_max FLOAT 1
  param output_min FLOAT 0
  param output_max FLOAT 1
  param smoothstep BOOL false
  param contrast FLOAT 1
  param contrast_pivot FLOAT 0.5
  param bias FLOAT 0.5
  param gain FLOAT 0.5

entry random shader RGB
  param input_type ENUM int int,float,rgb
  param seed INT 0
  param input_int INT 0
  param input_float FLOAT 0
  param input_color RGB 0 0 0
  param grayscale BOOL false

entry color_convert shader RGB
  param input RGB 0 0 0
  param from ENUM RGB RGB,XYZ,xyY,HSL,HSV
  param to ENUM HSV RGB,XYZ,xyY,HSL,HSV

entry negate shader RGB
  param input RGB 0 0 0

entry mix_shader shader CLOSURE
  param mode ENUM blend blend,add
  param mix FLOAT 0.5
  param shader1 CLOSURE
  param shader2 CLOSURE

entry switch_shader shader CLOSURE
  param index INT 0
  param input0 CLOSURE
  param input1 CLOSURE
  param input2 CLOSURE
  param input3 CLOSURE
  param input4 CLOSURE
  param input5 CLOSURE
  param input6 CLOSURE
  param input7 CLOSURE
  param input8 CLOSURE
  param input9 CLOSURE
  param input10 CLOSURE
  param input11 CLOSURE
  param input12 CLOSURE
  param input13 CLOSURE
  param input14 CLOSURE
  param input15 CLOSURE
  param input16 CLOSURE
  param input17 CLOSURE
  param input18 CLOSURE
  param input19 CLOSURE

entry alLayer shader RGB
  param mix FLOAT 0
  param layer1 RGB 0 0 0
  param layer2 RGB 0 0 0

entry alLayerColor shader RGB
  param layer1 RGB 0 0 0
  param layer1a FLOAT 1
  param layer1blend INT 0
  param layer2 RGB 0 0 0
  param layer2a FLOAT 0
  param layer2blend INT 0
  param layer3 RGB 0 0 0
  param layer3a FLOAT 0
  param layer3blend INT 0
  param layer4 RGB 0 0 0
  param layer4a FLOAT 0
  param layer4blend INT 0
  param layer5 RGB 0 0 0
  param layer5a FLOAT 0
  param layer5blend INT 0
  param layer6 RGB 0 0 0
  param layer6a FLOAT 0
  param layer6blend INT 0
  param layer7 RGB 0 0 0
  param layer7a FLOAT 0
  param layer7blend INT 0
  param layer8 RGB 0 0 0
  param layer8a FLOAT 0
  param layer8blend INT 0

entry alSurface shader CLOSURE
  param diffuseStrength FLOAT 1
  param diffuseColor RGB 0.18 0.18 0.18
  param specular1Strength FLOAT 1
  param specular1Color RGB 1 1 1
  param emissionStrength FLOAT 0
  param emissionColor RGB 1 1 1
)");
