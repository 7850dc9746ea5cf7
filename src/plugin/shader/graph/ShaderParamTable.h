// Parameter keys shared by the node-material and graph-view code: each pairs the host
// description id (|djb2("<entry>.<parameter>")| for renderer parameters, the host's own id
// for host shaders and settings) with the bare renderer parameter name. Names repeat across
// entries ("input" three times) and ids across names ("noise", "object" and "channel" are
// all 1001): look keys up by the pair, never by one half alone. ALL lists the table in its
// order.
#pragma once
#include <array>

#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/ids/RendererIds.h"

namespace ShaderParamTable {

// |djb2| of "<entry>.<name>".
constexpr Int32 EntryId(const char* entry, const char* name) { return NameId(entry, name); }
// The key of a renderer parameter: the id of "<entry>.<name>", the name.
OstrelShaderParam EntryParam(const char* entry, const char* name);

// The table, one row a key: its namespace ("table" for the table's own keys), its name, its host
// id and its name in the node space. The keys and ALL are made from these rows alone.
#define TAMRIK_SHADER_PARAM_ROWS(ROW) \
  ROW(table, OUTPUT, 0, NodeSpaceIds::OUTPUT) \
  ROW(table, OUTPUT_A, 4, NodeSpaceIds::OUTPUT_A) \
  ROW(table, COLOR_CORRECT_ADDED, -1, NodeSpaceIds::COLOR_CORRECT_ADDED) \
  ROW(bump2d, BUMP_HEIGHT, EntryId(EntryNames::kBump2d, "bump_height"), NodeSpaceIds::BUMP_HEIGHT) \
  ROW(bump2d, BUMP_MAP, EntryId(EntryNames::kBump2d, "bump_map"), NodeSpaceIds::BUMP_MAP) \
  ROW(bump2d, NORMAL, EntryId(EntryNames::kBump2d, "normal"), NodeSpaceIds::NORMAL) \
  ROW(c4d_noise, ABSOLUTE, 1011, NodeSpaceIds::ABSOLUTE) \
  ROW(c4d_noise, ANIMATION_SPEED, 1005, NodeSpaceIds::ANIMATION_SPEED) \
  ROW(c4d_noise, BRIGHTNESS, 1015, NodeSpaceIds::BRIGHTNESS) \
  ROW(c4d_noise, COLOR1, 1009, NodeSpaceIds::COLOR1) \
  ROW(c4d_noise, COLOR2, 1010, NodeSpaceIds::COLOR2) \
  ROW(c4d_noise, COMPATIBILITY, 3000, NodeSpaceIds::COMPATIBILITY) \
  ROW(c4d_noise, CONTRAST, 1016, NodeSpaceIds::CONTRAST) \
  ROW(c4d_noise, CYCLES, 1012, NodeSpaceIds::CYCLES) \
  ROW(c4d_noise, DELTA, 1008, NodeSpaceIds::DELTA) \
  ROW(c4d_noise, DETAIL_ATTENUATION, 1006, NodeSpaceIds::DETAIL_ATTENUATION) \
  ROW(c4d_noise, GLOBAL_SCALE, 1002, NodeSpaceIds::GLOBAL_SCALE) \
  ROW(c4d_noise, HIGH_CLIP, 1014, NodeSpaceIds::HIGH_CLIP) \
  ROW(c4d_noise, LOOP_PERIOD, 1023, NodeSpaceIds::LOOP_PERIOD) \
  ROW(c4d_noise, LOW_CLIP, 1013, NodeSpaceIds::LOW_CLIP) \
  ROW(c4d_noise, NOISE, 1001, NodeSpaceIds::NOISE) \
  ROW(c4d_noise, MOVEMENT, 1019, NodeSpaceIds::MOVEMENT) \
  ROW(c4d_noise, OCTAVES, 1007, NodeSpaceIds::OCTAVES) \
  ROW(c4d_noise, PROJECT_ENVIRONMENT, 1018, NodeSpaceIds::PROJECT_ENVIRONMENT) \
  ROW(c4d_noise, RELATIVE_SCALE, 1003, NodeSpaceIds::RELATIVE_SCALE) \
  ROW(c4d_noise, SEED, 1024, NodeSpaceIds::SEED) \
  ROW(c4d_noise, SPACE, 1022, NodeSpaceIds::SPACE) \
  ROW(c4d_noise, SPEED, 1020, NodeSpaceIds::SPEED) \
  ROW(c4d_noise, USE_AS_ENVIRONMENT, 1017, NodeSpaceIds::USE_AS_ENVIRONMENT) \
  ROW(host_shaders, INVERT, 1002, NodeSpaceIds::INVERT) \
  ROW(host_shaders, OBJECT, 1001, NodeSpaceIds::OBJECT) \
  ROW(host_shaders, ASSET, 1000, NodeSpaceIds::ASSET) \
  ROW(host_shaders, CHANNEL, 1001, NodeSpaceIds::CHANNEL) \
  ROW(host_shaders, COLOR_SPACE, C4D_SHADER_NODE_SUBSTANCE_COLOR_SPACE, NodeSpaceIds::COLOR_SPACE) \
  ROW(host_shaders, DENSITY, ParamIds::kLightBlockerDensity, NodeSpaceIds::DENSITY) \
  ROW(host_shaders, GEOMETRY, LIGHT_BLOCKER_GEOMETRY, NodeSpaceIds::GEOMETRY) \
  ROW(host_shaders, SHADER, ParamIds::kLightBlockerShader, NodeSpaceIds::SHADER) \
  ROW(host_shaders, USE_GEOMETRY, LIGHT_BLOCKER_USE_GEOMETRY, NodeSpaceIds::USE_GEOMETRY) \
  ROW(color_correct, INPUT, ParamIds::kColorCorrectInput, NodeSpaceIds::INPUT) \
  ROW(complement, INPUT, EntryId(EntryNames::kComplement, "input"), NodeSpaceIds::INPUT) \
  ROW(image, COLOR_CORRECT_LINK, ParamIds::kImageColorCorrectLink, NodeSpaceIds::COLOR_CORRECT_LINK) \
  ROW(image, COLOR_SPACE, ParamIds::kImageColorSpace, NodeSpaceIds::COLOR_SPACE) \
  ROW(image, FILENAME, ParamIds::kImageFilename, NodeSpaceIds::FILENAME) \
  ROW(image, MIPMAP_BIAS, EntryId(EntryNames::kImage, "mipmap_bias"), NodeSpaceIds::MIPMAP_BIAS) \
  ROW(image, SINGLE_CHANNEL, EntryId(EntryNames::kImage, "single_channel"), NodeSpaceIds::SINGLE_CHANNEL) \
  ROW(image, START_CHANNEL, EntryId(EntryNames::kImage, "start_channel"), NodeSpaceIds::START_CHANNEL) \
  ROW(image, TIMING_ENABLE, ParamIds::kImageTimingEnable, NodeSpaceIds::TIMING_ENABLE) \
  ROW(image, TIMING_FPS, ParamIds::kImageTimingFps, NodeSpaceIds::TIMING_FPS) \
  ROW(image, TIMING_FROM, ParamIds::kImageTimingFrom, NodeSpaceIds::TIMING_FROM) \
  ROW(image, TIMING_LOOPS, ParamIds::kImageTimingLoops, NodeSpaceIds::TIMING_LOOPS) \
  ROW(image, TIMING_MODE, ParamIds::kImageTimingMode, NodeSpaceIds::TIMING_MODE) \
  ROW(image, TIMING_RANGEFROM, ParamIds::kImageTimingRangefrom, NodeSpaceIds::TIMING_RANGEFROM) \
  ROW(image, TIMING_RANGETO, ParamIds::kImageTimingRangeto, NodeSpaceIds::TIMING_RANGETO) \
  ROW(image, TIMING_TIMING, ParamIds::kImageTimingTiming, NodeSpaceIds::TIMING_TIMING) \
  ROW(image, TIMING_TO, ParamIds::kImageTimingTo, NodeSpaceIds::TIMING_TO) \
  ROW(displacement, MODE, ParamIds::kDisplacementMode, NodeSpaceIds::MODE) \
  ROW(displacement, NORMAL_INPUT, ParamIds::kNormalDisplacementInput, NodeSpaceIds::NORMAL_DISPLACEMENT_INPUT) \
  ROW(displacement, NORMAL_SCALE, ParamIds::kNormalDisplacementScale, NodeSpaceIds::NORMAL_DISPLACEMENT_SCALE) \
  ROW(displacement, NORMAL_ZERO_VALUE, ParamIds::kNormalDisplacementZeroValue, NodeSpaceIds::NORMAL_DISPLACEMENT_ZERO_VALUE) \
  ROW(displacement, VECTOR_COLOR_TO_SIGNED, ParamIds::kVectorDisplacementColorToSigned, NodeSpaceIds::VECTOR_DISPLACEMENT_COLOR_TO_SIGNED) \
  ROW(displacement, VECTOR_INPUT, ParamIds::kVectorDisplacementInput, NodeSpaceIds::VECTOR_DISPLACEMENT_INPUT) \
  ROW(displacement, VECTOR_INVERT_X, ParamIds::kVectorDisplacementInvertX, NodeSpaceIds::VECTOR_DISPLACEMENT_INVERT_X) \
  ROW(displacement, VECTOR_INVERT_Y, ParamIds::kVectorDisplacementInvertY, NodeSpaceIds::VECTOR_DISPLACEMENT_INVERT_Y) \
  ROW(displacement, VECTOR_INVERT_Z, ParamIds::kVectorDisplacementInvertZ, NodeSpaceIds::VECTOR_DISPLACEMENT_INVERT_Z) \
  ROW(displacement, VECTOR_ORDER, ParamIds::kVectorDisplacementOrder, NodeSpaceIds::VECTOR_DISPLACEMENT_ORDER) \
  ROW(displacement, VECTOR_SCALE, ParamIds::kVectorDisplacementScale, NodeSpaceIds::VECTOR_DISPLACEMENT_SCALE) \
  ROW(displacement, VECTOR_SPACE, ParamIds::kVectorDisplacementSpace, NodeSpaceIds::VECTOR_DISPLACEMENT_SPACE) \
  ROW(displacement, VECTOR_TANGENT, ParamIds::kVectorDisplacementTangent, NodeSpaceIds::VECTOR_DISPLACEMENT_TANGENT) \
  ROW(layer_rgba, ALPHA_OPERATION1, EntryId(EntryNames::kLayerRgba, "alpha_operation1"), NodeSpaceIds::ALPHA_OPERATION1) \
  ROW(layer_rgba, ALPHA_OPERATION2, EntryId(EntryNames::kLayerRgba, "alpha_operation2"), NodeSpaceIds::ALPHA_OPERATION2) \
  ROW(layer_rgba, ENABLE1, EntryId(EntryNames::kLayerRgba, "enable1"), NodeSpaceIds::ENABLE1) \
  ROW(layer_rgba, ENABLE2, EntryId(EntryNames::kLayerRgba, "enable2"), NodeSpaceIds::ENABLE2) \
  ROW(layer_rgba, ENABLE3, EntryId(EntryNames::kLayerRgba, "enable3"), NodeSpaceIds::ENABLE3) \
  ROW(layer_rgba, INPUT1, EntryId(EntryNames::kLayerRgba, "input1"), NodeSpaceIds::INPUT1) \
  ROW(layer_rgba, INPUT2, EntryId(EntryNames::kLayerRgba, "input2"), NodeSpaceIds::INPUT2) \
  ROW(layer_rgba, INPUT3, EntryId(EntryNames::kLayerRgba, "input3"), NodeSpaceIds::INPUT3) \
  ROW(layer_rgba, MIX1, EntryId(EntryNames::kLayerRgba, "mix1"), NodeSpaceIds::MIX1) \
  ROW(layer_rgba, MIX2, EntryId(EntryNames::kLayerRgba, "mix2"), NodeSpaceIds::MIX2) \
  ROW(layer_rgba, MIX3, EntryId(EntryNames::kLayerRgba, "mix3"), NodeSpaceIds::MIX3) \
  ROW(layer_rgba, OPERATION1, EntryId(EntryNames::kLayerRgba, "operation1"), NodeSpaceIds::OPERATION1) \
  ROW(layer_rgba, OPERATION2, EntryId(EntryNames::kLayerRgba, "operation2"), NodeSpaceIds::OPERATION2) \
  ROW(layer_rgba, OPERATION3, EntryId(EntryNames::kLayerRgba, "operation3"), NodeSpaceIds::OPERATION3) \
  ROW(normal_map, COLOR_TO_SIGNED, ParamIds::kNormalMapColorToSigned, NodeSpaceIds::COLOR_TO_SIGNED) \
  ROW(normal_map, INPUT, ParamIds::kNormalMapInput, NodeSpaceIds::INPUT) \
  ROW(normal_map, INVERT_X, ParamIds::kNormalMapInvertX, NodeSpaceIds::INVERT_X) \
  ROW(normal_map, INVERT_Y, ParamIds::kNormalMapInvertY, NodeSpaceIds::INVERT_Y) \
  ROW(normal_map, INVERT_Z, ParamIds::kNormalMapInvertZ, NodeSpaceIds::INVERT_Z) \
  ROW(normal_map, ORDER, ParamIds::kNormalMapOrder, NodeSpaceIds::ORDER) \
  ROW(normal_map, STRENGTH, ParamIds::kNormalMapStrength, NodeSpaceIds::STRENGTH) \
  ROW(normal_map, TANGENT_SPACE, ParamIds::kNormalMapTangentSpace, NodeSpaceIds::TANGENT_SPACE) \
  ROW(object, REF, ParamIds::kObjectRef, NodeSpaceIds::REF) \
  ROW(object, PARAM, ParamIds::kObjectParam, NodeSpaceIds::PARAM) \
  ROW(object, PARAM_DATATYPE, ParamIds::kObjectParamDatatype, NodeSpaceIds::PARAM_DATATYPE) \
  ROW(object, PARAM_NAME, ParamIds::kObjectParamStr, NodeSpaceIds::PARAM_NAME) \
  ROW(object, PARAM_13000, 13000, "param.13000") \
  ROW(object, PARAM_13001, 13001, "param.13001") \
  ROW(object, PARAM_59289820, ParamIds::kStandardSssRadius, "param.59289820") \
  ROW(openpbr_surface, BASE_COLOR, EntryId(EntryNames::kOpenPbrSurface, "base_color"), NodeSpaceIds::BASE_COLOR) \
  ROW(openpbr_surface, BASE_DIFFUSE_ROUGHNESS, EntryId(EntryNames::kOpenPbrSurface, "base_diffuse_roughness"), NodeSpaceIds::BASE_DIFFUSE_ROUGHNESS) \
  ROW(openpbr_surface, BASE_METALNESS, ParamIds::kOpenPbrSurfaceBaseMetalness, NodeSpaceIds::BASE_METALNESS) \
  ROW(openpbr_surface, BASE_WEIGHT, EntryId(EntryNames::kOpenPbrSurface, "base_weight"), NodeSpaceIds::BASE_WEIGHT) \
  ROW(openpbr_surface, COAT_COLOR, EntryId(EntryNames::kOpenPbrSurface, "coat_color"), NodeSpaceIds::COAT_COLOR) \
  ROW(openpbr_surface, COAT_IOR, EntryId(EntryNames::kOpenPbrSurface, "coat_ior"), NodeSpaceIds::COAT_IOR_LOWER) \
  ROW(openpbr_surface, COAT_ROUGHNESS, EntryId(EntryNames::kOpenPbrSurface, "coat_roughness"), NodeSpaceIds::COAT_ROUGHNESS) \
  ROW(openpbr_surface, COAT_ROUGHNESS_ANISOTROPY, EntryId(EntryNames::kOpenPbrSurface, "coat_roughness_anisotropy"), NodeSpaceIds::COAT_ROUGHNESS_ANISOTROPY) \
  ROW(openpbr_surface, COAT_WEIGHT, EntryId(EntryNames::kOpenPbrSurface, "coat_weight"), NodeSpaceIds::COAT_WEIGHT) \
  ROW(openpbr_surface, DIELECTRIC_PRIORITY, EntryId(EntryNames::kOpenPbrSurface, "dielectric_priority"), NodeSpaceIds::DIELECTRIC_PRIORITY) \
  ROW(openpbr_surface, EMISSION_COLOR, EntryId(EntryNames::kOpenPbrSurface, "emission_color"), NodeSpaceIds::EMISSION_COLOR) \
  ROW(openpbr_surface, EMISSION_LUMINANCE, EntryId(EntryNames::kOpenPbrSurface, "emission_luminance"), NodeSpaceIds::EMISSION_LUMINANCE) \
  ROW(openpbr_surface, MATERIAL_TYPE, ParamIds::kOpenPbrSurfaceMaterialType, NodeSpaceIds::MATERIAL_TYPE) \
  ROW(openpbr_surface, METAL_PRESETS, ParamIds::kOpenPbrSurfaceMetalPresets, NodeSpaceIds::METAL_PRESETS) \
  ROW(openpbr_surface, GEOMETRY_NORMAL, EntryId(EntryNames::kOpenPbrSurface, "geometry_normal"), NodeSpaceIds::GEOMETRY_NORMAL) \
  ROW(openpbr_surface, GEOMETRY_OPACITY, EntryId(EntryNames::kOpenPbrSurface, "geometry_opacity"), NodeSpaceIds::GEOMETRY_OPACITY) \
  ROW(openpbr_surface, GEOMETRY_TANGENT, EntryId(EntryNames::kOpenPbrSurface, "geometry_tangent"), NodeSpaceIds::GEOMETRY_TANGENT) \
  ROW(openpbr_surface, GEOMETRY_THIN_WALLED, ParamIds::kOpenPbrSurfaceGeometryThinWalled, NodeSpaceIds::GEOMETRY_THIN_WALLED) \
  ROW(openpbr_surface, SPECULAR_COLOR, EntryId(EntryNames::kOpenPbrSurface, "specular_color"), NodeSpaceIds::SPECULAR_COLOR) \
  ROW(openpbr_surface, SPECULAR_IOR, EntryId(EntryNames::kOpenPbrSurface, "specular_ior"), NodeSpaceIds::SPECULAR_IOR_LOWER) \
  ROW(openpbr_surface, SPECULAR_ROUGHNESS, EntryId(EntryNames::kOpenPbrSurface, "specular_roughness"), NodeSpaceIds::SPECULAR_ROUGHNESS) \
  ROW(openpbr_surface, SPECULAR_ROUGHNESS_ANISOTROPY, EntryId(EntryNames::kOpenPbrSurface, "specular_roughness_anisotropy"), NodeSpaceIds::SPECULAR_ROUGHNESS_ANISOTROPY) \
  ROW(openpbr_surface, SPECULAR_WEIGHT, EntryId(EntryNames::kOpenPbrSurface, "specular_weight"), NodeSpaceIds::SPECULAR_WEIGHT) \
  ROW(openpbr_surface, SUBSURFACE_SCATTER_ANISOTROPY, EntryId(EntryNames::kOpenPbrSurface, "subsurface_scatter_anisotropy"), NodeSpaceIds::SUBSURFACE_SCATTER_ANISOTROPY) \
  ROW(openpbr_surface, SUBSURFACE_COLOR, EntryId(EntryNames::kOpenPbrSurface, "subsurface_color"), NodeSpaceIds::SUBSURFACE_COLOR) \
  ROW(openpbr_surface, SUBSURFACE_RADIUS, EntryId(EntryNames::kOpenPbrSurface, "subsurface_radius"), NodeSpaceIds::SUBSURFACE_RADIUS) \
  ROW(openpbr_surface, SUBSURFACE_RADIUS_SCALE, EntryId(EntryNames::kOpenPbrSurface, "subsurface_radius_scale"), NodeSpaceIds::SUBSURFACE_RADIUS_SCALE) \
  ROW(openpbr_surface, SUBSURFACE_PRESETS, ParamIds::kOpenPbrSurfaceSubsurfacePresets, NodeSpaceIds::SUBSURFACE_PRESETS) \
  ROW(openpbr_surface, SUBSURFACE_WEIGHT, ParamIds::kOpenPbrSurfaceSubsurfaceWeight, NodeSpaceIds::SUBSURFACE_WEIGHT) \
  ROW(openpbr_surface, TRANSMISSION_COLOR, EntryId(EntryNames::kOpenPbrSurface, "transmission_color"), NodeSpaceIds::TRANSMISSION_COLOR) \
  ROW(openpbr_surface, TRANSMISSION_DEPTH, EntryId(EntryNames::kOpenPbrSurface, "transmission_depth"), NodeSpaceIds::TRANSMISSION_DEPTH) \
  ROW(openpbr_surface, TRANSMISSION_DISPERSION_ABBE_NUMBER, EntryId(EntryNames::kOpenPbrSurface, "transmission_dispersion_abbe_number"), NodeSpaceIds::TRANSMISSION_DISPERSION_ABBE_NUMBER) \
  ROW(openpbr_surface, TRANSMISSION_DISPERSION_SCALE, EntryId(EntryNames::kOpenPbrSurface, "transmission_dispersion_scale"), NodeSpaceIds::TRANSMISSION_DISPERSION_SCALE) \
  ROW(openpbr_surface, TRANSMISSION_SCATTER, EntryId(EntryNames::kOpenPbrSurface, "transmission_scatter"), NodeSpaceIds::TRANSMISSION_SCATTER) \
  ROW(openpbr_surface, TRANSMISSION_SCATTER_ANISOTROPY, EntryId(EntryNames::kOpenPbrSurface, "transmission_scatter_anisotropy"), NodeSpaceIds::TRANSMISSION_SCATTER_ANISOTROPY) \
  ROW(openpbr_surface, TRANSMISSION_TRANSMIT_AOVS, EntryId(EntryNames::kOpenPbrSurface, "transmission_transmit_aovs"), NodeSpaceIds::TRANSMISSION_TRANSMIT_AOVS) \
  ROW(openpbr_surface, TRANSMISSION_WEIGHT, ParamIds::kOpenPbrSurfaceTransmissionWeight, NodeSpaceIds::TRANSMISSION_WEIGHT) \
  ROW(osl, CODE, ParamIds::kOslCode, NodeSpaceIds::CODE) \
  ROW(ramp_float, SPLINE, RAMP_CURVE, NodeSpaceIds::SPLINE) \
  ROW(ramp_float, SAMPLING, RAMP_SAMPLING, NodeSpaceIds::SAMPLING) \
  ROW(ramp_float, SAMPLE_RATE, RAMP_SAMPLE_RATE, NodeSpaceIds::SAMPLE_RATE) \
  ROW(ramp_rgb, GRADIENT, RAMP_CURVE, NodeSpaceIds::GRADIENT) \
  ROW(ramp_rgb, SAMPLING, RAMP_SAMPLING, NodeSpaceIds::SAMPLING) \
  ROW(ramp_rgb, SAMPLE_RATE, RAMP_SAMPLE_RATE, NodeSpaceIds::SAMPLE_RATE) \
  ROW(ramp_rgb, TEXTURE_FOLDER, RAMP_TEXTURE_FOLDER, NodeSpaceIds::TEXTURE_FOLDER) \
  ROW(reference, REF, 200, NodeSpaceIds::REF) \
  ROW(standard_surface, BASE, EntryId(EntryNames::kStandardSurface, "base"), NodeSpaceIds::BASE) \
  ROW(standard_surface, BASE_COLOR, EntryId(EntryNames::kStandardSurface, "base_color"), NodeSpaceIds::BASE_COLOR) \
  ROW(standard_surface, COAT, EntryId(EntryNames::kStandardSurface, "coat"), NodeSpaceIds::COAT) \
  ROW(standard_surface, COAT_ANISOTROPY, EntryId(EntryNames::kStandardSurface, "coat_anisotropy"), NodeSpaceIds::COAT_ANISOTROPY) \
  ROW(standard_surface, COAT_COLOR, EntryId(EntryNames::kStandardSurface, "coat_color"), NodeSpaceIds::COAT_COLOR) \
  ROW(standard_surface, COAT_IOR, EntryId(EntryNames::kStandardSurface, "coat_IOR"), NodeSpaceIds::COAT_IOR) \
  ROW(standard_surface, COAT_NORMAL, EntryId(EntryNames::kStandardSurface, "coat_normal"), NodeSpaceIds::COAT_NORMAL) \
  ROW(standard_surface, COAT_ROTATION, EntryId(EntryNames::kStandardSurface, "coat_rotation"), NodeSpaceIds::COAT_ROTATION) \
  ROW(standard_surface, COAT_ROUGHNESS, EntryId(EntryNames::kStandardSurface, "coat_roughness"), NodeSpaceIds::COAT_ROUGHNESS) \
  ROW(standard_surface, DIELECTRIC_PRIORITY, EntryId(EntryNames::kStandardSurface, "dielectric_priority"), NodeSpaceIds::DIELECTRIC_PRIORITY) \
  ROW(standard_surface, DIFFUSE_ROUGHNESS, EntryId(EntryNames::kStandardSurface, "diffuse_roughness"), NodeSpaceIds::DIFFUSE_ROUGHNESS) \
  ROW(standard_surface, EMISSION, EntryId(EntryNames::kStandardSurface, "emission"), NodeSpaceIds::EMISSION) \
  ROW(standard_surface, EMISSION_COLOR, EntryId(EntryNames::kStandardSurface, "emission_color"), NodeSpaceIds::EMISSION_COLOR) \
  ROW(standard_surface, METAL_PRESETS, 149194510, NodeSpaceIds::METAL_PRESETS) \
  ROW(standard_surface, METALNESS, ParamIds::kStandardSurfaceMetalness, NodeSpaceIds::METALNESS) \
  ROW(standard_surface, MATERIAL_TYPE, ParamIds::kStandardSurfaceMaterialType, NodeSpaceIds::MATERIAL_TYPE) \
  ROW(standard_surface, NORMAL, EntryId(EntryNames::kStandardSurface, "normal"), NodeSpaceIds::NORMAL) \
  ROW(standard_surface, OPACITY, EntryId(EntryNames::kStandardSurface, "opacity"), NodeSpaceIds::OPACITY) \
  ROW(standard_surface, SPECULAR, EntryId(EntryNames::kStandardSurface, "specular"), NodeSpaceIds::SPECULAR) \
  ROW(standard_surface, SPECULAR_ANISOTROPY, EntryId(EntryNames::kStandardSurface, "specular_anisotropy"), NodeSpaceIds::SPECULAR_ANISOTROPY) \
  ROW(standard_surface, SPECULAR_COLOR, EntryId(EntryNames::kStandardSurface, "specular_color"), NodeSpaceIds::SPECULAR_COLOR) \
  ROW(standard_surface, SPECULAR_IOR, EntryId(EntryNames::kStandardSurface, "specular_IOR"), NodeSpaceIds::SPECULAR_IOR) \
  ROW(standard_surface, SPECULAR_ROTATION, EntryId(EntryNames::kStandardSurface, "specular_rotation"), NodeSpaceIds::SPECULAR_ROTATION) \
  ROW(standard_surface, SPECULAR_ROUGHNESS, EntryId(EntryNames::kStandardSurface, "specular_roughness"), NodeSpaceIds::SPECULAR_ROUGHNESS) \
  ROW(standard_surface, SSS_PRESETS, ParamIds::kStandardSurfaceSssPresets, NodeSpaceIds::SSS_PRESETS) \
  ROW(standard_surface, SUBSURFACE, ParamIds::kStandardSurfaceSubsurface, NodeSpaceIds::SUBSURFACE) \
  ROW(standard_surface, SUBSURFACE_ANISOTROPY, EntryId(EntryNames::kStandardSurface, "subsurface_anisotropy"), NodeSpaceIds::SUBSURFACE_ANISOTROPY) \
  ROW(standard_surface, SUBSURFACE_COLOR, EntryId(EntryNames::kStandardSurface, "subsurface_color"), NodeSpaceIds::SUBSURFACE_COLOR) \
  ROW(standard_surface, SUBSURFACE_RADIUS, ParamIds::kStandardSurfaceSubsurfaceRadius, NodeSpaceIds::SUBSURFACE_RADIUS) \
  ROW(standard_surface, SUBSURFACE_SCALE, EntryId(EntryNames::kStandardSurface, "subsurface_scale"), NodeSpaceIds::SUBSURFACE_SCALE) \
  ROW(standard_surface, TANGENT, EntryId(EntryNames::kStandardSurface, "tangent"), NodeSpaceIds::TANGENT) \
  ROW(standard_surface, THIN_WALLED, ParamIds::kStandardSurfaceThinWalled, NodeSpaceIds::THIN_WALLED) \
  ROW(standard_surface, TRANSMISSION, ParamIds::kStandardSurfaceTransmission, NodeSpaceIds::TRANSMISSION) \
  ROW(standard_surface, TRANSMISSION_COLOR, EntryId(EntryNames::kStandardSurface, "transmission_color"), NodeSpaceIds::TRANSMISSION_COLOR) \
  ROW(standard_surface, TRANSMISSION_DEPTH, EntryId(EntryNames::kStandardSurface, "transmission_depth"), NodeSpaceIds::TRANSMISSION_DEPTH) \
  ROW(standard_surface, TRANSMISSION_DISPERSION, EntryId(EntryNames::kStandardSurface, "transmission_dispersion"), NodeSpaceIds::TRANSMISSION_DISPERSION) \
  ROW(standard_surface, TRANSMISSION_EXTRA_ROUGHNESS, EntryId(EntryNames::kStandardSurface, "transmission_extra_roughness"), NodeSpaceIds::TRANSMISSION_EXTRA_ROUGHNESS) \
  ROW(standard_surface, TRANSMISSION_SCATTER, EntryId(EntryNames::kStandardSurface, "transmission_scatter"), NodeSpaceIds::TRANSMISSION_SCATTER) \
  ROW(standard_surface, TRANSMISSION_SCATTER_ANISOTROPY, EntryId(EntryNames::kStandardSurface, "transmission_scatter_anisotropy"), NodeSpaceIds::TRANSMISSION_SCATTER_ANISOTROPY) \
  ROW(standard_surface, TRANSMIT_AOVS, EntryId(EntryNames::kStandardSurface, "transmit_aovs"), NodeSpaceIds::TRANSMIT_AOVS) \
  ROW(standard_surface, UNIFORM_SSS_RADIUS, ParamIds::kStandardSurfaceUniformSssRadius, NodeSpaceIds::UNIFORM_SSS_RADIUS) \
  ROW(standard_volume, DENSITY, EntryId(EntryNames::kStandardVolume, "density"), NodeSpaceIds::DENSITY) \
  ROW(standard_volume, DENSITY_CHANNEL, EntryId(EntryNames::kStandardVolume, "density_channel"), NodeSpaceIds::DENSITY_CHANNEL) \
  ROW(standard_volume, EMISSION, EntryId(EntryNames::kStandardVolume, "emission"), NodeSpaceIds::EMISSION) \
  ROW(standard_volume, EMISSION_CHANNEL, EntryId(EntryNames::kStandardVolume, "emission_channel"), NodeSpaceIds::EMISSION_CHANNEL) \
  ROW(standard_volume, EMISSION_MODE, EntryId(EntryNames::kStandardVolume, "emission_mode"), NodeSpaceIds::EMISSION_MODE) \
  ROW(standard_volume, SCATTER_COLOR_CHANNEL, EntryId(EntryNames::kStandardVolume, "scatter_color_channel"), NodeSpaceIds::SCATTER_COLOR_CHANNEL) \
  ROW(standard_volume, TEMPERATURE_CHANNEL, EntryId(EntryNames::kStandardVolume, "temperature_channel"), NodeSpaceIds::TEMPERATURE_CHANNEL) \
  ROW(standard_volume, TRANSPARENT_CHANNEL, EntryId(EntryNames::kStandardVolume, "transparent_channel"), NodeSpaceIds::TRANSPARENT_CHANNEL) \
  ROW(value, DATA_TYPE, ParamIds::kValueDataType, NodeSpaceIds::DATA_TYPE) \
  ROW(value, INPUT_INT, ParamIds::kValueInputInt, NodeSpaceIds::INPUT_INT) \
  ROW(value, INPUT_FLOAT, ParamIds::kValueInputFloat, NodeSpaceIds::INPUT_FLOAT) \
  ROW(value, INPUT_VECTOR, ParamIds::kValueInputVector, NodeSpaceIds::INPUT_VECTOR) \
  ROW(value, INPUT_VECTOR_METER, ParamIds::kValueInputVectorMeter, NodeSpaceIds::INPUT_VECTOR_METER) \
  ROW(value, INPUT_COLOR, ParamIds::kValueInputColor, NodeSpaceIds::INPUT_COLOR) \
  ROW(value, INPUT_STRING, ParamIds::kValueInputString, NodeSpaceIds::INPUT_STRING) \
  ROW(xparticles, CHANNEL, ParamIds::kXparticlesChannel, NodeSpaceIds::CHANNEL)

// Declared inline here, ahead of the rows, because a namespace has to be inline from its first
// declaration; the plain "namespace table" that the rows open later then stays inline. Its keys
// can so be written without the inner name: ShaderParamTable::OUTPUT is the same object as
// ShaderParamTable::table::OUTPUT. The other row namespaces are not inline and their keys need the
// full path, which keeps repeated names apart, such as INPUT in color_correct, complement and
// normal_map. Without this line the table's own keys would need the "table::" prefix too.
inline namespace table {}
// Makes one key object from one row. The row (c4d_noise, SEED, 1024, NodeSpaceIds::SEED) becomes
// c4d_noise::SEED with id 1024 and that name; each row reopens its namespace, so rows of one
// namespace need not stand together. "inline" gives the program a single object per key although
// many sources include this header, so the addresses in ALL agree everywhere. The braces refuse an
// id constant that does not fit Int32. An id of 0, as in OUTPUT, counts as set, while the -1 of
// COLOR_CORRECT_ADDED leaves only its name to match by.
#define TAMRIK_SHADER_PARAM_KEY(space, key, id, nodeSpaceName) \
  namespace space {                                           \
  inline const OstrelShaderParam key{id, nodeSpaceName};     \
  }
// Defines the keys, which must happen before ALL takes their addresses. A new row therefore
// reaches both, and its place in the list is its place in ALL. Two rows with the same namespace
// and key do not compile, but equal ids or names under different keys do, and operator== then
// calls such keys equal: host_shaders::INVERT and c4d_noise::GLOBAL_SCALE both have id 1002, and
// color_correct::INPUT equals complement::INPUT by name even if their ids differ. Code that
// compares keys with == must already know which shader the parameter belongs to.
TAMRIK_SHADER_PARAM_ROWS(TAMRIK_SHADER_PARAM_KEY)
#undef TAMRIK_SHADER_PARAM_KEY

// The whole table in its order.
#define TAMRIK_SHADER_PARAM_ADDRESS(space, key, id, nodeSpaceName) &space::key,
inline const std::array ALL{TAMRIK_SHADER_PARAM_ROWS(TAMRIK_SHADER_PARAM_ADDRESS)};
#undef TAMRIK_SHADER_PARAM_ADDRESS
#undef TAMRIK_SHADER_PARAM_ROWS

}  // namespace ShaderParamTable
