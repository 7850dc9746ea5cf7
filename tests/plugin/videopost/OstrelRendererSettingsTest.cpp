// The render settings of the renderer's video post: defaults, conversion of stored settings,
// derived texts, reactions to edits and the default denoiser.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/PresetLibrary.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "support/ColorManagerFixture.h"
#include "support/RendererElements.h"
#include "support/ScopedEnvironment.h"
#include "support/ShaderNetworkDoubles.h"
#include "support/TempFolderTree.h"
#include "c4d_bitmap.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "host_testing_registry.h"
#include "c4d_filerequest.h"
#include "plugin/commands/CommandRegistrations.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/commands/OstrelDriverCommand.h"
#include "plugin/textures/OstrelTxManager.h"
#include "plugin/videopost/OstrelRenderer.h"
#include "plugin/videopost/OstrelRendererSettings.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/parameters/OstrelFilterData.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/util/core/RendererFolders.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/host/HostConversions.h"

namespace ostrel_renderer_settings_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Looks up a parameter of the shared "options" layout by its name, so the cases below never spell
// out a number for it. The RS_ ids, by contrast, are the video post's own settings.
Int32 Opt(const char* name) { return OptionsSettingId(name); }
std::string Text(const BaseContainer& c, Int32 id) { return StringToStdString(c.GetString(id)); }
// Kept apart from Text because path settings are stored as Filename values: they are written with
// SetFilename here and have to be read back the same way before they become plain text.
std::string Path(const BaseContainer& c, Int32 id) { return StringToStdString(c.GetFilename(id).GetString()); }

class RenderSettingsTest : public ColorManagerTest {
protected:
  void SetUp() override {
    RegisterCustomDataTypesAndGuis();  // as the plug-in's start does before any render settings exist
    ColorManagerTest::SetUp();
  }
  void TearDown() override {
    // The fixture cleans up while everything it was set up with is still registered; emptying the
    // registry first would take the plug-ins away from under its document.
    ColorManagerTest::TearDown();
    // Commands a test registered go with its document, so the next test (or a repeat) starts
    // from the host the fixture describes.
    HostTestResetRegistry();
  }
  OstrelRenderer& Renderer() { return *videoPost->GetNodeData<OstrelRenderer>(); }
  // Plays one user edit in the two steps the host takes: the value goes in, then the message names
  // the edited parameter. Tests that want a value stored without any reaction write to settings
  // directly instead. The message carries only a pointer to descId, which lives just until this
  // function returns.
  void Set(Int32 id, const GeData& value) {
    videoPost->SetParameter(DescID(id), value, DESCFLAGS_SET_USERINTERACTION);
    DescID descId(id);
    DescriptionPostSetValue posted;
    posted.descid = &descId;
    videoPost->Message(MSG_DESCRIPTION_POSTSETPARAMETER, &posted);
  }
  // Walks the whole list of video posts in the active render settings, so a denoiser added twice
  // shows up as 2 rather than as "present".
  Int32 CountImagers() {
    Int32 count = 0;
    for (BaseVideoPost* vp = doc->GetActiveRenderData()->GetFirstVideoPost(); vp; vp = vp->GetNext())
      count += vp->GetType() == kOstrelImagerVideoPostId;
    return count;
  }
};

// The settings come from the fixture's video post with nothing edited, so each value read here was
// written by its Init.
TEST_F(RenderSettingsTest, ANewVideoPostHoldsEveryDefault) {
  const BaseContainer& c = *settings;
  // 64 is 8 columns times 8 rows, the same 8 that the reset button brings back in
  // EditsUpdateDerivedSettings.
  EXPECT_EQ(Text(c, RS_TILE_FRAMES), "Frames: 64");
  EXPECT_EQ(Text(c, RS_SHUTTER_ANGLE), "180.00");
  // From the "options" defaults: AA 3, diffuse 2/1, specular 2/1, transmission 2/8.
  EXPECT_EQ(Text(c, RS_SAMPLES_SUMMARY),
            "Camera (AA) Samples : 9\nDiffuse Samples : 36 (max : 36)\nSpecular Samples : 36 (max : 36)\n"
            "Transmission Samples : 36 (max : 99)\nTotal (no lights) : 117 (max : 180)");
  EXPECT_EQ(c.GetInt32(kColorManagerKindId), EntryIds::kColorManagerDefault);
  EXPECT_EQ(Text(c, kDisplayViewId), "ACES 1.0 SDR-video (sRGB)");
  EXPECT_EQ(Text(c, kAlternateViewId), "Un-tone-mapped (sRGB)");
  EXPECT_EQ(c.GetInt32(RS_TEXTURE_MODE), 3);
  EXPECT_EQ(c.GetInt32(RS_MOTION_KEYS), 3);
  EXPECT_EQ(c.GetInt32(RS_MASK_SEQUENCE_LAST), 1000);
  EXPECT_EQ(Path(c, RS_LOG_FILE), "ostrel.log");
  EXPECT_EQ(Path(c, RS_STATS_FILE), "ostrel_stats.json");
  EXPECT_EQ(Path(c, RS_PROFILE_FILE), "ostrel_profile.json");
  EXPECT_EQ(Path(c, RS_BENCHMARK_LOG), "tamrik_render_stat.log");
  EXPECT_EQ(Text(c, RS_NO_DEVICES), "No GPU devices are available");
  // rfind with start position 0 can match only at the beginning, so comparing with 0 is a "starts
  // with" test; the rest of the note may change freely.
  EXPECT_EQ(Text(c, RS_MOTION_NOTE).rfind("Some effects, like hair, particles, etc. are iterative", 0), 0u)
      << "the note explains the simulation pre-roll";
  EXPECT_EQ(c.GetInt32(Opt("bucket_size")), 64);  // an "options" default
  EXPECT_TRUE(c.GetBool(Opt("texture_accept_untiled")));
  // List, unit scale and filter are custom data types. They can be stored only because SetUp
  // registered the types before the video post was made; without that these reads return null.
  EXPECT_NE(c.GetCustomDataType(Opt("aov_shaders"), CUSTOMDATATYPE_INEXCLUDE_LIST), nullptr);
  EXPECT_NE(c.GetCustomDataType(RS_SCENE_SCALE, CUSTOMDATATYPE_UNITSCALE), nullptr);
  // The cast relies on the type id given to GetCustomDataType: the call answers null for any other
  // type, and the assert below catches that before the pointer is used.
  const auto* filter = static_cast<const OstrelFilterData*>(c.GetCustomDataType(RS_PIXEL_FILTER, kOstrelFilterDataType));
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->type, kGaussianFilterId);
  EXPECT_TRUE(filter->HasDefaults());  // the gaussian filter's own parameter defaults
  // This machine has no GPU device; 900003 and the Team Render paths are not written.
  EXPECT_EQ(c.GetType(RS_FIRST_DEVICE), DA_NIL);
  // DA_NIL means there is no entry at all. GetBool could not tell this from a stored false, and
  // the difference matters: a present mark says the default denoiser was already considered.
  EXPECT_EQ(c.GetType(RS_DEFAULT_DENOISER_DONE), DA_NIL);
  EXPECT_EQ(c.GetType(RS_TEAM_RENDER_IMAGE), DA_NIL);
}

TEST_F(RenderSettingsTest, InitTurnsOnTheRgbaMultipassOnce) {
  // The fixture's video post ran Init with this document active; a second one adds no pass.
  BaseVideoPost* second = BaseVideoPost::Alloc(kRendererVideoPostId);
  RenderData* rd = doc->GetActiveRenderData();
  Int32 passes = 0;
  // Adds 1 for each pass whose id 1000 holds 12, the RGBA pass. Counting, rather than stopping at
  // the first hit, is what would reveal a duplicate added by the second Init.
  for (MultipassObject* pass = rd->GetFirstMultipass(); pass; pass = pass->GetNext())
    passes += pass->GetDataInstance()->GetInt32(1000) == 12;
  EXPECT_EQ(passes, 1);
  EXPECT_TRUE(rd->GetDataInstance()->GetBool(5202));
  EXPECT_TRUE(rd->GetDataInstance()->GetBool(5401));
  // This video post was never inserted into the render settings, so no document owns it and the
  // test has to free it.
  BaseVideoPost::Free(second);
}

TEST_F(RenderSettingsTest, ACopyOfTheVideoPostRunsInitAsANewOneAndKeepsTheOriginalsSettings) {
  // The user switched the multi-pass image off and removed its RGBA pass; a copy of the video
  // post (as the host makes one for a render) turns both on again, as a new video post does.
  RenderData* rd = doc->GetActiveRenderData();
  // Both switches go off and the passes go away so that whatever is found after the cloning can
  // only come from the copy's own Init.
  rd->GetDataInstance()->SetBool(5202, false);
  rd->GetDataInstance()->SetBool(5401, false);
  // Asks for the first pass anew each round, since the one just freed can no longer lead to its
  // successor. Remove comes before Free so that the list never holds a freed pass; the loop ends
  // when the list is empty.
  while (BaseList2D* pass = rd->GetFirstMultipass()) {
    pass->Remove();
    BaseList2D::Free(pass);
  }
  // Both values differ from the defaults, 8 columns and "Frames: 64", so a copy that kept its Init
  // values would be noticed. They are written without an edit message, so nothing is derived from
  // them.
  settings->SetInt32(RS_TILE_COLUMNS, 3);
  settings->SetString(RS_TILE_FRAMES, String("Frames: 24"));
  // The clone is made in two stages that this test tells apart: Init runs on the new node and
  // touches the active render settings, then the original's container replaces the defaults. The
  // caller owns the result and frees it below.
  auto* copy = static_cast<BaseVideoPost*>(videoPost->GetClone(COPYFLAGS_NONE, nullptr));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(rd->GetDataInstance()->GetBool(5202));
  EXPECT_TRUE(rd->GetDataInstance()->GetBool(5401));
  MultipassObject* pass = rd->GetFirstMultipass();
  ASSERT_NE(pass, nullptr);
  EXPECT_EQ(pass->GetDataInstance()->GetInt32(1000), 12);
  // The defaults the copy's Init wrote are replaced by the original's settings.
  EXPECT_EQ(copy->GetDataInstance()->GetInt32(RS_TILE_COLUMNS), 3);
  EXPECT_EQ(Text(*copy->GetDataInstance(), RS_TILE_FRAMES), "Frames: 24");
  BaseVideoPost::Free(copy);
}

// The counts follow from squares. AA 3 gives 3 * 3 = 9 camera samples, and 2 samples of a ray kind
// give 9 * 2 * 2 = 36. Each depth beyond the first adds 9 to the maximum: transmission depth 2
// gives 36 + 9 = 45, the default depth 8 gives 36 + 7 * 9 = 99. The totals are 9 + 3 * 36 = 117
// and 9 + 36 + 36 + 45 = 126.
TEST(RenderSettingsTexts, SampleSummaryAndShutterAngle) {
  BaseContainer c;
  c.SetInt32(Opt("AA_samples"), 3);
  for (const char* name : {"GI_diffuse_samples", "GI_specular_samples", "GI_transmission_samples"}) c.SetInt32(Opt(name), 2);
  c.SetInt32(Opt("GI_diffuse_depth"), 1);
  c.SetInt32(Opt("GI_specular_depth"), 1);
  c.SetInt32(Opt("GI_transmission_depth"), 2);
  EXPECT_EQ(SamplesSummaryText(c),
            "Camera (AA) Samples : 9\nDiffuse Samples : 36 (max : 36)\nSpecular Samples : 36 (max : 36)\n"
            "Transmission Samples : 36 (max : 45)\nTotal (no lights) : 117 (max : 126)");
  // Depth 0 counts nothing; an AA value of 0 counts as 1.
  c.SetInt32(Opt("AA_samples"), 0);
  c.SetInt32(Opt("GI_diffuse_depth"), 0);
  EXPECT_NE(SamplesSummaryText(c).find("Camera (AA) Samples : 1\nDiffuse Samples : 0 (max : 0)"), std::string::npos);

  // The angle is the open part of the shutter times 360, so 0.5 gives 180. Position 3 is the
  // custom one, described by start and end: 0.4 - (-0.1) = 0.5, again 180.
  c.SetFloat(RS_SHUTTER_LENGTH, 0.5);
  EXPECT_DOUBLE_EQ(GetShutterAngle(c), 180.0);
  c.SetInt32(RS_SHUTTER_POSITION, 3);
  c.SetFloat(RS_SHUTTER_START, -0.1);
  c.SetFloat(RS_SHUTTER_END, 0.4);
  EXPECT_DOUBLE_EQ(GetShutterAngle(c), 180.0);
}

// Conversions are cumulative: a level runs every step whose bound it does not exceed.
TEST_F(RenderSettingsTest, ReadConvertsByStoredLevel) {
  // One stored scene: level is the version handed to Read, stored lays the old values over fresh
  // defaults, and check looks at the settings after the conversion. what names the case in a
  // failure.
  struct Case {
    const char* what;
    Int32 level;
    std::function<void(BaseContainer&)> stored;
    std::function<void(const BaseContainer&)> check;
  };
  const Case cases[] = {
      {"glossy and refraction become specular and transmission", 1000099,
       [](BaseContainer& c) {
         // Four different numbers, so that a depth landing in a samples setting, or glossy swapped
         // with refraction, cannot pass unnoticed.
         c.SetInt32(Opt("GI_glossy_depth"), 4);
         c.SetInt32(Opt("GI_refraction_depth"), 5);
         c.SetInt32(Opt("GI_glossy_samples"), 6);
         c.SetInt32(Opt("GI_refraction_samples"), 7);
         // At this level 7 becomes 4. The case at level 1000153 stores the same 7 and expects it
         // untouched, so the two together show that the step depends on the level.
         c.SetInt32(Opt("bucket_scanning"), 7);
       },
       [](const BaseContainer& c) {
         EXPECT_EQ(c.GetInt32(Opt("GI_specular_depth")), 4);
         EXPECT_EQ(c.GetInt32(Opt("GI_transmission_depth")), 5);
         EXPECT_EQ(c.GetInt32(Opt("GI_specular_samples")), 6);
         EXPECT_EQ(c.GetInt32(Opt("GI_transmission_samples")), 7);
         EXPECT_EQ(c.GetInt32(Opt("bucket_scanning")), 4);
         EXPECT_TRUE(c.GetBool(RS_DEFAULT_DENOISER_DONE));
       }},
      {"bucket scanning 2 becomes 1", 1000099, [](BaseContainer& c) { c.SetInt32(Opt("bucket_scanning"), 2); },
       [](const BaseContainer& c) { EXPECT_EQ(c.GetInt32(Opt("bucket_scanning")), 1); }},
      {"the GPU renames never overwrite", 1000124,
       [](BaseContainer& c) {
         // Two renames with opposite starting points. The new names setting already has a value,
         // so the old string must not replace it; the new memory setting is removed first, so the
         // old 2048 may move in.
         c.SetString(Opt("gpu_default_names"), String("kept"));
         c.RemoveData(Opt("gpu_default_min_memory_MB"));
         c.SetString(1689327486, String("old"));
         c.SetInt32(384094504, 2048);
       },
       [](const BaseContainer& c) {
         EXPECT_EQ(Text(c, Opt("gpu_default_names")), "kept");
         EXPECT_EQ(c.GetInt32(Opt("gpu_default_min_memory_MB")), 2048);
       }},
      {"levels 1000125 to 1000129 only switch device selection off (and so on)", 1000127,
       [](BaseContainer& c) {
         // Device selection is stored as on, because only then can the check see that the
         // conversion switched it off.
         c.SetBool(RS_SELECT_DEVICES, true);
         c.SetString(Opt("gpu_default_names"), String("kept"));
         c.SetString(1689327486, String("old"));
       },
       [](const BaseContainer& c) {
         EXPECT_FALSE(c.GetBool(RS_SELECT_DEVICES));
         EXPECT_EQ(Text(c, Opt("gpu_default_names")), "kept");
       }},
      {"texture mode from the older switches", 1000141,
       [](BaseContainer& c) {
         // With both older switches on, the result is 2. The default mode is 3, so this value
         // cannot be a leftover of SetDefaultSettings.
         c.SetBool(RS_LEGACY_TX_MANUAL, true);
         c.SetBool(RS_LEGACY_TX_AUTO, true);
       },
       [](const BaseContainer& c) { EXPECT_EQ(c.GetInt32(RS_TEXTURE_MODE), 2); }},
      {"a '#' in the mask background turns the sequence on", 1000145,
       [](BaseContainer& c) { c.SetFilename(RS_MASK_BACKGROUND_FILE, Filename(String("/bg/plate_####.png"))); },
       [](const BaseContainer& c) { EXPECT_TRUE(c.GetBool(RS_MASK_SEQUENCE)); }},
      {"a disabled view ends as the colour manager's display view, not applied", 1000150,
       [](BaseContainer& c) { c.SetString(kDisplayViewId, String("<disabled>")); },
       [](const BaseContainer& c) {
         // Neither the stored marker nor the text "C4D display" may be left at the end. The check
         // names no particular view, because that comes from the colour manager.
         EXPECT_NE(Text(c, kDisplayViewId), "<disabled>");
         EXPECT_NE(Text(c, kDisplayViewId), "C4D display");
         EXPECT_FALSE(c.GetBool(kApplyDisplayViewId));
       }},
      {"1000153 to 1000162 only mark the default denoiser as considered", 1000153,
       [](BaseContainer& c) { c.SetInt32(Opt("bucket_scanning"), 7); },
       [](const BaseContainer& c) {
         EXPECT_TRUE(c.GetBool(RS_DEFAULT_DENOISER_DONE));
         EXPECT_EQ(c.GetInt32(Opt("bucket_scanning")), 7);
         EXPECT_EQ(Text(c, kDisplayViewId), "ACES 1.0 SDR-video (sRGB)");
       }},
      {"newer levels convert nothing", 1000163,
       [](BaseContainer& c) { c.SetString(kDisplayViewId, String("<disabled>")); },
       [](const BaseContainer& c) {
         // 1000163 is the first level past the last converting range, which ends at 1000162. Even
         // the denoiser mark stays absent, so "<disabled>" survives as stored.
         EXPECT_EQ(c.GetType(RS_DEFAULT_DENOISER_DONE), DA_NIL);
         EXPECT_EQ(Text(c, kDisplayViewId), "<disabled>");
       }},
  };
  // All cases share one settings container, so each starts by writing the defaults again. The
  // denoiser mark is not among the defaults and has to be removed separately; otherwise the mark
  // left by an earlier case would make the last one fail.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    OstrelRenderer::SetDefaultSettings(videoPost);
    settings->RemoveData(RS_DEFAULT_DENOISER_DONE);
    test.stored(*settings);
    // No file is passed: the conversion works from the level and the values already in the
    // container, which is why the stored values have to be in place before this call.
    EXPECT_TRUE(Renderer().Read(videoPost, nullptr, test.level));
    test.check(*settings);
  }
}

TEST_F(RenderSettingsTest, EditsUpdateDerivedSettings) {
  // Only the columns are edited; the rows follow them, and the text becomes 5 * 5 = 25 frames.
  Set(RS_TILE_COLUMNS, GeData(Int32(5)));
  EXPECT_EQ(settings->GetInt32(RS_TILE_ROWS), 5);
  EXPECT_EQ(Text(*settings, RS_TILE_FRAMES), "Frames: 25");

  Set(RS_MASK_BACKGROUND_FILE, GeData(Filename(String("/plates/bg_###.exr"))));
  EXPECT_TRUE(settings->GetBool(RS_MASK_SEQUENCE));

  // Written without an edit message, so the summary is still the old one until message 31 makes
  // the video post work it out again. The line break at the end of the expected prefix matters:
  // without it "1" would also match 16.
  settings->SetInt32(Opt("AA_samples"), 1);
  videoPost->Message(31, nullptr);
  EXPECT_EQ(Text(*settings, RS_SAMPLES_SUMMARY).rfind("Camera (AA) Samples : 1\n", 0), 0u);

  // Moves the columns away from their default so that the reset has something to undo. A button
  // press arrives as a command message, unlike the value edit that Set sends, and only the command
  // resets.
  settings->SetInt32(RS_TILE_COLUMNS, 1);
  Set(RS_RESET, GeData());  // not a button here: only a value edit, nothing happens
  DescriptionCommand reset;
  reset._descId = DescID(RS_RESET);
  videoPost->Message(MSG_DESCRIPTION_COMMAND, &reset);
  EXPECT_EQ(settings->GetInt32(RS_TILE_COLUMNS), 8);
}

TEST_F(RenderSettingsTest, DenoiseInputKeepsItsSequence) {
  // The run of '#' splits the name: what stands before it becomes the prefix, and the output gets
  // "denoised_" put in front of the run.
  Set(RS_DENOISE_INPUT, GeData(Filename(String("/renders/image_####.exr"))));
  EXPECT_EQ(Path(*settings, RS_DENOISE_PREFIX), "/renders/image_");
  EXPECT_EQ(Path(*settings, RS_DENOISE_OUTPUT), "/renders/image_denoised_####.exr");

  // Another frame of the same sequence changes nothing.
  Set(RS_DENOISE_INPUT, GeData(Filename(String("/renders/image_0007.exr"))));
  // image_0007 fits the pattern image_####, so the input stays as chosen and prefix and output are
  // not worked out again. The next edit names another sequence, and there the digits are replaced:
  // shot_0001 becomes shot_####.
  EXPECT_EQ(Path(*settings, RS_DENOISE_INPUT), "/renders/image_0007.exr");
  EXPECT_EQ(Path(*settings, RS_DENOISE_PREFIX), "/renders/image_");

  Set(RS_DENOISE_INPUT, GeData(Filename(String("/renders/shot_0001.exr"))));
  EXPECT_EQ(Path(*settings, RS_DENOISE_INPUT), "/renders/shot_####.exr");
  EXPECT_EQ(Path(*settings, RS_DENOISE_PREFIX), "/renders/shot_");
  EXPECT_NE(Path(*settings, RS_DENOISE_OUTPUT).find("denoised"), std::string::npos);

  // Clearing the input clears the derived output too, so no path of the previous sequence stays
  // behind.
  Set(RS_DENOISE_INPUT, GeData(Filename()));
  EXPECT_EQ(Path(*settings, RS_DENOISE_OUTPUT), "");
}

TEST_F(RenderSettingsTest, DetectingLightAovsListsTheLightLayersOfTheInput) {
  TempFolderTree folders;
  const std::string path = folders.AddFolder("renders") + "/aovs.exr";
  MultipassBitmap* image = MultipassBitmap::Alloc(2, 2, COLORMODE_RGBf);
  ASSERT_NE(image, nullptr);
  MultipassBitmap* last = nullptr;
  // Of these seven layers only diffuse and key_light are listed. N, Z, the variance layer, the
  // denoise_ layer and the vexel layer are left out. The result keeps the layer order, with one
  // space between names.
  for (const char* name : {"diffuse", "N", "specular_variance", "denoise_albedo", "key_light", "Z", "diffuse_vexel"}) {
    // Each layer is added after the previous one, which fixes the order that the expected text
    // relies on.
    last = image->AddLayer(last, COLORMODE_RGBf);
    last->SetName(String(name));
    last->SetPixelFloat(1, 1, 0.5f, 0.25f, 0.125f);
  }
  // The multilayer flag makes the file keep the layers with their names; detection has nothing
  // else to go by. The image can be freed afterwards because the button reads the file again.
  ASSERT_EQ(image->Save(Filename(path.c_str()), FILTER_EXR, nullptr, SAVEBIT_MULTILAYER | SAVEBIT_32BITCHANNELS),
            IMAGERESULT_OK);
  MultipassBitmap::Free(image);
  auto detect = [&] {
    DescriptionCommand press;
    press._descId = DescID(RS_DENOISE_DETECT_AOVS);
    videoPost->Message(MSG_DESCRIPTION_COMMAND, &press);
    return Text(*settings, RS_DENOISE_LIGHT_AOVS);
  };
  // Stored directly rather than through Set, so that the list can only come from the button and
  // not from a reaction to the edit.
  settings->SetFilename(RS_DENOISE_INPUT, Filename(path.c_str()));
  EXPECT_EQ(detect(), "diffuse key_light");
  // An input that cannot be loaded leaves the list as it is.
  settings->SetFilename(RS_DENOISE_INPUT, Filename((path + ".missing.exr").c_str()));
  EXPECT_EQ(detect(), "diffuse key_light");
}

TEST_F(RenderSettingsTest, TeamRenderPathsFollowTheRenderNotification) {
  BaseContainer renderData;
  renderData.SetFilename(RDATA_PATH, Filename(String("/out/frame")));
  renderData.SetFilename(RDATA_MULTIPASS_FILENAME, Filename(String("/out/passes")));
  Render render(renderData, nullptr);
  RenderNotificationData notification;
  notification.doc = doc;
  notification.start = true;
  notification.render = &render;
  videoPost->Message(MSG_MULTI_RENDERNOTIFICATION, &notification);
  EXPECT_EQ(settings->GetType(RS_TEAM_RENDER_IMAGE), DA_NIL);  // not a network render

  // The same notification is sent again with just the network flag added, so the flag alone
  // decides whether the paths are recorded.
  notification.flags = RENDERNOTIFICATION_FLAG_NETWORK;
  videoPost->Message(MSG_MULTI_RENDERNOTIFICATION, &notification);
  EXPECT_EQ(Path(*settings, RS_TEAM_RENDER_IMAGE), "/out/frame");
  EXPECT_EQ(Path(*settings, RS_TEAM_RENDER_MULTIPASS), "/out/passes");

  // The end of a render comes without a Render object here, so the clean-up must not read one. The
  // two entries are removed, not emptied, which restores the state of a new video post.
  notification.start = false;
  notification.render = nullptr;
  videoPost->Message(MSG_MULTI_RENDERNOTIFICATION, &notification);
  EXPECT_EQ(settings->GetType(RS_TEAM_RENDER_IMAGE), DA_NIL);
  EXPECT_EQ(settings->GetType(RS_TEAM_RENDER_MULTIPASS), DA_NIL);
}

TEST_F(RenderSettingsTest, DefaultDenoiserIsAddedOncePerRenderSettings) {
  // The imager video post of the test doubles holds its imager element, as the imager
  // plug-in's does.
  renderer_elements::RegisterRendererElements();
  RenderData* rd = doc->GetActiveRenderData();
  {
    ScopedEnvironment denoiser("OSTREL_DEFAULT_DENOISER", "1");
    // The result says whether these render settings were marked just now, not whether a denoiser
    // was added: the second call answers false because of the mark, while the switched-off case
    // below answers true and adds nothing.
    EXPECT_TRUE(OstrelRenderer::ApplyDefaultDenoiser(rd));
    EXPECT_FALSE(OstrelRenderer::ApplyDefaultDenoiser(rd));
  }
  ASSERT_EQ(CountImagers(), 1);
  // Goes to the end of the list because the imager has to stand behind the video posts that were
  // already there.
  BaseVideoPost* last = rd->GetFirstVideoPost();
  while (last->GetNext()) last = last->GetNext();
  EXPECT_EQ(last->GetType(), kOstrelImagerVideoPostId);
  EXPECT_EQ(GetImagerSettings(last)->GetInt32(101), ParamIdHash("imager_denoiser_oidn"));
  EXPECT_TRUE(settings->GetBool(RS_DEFAULT_DENOISER_DONE));

  // Switched off by the environment: nothing is added, but the settings are marked.
  settings->RemoveData(RS_DEFAULT_DENOISER_DONE);
  {
    ScopedEnvironment denoiser("OSTREL_DEFAULT_DENOISER", "off");
    EXPECT_TRUE(OstrelRenderer::ApplyDefaultDenoiser(rd));
  }
  EXPECT_EQ(CountImagers(), 1);
  EXPECT_TRUE(settings->GetBool(RS_DEFAULT_DENOISER_DONE));
  // Null render settings are accepted and answered with false.
  EXPECT_FALSE(OstrelRenderer::ApplyDefaultDenoiser(nullptr));
}

TEST_F(RenderSettingsTest, ADefaultDenoiserThatCannotBeMadeIsOfferedOnlyOnce) {
  // A host without the imager plug-in: the imager video post cannot be made. The settings are
  // marked all the same, so a later start with the plug-in adds nothing to them.
  HostTestResetRegistry();
  // The reset also dropped the data types that SetUp registered. They come back here while the
  // imager plug-in stays away, which the next line confirms.
  RegisterCustomDataTypesAndGuis();
  ASSERT_EQ(FindPlugin(kOstrelImagerVideoPostId, PLUGINTYPE_VIDEOPOST), nullptr);
  RenderData* rd = doc->GetActiveRenderData();
  // Stays set until the test ends. The second call is therefore refused because of the mark and
  // not because the environment switched the denoiser off.
  ScopedEnvironment denoiser("OSTREL_DEFAULT_DENOISER", "1");
  EXPECT_TRUE(OstrelRenderer::ApplyDefaultDenoiser(rd));
  EXPECT_TRUE(settings->GetBool(RS_DEFAULT_DENOISER_DONE));
  EXPECT_EQ(CountImagers(), 0);

  renderer_elements::RegisterRendererElements();
  EXPECT_FALSE(OstrelRenderer::ApplyDefaultDenoiser(rd));
  EXPECT_EQ(CountImagers(), 0);
}

TEST_F(RenderSettingsTest, ButtonsRunTheirCommandsAndSayWhenOneIsMissing) {
  // Console and command records are emptied before each press, so the checks after it see the
  // effects of that press alone.
  const auto press = [this](Int32 button) {
    hosttest::ClearConsole();
    HostTestClearCommandCalls();
    DescriptionCommand pressed;
    pressed._descId = DescID(button);
    videoPost->Message(MSG_DESCRIPTION_COMMAND, &pressed);
  };
  // A host without the texture manager's command: the button says so and calls nothing.
  ASSERT_EQ(FindPlugin(kTxManagerId, PLUGINTYPE_COMMAND), nullptr);
  press(RS_TEXTURE_MANAGER);
  EXPECT_EQ(hosttest::ConsoleLines(),
            std::vector<std::string>{
                "[tamrik] WARNING | The texture manager is not available in this build (command 1034460 is not registered)"});
  EXPECT_TRUE(HostTestCommandCalls().empty());

  // Registered as the plug-in's start registers them, each button runs its command.
  ASSERT_TRUE(RegisterTxManagerCommand());
  RegistrationIcons icons;
  // The driver command may be registered already, so it is added only when the lookup finds none.
  if (!FindPlugin(kDriverCommandId, PLUGINTYPE_COMMAND)) RegisterDriverCommand(icons);
  const struct {
    // subId tells apart the uses of one command: the driver command gets 100 for the denoiser's
    // driver, the texture manager 0.
    Int32 button, command, subId;
  } cases[] = {
      {RS_TEXTURE_MANAGER, kTxManagerId, 0},
      {RS_DENOISE_DRIVER, kDriverCommandId, 100},  // the denoiser's driver
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    press(c.button);
    EXPECT_EQ(hosttest::ConsoleLines(), std::vector<std::string>{});
    const auto calls = HostTestCommandCalls();
    // Stops the test before front() is called on an empty list, which is undefined.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), (std::pair<Int32, Int32>{c.command, c.subId}));
  }
}

TEST_F(RenderSettingsTest, TheTextureHelpButtonOpensTheRendererGuidesTexturePage) {
  DescriptionCommand press;
  press._descId = DescID(RS_TEXTURE_HELP);
  // The list of opened addresses is not cleared here, so the test measures its growth by one and
  // then looks at the last entry.
  const size_t before = hosttest::OpenedAddresses().size();
  videoPost->Message(MSG_DESCRIPTION_COMMAND, &press);
  ASSERT_EQ(hosttest::OpenedAddresses().size(), before + 1);
  EXPECT_EQ(hosttest::OpenedAddresses().back(), StringToStdString(TexturesHelpUrl()));
}

TEST_F(RenderSettingsTest, OperatorMenu) {
  DescriptionCommand press;
  press._descId = DescID(RS_OPERATOR_MENU);
  hosttest::ResetUserInterface();
  // The answer has to be scripted before the message is sent, because the popup opens and is
  // answered inside that call.
  hosttest::ScriptPopupAnswer(0);  // closed without a choice
  videoPost->Message(MSG_DESCRIPTION_COMMAND, &press);
  ASSERT_EQ(hosttest::Popups().size(), 1u);
  // A copy, since the later ResetUserInterface would take the recorded popup away.
  const BaseContainer menu = hosttest::Popups()[0].menu;
  // The host reads "&d&" at the end of a menu text as "disabled". Nothing is linked yet, so the
  // three items that need an operator carry it.
  EXPECT_EQ(Text(menu, 101), "Edit&d&");
  EXPECT_EQ(Text(menu, 102), "Unlink&d&");
  EXPECT_EQ(Text(menu, 103), "Delete&d&");
  ASSERT_NE(menu.GetContainerInstance(100), nullptr);
  EXPECT_EQ(Text(*menu.GetContainerInstance(100), 1), "New");

  // With a linked operator object the items are enabled; Unlink clears the link.
  BaseObject* linked = BaseObject::Alloc(Onull);
  ASSERT_NE(linked, nullptr);
  doc->InsertObject(linked, nullptr, nullptr);
  settings->SetLink(Opt("operator"), linked);
  hosttest::ResetUserInterface();
  // 102 is the id of "Unlink" in the menu checked above. The menu is recorded before the choice
  // takes effect, so its text has already lost the "&d&" while the link is cleared afterwards.
  hosttest::ScriptPopupAnswer(102);
  videoPost->Message(MSG_DESCRIPTION_COMMAND, &press);
  ASSERT_EQ(hosttest::Popups().size(), 1u);
  const BaseContainer second = hosttest::Popups()[0].menu;
  EXPECT_EQ(Text(second, 102), "Unlink");
  EXPECT_EQ(settings->GetLink(Opt("operator"), doc), nullptr);
  EXPECT_EQ(doc->GetFirstObject(), linked);  // unlinked, not deleted
  hosttest::ResetUserInterface();
}

// The two shader buttons offer the renderer shaders of their kind; the chosen one becomes a
// shader-network material of its name that the settings then use: an AOV shader joins the
// AOV shader list, an atmosphere is linked as the atmosphere. A closed popup makes nothing.
TEST_F(RenderSettingsTest, ShaderButtonsMakeAMaterialOfTheChosenShader) {
  shader_doubles::RegisterShaderNetworkDoubles();
  TempFolderTree folders;
  // Describes two shaders by the metadata that the buttons filter on: one is flagged as an AOV
  // shader, the other is classified as a volume atmosphere. Each must therefore appear in one menu
  // and be missing from the other.
  folders.AddFile("plugins/buttons.mtd", R"(
node aov_write_rgb
aov_shader BOOL true
node standard_volume
c4d_classification STRING "volume atmosphere"
)");
  auto* module = new Module(maxon::String("shader-buttons"));
  module->SetPluginSearchPath(folders.Path("plugins").c_str());
  ModuleManager::GetInstance().Add(module);
  // Comes after the module is added, so that the next use of the session starts with its search
  // path. The end of the test resets the session again before it clears the modules, so later
  // tests do not see these shaders.
  RendererSessionState::Get(false).Reset();

  struct Case {
    Int32 button;
    const char* shader;
    const char* menuEntry;  // offered with the button's kind only
    const char* notOffered;
  };
  const Case cases[] = {
      {RS_ADD_AOV_SHADER, "aov_write_rgb", "aov_write_rgb", "standard_volume"},
      {RS_ADD_ATMOSPHERE, "standard_volume", "standard_volume", "aov_write_rgb"},
  };
  const auto press = [&](Int32 button, Int32 answer) {
    hosttest::ResetUserInterface();
    hosttest::ScriptPopupAnswer(answer);
    DescriptionCommand command;
    command._descId = DescID(button);
    videoPost->Message(MSG_DESCRIPTION_COMMAND, &command);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shader);
    // Closes the menu first: this checks the entries and also that the material list is still
    // empty, so the first material after the second press must be the one just made.
    press(c.button, 0);
    ASSERT_EQ(hosttest::Popups().size(), 1u);
    const BaseContainer menu = hosttest::Popups()[0].menu;
    EXPECT_EQ(Text(menu, ParamIdHash(c.menuEntry)), c.menuEntry);
    EXPECT_EQ(menu.GetType(ParamIdHash(c.notOffered)), DA_NIL);
    EXPECT_EQ(doc->GetFirstMaterial(), nullptr);  // closed: nothing made

    press(c.button, ParamIdHash(c.shader));
    BaseMaterial* made = doc->GetFirstMaterial();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetType(), kOstrelShaderNetworkMaterialId);
    EXPECT_EQ(made->GetName(), String(c.shader));
    // Name and type alone would also fit an empty network, so the root node of the material's
    // shader graph is asked for its shader as well.
    EXPECT_EQ(OstrelShaderNetwork::GetGvShaderTypeId(OstrelShaderNetwork::GetGvShaderRootNode(OstrelShaderNetwork::GetNodeMaster(made))),
              ParamIdHash(c.shader));
    if (c.button == RS_ADD_AOV_SHADER) {
      const auto* list = static_cast<const InExcludeData*>(settings->GetCustomDataType(Opt("aov_shaders"), CUSTOMDATATYPE_INEXCLUDE_LIST));
      ASSERT_NE(list, nullptr);
      ASSERT_EQ(list->GetObjectCount(), 1);
      EXPECT_EQ(list->ObjectFromIndex(doc, 0), made);
      EXPECT_EQ(list->GetFlags(0), 0);
    } else {
      EXPECT_EQ(settings->GetLink(Opt("atmosphere"), doc), made);
    }
    // Leaves the document without materials for the next case, which again expects an empty list
    // after closing its popup.
    BaseMaterial::Free(made);
  }
  // A missing AOV shader list is made afresh.
  settings->RemoveData(Opt("aov_shaders"));
  // The list entry was removed just before, so the button has to create the list as well as the
  // material; a count of 1 shows that it did both.
  press(RS_ADD_AOV_SHADER, ParamIdHash("aov_write_rgb"));
  const auto* list = static_cast<const InExcludeData*>(settings->GetCustomDataType(Opt("aov_shaders"), CUSTOMDATATYPE_INEXCLUDE_LIST));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetObjectCount(), 1);
  hosttest::ResetUserInterface();
  RendererSessionState::Get(false).Reset();
  ModuleManager::GetInstance().Clear();
}

TEST_F(RenderSettingsTest, DebugShadingCustomReturnsToTheMaterialOverride) {
  // Starts with a preset chosen, 77 standing for any non-zero id, so that both zeros below are a
  // real change.
  settings->SetInt32(RS_DEBUG_MODE, 1);
  settings->SetInt32(RS_DEBUG_PRESET, 77);
  hosttest::ResetUserInterface();
  hosttest::ScriptPopupAnswer(100);
  DescriptionCommand press;
  press._descId = DescID(RS_DEBUG_MENU);
  videoPost->Message(MSG_DESCRIPTION_COMMAND, &press);
  EXPECT_EQ(settings->GetInt32(RS_DEBUG_MODE), 0);
  EXPECT_EQ(settings->GetInt32(RS_DEBUG_PRESET), 0);
  hosttest::ResetUserInterface();
}

// The debug menu lists the debug presets (built-in ones, then a "User" submenu); a choice
// stores its menu id and label, an id that names no preset none, and the browse entry opens
// the host's asset browser.
TEST_F(RenderSettingsTest, DebugShadingMenuChoosesAPresetOrBrowses) {
  testsupport::ScopedHostRoot root;
  ASSERT_TRUE(testsupport::InstallBuiltinDebugPresets(root, {{"Normals", Vector(0.5, 0.5, 1)}}));
  BaseMaterial* red = testsupport::ColourMaterial("Red", Vector(1, 0, 0));
  ASSERT_TRUE(GetPresetManager()->SavePreset(red, String("Shaders/debug/Red")));
  BaseMaterial::Free(red);
  // The menu id is the hash of the preset's group and name. The "user/" and "builtin/" prefixes
  // keep presets of the same name in both groups apart.
  const Int32 userRed = ParamIdHash("user/Red");
  auto choose = [&](Int32 answer) {
    hosttest::ResetUserInterface();
    hosttest::ScriptPopupAnswer(answer);
    DescriptionCommand press;
    press._descId = DescID(RS_DEBUG_MENU);
    videoPost->Message(MSG_DESCRIPTION_COMMAND, &press);
  };
  choose(userRed);
  EXPECT_EQ(settings->GetInt32(RS_DEBUG_MODE), 1);
  EXPECT_EQ(settings->GetInt32(RS_DEBUG_PRESET), userRed);
  EXPECT_EQ(settings->GetString(RS_DEBUG_LABEL), String("     Debug > Red"));

  // An id outside the menu must store 0 instead of itself. This second popup also opened while Red
  // was still chosen, which is why its entry carries the check mark "&c&" below.
  choose(4242);
  EXPECT_EQ(settings->GetInt32(RS_DEBUG_PRESET), 0);
  const BaseContainer debug = hosttest::Popups().back().menu.GetContainer(101);
  EXPECT_EQ(debug.GetString(1), String("debug"));
  EXPECT_EQ(debug.GetString(ParamIdHash("builtin/Normals")), String("Normals"));
  EXPECT_EQ(debug.GetContainer(100).GetString(userRed), String("Red&c&")) << "the menu showed the choice before";

  // choose resets the user interface records but not the command calls, so these are cleared here
  // to leave only the browse command.
  HostTestClearCommandCalls();
  choose(99001);
  EXPECT_EQ(HostTestCommandCalls(), (std::vector<std::pair<Int32, Int32>>{{1054225, 0}}));
  hosttest::ResetUserInterface();
}

TEST_F(RenderSettingsTest, TileFrameRangeCoversEveryTile) {
  // 2 columns times 3 rows make 6 tiles, one per frame. Starting at frame 10 the last one is 10 +
  // 6 - 1 = 15. The current time starts at 40, outside that range, and has to move back to 10.
  doc->SetFps(30);
  doc->SetMinTime(BaseTime(10, 30));
  doc->SetTime(BaseTime(40, 30));
  settings->SetInt32(RS_TILE_COLUMNS, 2);
  settings->SetInt32(RS_TILE_ROWS, 3);
  DescriptionCommand press;
  press._descId = DescID(RS_TILE_FRAME_RANGE);
  videoPost->Message(MSG_DESCRIPTION_COMMAND, &press);
  EXPECT_EQ(doc->GetMaxTime().GetFrame(30), 15);
  EXPECT_EQ(doc->GetTime().GetFrame(30), 10);
  // 2 is the host's "all frames" choice, so the render covers the whole range just set.
  EXPECT_EQ(doc->GetActiveRenderData()->GetDataInstance()->GetInt32(RDATA_FRAMESEQUENCE), 2);
}

TEST_F(RenderSettingsTest, ChoosingTheOcioKindWritesItsSpaces) {
  settings->SetInt32(kColorManagerKindId, EntryIds::kColorManagerOcio);
  settings->SetFilename(kOcioConfigId, Filename(String((kSupportConfigs + "families.ocio").c_str())));
  // Placeholder texts, so that a space the edit fails to write is still "stale" and does not
  // match.
  for (Int32 id : {kOcioNarrowSpaceId, kOcioRenderingSpaceId, kOcioLinearSpaceId}) settings->SetString(id, String("stale"));
  // The kind is already stored; sending it again as an edit is what triggers the writing. The
  // config path has to be in place before this, because the spaces come from that config.
  Set(kColorManagerKindId, GeData(EntryIds::kColorManagerOcio));
  ColorManagerTest::manager.Invalidate();
  OstrelColorManager& own = Renderer().GetColorManager();
  // Without this, a config that did not load would leave nothing meaningful to compare.
  ASSERT_FALSE(own.GetColorSpaces().empty());
  EXPECT_FALSE(own.GetRenderingSpace().empty());
  EXPECT_EQ(Text(*settings, kOcioNarrowSpaceId), own.GetNarrowSpace());
  EXPECT_EQ(Text(*settings, kOcioLinearSpaceId), own.GetLinearSpace());
  EXPECT_EQ(Text(*settings, kOcioRenderingSpaceId), own.GetRenderingSpace());
  if (!own.GetDisplayView().empty()) { EXPECT_EQ(Text(*settings, kDisplayViewId), own.GetDisplayView()); }
}

TEST_F(RenderSettingsTest, FilesOfTheColourManager) {
  const std::string config = kSupportConfigs + "families.ocio";
  settings->SetFilename(kOcioConfigId, Filename(String(config.c_str())));
  // One request serves both messages and entries are only added to it. It has to be empty after
  // the first message for the count of 1 after the second to prove anything.
  FileListRequest request;
  request.document = doc;
  videoPost->Message(MSG_COLLECT_FILES, &request);
  EXPECT_TRUE(request.entries.empty());  // the default kind names no file

  settings->SetInt32(kColorManagerKindId, EntryIds::kColorManagerOcio);
  videoPost->Message(MSG_COLLECT_FILES, &request);
  ASSERT_EQ(request.entries.size(), 1u);
  EXPECT_EQ(StringToStdString(request.entries[0].file.GetString()), config);
  EXPECT_EQ(request.entries[0].id, kOcioConfigId);
}

TEST(ImageDistribution, ListsEveryTileAndThePythonSlices) {
  // Corners are inclusive, so 1920 / 2 = 960 gives columns 0 to 959 and 960 to 1919, and 1080 / 2
  // = 540 splits the rows in the same way. Tiles run left to right, then down, and the frame
  // numbers count up from the given start, 10.
  EXPECT_EQ(OstrelRenderer::ImageDistributionText(1920, 1080, 2, 2, 10),
            "Number of frames: 4\n\n---------- text ----------\n\n"
            "Frame 10: (0,0) - (959,539)\nFrame 11: (960,0) - (1919,539)\n"
            "Frame 12: (0,540) - (959,1079)\nFrame 13: (960,540) - (1919,1079)\n"
            "\n---------- python ----------\n\n# list of slice coordinates: (x0, y0, x1, y1)\nslices = [\n"
            "    (0, 0, 959, 539),\n    (960, 0, 1919, 539),\n    (0, 540, 959, 1079),\n    (960, 540, 1919, 1079),\n]");
  // A width of 0 gives no tile lines. The search has a capital F and a space, so the heading
  // "Number of frames" does not count as a hit.
  EXPECT_EQ(OstrelRenderer::ImageDistributionText(0, 1080, 2, 2, 0).find("Frame "), std::string::npos);
}

TEST_F(RenderSettingsTest, TheImageDistributionButtonShowsTheTilesInAWindow) {
  BaseContainer* data = doc->GetActiveRenderData()->GetDataInstance();
  data->SetFloat(RDATA_XRES, 1920);
  data->SetFloat(RDATA_YRES, 1080);
  settings->SetInt32(RS_TILE_COLUMNS, 2);
  settings->SetInt32(RS_TILE_ROWS, 2);
  std::string title, shown;
  hosttest::DialogOpenRecord opened;
  bool okShown = true;
  // The callback runs while the modal window is open, and the gadgets are read there because the
  // window is closed again when the message returns. The results leave through the captured
  // variables.
  hosttest::ScriptModalSession([&](GeDialog& open) {
    title = hosttest::DialogTitle(open);
    opened = hosttest::DialogLastOpen(open);
    for (const hosttest::GadgetRecord& gadget : hosttest::DialogGadgets(open)) {
      if (gadget.kind == "multiline") shown = gadget.value.GetString().GetUtf8();
      if (gadget.kind == "button") okShown = gadget.visible;
    }
  });
  DescriptionCommand press;
  press._descId = DescID(RS_IMAGE_DISTRIBUTION);
  videoPost->Message(MSG_DESCRIPTION_COMMAND, &press);
  EXPECT_EQ(title, "Image distribution");
  EXPECT_EQ(shown, OstrelRenderer::ImageDistributionText(1920, 1080, 2, 2, 0));
  // okShown starts as true, so a window without any button record would fail here too.
  EXPECT_FALSE(okShown);
  EXPECT_EQ(opened.type, DLG_TYPE::MODAL_RESIZEABLE);
  EXPECT_EQ(opened.pluginId, 1036154);
  EXPECT_EQ(opened.width, 550);
  EXPECT_EQ(opened.height, 480);
}

TEST(RenderEngineCheck, RefusesTheHostSettingsItReplaces) {
  OstrelRenderer renderer;
  // The answer depends on the id alone, so a null node and a renderer outside any document are
  // enough. Both lists together cover 0 to 9 without a gap, plus one id far outside.
  for (Int32 id : {3, 4, 5, 7, 8}) EXPECT_FALSE(renderer.RenderEngineCheck(nullptr, id)) << id;
  for (Int32 id : {0, 1, 2, 6, 9, 100}) EXPECT_TRUE(renderer.RenderEngineCheck(nullptr, id)) << id;
  // Compares the whole mask, 0x10000 + 0x8000 + 0x4000, so one flag more fails just like one flag
  // less.
  EXPECT_EQ(renderer.GetRenderInfo(nullptr), 0x1C000);
}

}  // namespace

}  // namespace ostrel_renderer_settings_test
