// A legacy shader-network material becomes a free-standing node material: its nodes,
// values, connections, alpha source and preview settings; what is left out and why; the
// upgrade of retired types on a copy.
#include "ConversionFixture.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "api/ModuleApi.h"
#include "api/tamrik_material_lib.h"
#include "c4d_substance.h"
#include "host_testing_substance.h"
#include "plugin/shader/conversion/OstrelMaterialConverter.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shadernodes/OstrelOslShader.h"

namespace material_converter_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using MaterialConverter = ConversionTest;

// The converted material's shader nodes by name, owned.
std::map<std::string, std::unique_ptr<OstrelShaderNode>> NodesOf(BaseMaterial* converted) {
  std::vector<OstrelShaderNode*> listed;
  // Fills the list with raw pointers that now belong to the caller; the map below takes them over.
  OstrelShaderNetwork::GetShaders(converted, listed);
  std::map<std::string, std::unique_ptr<OstrelShaderNode>> nodes;
  // With two nodes of the same name the later one replaces the earlier one, which is freed, so
  // give nodes distinct names in a test. Looking up a missing name with [] inserts a null entry,
  // which is why the tests check count() first.
  for (OstrelShaderNode* node : listed) nodes[node->GetName().GetUtf8()].reset(node);
  return nodes;
}

// Picks the converter's lines out of the whole console output, in the order written and with their
// prefix. The console collects until it is cleared, so lines from a test's own setup can show up
// here too.
std::vector<std::string> Warnings() {
  std::vector<std::string> lines;
  for (const std::string& line : hosttest::ConsoleLines())
    if (line.find("OstrelMaterialConverter | ") != std::string::npos) lines.push_back(line);
  return lines;
}

// Frees a conversion result at the end of the scope. A converted material is in no document, so
// nobody else would free it. Do not wrap an answer that may be the input material itself: a
// material in the document would then be freed while the document still holds it.
class OwnedMaterial {
public:
  explicit OwnedMaterial(BaseMaterial* material) : material(material) {}
  ~OwnedMaterial() {
    // Convert() can answer null, so an empty holder has to be valid.
    if (material) BaseMaterial::Free(material);
  }
  // A copy would free the same material a second time.
  OwnedMaterial(const OwnedMaterial&) = delete;
  OwnedMaterial& operator=(const OwnedMaterial&) = delete;
  BaseMaterial* get() const { return material; }

private:
  BaseMaterial* material;
};

// Covers the whole path in one network: two nodes that convert, one that cannot, wires to both,
// the surface root and the preview settings. The unconvertible node must cost just itself and its
// wire.
TEST_F(MaterialConverter, ANetworkBecomesAFreeStandingNodeMaterial) {
  GvNode* surface = Node("standard_surface", "Surface");
  GvNode* colour = Node("flat", "Colour");
  GvNode* stray = Node("curvature", "Stray");  // no node of the node space stands for it
  Data(surface).SetFloat(ParamIdHash("standard_surface.base"), 0.5);
  Data(colour).SetVector(ParamIdHash("flat.color"), Vector(0.2, 0.4, 0.6));
  Connect(colour, surface, ParamIdHash("standard_surface.base_color"));
  Connect(stray, surface, ParamIdHash("standard_surface.emission_color"));
  OstrelShaderNetwork::ConnectToGvRoot(surface, 0, OSTREL_ROOT_PORT_SHADER);
  BaseContainer& settings = *material->GetDataInstance();
  settings.SetBool(205, true);
  settings.SetBool(208, false);
  UnitScaleData size;
  size.SetUnitScale(2.0, DOCUMENT_UNIT_M);
  // The legacy setting holds a number with a unit. The new material's preview_scale is expected to
  // be the plain 2.0, not converted from metres.
  settings.SetData(216, GeData(CUSTOMDATATYPE_UNITSCALE, size));

  OstrelMaterialConverter converter(material);
  OwnedMaterial converted(converter.Convert());
  ASSERT_NE(converted.get(), nullptr);
  ASSERT_NE(converted.get(), material);
  // The result is handed over without a document; inserting it is left to the caller.
  EXPECT_EQ(converted.get()->GetDocument(), nullptr);
  EXPECT_TRUE(IsOstrelNodeMaterial(converted.get()));
  EXPECT_EQ(converted.get()->GetName().GetUtf8(), "Net");
  auto nodes = NodesOf(converted.get());
  ASSERT_EQ(nodes.count("Surface"), 1u);
  ASSERT_EQ(nodes.count("Colour"), 1u);
  EXPECT_EQ(nodes["Surface"]->GetTypeId(), EntryIds::kStandardSurface);
  EXPECT_EQ(nodes["Surface"]->GetFloat(OstrelShaderParam("base")), 0.5);
  EXPECT_LT((nodes["Colour"]->GetColor(OstrelShaderParam("color")) - Vector(0.2, 0.4, 0.6)).GetLength(), 1e-6);
  const OstrelShaderPort fed = OstrelShaderNetwork::GetInputConnection(nodes["Surface"].get(), OstrelShaderParam("base_color"), false);
  ASSERT_NE(fed.node, nullptr);
  // The two objects are separate handles to one graph node, so they are compared with IsEqual;
  // comparing pointers would fail.
  EXPECT_TRUE(fed.node->IsEqual(*nodes["Colour"]));
  // Each lookup hands out a new handle that the test owns, hence the unique_ptr.
  const std::unique_ptr<OstrelShaderNode> root(OstrelShaderNetwork::GetRootNode(converted.get(), OSTREL_ROOT_PORT_SHADER));
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->IsEqual(*nodes["Surface"]));
  // The preview settings live on the material's end node, not on one of its shader nodes.
  OstrelGraphShaderNode end(OstrelShaderNetwork::FindMaterialEndNode(converted.get()));
  EXPECT_TRUE(end.GetBool(OstrelShaderParam("render_preview")));
  EXPECT_TRUE(end.GetBool(OstrelShaderParam("render_shader_previews")));
  EXPECT_FALSE(end.GetBool(OstrelShaderParam("viewport_preview")));
  EXPECT_DOUBLE_EQ(end.GetFloat(OstrelShaderParam("preview_scale")), 2.0);
  // A node that cannot be made is left out with its connections; the rest converts.
  EXPECT_EQ(Warnings(), (std::vector<std::string>{
                            "[tamrik] WARNING | OstrelMaterialConverter | Failed to covert shader 'Stray' to GraphNode in material 'Net'",
                            "[tamrik] WARNING | OstrelMaterialConverter | Skip connection 'Stray' --> 'Surface'"}));
  // Counts left-out nodes and connections together: one for "Stray" and one for its wire to
  // "Surface".
  EXPECT_EQ(converter.GetSkippedCount(), 2);
  // The legacy material is untouched.
  EXPECT_EQ(Named("Surface"), surface);
  EXPECT_EQ(OstrelShaderNetwork::GetGvShaderRootNode(master), surface);
}

// For a material it does not convert, Convert() answers with the pointer it was given, so callers
// must compare the two before freeing or inserting the result. Null in gives null out, with no
// warning: the exact list below has lines for the two real materials and none for the null call.
TEST_F(MaterialConverter, WhatIsNotALegacyMaterialIsAnsweredUnchanged) {
  EXPECT_EQ(OstrelMaterialConverter(nullptr).Convert(), nullptr);
  BaseMaterial* nodes = NodeMaterial("Nodes");
  // Compared directly and not put in an OwnedMaterial, since the answer is the document's own
  // material.
  EXPECT_EQ(OstrelMaterialConverter(nodes).Convert(), nodes);
  BaseMaterial* standard = BaseMaterial::Alloc(Mmaterial);
  standard->SetName(String("Plain"));
  doc->InsertMaterial(standard);
  EXPECT_EQ(OstrelMaterialConverter(standard).Convert(), standard);
  EXPECT_EQ(Warnings(), (std::vector<std::string>{
                            "[tamrik] WARNING | OstrelMaterialConverter | Material is already a Node Material, no conversion needed: Nodes",
                            "[tamrik] WARNING | OstrelMaterialConverter | Material is not a legacy Ostrel Material, skipping conversion: Plain"}));
  // The same rule in the other direction: a legacy material is already what ConvertToGv() would
  // produce.
  EXPECT_EQ(OstrelMaterialConverter(material).ConvertToGv(), material);

  // Makes the host turn down node spaces. A real failure answers null, which sets it apart from
  // the unchanged input above.
  host_testing::RefuseNodeSpaces();
  EXPECT_EQ(OstrelMaterialConverter(material).Convert(), nullptr);
  // The refusal is host state and not part of the material, so it is lifted again here; left on,
  // it would fail later conversions.
  host_testing::RefuseNodeSpaces(false);
}

// Back to a legacy material: a new one named like the node material, each graph node named
// as left out.
TEST_F(MaterialConverter, TheReverseDirectionNamesEveryNodeLeftOut) {
  BaseMaterial* nodes = NodeMaterial("Nodes");
  GraphNode(nodes, "noise", "Grain");
  // Drops what building the node material may have written, so the lines read below come from the
  // conversion.
  hosttest::ClearConsole();
  OwnedMaterial made(OstrelMaterialConverter(nodes).ConvertToGv());
  ASSERT_NE(made.get(), nullptr);
  EXPECT_NE(made.get(), nodes);
  EXPECT_EQ(made.get()->GetType(), kOstrelShaderNetworkMaterialId);
  EXPECT_EQ(made.get()->GetName().GetUtf8(), "Nodes");
  const std::vector<std::string> lines = Warnings();
  // Searches for the one line instead of comparing the whole list, because the material can hold
  // other nodes that are reported as well.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "[tamrik] WARNING | OstrelMaterialConverter | Failed to covert shader 'Grain' to GvNode in "
                      "material 'Nodes'"),
            lines.end());
}

// The retired node is replaced in the result but not in the source. That is checked by pointer as
// well as by type, so replacing the original with an equal node would be noticed.
TEST_F(MaterialConverter, RetiredTypesAreUpgradedOnACopy) {
  GvNode* particles = Node("xparticles", "Particles");  // current layout: no upgrade of its own
  GvNode* old = Node("standard", "Old");
  Data(old).SetFloat(1284763283, 0.25);  // Kd
  OstrelShaderNetwork::ConnectToGvRoot(old, 0, OSTREL_ROOT_PORT_SHADER);
  OstrelMaterialConverter converter(material);
  OwnedMaterial converted(converter.Convert());
  ASSERT_NE(converted.get(), nullptr);
  auto nodes = NodesOf(converted.get());
  // The result carries the "_converted" name, which shows that the node went through the upgrade
  // first and was then turned into a graph node.
  ASSERT_EQ(nodes.count("Old_converted"), 1u);
  EXPECT_EQ(nodes["Old_converted"]->GetTypeId(), EntryIds::kStandardSurface);
  EXPECT_EQ(nodes["Old_converted"]->GetFloat(OstrelShaderParam("base")), 0.25);
  EXPECT_EQ(Named("Old"), old);
  EXPECT_EQ(Named("Particles"), particles);
  EXPECT_EQ(OstrelShaderNetwork::GetGvNodeTypeId(old), ParamIdHash("standard"));
}

// The old layer node's layers were colours; its successor's inputs are closures, which keep
// their connections (the black inputs the upgrade adds) and take no value.
TEST_F(MaterialConverter, AnOldLayerNodesColoursDoNotReachItsSuccessorsClosureInputs) {
  GvNode* layers = Node("layer", "Layers");
  Data(layers).SetVector(ParamIdHash("layer.layer1"), Vector(0.5, 0.5, 0.5));
  OstrelShaderNetwork::ConnectToGvRoot(layers, 0, OSTREL_ROOT_PORT_SHADER);
  // The search for errors below reads the whole console, so earlier output has to go first.
  hosttest::ClearConsole();
  OwnedMaterial converted(OstrelMaterialConverter(material).Convert());
  ASSERT_NE(converted.get(), nullptr);
  auto nodes = NodesOf(converted.get());
  ASSERT_EQ(nodes.count("Layers_converted"), 1u);
  EXPECT_EQ(nodes["Layers_converted"]->GetTypeId(), ParamIdHash("layer_shader"));
  // The conversion succeeds either way, so a value pushed into a port that cannot take it would be
  // noticed only through an error line.
  for (const std::string& line : hosttest::ConsoleLines()) EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
}

TEST_F(MaterialConverter, LegacyValuesTakeTheTypeOfTheirPorts) {
  // Classic containers keep a renderer integer written as a float, and a 2-vector in a
  // vector; the node's ports hold "int64", "bool" and two components.
  struct Case {
    const char* parameter;
    GeData legacy;
    maxon::Data expected;
  };
  const Case cases[] = {
      {"mipmap_bias", GeData(-100.0), maxon::Data(Int64(-100))},
      {"swrap", GeData(2.0), maxon::Data(Int64(2))},
      {"sflip", GeData(1.0), maxon::Data(true)},
      {"uvcoords", GeData(Vector(0.25, 0.75, 0.0)), maxon::Data(Vector2d{0.25, 0.75})},
  };
  GvNode* map = Node("image", "Map");
  // The same short parameter name serves both sides: prefixed with "image." and hashed it gives
  // the legacy id, and on its own it names the new port.
  for (const Case& c : cases) Data(map).SetData(ParamIdHash(std::string("image.") + c.parameter), c.legacy);
  OwnedMaterial converted(OstrelMaterialConverter(material).Convert());
  ASSERT_NE(converted.get(), nullptr);
  auto nodes = NodesOf(converted.get());
  ASSERT_EQ(nodes.count("Map"), 1u);
  // GetData() with the typed value is read through the graph node class, so the generic handle is
  // cast first.
  auto* image = dynamic_cast<OstrelGraphShaderNode*>(nodes["Map"].get());
  ASSERT_NE(image, nullptr);
  for (const Case& c : cases) EXPECT_EQ(image->GetData(OstrelShaderParam(c.parameter)), c.expected) << c.parameter;
  for (const std::string& line : hosttest::ConsoleLines()) EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
}

// A knot id packs a field and a knot: the hundreds choose the field and the last two digits the
// knot. 10203 is field 102, positiony, of knot 3; 10399 is field 103, interpolation, of knot 99.
// Valid ids run from 10100 to 10399, so the neighbours 10099 and 10400 give an empty port name.
TEST_F(MaterialConverter, RampKnotInputsBecomeKnotPorts) {
  const std::pair<Int32, const char*> ramps[] = {
      {10203, "spline/points/_3/positiony"}, {10100, "spline/points/_0/positionx"},
      {10399, "spline/points/_99/interpolation"}, {10400, ""}, {10099, ""}};
  for (const auto& [id, port] : ramps) EXPECT_EQ(std::string(GetRampKnotPortId(id).GetCString()), port) << id;
  // Gradients share the numbering but not the names: 102 means colour here where a ramp has
  // positiony, so the two functions cannot stand in for each other.
  const std::pair<Int32, const char*> gradients[] = {
      {10399, "gradient/_99/interpolation"}, {10201, "gradient/_1/color"}, {10400, ""}};
  for (const auto& [id, port] : gradients) EXPECT_EQ(std::string(GetGradientKnotPortId(id).GetCString()), port) << id;
}

// One setting of the legacy alpha source and the node expected to feed the new material's alpha
// port.
struct AlphaCase {
  const char* what;
  Int32 mode;
  bool useAlpha;
  const char* expectedNode;  // nullptr: nothing feeds alpha
};

TEST_F(MaterialConverter, TheAlphaSourceFeedsTheAlphaPort) {
  GvNode* mask = Node("flat", "Mask");
  // Gives the node the number 77, which the material's setting 213 refers to; that is how the
  // alpha source is found in the network.
  Data(mask).SetInt32(1041639, 77);
  // A noise shader stands where a bitmap is needed, so mode 1 must end with nothing on the alpha
  // port.
  BaseShader* notBitmap = BaseShader::Alloc(Xnoise);
  material->InsertShader(notBitmap);
  const std::vector<AlphaCase> cases = {
      {"none", 0, false, nullptr},
      {"a texture that is no bitmap", 1, false, nullptr},
      {"a network node", 2, false, "Mask"},
      {"its alpha output where it has none", 2, true, "Mask"},
  };
  for (const AlphaCase& c : cases) {
    SCOPED_TRACE(c.what);
    BaseContainer& settings = *material->GetDataInstance();
    // The mode decides which source applies. The texture link and the node number are set in every
    // row, so a converter that ignored the mode would wrongly feed alpha in the first row.
    settings.SetInt32(211, c.mode);
    settings.SetLink(206, notBitmap);
    settings.SetInt32(213, 77);
    // Asks for the node's alpha output. A flat node has none, and the connection must still be
    // made from that node.
    settings.SetBool(214, c.useAlpha);
    OwnedMaterial converted(OstrelMaterialConverter(material).Convert());
    ASSERT_NE(converted.get(), nullptr);
    const std::unique_ptr<OstrelShaderNode> alpha(OstrelShaderNetwork::GetRootNode(converted.get(), OSTREL_ROOT_PORT_ALPHA));
    // No alpha source is a valid outcome, so a null root is checked here before the handle is used
    // below.
    if (!c.expectedNode) {
      EXPECT_EQ(alpha, nullptr);
      continue;
    }
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->GetName().GetUtf8(), c.expectedNode);
  }
}

// Goes through the call that extension modules use. Both parts of the module interface have to be
// installed before it can be called.
TEST_F(MaterialConverter, ExtensionModulesConvertLegacyMaterialsThroughTheInterface) {
  ASSERT_TRUE(InstallModuleApiBase());
  ASSERT_TRUE(InstallModuleApiMaterials());
  OstrelShaderNetwork::ConnectToGvRoot(Node("standard_surface", "Surface"), 0, OSTREL_ROOT_PORT_SHADER);
  OwnedMaterial converted(tamrik_lib::OstrelMaterial::ConvertToNodeMaterial(material));
  ASSERT_NE(converted.get(), nullptr);
  EXPECT_TRUE(IsOstrelNodeMaterial(converted.get()));
  EXPECT_EQ(NodesOf(converted.get()).count("Surface"), 1u);
  BaseMaterial* standard = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(standard);
  // Differs from the converter class: for a material that is not a legacy one the interface
  // answers null instead of the input, so a caller can treat any result as a new material of its
  // own.
  EXPECT_EQ(tamrik_lib::OstrelMaterial::ConvertToNodeMaterial(standard), nullptr);
  // Undoes the two installs above, which would otherwise carry over into later tests.
  hosttest::ResetLibrariesAndPreferences();
}

// Covers two nodes whose ports or channels depend on content: the OSL node's parameters come from
// its source code, and the Substance node's channels come from the linked asset.
TEST_F(MaterialConverter, OslParametersOfTheCompiledCodeAndSubstanceOutputsCarryOver) {
  constexpr const char* kShader =
      "shader tinted(float Kd = 0.5, color tint = color(1, 0, 0), output color result = color(0)) { result = tint * Kd; }";
  GvNode* code = master->CreateNode(master->GetRoot(), kOstrelOslNodeId);
  ASSERT_NE(code, nullptr);
  code->SetName(String("Code"));
  SetByUser(code, OSL_CODE, GeData(String(kShader)));
  // Set after the code, because the parameter exists through the shader's "Kd" argument. 0.25
  // differs from the 0.5 default in the source, so the check below cannot pass on the default.
  SetByUser(code, Id("osl.param_Kd"), GeData(0.25));
  BaseList2D* asset = AllocSubstanceAsset();
  ASSERT_TRUE(InsertLastSubstance(doc, asset));
  // Two outputs with the numbers 5 and 9; the node selects one by number, not by name.
  host_testing::SetSubstanceGraphs(asset, {{"Graph", {{5, "basecolor"}, {9, "normal"}}}});
  GvNode* texture = OstrelShaderNetwork::CreateGvNode(master, ID_C4D_SHADER_GV_OPERATOR, Xsubstance, 0, 0, nullptr);
  ASSERT_NE(texture, nullptr);
  texture->SetName(String("Texture"));
  // The asset link and the channel sit on the shader object behind the graph node, so they are
  // written there and not into the node's own data.
  BaseList2D* shader = OstrelShaderNetwork::GetGvNodeObject(texture);
  ASSERT_NE(shader, nullptr);
  shader->GetDataInstance()->SetLink(SUBSTANCESHADER_ASSET, asset);
  shader->GetDataInstance()->SetInt32(SUBSTANCESHADER_CHANNEL, 9);

  OwnedMaterial converted(OstrelMaterialConverter(material).Convert());
  ASSERT_NE(converted.get(), nullptr);
  auto nodes = NodesOf(converted.get());
  // Prints the converter's warnings on failure, as a node that could not be made is named there.
  ASSERT_EQ(nodes.count("Code"), 1u) << ::testing::PrintToString(Warnings());
  EXPECT_EQ(nodes["Code"]->GetString(OstrelShaderParam("code")).GetUtf8(), kShader);
  EXPECT_DOUBLE_EQ(nodes["Code"]->GetFloat(OstrelShaderParam("param_Kd")), 0.25) << "a parameter of the compiled code";
  ASSERT_EQ(nodes.count("Texture"), 1u);
  // A flat list of label and number pairs separated by semicolons, with the graph's name in
  // brackets after the output's name. Channel 9 below therefore means "normal (Graph)".
  EXPECT_EQ(nodes["Texture"]->GetString(OstrelShaderParam("available_channels")).GetUtf8(), "basecolor (Graph);5;normal (Graph);9");
  EXPECT_EQ(nodes["Texture"]->GetInt32(OstrelShaderParam("channel")), 9);
  // No lines at all, so no node and no connection was reported as left out.
  EXPECT_TRUE(Warnings().empty());
}

}  // namespace

}  // namespace material_converter_test
