/*
 * Holds the rules that enable a node's ports depending on the values of its other ports, and
 * describes matrix parameters as a set of ports. The rules are condition strings in hash tables
 * keyed by parameter; PortConditionsByShader builds the tables on its first call, then asks the
 * entry's own table before the general one. DescribeMatrixParameter does not consult the tables:
 * it receives ready conditions and adds the matrix mode to the show condition. It finalizes each
 * port before opening the next.
 */
#include "plugin/shader/node/PortConditions.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <unordered_map>

#include "plugin/shader/node/DescriptionHelpers.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/node/OstrelNodeBuilder.h"
#include "plugin/shadernodes/LayerCommands.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/ids/RendererIds.h"

namespace pn = ParamNames;

namespace {

// (x > 0 || IsConnected(x)) and (x < 1 || IsConnected(x)).
std::string P(const char* x) { return ConnectedOrAboveZeroCondition(x); }
// A connected port satisfies both P and L, so its own value matters only while nothing is plugged
// in. At 0.5 both hold as well; at 0 only L does, and at 1 only P.
std::string L(const char* x) { return ConnectedOrBelowOneCondition(x); }

// Hashes the joined name, for example "uv_projection.u_angle", and the result must equal the
// hostId that the lookup is given. A misspelt name raises no error: its condition is stored under
// a key that nobody asks for.
Int32 Key(const std::string& entry, const std::string& param) {
  return static_cast<Int32>(HashName((entry + "." + param).c_str()));
}

using ConditionTable = std::unordered_map<Int32, std::string>;

// Gives several parameters of one entry the same condition. Assignment replaces an earlier
// condition for the same key, so the last rule added wins.
void Add(ConditionTable& table, const char* entry, std::initializer_list<const char*> params, const std::string& cond) {
  for (const char* param : params) table[Key(entry, param)] = cond;
}

// For parameters known by number instead of by a hashed name. Such a number is used as it stands,
// without the entry name.
void AddKeys(ConditionTable& table, std::initializer_list<Int32> keys, const std::string& cond) {
  for (const Int32 key : keys) table[key] = cond;
}

// Conditions of the ramps and of the entry 974577342, tested first.
ConditionTable EntryConditions(Int32 entryKey) {
  // Stays empty for an entry key that is neither a ramp nor the light blocker.
  ConditionTable table;
  if (entryKey == EntryIds::kRampFloat || entryKey == EntryIds::kRampRgb) {
    // Both ramps follow the same rules, but the entry name is part of the hash, so each needs a
    // table built with its own name.
    const char* entry = entryKey == EntryIds::kRampFloat ? EntryNames::kRampFloat : EntryNames::kRampRgb;
    // This key says nothing about its entry. In the general table, which is searched by parameter
    // key alone, the rule would reach other entries using the same number, so it belongs in a
    // table of its own entry.
    AddKeys(table, {1102}, "sampling == true");
    Add(table, entry, {pn::kInput}, "type == 0");
    Add(table, entry, {"uvset", "use_implicit_uvs", "wrap_uvs"},
        "type == 1 || type == 2 || type == 3 || type == 4 || type == 5 || type == 6");
    // Together with the next two rules: type 8 enables start and end, type 9 start and radius, and
    // type 10 all three.
    Add(table, entry, {"start", "coord_space"}, "type == 8 || type == 9 || type == 10");
    Add(table, entry, {"end"}, "type == 8 || type == 10");
    Add(table, entry, {pn::kRadius}, "type == 9 || type == 10");
  } else if (entryKey == EntryIds::kLightBlocker) {
    // The opposite of the rules that follow: with use_geometry on, only this parameter of the
    // group is enabled, and with it off, only the others.
    AddKeys(table, {1101}, "use_geometry == true");
    Add(table, EntryNames::kLightBlocker, {"axis", pn::kGeometryMatrix, "geometry_type"}, "use_geometry == false");
    AddKeys(table, {ParamIds::kLightBlockerRoundness, ParamIds::kLightBlockerHeightEdge, ParamIds::kLightBlockerWidthEdge, ParamIds::kLightBlockerRamp}, "use_geometry == false");
  }
  return table;
}

// Conditions are joined as text, so precedence must be kept by hand: && binds tighter than ||, and
// an alternative needs brackets before more terms are added to it.
ConditionTable GeneralConditions() {
  ConditionTable t;
  // standard_surface
  const char* ss = EntryNames::kStandardSurface;
  // Disabled only when metalness is 0 and transmission is 1, both unconnected. Metalness 0.5 with
  // transmission 1 keeps the base enabled.
  Add(t, ss, {pn::kBase, pn::kBaseColor}, P(pn::kMetalness) + " || " + L(pn::kTransmission));
  Add(t, ss, {pn::kSpecularIOR, pn::kTransmission}, L(pn::kMetalness));
  Add(t, ss, {pn::kDiffuseRoughness, pn::kSubsurface}, L(pn::kMetalness) + " && " + L(pn::kTransmission));
  // The common gate of the subsurface parameters. It is joined by && throughout, so the rules
  // below can append further terms without bracketing it. An unconnected metalness of 1 disables
  // the whole group.
  const std::string sss = L(pn::kMetalness) + " && " + L(pn::kTransmission) + " && " + P(pn::kSubsurface);
  Add(t, ss, {pn::kSssPresets, pn::kSubsurfaceColor, pn::kSubsurfaceType}, sss);
  Add(t, ss, {pn::kSubsurfaceRadius, pn::kSubsurfaceScale, pn::kUniformSssRadius}, sss + " && " + pn::kThinWalled + " == 0");
  // The brackets matter: without them, subsurface type 2 alone would enable the anisotropy,
  // whatever metalness and transmission are.
  Add(t, ss, {pn::kSubsurfaceAnisotropy}, sss + " && (" + pn::kSubsurfaceType + " == 1 || " + pn::kSubsurfaceType + " == 2)");
  Add(t, ss, {pn::kTransmissionColor}, L(pn::kMetalness) + " && " + P(pn::kTransmission));
  // Adds a thin-walled test to the gate of the transmission colour, so on a thin-walled surface
  // the colour stays enabled while these are disabled.
  Add(t, ss,
      {pn::kDielectricPriority, pn::kTransmissionDepth, pn::kTransmissionDispersion, pn::kTransmissionExtraRoughness,
       pn::kTransmissionScatter, pn::kTransmissionScatterAnisotropy, pn::kTransmitAovs},
      L(pn::kMetalness) + " && " + P(pn::kTransmission) + " && " + pn::kThinWalled + " == 0");
  // openpbr_surface
  const char* op = EntryNames::kOpenPbrSurface;
  Add(t, op, {pn::kBaseWeight}, P(pn::kBaseMetalness) + " || " + L(pn::kTransmissionWeight));
  Add(t, op, {pn::kBaseColor}, P(pn::kBaseWeight) + " && " + L(pn::kTransmissionWeight));
  // Two ways lead to the roughness once metalness and transmission are below one. With base weight
  // 0 and subsurface weight 0.3 it is enabled on a thin-walled surface and disabled on another.
  Add(t, op, {pn::kBaseDiffuseRoughness},
      L(pn::kBaseMetalness) + " && " + L(pn::kTransmissionWeight) + " && (" + P(pn::kBaseWeight) + " || (" +
          P(pn::kSubsurfaceWeight) + " && " + pn::kGeometryThinWalled + " == 1))");
  Add(t, op, {pn::kTransmissionWeight}, L(pn::kBaseMetalness));
  Add(t, op, {pn::kTransmissionColor}, L(pn::kBaseMetalness) + " && " + P(pn::kTransmissionWeight));
  Add(t, op,
      {pn::kDielectricPriority, pn::kTransmissionDepth, pn::kTransmissionDispersionAbbeNumber,
       pn::kTransmissionDispersionScale, pn::kTransmissionScatter, pn::kTransmissionScatterAnisotropy,
       pn::kTransmissionTransmitAovs},
      L(pn::kBaseMetalness) + " && " + P(pn::kTransmissionWeight) + " && " + pn::kGeometryThinWalled + " == 0");
  Add(t, op, {pn::kSubsurfaceWeight}, L(pn::kBaseMetalness) + " && " + L(pn::kTransmissionWeight));
  // The same kind of gate as sss above, under this shader's own parameter names; the radius rule
  // appends the thin-walled term to it.
  const std::string opSss = L(pn::kBaseMetalness) + " && " + L(pn::kTransmissionWeight) + " && " + P(pn::kSubsurfaceWeight);
  Add(t, op, {pn::kSubsurfaceColor, pn::kSubsurfacePresets, pn::kSubsurfaceScatterAnisotropy}, opSss);
  Add(t, op, {pn::kSubsurfaceRadius, pn::kSubsurfaceRadiusScale}, opSss + " && " + pn::kGeometryThinWalled + " == 0");
  Add(t, op, {pn::kSpecularColor}, P(pn::kSpecularWeight));
  // Here the metalness limit applies to the transmission branch alone, whereas the rule for the
  // index of refraction applies it to both. With specular weight 1 and an unconnected metalness of
  // 1, roughness is enabled and the index of refraction is not.
  Add(t, op, {pn::kSpecularRoughness, pn::kSpecularRoughnessAnisotropy, pn::kGeometryTangent},
      P(pn::kSpecularWeight) + " || (" + P(pn::kTransmissionWeight) + " && " + L(pn::kBaseMetalness) + ")");
  Add(t, op, {pn::kSpecularIor},
      "(" + P(pn::kSpecularWeight) + " || " + P(pn::kTransmissionWeight) + ") && " + L(pn::kBaseMetalness));
  Add(t, op,
      {pn::kCoatColor, pn::kCoatDarkening, pn::kCoatIor, pn::kCoatRoughness, pn::kCoatRoughnessAnisotropy,
       pn::kGeometryCoatNormal, pn::kGeometryCoatTangent},
      P(pn::kCoatWeight));
  Add(t, op, {pn::kFuzzColor, pn::kFuzzRoughness}, P(pn::kFuzzWeight));
  Add(t, op, {pn::kThinFilmIor, pn::kThinFilmThickness}, P(pn::kThinFilmWeight));
  Add(t, op, {pn::kEmissionColor}, P(pn::kEmissionLuminance));
  // the other shaders
  Add(t, EntryNames::kStandard, {"Ksn"}, "specular_fresnel == 1 && fresnel_use_IOR == 0");
  Add(t, EntryNames::kStandard, {"Krn"}, "fresnel == 1 && fresnel_use_IOR == 0");
  Add(t, EntryNames::kStandardHair, {"roughness_azimuthal"}, "roughness_anisotropic == 1");
  Add(t, EntryNames::kStandardVolume, {pn::kEmission, pn::kEmissionChannel, pn::kEmissionColor}, "emission_mode != 0");
  // Repeats the condition of the rule just before it for a parameter given by number. If one of
  // the two changes, the other has to follow; the same goes for the numeric keys further down.
  AddKeys(t, {322088734}, "emission_mode != 0");
  Add(t, EntryNames::kStandardVolume, {pn::kBlackbodyIntensity, pn::kBlackbodyKelvin, pn::kTemperature, pn::kTemperatureChannel},
      "emission_mode == 3");
  AddKeys(t, {1318364237}, "emission_mode == 3");
  Add(t, EntryNames::kToon, {"silhouette_color", "silhouette_opacity", "silhouette_tonemap", "silhouette_width_scale"},
      "enable_silhouette == true");
  AddKeys(t, {1558650986}, "enable_silhouette == true");
  Add(t, EntryNames::kImage, {pn::kTimingCalculate, pn::kTimingFps, pn::kTimingFrom, pn::kTimingMode, pn::kTimingTiming, pn::kTimingTo},
      "timing_enable == true");
  // Stricter than the rule above: these also need timing_timing to be 2, so they are disabled
  // whenever the other timing parameters are.
  Add(t, EntryNames::kImage, {pn::kTimingLoops, pn::kTimingRangefrom, pn::kTimingRangeto},
      "timing_enable == true && timing_timing == 2");
  // This rule and the next are opposites, so exactly one of the two commands is enabled at a time.
  Add(t, EntryNames::kImage, {"add_color_correct"}, "color_correct_added == false");
  Add(t, EntryNames::kImage, {"remove_color_correct"}, "color_correct_added == true");
  // Layers count from 1, and the number is appended to both the parameter name and the enable
  // flag, so everything in layer 2 depends on the flag of layer 2.
  for (int n = 1; n <= kLayerShaderLayers; ++n) {
    const std::string N = std::to_string(n);
    const std::string cond = kLayerEnablePrefix + N + " == true";
    // The strcmp below skips the enable flag itself. Otherwise the flag would depend on its own
    // value, and a layer once switched off could not be switched on again.
    for (const char* entry : LayerShaderEntries())
      for (const char* prefix : LayerShaderPrefixes(entry))
        if (std::strcmp(prefix, kLayerEnablePrefix) != 0) t[Key(entry, prefix + N)] = cond;
  }
  Add(t, EntryNames::kMixShader, {"mix"}, "mode != 1");
  Add(t, EntryNames::kClamp, {pn::kMin, pn::kMax}, "mode == 0");
  Add(t, EntryNames::kClamp, {"min_color", "max_color"}, "mode == 1");
  Add(t, EntryNames::kNoise, {"color1", "color2"}, "mode == 0");
  // The parameter name is the same for all five entries, but each pair hashes to a key of its own,
  // so each needs its own table row.
  for (const char* entry : {EntryNames::kNoise, EntryNames::kCellNoise, "flakes", EntryNames::kTriplanar, "uv_projection"})
    Add(t, entry, {"pref_name"}, "coord_space == 2");
  AddKeys(t, {1625577749}, "coord_space == 2");
  Add(t, EntryNames::kCarPaint, {"pref_name"}, "flake_coord_space == 2");
  Add(t, EntryNames::kCellNoise, {pn::kDensity}, "pattern == 2 || pattern == 3");
  Add(t, EntryNames::kTriplanar, {"input_Y", "input_Z"}, "input_per_axis == true");
  // Type 1 enables both angles, type 2 only u_angle.
  Add(t, "uv_projection", {"u_angle"}, "projection_type == 1 || projection_type == 2");
  Add(t, "uv_projection", {"v_angle"}, "projection_type == 1");
  Add(t, EntryNames::kUvTransform, {pn::kWrapFrameColor}, "wrap_frame_u == 1 || wrap_frame_v == 1");
  Add(t, "matrix_transform", {"rotation", "rotation_order"}, "rotation_type == 0");
  Add(t, "matrix_transform", {"angle", "axis"}, "rotation_type == 1");
  // The three inputs exclude each other: input_type 0, 1 or 2 enables exactly one of them.
  Add(t, EntryNames::kRandom, {"input_int"}, "input_type == 0");
  Add(t, EntryNames::kRandom, {"input_float"}, "input_type == 1");
  Add(t, EntryNames::kRandom, {"input_color"}, "input_type == 2");
  Add(t, EntryNames::kShadowMatte, {pn::kSpecularColor, "specular_intensity", pn::kSpecularIOR, pn::kSpecularRoughness},
      "indirect_specular_enable == true");
  Add(t, EntryNames::kShadowMatte, {"diffuse_color"}, "diffuse_use_background == false");
  Add(t, EntryNames::kShadowMatte, {"background_color"}, "background == 1");
  Add(t, EntryNames::kSpaceTransform, {"tangent"}, "from == 4 || to == 4");
  Add(t, EntryNames::kTrigo, {"units"}, "function != 6 && function != 7 && function != 8");
  Add(t, EntryNames::kVectorDisplacement, {"tangent"}, "vector_displacement_space == 2");
  Add(t, "volume_sample_float", {pn::kSdfOffset, pn::kSdfBlend, pn::kSdfInvert}, "volume_type == 1");
  return t;
}

// Returns a pointer into the table, or null if the key is absent. It stays valid as long as the
// table is neither destroyed nor loses that element; the caller's tables are static and const.
const std::string* Find(const ConditionTable& table, Int32 key) {
  const auto found = table.find(key);
  return found == table.end() ? nullptr : &found->second;
}

}  // namespace

// The tables are function statics, filled once on the first call, which C++ guarantees even with
// concurrent callers. An empty result means that no rule exists for the parameter.
maxon::CString PortConditionsByShader(Int32 entryKey, Int32 paramKey) {
  static const ConditionTable rampFloat = EntryConditions(EntryIds::kRampFloat);
  static const ConditionTable rampRgb = EntryConditions(EntryIds::kRampRgb);
  static const ConditionTable geometry = EntryConditions(EntryIds::kLightBlocker);
  static const ConditionTable general = GeneralConditions();
  const ConditionTable* entry = entryKey == EntryIds::kRampFloat ? &rampFloat
                                : entryKey == EntryIds::kRampRgb ? &rampRgb
                                : entryKey == EntryIds::kLightBlocker ? &geometry
                                                               : nullptr;
  // A miss here is not final: the search goes on in the general table. An entry key without its
  // own table, such as 0, goes there directly.
  if (entry)
    if (const std::string* found = Find(*entry, paramKey)) return maxon::CString(*found);
  if (const std::string* found = Find(general, paramKey)) return maxon::CString(*found);
  return maxon::CString();
}

// Creates six ports: the mode, the whole matrix for mode 0, and four vectors for mode 1. All share
// group, folder, graph visibility and enable condition. A failure part way returns at once, with
// the ports before it already finalized.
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
    // The brackets keep a caller's condition such as "a || b" whole, so that the mode term
    // restricts both alternatives.
    return maxon::CString("(" + std::string(showCondition.GetCString()) + ") && " + modeTerm);
  };
  auto describe = [&](const maxon::Id& id, const maxon::String& name, Int32 typeCode, const maxon::CString& show,
                      const maxon::Data& value) {
    return DescribeParameterByType(builder, id, name, typeCode, groupId, parentFolderId, showInNodeGraph,
                                   enableCondition, show, value, false, false);
  };
  // The default is 0, the mode to which the whole-matrix port belongs.
  if (maxon::Result<void> done = describe(ids.mode, label + maxon::String(" . Mode"), 15, showCondition,
                                          maxon::Data(Int64(0)));
      !done)
    return done;
  // Writes to the mode port that is still open, so it must come before Finalize. The values 0 and
  // 1 are the numbers that showFor is called with below.
  if (maxon::Result<void> done = SetEnumList(builder, {{maxon::Id("Cinema 4D (PRS)"), 0}, {maxon::Id("Ostrel"), 1}});
      !done)
    return done;
  if (maxon::Result<void> done = builder.Finalize(); !done) return done;
  if (maxon::Result<void> done = describe(ids.id, label, 14, showFor(0), maxon::Data(matrix)); !done) return done;
  if (maxon::Result<void> done = builder.Finalize(); !done) return done;
  // The ids are held as pointers into the local ids object, which outlives the loop. The values
  // are parts of the same matrix that the mode 0 port received, so both modes start from the same
  // transform.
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
