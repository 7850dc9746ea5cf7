// standard_surface nodes become openpbr_surface nodes: the mapping of every parameter on a
// graph-view node and on a node-material graph node, the converted values, the rewiring and
// the material-level pass with its undo step and console lines.
#include "ConversionFixture.h"

#include <string>
#include <vector>

#include "ox/node_entry.h"
#include "plugin/shader/conversion/StandardSurfaceToOpenPbr.h"
#include "plugin/shader/node/NodeCommandRegistration.h"

namespace open_pbr_conversion_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using OpenPbr = ConversionTest;

// The id hashes the node type and parameter name together, so "base" hashes
// "standard_surface.base", while the name stays bare. Graph-view tests below reach stored data
// through the id.
OstrelShaderParam Standard(const std::string& name) {
  return OstrelShaderParam(ParamIdHash("standard_surface." + name), name.c_str());
}
OstrelShaderParam Pbr(const std::string& name) {
  return OstrelShaderParam(ParamIdHash("openpbr_surface." + name), name.c_str());
}

// Rows 1 to 40: value and connection carried over unchanged.
std::vector<std::pair<std::string, std::string>> Transfers() {
  // Each pair is {standard_surface name, openpbr_surface name}. A row's index also seeds its test
  // value in RowValue, so inserting a row shifts the values of those after it. Both sides of the
  // comparison are computed from the same index and stay in step.
  std::vector<std::pair<std::string, std::string>> rows = {
      {"base", "base_weight"},
      {"base_color", "base_color"},
      {"diffuse_roughness", "base_diffuse_roughness"},
      {"metalness", "base_metalness"},
      {"specular", "specular_weight"},
      {"specular_color", "specular_color"},
      {"specular_roughness", "specular_roughness"},
      {"specular_IOR", "specular_ior"},
      {"specular_anisotropy", "specular_roughness_anisotropy"},
      {"transmission", "transmission_weight"},
      {"transmission_color", "transmission_color"},
      {"transmission_depth", "transmission_depth"},
      {"transmission_scatter", "transmission_scatter"},
      {"transmission_scatter_anisotropy", "transmission_scatter_anisotropy"},
      {"transmission_dispersion", "transmission_dispersion_abbe_number"},
      {"transmit_aovs", "transmission_transmit_aovs"},
      {"dielectric_priority", "dielectric_priority"},
      {"subsurface", "subsurface_weight"},
      {"subsurface_color", "subsurface_color"},
      {"subsurface_anisotropy", "subsurface_scatter_anisotropy"},
      {"coat", "coat_weight"},
      {"coat_color", "coat_color"},
      {"coat_roughness", "coat_roughness"},
      {"coat_IOR", "coat_ior"},
      {"coat_anisotropy", "coat_roughness_anisotropy"},
      {"coat_normal", "geometry_coat_normal"},
      {"sheen", "fuzz_weight"},
      {"sheen_color", "fuzz_color"},
      {"sheen_roughness", "fuzz_roughness"},
      {"thin_film_IOR", "thin_film_ior"},
      {"emission_color", "emission_color"},
      {"thin_walled", "geometry_thin_walled"},
      {"normal", "geometry_normal"},
      {"tangent", "geometry_tangent"},
  };
  // Eight pairs under unchanged names follow the 34 rows above: id1 is index 34, aov_id1 is 35,
  // id2 is 36, up to aov_id8 at 49. The five same-named rows below end the table at index 54.
  for (int i = 1; i <= 8; ++i) {
    rows.emplace_back("id" + std::to_string(i), "id" + std::to_string(i));
    rows.emplace_back("aov_id" + std::to_string(i), "aov_id" + std::to_string(i));
  }
  for (const char* same : {"caustics", "internal_reflections", "exit_to_background", "indirect_diffuse", "indirect_specular"})
    rows.emplace_back(same, same);
  return rows;
}

// A value of the standard_surface parameter's type that differs from its default, unique
// per row. Metalness stays below 1 and transmission_dispersion at 0 so that rows 41 and 44
// leave the transferred values alone.
GeData RowValue(const std::string& name, int row) {
  // The node entry supplies the parameter's type, so the table needs no type column. A misspelt
  // name is reported here but does not stop the test; the switch then uses 0 instead of reading a
  // null entry.
  const OtParamEntry* param = OxNodeEntryLookUpParameter(OxNodeEntryLookUp("standard_surface"), name.c_str());
  EXPECT_NE(param, nullptr) << name;
  // Steps of 0.01 make a swapped pair of rows visible. Metalness at index 3 gets 0.04, and the
  // last index, 54, gets 0.55. Index 99 would reach 1.0, so a metalness row moved that far down
  // would trigger the specular override.
  const Float f = 0.01 * (row + 1);
  switch (param ? OxParamGetType(param) : 0) {
    // Booleans cannot be unique per row: a mix-up between two rows that are both true goes
    // unnoticed here.
    case OX_TYPE_BOOLEAN: return GeData(name != "internal_reflections");
    case OX_TYPE_INT: return GeData(Int32(row + 3));
    case OX_TYPE_STRING: return GeData(String(("aov_" + std::to_string(row)).c_str()));
    case OX_TYPE_RGB:
    // The component offsets stay below the 0.01 row step, so no component repeats in another row
    // and swapped channels show too. base_color at index 1 becomes (0.02, 0.021, 0.022).
    case OX_TYPE_VECTOR: return GeData(Vector(f, f + 0.001, f + 0.002));
    default: return GeData(name == "transmission_dispersion" ? 0.0 : f);
  }
}

// The type of the expected value picks the comparison, and the actual value is read through the
// matching getter. Floats and vectors get a tolerance of 1e-6, vectors by the length of their
// difference; booleans and integers meet in the default case as Int32. The row name labels a
// failure.
void ExpectSame(const GeData& expected, const GeData& actual, const std::string& row) {
  switch (expected.GetType()) {
    case DA_REAL: EXPECT_NEAR(actual.GetFloat(), expected.GetFloat(), 1e-6) << row; break;
    case DA_VECTOR: EXPECT_TRUE((actual.GetVector() - expected.GetVector()).GetLength() < 1e-6) << row; break;
    case DA_STRING: EXPECT_EQ(actual.GetString().GetUtf8(), expected.GetString().GetUtf8()) << row; break;
    default: EXPECT_EQ(actual.GetInt32(), expected.GetInt32()) << row;
  }
}

// One loop drives both node kinds through the base class, so the same rows and values must survive
// in either storage. The expected values are computed again from the row index after the
// conversion, because the source node is gone by then.
TEST_F(OpenPbr, EveryRowCarriesItsValueOnAGraphViewAndAGraphNode) {
  BaseMaterial* nodes = NodeMaterial("Graph");
  const std::unique_ptr<OstrelShaderNode> graphNode = GraphNode(nodes, "standard_surface", "graph");
  OstrelGvShaderNode gvNode(Node("standard_surface", "gv"));
  const auto rows = Transfers();
  for (OstrelShaderNode* node : {static_cast<OstrelShaderNode*>(&gvNode), graphNode.get()}) {
    SCOPED_TRACE(node->GetKind());
    // The transaction spans the parameter writes, the conversion and the reads that follow, and
    // closes at the end of each pass of the outer loop.
    OstrelGraphTransaction edit(node);
    for (size_t i = 0; i < rows.size(); ++i) node->SetParameter(Standard(rows[i].first), RowValue(rows[i].first, int(i)));
    const OstrelMaterialGraph network(*node);
    ConvertStandardSurfaceToOpenPBR(node);
    std::vector<OstrelShaderNode*> listed;
    // The new node is looked up by listing the network it belongs to: the fixture's material for
    // the graph-view node, the separate node material for the graph node.
    OstrelShaderNetwork::GetShaders(node->GetKind() == OSTREL_NODE_KIND_GV ? material : nodes, listed);
    std::unique_ptr<OstrelShaderNode> pbr;
    for (OstrelShaderNode* shader : listed) {
      // The list hands out raw pointers that the caller must delete. Each one is wrapped at once,
      // so the unwanted shaders are freed at the end of their pass and the openpbr_surface node
      // moves on to pbr.
      std::unique_ptr<OstrelShaderNode> owned(shader);
      EXPECT_NE(owned->GetTypeId(), EntryIds::kStandardSurface) << "the old node is removed";
      if (owned->GetTypeId() == EntryIds::kOpenPbrSurface) pbr = std::move(owned);
    }
    ASSERT_NE(pbr, nullptr);
    for (size_t i = 0; i < rows.size(); ++i) {
      const GeData expected = RowValue(rows[i].first, int(i));
      const OstrelShaderParam to = Pbr(rows[i].second);
      // A graph node's generic value holds no texts: texts are read as texts.
      ExpectSame(expected, expected.GetType() == DA_STRING ? GeData(pbr->GetString(to)) : pbr->GetParameter(to),
                 rows[i].first);
    }
  }
}

// One conversion with its input and expected output. Names are bare: those in before get the
// standard_surface prefix, those in after and untouched the openpbr_surface one.
struct ValueCase {
  const char* what;
  std::vector<std::pair<const char*, GeData>> before;
  std::vector<std::pair<const char*, GeData>> after;
  // Parameters the conversion must not write in this case. The check is for exactly 0, so a name
  // belongs here if its default on openpbr_surface is 0.
  std::vector<const char*> untouched;  // keep their default 0
};

TEST_F(OpenPbr, ConvertedValues) {
  // Worked numbers: radius (1, 2, 4) with scale 0.5 has the largest component 4, giving the size 4
  // * 0.5 = 2 and the colour (1, 2, 4) / 4 = (0.25, 0.5, 1). Opacity (1, 0.5, 0) averages 1.5 / 3
  // = 0.5. Emission 0.25 is multiplied by 1000 to 250, and a thickness of 500 is divided by 1000
  // to 0.5. Metalness replaces the specular weight at 1, not yet at 0.999.
  const std::vector<ValueCase> cases = {
      {"metalness below 1 keeps the specular weight", {{"metalness", GeData(0.999)}, {"specular", GeData(0.3)}},
       {{"specular_weight", GeData(0.3)}}, {}},
      {"metalness 1 sets it", {{"metalness", GeData(1.0)}, {"specular", GeData(0.3)}}, {{"specular_weight", GeData(1.0)}}, {}},
      {"a zero radius divides nothing", {{"subsurface_radius", GeData(Vector())}, {"subsurface_scale", GeData(3.0)}},
       {{"subsurface_radius", GeData(0.0)}, {"subsurface_radius_scale", GeData(Vector())}}, {}},
      {"the radius is split into size and colour",
       {{"subsurface_radius", GeData(Vector(1, 2, 4))}, {"subsurface_scale", GeData(0.5)}},
       {{"subsurface_radius", GeData(2.0)}, {"subsurface_radius_scale", GeData(Vector(0.25, 0.5, 1.0))}}, {}},
      {"opacity becomes its mean", {{"opacity", GeData(Vector(1, 0.5, 0))}}, {{"geometry_opacity", GeData(0.5)}}, {}},
      {"no dispersion leaves the scale", {{"transmission_dispersion", GeData(0.0)}}, {}, {"transmission_dispersion_scale"}},
      {"dispersion switches the scale on", {{"transmission_dispersion", GeData(25.0)}},
       {{"transmission_dispersion_scale", GeData(1.0)}, {"transmission_dispersion_abbe_number", GeData(25.0)}}, {}},
      {"emission becomes luminance", {{"emission", GeData(0.25)}}, {{"emission_luminance", GeData(250.0)}}, {}},
      {"no film leaves its weight", {{"thin_film_thickness", GeData(0.0)}}, {{"thin_film_thickness", GeData(0.0)}},
       {"thin_film_weight"}},
      {"a film in nanometres", {{"thin_film_thickness", GeData(500.0)}},
       {{"thin_film_thickness", GeData(0.5)}, {"thin_film_weight", GeData(1.0)}}, {}},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.what);
    GvNode* old = Node("standard_surface", "surface");
    // Values go straight into the node's stored data by parameter id; parameters a case does not
    // list keep their defaults.
    for (const auto& [name, value] : c.before) Data(old).SetData(Standard(name).id, value);
    OstrelGvShaderNode node(old);
    ConvertStandardSurfaceToOpenPBR(&node);
    // The conversion takes the old node out of the network, so neither old nor its wrapper is used
    // from here on. The result is found by its name, the old one plus "_converted".
    GvNode* pbr = Named("surface_converted");
    ASSERT_NE(pbr, nullptr);
    for (const auto& [name, value] : c.after) ExpectSame(value, Data(pbr).GetData(Pbr(name).id), name);
    for (const char* name : c.untouched) EXPECT_EQ(Data(pbr).GetFloat(Pbr(name).id), 0.0) << name;
    // Each case produces a node of the same name. Without this removal, the lookup in the next
    // case could find the result of an earlier one.
    OstrelShaderNetwork::RemoveGvNode(pbr);
  }
}

TEST_F(OpenPbr, TheNewNodeTakesTheRootAndTheConnectionsTheRowsMove) {
  GvNode* old = Node("standard_surface", "surface");
  GvNode* film = Node("flat", "film");
  GvNode* radius = Node("flat", "radius");
  GvNode* scale = Node("flat", "scale");
  GvNode* opacity = Node("flat", "opacity");
  // One source node per input, so that each connection can be followed separately. No values are
  // set: whatever the new node shows comes from the connections.
  Connect(film, old, Standard("thin_film_thickness").id);
  Connect(radius, old, Standard("subsurface_radius").id);
  Connect(scale, old, Standard("subsurface_scale").id);
  Connect(opacity, old, Standard("opacity").id);
  OstrelShaderNetwork::ConnectToGvRoot(old, 0, OSTREL_ROOT_PORT_SHADER);
  OstrelGvShaderNode node(old);
  ConvertStandardSurfaceToOpenPBR(&node);

  GvNode* pbr = Named("surface_converted");
  ASSERT_NE(pbr, nullptr);
  EXPECT_EQ(Named("surface"), nullptr);
  EXPECT_EQ(OstrelShaderNetwork::GetGvShaderRootNode(master), pbr);
  EXPECT_EQ(Source(pbr, Pbr("thin_film_thickness").id).first, film);
  EXPECT_EQ(Data(pbr).GetFloat(Pbr("thin_film_weight").id), 1.0);  // connected, whatever the value
  // The two subsurface connections cross over. The old radius is a colour and feeds the new
  // colour-valued radius scale, while the old scalar scale feeds the new scalar radius, matching
  // the split of the values in ConvertedValues.
  EXPECT_EQ(Source(pbr, Pbr("subsurface_radius_scale").id).first, radius);
  EXPECT_EQ(Source(pbr, Pbr("subsurface_radius").id).first, scale);
  // Opacity's connection is not moved: it went with the old node.
  EXPECT_EQ(opacity->GetOutPort(0)->GetNrOfConnections(), 0);
}

// The list mixes a network with two nodes to convert and one to leave alone, a network without
// shaders, and a material of another type. The last two must be passed over without ending the
// run.
TEST_F(OpenPbr, MaterialsGetOneUndoStepAndALinePerNode) {
  Node("standard_surface", "first");
  Node("standard_surface", "second");
  Node("flat", "flat");
  BaseMaterial* empty = shader_doubles::AllocNetworkMaterial("Empty");
  doc->InsertMaterial(empty);
  BaseMaterial* host = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(host);
  // Counted after the setup, so that the difference shows what the conversion alone adds.
  const size_t steps = doc->GetUndoSteps().size();
  ConvertMaterialsToOpenPBR(doc, {material, empty, host});
  ASSERT_EQ(doc->GetUndoSteps().size(), steps + 1);
  std::vector<std::pair<UNDOTYPE, void*>> entries;
  for (const UndoEntry& entry : doc->GetUndoSteps().back().entries) entries.emplace_back(entry.type, entry.element);
  // The single step holds one change entry per converted node, hence the same material twice. The
  // empty and the other material add no entry.
  EXPECT_EQ(entries, (std::vector<std::pair<UNDOTYPE, void*>>{{UNDOTYPE_CHANGE, material}, {UNDOTYPE_CHANGE, material}}));
  EXPECT_NE(Named("first_converted"), nullptr);
  EXPECT_NE(Named("second_converted"), nullptr);
  EXPECT_NE(Named("flat"), nullptr);
  std::string console;
  for (const std::string& line : hosttest::ConsoleLines()) console += line + "\n";
  EXPECT_NE(console.find("Converting 'first' standard_surface to openpbr_surface in material Net"), std::string::npos);
  EXPECT_NE(console.find("Converting 'second' standard_surface to openpbr_surface in material Net"), std::string::npos);
  // Nothing to convert: no step is kept, nothing is logged.
  hosttest::ClearConsole();
  ConvertMaterialsToOpenPBR(doc, {empty, host});
  EXPECT_EQ(doc->GetUndoSteps().size(), steps + 1);
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
}

TEST_F(OpenPbr, NodeMaterialsConvertWithoutAnUndoEntry) {
  BaseMaterial* nodes = NodeMaterial("Graph");
  {
    // The block ends the transaction first, then frees the wrapper, as locals are destroyed in
    // reverse order. Both are gone before the conversion starts on the material.
    const std::unique_ptr<OstrelShaderNode> surface = GraphNode(nodes, "standard_surface", "surface");
    OstrelGraphTransaction edit(surface.get());
    surface->SetFloat(Standard("base"), 0.5);
    // The root connection is also how the result is found: after the conversion, the root node
    // must be the replacement.
    OstrelShaderNetwork::ConnectToRoot(surface.get(), OstrelShaderParam("output"), OSTREL_ROOT_PORT_SHADER);
  }
  const size_t steps = doc->GetUndoSteps().size();
  ConvertMaterialsToOpenPBR(doc, {nodes});
  EXPECT_EQ(doc->GetUndoSteps().size(), steps);
  const std::unique_ptr<OstrelShaderNode> root(OstrelShaderNetwork::GetRootNode(nodes, OSTREL_ROOT_PORT_SHADER));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetTypeId(), EntryIds::kOpenPbrSurface);
  EXPECT_EQ(root->GetName().GetUtf8(), "surface_converted");
  EXPECT_EQ(root->GetFloat(Pbr("base_weight")), 0.5);
  // Other console lines are tolerated unless they contain ERROR. The lines about conversions must
  // match exactly, so a node converted or reported twice fails.
  std::vector<std::string> conversions;
  for (const std::string& line : hosttest::ConsoleLines()) {
    EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
    if (line.find("Converting") != std::string::npos) conversions.push_back(line);
  }
  EXPECT_EQ(conversions,
            std::vector<std::string>{"[tamrik] Converting 'surface' standard_surface to openpbr_surface in material Graph"});
}

// A node material's radius and opacity are colour ports: they convert as on a graph view.
TEST_F(OpenPbr, ColourPortsOfANodeMaterialConvertAsOnAGraphView) {
  BaseMaterial* nodes = NodeMaterial("Graph");
  {
    const std::unique_ptr<OstrelShaderNode> surface = GraphNode(nodes, "standard_surface", "surface");
    OstrelGraphTransaction edit(surface.get());
    // Same numbers as in ConvertedValues: the largest component 4 times the scale 0.5 gives the
    // radius 2, and the opacity's mean is 0.5.
    surface->SetColor(Standard("subsurface_radius"), Vector(1, 2, 4));
    surface->SetFloat(Standard("subsurface_scale"), 0.5);
    surface->SetColor(Standard("opacity"), Vector(1, 0.5, 0));
    OstrelShaderNetwork::ConnectToRoot(surface.get(), OstrelShaderParam("output"), OSTREL_ROOT_PORT_SHADER);
  }
  ConvertMaterialsToOpenPBR(doc, {nodes});
  const std::unique_ptr<OstrelShaderNode> root(OstrelShaderNetwork::GetRootNode(nodes, OSTREL_ROOT_PORT_SHADER));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetTypeId(), EntryIds::kOpenPbrSurface);
  EXPECT_DOUBLE_EQ(root->GetFloat(Pbr("subsurface_radius")), 2.0);
  // The tolerance leaves room for rounding in the mean.
  EXPECT_NEAR(root->GetFloat(Pbr("geometry_opacity")), 0.5, 1e-9);
  for (const std::string& line : hosttest::ConsoleLines()) EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
}

// The node editor's "convert_to_openpbr" button converts the node it was pressed on.
TEST_F(OpenPbr, TheNodeCommandConvertsItsNode) {
  // Commands are registered in a table shared between tests. It is emptied first so that the
  // command found below comes from this registration, and again at the end so that none is left
  // for later tests.
  host_testing::ClearNodeCommands();
  ASSERT_EQ(RegisterNodeCommands(), 0);
  BaseMaterial* nodes = NodeMaterial("Graph");
  maxon::GraphNode pressed;
  {
    const std::unique_ptr<OstrelShaderNode> surface = GraphNode(nodes, "standard_surface", "surface");
    OstrelGraphTransaction edit(surface.get());
    surface->SetFloat(Standard("base"), 0.5);
    OstrelShaderNetwork::ConnectToRoot(surface.get(), OstrelShaderParam("output"), OSTREL_ROOT_PORT_SHADER);
    // The graph node is kept beyond the block because the command takes it rather than the
    // wrapper. The cast relies on GraphNode returning a node-material shader.
    pressed = static_cast<OstrelGraphShaderNode*>(surface.get())->GetGraphNode();
  }
  // The test holds no transaction at this point, just as when the button is pressed, so the
  // command has to work without one from its caller.
  ASSERT_TRUE(host_testing::RunNodeCommand(pressed, maxon::Id("convert_to_openpbr")));
  const std::unique_ptr<OstrelShaderNode> root(OstrelShaderNetwork::GetRootNode(nodes, OSTREL_ROOT_PORT_SHADER));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetTypeId(), EntryIds::kOpenPbrSurface);
  EXPECT_EQ(root->GetFloat(Pbr("base_weight")), 0.5);
  host_testing::ClearNodeCommands();
}

}  // namespace

}  // namespace open_pbr_conversion_test
