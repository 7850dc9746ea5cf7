// The preferences page as the host's preferences window shows it: defaults, enabling, the
// values it reads and writes, its buttons and the colour-manager refresh.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/ColorManagerFixture.h"
#include "plugin/dialog/OstrelPreferencesPage.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/core/RendererFolders.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolderTree.h"

namespace ostrel_preferences_page_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// The order is part of the contract: InitVisitsItsEntriesInOrder compares this whole list with the
// sequence of ids that Init visits. Entry 1604 is left out on purpose, since Init gives it a text
// worked out from the environment and not a table default.
constexpr Int32 kInitializedIds[] = {1200, 1103, 1302, 1300, 1129994507, 2052376201, 2121317991, 568507578,
                                     1310, 1311, 1312, 1400, 1401, 1402, 1403, 1404,
                                     1406, 1500, 1602, 1600, 1601, 1603, 1700, 1800};

// Each test starts with reset preferences, a registered page and an invalidated colour manager, so
// no test depends on what another one wrote.
class PreferencesPageTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterOstrelRenderer();
    // The plug-in's resources, read as at system initialisation.
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    // The module folder has to be set first, because the resources are read relative to it. A
    // failed ASSERT here ends SetUp and the test body is skipped.
    ASSERT_TRUE(g_resource.Init());
    // As the plug-in's start registers it (a test of the start may have done so already).
    if (!FindPlugin(ID_OSTREL_PREFERENCES, PLUGINTYPE_PREFS)) {
      ASSERT_TRUE(OstrelPreferences::Register());
    }
    hosttest::ResetLibrariesAndPreferences();
    hosttest::ResetUserInterface();
    // The manager keeps a video post built from the preferences. Without this call a test could
    // see one built before the reset above.
    OstrelPreferencesColorManager::Get().Invalidate();
  }
  void TearDown() override {
    OstrelPreferencesColorManager::Get().Invalidate();
    hosttest::ResetLibrariesAndPreferences();
  }

  // The container is looked up again on each call, so no pointer is kept across the resets in
  // SetUp and TearDown.
  BaseContainer& Preferences() { return *GetOstrelPreferences(); }
  std::string Text(Int32 id) { return StringToStdString(Preferences().GetString(id)); }
  // The preference-driven manager's video post: a new one after every invalidation.
  BaseVideoPost* ManagerSettings() { return OstrelPreferencesColorManager::Get().GetRenderSettings(); }

  // A null value unsets the variable. As members these two are built before SetUp and destroyed
  // after TearDown, so a variable set on the developer's machine cannot change the denoiser note
  // or the OCIO configuration.
  const ScopedEnvironment denoiser_{"OSTREL_DEFAULT_DENOISER", nullptr};
  const ScopedEnvironment ocio_{"OCIO", nullptr};
};

TEST_F(PreferencesPageTest, RegistrationAndDescription) {
  const BasePlugin* page = FindPlugin(ID_OSTREL_PREFERENCES, PLUGINTYPE_PREFS);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetRegistration().description, String("postrel"));
  EXPECT_EQ(page->GetRegistration().extra.GetInt32(PREFS_REGISTRATION_PARENT), 465001630);
  EXPECT_EQ(page->GetRegistration().extra.GetInt32(PREFS_REGISTRATION_SORT), 10000090);

  hosttest::PrefsPageWindow window(ID_OSTREL_PREFERENCES);
  ASSERT_TRUE(window.IsOpen());
  const Description* description = window.GetDescription();
  struct Row {
    Int32 id, type;
  };
  const Row rows[] = {{1200, DTYPE_LONG},       {1300, DTYPE_LONG},   {1302, DTYPE_BOOL},      {1310, DTYPE_STRING},
                      {1129994507, DTYPE_FILENAME}, {1602, DTYPE_FILENAME}, {1202, DTYPE_BUTTON}, {1405, DTYPE_BUTTON},
                      {1407, DTYPE_BUTTON},     {1604, DTYPE_STATICTEXT}, {1800, DTYPE_BOOL}};
  // The handle from BrowseInit has to go back through BrowseFree, so no ASSERT stands between the
  // two calls: an early return would leak it.
  void* browse = const_cast<Description*>(description)->BrowseInit();
  const BaseContainer* settings = nullptr;
  DescID id, group;
  std::vector<std::pair<Int32, Int32>> shown;
  while (description->GetNext(browse, &settings, id, group)) shown.emplace_back(id[0].id, id[0].dtype);
  const_cast<Description*>(description)->BrowseFree(browse);
  // The rows are a sample. An entry must appear with its exact type, but further entries in the
  // description are accepted.
  for (const Row& row : rows)
    EXPECT_NE(std::find(shown.begin(), shown.end(), std::make_pair(row.id, row.type)), shown.end()) << row.id;
  // The colour-manager choice offers the four kinds.
  const BaseContainer* kind = description->GetParameterI(DescID(1300));
  ASSERT_NE(kind, nullptr);
  const BaseContainer* cycle = kind->GetContainerInstance(DESC_CYCLE);
  ASSERT_NE(cycle, nullptr);
  for (const Int32 k : {EntryIds::kColorManagerDefault, EntryIds::kColorManagerOcio, EntryIds::kColorManagerC4d, EntryIds::kColorManagerBuiltin})
    EXPECT_TRUE(cycle->GetString(k).IsPopulated()) << k;
}

TEST_F(PreferencesPageTest, InitFillsAFreshContainerWithTheDefaults) {
  hosttest::PrefsPageWindow window(ID_OSTREL_PREFERENCES);
  ASSERT_TRUE(window.Initialized());
  for (const Int32 id : kInitializedIds) {
    SCOPED_TRACE(id);
    const GeData expected = PreferenceDefault(id);
    // The type is asserted before the value, so a missing entry shows up as a type mismatch
    // against DA_NIL and stops the test there.
    ASSERT_EQ(Preferences().GetType(id), expected.GetType());
    EXPECT_TRUE(Preferences().GetData(id) == expected);
  }
  // Ids outside the table must leave no trace in the container.
  for (const Int32 id : {1001, 3000, 9999}) EXPECT_EQ(Preferences().GetType(id), DA_NIL) << id;
  EXPECT_EQ(Text(1604), "Can be overridden by the OSTREL_DEFAULT_DENOISER environment variable");
  // Reading through the page answers the container's values.
  EXPECT_EQ(window.Get(1200).GetInt32(), 2);
  EXPECT_EQ(window.Get(9999).GetType(), DA_NIL);
}

// The page with its InitPreference calls recorded.
class RecordingPage : public OstrelPreferences {
public:
  Bool InitPreference(Int32 id, Description* description) override {
    ids.push_back(id);
    return OstrelPreferences::InitPreference(id, description);
  }
  std::vector<Int32> ids;
};

TEST_F(PreferencesPageTest, InitVisitsItsEntriesInOrder) {
  RecordingPage page;
  EXPECT_TRUE(page.Init());
  // Comparing whole vectors catches a missing, extra, repeated or moved id alike.
  EXPECT_EQ(page.ids, std::vector<Int32>(std::begin(kInitializedIds), std::end(kInitializedIds)));
}

TEST_F(PreferencesPageTest, InitReplacesWronglyTypedEntriesOnly) {
  // Entry 1300 holds a string where an integer belongs and must fall back to its default. Entry
  // 1200 holds 0, which differs from its default of 2 but has the right type, so it must survive:
  // Init judges by type, not by value.
  Preferences().SetString(1300, String("color_manager_ocio"));
  Preferences().SetInt32(1200, 0);
  hosttest::PrefsPageWindow window(ID_OSTREL_PREFERENCES);
  EXPECT_EQ(Preferences().GetType(1300), DA_LONG);
  EXPECT_EQ(Preferences().GetInt32(1300), EntryIds::kColorManagerDefault);
  EXPECT_EQ(Preferences().GetInt32(1200), 0);
}

TEST_F(PreferencesPageTest, DenoiserNoteFollowsTheEnvironment) {
  {
    // Declared before the window, so the variable is in place when the page initialises and is
    // restored only after the window has gone.
    const ScopedEnvironment set("OSTREL_DEFAULT_DENOISER", "off");
    hosttest::PrefsPageWindow window(ID_OSTREL_PREFERENCES);
    EXPECT_EQ(Text(1604), "Overridden by the OSTREL_DEFAULT_DENOISER environment variable (off)");
    EXPECT_FALSE(window.IsEnabled(1603));
  }
  const ScopedEnvironment empty("OSTREL_DEFAULT_DENOISER", "");
  hosttest::PrefsPageWindow window(ID_OSTREL_PREFERENCES);
  // A variable that is set but empty counts as no override. Searching backwards from position 0
  // can only match at the start, which makes this a prefix test.
  EXPECT_EQ(Text(1604).rfind("Can be overridden by the ", 0), 0u);
  EXPECT_TRUE(window.IsEnabled(1603));
}

TEST_F(PreferencesPageTest, EnablingFollowsTheColourSettings) {
  hosttest::PrefsPageWindow window(ID_OSTREL_PREFERENCES);
  const std::vector<Int32> kindIds = {1300};
  const std::vector<Int32> viewIds = {1310, 1311, 1312};
  const std::vector<Int32> ocioIds = {1129994507, 2052376201, 2121317991, 568507578};
  // Asks the window afresh on each call, so one open window can be checked against changing
  // preferences.
  auto enabled = [&](const std::vector<Int32>& ids) {
    std::vector<bool> answers;
    for (const Int32 id : ids) answers.push_back(window.IsEnabled(id));
    return answers;
  };
  struct Row {
    bool on;
    Int32 kind;
    bool kindEnabled, viewsEnabled, ocioEnabled;
  };
  // The switch in 1302 outranks the kind: the first row has the OCIO kind but everything is
  // disabled. With the switch on, the default kind gives 1300 enabled, the three view entries
  // enabled and the four OCIO entries disabled.
  const Row rows[] = {
      {false, EntryIds::kColorManagerOcio, false, false, false},
      {true, EntryIds::kColorManagerOcio, true, true, true},
      {true, EntryIds::kColorManagerDefault, true, true, false},
      {true, EntryIds::kColorManagerC4d, true, false, false},
      {true, EntryIds::kColorManagerBuiltin, true, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    // Written straight into the container, past the page's own setter, so the enabling has to be
    // worked out from the stored values at the time of asking.
    Preferences().SetInt32(1302, row.on ? 1 : 0);
    Preferences().SetInt32(1300, row.kind);
    EXPECT_EQ(enabled(kindIds), std::vector<bool>(1, row.kindEnabled));
    EXPECT_EQ(enabled(viewIds), std::vector<bool>(3, row.viewsEnabled));
    EXPECT_EQ(enabled(ocioIds), std::vector<bool>(4, row.ocioEnabled));
  }
  // The last row left the switch on with the built-in kind, which disables the views and OCIO
  // entries but must not reach these two.
  EXPECT_TRUE(window.IsEnabled(1400));
  EXPECT_TRUE(window.IsEnabled(1401));
}

TEST_F(PreferencesPageTest, SetAndResetGoThroughTheContainer) {
  hosttest::PrefsPageWindow window(ID_OSTREL_PREFERENCES);
  EXPECT_TRUE(window.Set(1404, GeData(String("Ostrel Texture"))));
  EXPECT_EQ(Text(1404), "Ostrel Texture");
  EXPECT_EQ(StringToStdString(window.Get(1404).GetString()), "Ostrel Texture");
  // The window's reset hands over the description's default with the reset bit.
  const BaseContainer* item = window.GetDescription()->GetParameterI(DescID(1404));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetData(DESC_DEFAULT).GetString(), String("Ostrel Sphere"));
  EXPECT_TRUE(window.Reset(1404));
  EXPECT_EQ(Text(1404), "Ostrel Sphere");
  // The page stores its own default on a reset, whatever value comes with it.
  PrefsDialogObject* page = window.GetPage();
  DESCFLAGS_SET flags = DESCFLAGS_SET_RESET;
  // The 0 passed in must be ignored: 1200 ends up as 2. The flags go in with the reset bit and
  // come back with the bit that tells the host the page has handled the parameter.
  EXPECT_TRUE(page->SetDParameter(DescID(1200), GeData(Int32(0)), flags));
  EXPECT_TRUE(flags & DESCFLAGS_SET_PARAM_SET);
  EXPECT_EQ(Preferences().GetInt32(1200), 2);
}

TEST_F(PreferencesPageTest, OnlyColourSettingsRefreshTheColourManager) {
  hosttest::PrefsPageWindow window(ID_OSTREL_PREFERENCES);
  // The pointer serves as a marker and is only compared, never followed, since an invalidation may
  // replace the object behind it.
  BaseVideoPost* before = ManagerSettings();
  const Int32 events = hosttest::PendingSpecialEventCount();
  window.Set(1302, GeData(Int32(1)));
  window.Set(1311, GeData(Int32(0)));
  window.Set(1401, GeData(Int32(0)));
  EXPECT_EQ(ManagerSettings(), before);
  EXPECT_EQ(hosttest::PendingSpecialEventCount(), events);

  // One change of view invalidates the manager and adds two special events. The alternate view in
  // 1312 keeps its default, so a changed view does not trigger the refill that a changed kind
  // does.
  window.Set(1310, GeData(String("my view")));
  EXPECT_NE(ManagerSettings(), before);
  EXPECT_EQ(hosttest::PendingSpecialEventCount(), events + 2);
  EXPECT_EQ(Text(1310), "my view");
  EXPECT_EQ(Text(1312), "Un-tone-mapped (sRGB)");
  EXPECT_EQ(OstrelPreferencesColorManager::Get().GetDisplayView(), "my view");
}

TEST_F(PreferencesPageTest, ChoosingTheOcioKindRefillsSpacesAndViews) {
  hosttest::PrefsPageWindow window(ID_OSTREL_PREFERENCES);
  window.Set(1302, GeData(Int32(1)));
  // Stale values go directly into the container so that no refresh runs yet. They prove that the
  // next Set really overwrites these entries.
  Preferences().SetString(2052376201, String("stale narrow"));
  Preferences().SetString(1310, String("stale view"));
  window.Set(1300, GeData(EntryIds::kColorManagerOcio));
  // "$OCIO" with the variable unset: the renderer's shipped configuration.
  EXPECT_EQ(Text(2052376201), "sRGB");
  EXPECT_EQ(Text(2121317991), kSceneLinearRec709);
  EXPECT_EQ(Text(568507578), kSceneLinearRec709);
  EXPECT_EQ(Text(1310), "ACES 1.0 SDR-video (sRGB)");
  EXPECT_EQ(Text(1312), "ACES 1.0 SDR-video (sRGB)");

  // A new configuration file refills them too.
  Preferences().SetString(2121317991, String("stale linear"));
  // The path is the same "$OCIO" that was already in use, so the refill follows from writing the
  // entry, not from a difference in its value.
  window.Set(1129994507, GeData(Filename("$OCIO")));
  EXPECT_EQ(Text(2121317991), kSceneLinearRec709);

  // The host kind leaves every colour entry alone.
  Preferences().SetString(1310, String("kept"));
  window.Set(1300, GeData(EntryIds::kColorManagerC4d));
  EXPECT_EQ(Text(1310), "kept");
  EXPECT_EQ(Text(2052376201), "sRGB");
}

TEST_F(PreferencesPageTest, ButtonsPickPreviewScenesAndOpenTheHelp) {
  TempFolderTree root;
  hosttest::SetHostFolderRoot(root.AddFolder("host"));
  // Texture is created before Sphere, yet the menu is expected to list Sphere at 100 and Texture
  // at 101. Studio must be missing from it, which is why id 102 is empty below.
  root.AddFile("host/app/library/materialpreview/Ostrel Texture.c4d");
  root.AddFile("host/app/library/materialpreview/Ostrel Sphere.c4d");
  root.AddFile("host/app/library/materialpreview/Studio.c4d");
  hosttest::PrefsPageWindow window(ID_OSTREL_PREFERENCES);

  // The answer has to be queued before the press, because the popup opens and returns within it.
  hosttest::ScriptPopupAnswer(100);
  window.Press(1405);
  EXPECT_EQ(Text(1404), "Ostrel Sphere");
  ASSERT_EQ(hosttest::Popups().size(), 1u);
  EXPECT_EQ(hosttest::Popups()[0].menu.GetString(101), String("Ostrel Texture"));
  EXPECT_EQ(hosttest::Popups()[0].menu.GetType(102), DA_NIL);

  hosttest::ScriptPopupAnswer(101);
  window.Press(1407);
  EXPECT_EQ(Text(1406), "Ostrel Texture");
  // None of these is an entry of the menu: 0 is what the host returns when nothing is picked, and
  // 99 and 102 lie just outside the valid 100 to 101. The stored scene must stay as it was.
  for (const Int32 answer : {0, 102, 99}) {
    hosttest::ScriptPopupAnswer(answer);
    window.Press(1407);
    EXPECT_EQ(Text(1406), "Ostrel Texture") << answer;
  }

  window.Press(1202);
  ASSERT_EQ(hosttest::OpenedAddresses().size(), 1u);
  EXPECT_EQ(hosttest::OpenedAddresses()[0], StringToStdString(TexturesHelpUrl()));
  // TearDown does not reset the folder root, so it is put back here before the temporary tree goes
  // out of scope.
  hosttest::SetHostFolderRoot(std::string());
}

}  // namespace

}  // namespace ostrel_preferences_page_test
