// The plug-in through the host entry point: the version gate, the start with its
// registrations, the message dispatch and the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "c4d.h"
#include "host_testing.h"
#include "api/tamrik_lib.h"
#include "host_testing_app.h"
#include "hostapp/host.h"
#include "host_testing_nodes.h"
#include "c4d_particles.h"
#include "ox_testing.h"
#include "plugin/shader/node/OstrelNodeSpace.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/registry/C4DOxAovs.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/translators/particles/C4DParticleGroupTranslator.h"
#include "plugin/translators/volumes/XPExplosiaFxTagTranslatorUtil.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "host_testing_registry.h"
#include "plugin/entry/RendererReload.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/files/SearchPaths.h"
#include "support/TempFolderTree.h"
#include "plugin/util/files/PluginFolders.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/ids/HashName.h"

// Drives the plug-in as the host does, through c4d_main: an action and up to three pointers go in,
// a status comes out, and the tests check that status and what the process holds afterwards.
// InitSystem comes first and decides by version whether anything else runs; C4DPL_INIT_SYS_MSG
// reads the resources, C4DPL_INIT completes the start, messages follow, and C4DPL_END takes the
// plug-in down. The registry, preferences, documents and renderer session outlive a test, so the
// fixture clears the host's share around it, and tests that start twice clean up between their
// rounds.
extern "C" Int32 c4d_main(Int32 action, void* p1, void* p2, void* p3);

namespace {

// The host hands over its version by pointer in p3 and the plug-in's folder in p1. The folder goes
// through const_cast because c4d_main takes plain void pointers.
Int32 InitSystem(Int32 version) {
  return c4d_main(C4DPL_INIT_SYS, const_cast<char*>(TAMRIK_PLUGIN_DIR), nullptr, &version);
}

// For a message the id is the p1 pointer's own value, not something it points to, and the data
// travels in p2. The step through intptr_t widens the 32-bit id to pointer size before the cast.
Int32 Message(Int32 id, void* data = nullptr) {
  return c4d_main(C4DPL_MESSAGE, reinterpret_cast<void*>(static_cast<std::intptr_t>(id)), data, nullptr);
}

// Looks for the text anywhere in a line, so a line that goes on with a changing part, such as the
// start time, can be matched by its fixed words.
bool ConsoleHas(const std::string& text) {
  const auto lines = hosttest::ConsoleLines();
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// A test begins as a command-line host with a reset registry, console and shortcut list. One that
// needs another version type sets it before InitSystem, as the interactive test does.
class Entry : public ::testing::Test {
 protected:
  void SetUp() override {
    HostTestResetRegistry();
    hosttest::ResetLibrariesAndPreferences();
    hosttest::ClearConsole();
    hosttest::ResetShortcuts();
    hosttest::SetVersionType(VERSIONTYPE_COMMANDLINE);
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    OxTestingReset();
  }
  // GoogleTest runs this also after an ASSERT has left a test early, so a start that never reached
  // C4DPL_END is still cleared away here.
  void TearDown() override {
    // The host closes the documents (and the plug-in's elements a test put in them) before it
    // ends the plug-in.
    HostTestResetDocuments();
    hosttest::EndModule();
    FreeNodeSpaceModule();  // the shader nodes registered at start go with the module
    // The start registered the plug-in's classes and a page may have filled the preferences;
    // later tests start from a fresh host.
    HostTestResetRegistry();
    hosttest::ResetLibrariesAndPreferences();
  }
};

TEST_F(Entry, OlderHostsAreRefusedAndNothingOfThePluginRuns) {
  // One below 2024400, the version the other tests start with, so this pins the lower limit.
  EXPECT_EQ(InitSystem(2024399), C4DPL_ERROR_VERSION);
  // Without a version pointer the host counts as too old.
  EXPECT_EQ(c4d_main(C4DPL_INIT_SYS, nullptr, nullptr, nullptr), C4DPL_ERROR_VERSION);
  // The refusal holds for later calls: even message 0, which answers 1 after an accepted start,
  // gets the version error.
  EXPECT_EQ(c4d_main(C4DPL_INIT, nullptr, nullptr, nullptr), C4DPL_ERROR_VERSION);
  EXPECT_EQ(Message(0), C4DPL_ERROR_VERSION);
  EXPECT_FALSE(PluginStarted);
  EXPECT_FALSE(ConsoleHas("Tamrik started at"));
}

TEST_F(Entry, StartRegistersDescriptionsIconsAndMetadata) {
  ASSERT_EQ(InitSystem(2024400), 1);
  EXPECT_EQ(InitSystem(2024400), 1);  // counted: only the first does work
  EXPECT_EQ(Message(C4DPL_INIT_SYS_MSG), 1);  // reads the plug-in's resources
  EXPECT_EQ(c4d_main(C4DPL_INIT, nullptr, nullptr, nullptr), 1);
  EXPECT_TRUE(PluginStarted);
  EXPECT_TRUE(PluginInitialized);
  EXPECT_TRUE(ConsoleHas("Tamrik started at 20"));

  // A 0 means the id is the hash of the name; the others have fixed ids of their own.
  const std::pair<const char*, Int32> descriptions[] = {
      {"oxtag_camera_common", 0},         {"oxtag_light_common", 0},          {"oxnode_light_common", 0},
      {"oxtag_hairobject", 0},            {"oxparamassignment", 0},           {"oxpoints", 0},
      {"ostrel_particlegroup_tag", 1062941}, {"ostrel_tfd_tag", 1034388},     {"ostrel_xparticles_tag", 1034537},
      {"ostrel_xpexplosiafx_tag", 1056644}, {"ostrel_subdivision_tag", 1035157}, {"ostrel_background_tag", 1038209},
      {"ostrel_mpreview", 1036486},       {"ostrel_volume_loader_tag", 1041676}, {"ostrel_volume_object_tag", 1041675},
      {"oxnode_color_correct_inline", 0}, {"oxnode_options", 0},
  };
  for (const auto& [name, fixedId] : descriptions) {
    const Int32 id = fixedId ? fixedId : static_cast<Int32>(HashName(name));
    EXPECT_EQ(GetRegisteredDescription(id).GetUtf8(), name);
    DescriptionResource resource;
    // A registered name alone would not show that the resource behind it can be read; this loads
    // it, which needs the system message sent above.
    EXPECT_TRUE(LoadDescriptionResource(String(name), resource)) << name;
  }

  const std::pair<const char*, Int32> icons[] = {
      {"solo_on.png", 1039796},       {"solo_off.png", 1039797},       {"mute_on.png", 1039798},
      {"mute_off.png", 1039799},      {"solo_group_on.png", 1056291},  {"solo_group_off.png", 1056292},
      {"mute_group_on.png", 1056293}, {"mute_group_off.png", 1056294}, {"look_through_on.png", 1040680},
      {"look_through_off.png", 1040681},
  };
  for (const auto& [file, id] : icons) {
    const IconRegistration* icon = FindIcon(id);
    ASSERT_NE(icon, nullptr) << file;
    EXPECT_EQ(icon->file.GetFileString().GetUtf8(), file);
    EXPECT_TRUE(GeFExist(icon->file)) << file;
    // Width and height of -1 take the whole image instead of a part of it.
    EXPECT_EQ(icon->w, -1);
    EXPECT_EQ(icon->h, -1);
  }

  const std::vector<std::pair<std::string, std::string>> metadata = {
      {"ADDIN_NAME", "tamrik"},
      {"ADDIN_VERSION", "4.7.7.1"},
      {"ADDIN_PARENT_NAME", "Cinema 4D"},
      {"ADDIN_PARENT_VERSION", std::to_string(GetC4DVersion())}};
  EXPECT_EQ(OxTestingProductMetadata(), metadata);
  EXPECT_FALSE(OxTestingErrorReportingEnabled());  // not the interactive host

  const BaseContainer* preferences = GetOstrelPreferences();
  ASSERT_NE(preferences, nullptr);
  // The current preference version, written by the start. When it goes up, it has to be changed
  // here and in the two tests below that expect it.
  EXPECT_EQ(preferences->GetInt32(POSTREL_PLUGIN_VERSION), 1000167);

  // The built-in module's tag utilities: the particle group's first, the X-Particles effects' last.
  std::vector<TagTranslatorUtil*> utils;
  // Without a module of this name utils stays empty, and the size check stops the test before
  // front() and back() are reached.
  ModuleManager::GetInstance().Visit([&](const Module& module) {
    if (module.GetName() == maxon::String("main")) utils = module.GetTagTranslatorUtils();
  });
  ASSERT_EQ(utils.size(), 6u);
  EXPECT_EQ(utils.front(), static_cast<TagTranslatorUtil*>(GetParticleGroupTagTranslatorUtil()));
  EXPECT_EQ(utils.back(), static_cast<TagTranslatorUtil*>(GetXPExplosiaFxTagTranslatorUtil()));

  // InitSystem was called twice, so the end is sent twice to bring the count back.
  EXPECT_EQ(c4d_main(C4DPL_END, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(c4d_main(C4DPL_END, nullptr, nullptr, nullptr), 1);
}

// The version that ran last decides whether the legacy text-overlay presets are converted.
TEST_F(Entry, StartConvertsLegacyOverlayPresetsOnlyAfterAnOlderVersion) {
  struct Case {
    Int32 stored;
    bool converted;
  };
  // 1000162 is the first stored version that needs no conversion, so the pair sits on both sides
  // of that limit.
  for (const Case c : {Case{1000161, true}, Case{1000162, false}}) {
    SCOPED_TRACE(c.stored);
    TempFolderTree root;
    // Kept to put back at the end of the round, because the host's folder root is process-wide and
    // this round points it into a temporary folder.
    const std::string previousRoot =
        std::filesystem::path(GeGetStartupPath().GetString().GetUtf8()).parent_path().string();
    hosttest::SetHostFolderRoot(root.Root());
    const std::string presets = GetUserPresetsFolder().GetString().GetUtf8();
    std::filesystem::create_directories(presets + "/text_overlay");
    std::ofstream(presets + "/text_overlay/Logo.preset") << "# text overlay preset\ntext: hello\n";
    // Stored before InitSystem, since the start compares it and then overwrites it with the
    // current version.
    GetOstrelPreferences()->SetInt32(POSTREL_PLUGIN_VERSION, c.stored);
    ASSERT_EQ(InitSystem(2024400), 1);
    ASSERT_EQ(c4d_main(C4DPL_INIT, nullptr, nullptr, nullptr), 1);
    // The preset in text_overlay becomes a .usda file in imager/imager_overlay; with 1000162
    // stored, none may appear.
    EXPECT_EQ(std::filesystem::exists(presets + "/imager/imager_overlay/Logo.usda"), c.converted);
    EXPECT_EQ(GetOstrelPreferences()->GetInt32(POSTREL_PLUGIN_VERSION), 1000167);
    EXPECT_EQ(c4d_main(C4DPL_END, nullptr, nullptr, nullptr), 1);
    hosttest::EndModule();
    hosttest::SetHostFolderRoot(previousRoot);
    // The fixture clears up once for the whole test, so the first round's registrations and stored
    // version have to go here before the second start.
    HostTestResetRegistry();
    hosttest::ResetLibrariesAndPreferences();
  }
}

TEST_F(Entry, StartResetsTheShaderCategoryColorsAndStoresThePreferenceVersion) {
  BaseContainer* preferences = GetOstrelPreferences();
  ASSERT_NE(preferences, nullptr);
  preferences->SetInt32(POSTREL_PLUGIN_VERSION, 1000161);
  BaseContainer edited;
  const Int32 surface = static_cast<Int32>(HashName("ostrel shaders/surface"));
  edited.SetVector(surface, Vector(1, 1, 1));
  preferences->SetContainer(POSTREL_SHADER_CATEGORY_COLORS, edited);

  ASSERT_EQ(InitSystem(2024400), 1);
  ASSERT_EQ(c4d_main(C4DPL_INIT, nullptr, nullptr, nullptr), 1);

  // Fetched again instead of using the pointer from before the start, which may have replaced the
  // container.
  preferences = GetOstrelPreferences();
  ASSERT_NE(preferences, nullptr);
  EXPECT_EQ(preferences->GetInt32(POSTREL_PLUGIN_VERSION), 1000167);
  const BaseContainer* colors = preferences->GetContainerInstance(POSTREL_SHADER_CATEGORY_COLORS);
  ASSERT_NE(colors, nullptr);
  // The default red is 90 of 255, about 0.353, against the edited 1; 18 entries in place of the
  // one stored show that the whole set of colours was written.
  EXPECT_DOUBLE_EQ(colors->GetVector(surface).x, 90 / 255.0);
  EXPECT_EQ(colors->GetCount(), 18);
  EXPECT_EQ(c4d_main(C4DPL_END, nullptr, nullptr, nullptr), 1);
}

TEST_F(Entry, StartRegistersThePreferencesPage) {
  ASSERT_EQ(InitSystem(2024400), 1);
  ASSERT_EQ(Message(C4DPL_INIT_SYS_MSG), 1);  // reads the plug-in's resources
  ASSERT_EQ(c4d_main(C4DPL_INIT, nullptr, nullptr, nullptr), 1);
  const BasePlugin* page = FindPlugin(ID_OSTREL_PREFERENCES, PLUGINTYPE_PREFS);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetName(), String("Ostrel"));

  // A fresh installation: the page fills the empty container with its defaults.
  hosttest::ResetLibrariesAndPreferences();
  {
    // Opening the page is what writes the defaults; the inner scope closes it again before the
    // values are read.
    hosttest::PrefsPageWindow window(ID_OSTREL_PREFERENCES);
    ASSERT_TRUE(window.Initialized());
  }
  const BaseContainer* preferences = GetOstrelPreferences();
  EXPECT_EQ(preferences->GetInt32(POSTREL_COLOR_MANAGER), static_cast<Int32>(HashName("color_manager_default")));
  EXPECT_EQ(preferences->GetString(POSTREL_MATERIAL_PREVIEW_SCENE), String("Ostrel Sphere"));
  EXPECT_TRUE(preferences->GetString(POSTREL_DEFAULT_DENOISER_NOTE).IsPopulated());
  EXPECT_EQ(c4d_main(C4DPL_END, nullptr, nullptr, nullptr), 1);
}

TEST_F(Entry, MessagesOutsideTheTableAreNotHandled) {
  ASSERT_EQ(InitSystem(2024400), 1);
  EXPECT_EQ(Message(0), 1);
  // An id without a handler gives -1, which is no error: handled messages such as
  // C4DPL_ENDACTIVITY answer -1 as well once the plug-in is initialised.
  EXPECT_EQ(Message(123456), -1);
  // Before any initialisation the end of activity and the thread shutdown do nothing.
  EXPECT_EQ(Message(C4DPL_ENDACTIVITY), 1);
  // This and the end of activity give 1 here and -1 after the initialisation, so the result tells
  // whether their work was skipped.
  EXPECT_EQ(Message(C4DPL_SHUTDOWNTHREADS), 1);
  EXPECT_TRUE(OxTestingPayloads().empty());
  EXPECT_EQ(Message(C4DPL_BUILDMENU), -1);

  Int32 answer = 0;
  EXPECT_EQ(Message(kAnsweredWithOneMessage, &answer), 1);
  EXPECT_EQ(answer, 1);
  // Starts as true so that the false written by the handler can be seen.
  bool rendering = true;
  EXPECT_EQ(Message(kIprRenderingQueryMessage, &rendering), 1);
  EXPECT_FALSE(rendering);
  EXPECT_EQ(Message(kAnsweredWithOneMessage), 1);  // without data nothing is written
}

TEST_F(Entry, TheEndEndsARendererSessionThatARequestLeftOpen) {
  ASSERT_EQ(InitSystem(2024400), 1);
  ASSERT_EQ(c4d_main(C4DPL_INIT, nullptr, nullptr, nullptr), 1);
  BaseDocument* doc = BaseDocument::Alloc();  // made after the start: it has the plug-in's scene hook
  InsertBaseDocument(doc);
  BaseSceneHook* hook = doc->FindSceneHook(1032309);
  ASSERT_NE(hook, nullptr);
  BaseContainer request;
  request.SetInt32(1000, 1036);
  // Opens a renderer session and sends nothing to close it, so closing falls to C4DPL_END.
  hook->Message(9, &request);
  EXPECT_TRUE(OxOstrelIsActive());
  EXPECT_EQ(c4d_main(C4DPL_END, nullptr, nullptr, nullptr), 1);
  EXPECT_FALSE(OxOstrelIsActive());
  // Killed after the checks, so the session's end cannot be put down to the document going away.
  KillDocument(doc);
}

TEST_F(Entry, TheEndFreesThePreviewScenesTheStartLoaded) {
  ASSERT_TRUE(hostapp::InstallShippedLibrary());  // the installation's preview scenes, as the host starts
  ASSERT_EQ(InitSystem(2024400), 1);
  ASSERT_EQ(c4d_main(C4DPL_INIT, nullptr, nullptr, nullptr), 1);
  // A BaseLink does not keep its target alive and answers null once it is freed, where a plain
  // pointer would be left dangling.
  BaseLink sphere;  // the scene the start loaded, as the node space caches it
  sphere.SetLink(OstrelNodeSpace::GetInstance()->LoadPreviewScene(String("Ostrel Sphere"), false));
  ASSERT_NE(sphere.ForceGetLink(), nullptr);
  // Also without an end of activity before it, nothing of the plug-in's start outlives its end.
  EXPECT_EQ(c4d_main(C4DPL_END, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(sphere.ForceGetLink(), nullptr);
}

TEST_F(Entry, ActivityMessagesAfterInitialisation) {
  ASSERT_EQ(InitSystem(2024400), 1);
  EXPECT_EQ(Message(C4DPL_INIT_SYS_MSG), 1);
  // C4DPL_INIT is not sent in this test: the plug-in already counts as initialised once the system
  // message has been answered.
  EXPECT_TRUE(PluginInitialized);
  EXPECT_EQ(Message(C4DPL_STARTACTIVITY), -1);
  EXPECT_TRUE(PluginStarted);
  // The particle code finds the host's Thinking Particles library in the cache from the start.
  EXPECT_NE(ThinkingParticlesLibraryCache(), nullptr);
  EXPECT_EQ(ThinkingParticlesLibraryCache(), CheckLib(ID_THINKINGPARTICLES, 0, nullptr));

  EXPECT_EQ(Message(C4DPL_DEFAULTSHORTCUTS), -1);
  EXPECT_EQ(OxTestingQMRDialogMode(), 0);  // the analytics dialog is off outside the interactive host
  // With no index array the call just counts, and 1 matches the single default this command gets
  // in an empty list.
  EXPECT_EQ(FindShortcutsFromID(1035620, nullptr, 4), 1);  // the default shortcuts are added

  EXPECT_EQ(Message(C4DPL_SHUTDOWNTHREADS), -1);
  const auto payloads = OxTestingPayloads();
  // One record has been sent by the end of the thread shutdown; its value is compared with the
  // current setting, not with a fixed one.
  ASSERT_EQ(payloads.size(), 1u);
  EXPECT_EQ(payloads[0].name, "TAMRIK.DEFAULT_DENOISER");
  bool enabled = false;
  EXPECT_TRUE(OxParamValueMapGetBool(payloads[0].values, "enabled", &enabled));
  EXPECT_EQ(enabled, IsDefaultDenoiserEnabled());

  EXPECT_EQ(Message(C4DPL_ENDACTIVITY), -1);
  EXPECT_EQ(c4d_main(C4DPL_END, nullptr, nullptr, nullptr), 1);
}

TEST_F(Entry, TheNodeCommandsComeWithTheModuleInitialisationsNotWithTheSystemMessage) {
  const maxon::Id image("com.quandrel.ostrel.shader.image");
  const maxon::Id mix("com.quandrel.ostrel.shader.mix_rgba");
  // Clears commands an earlier test may have left, or the first check could fail because of them.
  host_testing::ClearNodeCommands();
  ASSERT_EQ(InitSystem(2024400), 1);
  ASSERT_EQ(Message(C4DPL_INIT_SYS_MSG), 1);
  EXPECT_FALSE(host_testing::FindNodeCommand(image, maxon::Id("reload")));
  // The host runs the module's initialisations before the plug-in starts.
  EXPECT_TRUE(host_testing::RunModuleInitializations());
  EXPECT_TRUE(host_testing::FindNodeCommand(image, maxon::Id("reload")));
  EXPECT_TRUE(host_testing::FindNodeCommand(mix, maxon::Id("swap_inputs")));  // the last of the fourteen
  host_testing::FreeModuleInitializations();
  EXPECT_EQ(c4d_main(C4DPL_END, nullptr, nullptr, nullptr), 1);
}

TEST_F(Entry, StartRegistersTheElementClassesInItsOrder) {
  ASSERT_EQ(InitSystem(2024400), 1);
  ASSERT_EQ(c4d_main(C4DPL_INIT, nullptr, nullptr, nullptr), 1);
  // The video post and the object tag; the shader-network material and the viewport
  // shader; driver, operator, AOV, particles, light and sky objects and the interactive-render
  // window; the message plug-in, the scene hook and the mesh tags; the volume object; the
  // object-mask and custom-AOV tags; the bake-texture window and command, the OSL editor, material export and import,
  // imager export and import and geometry-bake commands; the two network editors.
  const std::vector<Int32> expected = {1029988, 1029989, 1033991, 1037542, 1030141, 1040497, 1030369, 1030371,
                                       1030424, 1034624, 1032195, 1037879, 1032309, 1032418, 1036721, 1039470,
                                       1033693, 1034693, 1036856, 1041323, 1041529, 1050719, 1051466, 1051481, 1053547,
                                       1059814, 1059815, 1051627, 1033989, 1040797};
  std::vector<Int32> order;
  Int32 videoPostInfo = -1;
  // Keeps the first record of each listed id and skips the rest, so registrations of other ids may
  // come and go, while a listed one that moves or is missing fails the comparison.
  for (const HostRegistrationRecord& record : HostTestRegistrationLog()) {
    if (std::find(expected.begin(), expected.end(), record.id) != expected.end() &&
        std::find(order.begin(), order.end(), record.id) == order.end())
      order.push_back(record.id);
    // The type is checked as well because one id can appear in several records.
    if (record.id == 1029988 && record.type == PLUGINTYPE_VIDEOPOST) videoPostInfo = record.info;
  }
  EXPECT_EQ(order, expected);
  EXPECT_EQ(videoPostInfo, 72);
  EXPECT_EQ(c4d_main(C4DPL_END, nullptr, nullptr, nullptr), 1);
}

TEST_F(Entry, EndOfActivityBroadcastsFirstThenClearsEntriesModulesAndTheColourManager) {
  ASSERT_EQ(InitSystem(2024400), 1);
  ASSERT_EQ(Message(C4DPL_INIT_SYS_MSG), 1);
  ASSERT_EQ(c4d_main(C4DPL_INIT, nullptr, nullptr, nullptr), 1);
  ASSERT_NE(SharedTranslatorUtil()->GetEntryParameters("options"), nullptr);
  // The table must hold something here, or finding it empty after the end of activity would prove
  // nothing.
  ASSERT_FALSE(SharedTranslatorUtil()->GetEntryTable().empty());
  BaseVideoPost* colourSettings = OstrelPreferencesColorManager::Get().GetRenderSettings();
  ASSERT_NE(colourSettings, nullptr);

  // Other plug-ins hear of the end while everything is as it was.
  bool heard = false;
  bool entriesThen = false;
  BaseVideoPost* colourSettingsThen = nullptr;
  // Called in the middle of C4DPL_ENDACTIVITY: it notes the state of that moment in locals for the
  // checks that follow. It holds them by reference, so it is removed before they go.
  hosttest::SetPluginMessageListener([&](Int32 id, void*) {
    if (id != tamrik_lib::kModulesEndMessage) return;
    heard = true;
    entriesThen = !SharedTranslatorUtil()->GetEntryTable().empty();
    colourSettingsThen = OstrelPreferencesColorManager::Get().GetRenderSettings();
  });
  EXPECT_EQ(Message(C4DPL_ENDACTIVITY), -1);
  hosttest::SetPluginMessageListener(nullptr);
  EXPECT_TRUE(heard);
  EXPECT_TRUE(entriesThen);
  EXPECT_EQ(colourSettingsThen, colourSettings);
  for (TranslatorUtil* util : AllTranslatorUtils()) EXPECT_TRUE(util->GetEntryTable().empty());
  EXPECT_TRUE(ModuleManager::GetInstance().GetFactories().empty());
  EXPECT_NE(OstrelPreferencesColorManager::Get().GetRenderSettings(), colourSettings)
      << "the preferences are read again";
  EXPECT_EQ(c4d_main(C4DPL_END, nullptr, nullptr, nullptr), 1);
}

TEST_F(Entry, TheEndDestroysTheWindowAndTheInteractiveRendererEitherWay) {
  // One round lets C4DPL_END find window and renderer alive; the other destroys the renderer and
  // takes the window down beforehand.
  for (bool rendererFirst : {false, true}) {
    ASSERT_EQ(InitSystem(2024400), 1);
    ASSERT_EQ(c4d_main(C4DPL_INIT, nullptr, nullptr, nullptr), 1);
    OstrelIprWindow* window = OstrelIprWindow::GetInstance();
    ASSERT_NE(window, nullptr);
    // The checks use PeekInstance because it can answer null; asking must not bring a renderer
    // back.
    ASSERT_EQ(window->GetCurrentRenderer(), IPRenderer::PeekInstance());
    if (rendererFirst) {
      // Whatever destroyed the renderer before, the window goes without touching it.
      IPRenderer::DestroyInstance();
      window->DestroyWindow();
      EXPECT_EQ(IPRenderer::PeekInstance(), nullptr) << "the window made no new renderer";
    }
    EXPECT_EQ(c4d_main(C4DPL_END, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(OstrelIprWindow::PeekInstance(), nullptr) << rendererFirst;
    EXPECT_EQ(IPRenderer::PeekInstance(), nullptr) << rendererFirst;
    // Ends the module here as the fixture does after a test, so that the second round starts anew.
    hosttest::EndModule();
  }
}

TEST_F(Entry, ARendererReloadRebuildsTheAovRegistryOnceNoSessionIsActive) {
  ASSERT_EQ(InitSystem(2024400), 1);
  ASSERT_EQ(Message(C4DPL_INIT_SYS_MSG), 1);
  ASSERT_EQ(c4d_main(C4DPL_INIT, nullptr, nullptr, nullptr), 1);
  // Opening and closing one session is enough to load the renderer, and it stays loaded
  // afterwards.
  BeginRendererSession(0, true, true, nullptr);
  EndRendererSession();
  RendererSessionState& state = RendererSessionState::Get(false);
  ASSERT_TRUE(state.loaded);
  EXPECT_EQ(Message(kRendererReloadMessage), 1);  // the search path is as loaded: nothing
  EXPECT_TRUE(state.loaded);

  // The user adds a renderer plug-in folder to the render settings.
  TempFolderTree folders;
  BaseVideoPost* renderer = BaseVideoPost::Alloc(kRendererVideoPostId);
  ASSERT_NE(renderer, nullptr);
  GetActiveDocument()->GetActiveRenderData()->InsertVideoPostLast(renderer);
  renderer->GetDataInstance()->SetString(kPluginSearchPathId, String(folders.AddFolder("shaders").c_str()));
  // The reload acts on this difference between the paths now set and those the renderer was loaded
  // with.
  ASSERT_TRUE(state.PluginPathsChanged());

  // While a render holds a session the reload waits for the session's end.
  BeginRendererSession(0, true, true, nullptr);
  EXPECT_EQ(Message(kRendererReloadMessage), 1);
  EXPECT_TRUE(state.loaded);
  // False means a reload is pending: the request made during the session is remembered, and true
  // comes back once it has been carried out.
  EXPECT_FALSE(state.noReloadPending);
  EndRendererSession();

  // Makes sure the node entries exist before the reload; the later GetInstance(false) then looks
  // at them without building them.
  ASSERT_NE(C4DOxNodeEntries::GetInstance(true), nullptr);
  EXPECT_EQ(Message(kRendererReloadMessage), 1);
  EXPECT_TRUE(state.noReloadPending);
  EXPECT_FALSE(state.PluginPathsChanged());
  EXPECT_TRUE(C4DOxAovs::GetInstance(false)->IsBuilt()) << "rebuilt with the new folders";
  EXPECT_FALSE(C4DOxNodeEntries::GetInstance(false)->IsBuilt()) << "built again on its next use";
  EXPECT_EQ(c4d_main(C4DPL_END, nullptr, nullptr, nullptr), 1);
}

TEST_F(Entry, InteractiveHostKeepsErrorReportingAndShowsTheAnalyticsDialog) {
  // Set before InitSystem, because the start decides on error reporting by it; the fixture chose
  // the command line.
  hosttest::SetVersionType(VERSIONTYPE_INTERACTIVE);
  ASSERT_EQ(InitSystem(2024400), 1);
  EXPECT_EQ(c4d_main(C4DPL_INIT, nullptr, nullptr, nullptr), 1);
  EXPECT_TRUE(OxTestingErrorReportingEnabled());
  EXPECT_EQ(Message(C4DPL_DEFAULTSHORTCUTS), -1);
  EXPECT_EQ(OxTestingQMRDialogMode(), 1);
  EXPECT_EQ(c4d_main(C4DPL_END, nullptr, nullptr, nullptr), 1);
}

}  // namespace

TEST_F(Entry, StartRebuildsTheAovRegistryWhenTheRendererWasLoadedBefore) {
  // Forgets whatever earlier tests loaded, so that the loaded state asserted below comes from this
  // test's session.
  RendererSessionState::Get(false).Reset();
  BeginRendererSession(0, true, true, nullptr);  // an earlier user loaded the renderer
  EndRendererSession();
  ASSERT_TRUE(RendererSessionState::Get(false).loaded);
  ASSERT_EQ(InitSystem(2024400), 1);
  EXPECT_EQ(Message(C4DPL_INIT_SYS_MSG), 1);
  EXPECT_EQ(c4d_main(C4DPL_INIT, nullptr, nullptr, nullptr), 1);
  // The start itself must rebuild the registry, since no reload message is sent.
  EXPECT_TRUE(C4DOxAovs::GetInstance(false)->IsBuilt());
  EXPECT_TRUE(C4DOxAovs::GetInstance(false)->Contains("RGBA"));
  EXPECT_EQ(c4d_main(C4DPL_END, nullptr, nullptr, nullptr), 1);
  RendererSessionState::Get(false).Reset();
}
