// The render settings' description (items shown, hidden and labelled from the values) and
// which items are enabled; the release notice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ColorManagerFixture.h"
#include "host_testing_app.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/videopost/OstrelRenderer.h"
#include "plugin/dialog/LatestReleaseInfo.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/PluginMessages.h"

namespace ostrel_renderer_description_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

class RenderSettingsDescriptionTest : public ColorManagerTest {
protected:
  void SetUp() override {
    ColorManagerTest::SetUp();
    // The plug-in's resources and the shared options layout, as the plug-in's start has them.
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    ASSERT_TRUE(g_resource.Init());
    RegisterDescription(ParamIdHash("oxnode_options"), String("oxnode_options"), nullptr);
    // The description starts release checks: they go to a loopback port where nothing listens.
    LatestReleaseInfo::SetServiceForTesting("https://127.0.0.1:9/cinema4d", 2);
  }
  void TearDown() override {
    LatestReleaseInfo::GetInstance().Reset();
    ColorManagerTest::TearDown();
  }
  // A freshly built description of the video post. A release check it starts ends first, so
  // its result never lands in the middle of a later case.
  Description* Build() {
    description.reset(Description::Alloc());
    DESCFLAGS_DESC flags = DESCFLAGS_DESC_NONE;
    EXPECT_TRUE(videoPost->GetNodeData<OstrelRenderer>()->GetDDescription(videoPost, description.get(), flags));
    EXPECT_TRUE(flags & DESCFLAGS_DESC_LOADED);
    LatestReleaseInfo::GetInstance().WaitForCheck();
    return description.get();
  }
  bool Hidden(Int32 id) {
    const BaseContainer* item = description->GetParameterI(DescID(id));
    EXPECT_NE(item, nullptr) << id;
    return item && item->GetBool(DESC_HIDE);
  }
  bool Enabled(Int32 id) {
    return videoPost->GetNodeData<OstrelRenderer>()->GetDEnabling(videoPost, DescID(id), GeData(), DESCFLAGS_ENABLE_NONE,
                                                                  nullptr);
  }
  struct Deleter {
    void operator()(Description* d) const { Description::Free(d); }
  };
  std::unique_ptr<Description, Deleter> description;
};

TEST_F(RenderSettingsDescriptionTest, ColourManagerItemsFollowTheKind) {
  Build();
  // The OCIO variable is read once per process: the notice follows what was read.
  EXPECT_EQ(Hidden(RS_OCIO_NOTICE_GROUP), !HasOcioEnvironmentConfig());
  EXPECT_NE(description->GetParameterI(DescID(OptionsSettingId("AA_samples"))), nullptr);  // options parameters
  const BaseContainer* kind = description->GetParameterI(DescID(kColorManagerKindId));
  ASSERT_NE(kind, nullptr);
  ASSERT_NE(kind->GetContainerInstance(DESC_CYCLE), nullptr);
  EXPECT_NE(kind->GetContainerInstance(DESC_CYCLE)->GetType(EntryIds::kColorManagerOcio), DA_NIL);
  EXPECT_FALSE(Hidden(kDisplayViewId));
  EXPECT_FALSE(Hidden(kAlternateViewId));
  EXPECT_FALSE(Hidden(RS_VIEW_TRANSFORM));
  EXPECT_TRUE(Hidden(RS_HIDDEN_4004));
  EXPECT_TRUE(Hidden(RS_RELEASE_NOTICE_GROUP));

  settings->SetInt32(kColorManagerKindId, EntryIds::kColorManagerBuiltin);
  Build();
  EXPECT_TRUE(Hidden(kDisplayViewId));
  EXPECT_TRUE(Hidden(kAlternateViewId));
  EXPECT_TRUE(Hidden(RS_VIEW_TRANSFORM));

  settings->SetInt32(kColorManagerKindId, EntryIds::kColorManagerOcio);
  Build();
  EXPECT_NE(description->GetParameterI(DescID(kOcioConfigId)), nullptr);
  EXPECT_FALSE(Hidden(kDisplayViewId));
}

TEST_F(RenderSettingsDescriptionTest, DevicesTexturesAndMaskItems) {
  BaseContainer* preferences = GetOstrelPreferences();
  ASSERT_NE(preferences, nullptr);
  const GeData oldMode = preferences->GetData(1200);
  preferences->SetInt32(1200, 0);
  settings->SetInt32(RS_MASK_SOURCE, 3);
  settings->SetInt32(RS_MASK_BACKGROUND, 2);
  Build();
  preferences->SetData(1200, oldMode);

  // No GPU device on this machine: one static text under the devices group.
  const BaseContainer* noDevices = description->GetParameterI(DescID(RS_NO_DEVICES));
  ASSERT_NE(noDevices, nullptr);
  EXPECT_EQ(description->GetParameterI(DescID(RS_FIRST_DEVICE)), nullptr);
  const BaseContainer* choices = description->GetParameterI(DescID(RS_TEXTURE_MODE))->GetContainerInstance(DESC_CYCLE);
  EXPECT_EQ(StringToStdString(choices->GetString(3)), "use preferences (none)");
  EXPECT_TRUE(Hidden(RS_TEXTURE_MANAGER));  // mode 3 through preferences "none"
  EXPECT_FALSE(Hidden(RS_MASK_OBJECTS));
  EXPECT_TRUE(Hidden(RS_MASK_BACKGROUND_FILE));
  EXPECT_FALSE(Hidden(RS_MASK_BACKGROUND_COLOR_SPACE));

  settings->SetInt32(RS_TEXTURE_MODE, 1);
  settings->SetInt32(RS_MASK_BACKGROUND, 0);
  Build();
  EXPECT_FALSE(Hidden(RS_TEXTURE_MANAGER));
  EXPECT_TRUE(Hidden(RS_MASK_BACKGROUND_COLOR_SPACE));
}

TEST_F(RenderSettingsDescriptionTest, EnablingRules) {
  struct Case {
    Int32 item;
    Int32 setting;  // set to value before asking (0: nothing)
    GeData value;
    bool enabled;
  };
  const Int32 adaptive = OptionsSettingId("enable_adaptive_sampling");
  const Int32 device = OptionsSettingId("render_device");
  const Case cases[] = {
      {OptionsSettingId("AA_samples_max"), adaptive, GeData(false), false},
      {OptionsSettingId("AA_samples_max"), adaptive, GeData(true), true},
      {OptionsSettingId("GI_diffuse_samples"), device, GeData(Int32(1)), false},
      {OptionsSettingId("GI_diffuse_samples"), device, GeData(Int32(0)), true},
      {RS_SHUTTER_LENGTH, RS_MOTION_BLUR, GeData(false), false},
      {RS_SHUTTER_LENGTH, RS_MOTION_BLUR, GeData(true), true},
      {RS_SHUTTER_LENGTH, RS_SHUTTER_POSITION, GeData(Int32(3)), false},
      {RS_SHUTTER_START, 0, GeData(), true},  // custom position, motion blur on (above)
      {1206, RS_MOTION_BLUR, GeData(false), false},
      {RS_TILE_COLUMNS, RS_TILED, GeData(false), false},
      {RS_MASK_CHILDREN, RS_MASK, GeData(true), true},  // mask source 0
      {RS_MASK_CHILDREN, RS_MASK_SOURCE, GeData(Int32(1)), false},
      {RS_MASK_INSTANCES, RS_MASK_SOURCE, GeData(Int32(3)), true},
      {OptionsSettingId("threads"), RS_AUTOMATIC_THREADS, GeData(true), false},
      {OptionsSettingId("texture_autotile"), RS_TEXTURE_AUTOTILE, GeData(true), true},
      {OptionsSettingId("texture_autotile"), OptionsSettingId("texture_accept_untiled"), GeData(false), false},
      {RS_TEXTURE_AUTOTILE, 0, GeData(), false},
      {OptionsSettingId("subdiv_frustum_padding"), OptionsSettingId("subdiv_frustum_culling"), GeData(false), false},
      {RS_FIRST_DEVICE + 3, RS_SELECT_DEVICES, GeData(false), false},
      {1268871035, 619024326, GeData(Int32(2)), true},
      {RS_DENOISE_THREADS, RS_DENOISE_ALL_THREADS, GeData(true), false},
      {RS_DENOISE_FRAME_MODE, 0, GeData(), false},  // no input pattern
      {RS_USER_ATTRIBUTES, 0, GeData(), true},       // no rule
  };
  for (const Case& test : cases) {
    if (test.setting) settings->SetData(test.setting, test.value);
    EXPECT_EQ(Enabled(test.item), test.enabled) << "item " << test.item << " after setting " << test.setting;
  }
}

TEST_F(RenderSettingsDescriptionTest, DenoiseEnablingFollowsTheInputAfterAnEdit) {
  EXPECT_FALSE(Enabled(RS_DENOISE_TEMPORAL));
  settings->SetFilename(RS_DENOISE_INPUT, Filename(String("/renders/image_####.exr")));
  EXPECT_FALSE(Enabled(RS_DENOISE_TEMPORAL));  // kept until an edit marks the state stale
  DescID input(RS_DENOISE_OUTPUT);
  DescriptionPostSetValue posted;
  posted.descid = &input;
  videoPost->Message(MSG_DESCRIPTION_POSTSETPARAMETER, &posted);
  EXPECT_TRUE(Enabled(RS_DENOISE_TEMPORAL));
  settings->SetInt32(RS_DENOISE_FRAME_MODE, 1);
  EXPECT_TRUE(Enabled(RS_DENOISE_FIRST));
  EXPECT_FALSE(Enabled(RS_DENOISE_LAST));
}

TEST_F(RenderSettingsDescriptionTest, ReleaseNoticeOnlyForANewerPlainVersion) {
  BaseContainer* preferences = GetOstrelPreferences();
  ASSERT_NE(preferences, nullptr);
  preferences->SetString(1100, String());
  LatestReleaseInfo& release = LatestReleaseInfo::GetInstance();

  // No version known: the description starts a check, which fails here; no notice.
  Build();
  release.WaitForCheck();
  std::string version;
  EXPECT_FALSE(release.GetVersion(version));
  EXPECT_TRUE(Hidden(RS_RELEASE_NOTICE_GROUP));

  struct Case {
    const char* online;
    const char* dismissed;
    bool shown;
  };
  const Case cases[] = {
      {"4.8.0", "", true},          {"4.7.7.1", "", false},   {"4.7.7.0", "", false},
      {"4.8.0", "4.8.0", false},    {"4.8.1", "4.8.0", true}, {"4.8.0\"><x", "", false},
  };
  for (const Case& test : cases) {
    release.FinishCheck(test.online);
    preferences->SetString(1100, String(test.dismissed));
    settings->SetString(RS_RELEASE_NOTICE, String());
    Build();
    EXPECT_EQ(!Hidden(RS_RELEASE_NOTICE_GROUP), test.shown) << test.online << " / " << test.dismissed;
    if (test.shown) {
      EXPECT_EQ(StringToStdString(settings->GetString(RS_RELEASE_NOTICE)),
                std::string("New version is available online: ") + test.online);
    }
  }
  preferences->SetString(1100, String());

  // Dismissing stores the version and clears the notice.
  release.FinishCheck("4.9");
  DescriptionCommand dismiss;
  dismiss._descId = DescID(RS_STORE_RELEASE_VERSION);
  videoPost->Message(MSG_DESCRIPTION_COMMAND, &dismiss);
  EXPECT_EQ(StringToStdString(preferences->GetString(1100)), "4.9");
  EXPECT_EQ(StringToStdString(settings->GetString(RS_RELEASE_NOTICE)), "");
  preferences->SetString(1100, String());
}

TEST_F(RenderSettingsDescriptionTest, TheEndOfAReleaseCheckAddsNoValueToTheSettings) {
  // The check ends whenever the network answers: a document saved before and one saved after
  // must hold the same values.
  std::vector<Int32> before;
  for (Int i = 0; i < settings->GetCount(); ++i) before.push_back(settings->GetIndexId(i));
  BaseContainer request;
  request.SetInt32(OSTREL_REQUEST_CODE, kLatestReleaseCode);
  videoPost->Message(MSG_OSTREL_REQUEST, &request);
  std::vector<Int32> after;
  for (Int i = 0; i < settings->GetCount(); ++i) after.push_back(settings->GetIndexId(i));
  EXPECT_EQ(after, before);
}

TEST(ReleaseVersions, CompareAndValidate) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"4.7.7.1", "4.7.7.1", 0}, {"4.7.10", "4.7.9", 1}, {"4.7", "4.7.0.0", 0},   {"4.7.7.1", "4.8", -1},
      {"5", "4.99.99", 1},       {"", "0", 0},
      // A part that is no unsigned 32-bit number counts 0; the others still count.
      {"4.x", "0", 1},           {"4.x", "4.0", 0},      {"99999999999999999999", "1", -1}, {"1.99999999999999999999", "1", 0},
  };
  for (const Case& test : cases) {
    const int result = CompareVersions(test.a, test.b);
    EXPECT_EQ((result > 0) - (result < 0), test.sign) << test.a << " vs " << test.b;
  }
  EXPECT_TRUE(IsPlainVersionText("4.7.7.1"));
  EXPECT_FALSE(IsPlainVersionText(""));
  EXPECT_FALSE(IsPlainVersionText("4.8/../../x"));
  EXPECT_FALSE(IsPlainVersionText(std::string(64, '1')));
  EXPECT_TRUE(IsPlainVersionText(std::string(63, '1')));
}

}  // namespace

}  // namespace ostrel_renderer_description_test
