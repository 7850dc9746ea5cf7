// The plug-in's own graph nodes end to end: a legacy network with a ramp fed from a folder
// of textures, a value, an object node reading a cube's matrix, a displacement switched both
// ways, a reference to a second material, a light blocker with geometry and an OSL node is
// exported through the shader translators and written as a scene file that shows them and
// their links.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "c4d_baseobject.h"
#include "c4d_graphview.h"
#include "c4d_resource.h"
#include "host_testing_app.h"
#include "host_testing_registry.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/entry/PluginRegistrations.h"
#include "plugin/translators/factory/BuiltinModule.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shadernodes/OstrelDisplacementShader.h"
#include "plugin/shadernodes/OstrelLightBlockerShader.h"
#include "plugin/shadernodes/OstrelObjectShader.h"
#include "plugin/shadernodes/OstrelOslShader.h"
#include "plugin/shadernodes/OstrelRampShaders.h"
#include "plugin/shadernodes/OstrelValueShader.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/util/ids/HashName.h"
#include "support/ShaderNetworkDoubles.h"
#include "support/TempFolderTree.h"
#include "support/TranslatorFixture.h"

namespace own_nodes_export_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;
namespace Net = OstrelShaderNetwork;

namespace {

// Hashes an entry name such as "mix_shader" or a dotted parameter name such as
// "mix_shader.shader1" into the Int32 id under which nodes, ports and container values are
// addressed.
Int32 Id(const char* name) { return static_cast<Int32>(HashName(name)); }

// Gives a test one network material in the document, the node master of its graph and a temporary
// folder. Add builds nodes in that graph, Set changes them as a user edit would, and NodeOf,
// EntryOf and LinkedTo look at what the translators made of them.
class OwnNodesExport : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    // The module manager is a singleton that outlives a test, so it is emptied before the built-in
    // module registers itself again.
    ModuleManager::GetInstance().Clear();
    RegisterBuiltinModule();
    // The module folder has to point at the plug-in before the resource is initialised below.
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    ASSERT_TRUE(g_resource.Init());
    // Plug-in registrations last for the whole process. Each one is therefore skipped when its
    // operator id is already known, for example because another test got there first. The float
    // ramp's id stands for the whole group that RegisterShaderGvNodes adds.
    HostTestRegisterForProcess([] {
      RegisterCustomDataTypesAndGuis();
      if (!FindPlugin(kOstrelShaderNodeId, PLUGINTYPE_GVOPERATOR) && !RegisterShaderGvNode()) return false;
      if (!FindPlugin(ID_C4D_SHADER_GV_OPERATOR, PLUGINTYPE_GVOPERATOR) && !RegisterC4DShaderGvNode()) return false;
      if (!FindPlugin(kOstrelRampFloatNodeId, PLUGINTYPE_GVOPERATOR) && !RegisterShaderGvNodes()) return false;
      return true;
    });
    shader_doubles::RegisterShaderNetworkDoubles();
    hosttest::ResetUserInterface();
    // The document takes ownership of the material, and the node master is fetched from that
    // material. Both pointers are therefore only borrowed here.
    material = shader_doubles::AllocNetworkMaterial("Mat");
    doc->InsertMaterial(material);
    master = Net::GetNodeMaster(material);
  }
  void TearDown() override {
    // Translators refer to the document's elements and to render nodes, so the graph is emptied
    // before the base fixture takes its own state down.
    graph.Clear(true);
    ModuleManager::GetInstance().Clear();
    hosttest::ResetUserInterface();
    TranslatorTest::TearDown();
  }
  // Creates the node under the graph's root, at position 0, 0. A failure is recorded under the
  // given name and null is returned, because ASSERT cannot be used in a function that returns a
  // value.
  GvNode* Add(Int32 operatorId, Int32 typeId, const char* name) {
    GvNode* node = Net::CreateGvShaderNode(master, operatorId, typeId, 0, 0, nullptr);
    EXPECT_NE(node, nullptr) << name;
    if (node) node->SetName(String(name));
    return node;
  }
  // Goes through SetParameter rather than the container, so the node gets to react to the change.
  // The object, OSL, displacement and blocker steps below depend on those reactions.
  static void Set(GvNode* node, Int32 id, const GeData& value) { node->SetParameter(DescID(id), value, DESCFLAGS_SET_NONE); }
  // Finds the render node through the translator the context holds for this element. The result is
  // null when the element was not translated.
  OtNode* NodeOf(BaseList2D* element) {
    AbstractTranslator* translator = context.FindTranslator(element);
    return translator ? translator->GetNode() : nullptr;
  }
  // A missing node reads as "-", so a comparison fails with a readable text instead of crashing.
  static std::string EntryOf(const OtNode* node) {
    return node ? OxNodeEntryGetName(OxNodeGetNodeEntry(node)).str() : std::string("-");
  }
  // Accepts null so that it can be nested around NodeOf. A missing node and a missing link both
  // give null.
  static const OtNode* LinkedTo(const OtNode* node, const char* param) {
    return node ? OxNodeGetLink(node, OtString(param)) : nullptr;
  }

  BaseMaterial* material = nullptr;
  GvNodeMaster* master = nullptr;
  TempFolderTree folders;
};

TEST_F(OwnNodesExport, ALegacyNetworkOfOwnNodesExportsWithItsLinks) {
  // A second material, referenced by the first.
  BaseMaterial* gold = shader_doubles::AllocNetworkMaterial("Gold");
  doc->InsertMaterial(gold);
  // The second material gets a complete little network of its own, a flat shader on its root. That
  // shader is what the reference must resolve to at the end.
  GvNode* goldSurface = Net::CreateGvShaderNode(Net::GetNodeMaster(gold), kOstrelShaderNodeId, Id("flat"), 0, 0, nullptr);
  Net::ConnectToGvRoot(goldSurface, 0, OSTREL_ROOT_PORT_SHADER);
  BaseObject* cube = BaseObject::Alloc(Ocube);
  cube->SetName(String("Cube"));
  doc->InsertObject(cube, nullptr, nullptr);

  GvNode* surface = Add(kOstrelShaderNodeId, Id("standard_surface"), "Surface");
  GvNode* mix = Add(kOstrelShaderNodeId, Id("mix_shader"), "Mix");
  // The mix shader is the material's surface. Its first input takes the standard surface and its
  // second the reference, so both branches are reached from the root.
  Net::ConnectToGvRoot(mix, 0, OSTREL_ROOT_PORT_SHADER);
  Net::ConnectGvNodes(surface, 0, mix, Id("mix_shader.shader1"));
  GvNode* reference = Add(kReferenceGvOperatorId, 0, "Ref");
  Set(reference, REFERENCE_NODE_MATERIAL, GeData(static_cast<BaseList2D*>(gold)));
  Net::ConnectGvNodes(reference, 0, mix, Id("mix_shader.shader2"));

  // Ramp: two knots, three textures, grown on yes.
  for (const char* file : {"a.png", "b.png", "c.png"}) folders.AddFile(std::string("tex/") + file, "x");
  GvNode* ramp = Add(kOstrelRampRgbNodeId, Id("ramp_rgb"), "Ramp");
  // The folder is written straight into the container. Nothing is loaded until the button message
  // below.
  ramp->GetOpContainerInstance()->SetFilename(RAMP_TEXTURE_FOLDER, Filename(String(folders.Path("tex").c_str())));
  // The answer must be waiting before the button is pressed: a new ramp has two knots and the
  // folder three textures, so the node asks whether to grow.
  hosttest::ScriptDialogAnswer(GEMB_R_YES);
  DescriptionCommand load;
  // Pressing a button reaches a node as a description command that carries the button's id.
  load._descId = DescID(RAMP_LOAD_TEXTURES);
  ramp->Message(MSG_DESCRIPTION_COMMAND, &load);
  Net::ConnectGvNodes(ramp, 0, surface, Id("standard_surface.base_color"));

  GvNode* value = Add(kOstrelValueNodeId, Id("value"), "Value");
  Set(value, VALUE_INPUT_COLOR, GeData(Vector(0.25, 0.5, 0.75)));
  Net::ConnectGvNodes(value, 0, surface, Id("standard_surface.specular_color"));

  GvNode* object = Add(kOstrelObjectNodeId, Id("object"), "Object");
  Set(object, OBJECT_REF, GeData(static_cast<BaseList2D*>(cube)));
  Set(object, OBJECT_PARAM, GeData(Int32(OBJECT_MENU_MATRIX_V2)));
  // Choosing a menu entry makes the node write the readable path into the string parameter. This
  // is checked before the export, so a failure here is not mistaken for a translation problem.
  ASSERT_EQ(object->GetOpContainerInstance()->GetString(OBJECT_PARAM_STR), String("Global Matrix > v2"));
  Net::ConnectGvNodes(object, 0, surface, Id("standard_surface.coat_color"));

  GvNode* osl = Add(kOstrelOslNodeId, Id("osl"), "Osl");
  // The code has to be set before the connection is made: the output "result" declared in it is
  // what provides the port "osl.param_result".
  Set(osl, OSL_CODE, GeData(String("shader tint(color c = color(1, 0, 0), output color result = color(0)) { result = c; }")));
  Net::ConnectGvNodes(osl, Id("osl.param_result"), surface, Id("standard_surface.subsurface_color"));

  GvNode* displacement = Add(kOstrelDisplacementNodeId, Id("displacement"), "Disp");
  GvNode* bump = Add(kOstrelShaderNodeId, Id("image"), "Height");
  // The texture is wired to the normal input first. The two mode changes that follow, to 1 and
  // back to 0, must then carry this connection along.
  Net::ConnectGvNodes(bump, 0, displacement, Id("normal_displacement.input"));
  Set(displacement, Id("displacement.mode"), GeData(Int32(1)));
  Set(displacement, Id("displacement.mode"), GeData(Int32(0)));
  Net::ConnectToGvRoot(displacement, 0, OSTREL_ROOT_PORT_DISPLACEMENT);

  GvNode* blocker = Add(kOstrelLightBlockerNodeId, Id("light_blocker"), "Blocker");
  Set(blocker, LIGHT_BLOCKER_USE_GEOMETRY, GeData(true));
  // Turning the option on inserts a geometry object named after the node. It lands in front of the
  // cube, which was the first object until now.
  ASSERT_EQ(doc->GetFirstObject()->GetName(), String("Blocker_geo"));

  graph.AddTranslator(CreateTranslator(material, &context, true));
  // The blocker is not connected to the material's root, so it needs a translator of its own.
  graph.AddTranslator(CreateTranslator(blocker, &context, true));
  // Two passes: every render node exists before the first Export runs, so a link can be set
  // whatever the order of the translators.
  for (auto it = graph.Begin(); it != graph.End(); ++it) (*it)->EnsureNode();
  for (auto it = graph.Begin(); it != graph.End(); ++it) (*it)->Export(0);

  const OtNode* exportedSurface = NodeOf(surface);
  ASSERT_NE(exportedSurface, nullptr);
  EXPECT_EQ(EntryOf(LinkedTo(exportedSurface, "base_color")), "ramp_rgb");
  const OtNode* exportedRamp = NodeOf(ramp);
  ASSERT_NE(exportedRamp, nullptr);
  EXPECT_EQ(EntryOf(exportedRamp), "ramp_rgb");
  EXPECT_EQ(EntryOf(NodeOf(value)), "user_data_rgb");
  EXPECT_EQ(EntryOf(LinkedTo(exportedSurface, "specular_color")), "user_data_rgb");
  // Only the presence of a link is checked here, not the type of the node that stands for the
  // object.
  EXPECT_NE(LinkedTo(exportedSurface, "coat_color"), nullptr) << "the object node";
  EXPECT_EQ(EntryOf(NodeOf(osl)), "osl");
  EXPECT_EQ(EntryOf(NodeOf(blocker)), "light_blocker");
  // Switched to vector and back, the displacement is normal again and its texture followed.
  EXPECT_EQ(EntryOf(NodeOf(displacement)), "rgb_to_float");
  // Compares the nodes themselves, not just their types, so a second copy of the image node would
  // fail.
  EXPECT_EQ(LinkedTo(NodeOf(displacement), "input"), NodeOf(bump));
  // The reference stands for the second material's surface.
  EXPECT_EQ(EntryOf(LinkedTo(NodeOf(mix), "shader2")), "flat");

  const std::string scene = folders.Path("own_nodes.osc");
  ASSERT_TRUE(OxSceneWrite(universe, scene.c_str(), nullptr, nullptr));
  std::ifstream in(scene);
  std::stringstream text;
  text << in.rdbuf();
  // The line break after the name makes a match end its line, so "image" is not found at the start
  // of a longer word.
  for (const char* entry : {"ramp_rgb", "image", "user_data_rgb", "osl", "light_blocker", "standard_surface", "mix_shader"})
    EXPECT_NE(text.str().find(std::string(entry) + "\n"), std::string::npos) << entry;
  // The file names show that the textures loaded by the ramp button reached the written scene,
  // including the third one, which needed the added knot.
  for (const char* file : {"a.png", "b.png", "c.png"}) EXPECT_NE(text.str().find(file), std::string::npos) << file;
}

}  // namespace

}  // namespace own_nodes_export_test
