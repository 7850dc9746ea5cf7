// The generic renderer shader node of a shader-network material, end to end: a node whose
// type was switched away and back keeps its place in the network, its values export through
// the material translators, and the core renders a cube in its base colour. A node stored by
// an old version is upgraded before it is exported.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "c4d_bitmap.h"
#include "c4d_graphview.h"
#include "c4d_resource.h"
#include "host_testing_graphview.h"
#include "host_testing_registry.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/entry/PluginRegistrations.h"
#include "plugin/material/OstrelShaderNetworkMaterial.h"
#include "plugin/translators/factory/BuiltinModule.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shadernodes/OstrelShaderGvOperator.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/util/ids/HashName.h"
#include "support/ShaderNetworkDoubles.h"
#include "support/TempFolderTree.h"
#include "support/TranslatorFixture.h"

namespace shader_graph_node_export_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;
namespace Net = OstrelShaderNetwork;

namespace {

// Entry types and parameters share this hash; a parameter is hashed with its entry in front, as in
// "image.multiply".
Int32 Id(const char* name) { return static_cast<Int32>(HashName(name)); }

// Renders a unit cube shaded by the node, seen face-on under a sky of radiance 1, and
// answers the colour at the image's centre (rounded to hundredths; -1 without an image).
Vector RenderCubeCentre(OtUniverse* universe, OtNode* shader, const std::string& imageFile) {
  OtNode* options = OxUniverseGetOptions(universe);
  OtNode* camera = OxNode(universe, OtString("persp_camera"), OtString("cam"));
  OtMatrix m;
  // An identity matrix with a shift of 3 along z in its last row: the cube's front face at z = 0.5
  // is then 2.5 away from the camera.
  for (int i = 0; i < 4; ++i) m.data[i][i] = 1.0f;
  m.data[3][2] = 3.0f;
  OxNodeSetMatrix(camera, OtString("matrix"), m);
  OxNode(universe, OtString("gaussian_filter"), OtString("filter"));
  // The cube is convex and lit evenly from all sides, so no face shadows another and the diffuse
  // colour comes back undimmed.
  OxNode(universe, OtString("skydome_light"), OtString("sky"));
  // The cube as the mesh translators export one: six outward-facing quads.
  OtNode* cube = OxNode(universe, OtString("polymesh"), OtString("cube"));
  const OtVector corners[8] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f},
                               {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {0.5f, 0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f}};
  // Four corner indices per face, counter-clockwise seen from outside. The first, 4 5 6 7, is the
  // face at z = +0.5 that the camera sees.
  const uint32_t faces[24] = {4, 5, 6, 7, 1, 0, 3, 2, 5, 1, 2, 6, 0, 4, 7, 3, 7, 6, 2, 3, 0, 1, 5, 4};
  OtArray* vlist = OxArrayAllocate(8, 1, OX_TYPE_VECTOR);
  for (uint32_t i = 0; i < 8; ++i) OxArraySetVec(vlist, i, corners[i]);
  OtArray* vidxs = OxArrayAllocate(24, 1, OX_TYPE_UINT);
  for (uint32_t i = 0; i < 24; ++i) OxArraySetUInt(vidxs, i, faces[i]);
  OtArray* nsides = OxArrayAllocate(6, 1, OX_TYPE_UINT);
  // The side counts must add up to the length of vidxs: 6 * 4 = 24.
  for (uint32_t i = 0; i < 6; ++i) OxArraySetUInt(nsides, i, 4);
  OxNodeSetArray(cube, OtString("vlist"), vlist);
  OxNodeSetArray(cube, OtString("vidxs"), vidxs);
  OxNodeSetArray(cube, OtString("nsides"), nsides);
  OxNodeSetPtr(cube, OtString("shader"), shader);
  OtNode* driver = OxNode(universe, OtString("driver_exr"), OtString("out"));
  OxNodeSetStr(driver, OtString("filename"), OtString(imageFile.c_str()));
  OxNodeSetPtr(options, OtString("camera"), camera);
  OxNodeSetInt(options, OtString("xres"), 16);
  OxNodeSetInt(options, OtString("yres"), 16);
  OxNodeSetInt(options, OtString("AA_samples"), 1);
  OtArray* outputs = OxArrayAllocate(1, 1, OX_TYPE_STRING);
  // The last two words name the filter and driver nodes made above, so they must change together
  // with those names.
  OxArraySetStr(outputs, 0, OtString("RGBA RGBA filter out"));
  OxNodeSetArray(options, OtString("outputs"), outputs);
  OtRenderSession* session = OxRenderSession(universe);
  if (OxRenderBegin(session, OX_RENDER_MODE_CAMERA, nullptr, nullptr) == OX_SUCCESS) {
    // The render runs beside this thread and is polled. The deadline keeps a stuck render from
    // hanging the test run; after it the code goes on to whatever image there is.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (OxRenderGetStatus(session) == OX_RENDER_STATUS_RENDERING && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  OxRenderSessionDestroy(session);
  BaseBitmap* image = BaseBitmap::Alloc();
  // Stays in place when the image can't be loaded, so the caller's colour checks fail, as no
  // expected channel is negative.
  Vector colour(-1.0);
  if (image->InitFromFile(Filename(String(imageFile.c_str()))) == IMAGERESULT_OK) {
    Float32 r = 0, g = 0, b = 0;
    image->GetPixelFloat(8, 8, &r, &g, &b);
    // Rounding absorbs small render noise: 0.2004 becomes round(20.04) / 100 = 0.2. The caller's
    // tolerance of 1e-3 therefore accepts raw values from about 0.195 to 0.205.
    colour = Vector(std::round(r * 100) / 100, std::round(g * 100) / 100, std::round(b * 100) / 100);
  }
  BaseBitmap::Free(image);
  return colour;
}

// SetUp registers translators, strings and node types before it makes the material, whose network
// needs them. A test then builds nodes in `master`, calls ExportMaterial() and looks up the
// results with NodeOf(). The document owns the material, and `master` is that material's network.
class ShaderGraphNodeExport : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    ModuleManager::GetInstance().Clear();
    RegisterBuiltinModule();
    // The node's registration takes its name from the plug-in's strings: load them first.
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    ASSERT_TRUE(g_resource.Init());
    // The plug-in's own nodes (each only when another fixture of the process has not
    // registered it yet).
    HostTestRegisterForProcess([] {
      RegisterCustomDataTypesAndGuis();
      // Each registration is guarded by its own lookup, because fixtures sharing the process may
      // have done only some of them; one that fails makes the whole step report false.
      if (!FindPlugin(kOstrelShaderNodeId, PLUGINTYPE_GVOPERATOR) && !RegisterShaderGvNode()) return false;
      if (!FindPlugin(ID_C4D_SHADER_GV_OPERATOR, PLUGINTYPE_GVOPERATOR) && !RegisterC4DShaderGvNode()) return false;
      // The float ramp node stands for its whole family, which one call registers.
      if (!FindPlugin(kOstrelRampFloatNodeId, PLUGINTYPE_GVOPERATOR) && !RegisterShaderGvNodes()) return false;
      return true;
    });
    shader_doubles::RegisterShaderNetworkDoubles();
    material = shader_doubles::AllocNetworkMaterial("Mat");
    doc->InsertMaterial(material);
    master = Net::GetNodeMaster(material);
  }
  void TearDown() override {
    // The translators go first, while the modules and the base fixture's state still exist.
    graph.Clear(true);
    ModuleManager::GetInstance().Clear();
    TranslatorTest::TearDown();
  }

  // Works in two passes: every translator in the graph has its node before the first one exports,
  // so an export can link to another's node whatever their order.
  void ExportMaterial() {
    graph.AddTranslator(CreateTranslator(material, &context, true));
    for (auto it = graph.Begin(); it != graph.End(); ++it) (*it)->EnsureNode();
    for (auto it = graph.Begin(); it != graph.End(); ++it) (*it)->Export(0);
  }
  // Answers null both for an element that was not translated and for a translator without a node,
  // so callers check it before reading parameters.
  OtNode* NodeOf(BaseList2D* element) {
    AbstractTranslator* translator = context.FindTranslator(element);
    return translator ? translator->GetNode() : nullptr;
  }
  // Keeps the order of the node's port list, which the tests compare as well as the ids.
  static std::vector<Int32> Outputs(GvNode* node) {
    std::vector<Int32> ids;
    node->GetPortList(GV_PORT_OUTPUT, ids);
    return ids;
  }
  static bool HasInput(GvNode* node, const char* param) {
    std::vector<Int32> ids;
    node->GetPortList(GV_PORT_INPUT, ids);
    return std::find(ids.begin(), ids.end(), Id(param)) != ids.end();
  }

  BaseMaterial* material = nullptr;
  GvNodeMaster* master = nullptr;
  TempFolderTree folders;
};

TEST_F(ShaderGraphNodeExport, NodeSwitchedAwayAndBackRendersACubeInItsBaseColour) {
  GvNode* surface = Net::CreateGvShaderNode(master, kOstrelShaderNodeId, Id("standard_surface"), 0, 0, nullptr);
  ASSERT_NE(surface, nullptr);
  surface->SetName(String("Surface"));
  // Output 0 is the one port that both types used below have, so this connection can outlast the
  // type changes.
  Net::ConnectToGvRoot(surface, 0, OSTREL_ROOT_PORT_SHADER);
  auto* op = surface->GetNodeData<OstrelShaderGvOperator>();

  ASSERT_NE(dynamic_cast<OstrelShaderNetworkMaterial*>(material->GetNodeData()), nullptr) << "the plug-in's material";

  op->SetShaderType(surface, Id("image"), false);
  // Looked at while the type is still "image": the ports must follow the new type at once, with
  // none of the old type's inputs left.
  EXPECT_EQ(Outputs(surface), (std::vector<Int32>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(HasInput(surface, "image.multiply"));
  EXPECT_FALSE(HasInput(surface, "standard_surface.base_color"));
  EXPECT_EQ(Net::GetGvShaderRootNode(master), surface);
  op->SetShaderType(surface, Id("standard_surface"), false);
  EXPECT_EQ(Outputs(surface), std::vector<Int32>{0});
  EXPECT_TRUE(HasInput(surface, "standard_surface.base_color"));
  EXPECT_FALSE(HasInput(surface, "image.multiply"));
  EXPECT_EQ(Net::GetGvShaderRootNode(master), surface) << "the root connection survives both changes";

  // Full weight, so the rendered colour is the base colour itself and not a scaled one.
  surface->SetParameter(DescID(Id("standard_surface.base")), GeData(1.0), DESCFLAGS_SET_NONE);
  surface->SetParameter(DescID(Id("standard_surface.base_color")), GeData(Vector(0.2, 0.6, 0.9)), DESCFLAGS_SET_NONE);
  ExportMaterial();
  OtNode* exported = NodeOf(surface);
  ASSERT_NE(exported, nullptr);
  // The core knows the parameter without the entry prefix that the host id is hashed from.
  const OtRGB colour = OxNodeGetRGB(exported, OtString("base_color"));
  EXPECT_NEAR(colour.r, 0.2, 1e-6);
  EXPECT_NEAR(colour.b, 0.9, 1e-6);
  // Uses the universe that the export filled, so it is the translated node that gets rendered and
  // not one rebuilt for the test.
  const Vector rendered = RenderCubeCentre(universe, exported, folders.Path("cube.exr"));
  EXPECT_NEAR(rendered.x, 0.2, 1e-3);
  EXPECT_NEAR(rendered.y, 0.6, 1e-3);
  EXPECT_NEAR(rendered.z, 0.9, 1e-3);

}

TEST_F(ShaderGraphNodeExport, AnOldMixNodeIsExportedAsMixRgba) {
  // The starting type doesn't matter, since the container is replaced as a whole below.
  GvNode* mix = Net::CreateGvShaderNode(master, kOstrelShaderNodeId, Id("image"), 0, 0, nullptr);
  ASSERT_NE(mix, nullptr);
  BaseContainer stored;
  stored.SetInt32(OSTREL_SHADER_NODE_TYPE, Id("mix"));
  stored.SetVector(1174295714, Vector(1, 0, 0));  // mix.input1
  stored.SetFloat(942687953, 0.25);               // mix.mix
  *mix->GetOpContainerInstance() = stored;
  // Sends the stored data through the node's reading code at the given level, as loading a scene
  // would.
  ASSERT_TRUE(host_testing::ReadGvNodeAtLevel(mix, 1000050));
  // Joins the node to the root, so the export that starts at the material reaches it.
  Net::ConnectToGvRoot(mix, 0, OSTREL_ROOT_PORT_SHADER);
  ExportMaterial();
  OtNode* exported = NodeOf(mix);
  ASSERT_NE(exported, nullptr);
  EXPECT_STREQ(OxNodeEntryGetName(OxNodeGetNodeEntry(exported)).c_str(), "mix_rgba");
  // The stored values must survive the change of type: 0.25 under the same parameter name, and the
  // red vector as an RGBA colour whose r is 1.
  EXPECT_NEAR(OxNodeGetFlt(exported, OtString("mix")), 0.25, 1e-6);
  EXPECT_NEAR(OxNodeGetRGBA(exported, OtString("input1")).r, 1.0, 1e-6);
}

}  // namespace

}  // namespace shader_graph_node_export_test
