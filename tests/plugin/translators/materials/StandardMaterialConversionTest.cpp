// Conversion of standard materials into renderer materials: the nodes made for each case,
// their places in the editor, their values and connections, and the alpha's second
// material.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/NodeSpaceModule.h"
#include "c4d_bitmap.h"
#include "c4d_customdata.h"
#include "support/ShaderNetworkDoubles.h"
#include "support/TempFolderTree.h"
#include "support/TranslatorFixture.h"
#include "c4d_basematerial.h"
#include "c4d_baseshader.h"
#include "c4d_graphview.h"
#include "host_testing_graphview.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "host_testing_nodes.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/shader/NodeGraphValues.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/translators/materials/C4DMaterialTranslator.h"
#include "plugin/translators/materials/OstrelShaderNetworkMaterialTranslator.h"
#include "plugin/util/documents/GraphNodeLayout.h"
#include "plugin/util/ids/HashName.h"

namespace standard_material_conversion_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;
namespace Net = OstrelShaderNetwork;

namespace {

// Parameters are looked up by the hash of their full "node.param" name, cast to the Int32 that
// port IDs use.
Int32 Id(const char* name) { return static_cast<Int32>(HashName(name)); }

// A test fills the material through Data and AddShader, calls Convert, then looks at nodes, master
// and second. A test that converts twice has to clear nodes and free converted in between, because
// nodes points into the network that converted owns.
class StandardMaterialConversionTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    shader_doubles::RegisterShaderNetworkDoubles();
    material = static_cast<Material*>(BaseMaterial::Alloc(Mmaterial));
    material->SetName(String("Wood"));
    // From here on the document owns the material, so TearDown frees only the two conversion
    // results.
    doc->InsertMaterial(material);
  }
  void TearDown() override {
    BaseMaterial::Free(converted);
    BaseMaterial::Free(second);
    TranslatorTest::TearDown();
  }

  BaseContainer* Data() { return material->GetDataInstance(); }
  // The material owns the inserted shader, but no channel uses it until the test links it to a
  // parameter through Data.
  BaseShader* AddShader(Int32 type) {
    BaseShader* shader = BaseShader::Alloc(type);
    material->InsertShader(shader);
    return shader;
  }

  // Converts without a render and indexes the new network's nodes by name.
  void Convert() {
    // The translator is local to Convert, so converted and second are examined after it is gone
    // and must not depend on it.
    C4DMaterialTranslator translator(material, nullptr);
    converted = translator.BuildShaderNetwork(material, doc, second);
    // ASSERT_NE needs a function that returns void, which is why the results go into members
    // instead of being returned.
    ASSERT_NE(converted, nullptr);
    master = Net::GetNodeMaster(converted);
    ASSERT_NE(master, nullptr);
    std::vector<GvNode*> list;
    Net::CollectGvNodes(master, list);
    // Of two nodes with the same name the later one wins, so nodes.size() counts names. Entries of
    // an earlier call stay unless the test clears them.
    for (GvNode* node : list) nodes[node->GetName().GetUtf8()] = node;
  }
  GvNode* Node(const std::string& name) {
    // A lookup with operator[] would add an empty entry for a missing name and change
    // nodes.size().
    auto it = nodes.find(name);
    return it == nodes.end() ? nullptr : it->second;
  }
  static std::pair<Int32, Int32> Position(GvNode* node) {
    Int32 x = 0, y = 0;
    GetGraphNodePosition(node, x, y);
    return {x, y};
  }
  static GvNode* SourceOf(GvNode* node, const char* param) {
    GvNode* source = nullptr;
    GvPort* port = nullptr;
    Net::GetGvInputSource(node, Id(param), source, port);
    return source;
  }

  Material* material = nullptr;
  BaseMaterial* converted = nullptr;
  BaseMaterial* second = nullptr;
  // Borrowed from converted, like the nodes in the map below; both are invalid once converted is
  // freed.
  GvNodeMaster* master = nullptr;
  std::map<std::string, GvNode*> nodes;
};

// With no texture and no further channel there is nothing to mix, so the colour is a value on the
// surface node itself.
TEST_F(StandardMaterialConversionTest, AColourOnlyMaterialIsOneSurfaceNodeOnTheRoot) {
  Data()->SetVector(MATERIAL_COLOR_COLOR, Vector(0.2, 0.4, 0.6));
  Convert();
  EXPECT_EQ(converted->GetName().GetUtf8(), "Wood");
  EXPECT_EQ(converted->GetType(), kOstrelShaderNetworkMaterialId);
  ASSERT_EQ(nodes.size(), 1u);
  GvNode* main = Node("main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(Net::GetGvShaderTypeId(main), 314733630);
  EXPECT_EQ(Position(main), std::make_pair(150, 100));
  EXPECT_EQ(main->GetOpContainerInstance()->GetVector(1044225467), Vector(0.2, 0.4, 0.6));
  EXPECT_EQ(Net::GetGvShaderRootNode(master), main);
  EXPECT_EQ(second, nullptr);
}

// Nodes that feed the surface share the column x = 0, which is 150 left of main. The first builder
// that makes a node gets y = 50 and the next one y = 0, so specular_mix moves from 0 to 50 when
// the base colour makes none.
TEST_F(StandardMaterialConversionTest, ColumnPlacesGoToTheBuildersThatMakeNodes) {
  struct Case {
    const char* name;
    bool baseTexture;
    std::vector<std::pair<std::string, std::pair<Int32, Int32>>> expected;
  } cases[] = {
      {"base and specular", true, {{"base", {0, 50}}, {"specular_mix", {0, 0}}}},
      {"specular alone", false, {{"specular_mix", {0, 50}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared before the network is freed, so that no pointer to a freed node stays in the map.
    nodes.clear();
    BaseMaterial::Free(converted);
    if (c.baseTexture) {
      Data()->SetLink(MATERIAL_COLOR_SHADER, AddShader(Xnoise));
      // Full strength in mixing mode 0 needs no mixing node, so the texture's node feeds the
      // surface alone.
      Data()->SetFloat(MATERIAL_COLOR_TEXTURESTRENGTH, 1.0);
    } else {
      // Both cases use the same material, so the link made by the first one has to be taken away
      // again.
      Data()->SetLink(MATERIAL_COLOR_SHADER, nullptr);
    }
    material->SetChannelState(CHANNEL_REFLECTION, true);
    // The layer of the first pass is still there in the second; adding another would give the two
    // cases different layer counts.
    if (material->GetReflectionLayerCount() == 0) material->AddReflectionLayer();
    Convert();
    for (const auto& [name, position] : c.expected) {
      GvNode* node = Node(name);
      ASSERT_NE(node, nullptr) << name;
      EXPECT_EQ(Position(node), position) << name;
    }
    EXPECT_EQ(SourceOf(Node("main"), "standard_surface.specular_color"), Node("specular_mix"));
  }
}

// The chain runs from normal through bump to main, each step 150 apart: -150, 0, 150. A texture
// sits one column left of the node it feeds and 50 less in y, so bump at (0, 100) has its map at
// (-150, 50).
TEST_F(StandardMaterialConversionTest, BumpAndNormalMakeAChain) {
  BaseShader* bumpTexture = AddShader(Xbitmap);
  BaseShader* normalTexture = AddShader(Xbitmap);
  // The colour texture is here as the counterpart for the colour profile check at the end.
  Data()->SetLink(MATERIAL_COLOR_SHADER, AddShader(Xbitmap));
  Data()->SetFloat(MATERIAL_COLOR_TEXTURESTRENGTH, 1.0);
  material->SetChannelState(CHANNEL_BUMP, true);
  material->SetChannelState(CHANNEL_NORMAL, true);
  Data()->SetLink(MATERIAL_BUMP_SHADER, bumpTexture);
  Data()->SetFloat(MATERIAL_BUMP_STRENGTH, 0.2);
  Data()->SetLink(MATERIAL_NORMAL_SHADER, normalTexture);
  Convert();
  GvNode* bump = Node("bump");
  GvNode* normal = Node("normal");
  ASSERT_NE(bump, nullptr);
  ASSERT_NE(normal, nullptr);
  EXPECT_EQ(Position(bump), std::make_pair(0, 100));
  EXPECT_EQ(Position(normal), std::make_pair(-150, 100));
  EXPECT_EQ(Position(Node("normal_map")), std::make_pair(-300, 50));
  EXPECT_EQ(Position(Node("bump_map")), std::make_pair(-150, 50));
  EXPECT_EQ(SourceOf(Node("main"), "standard_surface.normal"), bump);
  EXPECT_EQ(SourceOf(bump, "bump2d.normal"), normal);
  EXPECT_EQ(SourceOf(bump, "bump2d.bump_map"), Node("bump_map"));
  // The strength of 0.2 arrives multiplied by ten.
  EXPECT_DOUBLE_EQ(bump->GetOpContainerInstance()->GetFloat(149592681), 2.0);
  // Data textures are read linear; the colour texture keeps its own setting.
  EXPECT_EQ(Node("bump_map")->GetFirstShader()->GetDataInstance()->GetInt32(BITMAPSHADER_COLORPROFILE), BITMAPSHADER_COLORPROFILE_LINEAR);
  EXPECT_EQ(Node("base")->GetFirstShader()->GetDataInstance()->GetInt32(BITMAPSHADER_COLORPROFILE), BITMAPSHADER_COLORPROFILE_EMBEDDED);
}

TEST_F(StandardMaterialConversionTest, VectorDisplacementFeedsTheVectorInput) {
  material->SetChannelState(CHANNEL_DISPLACEMENT, true);
  Data()->SetLink(MATERIAL_DISPLACEMENT_SHADER, AddShader(Xnoise));
  // Type 4 is a vector type: the node shows it as mode 1 and takes the map at its vector input.
  Data()->SetInt32(MATERIAL_DISPLACEMENT_TYPE, 4);
  Convert();
  GvNode* displacement = Node("displacement");
  ASSERT_NE(displacement, nullptr);
  EXPECT_EQ(Position(displacement), std::make_pair(150, 300));
  EXPECT_EQ(displacement->GetOpContainerInstance()->GetInt32(1127687121), 1);
  EXPECT_EQ(SourceOf(displacement, "vector_displacement.input"), Node("disp_map"));
  EXPECT_EQ(Position(Node("disp_map")), std::make_pair(0, 350));
  EXPECT_EQ(Net::GetGvDisplacementRootNode(master), displacement);
}

TEST_F(StandardMaterialConversionTest, AlphaIsACopiedMaskOrASecondMaterial) {
  BaseShader* alpha = AddShader(Xnoise);
  material->SetChannelState(CHANNEL_ALPHA, true);
  Data()->SetLink(MATERIAL_ALPHA_SHADER, alpha);
  Convert();
  EXPECT_EQ(second, nullptr);
  BaseList2D* mask = converted->GetDataInstance()->GetLink(SHADER_NETWORK_MASK_SHADER, nullptr);
  ASSERT_NE(mask, nullptr);
  // The network gets a copy of the alpha shader, the same type but another object, so its mask
  // does not point back into the source material.
  EXPECT_NE(mask, alpha);
  EXPECT_EQ(mask->GetType(), Xnoise);
  EXPECT_EQ(SourceOf(Node("main"), "standard_surface.opacity"), Node("opacity"));

  nodes.clear();
  // second is still null after the first conversion, so only converted has to be freed before both
  // pointers are written again.
  BaseMaterial::Free(converted);
  Data()->SetBool(MATERIAL_ALPHA_INVERT, true);
  Convert();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetName().GetUtf8(), "Wood_alpha");
  // The inverted alpha is linked as a whole material, where the plain one above was linked as a
  // shader. The link does not own it; the fixture frees second.
  EXPECT_EQ(converted->GetDataInstance()->GetLink(SHADER_NETWORK_MASK_ELEMENT, nullptr), second);
  GvNode* root = Net::GetGvShaderRootNode(Net::GetNodeMaster(second));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetName().GetUtf8(), "alpha_inv");
  EXPECT_EQ(SourceOf(Node("main"), "standard_surface.opacity"), Node("opacity_inv"));
}

TEST_F(StandardMaterialConversionTest, ImageAlphaMakesTheBitmapReadItsAlphaChannels) {
  // An image with an alpha channel, written for the test.
  TempFolderTree folder;
  const std::string path = folder.Path("conversion_alpha.png");
  BaseBitmap* image = BaseBitmap::Alloc();
  ASSERT_EQ(image->Init(2, 1), IMAGERESULT_OK);
  // The added channel is the alpha, and SAVEBIT_ALPHA below writes it to the file. Without either,
  // the picture would have no alpha for the option to use.
  ASSERT_NE(image->AddChannel(), nullptr);
  ASSERT_EQ(image->Save(Filename(String(path.c_str())), FILTER_PNG, nullptr, SAVEBIT_ALPHA), IMAGERESULT_OK);
  BaseBitmap::Free(image);
  BaseShader* bitmap = AddShader(Xbitmap);
  bitmap->GetDataInstance()->SetFilename(BITMAPSHADER_FILENAME, Filename(String(path.c_str())));
  material->SetChannelState(CHANNEL_ALPHA, true);
  Data()->SetLink(MATERIAL_ALPHA_SHADER, bitmap);
  Data()->SetBool(MATERIAL_ALPHA_IMAGEALPHA, true);
  Convert();
  GvNode* opacity = Node("opacity");
  ASSERT_NE(opacity, nullptr);
  // The node holds its own copy of the bitmap shader, and the alpha setting is checked there, not
  // on the source material's shader.
  BaseShader* copy = opacity->GetFirstShader();
  ASSERT_NE(copy, nullptr);
  // The layer selection is stored as custom data, so the raw GeData has to be asked for its
  // LayerSet before the mode can be read.
  const GeData* layers = copy->GetDataInstance()->GetDataPointer(BITMAPSHADER_ALPHA);
  ASSERT_NE(layers, nullptr);
  const auto* set = static_cast<const LayerSet*>(layers->GetCustomDataType(CUSTOMDATATYPE_LAYERSET));
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->GetMode(), LAYERSETMODE_ALPHAS);
}

TEST_F(StandardMaterialConversionTest, WithoutItsSurfaceNodeNoMaterialIsAnswered) {
  // An empty material would replace the original: nothing is answered and nothing is left.
  host_testing::RefuseGvNodesOf(kOstrelShaderNodeId);
  C4DMaterialTranslator translator(material, nullptr);
  converted = translator.BuildShaderNetwork(material, doc, second);
  // Lifted right after the call and before the checks, so that the refusal cannot carry over into
  // later tests.
  host_testing::RefuseGvNodesOf(kOstrelShaderNodeId, false);
  EXPECT_EQ(converted, nullptr);
  EXPECT_EQ(second, nullptr);
  int lines = 0;
  for (const std::string& line : hosttest::ConsoleLines())
    if (line.find("Failed to create standard_surface shader in Wood") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(translator.BuildShaderNetwork(nullptr, doc, second), nullptr);
}

// New materials are node materials of the renderer's node space, until the object ends.
struct NodeMaterialsPreferred {
  // nodeSpace is a member, so it is constructed before this body runs and destroyed after the
  // destructor's body. Node materials are therefore preferred only while the node space module
  // exists.
  NodeMaterialsPreferred() { Set(0); }
  // Writes 1 and not a remembered value; the tests above rely on this setting to get network
  // materials.
  ~NodeMaterialsPreferred() { Set(1); }
  static void Set(Int32 legacy) { GetOstrelPreferences()->SetInt32(POSTREL_LEGACY_MATERIALS, legacy); }
  // New node materials start with the real end node; their shader nodes are the plug-in's.
  NodeSpaceModule nodeSpace{NodeSpaceModule::Nodes::ShaderNodes};
};

TEST_F(StandardMaterialConversionTest, ANodeMaterialsHostShaderNodeTakesTheShadersSettings) {
  NodeMaterialsPreferred preferred;

  BaseShader* bitmap = AddShader(Xbitmap);
  // The test does not create this file; it only follows the path from the shader to the node.
  bitmap->GetDataInstance()->SetFilename(BITMAPSHADER_FILENAME, Filename(String("/maps/wood.png")));
  Data()->SetLink(MATERIAL_COLOR_SHADER, bitmap);
  Data()->SetFloat(MATERIAL_COLOR_TEXTURESTRENGTH, 1.0);
  C4DMaterialTranslator translator(material, nullptr);
  // Called directly, because Convert collects GvNodes and this material keeps its nodes in a maxon
  // graph.
  converted = translator.BuildShaderNetwork(material, doc, second);
  ASSERT_NE(converted, nullptr);
  ASSERT_TRUE(converted->IsNodeBased());
  const maxon::GraphModelRef graph = converted->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
  const maxon::GraphNode image = graph.GetNode(maxon::NodePath::FromCString("image"));
  ASSERT_TRUE(image.IsValid());
  const maxon::Result<maxon::Data> file = GetPortValue(image, maxon::Id("filename"));
  ASSERT_TRUE(file);
  const auto* url = file.GetValue().GetTypedPtr<maxon::Url>();
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(url->GetSystemPath().GetValue().GetUtf8(), "/maps/wood.png");
}

TEST_F(StandardMaterialConversionTest, ANodeMaterialsImageAlphaReadsTheAlphaChannelAlone) {
  NodeMaterialsPreferred preferred;
  // An image with an alpha channel, written for the test.
  TempFolderTree folder;
  const std::string path = folder.Path("conversion_node_alpha.png");
  BaseBitmap* picture = BaseBitmap::Alloc();
  ASSERT_EQ(picture->Init(2, 1), IMAGERESULT_OK);
  ASSERT_NE(picture->AddChannel(), nullptr);
  ASSERT_EQ(picture->Save(Filename(String(path.c_str())), FILTER_PNG, nullptr, SAVEBIT_ALPHA), IMAGERESULT_OK);
  BaseBitmap::Free(picture);
  BaseShader* bitmap = AddShader(Xbitmap);
  bitmap->GetDataInstance()->SetFilename(BITMAPSHADER_FILENAME, Filename(String(path.c_str())));
  material->SetChannelState(CHANNEL_ALPHA, true);
  Data()->SetLink(MATERIAL_ALPHA_SHADER, bitmap);
  // Both settings run on the same material with a new translator each. The second pass shows that
  // single-channel reading comes from the option and not from the picture having an alpha.
  for (const bool fromImage : {true, false}) {
    SCOPED_TRACE(fromImage);
    Data()->SetBool(MATERIAL_ALPHA_IMAGEALPHA, fromImage);
    C4DMaterialTranslator translator(material, nullptr);
    converted = translator.BuildShaderNetwork(material, doc, second);
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(second, nullptr);
    const maxon::GraphModelRef graph = converted->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
    const maxon::GraphNode image = graph.GetNode(maxon::NodePath::FromCString("image"));
    ASSERT_TRUE(image.IsValid());
    const maxon::Result<maxon::Data> single = GetPortValue(image, maxon::Id("single_channel"));
    const maxon::Result<maxon::Data> start = GetPortValue(image, maxon::Id("start_channel"));
    ASSERT_TRUE(single && start);
    const Bool* singleValue = single.GetValue().GetTypedPtr<Bool>();
    // A port without a Bool value counts as false, so the second pass accepts an unset port as
    // well as a false one.
    EXPECT_EQ(singleValue && *singleValue, fromImage);
    if (fromImage) {
      const Int64* startValue = start.GetValue().GetTypedPtr<Int64>();  // integers are kept 64 bits wide
      ASSERT_NE(startValue, nullptr);
      // Channels count from zero: red, green and blue are 0 to 2, and the alpha is 3.
      EXPECT_EQ(*startValue, 3);
    }
    // Free also sets the pointer to null, so TearDown does not free the last material again.
    BaseMaterial::Free(converted);
  }
}

}  // namespace

}  // namespace standard_material_conversion_test
