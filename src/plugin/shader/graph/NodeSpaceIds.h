// Host Ids of the renderer's node space, in one fixed order: the space and its end node, the
// editor widgets, knot interpolations, the host's group and reroute nodes, the shader nodes
// with handling of their own, output ports and port lists, then parameter, port and
// enum-value names.
#pragma once
#include <array>

#include "c4d_types.h"
#include "maxon/id.h"
#include "maxon/string.h"

namespace NodeSpaceIds {

// The node space, its material end node, the viewport preview request and the space's data types.
inline const maxon::Id NODESPACE("com.quandrel.ostrel.nodespace");
inline const maxon::Id MATERIAL("com.quandrel.ostrel.material");
inline const maxon::Id PREVIEW_REQUEST_VIEWPORT("com.quandrel.ostrel.previewimagerequest.viewport");
inline const maxon::Id DATATYPE_CLOSURE("com.quandrel.ostrel.datatype.closure");
inline const maxon::Id DATATYPE_VCOLOR("com.quandrel.ostrel.datatype.vcolor");
// The space's own editor widgets.
inline const maxon::Id UI_COLOR_SPACE("com.quandrel.ostrel.ui.color_space");
inline const maxon::Id UI_DIRECTORY("com.quandrel.ostrel.ui.directory");
inline const maxon::Id UI_MULTILINE("com.quandrel.ostrel.ui.multiline");
inline const maxon::Id UI_STATICTEXT("com.quandrel.ostrel.ui.statictext");
inline const maxon::Id UI_VCOLOR("com.quandrel.ostrel.ui.vcolor");
inline const maxon::Id UI_PRESET_POPUP("com.quandrel.ostrel.ui.preset_popup");
// The host's editor widgets.
inline const maxon::Id HOST_UI_BOOL("net.maxon.ui.bool");
inline const maxon::Id HOST_UI_NUMBER("net.maxon.ui.number");
inline const maxon::Id HOST_UI_ENUM("net.maxon.ui.enum");
inline const maxon::Id HOST_UI_COLOR("net.maxon.ui.color");
inline const maxon::Id HOST_UI_COLORALPHA("net.maxon.ui.coloralpha");
inline const maxon::Id HOST_UI_STRING("net.maxon.ui.string");
inline const maxon::Id HOST_UI_URL("net.maxon.ui.url");
inline const maxon::Id HOST_UI_PRSMATRIX("net.maxon.ui.prsmatrix");
inline const maxon::Id HOST_UI_BASELINK("net.maxon.ui.baselink");
inline const maxon::Id HOST_UI_LINKEDPORT("net.maxon.ui.linkedport");
inline const maxon::Id HOST_UI_VARIADICPORT("net.maxon.ui.variadicport");
inline const maxon::Id HOST_UI_NUMBER_TIMEVALUE("net.maxon.ui.number.timevalue");
// Spline knot interpolations and gradient knot interpolations.
inline const maxon::Id SMOOTHKNOT("smoothknot");
inline const maxon::Id CUBICKNOT("cubicknot");
inline const maxon::Id LINEARKNOT("linearknot");
inline const maxon::Id NONE("none");
inline const maxon::Id BLEND("blend");
inline const maxon::Id CUBICBIAS("cubicbias");
// The host's group and reroute nodes.
inline const maxon::Id GROUP_NODE("net.maxon.node.group");
inline const maxon::Id REROUTE("net.maxon.node.reroute");
inline const maxon::String GROUP("group");
// Renderer shader nodes with handling of their own.
inline const maxon::Id SHADER_C4D_NOISE("com.quandrel.ostrel.shader.c4d_noise");
inline const maxon::Id SHADER_C4D_VERTEX_MAP("com.quandrel.ostrel.shader.c4d_vertex_map");
inline const maxon::Id SHADER_C4D_SUBSTANCE_SHADER("com.quandrel.ostrel.shader.c4d_substance_shader");
inline const maxon::Id SHADER_CAR_PAINT("com.quandrel.ostrel.shader.car_paint");
inline const maxon::Id SHADER_DISTANCE("com.quandrel.ostrel.shader.distance");
inline const maxon::Id SHADER_IMAGE("com.quandrel.ostrel.shader.image");
inline const maxon::Id SHADER_LAMBERT("com.quandrel.ostrel.shader.lambert");
inline const maxon::Id SHADER_LAYER_FLOAT("com.quandrel.ostrel.shader.layer_float");
inline const maxon::Id SHADER_LAYER_SHADER("com.quandrel.ostrel.shader.layer_shader");
inline const maxon::Id SHADER_OBJECT("com.quandrel.ostrel.shader.object");
inline const maxon::Id SHADER_OPENPBR_SURFACE("com.quandrel.ostrel.shader.openpbr_surface");
inline const maxon::Id SHADER_OSL("com.quandrel.ostrel.shader.osl");
inline const maxon::Id SHADER_RAMP_FLOAT("com.quandrel.ostrel.shader.ramp_float");
inline const maxon::Id SHADER_RAMP_RGB("com.quandrel.ostrel.shader.ramp_rgb");
inline const maxon::Id SHADER_REFERENCE("com.quandrel.ostrel.shader.reference");
inline const maxon::Id SHADER_STANDARD_SURFACE("com.quandrel.ostrel.shader.standard_surface");
inline const maxon::Id SHADER_STANDARD_VOLUME("com.quandrel.ostrel.shader.standard_volume");
inline const maxon::Id SHADER_TOON("com.quandrel.ostrel.shader.toon");
inline const maxon::Id SHADER_USER_DATA_FLOAT("com.quandrel.ostrel.shader.user_data_float");
inline const maxon::Id SHADER_USER_DATA_INT("com.quandrel.ostrel.shader.user_data_int");
inline const maxon::Id SHADER_USER_DATA_RGB("com.quandrel.ostrel.shader.user_data_rgb");
inline const maxon::Id SHADER_USER_DATA_RGBA("com.quandrel.ostrel.shader.user_data_rgba");
// Output ports and the port lists.
inline const maxon::Id UNDERSCORE_OUTPUT("_output");
inline const maxon::Id OUTPUT_R("output.r");
inline const maxon::Id OUTPUT_G("output.g");
inline const maxon::Id OUTPUT_B("output.b");
inline const maxon::Id OUTPUT_A("output.a");
inline const maxon::Id OUTPUT_X("output.x");
inline const maxon::Id OUTPUT_Y("output.y");
inline const maxon::Id OUTPUT_Z("output.z");
inline const maxon::Id INPUTS("<");
inline const maxon::Id OUTPUTS(">");
// Parameter, port and enum-value names.
inline const maxon::Id ABSOLUTE("absolute");
inline const maxon::Id ADD_COLOR_CORRECT("add_color_correct");
inline const maxon::Id ADD_FILTER("add_filter");
inline const maxon::Id ALPHA("alpha");
inline const maxon::Id ANIMATION_SPEED("animation_speed");
inline const maxon::Id AOV_NAME("aov_name");
inline const maxon::Id ASSET("asset");
inline const maxon::Id ATTRIBUTE("attribute");
inline const maxon::Id ATTR_MENU("attr_menu");
inline const maxon::Id AVAILABLE_CHANNELS("available_channels");
inline const maxon::Id BASE("base");
inline const maxon::Id BASE_COLOR("base_color");
inline const maxon::Id BASE_DIFFUSE_ROUGHNESS("base_diffuse_roughness");
inline const maxon::Id BASE_METALNESS("base_metalness");
inline const maxon::Id BASE_WEIGHT("base_weight");
inline const maxon::Id BEZIER("bezier");
inline const maxon::Id BIAS("bias");
inline const maxon::Id BRIGHTNESS("brightness");
inline const maxon::Id BUMP_HEIGHT("bump_height");
inline const maxon::Id BUMP_MAP("bump_map");
inline const maxon::Id CHANNEL("channel");
inline const maxon::Id COAT("coat");
inline const maxon::Id COAT_ANISOTROPY("coat_anisotropy");
inline const maxon::Id COAT_COLOR("coat_color");
inline const maxon::Id COAT_IOR("coat_IOR");
inline const maxon::Id COAT_IOR_LOWER("coat_ior");
inline const maxon::Id COAT_NORMAL("coat_normal");
inline const maxon::Id COAT_ROTATION("coat_rotation");
inline const maxon::Id COAT_ROUGHNESS("coat_roughness");
inline const maxon::Id COAT_ROUGHNESS_ANISOTROPY("coat_roughness_anisotropy");
inline const maxon::Id COAT_WEIGHT("coat_weight");
inline const maxon::Id CODE("code");
inline const maxon::Id COLOR("color");
inline const maxon::Id COLOR_CORRECT_ADDED("color_correct_added");
inline const maxon::Id COLOR_CORRECT_LINK("color_correct_link");
inline const maxon::Id COLOR_SPACE("color_space");
inline const maxon::Id COLOR_TO_SIGNED("color_to_signed");
inline const maxon::Id COLOR1("color1");
inline const maxon::Id COLOR2("color2");
inline const maxon::Id COMPATIBILITY("compatibility");
inline const maxon::Id COMPILE_RESULT("compile_result");
inline const maxon::Id CONTRAST("contrast");
inline const maxon::Id CONVERT_TO_OPENPBR("convert_to_openpbr");
inline const maxon::Id CUBIC("cubic");
inline const maxon::Id CYCLES("cycles");
inline const maxon::Id DATA_TYPE("data_type");
inline const maxon::Id DELETE_PRESET("delete_preset");
inline const maxon::Id DELTA("delta");
inline const maxon::Id DENSITY("density");
inline const maxon::Id DENSITY_CHANNEL("density_channel");
inline const maxon::Id DENSITY_CHANNEL_PRESETS("density_channel_presets");
inline const maxon::Id DETAIL_ATTENUATION("detail_attenuation");
inline const maxon::Id DIELECTRIC_PRIORITY("dielectric_priority");
inline const maxon::Id DIFFUSE_ROUGHNESS("diffuse_roughness");
inline const maxon::Id DISPLACEMENT("displacement");
inline const maxon::Id EDIT("edit");
inline const maxon::Id EMISSION("emission");
inline const maxon::Id EMISSION_CHANNEL("emission_channel");
inline const maxon::Id EMISSION_CHANNEL_PRESETS("emission_channel_presets");
inline const maxon::Id EMISSION_COLOR("emission_color");
inline const maxon::Id EMISSION_LUMINANCE("emission_luminance");
inline const maxon::Id EMISSION_MODE("emission_mode");
inline const maxon::Id ENABLE1("enable1");
inline const maxon::Id ENABLE2("enable2");
inline const maxon::Id ENABLE3("enable3");
inline const maxon::Id FILENAME("filename");
inline const maxon::Id GEOMETRY("geometry");
inline const maxon::Id GEOMETRY_NORMAL("geometry_normal");
inline const maxon::Id GEOMETRY_OPACITY("geometry_opacity");
inline const maxon::Id GEOMETRY_TANGENT("geometry_tangent");
inline const maxon::Id GEOMETRY_THIN_WALLED("geometry_thin_walled");
inline const maxon::Id GLOBAL_SCALE("global_scale");
inline const maxon::Id GRADIENT("gradient");
inline const maxon::Id HIGH_CLIP("high_clip");
inline const maxon::Id IN("in");
inline const maxon::Id INPUT("input");
inline const maxon::Id INPUT1("input1");
inline const maxon::Id INPUT2("input2");
inline const maxon::Id INPUT3("input3");
inline const maxon::Id INPUT_INT("input_int");
inline const maxon::Id INPUT_FLOAT("input_float");
inline const maxon::Id INPUT_VECTOR("input_vector");
inline const maxon::Id INPUT_VECTOR_METER("input_vector_meter");
inline const maxon::Id INPUT_COLOR("input_color");
inline const maxon::Id INPUT_STRING("input_string");
inline const maxon::Id INTERPOLATION("interpolation");
inline const maxon::Id INVERT("invert");
inline const maxon::Id INVERT_X("invert_x");
inline const maxon::Id INVERT_Y("invert_y");
inline const maxon::Id INVERT_Z("invert_z");
inline const maxon::Id KD("Kd");
inline const maxon::Id KD_COLOR("Kd_color");
inline const maxon::Id LAST_AOV_NAME("last_aov_name");
inline const maxon::Id LIGHTS("lights");
inline const maxon::Id LINEAR("linear");
inline const maxon::Id LOAD_PRESET("load_preset");
inline const maxon::Id LOAD_TEXTURES("load_textures");
inline const maxon::Id LOCATE("locate");
inline const maxon::Id LOOP_PERIOD("loop_period");
inline const maxon::Id LOW_CLIP("low_clip");
inline const maxon::Id MATERIAL_TYPE("material_type");
inline const maxon::Id METAL_PRESETS("metal_presets");
inline const maxon::Id METAL_PRESETS_MENU("metal_presets_menu");
inline const maxon::Id METALNESS("metalness");
inline const maxon::Id MIPMAP_BIAS("mipmap_bias");
inline const maxon::Id MIX1("mix1");
inline const maxon::Id MIX2("mix2");
inline const maxon::Id MIX3("mix3");
inline const maxon::Id MODE("mode");
inline const maxon::Id MOVEMENT("movement");
inline const maxon::Id NOISE("noise");
inline const maxon::Id NORMAL("normal");
inline const maxon::Id NORMAL_DISPLACEMENT_INPUT("normal_displacement_input");
inline const maxon::Id NORMAL_DISPLACEMENT_SCALE("normal_displacement_scale");
inline const maxon::Id NORMAL_DISPLACEMENT_ZERO_VALUE("normal_displacement_zero_value");
inline const maxon::Id OBJECT("object");
inline const maxon::Id OCTAVES("octaves");
inline const maxon::Id OPACITY("opacity");
inline const maxon::Id OPEN_EDITOR("open_editor");
inline const maxon::Id OPERATION1("operation1");
inline const maxon::Id OPERATION2("operation2");
inline const maxon::Id OPERATION3("operation3");
inline const maxon::Id ORDER("order");
inline const maxon::Id OUTPUT("output");
inline const maxon::Id PARAM("param");
inline const maxon::Id PARAM_DATATYPE("param_datatype");
inline const maxon::Id PARAM_MENU("param_menu");
inline const maxon::Id PARAM_NAME("param_name");
inline const maxon::Id POINTS("points");
inline const maxon::Id POSITION("position");
inline const maxon::Id POSITIONX("positionx");
inline const maxon::Id POSITIONY("positiony");
inline const maxon::Id PREVIEW_SCALE("preview_scale");
inline const maxon::Id PROJECT_ENVIRONMENT("project_environment");
inline const maxon::Id REF("ref");
inline const maxon::Id RELATIVE_SCALE("relative_scale");
inline const maxon::Id RELOAD("reload");
inline const maxon::Id REMOVE_COLOR_CORRECT("remove_color_correct");
inline const maxon::Id REMOVE_FILTER("remove_filter");
inline const maxon::Id RENDER_PREVIEW("render_preview");
inline const maxon::Id RENDER_SHADER_PREVIEWS("render_shader_previews");
inline const maxon::Id SAMPLING("sampling");
inline const maxon::Id SAMPLE_RATE("sample_rate");
inline const maxon::Id SAVE_PRESET("save_preset");
inline const maxon::Id SCALE("scale");
inline const maxon::Id SCALE_FRAME("scale_frame");
inline const maxon::Id SCATTER_CHANNEL_PRESETS("scatter_channel_presets");
inline const maxon::Id SCATTER_COLOR_CHANNEL("scatter_color_channel");
inline const maxon::Id SEED("seed");
inline const maxon::Id SHADER("shader");
inline const maxon::Id SINGLE_CHANNEL("single_channel");
inline const maxon::Id SPACE("space");
inline const maxon::Id SPECULAR("specular");
inline const maxon::Id SPECULAR_ANISOTROPY("specular_anisotropy");
inline const maxon::Id SPECULAR_COLOR("specular_color");
inline const maxon::Id SPECULAR_IOR("specular_IOR");
inline const maxon::Id SPECULAR_IOR_LOWER("specular_ior");
inline const maxon::Id SPECULAR_ROUGHNESS("specular_roughness");
inline const maxon::Id SPECULAR_ROUGHNESS_ANISOTROPY("specular_roughness_anisotropy");
inline const maxon::Id SPECULAR_ROTATION("specular_rotation");
inline const maxon::Id SPECULAR_WEIGHT("specular_weight");
inline const maxon::Id SPEED("speed");
inline const maxon::Id SPLINE("spline");
inline const maxon::Id SSCALE("sscale");
inline const maxon::Id SSS_PRESETS("sss_presets");
inline const maxon::Id START_CHANNEL("start_channel");
inline const maxon::Id STRENGTH("strength");
inline const maxon::Id SUBSURFACE("subsurface");
inline const maxon::Id SUBSURFACE_ANISOTROPY("subsurface_anisotropy");
inline const maxon::Id SUBSURFACE_COLOR("subsurface_color");
inline const maxon::Id SUBSURFACE_PRESETS("subsurface_presets");
inline const maxon::Id SUBSURFACE_RADIUS("subsurface_radius");
inline const maxon::Id SUBSURFACE_RADIUS_SCALE("subsurface_radius_scale");
inline const maxon::Id SUBSURFACE_SCALE("subsurface_scale");
inline const maxon::Id SUBSURFACE_SCATTER_ANISOTROPY("subsurface_scatter_anisotropy");
inline const maxon::Id SUBSURFACE_WEIGHT("subsurface_weight");
inline const maxon::Id SWAP_INPUTS("swap_inputs");
inline const maxon::Id TANGENTLEFT("tangentleft");
inline const maxon::Id TANGENTRIGHT("tangentright");
inline const maxon::Id TANGENT("tangent");
inline const maxon::Id TANGENT_SPACE("tangent_space");
inline const maxon::Id TEMPERATURE_CHANNEL("temperature_channel");
inline const maxon::Id TEMPERATURE_CHANNEL_PRESETS("temperature_channel_presets");
inline const maxon::Id TEXTURE_FOLDER("texture_folder");
inline const maxon::Id THIN_WALLED("thin_walled");
inline const maxon::Id TIMING_ENABLE("timing_enable");
inline const maxon::Id TIMING_FPS("timing_fps");
inline const maxon::Id TIMING_FROM("timing_from");
inline const maxon::Id TIMING_LOOPS("timing_loops");
inline const maxon::Id TIMING_MODE("timing_mode");
inline const maxon::Id TIMING_RANGEFROM("timing_rangefrom");
inline const maxon::Id TIMING_RANGETO("timing_rangeto");
inline const maxon::Id TIMING_TIMING("timing_timing");
inline const maxon::Id TIMING_TO("timing_to");
inline const maxon::Id TIMEPERIOD("timeperiod");
inline const maxon::Id TIMING_CALCULATE("timing_calculate");
inline const maxon::Id TRANSMISSION("transmission");
inline const maxon::Id TRANSMISSION_COLOR("transmission_color");
inline const maxon::Id TRANSMISSION_DEPTH("transmission_depth");
inline const maxon::Id TRANSMISSION_DISPERSION("transmission_dispersion");
inline const maxon::Id TRANSMISSION_DISPERSION_ABBE_NUMBER("transmission_dispersion_abbe_number");
inline const maxon::Id TRANSMISSION_DISPERSION_SCALE("transmission_dispersion_scale");
inline const maxon::Id TRANSMISSION_EXTRA_ROUGHNESS("transmission_extra_roughness");
inline const maxon::Id TRANSMISSION_SCATTER("transmission_scatter");
inline const maxon::Id TRANSMISSION_SCATTER_ANISOTROPY("transmission_scatter_anisotropy");
inline const maxon::Id TRANSMISSION_TRANSMIT_AOVS("transmission_transmit_aovs");
inline const maxon::Id TRANSMISSION_WEIGHT("transmission_weight");
inline const maxon::Id TRANSMIT_AOVS("transmit_aovs");
inline const maxon::Id TRANSPARENT_CHANNEL("transparent_channel");
inline const maxon::Id TRANSPARENT_CHANNEL_PRESETS("transparent_channel_presets");
inline const maxon::Id TSCALE("tscale");
inline const maxon::Id UNIFORM_SCALE("uniform_scale");
inline const maxon::Id UNIFORM_SSS_RADIUS("uniform_sss_radius");
inline const maxon::Id USE_AS_ENVIRONMENT("use_as_environment");
inline const maxon::Id USE_GEOMETRY("use_geometry");
inline const maxon::Id VECTOR_DISPLACEMENT_COLOR_TO_SIGNED("vector_displacement_color_to_signed");
inline const maxon::Id VECTOR_DISPLACEMENT_INPUT("vector_displacement_input");
inline const maxon::Id VECTOR_DISPLACEMENT_INVERT_X("vector_displacement_invert_x");
inline const maxon::Id VECTOR_DISPLACEMENT_INVERT_Y("vector_displacement_invert_y");
inline const maxon::Id VECTOR_DISPLACEMENT_INVERT_Z("vector_displacement_invert_z");
inline const maxon::Id VECTOR_DISPLACEMENT_ORDER("vector_displacement_order");
inline const maxon::Id VECTOR_DISPLACEMENT_SCALE("vector_displacement_scale");
inline const maxon::Id VECTOR_DISPLACEMENT_SPACE("vector_displacement_space");
inline const maxon::Id VECTOR_DISPLACEMENT_TANGENT("vector_displacement_tangent");
inline const maxon::Id VIEWPORT("viewport");
inline const maxon::Id VIEWPORT_PREVIEW("viewport_preview");

// Every Id above in its order.
inline const std::array<const maxon::Id*, 289> ALL = {
    &NODESPACE, &MATERIAL, &PREVIEW_REQUEST_VIEWPORT, &DATATYPE_CLOSURE, &DATATYPE_VCOLOR, &UI_COLOR_SPACE,
    &UI_DIRECTORY, &UI_MULTILINE, &UI_STATICTEXT, &UI_VCOLOR, &UI_PRESET_POPUP, &HOST_UI_BOOL, &HOST_UI_NUMBER,
    &HOST_UI_ENUM, &HOST_UI_COLOR, &HOST_UI_COLORALPHA, &HOST_UI_STRING, &HOST_UI_URL, &HOST_UI_PRSMATRIX,
    &HOST_UI_BASELINK, &HOST_UI_LINKEDPORT, &HOST_UI_VARIADICPORT, &HOST_UI_NUMBER_TIMEVALUE, &SMOOTHKNOT,
    &CUBICKNOT, &LINEARKNOT, &NONE, &BLEND, &CUBICBIAS, &GROUP_NODE, &REROUTE, &SHADER_C4D_NOISE,
    &SHADER_C4D_VERTEX_MAP, &SHADER_C4D_SUBSTANCE_SHADER, &SHADER_CAR_PAINT, &SHADER_DISTANCE, &SHADER_IMAGE,
    &SHADER_LAMBERT, &SHADER_LAYER_FLOAT, &SHADER_LAYER_SHADER, &SHADER_OBJECT, &SHADER_OPENPBR_SURFACE,
    &SHADER_OSL, &SHADER_RAMP_FLOAT, &SHADER_RAMP_RGB, &SHADER_REFERENCE, &SHADER_STANDARD_SURFACE,
    &SHADER_STANDARD_VOLUME, &SHADER_TOON, &SHADER_USER_DATA_FLOAT, &SHADER_USER_DATA_INT,
    &SHADER_USER_DATA_RGB, &SHADER_USER_DATA_RGBA, &UNDERSCORE_OUTPUT, &OUTPUT_R, &OUTPUT_G, &OUTPUT_B,
    &OUTPUT_A, &OUTPUT_X, &OUTPUT_Y, &OUTPUT_Z, &INPUTS, &OUTPUTS, &ABSOLUTE, &ADD_COLOR_CORRECT, &ADD_FILTER,
    &ALPHA, &ANIMATION_SPEED, &AOV_NAME, &ASSET, &ATTRIBUTE, &ATTR_MENU, &AVAILABLE_CHANNELS, &BASE,
    &BASE_COLOR, &BASE_DIFFUSE_ROUGHNESS, &BASE_METALNESS, &BASE_WEIGHT, &BEZIER, &BIAS, &BRIGHTNESS,
    &BUMP_HEIGHT, &BUMP_MAP, &CHANNEL, &COAT, &COAT_ANISOTROPY, &COAT_COLOR, &COAT_IOR, &COAT_IOR_LOWER,
    &COAT_NORMAL, &COAT_ROTATION, &COAT_ROUGHNESS, &COAT_ROUGHNESS_ANISOTROPY, &COAT_WEIGHT, &CODE, &COLOR,
    &COLOR_CORRECT_ADDED, &COLOR_CORRECT_LINK, &COLOR_SPACE, &COLOR_TO_SIGNED, &COLOR1, &COLOR2, &COMPATIBILITY,
    &COMPILE_RESULT, &CONTRAST, &CONVERT_TO_OPENPBR, &CUBIC, &CYCLES, &DATA_TYPE, &DELETE_PRESET, &DELTA,
    &DENSITY, &DENSITY_CHANNEL, &DENSITY_CHANNEL_PRESETS, &DETAIL_ATTENUATION, &DIELECTRIC_PRIORITY,
    &DIFFUSE_ROUGHNESS, &DISPLACEMENT, &EDIT, &EMISSION, &EMISSION_CHANNEL, &EMISSION_CHANNEL_PRESETS,
    &EMISSION_COLOR, &EMISSION_LUMINANCE, &EMISSION_MODE, &ENABLE1, &ENABLE2, &ENABLE3, &FILENAME, &GEOMETRY,
    &GEOMETRY_NORMAL, &GEOMETRY_OPACITY, &GEOMETRY_TANGENT, &GEOMETRY_THIN_WALLED, &GLOBAL_SCALE, &GRADIENT,
    &HIGH_CLIP, &IN, &INPUT, &INPUT1, &INPUT2, &INPUT3, &INPUT_INT, &INPUT_FLOAT, &INPUT_VECTOR,
    &INPUT_VECTOR_METER, &INPUT_COLOR, &INPUT_STRING, &INTERPOLATION, &INVERT, &INVERT_X, &INVERT_Y, &INVERT_Z,
    &KD, &KD_COLOR, &LAST_AOV_NAME, &LIGHTS, &LINEAR, &LOAD_PRESET, &LOAD_TEXTURES, &LOCATE, &LOOP_PERIOD,
    &LOW_CLIP, &MATERIAL_TYPE, &METAL_PRESETS, &METAL_PRESETS_MENU, &METALNESS, &MIPMAP_BIAS, &MIX1, &MIX2,
    &MIX3, &MODE, &MOVEMENT, &NOISE, &NORMAL, &NORMAL_DISPLACEMENT_INPUT, &NORMAL_DISPLACEMENT_SCALE,
    &NORMAL_DISPLACEMENT_ZERO_VALUE, &OBJECT, &OCTAVES, &OPACITY, &OPEN_EDITOR, &OPERATION1, &OPERATION2,
    &OPERATION3, &ORDER, &OUTPUT, &PARAM, &PARAM_DATATYPE, &PARAM_MENU, &PARAM_NAME, &POINTS, &POSITION,
    &POSITIONX, &POSITIONY, &PREVIEW_SCALE, &PROJECT_ENVIRONMENT, &REF, &RELATIVE_SCALE, &RELOAD,
    &REMOVE_COLOR_CORRECT, &REMOVE_FILTER, &RENDER_PREVIEW, &RENDER_SHADER_PREVIEWS, &SAMPLING, &SAMPLE_RATE,
    &SAVE_PRESET, &SCALE, &SCALE_FRAME, &SCATTER_CHANNEL_PRESETS, &SCATTER_COLOR_CHANNEL, &SEED, &SHADER,
    &SINGLE_CHANNEL, &SPACE, &SPECULAR, &SPECULAR_ANISOTROPY, &SPECULAR_COLOR, &SPECULAR_IOR,
    &SPECULAR_IOR_LOWER, &SPECULAR_ROUGHNESS, &SPECULAR_ROUGHNESS_ANISOTROPY, &SPECULAR_ROTATION,
    &SPECULAR_WEIGHT, &SPEED, &SPLINE, &SSCALE, &SSS_PRESETS, &START_CHANNEL, &STRENGTH, &SUBSURFACE,
    &SUBSURFACE_ANISOTROPY, &SUBSURFACE_COLOR, &SUBSURFACE_PRESETS, &SUBSURFACE_RADIUS,
    &SUBSURFACE_RADIUS_SCALE, &SUBSURFACE_SCALE, &SUBSURFACE_SCATTER_ANISOTROPY, &SUBSURFACE_WEIGHT,
    &SWAP_INPUTS, &TANGENTLEFT, &TANGENTRIGHT, &TANGENT, &TANGENT_SPACE, &TEMPERATURE_CHANNEL,
    &TEMPERATURE_CHANNEL_PRESETS, &TEXTURE_FOLDER, &THIN_WALLED, &TIMING_ENABLE, &TIMING_FPS, &TIMING_FROM,
    &TIMING_LOOPS, &TIMING_MODE, &TIMING_RANGEFROM, &TIMING_RANGETO, &TIMING_TIMING, &TIMING_TO, &TIMEPERIOD,
    &TIMING_CALCULATE, &TRANSMISSION, &TRANSMISSION_COLOR, &TRANSMISSION_DEPTH, &TRANSMISSION_DISPERSION,
    &TRANSMISSION_DISPERSION_ABBE_NUMBER, &TRANSMISSION_DISPERSION_SCALE, &TRANSMISSION_EXTRA_ROUGHNESS,
    &TRANSMISSION_SCATTER, &TRANSMISSION_SCATTER_ANISOTROPY, &TRANSMISSION_TRANSMIT_AOVS, &TRANSMISSION_WEIGHT,
    &TRANSMIT_AOVS, &TRANSPARENT_CHANNEL, &TRANSPARENT_CHANNEL_PRESETS, &TSCALE, &UNIFORM_SCALE,
    &UNIFORM_SSS_RADIUS, &USE_AS_ENVIRONMENT, &USE_GEOMETRY, &VECTOR_DISPLACEMENT_COLOR_TO_SIGNED,
    &VECTOR_DISPLACEMENT_INPUT, &VECTOR_DISPLACEMENT_INVERT_X, &VECTOR_DISPLACEMENT_INVERT_Y,
    &VECTOR_DISPLACEMENT_INVERT_Z, &VECTOR_DISPLACEMENT_ORDER, &VECTOR_DISPLACEMENT_SCALE,
    &VECTOR_DISPLACEMENT_SPACE, &VECTOR_DISPLACEMENT_TANGENT, &VIEWPORT, &VIEWPORT_PREVIEW,
};

}  // namespace NodeSpaceIds
