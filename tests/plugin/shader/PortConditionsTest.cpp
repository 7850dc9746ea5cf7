// Enable conditions of the renderer shader nodes' ports, and matrix parameters as ports.
#include <gtest/gtest.h>

#include <set>

#include "support/ConditionSyntax.h"
#include "support/DescriptionDump.h"
#include "maxon/uiconversions.h"
#include "ox/ox.h"
#include "plugin/shader/node/NodeDescriptionKeys.h"
#include "plugin/shader/node/OstrelDescriptionDatabase.h"
#include "plugin/shader/node/OstrelNodeBuilder.h"
#include "plugin/shader/node/PortConditions.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/core/RendererSession.h"

namespace port_conditions_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Hashes either an entry name such as "noise" or a full name such as "noise.color1" into the
// integer key that PortConditionsByShader() takes.
Int32 Key(const std::string& text) { return static_cast<Int32>(HashName(text.c_str())); }
// Builds the "above zero or connected" test: P("subsurface") gives "(subsurface > 0 ||
// IsConnected(subsurface))". The outer parentheses keep the || together when the text is joined to
// others with &&.
std::string P(const std::string& x) { return "(" + x + " > 0 || IsConnected(" + x + "))"; }
// The counterpart for "below one or connected", used where a full weight of another layer would
// hide the port: L("metalness") gives "(metalness < 1 || IsConnected(metalness))".
std::string L(const std::string& x) { return "(" + x + " < 1 || IsConnected(" + x + "))"; }

// The parameter names share one condition and are stored without their entry; the tests join the
// two with a dot before hashing.
struct Row {
  std::string entry;
  std::vector<std::string> params;
  std::string condition;
};

// Every row of the general list, by entry and parameter names.
std::vector<Row> GeneralRows() {
  // The same subsurface rule for two surface shaders, whose ports have different names. Rows below
  // extend these strings with "&& thin_walled == 0" or "&& geometry_thin_walled == 0".
  const std::string sss = L("metalness") + " && " + L("transmission") + " && " + P("subsurface");
  const std::string opSss = L("base_metalness") + " && " + L("transmission_weight") + " && " + P("subsurface_weight");
  // The expected text is compared character by character, so spacing, operand order, parentheses
  // and the choice between "== 1" and "== true" all count. The entry is part of the hashed name,
  // so pref_name can appear under several entries with different conditions: car_paint tests
  // flake_coord_space where noise tests coord_space.
  std::vector<Row> rows = {
      {"standard_surface", {"base", "base_color"}, P("metalness") + " || " + L("transmission")},
      {"standard_surface", {"specular_IOR", "transmission"}, L("metalness")},
      {"standard_surface", {"diffuse_roughness", "subsurface"}, L("metalness") + " && " + L("transmission")},
      {"standard_surface", {"sss_presets", "subsurface_color", "subsurface_type"}, sss},
      {"standard_surface", {"subsurface_radius", "subsurface_scale", "uniform_sss_radius"}, sss + " && thin_walled == 0"},
      {"standard_surface", {"subsurface_anisotropy"},
       "(metalness < 1 || IsConnected(metalness)) && (transmission < 1 || IsConnected(transmission)) && "
       "(subsurface > 0 || IsConnected(subsurface)) && (subsurface_type == 1 || subsurface_type == 2)"},
      {"standard_surface", {"transmission_color"}, L("metalness") + " && " + P("transmission")},
      {"standard_surface",
       {"dielectric_priority", "transmission_depth", "transmission_dispersion", "transmission_extra_roughness",
        "transmission_scatter", "transmission_scatter_anisotropy", "transmit_aovs"},
       L("metalness") + " && " + P("transmission") + " && thin_walled == 0"},
      {"openpbr_surface", {"base_weight"}, P("base_metalness") + " || " + L("transmission_weight")},
      {"openpbr_surface", {"base_color"}, P("base_weight") + " && " + L("transmission_weight")},
      {"openpbr_surface", {"base_diffuse_roughness"},
       "(base_metalness < 1 || IsConnected(base_metalness)) && (transmission_weight < 1 || "
       "IsConnected(transmission_weight)) && ((base_weight > 0 || IsConnected(base_weight)) || ((subsurface_weight > 0 "
       "|| IsConnected(subsurface_weight)) && geometry_thin_walled == 1))"},
      {"openpbr_surface", {"transmission_weight"}, L("base_metalness")},
      {"openpbr_surface", {"transmission_color"}, L("base_metalness") + " && " + P("transmission_weight")},
      {"openpbr_surface",
       {"dielectric_priority", "transmission_depth", "transmission_dispersion_abbe_number",
        "transmission_dispersion_scale", "transmission_scatter", "transmission_scatter_anisotropy",
        "transmission_transmit_aovs"},
       L("base_metalness") + " && " + P("transmission_weight") + " && geometry_thin_walled == 0"},
      {"openpbr_surface", {"subsurface_weight"}, L("base_metalness") + " && " + L("transmission_weight")},
      {"openpbr_surface", {"subsurface_color", "subsurface_presets", "subsurface_scatter_anisotropy"}, opSss},
      {"openpbr_surface", {"subsurface_radius", "subsurface_radius_scale"}, opSss + " && geometry_thin_walled == 0"},
      {"openpbr_surface", {"specular_color"}, P("specular_weight")},
      {"openpbr_surface", {"specular_roughness", "specular_roughness_anisotropy", "geometry_tangent"},
       P("specular_weight") + " || (" + P("transmission_weight") + " && " + L("base_metalness") + ")"},
      {"openpbr_surface", {"specular_ior"},
       "(" + P("specular_weight") + " || " + P("transmission_weight") + ") && " + L("base_metalness")},
      {"openpbr_surface",
       {"coat_color", "coat_darkening", "coat_ior", "coat_roughness", "coat_roughness_anisotropy",
        "geometry_coat_normal", "geometry_coat_tangent"},
       P("coat_weight")},
      {"openpbr_surface", {"fuzz_color", "fuzz_roughness"}, P("fuzz_weight")},
      {"openpbr_surface", {"thin_film_ior", "thin_film_thickness"}, P("thin_film_weight")},
      {"openpbr_surface", {"emission_color"}, P("emission_luminance")},
      {"standard", {"Ksn"}, "specular_fresnel == 1 && fresnel_use_IOR == 0"},
      {"standard", {"Krn"}, "fresnel == 1 && fresnel_use_IOR == 0"},
      {"standard_hair", {"roughness_azimuthal"}, "roughness_anisotropic == 1"},
      {"standard_volume", {"emission", "emission_channel", "emission_color"}, "emission_mode != 0"},
      {"standard_volume", {"blackbody_intensity", "blackbody_kelvin", "temperature", "temperature_channel"},
       "emission_mode == 3"},
      {"toon", {"silhouette_color", "silhouette_opacity", "silhouette_tonemap", "silhouette_width_scale"},
       "enable_silhouette == true"},
      {"image", {"timing_calculate", "timing_fps", "timing_from", "timing_mode", "timing_timing", "timing_to"},
       "timing_enable == true"},
      {"image", {"timing_loops", "timing_rangefrom", "timing_rangeto"}, "timing_enable == true && timing_timing == 2"},
      {"image", {"add_color_correct"}, "color_correct_added == false"},
      {"image", {"remove_color_correct"}, "color_correct_added == true"},
      {"mix_shader", {"mix"}, "mode != 1"},
      {"clamp", {"min", "max"}, "mode == 0"},
      {"clamp", {"min_color", "max_color"}, "mode == 1"},
      {"noise", {"color1", "color2"}, "mode == 0"},
      {"noise", {"pref_name"}, "coord_space == 2"},
      {"cell_noise", {"pref_name"}, "coord_space == 2"},
      {"flakes", {"pref_name"}, "coord_space == 2"},
      {"triplanar", {"pref_name"}, "coord_space == 2"},
      {"uv_projection", {"pref_name"}, "coord_space == 2"},
      {"car_paint", {"pref_name"}, "flake_coord_space == 2"},
      {"cell_noise", {"density"}, "pattern == 2 || pattern == 3"},
      {"triplanar", {"input_Y", "input_Z"}, "input_per_axis == true"},
      {"uv_projection", {"u_angle"}, "projection_type == 1 || projection_type == 2"},
      {"uv_projection", {"v_angle"}, "projection_type == 1"},
      {"uv_transform", {"wrap_frame_color"}, "wrap_frame_u == 1 || wrap_frame_v == 1"},
      {"matrix_transform", {"rotation", "rotation_order"}, "rotation_type == 0"},
      {"matrix_transform", {"angle", "axis"}, "rotation_type == 1"},
      {"random", {"input_int"}, "input_type == 0"},
      {"random", {"input_float"}, "input_type == 1"},
      {"random", {"input_color"}, "input_type == 2"},
      {"shadow_matte", {"specular_color", "specular_intensity", "specular_IOR", "specular_roughness"},
       "indirect_specular_enable == true"},
      {"shadow_matte", {"diffuse_color"}, "diffuse_use_background == false"},
      {"shadow_matte", {"background_color"}, "background == 1"},
      {"space_transform", {"tangent"}, "from == 4 || to == 4"},
      {"trigo", {"units"}, "function != 6 && function != 7 && function != 8"},
      {"vector_displacement", {"tangent"}, "vector_displacement_space == 2"},
      {"volume_sample_float", {"sdf_offset", "sdf_blend", "sdf_invert"}, "volume_type == 1"},
  };
  // Layers are numbered from 1 to 8, and each layer's ports depend on its own switch: for n = 3,
  // layer_rgba.mix3 expects "enable3 == true". layer_rgba has two operation ports per layer that
  // layer_float and layer_shader lack, so the loop covers 5 + 3 + 3 = 11 parameters per layer, 88
  // in total.
  for (int n = 1; n <= 8; ++n) {
    const std::string N = std::to_string(n);
    rows.push_back({"layer_rgba", {"input" + N, "mix" + N, "name" + N, "operation" + N, "alpha_operation" + N},
                    "enable" + N + " == true"});
    for (const char* entry : {"layer_float", "layer_shader"})
      rows.push_back({entry, {"input" + N, "mix" + N, "name" + N}, "enable" + N + " == true"});
  }
  return rows;
}

// Looks up each parameter twice, with entry key 0 and with the key of its own entry. Both must
// give the same text, which shows that rows of the general list do not depend on the entry key.
TEST(PortConditions, EveryGeneralRowByItsKey) {
  for (const Row& row : GeneralRows())
    for (const std::string& param : row.params) {
      // The general list needs no entry key; any entry key but the three special ones finds it.
      EXPECT_EQ(std::string(PortConditionsByShader(0, Key(row.entry + "." + param)).GetCString()), row.condition)
          << row.entry << "." << param;
      // No row in the table belongs to a ramp or to the geometry entry, so the real entry key must
      // fall through to the general list.
      EXPECT_EQ(std::string(PortConditionsByShader(Key(row.entry), Key(row.entry + "." + param)).GetCString()),
                row.condition)
          << row.entry << "." << param;
    }
  // These keys are written as numbers and bypass Key(), so the lookup is also checked against
  // fixed values and not only against hashes made during the test.
  const std::pair<Int32, const char*> byKey[] = {
      {322088734, "emission_mode != 0"},  {1318364237, "emission_mode == 3"},
      {1558650986, "enable_silhouette == true"}, {1625577749, "coord_space == 2"}};
  for (const auto& [key, condition] : byKey) EXPECT_STREQ(PortConditionsByShader(0, key).GetCString(), condition) << key;
  EXPECT_TRUE(PortConditionsByShader(0, 1011116).IsEmpty()) << "a host parameter id has no condition";
  // A parameter without a condition gives an empty string, even when its entry has rows for other
  // parameters.
  EXPECT_TRUE(PortConditionsByShader(Key("noise"), Key("noise.octaves")).IsEmpty());
}

// The ramps and the geometry entry have rows that are found only together with the matching entry
// key. The test checks that they are found with it and stay hidden with another one.
TEST(PortConditions, EntryRowsNeedTheirEntry) {
  const Int32 rampFloat = 1343782602, rampRgb = 499635473, geometry = 974577342;
  // Ties the two literal ramp keys to the hash of their names; a change in the hashing would show
  // here before the rows are tried.
  EXPECT_EQ(Key("ramp_float"), rampFloat);
  EXPECT_EQ(Key("ramp_rgb"), rampRgb);
  for (const char* ramp : {"ramp_float", "ramp_rgb"}) {
    const std::string e = ramp;
    // Three groups of type values. Types 1 to 6 enable the UV ports and type 0 the input. Types 8
    // to 10 share start and coord_space, but end leaves out 9 and radius leaves out 8, so only
    // type 10 enables all four. Type 7 appears in none of these conditions.
    const std::pair<std::string, const char*> rows[] = {
        {"input", "type == 0"},
        {"uvset", "type == 1 || type == 2 || type == 3 || type == 4 || type == 5 || type == 6"},
        {"use_implicit_uvs", "type == 1 || type == 2 || type == 3 || type == 4 || type == 5 || type == 6"},
        {"wrap_uvs", "type == 1 || type == 2 || type == 3 || type == 4 || type == 5 || type == 6"},
        {"start", "type == 8 || type == 9 || type == 10"},
        {"coord_space", "type == 8 || type == 9 || type == 10"},
        {"end", "type == 8 || type == 10"},
        {"radius", "type == 9 || type == 10"},
    };
    // The key is built from each ramp's own name, so the two ramps have different keys that must
    // lead to the same text.
    for (const auto& [param, condition] : rows)
      EXPECT_STREQ(PortConditionsByShader(Key(e), Key(e + "." + param)).GetCString(), condition) << e << "." << param;
    // 1102 is passed as a plain number, not as a hash of a name, and both ramps must answer it
    // alike.
    EXPECT_STREQ(PortConditionsByShader(Key(e), 1102).GetCString(), "sampling == true");
  }
  EXPECT_TRUE(PortConditionsByShader(Key("image"), 1102).IsEmpty()) << "the sample rate port is the ramps' own";
  // The parameter key alone is not enough: with entry key 0 only the general list is searched, and
  // the ramp rows are not in it.
  EXPECT_TRUE(PortConditionsByShader(0, Key("ramp_rgb.input")).IsEmpty());
  // The port 1101 and the seven ports in the loop below exclude each other: it needs use_geometry
  // to be true, they need it to be false.
  EXPECT_STREQ(PortConditionsByShader(geometry, 1101).GetCString(), "use_geometry == true");
  // Some of these keys are given as numbers and some as hashes of light_blocker names; the lookup
  // treats them alike.
  for (const Int32 key : {307006835, 539156505, 590294880, 1882825988, Key("light_blocker.axis"),
                          Key("light_blocker.geometry_matrix"), Key("light_blocker.geometry_type")})
    EXPECT_STREQ(PortConditionsByShader(geometry, key).GetCString(), "use_geometry == false") << key;
  // 1101 has a row only under the geometry entry; a ramp key must not find it, just as the image
  // entry does not find 1102 above.
  EXPECT_TRUE(PortConditionsByShader(rampFloat, 1101).IsEmpty());
}

// Every condition reads as the node editor reads it, over ports of its node where the
// renderer describes that entry.
TEST(PortConditions, EveryConditionIsWellFormedOverItsNodesPorts) {
  // The session must be open while the node entries are looked up and their parameters read. Only
  // non-fatal EXPECT checks stand before EndRendererSession(), so a bad condition is reported
  // without leaving the session open.
  BeginRendererSession(0, true, true, nullptr);
  for (const Row& row : GeneralRows()) {
    // Collects the port names the renderer reports for the entry. If the lookup finds no entry the
    // set stays empty, and the condition is still expected to pass; an empty set must therefore
    // not make the checker reject the names used in it.
    std::set<std::string> ports;
    if (const OtNodeEntry* entry = OxNodeEntryLookUp(OtString(row.entry.c_str())))
      for (int i = 0; i < OxNodeEntryGetNumParams(entry); ++i)
        ports.insert(OxParamGetName(OxNodeEntryGetParameter(entry, i)).c_str());
    // Added only when the renderer reported ports. In an otherwise empty set it would be the
    // single known name, and conditions on timing_enable would then be checked against a list that
    // lacks it.
    if (!ports.empty() && row.entry == "image") ports.insert("color_correct_added");  // the node's own port
    for (const std::string& param : row.params) {
      const maxon::CString condition = PortConditionsByShader(0, Key(row.entry + "." + param));
      // The checker returns its complaint as text, so an empty string means that the condition is
      // accepted.
      EXPECT_EQ(CheckCondition(condition.GetCString(), ports), "") << row.entry << "." << param;
    }
  }
  EndRendererSession();
  // The last three checks make sure the checker can fail at all: a missing space after &&, an
  // unclosed parenthesis, and a port b that is not in the given set.
  EXPECT_NE(CheckCondition("a == 1 &&b", {}), "") << "the checker insists on the spacing";
  EXPECT_NE(CheckCondition("(a > 0", {}), "");
  EXPECT_NE(CheckCondition("IsConnected(b)", {"a"}), "");
}

// Describes two matrix parameters in one node, stores them, loads the sections back from the
// database and compares them entry by entry.
TEST(PortConditions, MatrixParameterIsAModeAMatrixAndFourVectors) {
  OstrelDescriptionDatabase database(maxon::Id("com.quandrel.ostrel.nodes"));
  OstrelNodeBuilder builder(&database);
  builder.StartNode(maxon::Id("com.quandrel.ostrel.shader.test"));
  // Twelve different numbers, so that a swapped vector or component shows up in the defaults: the
  // offset must come back as vec(1,2,3) and v3 as vec(10,11,12).
  const Matrix matrix(Vector(1, 2, 3), Vector(4, 5, 6), Vector(7, 8, 9), Vector(10, 11, 12));
  // The first pass describes "m" with a show condition, the second "n" with an empty one. Both get
  // the same enable condition, "b == 0".
  for (const char* show : {"a == 1", ""}) {
    const std::string port = show[0] ? "m" : "n";
    ASSERT_TRUE(DescribeMatrixParameter(builder, port, maxon::String("Place"), maxon::Id("group_1"), maxon::Id(), true,
                                        maxon::CString("b == 0"), maxon::CString(show), matrix));
  }
  // The descriptions have to be stored before loading, because the checks below read them from the
  // database and not from the builder.
  ASSERT_TRUE(builder.StoreNodeDescriptions());
  maxon::Result<maxon::DataDescriptionDefinition> gui =
      database.LoadDescription(maxon::DATADESCRIPTION_CATEGORY_GUI, maxon::LanguageRef{}, builder.GetNodeId(), maxon::Id(), nullptr);
  maxon::Result<maxon::DataDescriptionDefinition> data =
      database.LoadDescription(maxon::DATADESCRIPTION_CATEGORY_DATA, maxon::LanguageRef{}, builder.GetNodeId(), maxon::Id(), nullptr);
  ASSERT_TRUE(gui && data);
  // Each matrix gives six entries: the mode, the matrix and four vectors. Two matrices make 12,
  // and the entry at index 0 makes 13; the checks below start at index 1.
  ASSERT_EQ(gui.GetValue().GetEntryCount(), 13);
  // A null show means that the SHOW key must be absent. A null value only means that the default
  // is not compared in this row.
  struct Expected {
    const char* id;
    const char* widget;
    const char* show;
    const char* value;
  };
  // The caller's show condition is put in parentheses and joined to the mode test: "a == 1"
  // becomes "(a == 1) && m__matrix_mode = 0" for the matrix. The mode port keeps the condition as
  // it is. Without a condition, "n" keeps only the mode test and its mode port has no SHOW. The
  // rows follow entry order and stop at n__matrix_off, so the last three vectors of "n" are
  // covered only by the entry count.
  const Expected expected[] = {
      {"m__matrix_mode", "net.maxon.ui.enum", "a == 1", "i64 0"},
      {"m", "net.maxon.ui.prsmatrix", "(a == 1) && m__matrix_mode = 0", "<net.maxon.parametrictype.mat<vec<3,float64>>>"},
      {"m__matrix_off", "net.maxon.ui.number", "(a == 1) && m__matrix_mode = 1", "vec(1,2,3)"},
      {"m__matrix_v1", "net.maxon.ui.number", "(a == 1) && m__matrix_mode = 1", "vec(4,5,6)"},
      {"m__matrix_v2", "net.maxon.ui.number", "(a == 1) && m__matrix_mode = 1", "vec(7,8,9)"},
      {"m__matrix_v3", "net.maxon.ui.number", "(a == 1) && m__matrix_mode = 1", "vec(10,11,12)"},
      {"n__matrix_mode", "net.maxon.ui.enum", nullptr, "i64 0"},
      {"n", "net.maxon.ui.prsmatrix", "n__matrix_mode = 0", nullptr},
      {"n__matrix_off", "net.maxon.ui.number", "n__matrix_mode = 1", nullptr},
  };
  // Row i is entry i + 1 in both sections. The identifier is checked only in the GUI section, so
  // the data checks rely on both sections listing their entries in the same order.
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const Expected& e = expected[i];
    const maxon::DataDictionary& ui = gui.GetValue().GetEntry(static_cast<maxon::Int>(i) + 1);
    const maxon::DataDictionary& values = data.GetValue().GetEntry(static_cast<maxon::Int>(i) + 1);
    EXPECT_EQ(*ui.Find(maxon::DESCRIPTION_BASE_IDENTIFIER), maxon::Data(maxon::Id(e.id))) << i;
    EXPECT_EQ(*ui.Find(maxon::DESCRIPTION_UI_BASE_GUITYPEID), maxon::Data(maxon::Id(e.widget))) << e.id;
    // The enable condition is copied unchanged to the mode, matrix and vector ports; the mode
    // affects only whether a port is shown.
    EXPECT_EQ(*ui.Find(DescriptionKeys::ENABLE), maxon::Data(maxon::CString("b == 0"))) << e.id;
    const maxon::Data* show = ui.Find(DescriptionKeys::SHOW);
    if (e.show) EXPECT_EQ(show ? DumpValue(*show) : "none", "'" + std::string(e.show) + "'") << e.id;
    else EXPECT_EQ(show, nullptr) << e.id;
    // The matrix default is dumped as its type name only, so this check does not cover its
    // numbers; the comparison with the matrix itself follows after the loop.
    if (e.value) { EXPECT_EQ(DumpValue(*values.Find(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE)), e.value) << e.id; }
    EXPECT_EQ(*values.Find(DescriptionKeys::CONSTANTPARAMETER), maxon::Data(true)) << e.id;
    EXPECT_EQ(*values.Find(DescriptionKeys::ISCONVERTERPORT), maxon::Data(false)) << e.id;
  }
  // The two enum values are those that the show conditions test: 0 shows the single matrix and 1
  // the four vectors. The default mode is 0, so a new node starts with the matrix.
  EXPECT_EQ(DumpValue(*data.GetValue().GetEntry(1).Find(DescriptionKeys::ENUM)), "{Cinema 4D (PRS):i64 0,Ostrel:i64 1}");
  // Entry 2 is the port "m"; comparing the stored data directly covers the numbers that its dump
  // leaves out.
  EXPECT_EQ(*data.GetValue().GetEntry(2).Find(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE), maxon::Data(matrix));
  maxon::Result<maxon::DataDescriptionDefinition> strings =
      database.LoadDescription(DescriptionKeys::STRINGS, maxon::LanguageRef{}, builder.GetNodeId(), maxon::Id(), nullptr);
  ASSERT_TRUE(strings);
  // The strings section uses the same positions: entry 1 is the mode, 3 the offset and 6 the last
  // vector of "m". Their titles start with the parameter title "Place", followed by " . " and the
  // part.
  EXPECT_EQ(DumpValue(*strings.GetValue().GetEntry(1).Find(DescriptionKeys::TRANSLATEDSTRING)), "\"Place . Mode\"");
  EXPECT_EQ(DumpValue(*strings.GetValue().GetEntry(3).Find(DescriptionKeys::TRANSLATEDSTRING)), "\"Place . off\"");
  EXPECT_EQ(DumpValue(*strings.GetValue().GetEntry(6).Find(DescriptionKeys::TRANSLATEDSTRING)), "\"Place . v3\"");
}

}  // namespace

}  // namespace port_conditions_test
