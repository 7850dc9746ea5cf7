// Host Ids of the renderer's node space, in one fixed order: the space and its end node, the
// editor widgets, knot interpolations, the host's group and reroute nodes, the shader nodes
// with handling of their own, output ports and port lists, then parameter, port and
// enum-value names, then the host's element types, node categories and node attributes. Each is declared once, in a
// row of its group below; ALL is made from the rows.
#pragma once
#include <array>

#include "c4d_types.h"
#include "maxon/id.h"
#include "maxon/string.h"

namespace NodeSpaceIds {

// The node space, its material end node, the viewport preview request and the space's data types.
#define TAMRIK_NODE_SPACE_SPACE(ID) \
  ID(NODESPACE, "com.quandrel.ostrel.nodespace") \
  ID(MATERIAL, "com.quandrel.ostrel.material") \
  ID(PREVIEW_REQUEST_VIEWPORT, "com.quandrel.ostrel.previewimagerequest.viewport") \
  ID(DATATYPE_CLOSURE, "com.quandrel.ostrel.datatype.closure") \
  ID(DATATYPE_VCOLOR, "com.quandrel.ostrel.datatype.vcolor")

// The space's own editor widgets.
#define TAMRIK_NODE_SPACE_OWN_UI(ID) \
  ID(UI_COLOR_SPACE, "com.quandrel.ostrel.ui.color_space") \
  ID(UI_DIRECTORY, "com.quandrel.ostrel.ui.directory") \
  ID(UI_MULTILINE, "com.quandrel.ostrel.ui.multiline") \
  ID(UI_STATICTEXT, "com.quandrel.ostrel.ui.statictext") \
  ID(UI_VCOLOR, "com.quandrel.ostrel.ui.vcolor") \
  ID(UI_PRESET_POPUP, "com.quandrel.ostrel.ui.preset_popup")

// The host's editor widgets.
#define TAMRIK_NODE_SPACE_HOST_UI(ID) \
  ID(HOST_UI_BOOL, "net.maxon.ui.bool") \
  ID(HOST_UI_NUMBER, "net.maxon.ui.number") \
  ID(HOST_UI_ENUM, "net.maxon.ui.enum") \
  ID(HOST_UI_COLOR, "net.maxon.ui.color") \
  ID(HOST_UI_COLORALPHA, "net.maxon.ui.coloralpha") \
  ID(HOST_UI_STRING, "net.maxon.ui.string") \
  ID(HOST_UI_URL, "net.maxon.ui.url") \
  ID(HOST_UI_PRSMATRIX, "net.maxon.ui.prsmatrix") \
  ID(HOST_UI_BASELINK, "net.maxon.ui.baselink") \
  ID(HOST_UI_LINKEDPORT, "net.maxon.ui.linkedport") \
  ID(HOST_UI_VARIADICPORT, "net.maxon.ui.variadicport") \
  ID(HOST_UI_NUMBER_TIMEVALUE, "net.maxon.ui.number.timevalue")

// Spline knot interpolations and gradient knot interpolations.
#define TAMRIK_NODE_SPACE_KNOTS(ID) \
  ID(SMOOTHKNOT, "smoothknot") \
  ID(CUBICKNOT, "cubicknot") \
  ID(LINEARKNOT, "linearknot") \
  ID(NONE, "none") \
  ID(BLEND, "blend") \
  ID(CUBICBIAS, "cubicbias")

// The host's group and reroute nodes.
#define TAMRIK_NODE_SPACE_HOST_NODES(ID) \
  ID(GROUP_NODE, "net.maxon.node.group") \
  ID(REROUTE, "net.maxon.node.reroute")

// Renderer shader nodes with handling of their own.
#define TAMRIK_NODE_SPACE_SHADERS(ID) \
  ID(SHADER_C4D_NOISE, "com.quandrel.ostrel.shader.c4d_noise") \
  ID(SHADER_C4D_VERTEX_MAP, "com.quandrel.ostrel.shader.c4d_vertex_map") \
  ID(SHADER_C4D_SUBSTANCE_SHADER, "com.quandrel.ostrel.shader.c4d_substance_shader") \
  ID(SHADER_CAR_PAINT, "com.quandrel.ostrel.shader.car_paint") \
  ID(SHADER_DISTANCE, "com.quandrel.ostrel.shader.distance") \
  ID(SHADER_IMAGE, "com.quandrel.ostrel.shader.image") \
  ID(SHADER_LAMBERT, "com.quandrel.ostrel.shader.lambert") \
  ID(SHADER_LAYER_FLOAT, "com.quandrel.ostrel.shader.layer_float") \
  ID(SHADER_LAYER_SHADER, "com.quandrel.ostrel.shader.layer_shader") \
  ID(SHADER_OBJECT, "com.quandrel.ostrel.shader.object") \
  ID(SHADER_OPENPBR_SURFACE, "com.quandrel.ostrel.shader.openpbr_surface") \
  ID(SHADER_OSL, "com.quandrel.ostrel.shader.osl") \
  ID(SHADER_RAMP_FLOAT, "com.quandrel.ostrel.shader.ramp_float") \
  ID(SHADER_RAMP_RGB, "com.quandrel.ostrel.shader.ramp_rgb") \
  ID(SHADER_REFERENCE, "com.quandrel.ostrel.shader.reference") \
  ID(SHADER_STANDARD_SURFACE, "com.quandrel.ostrel.shader.standard_surface") \
  ID(SHADER_STANDARD_VOLUME, "com.quandrel.ostrel.shader.standard_volume") \
  ID(SHADER_TOON, "com.quandrel.ostrel.shader.toon") \
  ID(SHADER_USER_DATA_FLOAT, "com.quandrel.ostrel.shader.user_data_float") \
  ID(SHADER_USER_DATA_INT, "com.quandrel.ostrel.shader.user_data_int") \
  ID(SHADER_USER_DATA_RGB, "com.quandrel.ostrel.shader.user_data_rgb") \
  ID(SHADER_USER_DATA_RGBA, "com.quandrel.ostrel.shader.user_data_rgba")

// Output ports and the port lists.
#define TAMRIK_NODE_SPACE_OUTPUTS(ID) \
  ID(UNDERSCORE_OUTPUT, "_output") \
  ID(OUTPUT_R, "output.r") \
  ID(OUTPUT_G, "output.g") \
  ID(OUTPUT_B, "output.b") \
  ID(OUTPUT_A, "output.a") \
  ID(OUTPUT_X, "output.x") \
  ID(OUTPUT_Y, "output.y") \
  ID(OUTPUT_Z, "output.z") \
  ID(INPUTS, "<") \
  ID(OUTPUTS, ">")

// Parameter, port and enum-value names.
#define TAMRIK_NODE_SPACE_NAMES(ID) \
  ID(ABSOLUTE, "absolute") \
  ID(ADD_COLOR_CORRECT, "add_color_correct") \
  ID(ADD_FILTER, "add_filter") \
  ID(ALPHA, "alpha") \
  ID(ALPHA_OPERATION1, "alpha_operation1") \
  ID(ALPHA_OPERATION2, "alpha_operation2") \
  ID(ANIMATION_SPEED, "animation_speed") \
  ID(AOV_NAME, "aov_name") \
  ID(ASSET, "asset") \
  ID(ATTRIBUTE, "attribute") \
  ID(ATTR_MENU, "attr_menu") \
  ID(AVAILABLE_CHANNELS, "available_channels") \
  ID(BASE, "base") \
  ID(BASE_COLOR, "base_color") \
  ID(BASE_DIFFUSE_ROUGHNESS, "base_diffuse_roughness") \
  ID(BASE_METALNESS, "base_metalness") \
  ID(BASE_WEIGHT, "base_weight") \
  ID(BEZIER, "bezier") \
  ID(BIAS, "bias") \
  ID(BRIGHTNESS, "brightness") \
  ID(BUMP_HEIGHT, "bump_height") \
  ID(BUMP_MAP, "bump_map") \
  ID(CHANNEL, "channel") \
  ID(COAT, "coat") \
  ID(COAT_ANISOTROPY, "coat_anisotropy") \
  ID(COAT_COLOR, "coat_color") \
  ID(COAT_IOR, "coat_IOR") \
  ID(COAT_IOR_LOWER, "coat_ior") \
  ID(COAT_NORMAL, "coat_normal") \
  ID(COAT_ROTATION, "coat_rotation") \
  ID(COAT_ROUGHNESS, "coat_roughness") \
  ID(COAT_ROUGHNESS_ANISOTROPY, "coat_roughness_anisotropy") \
  ID(COAT_WEIGHT, "coat_weight") \
  ID(CODE, "code") \
  ID(COLOR, "color") \
  ID(COLOR_CORRECT_ADDED, "color_correct_added") \
  ID(COLOR_CORRECT_LINK, "color_correct_link") \
  ID(COLOR_SPACE, "color_space") \
  ID(COLOR_TO_SIGNED, "color_to_signed") \
  ID(COLOR1, "color1") \
  ID(COLOR2, "color2") \
  ID(COMPATIBILITY, "compatibility") \
  ID(COMPILE_RESULT, "compile_result") \
  ID(CONTRAST, "contrast") \
  ID(CONVERT_TO_OPENPBR, "convert_to_openpbr") \
  ID(CUBIC, "cubic") \
  ID(CYCLES, "cycles") \
  ID(DATA_TYPE, "data_type") \
  ID(DELETE_PRESET, "delete_preset") \
  ID(DELTA, "delta") \
  ID(DENSITY, "density") \
  ID(DENSITY_CHANNEL, "density_channel") \
  ID(DENSITY_CHANNEL_PRESETS, "density_channel_presets") \
  ID(DETAIL_ATTENUATION, "detail_attenuation") \
  ID(DIELECTRIC_PRIORITY, "dielectric_priority") \
  ID(DIFFUSE_ROUGHNESS, "diffuse_roughness") \
  ID(DISPLACEMENT, "displacement") \
  ID(EDIT, "edit") \
  ID(EMISSION, "emission") \
  ID(EMISSION_CHANNEL, "emission_channel") \
  ID(EMISSION_CHANNEL_PRESETS, "emission_channel_presets") \
  ID(EMISSION_COLOR, "emission_color") \
  ID(EMISSION_LUMINANCE, "emission_luminance") \
  ID(EMISSION_MODE, "emission_mode") \
  ID(ENABLE1, "enable1") \
  ID(ENABLE2, "enable2") \
  ID(ENABLE3, "enable3") \
  ID(FILENAME, "filename") \
  ID(GEOMETRY, "geometry") \
  ID(GEOMETRY_NORMAL, "geometry_normal") \
  ID(GEOMETRY_OPACITY, "geometry_opacity") \
  ID(GEOMETRY_TANGENT, "geometry_tangent") \
  ID(GEOMETRY_THIN_WALLED, "geometry_thin_walled") \
  ID(GLOBAL_SCALE, "global_scale") \
  ID(GRADIENT, "gradient") \
  ID(HIGH_CLIP, "high_clip") \
  ID(IN, "in") \
  ID(INPUT, "input") \
  ID(INPUT1, "input1") \
  ID(INPUT2, "input2") \
  ID(INPUT3, "input3") \
  ID(INPUT_INT, "input_int") \
  ID(INPUT_FLOAT, "input_float") \
  ID(INPUT_VECTOR, "input_vector") \
  ID(INPUT_VECTOR_METER, "input_vector_meter") \
  ID(INPUT_COLOR, "input_color") \
  ID(INPUT_STRING, "input_string") \
  ID(INTERPOLATION, "interpolation") \
  ID(INVERT, "invert") \
  ID(INVERT_X, "invert_x") \
  ID(INVERT_Y, "invert_y") \
  ID(INVERT_Z, "invert_z") \
  ID(KD, "Kd") \
  ID(KD_COLOR, "Kd_color") \
  ID(LAST_AOV_NAME, "last_aov_name") \
  ID(LIGHTS, "lights") \
  ID(LINEAR, "linear") \
  ID(LOAD_PRESET, "load_preset") \
  ID(LOAD_TEXTURES, "load_textures") \
  ID(LOCATE, "locate") \
  ID(LOOP_PERIOD, "loop_period") \
  ID(LOW_CLIP, "low_clip") \
  ID(MATERIAL_TYPE, "material_type") \
  ID(METAL_PRESETS, "metal_presets") \
  ID(METAL_PRESETS_MENU, "metal_presets_menu") \
  ID(METALNESS, "metalness") \
  ID(MIPMAP_BIAS, "mipmap_bias") \
  ID(MIX1, "mix1") \
  ID(MIX2, "mix2") \
  ID(MIX3, "mix3") \
  ID(MODE, "mode") \
  ID(MOVEMENT, "movement") \
  ID(NOISE, "noise") \
  ID(NORMAL, "normal") \
  ID(NORMAL_DISPLACEMENT_INPUT, "normal_displacement_input") \
  ID(NORMAL_DISPLACEMENT_SCALE, "normal_displacement_scale") \
  ID(NORMAL_DISPLACEMENT_ZERO_VALUE, "normal_displacement_zero_value") \
  ID(OBJECT, "object") \
  ID(OCTAVES, "octaves") \
  ID(OPACITY, "opacity") \
  ID(OPEN_EDITOR, "open_editor") \
  ID(OPERATION1, "operation1") \
  ID(OPERATION2, "operation2") \
  ID(OPERATION3, "operation3") \
  ID(ORDER, "order") \
  ID(OUTPUT, "output") \
  ID(PARAM, "param") \
  ID(PARAM_DATATYPE, "param_datatype") \
  ID(PARAM_MENU, "param_menu") \
  ID(PARAM_NAME, "param_name") \
  ID(POINTS, "points") \
  ID(POSITION, "position") \
  ID(POSITIONX, "positionx") \
  ID(POSITIONY, "positiony") \
  ID(PREVIEW_SCALE, "preview_scale") \
  ID(PROJECT_ENVIRONMENT, "project_environment") \
  ID(REF, "ref") \
  ID(RELATIVE_SCALE, "relative_scale") \
  ID(RELOAD, "reload") \
  ID(REMOVE_COLOR_CORRECT, "remove_color_correct") \
  ID(REMOVE_FILTER, "remove_filter") \
  ID(RENDER_PREVIEW, "render_preview") \
  ID(RENDER_SHADER_PREVIEWS, "render_shader_previews") \
  ID(SAMPLING, "sampling") \
  ID(SAMPLE_RATE, "sample_rate") \
  ID(SAVE_PRESET, "save_preset") \
  ID(SCALE, "scale") \
  ID(SCALE_FRAME, "scale_frame") \
  ID(SCATTER_CHANNEL_PRESETS, "scatter_channel_presets") \
  ID(SCATTER_COLOR_CHANNEL, "scatter_color_channel") \
  ID(SEED, "seed") \
  ID(SHADER, "shader") \
  ID(SINGLE_CHANNEL, "single_channel") \
  ID(SPACE, "space") \
  ID(SPECULAR, "specular") \
  ID(SPECULAR_ANISOTROPY, "specular_anisotropy") \
  ID(SPECULAR_COLOR, "specular_color") \
  ID(SPECULAR_IOR, "specular_IOR") \
  ID(SPECULAR_IOR_LOWER, "specular_ior") \
  ID(SPECULAR_ROUGHNESS, "specular_roughness") \
  ID(SPECULAR_ROUGHNESS_ANISOTROPY, "specular_roughness_anisotropy") \
  ID(SPECULAR_ROTATION, "specular_rotation") \
  ID(SPECULAR_WEIGHT, "specular_weight") \
  ID(SPEED, "speed") \
  ID(SPLINE, "spline") \
  ID(SSCALE, "sscale") \
  ID(SSS_PRESETS, "sss_presets") \
  ID(START_CHANNEL, "start_channel") \
  ID(STRENGTH, "strength") \
  ID(SUBSURFACE, "subsurface") \
  ID(SUBSURFACE_ANISOTROPY, "subsurface_anisotropy") \
  ID(SUBSURFACE_COLOR, "subsurface_color") \
  ID(SUBSURFACE_PRESETS, "subsurface_presets") \
  ID(SUBSURFACE_RADIUS, "subsurface_radius") \
  ID(SUBSURFACE_RADIUS_SCALE, "subsurface_radius_scale") \
  ID(SUBSURFACE_SCALE, "subsurface_scale") \
  ID(SUBSURFACE_SCATTER_ANISOTROPY, "subsurface_scatter_anisotropy") \
  ID(SUBSURFACE_WEIGHT, "subsurface_weight") \
  ID(SWAP_INPUTS, "swap_inputs") \
  ID(TANGENTLEFT, "tangentleft") \
  ID(TANGENTRIGHT, "tangentright") \
  ID(TANGENT, "tangent") \
  ID(TANGENT_SPACE, "tangent_space") \
  ID(TEMPERATURE_CHANNEL, "temperature_channel") \
  ID(TEMPERATURE_CHANNEL_PRESETS, "temperature_channel_presets") \
  ID(TEXTURE_FOLDER, "texture_folder") \
  ID(THIN_WALLED, "thin_walled") \
  ID(TIMING_ENABLE, "timing_enable") \
  ID(TIMING_FPS, "timing_fps") \
  ID(TIMING_FROM, "timing_from") \
  ID(TIMING_LOOPS, "timing_loops") \
  ID(TIMING_MODE, "timing_mode") \
  ID(TIMING_RANGEFROM, "timing_rangefrom") \
  ID(TIMING_RANGETO, "timing_rangeto") \
  ID(TIMING_TIMING, "timing_timing") \
  ID(TIMING_TO, "timing_to") \
  ID(TIMEPERIOD, "timeperiod") \
  ID(TIMING_CALCULATE, "timing_calculate") \
  ID(TRANSMISSION, "transmission") \
  ID(TRANSMISSION_COLOR, "transmission_color") \
  ID(TRANSMISSION_DEPTH, "transmission_depth") \
  ID(TRANSMISSION_DISPERSION, "transmission_dispersion") \
  ID(TRANSMISSION_DISPERSION_ABBE_NUMBER, "transmission_dispersion_abbe_number") \
  ID(TRANSMISSION_DISPERSION_SCALE, "transmission_dispersion_scale") \
  ID(TRANSMISSION_EXTRA_ROUGHNESS, "transmission_extra_roughness") \
  ID(TRANSMISSION_SCATTER, "transmission_scatter") \
  ID(TRANSMISSION_SCATTER_ANISOTROPY, "transmission_scatter_anisotropy") \
  ID(TRANSMISSION_TRANSMIT_AOVS, "transmission_transmit_aovs") \
  ID(TRANSMISSION_WEIGHT, "transmission_weight") \
  ID(TRANSMIT_AOVS, "transmit_aovs") \
  ID(TRANSPARENT_CHANNEL, "transparent_channel") \
  ID(TRANSPARENT_CHANNEL_PRESETS, "transparent_channel_presets") \
  ID(TSCALE, "tscale") \
  ID(UNIFORM_SCALE, "uniform_scale") \
  ID(UNIFORM_SSS_RADIUS, "uniform_sss_radius") \
  ID(USE_AS_ENVIRONMENT, "use_as_environment") \
  ID(USE_GEOMETRY, "use_geometry") \
  ID(VECTOR_DISPLACEMENT_COLOR_TO_SIGNED, "vector_displacement_color_to_signed") \
  ID(VECTOR_DISPLACEMENT_INPUT, "vector_displacement_input") \
  ID(VECTOR_DISPLACEMENT_INVERT_X, "vector_displacement_invert_x") \
  ID(VECTOR_DISPLACEMENT_INVERT_Y, "vector_displacement_invert_y") \
  ID(VECTOR_DISPLACEMENT_INVERT_Z, "vector_displacement_invert_z") \
  ID(VECTOR_DISPLACEMENT_ORDER, "vector_displacement_order") \
  ID(VECTOR_DISPLACEMENT_SCALE, "vector_displacement_scale") \
  ID(VECTOR_DISPLACEMENT_SPACE, "vector_displacement_space") \
  ID(VECTOR_DISPLACEMENT_TANGENT, "vector_displacement_tangent") \
  ID(VIEWPORT, "viewport") \
  ID(VIEWPORT_PREVIEW, "viewport_preview")

// The host's element types, by which link ports name the types they accept.
#define TAMRIK_NODE_SPACE_HOST_TYPES(ID) \
  ID(HOST_OBASE, "Obase") \
  ID(HOST_TBASE, "Tbase") \
  ID(HOST_MBASE, "Mbase") \
  ID(HOST_XBASE, "Xbase") \
  ID(HOST_OCAMERA, "Ocamera")

// The host's node categories and node attributes.
#define TAMRIK_NODE_SPACE_HOST_CATEGORIES(ID) \
  ID(HOST_CATEGORY_UTILITY, "net.maxon.nodecategory.utility") \
  ID(HOST_CATEGORY_UNKNOWN, "net.maxon.nodecategory.unknown") \
  ID(HOST_NODE_COLOR, "net.maxon.node.base.color")

// Joins the groups into one list that takes a macro as its argument and applies it to each row.
// The list is expanded twice below, first to define the constants and then to collect their
// addresses, so names, texts and order cannot drift apart. A row added to a group shows up in both
// places by itself. A new group has to be named here too, and the place where it stands decides
// the position of its rows in ALL.
#define TAMRIK_NODE_SPACE_IDS(ID)                                                                  \
  TAMRIK_NODE_SPACE_SPACE(ID) TAMRIK_NODE_SPACE_OWN_UI(ID) TAMRIK_NODE_SPACE_HOST_UI(ID)            \
  TAMRIK_NODE_SPACE_KNOTS(ID) TAMRIK_NODE_SPACE_HOST_NODES(ID) TAMRIK_NODE_SPACE_SHADERS(ID)        \
  TAMRIK_NODE_SPACE_OUTPUTS(ID) TAMRIK_NODE_SPACE_NAMES(ID) TAMRIK_NODE_SPACE_HOST_TYPES(ID)              \
  TAMRIK_NODE_SPACE_HOST_CATEGORIES(ID)

// Turns a row into a definition: ID(INPUTS, "<") becomes inline const maxon::Id INPUTS("<"); with
// the semicolon coming from the macro, so rows carry no separators. Being inline, each constant is
// one object shared by all sources that include this header, and so the addresses in ALL are the
// same everywhere. A repeated constant name fails to compile, but a repeated text does not.
#define TAMRIK_NODE_SPACE_ID(name, text) inline const maxon::Id name(text);
// This expansion must come before ALL, which takes the addresses of the constants defined here.
// The constant names are free, while the texts have to match the graph's ids letter for letter.
// Case counts as well: SPECULAR_IOR is "specular_IOR" and SPECULAR_IOR_LOWER is "specular_ior",
// two different ports, and the same holds for COAT_IOR and COAT_IOR_LOWER. Likewise OUTPUT
// ("output") and UNDERSCORE_OUTPUT ("_output") are separate Ids.
TAMRIK_NODE_SPACE_IDS(TAMRIK_NODE_SPACE_ID)
#undef TAMRIK_NODE_SPACE_ID

// Every Id above in its order.
#define TAMRIK_NODE_SPACE_ADDRESS(name, text) &name,
inline const std::array ALL{TAMRIK_NODE_SPACE_IDS(TAMRIK_NODE_SPACE_ADDRESS)};
#undef TAMRIK_NODE_SPACE_ADDRESS
#undef TAMRIK_NODE_SPACE_SPACE
#undef TAMRIK_NODE_SPACE_OWN_UI
#undef TAMRIK_NODE_SPACE_HOST_UI
#undef TAMRIK_NODE_SPACE_KNOTS
#undef TAMRIK_NODE_SPACE_HOST_NODES
#undef TAMRIK_NODE_SPACE_SHADERS
#undef TAMRIK_NODE_SPACE_OUTPUTS
#undef TAMRIK_NODE_SPACE_NAMES
#undef TAMRIK_NODE_SPACE_HOST_TYPES
#undef TAMRIK_NODE_SPACE_HOST_CATEGORIES
#undef TAMRIK_NODE_SPACE_IDS

// The host's group node's name.
inline const maxon::String GROUP("group");

}  // namespace NodeSpaceIds
