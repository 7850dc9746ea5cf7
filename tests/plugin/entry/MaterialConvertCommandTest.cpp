// The commands that turn standard materials into renderer materials: which materials, where
// the new ones go, what happens to texture tags and originals, and the one undo step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "c4d.h"
#include "host_testing_graphview.h"
#include "plugin/commands/C4DMaterialConvertCommand.h"
#include "plugin/commands/OstrelMaterialBrowserCommand.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/registry/NodeEntryRegistries.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/ShaderNetworkDoubles.h"
#include "support/TranslatorFixture.h"

namespace material_convert_command_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

class MaterialConvertCommandTest : public translator_fixture::TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    shader_doubles::RegisterShaderNetworkDoubles();
    wood = AddMaterial(Mmaterial, "Wood");
    network = AddMaterial(kOstrelShaderNetworkMaterialId, "Network");
    stone = AddMaterial(Mmaterial, "Stone");
    cube = BaseObject::Alloc(Ocube);
    doc->InsertObject(cube, nullptr, nullptr);
    tag = TextureTag::Alloc();
    tag->SetMaterial(wood);
    cube->InsertTag(tag);
  }
  // The converted materials' shader nodes read entry records of this test's renderer into
  // the plug-in's process-wide tables: forget them, as the plug-in's end does.
  void TearDown() override {
    ResetNodeEntryRegistries();
    for (TranslatorUtil* util : AllTranslatorUtils()) util->ClearEntries();
    TranslatorTest::TearDown();
  }
  BaseMaterial* AddMaterial(Int32 type, const char* name) {
    BaseMaterial* material = BaseMaterial::Alloc(type);
    material->SetName(String(name));
    doc->InsertMaterial(material, last);
    last = material;
    return material;
  }
  // Names of the document's materials in list order (a converted one ends in its type).
  std::vector<std::string> Materials() const {
    std::vector<std::string> names;
    for (BaseMaterial* m = doc->GetFirstMaterial(); m; m = m->GetNext())
      names.push_back(m->GetName().GetUtf8() + (m->GetType() == Mmaterial ? "" : "*"));
    return names;
  }

  BaseMaterial* wood = nullptr;
  BaseMaterial* network = nullptr;
  BaseMaterial* stone = nullptr;
  BaseMaterial* last = nullptr;
  BaseObject* cube = nullptr;
  TextureTag* tag = nullptr;
};

TEST_F(MaterialConvertCommandTest, ConvertAllReplacesEveryStandardMaterialInOneUndoStep) {
  const size_t steps = doc->GetUndoSteps().size();
  C4DMaterialConvertAllCommand command;
  EXPECT_TRUE(command.Execute(doc, nullptr));
  EXPECT_EQ(Materials(), (std::vector<std::string>{"Wood*", "Network*", "Stone*"}));
  ASSERT_NE(tag->GetMaterial(), nullptr);
  EXPECT_EQ(tag->GetMaterial(), doc->GetFirstMaterial()) << "the texture tag uses the new material";
  ASSERT_EQ(doc->GetUndoSteps().size(), steps + 1);
  int created = 0, deleted = 0;
  for (const UndoEntry& entry : doc->GetUndoSteps().back().entries) {
    created += entry.type == UNDOTYPE_NEWOBJ;
    deleted += entry.type == UNDOTYPE_DELETEOBJ;
  }
  EXPECT_EQ(created, 2);
  EXPECT_EQ(deleted, 2);
}

TEST_F(MaterialConvertCommandTest, SelectedOnlyAndKeptOriginals) {
  doc->SetActiveMaterial(stone, SELECTION_NEW);
  C4DMaterialCopyAndConvertSelectedCommand copy;
  EXPECT_TRUE(copy.Execute(doc, nullptr));
  EXPECT_EQ(Materials(), (std::vector<std::string>{"Wood", "Network*", "Stone", "Stone*"}));
  EXPECT_EQ(tag->GetMaterial(), wood);

  doc->SetActiveMaterial(wood, SELECTION_NEW);
  C4DMaterialConvertSelectedCommand convert;
  EXPECT_TRUE(convert.Execute(doc, nullptr));
  EXPECT_EQ(Materials(), (std::vector<std::string>{"Wood*", "Network*", "Stone", "Stone*"}));
  EXPECT_EQ(tag->GetMaterial(), doc->GetFirstMaterial());
}

TEST_F(MaterialConvertCommandTest, AnAlphaCompanionFollowsTheNewMaterial) {
  static_cast<Material*>(wood)->SetChannelState(CHANNEL_ALPHA, true);
  wood->GetDataInstance()->SetLink(MATERIAL_ALPHA_SHADER, [&] {
    BaseShader* noise = BaseShader::Alloc(Xnoise);
    wood->InsertShader(noise);
    return noise;
  }());
  wood->GetDataInstance()->SetBool(MATERIAL_ALPHA_INVERT, true);
  doc->SetActiveMaterial(wood, SELECTION_NEW);
  C4DMaterialCopyAndConvertSelectedCommand copy;
  EXPECT_TRUE(copy.Execute(doc, nullptr));
  EXPECT_EQ(Materials(), (std::vector<std::string>{"Wood", "Wood*", "Wood_alpha*", "Network*", "Stone"}));
}

TEST_F(MaterialConvertCommandTest, AMaterialThatCannotBeConvertedStaysAsItWas) {
  host_testing::RefuseGvNodesOf(kOstrelShaderNodeId);
  const size_t steps = doc->GetUndoSteps().size();
  C4DMaterialConvertAllCommand command;
  EXPECT_TRUE(command.Execute(doc, nullptr));
  host_testing::RefuseGvNodesOf(kOstrelShaderNodeId, false);
  EXPECT_EQ(Materials(), (std::vector<std::string>{"Wood", "Network*", "Stone"}));
  EXPECT_EQ(tag->GetMaterial(), wood);
  // The run opened and closed its undo group; the host keeps no step without entries.
  EXPECT_EQ(doc->GetUndoSteps().size(), steps);
}

// A shader's own command makes a material of that shader, first in the list; an id no shader
// declares makes nothing.
TEST_F(MaterialConvertCommandTest, AShadersCommandMakesAMaterialOfThatShader) {
  auto* flat = new C4DOxShaderInfo("flat");
  flat->commandId = 1999301;
  C4DOxShaders::GetInstance(true)->Insert(flat);
  OstrelMaterialBrowserCommand command(1999301, String("flat"));
  EXPECT_TRUE(command.Execute(doc, nullptr));
  BaseMaterial* made = doc->GetFirstMaterial();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetType(), kOstrelShaderNetworkMaterialId);
  EXPECT_EQ(made->GetName().GetUtf8(), "flat");
  EXPECT_EQ(command.GetState(doc, nullptr), CMD_ENABLED);
  EXPECT_FALSE(OstrelMaterialBrowserCommand(1999302, String("none")).Execute(doc, nullptr));
  ResetNodeEntryRegistries();
}

}  // namespace

}  // namespace material_convert_command_test
