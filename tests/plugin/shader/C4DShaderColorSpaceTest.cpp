// The colour space a host shader's texture is read in: the holding node's override, the
// shader's colour profile, or its OCIO colour space.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseshader.h"
#include "c4d_graphview.h"
#include "c4d_hosttypes.h"
#include "plugin/shader/C4DShaderColorSpace.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "support/ShaderNetworkDoubles.h"

namespace c4_d_shader_color_space_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Built on the source directory macro, so the lookup does not depend on the working directory the
// tests are started from.
const std::string kConfig = std::string(TAMRIK_SOURCE_DIR) + "/tests/support/ocio/families.ocio";

// Each test starts with a document holding a material that holds one bitmap shader. The shader
// therefore has a document of its own to be judged by, which the loose shader further down lacks.
class C4DShaderColorSpace : public ::testing::Test {
protected:
  void SetUp() override {
    doc = BaseDocument::Alloc();
    material = BaseMaterial::Alloc(Mmaterial);
    doc->InsertMaterial(material);
    shader = BaseShader::Alloc(Xbitmap);
    material->InsertShader(shader);
  }
  void TearDown() override {
    if (doc) BaseDocument::Free(doc);
  }

  // Switches the document to OCIO. The settings sit in a nested container: it is filled first and
  // stored last, because SetContainer takes a copy and later changes to the local one would not
  // reach the document.
  void UseOcio() {
    BaseContainer* settings = doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
    BaseContainer colour;
    colour.SetInt32(DOCUMENT_COLOR_MANAGEMENT, 1);
    colour.SetFilename(50030, Filename(String(kConfig.c_str())));
    settings->SetContainer(DOCUMENT_COLORMANAGEMENT, colour);
  }
  // Takes null as well, which the tests use to check that a missing shader gives an empty name.
  std::string SpaceOf(BaseList2D* s) { return GetC4DShaderColorSpace(s).GetUtf8(); }

  BaseDocument* doc = nullptr;
  BaseMaterial* material = nullptr;
  BaseShader* shader = nullptr;
};

TEST_F(C4DShaderColorSpace, ColourProfileOfBasicColourManagement) {
  struct Case {
    Int32 profile;
    const char* name;
  };
  // The document keeps its initial settings here, so the profile number alone decides. 7 stands
  // for a number without a name and must give an empty text, not the name of a neighbour.
  for (const Case& c : {Case{0, "auto"}, Case{1, "linear sRGB"}, Case{2, "sRGB"}, Case{7, ""}}) {
    shader->GetDataInstance()->SetInt32(2017, c.profile);
    EXPECT_EQ(GetShaderColorSpaceMode(shader), kShaderColorSpaceProfile);
    EXPECT_EQ(SpaceOf(shader), c.name) << c.profile;
  }
  // Outside a graph node the override switch is read from the shader's own settings.
  shader->GetDataInstance()->SetBool(10102, true);
  // The profile is still 7 from the last round, which alone would give an empty name, so "ACEScg"
  // can only come from the override.
  shader->GetDataInstance()->SetString(10101, String("ACEScg"));
  EXPECT_EQ(GetShaderColorSpaceMode(shader), kShaderColorSpaceOverride);
  EXPECT_EQ(SpaceOf(shader), "ACEScg");
  EXPECT_EQ(GetC4DShaderNodeContainer(shader), shader->GetDataInstance());
  EXPECT_EQ(GetC4DShaderNodeContainer(nullptr), nullptr);
  EXPECT_EQ(GetShaderColorSpaceMode(nullptr), kShaderColorSpaceProfile);
  EXPECT_EQ(SpaceOf(nullptr), "");
}

TEST_F(C4DShaderColorSpace, OcioSpaceByTheDocumentsNumbering) {
  UseOcio();
  EXPECT_EQ(GetShaderColorSpaceMode(shader), kShaderColorSpaceOcio);
  // 10000 lies apart from the numbered spaces and means automatic; it is not looked up in the
  // configuration.
  shader->GetDataInstance()->SetInt32(2019, 10000);
  EXPECT_EQ(SpaceOf(shader), "auto");
  // The document numbers its spaces from 1: 0 is no space, not the configuration's first.
  for (const auto& [number, name] : {std::pair<Int32, const char*>{1, "ACEScg"}, {2, "Utility - Linear - sRGB"}, {0, ""},
                                     {999, ""}}) {
    shader->GetDataInstance()->SetInt32(2019, number);
    EXPECT_EQ(SpaceOf(shader), name) << number;
  }

  // A shader in no document is judged by the active document.
  BaseShader* loose = BaseShader::Alloc(Xbitmap);
  // Profile 1 gives "linear sRGB" only where OCIO is off, so the same shader shows which document
  // was asked.
  loose->GetDataInstance()->SetInt32(2017, 1);
  BaseDocument* previous = GetActiveDocument();
  BaseDocument* plain = BaseDocument::Alloc();
  InsertBaseDocument(doc);
  InsertBaseDocument(plain);
  SetActiveDocument(doc);
  EXPECT_EQ(GetShaderColorSpaceMode(loose), kShaderColorSpaceOcio);
  SetActiveDocument(plain);
  EXPECT_EQ(SpaceOf(loose), "linear sRGB");
  // The former active document comes back before the two test documents go, so that neither is
  // active while it is destroyed.
  SetActiveDocument(previous);
  KillDocument(plain);
  KillDocument(doc);
  // No material ever took this shader over, so nothing else frees it.
  BaseShader::Free(loose);
}

TEST_F(C4DShaderColorSpace, OverrideOfTheHoldingGraphNodeWins) {
  UseOcio();
  BaseMaterial* network = shader_doubles::AllocNetworkMaterial("Net");
  doc->InsertMaterial(network);
  // The node creates its own bitmap shader, found below as its first shader. The fixture's shader
  // plays no part here.
  GvNode* node = OstrelShaderNetwork::CreateGvShaderNode(OstrelShaderNetwork::GetNodeMaster(network),
                                                         ID_C4D_SHADER_GV_OPERATOR, Xbitmap, 0, 0, nullptr);
  ASSERT_NE(node, nullptr);
  BaseShader* held = node->GetFirstShader();
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(GetC4DShaderNodeContainer(held), node->GetOpContainerInstance());
  held->GetDataInstance()->SetBool(10102, true);  // the shader's own switch is not the node's
  EXPECT_EQ(GetShaderColorSpaceMode(held), kShaderColorSpaceOcio);
  // The switch and the name go into the node's container. The document is still in OCIO mode, so
  // the changed answer shows that the override ranks above it.
  node->GetOpContainerInstance()->SetBool(10102, true);
  node->GetOpContainerInstance()->SetString(10101, String("Output - sRGB"));
  EXPECT_EQ(GetShaderColorSpaceMode(held), kShaderColorSpaceOverride);
  EXPECT_EQ(SpaceOf(held), "Output - sRGB");
}

}  // namespace

}  // namespace c4_d_shader_color_space_test
