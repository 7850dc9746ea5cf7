#include "plugin/shader/node/PortConditions.h"

#include <initializer_list>
#include <string>
#include <unordered_map>

#include "plugin/shader/node/DescriptionHelpers.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/node/OstrelNodeBuilder.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// (x > 0 || IsConnected(x)) and (x < 1 || IsConnected(x)).
std::string P(const char* x) { return ConnectedOrAboveZeroCondition(x); }
std::string L(const char* x) { return ConnectedOrBelowOneCondition(x); }

Int32 Key(const std::string& entry, const std::string& param) {
  return static_cast<Int32>(HashName((entry + "." + param).c_str()));
}

using ConditionTable = std::unordered_map<Int32, std::string>;

void Add(ConditionTable& table, const char* entry, std::initializer_list<const char*> params, const std::string& cond) {
  for (const char* param : params) table[Key(entry, param)] = cond;
}

void AddKeys(ConditionTable& table, std::initializer_list<Int32> keys, const std::string& cond) {
  for (const Int32 key : keys) table[key] = cond;
}

// Conditions of the ramps and of the entry 974577342, tested first.
ConditionTable EntryConditions(Int32 entryKey) {
  ConditionTable table;
  if (entryKey == EntryIds::kRampFloat || entryKey == EntryIds::kRampRgb) {
    const char* entry = entryKey == EntryIds::kRampFloat ? EntryNames::kRampFloat : EntryNames::kRampRgb;
    AddKeys(table, {1102}, "sampling == true");
    Add(table, entry, {"input"}, "type == 0");
    Add(table, entry, {"uvset", "use_implicit_uvs", "wrap_uvs"},
        "type == 1 || type == 2 || type == 3 || type == 4 || type == 5 || type == 6");
    Add(table, entry, {"start", "coord_space"}, "type == 8 || type == 9 || type == 10");
    Add(table, entry, {"end"}, "type == 8 || type == 10");
    Add(table, entry, {"radius"}, "type == 9 || type == 10");
  } else if (entryKey == EntryIds::kLightBlocker) {
    AddKeys(table, {1101}, "use_geometry == true");
    Add(table, EntryNames::kLightBlocker, {"axis", "geometry_matrix", "geometry_type"}, "use_geometry == false");
    AddKeys(table, {ParamIds::kLightBlockerRoundness, ParamIds::kLightBlockerHeightEdge, ParamIds::kLightBlockerWidthEdge, ParamIds::kLightBlockerRamp}, "use_geometry == false");
  }
  return table;
}

ConditionTable GeneralConditions() {
  ConditionTable t;
  // standard_surface
  const char* ss = EntryNames::kStandardSurface;
  Add(t, ss, {"base", "base_color"}, P("metalness") + " || " + L("transmission"));
  Add(t, ss, {"specular_IOR", "transmission"}, L("metalness"));
  Add(t, ss, {"diffuse_roughness", "subsurface"}, L("metalness") + " && " + L("transmission"));
  const std::string sss = L("metalness") + " && " + L("transmission") + " && " + P("subsurface");
  Add(t, ss, {"sss_presets", "subsurface_color", "subsurface_type"}, sss);
  Add(t, ss, {"subsurface_radius", "subsurface_scale", "uniform_sss_radius"}, sss + " && thin_walled == 0");
  Add(t, ss, {"subsurface_anisotropy"}, sss + " && (subsurface_type == 1 || subsurface_type == 2)");
  Add(t, ss, {"transmission_color"}, L("metalness") + " && " + P("transmission"));
  Add(t, ss,
      {"dielectric_priority", "transmission_depth", "transmission_dispersion", "transmission_extra_roughness",
       "transmission_scatter", "transmission_scatter_anisotropy", "transmit_aovs"},
      L("metalness") + " && " + P("transmission") + " && thin_walled == 0");
  // openpbr_surface
  const char* op = EntryNames::kOpenPbrSurface;
  Add(t, op, {"base_weight"}, P("base_metalness") + " || " + L("transmission_weight"));
  Add(t, op, {"base_color"}, P("base_weight") + " && " + L("transmission_weight"));
  Add(t, op, {"base_diffuse_roughness"},
      L("base_metalness") + " && " + L("transmission_weight") + " && (" + P("base_weight") + " || (" +
          P("subsurface_weight") + " && geometry_thin_walled == 1))");
  Add(t, op, {"transmission_weight"}, L("base_metalness"));
  Add(t, op, {"transmission_color"}, L("base_metalness") + " && " + P("transmission_weight"));
  Add(t, op,
      {"dielectric_priority", "transmission_depth", "transmission_dispersion_abbe_number",
       "transmission_dispersion_scale", "transmission_scatter", "transmission_scatter_anisotropy",
       "transmission_transmit_aovs"},
      L("base_metalness") + " && " + P("transmission_weight") + " && geometry_thin_walled == 0");
  Add(t, op, {"subsurface_weight"}, L("base_metalness") + " && " + L("transmission_weight"));
  const std::string opSss = L("base_metalness") + " && " + L("transmission_weight") + " && " + P("subsurface_weight");
  Add(t, op, {"subsurface_color", "subsurface_presets", "subsurface_scatter_anisotropy"}, opSss);
  Add(t, op, {"subsurface_radius", "subsurface_radius_scale"}, opSss + " && geometry_thin_walled == 0");
  Add(t, op, {"specular_color"}, P("specular_weight"));
  Add(t, op, {"specular_roughness", "specular_roughness_anisotropy", "geometry_tangent"},
      P("specular_weight") + " || (" + P("transmission_weight") + " && " + L("base_metalness") + ")");
  Add(t, op, {"specular_ior"},
      "(" + P("specular_weight") + " || " + P("transmission_weight") + ") && " + L("base_metalness"));
  Add(t, op,
      {"coat_color", "coat_darkening", "coat_ior", "coat_roughness", "coat_roughness_anisotropy",
       "geometry_coat_normal", "geometry_coat_tangent"},
      P("coat_weight"));
  Add(t, op, {"fuzz_color", "fuzz_roughness"}, P("fuzz_weight"));
  Add(t, op, {"thin_film_ior", "thin_film_thickness"}, P("thin_film_weight"));
  Add(t, op, {"emission_color"}, P("emission_luminance"));
  // the other shaders
  Add(t, EntryNames::kStandard, {"Ksn"}, "specular_fresnel == 1 && fresnel_use_IOR == 0");
  Add(t, EntryNames::kStandard, {"Krn"}, "fresnel == 1 && fresnel_use_IOR == 0");
  Add(t, EntryNames::kStandardHair, {"roughness_azimuthal"}, "roughness_anisotropic == 1");
  Add(t, EntryNames::kStandardVolume, {"emission", "emission_channel", "emission_color"}, "emission_mode != 0");
  AddKeys(t, {322088734}, "emission_mode != 0");
  Add(t, EntryNames::kStandardVolume, {"blackbody_intensity", "blackbody_kelvin", "temperature", "temperature_channel"},
      "emission_mode == 3");
  AddKeys(t, {1318364237}, "emission_mode == 3");
  Add(t, EntryNames::kToon, {"silhouette_color", "silhouette_opacity", "silhouette_tonemap", "silhouette_width_scale"},
      "enable_silhouette == true");
  AddKeys(t, {1558650986}, "enable_silhouette == true");
  Add(t, EntryNames::kImage, {"timing_calculate", "timing_fps", "timing_from", "timing_mode", "timing_timing", "timing_to"},
      "timing_enable == true");
  Add(t, EntryNames::kImage, {"timing_loops", "timing_rangefrom", "timing_rangeto"},
      "timing_enable == true && timing_timing == 2");
  Add(t, EntryNames::kImage, {"add_color_correct"}, "color_correct_added == false");
  Add(t, EntryNames::kImage, {"remove_color_correct"}, "color_correct_added == true");
  for (int n = 1; n <= 8; ++n) {
    const std::string N = std::to_string(n);
    const std::string cond = "enable" + N + " == true";
    for (const char* prefix : {"input", "mix", "name", "operation", "alpha_operation"})
      t[Key(EntryNames::kLayerRgba, prefix + N)] = cond;
    for (const char* entry : {EntryNames::kLayerFloat, EntryNames::kLayerShader})
      for (const char* prefix : {"input", "mix", "name"}) t[Key(entry, prefix + N)] = cond;
  }
  Add(t, EntryNames::kMixShader, {"mix"}, "mode != 1");
  Add(t, EntryNames::kClamp, {"min", "max"}, "mode == 0");
  Add(t, EntryNames::kClamp, {"min_color", "max_color"}, "mode == 1");
  Add(t, EntryNames::kNoise, {"color1", "color2"}, "mode == 0");
  for (const char* entry : {EntryNames::kNoise, EntryNames::kCellNoise, "flakes", EntryNames::kTriplanar, "uv_projection"})
    Add(t, entry, {"pref_name"}, "coord_space == 2");
  AddKeys(t, {1625577749}, "coord_space == 2");
  Add(t, EntryNames::kCarPaint, {"pref_name"}, "flake_coord_space == 2");
  Add(t, EntryNames::kCellNoise, {"density"}, "pattern == 2 || pattern == 3");
  Add(t, EntryNames::kTriplanar, {"input_Y", "input_Z"}, "input_per_axis == true");
  Add(t, "uv_projection", {"u_angle"}, "projection_type == 1 || projection_type == 2");
  Add(t, "uv_projection", {"v_angle"}, "projection_type == 1");
  Add(t, EntryNames::kUvTransform, {"wrap_frame_color"}, "wrap_frame_u == 1 || wrap_frame_v == 1");
  Add(t, "matrix_transform", {"rotation", "rotation_order"}, "rotation_type == 0");
  Add(t, "matrix_transform", {"angle", "axis"}, "rotation_type == 1");
  Add(t, EntryNames::kRandom, {"input_int"}, "input_type == 0");
  Add(t, EntryNames::kRandom, {"input_float"}, "input_type == 1");
  Add(t, EntryNames::kRandom, {"input_color"}, "input_type == 2");
  Add(t, EntryNames::kShadowMatte, {"specular_color", "specular_intensity", "specular_IOR", "specular_roughness"},
      "indirect_specular_enable == true");
  Add(t, EntryNames::kShadowMatte, {"diffuse_color"}, "diffuse_use_background == false");
  Add(t, EntryNames::kShadowMatte, {"background_color"}, "background == 1");
  Add(t, EntryNames::kSpaceTransform, {"tangent"}, "from == 4 || to == 4");
  Add(t, EntryNames::kTrigo, {"units"}, "function != 6 && function != 7 && function != 8");
  Add(t, EntryNames::kVectorDisplacement, {"tangent"}, "vector_displacement_space == 2");
  Add(t, "volume_sample_float", {"sdf_offset", "sdf_blend", "sdf_invert"}, "volume_type == 1");
  return t;
}

const std::string* Find(const ConditionTable& table, Int32 key) {
  const auto found = table.find(key);
  return found == table.end() ? nullptr : &found->second;
}

}  // namespace

maxon::CString PortConditionsByShader(Int32 entryKey, Int32 paramKey) {
  static const ConditionTable rampFloat = EntryConditions(EntryIds::kRampFloat);
  static const ConditionTable rampRgb = EntryConditions(EntryIds::kRampRgb);
  static const ConditionTable geometry = EntryConditions(EntryIds::kLightBlocker);
  static const ConditionTable general = GeneralConditions();
  const ConditionTable* entry = entryKey == EntryIds::kRampFloat ? &rampFloat
                                : entryKey == EntryIds::kRampRgb ? &rampRgb
                                : entryKey == EntryIds::kLightBlocker ? &geometry
                                                               : nullptr;
  if (entry)
    if (const std::string* found = Find(*entry, paramKey)) return maxon::CString(*found);
  if (const std::string* found = Find(general, paramKey)) return maxon::CString(*found);
  return maxon::CString();
}

maxon::Result<void> DescribeMatrixParameter(OstrelNodeBuilder& builder, const std::string& portId,
                                            const maxon::String& label, const maxon::Id& groupId,
                                            const maxon::Id& parentFolderId, bool showInNodeGraph,
                                            const maxon::CString& enableCondition,
                                            const maxon::CString& showCondition, const Matrix& matrix) {
  MatrixPortIds ids;
  ids.Init(ToHostId(portId));
  // The mode keeps the caller's show condition; the other ports add the mode they belong to.
  auto showFor = [&](int mode) {
    const std::string modeTerm = std::string(ids.mode.GetCString()) + " = " + std::to_string(mode);
    if (showCondition.IsEmpty()) return maxon::CString(modeTerm);
    return maxon::CString("(" + std::string(showCondition.GetCString()) + ") && " + modeTerm);
  };
  auto describe = [&](const maxon::Id& id, const maxon::String& name, Int32 typeCode, const maxon::CString& show,
                      const maxon::Data& value) {
    return DescribeParameterByType(builder, id, name, typeCode, groupId, parentFolderId, showInNodeGraph,
                                   enableCondition, show, value, false, false);
  };
  if (maxon::Result<void> done = describe(ids.mode, label + maxon::String(" . Mode"), 15, showCondition,
                                          maxon::Data(Int64(0)));
      !done)
    return done;
  if (maxon::Result<void> done = SetEnumList(builder, {{maxon::Id("Cinema 4D (PRS)"), 0}, {maxon::Id("Ostrel"), 1}});
      !done)
    return done;
  if (maxon::Result<void> done = builder.Finalize(); !done) return done;
  if (maxon::Result<void> done = describe(ids.id, label, 14, showFor(0), maxon::Data(matrix)); !done) return done;
  if (maxon::Result<void> done = builder.Finalize(); !done) return done;
  const std::pair<const maxon::Id*, std::pair<const char*, Vector>> vectors[] = {
      {&ids.offset, {" . off", matrix.off}},
      {&ids.v1, {" . v1", matrix.v1}},
      {&ids.v2, {" . v2", matrix.v2}},
      {&ids.v3, {" . v3", matrix.v3}},
  };
  for (const auto& [id, suffixAndValue] : vectors) {
    const auto& [suffix, value] = suffixAndValue;
    if (maxon::Result<void> done = describe(*id, label + maxon::String(suffix), 7, showFor(1), maxon::Data(value));
        !done)
      return done;
    if (maxon::Result<void> done = builder.Finalize(); !done) return done;
  }
  return maxon::OK;
}
