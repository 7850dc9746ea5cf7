// The shader registry: metadata rules, classifications, node colours, popup and the
// plug-in's own shader records added by a build callback.
#include <gtest/gtest.h>

#include <string>


#include "support/RegistryFixture.h"
#include "host_testing.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/registry/C4DOxShaders.h"

namespace shader_registry_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Builds the shared registry if needed, so a test adds its metadata before the first call. An
// unknown name gives null.
C4DOxShaderInfo* Shader(const char* name) {
  return static_cast<C4DOxShaderInfo*>(C4DOxShaders::GetInstance(true)->Find(ParamIdHash(name)));
}

constexpr Int32 kValueNodeId = 1035506;

// Runs once when it is added as a callback and again in each build, so it makes a new record every
// time and keeps no pointer to it.
void AddValueNode(AbstractOxNodeEntries* registry) {
  registry->Insert(new GvCustomShaderInfo(kValueNodeId, "value", "Value", OX_TYPE_FLOAT, "texture generic", "math"));
}

}  // namespace

// Each known word sets one bit and unknown words set none: "surface texture" gives 2 + 64 = 66,
// while "surface unknown" gives just 2.
TEST(ShaderClassificationTest, WordsAreSpaceSeparatedAndCaseSensitive) {
  const std::pair<const char*, Int32> rows[] = {
      {"surface texture", 66}, {"surface  texture", 66}, {"Surface", 0},      {"surface unknown", 2},
      {"aov_shader hair toon", 512 | 1024 | 2048},       {" volume ", 128},   {"environment atmosphere light_filter displacement", 60},
  };
  for (const auto& [text, bits] : rows) {
    C4DOxShaderInfo info("s");
    // A start value that no row expects shows that parsing replaces the old bits instead of adding
    // to them.
    info.classification = 999;
    info.ParseClassification(text);
    EXPECT_EQ(info.GetClassification(), bits) << text;
  }
  C4DOxShaderInfo unchanged("s");
  unchanged.classification = 64;
  // With no text to parse, the earlier classification stays; it is not cleared to 0.
  unchanged.ParseClassification("");
  unchanged.ParseClassification(nullptr);
  EXPECT_EQ(unchanged.classification, 64);

  // A classification of 0 or 256 matches whichever mask is tried here. Otherwise one shared bit is
  // enough: 66 contains 2 and matches it, 64 does not.
  const std::tuple<Int32, Int32, bool> matches[] = {
      {0, 2, true}, {0, 512, true}, {256, 2, true}, {256, 8, true}, {64, 64, true}, {64, 2, false}, {66, 2, true},
  };
  for (const auto& [classification, mask, expected] : matches) {
    C4DOxShaderInfo info("s");
    info.classification = classification;
    EXPECT_EQ(info.HasClassification(mask), expected) << classification << " " << mask;
  }
}

TEST_F(RegistryTest, ShaderMetadataRules) {
  // Keys are read in both spellings, "c4d_" and "c4d.". The noise node gives its menu in both, and
  // the underscore form wins.
  AddMetadata(R"(
node noise
c4d_label STRING "Noise"
gpu_support BOOL false
c4d_menu STRING "texture"
c4d.menu STRING "ignored"
c4d_classification STRING "texture"
c4d_command_id INT 1040001
c4d.node_id INT 1040002
c4d_preview_type STRING "texture"
c4d_preview_scene STRING "Ostrel Plane"
c4d_enable_presets BOOL true
node cell_noise
gpu_support BOOL false
c4d.preview_type STRING "Texture"
node cryptomatte
c4d_label STRING "Crypto"
node lambert
c4d_default_input STRING ""
deprecated BOOL true
c4d_menu STRING "surface"
node flat
dcc STRING "other_host"
aov_shader BOOL true
c4d.default_input STRING "color"
c4d_editor_insert_mode INT 4
c4d.visible_in_editor BOOL true
)");
  const C4DOxShaderInfo* noise = Shader("noise");
  ASSERT_NE(noise, nullptr);
  // The star is added to the label of a node whose metadata sets gpu_support to false.
  EXPECT_EQ(noise->label, "Noise*");
  EXPECT_EQ(noise->menuPath, "texture");
  EXPECT_EQ(noise->classification, SHADER_CLASS_TEXTURE);
  EXPECT_EQ(noise->commandId, 1040001);
  EXPECT_EQ(noise->hostId, 1040002);
  EXPECT_EQ(noise->previewType, SHADER_PREVIEW_TEXTURE);
  EXPECT_EQ(noise->previewScene, "Ostrel Plane");
  EXPECT_TRUE(noise->enablePresets);
  // Parameter ids are hashes of "node.parameter". No default input is named for noise in this
  // metadata, and the id is that of its "passthrough" parameter.
  EXPECT_EQ(noise->defaultInputId, ParamIdHash("noise.passthrough"));
  EXPECT_EQ(noise->outputType, OX_TYPE_RGB);
  EXPECT_EQ(noise->nodeType, OX_NODE_SHADER);

  EXPECT_EQ(Shader("cell_noise")->label, "cell_noise*");
  // Preview types are case-sensitive: "Texture" is not recognised and leaves the type at none.
  EXPECT_EQ(Shader("cell_noise")->previewType, SHADER_PREVIEW_NONE);
  EXPECT_EQ(Shader("cell_noise")->menuPath, "undefined");
  // The label "Crypto" is not taken over for this node, and it carries the star although this
  // metadata does not mention gpu_support.
  EXPECT_EQ(Shader("cryptomatte")->label, "cryptomatte*");

  const C4DOxShaderInfo* lambert = Shader("lambert");
  EXPECT_EQ(lambert->defaultInputId, 0);
  EXPECT_TRUE(lambert->deprecated);
  // Being deprecated overrides the menu path "surface" given in the metadata.
  EXPECT_EQ(lambert->menuPath, "deprecated");

  const C4DOxShaderInfo* flat = Shader("flat");
  // The dcc key names another host, which hides the shader from the editor even though
  // visible_in_editor is true. The general visible flag is not affected.
  EXPECT_FALSE(flat->visibleInEditor);
  EXPECT_TRUE(flat->visible);
  // The aov_shader flag alone sets this class; no classification text is given.
  EXPECT_EQ(flat->classification, SHADER_CLASS_AOV_SHADER);
  EXPECT_EQ(flat->defaultInputId, ParamIdHash("flat.color"));
  EXPECT_EQ(flat->editorInsertMode, 4);
  EXPECT_EQ(Shader("image")->editorInsertMode, 2);

  C4DOxShaders* shaders = C4DOxShaders::GetInstance(true);
  EXPECT_EQ(shaders->FindByCommandId(1040001), noise);
  EXPECT_EQ(shaders->FindByCommandId(1), nullptr);
  EXPECT_EQ(shaders->FindByKey(1040002), noise);
  // Every shader is listed in the choices, also the one another application claims.
  EXPECT_EQ(shaders->GetChoices()->GetString(flat->id), String("flat"));
  EXPECT_EQ(shaders->GetChoices()->GetString(noise->id), String("Noise*"));
  EXPECT_EQ(shaders->Find(ParamIdHash("point_light")), nullptr);

  std::vector<C4DOxShaderInfo*> aovShaders;
  shaders->CollectAovShaders(aovShaders);
  EXPECT_EQ(aovShaders, std::vector<C4DOxShaderInfo*>{Shader("flat")});
}

TEST_F(RegistryTest, AMenuPathHoldsAtMost127BytesCutAtACharactersStart) {
  // Emptied first, because the test counts the console lines below.
  hosttest::ClearConsole();
  C4DOxShaderInfo info("long");
  info.SetMenuPath(std::string(127, 'm').c_str());
  EXPECT_EQ(info.menuPath.size(), 127u);
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
  info.SetMenuPath(std::string(200, 'm').c_str());
  EXPECT_EQ(info.menuPath, std::string(127, 'm'));
  // A two-byte character across the limit goes whole.
  info.SetMenuPath((std::string(126, 'm') + "\xC3\xA9").c_str());
  EXPECT_EQ(info.menuPath, std::string(126, 'm'));
  const auto lines = hosttest::ConsoleLines();
  // One line for each path that was cut, those of 200 and 128 bytes; the path of exactly 127 bytes
  // logs nothing.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Shader \"long\": its menu path of 200 bytes is cut to its first 127"), std::string::npos)
      << lines[0];
  info.SetMenuPath(nullptr);
  EXPECT_EQ(info.menuPath, "");
}

// The colour is looked up under the hash of "ostrel shaders/" plus the menu path, in container
// 3000 of the preferences. A path without an entry gets the fixed grey. Preferences are shared,
// hence the reset at both ends.
TEST_F(RegistryTest, NodeColourComesFromThePreferencesByMenuPath) {
  hosttest::ResetLibrariesAndPreferences();
  C4DOxShaderInfo math("value");
  math.SetMenuPath("math");
  const Vector fallback(97.0 / 255.0, 98.0 / 255.0, 100.0 / 255.0);
  EXPECT_EQ(math.GetNodeColor(), fallback);

  BaseContainer colours;
  colours.SetVector(ParamIdHash("ostrel shaders/math"), Vector(1, 0, 0));
  GetOstrelPreferences()->SetContainer(3000, colours);
  EXPECT_EQ(math.GetNodeColor(), Vector(1, 0, 0));
  C4DOxShaderInfo other("other");
  other.SetMenuPath("surface");
  EXPECT_EQ(other.GetNodeColor(), fallback);
  other.SetMenuPath(nullptr);
  EXPECT_EQ(other.GetNodeColor(), fallback);
  hosttest::ResetLibrariesAndPreferences();
}

TEST_F(RegistryTest, PickShaderOffersEntryNamesOfTheMaskSorted) {
  AddMetadata(R"(
node standard_volume
c4d_classification STRING "volume atmosphere"
c4d_label STRING "Volume"
node sky
c4d_classification STRING "atmosphere"
)");
  hosttest::ResetUserInterface();
  // The answer has to be scripted before PickShader opens its popup.
  hosttest::ScriptPopupAnswer(ParamIdHash("sky"));
  EXPECT_EQ(C4DOxShaders::PickShader(SHADER_CLASS_ATMOSPHERE), Shader("sky"));
  const std::vector<hosttest::PopupRecord> popups = hosttest::Popups();
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].flags, 8);
  EXPECT_EQ(popups[0].x, 2147483647);
  const BaseContainer& menu = popups[0].menu;
  ASSERT_EQ(menu.GetIndexId(0), ParamIdHash("sky"));
  // The menu shows the node's name, not its label "Volume". The node is offered because one of its
  // two classes, atmosphere, is in the mask.
  EXPECT_EQ(menu.GetString(ParamIdHash("standard_volume")), String("standard_volume"));
  EXPECT_EQ(menu.GetIndexId(1), ParamIdHash("standard_volume"));
  EXPECT_EQ(menu.GetCount(), 2);

  // An answer of 0 stands for no choice and gives null.
  hosttest::ScriptPopupAnswer(0);
  EXPECT_EQ(C4DOxShaders::PickShader(SHADER_CLASS_ATMOSPHERE), nullptr);
  hosttest::ResetUserInterface();
}

TEST_F(RegistryTest, OwnShaderRecordsComeBackAfterEveryRebuild) {
  // A registry of its own, so that the callback does not outlive the test.
  C4DOxShaders shaders;
  shaders.AddBuildCallback(&AddValueNode);
  ASSERT_NE(shaders.Find(ParamIdHash("value")), nullptr);  // at once, before any build
  shaders.Build();

  // Looked up again after the build instead of reusing the record found before it.
  auto* value = static_cast<C4DOxShaderInfo*>(shaders.Find(ParamIdHash("value")));
  ASSERT_NE(value, nullptr);
  EXPECT_TRUE(value->isCustom);
  EXPECT_EQ(value->GetDescriptionId(), kValueNodeId);
  EXPECT_EQ(value->GetMenuName(), std::string("Value"));
  EXPECT_EQ(value->classification, SHADER_CLASS_TEXTURE | SHADER_CLASS_GENERIC);
  EXPECT_EQ(shaders.FindByKey(kValueNodeId), value);
  EXPECT_EQ(shaders.GetChoices()->GetString(value->id), String("Value"));

  // A reset drops the records but keeps the callback, so the next build brings back the plug-in's
  // record together with the core's shaders.
  shaders.Reset();
  EXPECT_EQ(shaders.Find(ParamIdHash("value")), nullptr);
  shaders.Build();
  EXPECT_NE(shaders.Find(ParamIdHash("value")), nullptr);
  EXPECT_NE(shaders.Find(ParamIdHash("standard_surface")), nullptr);
}

TEST_F(RegistryTest, ShaderRegistryIsResetWithTheSession) {
  ASSERT_NE(Shader("standard_surface"), nullptr);
  RendererSessionState::Get(false).Reset();
  // GetInstance(false) is needed here: the Shader helper would build the registry again and hide
  // the reset.
  EXPECT_FALSE(C4DOxShaders::GetInstance(false)->IsBuilt());
  EXPECT_EQ(C4DOxShaders::GetInstance(false)->Find(ParamIdHash("standard_surface")), nullptr);
}

}  // namespace shader_registry_test
