/*
 * Checks the free functions that read the plug-in's preferences, without opening a page. They
 * share one container inside the host's world preferences, so a test writes an entry there and
 * then calls the getter that depends on it. Three sources of a value are covered: the stored
 * entry, the default used when there is none, and, for the denoiser, an environment variable that
 * outranks both. Two functions that write to the container, the folder repair and the colour
 * reset, are tested as well.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host_testing.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/files/PluginFolders.h"

namespace ostrel_preferences_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// The denoiser variable belongs to the process, so it is cleared on both sides of a test to keep
// an override from leaking into the next one.
class Preferences : public testing::Test {
 protected:
  void SetUp() override {
    hosttest::ResetLibrariesAndPreferences();
    unsetenv("OSTREL_DEFAULT_DENOISER");
  }
  void TearDown() override { unsetenv("OSTREL_DEFAULT_DENOISER"); }
};

}  // namespace

TEST_F(Preferences, ContainerIsCreatedInTheWorldPreferences) {
  BaseContainer* preferences = GetOstrelPreferences();
  ASSERT_NE(preferences, nullptr);
  // Pointer equality shows that a second call finds the existing container and does not create
  // another.
  EXPECT_EQ(GetOstrelPreferences(), preferences);
  EXPECT_EQ(GetWorldContainerInstance()->GetContainerInstance(ID_OSTREL_PREFERENCES), preferences);
}

TEST_F(Preferences, GettersUseTheirDefaultsOnAnEmptyContainer) {
  // Nothing has filled the container at this point, so these answers come from the getters' own
  // fallbacks.
  EXPECT_TRUE(IsMaterialPreviewEnabled());
  EXPECT_TRUE(GetPreferenceSwitch1402());
  EXPECT_TRUE(IsViewportShaderPreviewEnabled());
  EXPECT_FALSE(GetPreferenceSwitch1800());
  EXPECT_TRUE(GetPreferenceString1700().IsEmpty());
  EXPECT_EQ(GetMaterialPreviewScene(), String("Ostrel Sphere"));
  EXPECT_EQ(GetNodeMaterialPreviewScene(), String("Ostrel Sphere"));
  EXPECT_TRUE(IsDefaultDenoiserEnabled());

  BaseContainer* preferences = GetOstrelPreferences();
  preferences->SetInt32(POSTREL_MATERIAL_PREVIEW, 0);
  preferences->SetInt32(POSTREL_PREFERENCE_SWITCH_1800, 1);
  preferences->SetString(POSTREL_NODE_MATERIAL_PREVIEW_SCENE, String("Ostrel Texture"));
  EXPECT_FALSE(IsMaterialPreviewEnabled());
  EXPECT_TRUE(GetPreferenceSwitch1800());
  EXPECT_EQ(GetNodeMaterialPreviewScene(), String("Ostrel Texture"));
}

TEST_F(Preferences, DefaultTable) {
  EXPECT_EQ(PreferenceDefault(POSTREL_TX_MODE).GetInt32(), 2);
  EXPECT_EQ(PreferenceDefault(POSTREL_MAIN_MENU).GetInt32(), 1);
  EXPECT_EQ(PreferenceDefault(POSTREL_COLOR_MANAGER).GetInt32(),
            static_cast<Int32>(HashName("color_manager_default")));
  EXPECT_EQ(PreferenceDefault(POSTREL_DISPLAY_VIEW).GetString(), String("ACES 1.0 SDR-video (sRGB)"));
  EXPECT_EQ(PreferenceDefault(POSTREL_ALTERNATE_VIEW).GetString(), String("Un-tone-mapped (sRGB)"));
  EXPECT_EQ(PreferenceDefault(POSTREL_OCIO_CONFIG).GetFilename(), Filename("$OCIO"));
  EXPECT_EQ(PreferenceDefault(POSTREL_LEGACY_MATERIALS).GetInt32(), 0);
  EXPECT_EQ(PreferenceDefault(POSTREL_IMAGER_PRESET_FOLDER).GetFilename(),
            GetUserPresetsFolder() + Filename("imager"));
  // These ids have no table default. The last one, 4242, stands for an unknown id.
  for (const Int32 id : {Int32(POSTREL_PLUGIN_VERSION), Int32(POSTREL_DEFAULT_DENOISER_NOTE),
                         Int32(POSTREL_SHADER_CATEGORY_COLORS), Int32(POSTREL_LATEST_PLUGIN_VERSION),
                         Int32(POSTREL_TX_HELP), Int32(4242)})
    EXPECT_EQ(PreferenceDefault(id).GetType(), DA_NIL) << id;
  // The colour-management ids are the name hashes of their renderer parameters.
  EXPECT_EQ(static_cast<uint32_t>(POSTREL_OCIO_CONFIG), HashName("color_manager_ocio.config"));
  EXPECT_EQ(static_cast<uint32_t>(POSTREL_OCIO_COLOR_SPACE_RENDERING),
            HashName("color_manager_ocio.color_space_linear_srgb"));
}

TEST_F(Preferences, DefaultDenoiserEnvironmentOverride) {
  GetOstrelPreferences()->SetInt32(POSTREL_DEFAULT_DENOISER, 0);
  EXPECT_FALSE(IsDefaultDenoiserEnabled());
  setenv("OSTREL_DEFAULT_DENOISER", "", 1);
  EXPECT_FALSE(IsDefaultDenoiserEnabled());  // empty: the preference decides
  // Only the exact lower-case words "false" and "off" and the digit "0" switch the denoiser off.
  // Since the preference is 0 here, each true result must come from the variable.
  struct Case { const char* value; bool enabled; } cases[] = {
      {"0", false}, {"false", false}, {"off", false}, {"OFF", true}, {"False", true}, {"no", true}, {"1", true}};
  for (const Case& c : cases) {
    setenv("OSTREL_DEFAULT_DENOISER", c.value, 1);
    EXPECT_EQ(IsDefaultDenoiserEnabled(), c.enabled) << c.value;
  }
  // The opposite direction: the preference says on, but "off" in the variable still wins.
  GetOstrelPreferences()->SetInt32(POSTREL_DEFAULT_DENOISER, 1);
  setenv("OSTREL_DEFAULT_DENOISER", "off", 1);
  EXPECT_FALSE(IsDefaultDenoiserEnabled());
}

TEST_F(Preferences, ImagerPresetFolderIsRepairedWhenEmpty) {
  BaseContainer* preferences = GetOstrelPreferences();
  preferences->SetFilename(POSTREL_IMAGER_PRESET_FOLDER, Filename());
  // With false the empty entry is returned as it stands. With true the default folder is returned
  // and also written back to the container.
  EXPECT_TRUE(GetImagerPresetFolder(false).IsEmpty());
  const Filename expected = GetUserPresetsFolder() + Filename("imager");
  EXPECT_EQ(GetImagerPresetFolder(true), expected);
  EXPECT_EQ(preferences->GetFilename(POSTREL_IMAGER_PRESET_FOLDER), expected);
  // Only an empty entry is repaired. A path that does not exist is the user's setting and is kept.
  preferences->SetFilename(POSTREL_IMAGER_PRESET_FOLDER, Filename("/no/such/folder"));
  EXPECT_EQ(GetImagerPresetFolder(true), Filename("/no/such/folder"));
}

TEST_F(Preferences, ShaderCategoryColorsAreResetToTheTable) {
  ResetShaderCategoryColors();
  BaseContainer* colors = GetOstrelPreferences()->GetContainerInstance(POSTREL_SHADER_CATEGORY_COLORS);
  ASSERT_NE(colors, nullptr);
  EXPECT_EQ(colors->GetCount(), 18);
  const Vector c4d = colors->GetVector(1406076246);
  // Channels are stored as fractions of 255, so a red of 94 becomes about 0.369.
  EXPECT_DOUBLE_EQ(c4d.x, 94 / 255.0);
  EXPECT_DOUBLE_EQ(c4d.y, 166 / 255.0);
  EXPECT_DOUBLE_EQ(c4d.z, 169 / 255.0);
  const Int32 surface = static_cast<Int32>(HashName("ostrel shaders/surface"));
  // A changed colour must return to its table value. The count staying at 18 shows that the reset
  // overwrites entries and adds none, and the old pointer is used again because the reset refills
  // the same sub-container.
  colors->SetVector(surface, Vector(1, 1, 1));
  ResetShaderCategoryColors();
  EXPECT_DOUBLE_EQ(colors->GetVector(surface).x, 90 / 255.0);
  EXPECT_EQ(colors->GetCount(), 18);
}

}  // namespace ostrel_preferences_test
