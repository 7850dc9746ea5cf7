// Shader-network materials: shader translators acquired per network node and named after
// the material, the network's connections as renderer links updated by difference, the
// surface node and root shader presented to geometry, classification, mask records and
// the labels of scene-file exports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ox_testing.h"
#include "support/ShaderNetworkDoubles.h"
#include "support/TranslatorFixture.h"
#include "c4d_basematerial.h"
#include "c4d_baseshader.h"
#include "c4d_graphview.h"
#include "plugin/translators/factory/BuiltinModule.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/translators/materials/MaterialInfoRecord.h"
#include "plugin/translators/materials/OstrelShaderNetworkMaterialTranslator.h"
#include "plugin/util/ids/HashName.h"

namespace shader_network_material_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;
namespace Net = OstrelShaderNetwork;

namespace {

// The same hash serves two purposes: "flat" gives a shader node's type, and
// "standard_surface.base_color" gives the id of an input port.
Int32 Id(const char* name) { return static_cast<Int32>(HashName(name)); }

// Tests build their network on master with AddShader and the connect helpers, and only then call
// Translate, which reads the finished network. The translators are held by the inherited graph,
// and the material by the document.
class ShaderNetworkMaterialTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    ModuleManager::GetInstance().Clear();
    RegisterBuiltinModule();
    // The doubles must be in place before the material is allocated and its node master is
    // requested.
    shader_doubles::RegisterShaderNetworkDoubles();
    material = shader_doubles::AllocNetworkMaterial("Mat");
    // Inserting the material passes its ownership to the document, which is why the fixture never
    // frees it.
    doc->InsertMaterial(material);
    master = Net::GetNodeMaster(material);
  }
  void TearDown() override {
    for (auto& [info, bits] : savedClassifications) info->classification = bits;
    // Translators are cleared while the modules, the material and its network still exist.
    graph.Clear(true);
    ModuleManager::GetInstance().Clear();
    TranslatorTest::TearDown();
  }

  // The node becomes a shader through the hashed entry name stored in its container, and its name
  // later forms part of the renderer node's name. It gets a single output port with id 0, the
  // number that tests pass as the source port when connecting. No input port is added here.
  GvNode* AddShader(const char* entry, const char* name) {
    GvNode* node = master->CreateNode(master->GetRoot(), kOstrelShaderNodeId);
    node->SetName(String(name));
    node->GetOpContainerInstance()->SetInt32(OSTREL_SHADER_NODE_TYPE, Id(entry));
    node->AddPort(GV_PORT_OUTPUT, 0, false);
    return node;
  }
  // The registry's classification of an entry, restored after the test.
  void Classify(const char* entry, Int32 bits) {
    auto* info = static_cast<C4DOxShaderInfo*>(C4DOxShaders::GetInstance(true)->Find(Id(entry)));
    ASSERT_NE(info, nullptr);
    savedClassifications.emplace_back(info, info->classification);
    info->classification = bits;
  }

  // The cast relies on the factory choosing the shader-network translator for this kind of
  // material. Nodes are made before returning, so tests can look them up and export straight away.
  OstrelShaderNetworkMaterialTranslator* Translate() {
    AbstractTranslator* translator = CreateTranslator(material, &context, true);
    EXPECT_NE(translator, nullptr);
    graph.AddTranslator(translator);
    EnsureNodes();
    return static_cast<OstrelShaderNetworkMaterialTranslator*>(translator);
  }
  // The whole graph is walked, not just the material's translator, because a link needs the
  // renderer nodes of both its shaders to exist before Export.
  void EnsureNodes() {
    for (auto it = graph.Begin(); it != graph.End(); ++it) (*it)->EnsureNode();
  }
  // The context finds the translator by scene element. Null means either that the element has no
  // translator or that its translator has no node, so tests comparing two results first check that
  // one is not null.
  OtNode* NodeOf(BaseList2D* element) {
    AbstractTranslator* translator = context.FindTranslator(element);
    return translator ? translator->GetNode() : nullptr;
  }
  static OtNode* Source(const OtNode* node, const char* param) { return OxNodeGetLink(node, OtString(param)); }

  BaseMaterial* material = nullptr;
  GvNodeMaster* master = nullptr;
  std::vector<std::pair<C4DOxShaderInfo*, Int32>> savedClassifications;
};

TEST_F(ShaderNetworkMaterialTest, ConnectionsBecomeLinksAndTheSurfaceSourceIsTheNode) {
  GvNode* flat = AddShader("flat", "Flat");
  GvNode* surface = AddShader("standard_surface", "Surface");
  // The port id is the hash of shader and parameter together, while the resulting link sits on the
  // plain parameter name, "base_color".
  Net::ConnectGvNodes(flat, 0, surface, Id("standard_surface.base_color"));
  Net::ConnectToGvRoot(surface, 0, OSTREL_ROOT_PORT_SHADER);
  const Int32 materialsBefore = context.GetLegacyMaterialCount();
  OstrelShaderNetworkMaterialTranslator* translator = Translate();
  EXPECT_EQ(context.GetLegacyMaterialCount(), materialsBefore + 1);
  EXPECT_TRUE(translator->IsA("AbstractMaterialTranslator"));
  EXPECT_EQ(translator->GetShaderTranslators().size(), 2u);
  EXPECT_EQ(translator->GetNameSuffix(), "/Mat");
  ASSERT_NE(NodeOf(surface), nullptr);
  // The name joins the material's suffix "/Mat", a bar and the shader node's own name "Surface".
  EXPECT_STREQ(OxNodeGetName(NodeOf(surface)).c_str(), "/Mat|Surface");

  const int links = OxTestingLinkCalls();
  translator->Export(0);
  // The network holds two connections but only one becomes a link. The one into the root port
  // selects the surface's node as the material's node instead.
  EXPECT_EQ(OxTestingLinkCalls() - links, 1);
  EXPECT_EQ(Source(NodeOf(surface), "base_color"), NodeOf(flat));
  EXPECT_EQ(translator->GetNode(), NodeOf(surface));

  // Nothing changed: nothing is linked or unlinked.
  const int linksAfter = OxTestingLinkCalls(), unlinks = OxTestingUnlinkCalls();
  translator->Export(1);
  translator->Export(0);
  EXPECT_EQ(OxTestingLinkCalls(), linksAfter);
  EXPECT_EQ(OxTestingUnlinkCalls(), unlinks);
}

TEST_F(ShaderNetworkMaterialTest, ChangedConnectionsAreAppliedAsADifference) {
  GvNode* flat = AddShader("flat", "Flat");
  GvNode* surface = AddShader("standard_surface", "Surface");
  Net::ConnectGvNodes(flat, 0, surface, Id("standard_surface.base_color"));
  Net::ConnectToGvRoot(surface, 0, OSTREL_ROOT_PORT_SHADER);
  OstrelShaderNetworkMaterialTranslator* translator = Translate();
  translator->Export(0);

  // The connection moves from base_color to emission_color between the same two shaders, so the
  // difference is exactly one link removed and one made.
  Net::RemoveGvInputPortById(surface, Id("standard_surface.base_color"));
  Net::ConnectGvNodes(flat, 0, surface, Id("standard_surface.emission_color"));
  Update(translator);
  // The baseline is taken after Update, so the counts below measure Export alone.
  const int links = OxTestingLinkCalls(), unlinks = OxTestingUnlinkCalls();
  translator->Export(0);
  EXPECT_EQ(OxTestingUnlinkCalls() - unlinks, 1);
  EXPECT_EQ(OxTestingLinkCalls() - links, 1);
  EXPECT_FALSE(OxNodeIsLinked(NodeOf(surface), OtString("base_color")));
  EXPECT_EQ(Source(NodeOf(surface), "emission_color"), NodeOf(flat));
}

TEST_F(ShaderNetworkMaterialTest, AShaderWhoseOutputsChangedIsLinkedAgain) {
  GvNode* flat = AddShader("flat", "Flat");
  GvNode* surface = AddShader("standard_surface", "Surface");
  Net::ConnectGvNodes(flat, 0, surface, Id("standard_surface.base_color"));
  Net::ConnectToGvRoot(surface, 0, OSTREL_ROOT_PORT_SHADER);
  OstrelShaderNetworkMaterialTranslator* translator = Translate();
  translator->Export(0);
  // Each translator stores its state, so that what is reported dirty below comes from the bits set
  // by hand.
  for (auto it = graph.Begin(); it != graph.End(); ++it) (*it)->StoreDirtySnapshot();

  // The flat shader changed its outputs (bit 4): its outgoing link is made again, and the
  // material is dirty; only a shader on a root port makes the material's outputs dirty.
  AbstractTranslator* flatTranslator = context.FindTranslator(flat);
  flatTranslator->SetDirtyFlags(0x4);
  flatTranslator->AddUpdateFlags(0x4);
  // All bits are set beforehand, including 0x4. That bit is gone after ComputeDirtyFlags, so the
  // call really narrows the flags and does not merely add to them.
  translator->SetDirtyFlags(-1);
  translator->ComputeDirtyFlags();
  EXPECT_TRUE(translator->GetDirtyFlags() & kDirtyData);
  EXPECT_FALSE(translator->GetDirtyFlags() & 0x4);
  const int links = OxTestingLinkCalls(), unlinks = OxTestingUnlinkCalls();
  translator->Export(0);
  // No connection changed, yet the flat shader's link is undone and made once more because of its
  // 0x4 bit.
  EXPECT_EQ(OxTestingUnlinkCalls() - unlinks, 1);
  EXPECT_EQ(OxTestingLinkCalls() - links, 1);
  EXPECT_EQ(Source(NodeOf(surface), "base_color"), NodeOf(flat));

  AbstractTranslator* surfaceTranslator = context.FindTranslator(surface);
  // The surface shader sits on a root port, so the same bit that stayed with flat now reaches the
  // material's own flags.
  surfaceTranslator->SetDirtyFlags(0x4);
  translator->SetDirtyFlags(-1);
  translator->ComputeDirtyFlags();
  EXPECT_TRUE(translator->GetDirtyFlags() & 0x4);
}

TEST_F(ShaderNetworkMaterialTest, DisplacementRootShaderFollowsItsClassification) {
  // One image node on the displacement port serves all the cases; only the classification of its
  // registry entry changes between rounds.
  GvNode* image = AddShader("image", "Height");
  Net::ConnectToGvRoot(image, 0, OSTREL_ROOT_PORT_DISPLACEMENT);
  struct Case {
    Int32 bits;
    bool accepted;
  } cases[] = {{32, true}, {64, true}, {0, true}, {256, true}, {2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    Classify("image", c.bits);
    // Messages are cleared for each case, so the counts start at zero: a refused shader gives 1
    // after Translate and 2 after Update.
    rendererMessages.clear();
    OstrelShaderNetworkMaterialTranslator* translator = Translate();
    AbstractTranslator* root = translator->GetRootShaderTranslator();
    EXPECT_EQ(root != nullptr, c.accepted);
    if (root) { EXPECT_EQ(root, context.FindTranslator(image)); }
    EXPECT_EQ(RendererMessageCount("Mat is not a valid displacement shader"), c.accepted ? 0 : 1);
    Update(translator);
    EXPECT_EQ(RendererMessageCount("Mat is not a valid displacement shader"), c.accepted ? 0 : 2) << "one per Init";
    // The next round needs a fresh translator that reads the new classification, so this one is
    // removed first.
    graph.Clear(true);
  }
}

TEST_F(ShaderNetworkMaterialTest, ClassificationAsksTheRootPortOfTheBits) {
  GvNode* surface = AddShader("standard_surface", "Surface");
  Net::ConnectToGvRoot(surface, 0, OSTREL_ROOT_PORT_SHADER);
  Classify("standard_surface", 2);
  OstrelShaderNetworkMaterialTranslator* translator = Translate();
  // The surface entry carries only 2, so asking for 2 succeeds and asking for 128 fails. 32 is
  // asked of the displacement port instead, and an empty port answers true.
  EXPECT_TRUE(translator->HasShaderClassification(2));
  EXPECT_FALSE(translator->HasShaderClassification(128));
  EXPECT_TRUE(translator->HasShaderClassification(32)) << "no displacement shader";
  // A shader on the surface port is not presented as the root shader; the displacement test above
  // shows which port supplies it.
  EXPECT_EQ(translator->GetRootShaderTranslator(), nullptr);
}

TEST_F(ShaderNetworkMaterialTest, SceneExportLabelsTheNodesWithTheMaterial) {
  GvNode* flat = AddShader("flat", "Flat");
  GvNode* surface = AddShader("standard_surface", "Surface");
  GvNode* height = AddShader("image", "Height");
  // Loose is connected to nothing, neither to another shader nor to the root, which is what earns
  // it the parent_material label below.
  GvNode* loose = AddShader("flat", "Loose");
  Net::ConnectGvNodes(flat, 0, surface, Id("standard_surface.base_color"));
  Net::ConnectToGvRoot(surface, 0, OSTREL_ROOT_PORT_SHADER);
  Net::ConnectToGvRoot(height, 0, OSTREL_ROOT_PORT_DISPLACEMENT);
  OstrelShaderNetworkMaterialTranslator* translator = Translate();
  translator->Export(0);
  EXPECT_EQ(OxNodeLookUpUserParameter(NodeOf(surface), OtString("material_surface")), nullptr) << "ordinary render";

  // The same translator exports again after the switch, so the labels depend on the context at the
  // time of Export and not on how the translator was made.
  context.SetRenderKind(RenderContext::kSceneExport);
  context.SetShaderGraphExport(true);
  translator->Export(0);
  const auto label = [&](GvNode* node, const char* name) {
    return OxNodeLookUpUserParameter(NodeOf(node), OtString(name)) ? std::string(OxNodeGetStr(NodeOf(node), OtString(name)).c_str())
                                                                   : std::string("<none>");
  };
  // Each shader on a root port is labelled for that port, and the unconnected one by its parent.
  // Flat gets no parent label since it already belongs to the surface's chain.
  EXPECT_EQ(label(surface, "material_surface"), "Mat");
  EXPECT_EQ(label(height, "material_displacement"), "Mat");
  EXPECT_EQ(label(loose, "parent_material"), "Mat");
  EXPECT_EQ(label(flat, "parent_material"), "<none>") << "inside a chain";
  EXPECT_EQ(label(surface, "parent_material"), "<none>");
}

TEST_F(ShaderNetworkMaterialTest, MaskRecordsByMode) {
  GvNode* first = AddShader("flat", "First");
  GvNode* second = AddShader("flat", "Second");
  // The two nodes hold 7 and 1 here, and neither equals the 9 searched for in mode 2. The match
  // can therefore come only from the unique-id record "9" added to second.
  first->GetOpContainerInstance()->SetInt32(1041639, 7);
  second->GetOpContainerInstance()->SetInt32(1041639, 1);
  second->AddUniqueID(1041376, "9", 1);
  BaseShader* shader = BaseShader::Alloc(Xnoise);
  // The material takes ownership of the shader, so the test does not free it.
  material->InsertShader(shader);
  OstrelShaderNetworkMaterialTranslator* translator = Translate();
  BaseContainer* data = material->GetDataInstance();

  // No mask mode has been set yet, so the record's element stays null. Every mode gets a new
  // record, so nothing carries over from the one before.
  MaterialInfoRecord none;
  translator->FillMaterialInfo(&none);
  EXPECT_EQ(none.element, nullptr);

  data->SetInt32(SHADER_NETWORK_MASK_MODE, 1);
  data->SetLink(SHADER_NETWORK_MASK_SHADER, shader);
  // The alpha switch is on, yet useAlpha stays false because the linked shader is a noise and not
  // a bitmap.
  data->SetBool(SHADER_NETWORK_MASK_IMAGE_ALPHA, true);
  MaterialInfoRecord byShader;
  translator->FillMaterialInfo(&byShader);
  EXPECT_EQ(byShader.element, shader);
  EXPECT_FALSE(byShader.useAlpha) << "not a bitmap: no texture query";

  data->SetInt32(SHADER_NETWORK_MASK_MODE, 2);
  data->SetInt32(SHADER_NETWORK_MASK_NODE_ID, 9);
  data->SetBool(SHADER_NETWORK_MASK_NODE_ALPHA, true);
  MaterialInfoRecord byNode;
  translator->FillMaterialInfo(&byNode);
  EXPECT_EQ(byNode.element, second) << "matched through its unique-id record";
  EXPECT_TRUE(byNode.useAlpha);
  // The record names the scene element and leaves the translator unset.
  EXPECT_FALSE(byNode.translatorGiven);

  // The shader link and node id of the earlier modes are still in the container, so getting first
  // back shows that the mode alone decides which setting is read.
  data->SetInt32(SHADER_NETWORK_MASK_MODE, 3);
  data->SetLink(SHADER_NETWORK_MASK_ELEMENT, first);
  MaterialInfoRecord byElement;
  translator->FillMaterialInfo(&byElement);
  EXPECT_EQ(byElement.element, first);
}

TEST_F(ShaderNetworkMaterialTest, AMaterialWithoutNetworkPresentsNothing) {
  // This material is never inserted into the document, so the test keeps ownership and has to free
  // it.
  BaseMaterial* plain = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
  // The translator is built directly, outside the factory and the graph, so Init is called by
  // hand.
  OstrelShaderNetworkMaterialTranslator translator(plain, &context);
  translator.Init();
  GvNodeMaster* ownMaster = Net::GetNodeMaster(plain);
  EXPECT_EQ(translator.GetCurrentNetwork().master, ownMaster);
  EXPECT_TRUE(translator.GetShaderTranslators().empty());
  EXPECT_EQ(translator.GetNode(), nullptr);
  // With no shader on the port there is nothing to contradict the question, the same answer the
  // empty displacement port gave for 32.
  EXPECT_TRUE(translator.HasShaderClassification(2));
  // Export has to cope with an empty network and a null node; the check is simply that the call
  // returns.
  translator.Export(0);
  BaseMaterial::Free(plain);
}

}  // namespace

}  // namespace shader_network_material_translator_test
