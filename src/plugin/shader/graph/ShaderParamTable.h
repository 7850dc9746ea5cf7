// Parameter keys shared by the node-material and graph-view code: each pairs the host
// description id (|djb2("<entry>.<parameter>")| for renderer parameters, the host's own id
// for host shaders and settings) with the bare renderer parameter name. Names repeat across
// entries ("input" three times) and ids across names ("noise", "object" and "channel" are
// all 1001): look keys up by the pair, never by one half alone. ALL lists the table in its
// fixed order.
#pragma once
#include <array>

#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/util/values/RendererIds.h"

namespace ShaderParamTable {

// |djb2| of "<entry>.<name>".
constexpr Int32 EntryId(const char* entry, const char* name) { return NameId(entry, name); }
// The key of a renderer parameter: the id of "<entry>.<name>", the name.
OstrelShaderParam EntryParam(const char* entry, const char* name);

inline const OstrelShaderParam OUTPUT{0, NodeSpaceIds::OUTPUT};
inline const OstrelShaderParam OUTPUT_A{4, NodeSpaceIds::OUTPUT_A};
inline const OstrelShaderParam COLOR_CORRECT_ADDED{-1, NodeSpaceIds::COLOR_CORRECT_ADDED};

namespace bump2d {
inline const OstrelShaderParam BUMP_HEIGHT{EntryId("bump2d", "bump_height"), NodeSpaceIds::BUMP_HEIGHT};
inline const OstrelShaderParam BUMP_MAP{EntryId("bump2d", "bump_map"), NodeSpaceIds::BUMP_MAP};
inline const OstrelShaderParam NORMAL{EntryId("bump2d", "normal"), NodeSpaceIds::NORMAL};
}  // namespace bump2d

namespace c4d_noise {
inline const OstrelShaderParam ABSOLUTE{1011, NodeSpaceIds::ABSOLUTE};
inline const OstrelShaderParam ANIMATION_SPEED{1005, NodeSpaceIds::ANIMATION_SPEED};
inline const OstrelShaderParam BRIGHTNESS{1015, NodeSpaceIds::BRIGHTNESS};
inline const OstrelShaderParam COLOR1{1009, NodeSpaceIds::COLOR1};
inline const OstrelShaderParam COLOR2{1010, NodeSpaceIds::COLOR2};
inline const OstrelShaderParam COMPATIBILITY{3000, NodeSpaceIds::COMPATIBILITY};
inline const OstrelShaderParam CONTRAST{1016, NodeSpaceIds::CONTRAST};
inline const OstrelShaderParam CYCLES{1012, NodeSpaceIds::CYCLES};
inline const OstrelShaderParam GLOBAL_SCALE{1002, NodeSpaceIds::GLOBAL_SCALE};
inline const OstrelShaderParam HIGH_CLIP{1014, NodeSpaceIds::HIGH_CLIP};
inline const OstrelShaderParam LOOP_PERIOD{1023, NodeSpaceIds::LOOP_PERIOD};
inline const OstrelShaderParam LOW_CLIP{1013, NodeSpaceIds::LOW_CLIP};
inline const OstrelShaderParam NOISE{1001, NodeSpaceIds::NOISE};
inline const OstrelShaderParam MOVEMENT{1019, NodeSpaceIds::MOVEMENT};
inline const OstrelShaderParam OCTAVES{1007, NodeSpaceIds::OCTAVES};
inline const OstrelShaderParam RELATIVE_SCALE{1003, NodeSpaceIds::RELATIVE_SCALE};
inline const OstrelShaderParam SEED{1024, NodeSpaceIds::SEED};
inline const OstrelShaderParam SPACE{1022, NodeSpaceIds::SPACE};
inline const OstrelShaderParam SPEED{1020, NodeSpaceIds::SPEED};
}  // namespace c4d_noise

namespace host_shaders {
inline const OstrelShaderParam INVERT{1002, NodeSpaceIds::INVERT};
inline const OstrelShaderParam OBJECT{1001, NodeSpaceIds::OBJECT};
inline const OstrelShaderParam ASSET{1000, NodeSpaceIds::ASSET};
inline const OstrelShaderParam CHANNEL{1001, NodeSpaceIds::CHANNEL};
inline const OstrelShaderParam COLOR_SPACE{10001, NodeSpaceIds::COLOR_SPACE};
inline const OstrelShaderParam DENSITY{ParamIds::kLightBlockerDensity, NodeSpaceIds::DENSITY};
inline const OstrelShaderParam GEOMETRY{1101, NodeSpaceIds::GEOMETRY};
inline const OstrelShaderParam SHADER{ParamIds::kLightBlockerShader, NodeSpaceIds::SHADER};
inline const OstrelShaderParam USE_GEOMETRY{1100, NodeSpaceIds::USE_GEOMETRY};
}  // namespace host_shaders

namespace color_correct {
inline const OstrelShaderParam INPUT{ParamIds::kColorCorrectInput, NodeSpaceIds::INPUT};
}  // namespace color_correct

namespace complement {
inline const OstrelShaderParam INPUT{EntryId("complement", "input"), NodeSpaceIds::INPUT};
}  // namespace complement

namespace image {
inline const OstrelShaderParam COLOR_CORRECT_LINK{ParamIds::kImageColorCorrectLink, NodeSpaceIds::COLOR_CORRECT_LINK};
inline const OstrelShaderParam COLOR_SPACE{ParamIds::kImageColorSpace, NodeSpaceIds::COLOR_SPACE};
inline const OstrelShaderParam FILENAME{ParamIds::kImageFilename, NodeSpaceIds::FILENAME};
inline const OstrelShaderParam MIPMAP_BIAS{EntryId("image", "mipmap_bias"), NodeSpaceIds::MIPMAP_BIAS};
inline const OstrelShaderParam SINGLE_CHANNEL{EntryId("image", "single_channel"), NodeSpaceIds::SINGLE_CHANNEL};
inline const OstrelShaderParam START_CHANNEL{EntryId("image", "start_channel"), NodeSpaceIds::START_CHANNEL};
inline const OstrelShaderParam TIMING_ENABLE{ParamIds::kImageTimingEnable, NodeSpaceIds::TIMING_ENABLE};
inline const OstrelShaderParam TIMING_FPS{ParamIds::kImageTimingFps, NodeSpaceIds::TIMING_FPS};
inline const OstrelShaderParam TIMING_FROM{ParamIds::kImageTimingFrom, NodeSpaceIds::TIMING_FROM};
inline const OstrelShaderParam TIMING_LOOPS{ParamIds::kImageTimingLoops, NodeSpaceIds::TIMING_LOOPS};
inline const OstrelShaderParam TIMING_MODE{ParamIds::kImageTimingMode, NodeSpaceIds::TIMING_MODE};
inline const OstrelShaderParam TIMING_RANGEFROM{ParamIds::kImageTimingRangefrom, NodeSpaceIds::TIMING_RANGEFROM};
inline const OstrelShaderParam TIMING_RANGETO{ParamIds::kImageTimingRangeto, NodeSpaceIds::TIMING_RANGETO};
inline const OstrelShaderParam TIMING_TIMING{ParamIds::kImageTimingTiming, NodeSpaceIds::TIMING_TIMING};
inline const OstrelShaderParam TIMING_TO{ParamIds::kImageTimingTo, NodeSpaceIds::TIMING_TO};
}  // namespace image

namespace displacement {
inline const OstrelShaderParam MODE{ParamIds::kDisplacementMode, NodeSpaceIds::MODE};
inline const OstrelShaderParam NORMAL_INPUT{ParamIds::kNormalDisplacementInput, NodeSpaceIds::NORMAL_DISPLACEMENT_INPUT};
inline const OstrelShaderParam NORMAL_SCALE{ParamIds::kNormalDisplacementScale, NodeSpaceIds::NORMAL_DISPLACEMENT_SCALE};
inline const OstrelShaderParam NORMAL_ZERO_VALUE{ParamIds::kNormalDisplacementZeroValue, NodeSpaceIds::NORMAL_DISPLACEMENT_ZERO_VALUE};
inline const OstrelShaderParam VECTOR_COLOR_TO_SIGNED{ParamIds::kVectorDisplacementColorToSigned, NodeSpaceIds::VECTOR_DISPLACEMENT_COLOR_TO_SIGNED};
inline const OstrelShaderParam VECTOR_INPUT{ParamIds::kVectorDisplacementInput, NodeSpaceIds::VECTOR_DISPLACEMENT_INPUT};
inline const OstrelShaderParam VECTOR_INVERT_X{ParamIds::kVectorDisplacementInvertX, NodeSpaceIds::VECTOR_DISPLACEMENT_INVERT_X};
inline const OstrelShaderParam VECTOR_INVERT_Y{ParamIds::kVectorDisplacementInvertY, NodeSpaceIds::VECTOR_DISPLACEMENT_INVERT_Y};
inline const OstrelShaderParam VECTOR_INVERT_Z{ParamIds::kVectorDisplacementInvertZ, NodeSpaceIds::VECTOR_DISPLACEMENT_INVERT_Z};
inline const OstrelShaderParam VECTOR_ORDER{ParamIds::kVectorDisplacementOrder, NodeSpaceIds::VECTOR_DISPLACEMENT_ORDER};
inline const OstrelShaderParam VECTOR_SCALE{ParamIds::kVectorDisplacementScale, NodeSpaceIds::VECTOR_DISPLACEMENT_SCALE};
inline const OstrelShaderParam VECTOR_SPACE{ParamIds::kVectorDisplacementSpace, NodeSpaceIds::VECTOR_DISPLACEMENT_SPACE};
inline const OstrelShaderParam VECTOR_TANGENT{ParamIds::kVectorDisplacementTangent, NodeSpaceIds::VECTOR_DISPLACEMENT_TANGENT};
}  // namespace displacement

namespace layer_rgba {
inline const OstrelShaderParam ENABLE1{EntryId("layer_rgba", "enable1"), NodeSpaceIds::ENABLE1};
inline const OstrelShaderParam ENABLE2{EntryId("layer_rgba", "enable2"), NodeSpaceIds::ENABLE2};
inline const OstrelShaderParam ENABLE3{EntryId("layer_rgba", "enable3"), NodeSpaceIds::ENABLE3};
inline const OstrelShaderParam INPUT1{EntryId("layer_rgba", "input1"), NodeSpaceIds::INPUT1};
inline const OstrelShaderParam INPUT2{EntryId("layer_rgba", "input2"), NodeSpaceIds::INPUT2};
inline const OstrelShaderParam INPUT3{EntryId("layer_rgba", "input3"), NodeSpaceIds::INPUT3};
inline const OstrelShaderParam MIX1{EntryId("layer_rgba", "mix1"), NodeSpaceIds::MIX1};
inline const OstrelShaderParam MIX2{EntryId("layer_rgba", "mix2"), NodeSpaceIds::MIX2};
inline const OstrelShaderParam MIX3{EntryId("layer_rgba", "mix3"), NodeSpaceIds::MIX3};
inline const OstrelShaderParam OPERATION1{EntryId("layer_rgba", "operation1"), NodeSpaceIds::OPERATION1};
inline const OstrelShaderParam OPERATION2{EntryId("layer_rgba", "operation2"), NodeSpaceIds::OPERATION2};
inline const OstrelShaderParam OPERATION3{EntryId("layer_rgba", "operation3"), NodeSpaceIds::OPERATION3};
}  // namespace layer_rgba

namespace normal_map {
inline const OstrelShaderParam COLOR_TO_SIGNED{ParamIds::kNormalMapColorToSigned, NodeSpaceIds::COLOR_TO_SIGNED};
inline const OstrelShaderParam INPUT{ParamIds::kNormalMapInput, NodeSpaceIds::INPUT};
inline const OstrelShaderParam INVERT_X{ParamIds::kNormalMapInvertX, NodeSpaceIds::INVERT_X};
inline const OstrelShaderParam INVERT_Y{ParamIds::kNormalMapInvertY, NodeSpaceIds::INVERT_Y};
inline const OstrelShaderParam INVERT_Z{ParamIds::kNormalMapInvertZ, NodeSpaceIds::INVERT_Z};
inline const OstrelShaderParam ORDER{ParamIds::kNormalMapOrder, NodeSpaceIds::ORDER};
inline const OstrelShaderParam STRENGTH{ParamIds::kNormalMapStrength, NodeSpaceIds::STRENGTH};
inline const OstrelShaderParam TANGENT_SPACE{ParamIds::kNormalMapTangentSpace, NodeSpaceIds::TANGENT_SPACE};
}  // namespace normal_map

namespace object {
inline const OstrelShaderParam REF{ParamIds::kObjectRef, NodeSpaceIds::REF};
inline const OstrelShaderParam PARAM{ParamIds::kObjectParam, NodeSpaceIds::PARAM};
inline const OstrelShaderParam PARAM_DATATYPE{ParamIds::kObjectParamDatatype, NodeSpaceIds::PARAM_DATATYPE};
inline const OstrelShaderParam PARAM_NAME{642509331, NodeSpaceIds::PARAM_NAME};
inline const OstrelShaderParam PARAM_13000{13000, "param.13000"};
inline const OstrelShaderParam PARAM_13001{13001, "param.13001"};
inline const OstrelShaderParam PARAM_59289820{ParamIds::kStandardSssRadius, "param.59289820"};
}  // namespace object

namespace openpbr_surface {
inline const OstrelShaderParam BASE_COLOR{EntryId("openpbr_surface", "base_color"), NodeSpaceIds::BASE_COLOR};
inline const OstrelShaderParam BASE_DIFFUSE_ROUGHNESS{EntryId("openpbr_surface", "base_diffuse_roughness"), NodeSpaceIds::BASE_DIFFUSE_ROUGHNESS};
inline const OstrelShaderParam BASE_METALNESS{ParamIds::kOpenPbrSurfaceBaseMetalness, NodeSpaceIds::BASE_METALNESS};
inline const OstrelShaderParam BASE_WEIGHT{EntryId("openpbr_surface", "base_weight"), NodeSpaceIds::BASE_WEIGHT};
inline const OstrelShaderParam COAT_COLOR{EntryId("openpbr_surface", "coat_color"), NodeSpaceIds::COAT_COLOR};
inline const OstrelShaderParam COAT_IOR{EntryId("openpbr_surface", "coat_ior"), NodeSpaceIds::COAT_IOR_LOWER};
inline const OstrelShaderParam COAT_ROUGHNESS{EntryId("openpbr_surface", "coat_roughness"), NodeSpaceIds::COAT_ROUGHNESS};
inline const OstrelShaderParam COAT_ROUGHNESS_ANISOTROPY{EntryId("openpbr_surface", "coat_roughness_anisotropy"), NodeSpaceIds::COAT_ROUGHNESS_ANISOTROPY};
inline const OstrelShaderParam COAT_WEIGHT{EntryId("openpbr_surface", "coat_weight"), NodeSpaceIds::COAT_WEIGHT};
inline const OstrelShaderParam DIELECTRIC_PRIORITY{EntryId("openpbr_surface", "dielectric_priority"), NodeSpaceIds::DIELECTRIC_PRIORITY};
inline const OstrelShaderParam EMISSION_COLOR{EntryId("openpbr_surface", "emission_color"), NodeSpaceIds::EMISSION_COLOR};
inline const OstrelShaderParam EMISSION_LUMINANCE{EntryId("openpbr_surface", "emission_luminance"), NodeSpaceIds::EMISSION_LUMINANCE};
inline const OstrelShaderParam MATERIAL_TYPE{ParamIds::kOpenPbrSurfaceMaterialType, NodeSpaceIds::MATERIAL_TYPE};
inline const OstrelShaderParam METAL_PRESETS{ParamIds::kOpenPbrSurfaceMetalPresets, NodeSpaceIds::METAL_PRESETS};
inline const OstrelShaderParam GEOMETRY_NORMAL{EntryId("openpbr_surface", "geometry_normal"), NodeSpaceIds::GEOMETRY_NORMAL};
inline const OstrelShaderParam GEOMETRY_OPACITY{EntryId("openpbr_surface", "geometry_opacity"), NodeSpaceIds::GEOMETRY_OPACITY};
inline const OstrelShaderParam GEOMETRY_TANGENT{EntryId("openpbr_surface", "geometry_tangent"), NodeSpaceIds::GEOMETRY_TANGENT};
inline const OstrelShaderParam GEOMETRY_THIN_WALLED{ParamIds::kOpenPbrSurfaceGeometryThinWalled, NodeSpaceIds::GEOMETRY_THIN_WALLED};
inline const OstrelShaderParam SPECULAR_COLOR{EntryId("openpbr_surface", "specular_color"), NodeSpaceIds::SPECULAR_COLOR};
inline const OstrelShaderParam SPECULAR_IOR{EntryId("openpbr_surface", "specular_ior"), NodeSpaceIds::SPECULAR_IOR_LOWER};
inline const OstrelShaderParam SPECULAR_ROUGHNESS{EntryId("openpbr_surface", "specular_roughness"), NodeSpaceIds::SPECULAR_ROUGHNESS};
inline const OstrelShaderParam SPECULAR_ROUGHNESS_ANISOTROPY{EntryId("openpbr_surface", "specular_roughness_anisotropy"), NodeSpaceIds::SPECULAR_ROUGHNESS_ANISOTROPY};
inline const OstrelShaderParam SPECULAR_WEIGHT{EntryId("openpbr_surface", "specular_weight"), NodeSpaceIds::SPECULAR_WEIGHT};
inline const OstrelShaderParam SUBSURFACE_SCATTER_ANISOTROPY{EntryId("openpbr_surface", "subsurface_scatter_anisotropy"), NodeSpaceIds::SUBSURFACE_SCATTER_ANISOTROPY};
inline const OstrelShaderParam SUBSURFACE_COLOR{EntryId("openpbr_surface", "subsurface_color"), NodeSpaceIds::SUBSURFACE_COLOR};
inline const OstrelShaderParam SUBSURFACE_RADIUS{EntryId("openpbr_surface", "subsurface_radius"), NodeSpaceIds::SUBSURFACE_RADIUS};
inline const OstrelShaderParam SUBSURFACE_RADIUS_SCALE{EntryId("openpbr_surface", "subsurface_radius_scale"), NodeSpaceIds::SUBSURFACE_RADIUS_SCALE};
inline const OstrelShaderParam SUBSURFACE_PRESETS{ParamIds::kOpenPbrSurfaceSubsurfacePresets, NodeSpaceIds::SUBSURFACE_PRESETS};
inline const OstrelShaderParam SUBSURFACE_WEIGHT{ParamIds::kOpenPbrSurfaceSubsurfaceWeight, NodeSpaceIds::SUBSURFACE_WEIGHT};
inline const OstrelShaderParam TRANSMISSION_COLOR{EntryId("openpbr_surface", "transmission_color"), NodeSpaceIds::TRANSMISSION_COLOR};
inline const OstrelShaderParam TRANSMISSION_DEPTH{EntryId("openpbr_surface", "transmission_depth"), NodeSpaceIds::TRANSMISSION_DEPTH};
inline const OstrelShaderParam TRANSMISSION_DISPERSION_ABBE_NUMBER{EntryId("openpbr_surface", "transmission_dispersion_abbe_number"), NodeSpaceIds::TRANSMISSION_DISPERSION_ABBE_NUMBER};
inline const OstrelShaderParam TRANSMISSION_DISPERSION_SCALE{EntryId("openpbr_surface", "transmission_dispersion_scale"), NodeSpaceIds::TRANSMISSION_DISPERSION_SCALE};
inline const OstrelShaderParam TRANSMISSION_SCATTER{EntryId("openpbr_surface", "transmission_scatter"), NodeSpaceIds::TRANSMISSION_SCATTER};
inline const OstrelShaderParam TRANSMISSION_SCATTER_ANISOTROPY{EntryId("openpbr_surface", "transmission_scatter_anisotropy"), NodeSpaceIds::TRANSMISSION_SCATTER_ANISOTROPY};
inline const OstrelShaderParam TRANSMISSION_TRANSMIT_AOVS{EntryId("openpbr_surface", "transmission_transmit_aovs"), NodeSpaceIds::TRANSMISSION_TRANSMIT_AOVS};
inline const OstrelShaderParam TRANSMISSION_WEIGHT{ParamIds::kOpenPbrSurfaceTransmissionWeight, NodeSpaceIds::TRANSMISSION_WEIGHT};
}  // namespace openpbr_surface

namespace osl {
inline const OstrelShaderParam CODE{ParamIds::kOslCode, NodeSpaceIds::CODE};
}  // namespace osl

namespace ramp_float {
inline const OstrelShaderParam SPLINE{1100, NodeSpaceIds::SPLINE};
inline const OstrelShaderParam SAMPLING{1101, NodeSpaceIds::SAMPLING};
inline const OstrelShaderParam SAMPLE_RATE{1102, NodeSpaceIds::SAMPLE_RATE};
}  // namespace ramp_float

namespace ramp_rgb {
inline const OstrelShaderParam GRADIENT{1100, NodeSpaceIds::GRADIENT};
inline const OstrelShaderParam SAMPLING{1101, NodeSpaceIds::SAMPLING};
inline const OstrelShaderParam SAMPLE_RATE{1102, NodeSpaceIds::SAMPLE_RATE};
inline const OstrelShaderParam TEXTURE_FOLDER{1103, NodeSpaceIds::TEXTURE_FOLDER};
}  // namespace ramp_rgb

namespace reference {
inline const OstrelShaderParam REF{200, NodeSpaceIds::REF};
}  // namespace reference

namespace standard_surface {
inline const OstrelShaderParam BASE{EntryId("standard_surface", "base"), NodeSpaceIds::BASE};
inline const OstrelShaderParam BASE_COLOR{EntryId("standard_surface", "base_color"), NodeSpaceIds::BASE_COLOR};
inline const OstrelShaderParam COAT{EntryId("standard_surface", "coat"), NodeSpaceIds::COAT};
inline const OstrelShaderParam COAT_ANISOTROPY{EntryId("standard_surface", "coat_anisotropy"), NodeSpaceIds::COAT_ANISOTROPY};
inline const OstrelShaderParam COAT_COLOR{EntryId("standard_surface", "coat_color"), NodeSpaceIds::COAT_COLOR};
inline const OstrelShaderParam COAT_IOR{EntryId("standard_surface", "coat_IOR"), NodeSpaceIds::COAT_IOR};
inline const OstrelShaderParam COAT_NORMAL{EntryId("standard_surface", "coat_normal"), NodeSpaceIds::COAT_NORMAL};
inline const OstrelShaderParam COAT_ROTATION{EntryId("standard_surface", "coat_rotation"), NodeSpaceIds::COAT_ROTATION};
inline const OstrelShaderParam COAT_ROUGHNESS{EntryId("standard_surface", "coat_roughness"), NodeSpaceIds::COAT_ROUGHNESS};
inline const OstrelShaderParam DIELECTRIC_PRIORITY{EntryId("standard_surface", "dielectric_priority"), NodeSpaceIds::DIELECTRIC_PRIORITY};
inline const OstrelShaderParam DIFFUSE_ROUGHNESS{EntryId("standard_surface", "diffuse_roughness"), NodeSpaceIds::DIFFUSE_ROUGHNESS};
inline const OstrelShaderParam EMISSION{EntryId("standard_surface", "emission"), NodeSpaceIds::EMISSION};
inline const OstrelShaderParam EMISSION_COLOR{EntryId("standard_surface", "emission_color"), NodeSpaceIds::EMISSION_COLOR};
inline const OstrelShaderParam METAL_PRESETS{149194510, NodeSpaceIds::METAL_PRESETS};
inline const OstrelShaderParam METALNESS{ParamIds::kStandardSurfaceMetalness, NodeSpaceIds::METALNESS};
inline const OstrelShaderParam MATERIAL_TYPE{ParamIds::kStandardSurfaceMaterialType, NodeSpaceIds::MATERIAL_TYPE};
inline const OstrelShaderParam NORMAL{EntryId("standard_surface", "normal"), NodeSpaceIds::NORMAL};
inline const OstrelShaderParam OPACITY{EntryId("standard_surface", "opacity"), NodeSpaceIds::OPACITY};
inline const OstrelShaderParam SPECULAR{EntryId("standard_surface", "specular"), NodeSpaceIds::SPECULAR};
inline const OstrelShaderParam SPECULAR_ANISOTROPY{EntryId("standard_surface", "specular_anisotropy"), NodeSpaceIds::SPECULAR_ANISOTROPY};
inline const OstrelShaderParam SPECULAR_COLOR{EntryId("standard_surface", "specular_color"), NodeSpaceIds::SPECULAR_COLOR};
inline const OstrelShaderParam SPECULAR_IOR{EntryId("standard_surface", "specular_IOR"), NodeSpaceIds::SPECULAR_IOR};
inline const OstrelShaderParam SPECULAR_ROTATION{EntryId("standard_surface", "specular_rotation"), NodeSpaceIds::SPECULAR_ROTATION};
inline const OstrelShaderParam SPECULAR_ROUGHNESS{EntryId("standard_surface", "specular_roughness"), NodeSpaceIds::SPECULAR_ROUGHNESS};
inline const OstrelShaderParam SSS_PRESETS{ParamIds::kStandardSurfaceSssPresets, NodeSpaceIds::SSS_PRESETS};
inline const OstrelShaderParam SUBSURFACE{ParamIds::kStandardSurfaceSubsurface, NodeSpaceIds::SUBSURFACE};
inline const OstrelShaderParam SUBSURFACE_ANISOTROPY{EntryId("standard_surface", "subsurface_anisotropy"), NodeSpaceIds::SUBSURFACE_ANISOTROPY};
inline const OstrelShaderParam SUBSURFACE_COLOR{EntryId("standard_surface", "subsurface_color"), NodeSpaceIds::SUBSURFACE_COLOR};
inline const OstrelShaderParam SUBSURFACE_RADIUS{ParamIds::kStandardSurfaceSubsurfaceRadius, NodeSpaceIds::SUBSURFACE_RADIUS};
inline const OstrelShaderParam SUBSURFACE_SCALE{EntryId("standard_surface", "subsurface_scale"), NodeSpaceIds::SUBSURFACE_SCALE};
inline const OstrelShaderParam TANGENT{EntryId("standard_surface", "tangent"), NodeSpaceIds::TANGENT};
inline const OstrelShaderParam THIN_WALLED{ParamIds::kStandardSurfaceThinWalled, NodeSpaceIds::THIN_WALLED};
inline const OstrelShaderParam TRANSMISSION{ParamIds::kStandardSurfaceTransmission, NodeSpaceIds::TRANSMISSION};
inline const OstrelShaderParam TRANSMISSION_COLOR{EntryId("standard_surface", "transmission_color"), NodeSpaceIds::TRANSMISSION_COLOR};
inline const OstrelShaderParam TRANSMISSION_DEPTH{EntryId("standard_surface", "transmission_depth"), NodeSpaceIds::TRANSMISSION_DEPTH};
inline const OstrelShaderParam TRANSMISSION_DISPERSION{EntryId("standard_surface", "transmission_dispersion"), NodeSpaceIds::TRANSMISSION_DISPERSION};
inline const OstrelShaderParam TRANSMISSION_EXTRA_ROUGHNESS{EntryId("standard_surface", "transmission_extra_roughness"), NodeSpaceIds::TRANSMISSION_EXTRA_ROUGHNESS};
inline const OstrelShaderParam TRANSMISSION_SCATTER{EntryId("standard_surface", "transmission_scatter"), NodeSpaceIds::TRANSMISSION_SCATTER};
inline const OstrelShaderParam TRANSMISSION_SCATTER_ANISOTROPY{EntryId("standard_surface", "transmission_scatter_anisotropy"), NodeSpaceIds::TRANSMISSION_SCATTER_ANISOTROPY};
inline const OstrelShaderParam TRANSMIT_AOVS{EntryId("standard_surface", "transmit_aovs"), NodeSpaceIds::TRANSMIT_AOVS};
inline const OstrelShaderParam UNIFORM_SSS_RADIUS{ParamIds::kStandardSurfaceUniformSssRadius, NodeSpaceIds::UNIFORM_SSS_RADIUS};
}  // namespace standard_surface

namespace standard_volume {
inline const OstrelShaderParam DENSITY{EntryId("standard_volume", "density"), NodeSpaceIds::DENSITY};
inline const OstrelShaderParam DENSITY_CHANNEL{EntryId("standard_volume", "density_channel"), NodeSpaceIds::DENSITY_CHANNEL};
inline const OstrelShaderParam EMISSION{EntryId("standard_volume", "emission"), NodeSpaceIds::EMISSION};
inline const OstrelShaderParam EMISSION_CHANNEL{EntryId("standard_volume", "emission_channel"), NodeSpaceIds::EMISSION_CHANNEL};
inline const OstrelShaderParam EMISSION_MODE{EntryId("standard_volume", "emission_mode"), NodeSpaceIds::EMISSION_MODE};
inline const OstrelShaderParam SCATTER_COLOR_CHANNEL{EntryId("standard_volume", "scatter_color_channel"), NodeSpaceIds::SCATTER_COLOR_CHANNEL};
inline const OstrelShaderParam TEMPERATURE_CHANNEL{EntryId("standard_volume", "temperature_channel"), NodeSpaceIds::TEMPERATURE_CHANNEL};
inline const OstrelShaderParam TRANSPARENT_CHANNEL{EntryId("standard_volume", "transparent_channel"), NodeSpaceIds::TRANSPARENT_CHANNEL};
}  // namespace standard_volume

namespace value {
inline const OstrelShaderParam DATA_TYPE{ParamIds::kValueDataType, NodeSpaceIds::DATA_TYPE};
inline const OstrelShaderParam INPUT_INT{ParamIds::kValueInputInt, NodeSpaceIds::INPUT_INT};
inline const OstrelShaderParam INPUT_FLOAT{ParamIds::kValueInputFloat, NodeSpaceIds::INPUT_FLOAT};
inline const OstrelShaderParam INPUT_VECTOR{ParamIds::kValueInputVector, NodeSpaceIds::INPUT_VECTOR};
inline const OstrelShaderParam INPUT_VECTOR_METER{ParamIds::kValueInputVectorMeter, NodeSpaceIds::INPUT_VECTOR_METER};
inline const OstrelShaderParam INPUT_COLOR{ParamIds::kValueInputColor, NodeSpaceIds::INPUT_COLOR};
inline const OstrelShaderParam INPUT_STRING{ParamIds::kValueInputString, NodeSpaceIds::INPUT_STRING};
}  // namespace value

namespace xparticles {
inline const OstrelShaderParam CHANNEL{ParamIds::kXparticlesChannel, NodeSpaceIds::CHANNEL};
}  // namespace xparticles
// The whole table in its order (a key listed twice appears twice).
inline const std::array<const OstrelShaderParam*, 195> ALL = {
    &OUTPUT, &OUTPUT_A, &bump2d::BUMP_HEIGHT, &bump2d::BUMP_MAP, &bump2d::NORMAL, &c4d_noise::ABSOLUTE,
    &c4d_noise::ANIMATION_SPEED, &c4d_noise::BRIGHTNESS, &c4d_noise::COLOR1, &c4d_noise::COLOR2,
    &c4d_noise::COMPATIBILITY, &c4d_noise::CONTRAST, &c4d_noise::CYCLES, &c4d_noise::GLOBAL_SCALE,
    &c4d_noise::HIGH_CLIP, &c4d_noise::LOOP_PERIOD, &c4d_noise::LOW_CLIP, &c4d_noise::NOISE,
    &c4d_noise::MOVEMENT, &c4d_noise::OCTAVES, &c4d_noise::RELATIVE_SCALE, &c4d_noise::SEED, &c4d_noise::SPACE,
    &c4d_noise::SPEED, &host_shaders::INVERT, &host_shaders::OBJECT, &host_shaders::ASSET,
    &host_shaders::CHANNEL, &host_shaders::COLOR_SPACE, &color_correct::INPUT, &complement::INPUT,
    &COLOR_CORRECT_ADDED, &image::COLOR_CORRECT_LINK, &image::COLOR_SPACE, &image::FILENAME,
    &image::MIPMAP_BIAS, &image::SINGLE_CHANNEL, &image::START_CHANNEL, &image::TIMING_ENABLE,
    &image::TIMING_FPS, &image::TIMING_FROM, &image::TIMING_LOOPS, &image::TIMING_MODE,
    &image::TIMING_RANGEFROM, &image::TIMING_RANGETO, &image::TIMING_TIMING, &image::TIMING_TO,
    &displacement::MODE, &displacement::NORMAL_INPUT, &displacement::NORMAL_SCALE,
    &displacement::NORMAL_ZERO_VALUE, &displacement::VECTOR_COLOR_TO_SIGNED, &displacement::VECTOR_INPUT,
    &displacement::VECTOR_INVERT_X, &displacement::VECTOR_INVERT_Y, &displacement::VECTOR_INVERT_Z,
    &displacement::VECTOR_ORDER, &displacement::VECTOR_SCALE, &displacement::VECTOR_SPACE,
    &displacement::VECTOR_TANGENT, &layer_rgba::ENABLE1, &layer_rgba::ENABLE2, &layer_rgba::ENABLE3,
    &layer_rgba::INPUT1, &layer_rgba::INPUT2, &layer_rgba::INPUT3, &layer_rgba::MIX1, &layer_rgba::MIX2,
    &layer_rgba::MIX3, &layer_rgba::OPERATION1, &layer_rgba::OPERATION2, &layer_rgba::OPERATION3,
    &host_shaders::DENSITY, &host_shaders::GEOMETRY, &host_shaders::SHADER, &host_shaders::USE_GEOMETRY,
    &normal_map::COLOR_TO_SIGNED, &normal_map::INPUT, &normal_map::INVERT_X, &normal_map::INVERT_Y,
    &normal_map::INVERT_Z, &normal_map::ORDER, &normal_map::STRENGTH, &normal_map::TANGENT_SPACE, &object::REF,
    &object::PARAM, &object::PARAM_DATATYPE, &object::PARAM_NAME, &openpbr_surface::BASE_COLOR,
    &openpbr_surface::BASE_DIFFUSE_ROUGHNESS, &openpbr_surface::BASE_METALNESS, &openpbr_surface::BASE_WEIGHT,
    &openpbr_surface::COAT_COLOR, &openpbr_surface::COAT_IOR, &openpbr_surface::COAT_ROUGHNESS,
    &openpbr_surface::COAT_ROUGHNESS_ANISOTROPY, &openpbr_surface::COAT_WEIGHT,
    &openpbr_surface::DIELECTRIC_PRIORITY, &openpbr_surface::EMISSION_COLOR,
    &openpbr_surface::EMISSION_LUMINANCE, &openpbr_surface::MATERIAL_TYPE, &openpbr_surface::METAL_PRESETS,
    &openpbr_surface::GEOMETRY_NORMAL, &openpbr_surface::GEOMETRY_OPACITY, &openpbr_surface::GEOMETRY_TANGENT,
    &openpbr_surface::GEOMETRY_THIN_WALLED, &openpbr_surface::SPECULAR_COLOR, &openpbr_surface::SPECULAR_IOR,
    &openpbr_surface::SPECULAR_ROUGHNESS, &openpbr_surface::SPECULAR_ROUGHNESS_ANISOTROPY,
    &openpbr_surface::SPECULAR_WEIGHT, &openpbr_surface::SUBSURFACE_SCATTER_ANISOTROPY,
    &openpbr_surface::SUBSURFACE_COLOR, &openpbr_surface::SUBSURFACE_RADIUS,
    &openpbr_surface::SUBSURFACE_RADIUS_SCALE, &openpbr_surface::SUBSURFACE_PRESETS,
    &openpbr_surface::SUBSURFACE_WEIGHT, &openpbr_surface::TRANSMISSION_COLOR,
    &openpbr_surface::TRANSMISSION_DEPTH, &openpbr_surface::TRANSMISSION_DISPERSION_ABBE_NUMBER,
    &openpbr_surface::TRANSMISSION_DISPERSION_SCALE, &openpbr_surface::TRANSMISSION_SCATTER,
    &openpbr_surface::TRANSMISSION_SCATTER_ANISOTROPY, &openpbr_surface::TRANSMISSION_TRANSMIT_AOVS,
    &openpbr_surface::TRANSMISSION_WEIGHT, &osl::CODE, &ramp_float::SPLINE, &ramp_float::SAMPLING,
    &ramp_float::SAMPLE_RATE, &ramp_rgb::GRADIENT, &ramp_rgb::SAMPLING, &ramp_rgb::SAMPLE_RATE,
    &ramp_rgb::TEXTURE_FOLDER, &reference::REF, &object::PARAM_13000, &object::PARAM_13001,
    &object::PARAM_59289820, &standard_surface::BASE, &standard_surface::BASE_COLOR, &standard_surface::COAT,
    &standard_surface::COAT_ANISOTROPY, &standard_surface::COAT_COLOR, &standard_surface::COAT_IOR,
    &standard_surface::COAT_NORMAL, &standard_surface::COAT_ROTATION, &standard_surface::COAT_ROUGHNESS,
    &standard_surface::DIELECTRIC_PRIORITY, &standard_surface::DIFFUSE_ROUGHNESS, &standard_surface::EMISSION,
    &standard_surface::EMISSION_COLOR, &standard_surface::METAL_PRESETS, &standard_surface::METALNESS,
    &standard_surface::MATERIAL_TYPE, &standard_surface::NORMAL, &standard_surface::OPACITY,
    &standard_surface::SPECULAR, &standard_surface::SPECULAR_ANISOTROPY, &standard_surface::SPECULAR_COLOR,
    &standard_surface::SPECULAR_IOR, &standard_surface::SPECULAR_ROTATION,
    &standard_surface::SPECULAR_ROUGHNESS, &standard_surface::SSS_PRESETS, &standard_surface::SUBSURFACE,
    &standard_surface::SUBSURFACE_ANISOTROPY, &standard_surface::SUBSURFACE_COLOR,
    &standard_surface::SUBSURFACE_RADIUS, &standard_surface::SUBSURFACE_SCALE, &standard_surface::TANGENT,
    &standard_surface::THIN_WALLED, &standard_surface::TRANSMISSION, &standard_surface::TRANSMISSION_COLOR,
    &standard_surface::TRANSMISSION_DEPTH, &standard_surface::TRANSMISSION_DISPERSION,
    &standard_surface::TRANSMISSION_EXTRA_ROUGHNESS, &standard_surface::TRANSMISSION_SCATTER,
    &standard_surface::TRANSMISSION_SCATTER_ANISOTROPY, &standard_surface::TRANSMIT_AOVS,
    &standard_surface::UNIFORM_SSS_RADIUS, &standard_volume::DENSITY, &standard_volume::DENSITY_CHANNEL,
    &standard_volume::EMISSION, &standard_volume::EMISSION_CHANNEL, &standard_volume::EMISSION_MODE,
    &standard_volume::SCATTER_COLOR_CHANNEL, &standard_volume::TEMPERATURE_CHANNEL,
    &standard_volume::TRANSPARENT_CHANNEL, &host_shaders::COLOR_SPACE, &value::DATA_TYPE, &value::INPUT_INT,
    &value::INPUT_FLOAT, &value::INPUT_VECTOR, &value::INPUT_VECTOR_METER, &value::INPUT_COLOR,
    &value::INPUT_STRING, &xparticles::CHANNEL,
};

}  // namespace ShaderParamTable
