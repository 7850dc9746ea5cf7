// Plug-in folders and metadata files collected for the renderer session, and the deferred
// reload after the plug-in search path of the render settings changed.
#include <thread>
#include <chrono>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "c4d.h"
#include "host_testing.h"
#include "ox_testing.h"
#include "hostapp/host.h"
#include "plugin/entry/OstrelMessage.h"
#include "plugin/registry/C4DOxAovs.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/core/RendererSession.h"
#include "support/DocFixture.h"
#include "support/TempFolderTree.h"

namespace renderer_search_paths_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

const Int32 kPluginSearchPathId = static_cast<Int32>(HashName("options.plugin_searchpath"));

std::string Canonical(const std::string& path) { return std::filesystem::canonical(path).string(); }

// The plug-in as the host sees it: a module linked into the test whose messages reach the
// plug-in's own message handler.
Int32 TestPluginEntry(Int32 action, void* p1, void* p2, void*) {
  switch (action) {
    case C4DPL_MESSAGE:
      return PluginMessage(static_cast<Int32>(reinterpret_cast<intptr_t>(p1)), p2) ? 1 : -1;
    default:
      return 1;
  }
}

class RendererSearchPathsTest : public ::testing::Test {
protected:
  void SetUp() override {
    doc_fixture::RegisterTestGenerators();
    doc = BaseDocument::Alloc();
    RenderData* renderData = doc->GetActiveRenderData();
    videoPost = BaseVideoPost::Alloc(kRendererVideoPostId);
    renderData->InsertVideoPostLast(videoPost);
    InsertBaseDocument(doc);
    SetActiveDocument(doc);
    RendererSessionState::Get(false).Reset();
  }
  void TearDown() override {
    RendererSessionState& state = RendererSessionState::Get(false);
    while (state.useCount > 0) EndRendererSession();
    state.Reset();
    ModuleManager::GetInstance().Clear();
    // The documents go with their video posts, while the data types of their values are registered.
    HostTestResetDocuments();
  }
  void SetRenderSettingsFolders(const std::string& folders) {
    videoPost->GetDataInstance()->SetString(kPluginSearchPathId, String(folders));
  }
  Module* AddModule(const char* name, const std::string& searchPath) {
    auto* module = new Module(maxon::String(name));
    module->SetPluginSearchPath(searchPath.c_str());
    ModuleManager::GetInstance().Add(module);
    return module;
  }
  RendererSessionState& State() { return RendererSessionState::Get(false); }

  TempFolderTree folders;
  BaseDocument* doc = nullptr;
  BaseVideoPost* videoPost = nullptr;
};

}  // namespace

TEST_F(RendererSearchPathsTest, MetadataFilesAreTheVisibleMtdFilesDirectlyInPluginFolders) {
  const std::string plugins = folders.AddFolder("plugins");
  const std::string upper = folders.AddFile("plugins/NODES.MTD");
  folders.AddFile("plugins/.hidden.mtd");
  folders.AddFile("plugins/readme.txt");
  folders.AddFile("plugins/sub/deeper.mtd");
  SetRenderSettingsFolders(plugins);

  RendererSessionState& state = RendererSessionState::GetLoaded();
  EXPECT_TRUE(state.loaded);
  EXPECT_EQ(state.pluginFolders.count(Canonical(plugins)), 1u);
  EXPECT_EQ(state.metadataFiles.count(Canonical(plugins) + "/NODES.MTD"), 1u) << upper;
  for (const std::string& file : state.metadataFiles) {
    EXPECT_EQ(file.find(".hidden"), std::string::npos) << file;
    EXPECT_EQ(file.find("deeper"), std::string::npos) << file;
  }
}

TEST_F(RendererSearchPathsTest, FoldersAreHeldOnceAndMissingOnesNeverReachTheCore) {
  const std::string shared = folders.AddFolder("shared");
  const std::string missing = folders.Path("missing");
  SetRenderSettingsFolders(shared + ";" + shared + ";" + missing);
  Module* module = AddModule("ext", shared + ";" + missing);
  module->AddMetadataFile("/modules/ext.mtd");

  RendererSessionState& state = RendererSessionState::GetLoaded();
  EXPECT_EQ(state.pluginFolders.count(Canonical(shared)), 1u);
  for (const std::string& folder : state.pluginFolders) EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
  // The joined list is the render settings' list as collected.
  EXPECT_NE(state.joinedPluginPath.find(shared + ";" + shared), std::string::npos) << state.joinedPluginPath;
  EXPECT_EQ(state.metadataFiles.count("/modules/ext.mtd"), 1u);
}

TEST_F(RendererSearchPathsTest, AModuleWithoutSearchPathContributesNothing) {
  Module* module = AddModule("no-path", "");
  module->AddMetadataFile("/modules/never.mtd");
  EXPECT_EQ(RendererSessionState::GetLoaded().metadataFiles.count("/modules/never.mtd"), 0u);
}

TEST_F(RendererSearchPathsTest, WithoutTheVideoPostTheBuiltInShadersFolderStillLeads) {
  const std::string shaders = folders.AddFolder("plugin/shaders");
  hosttest::SetModuleFolder(folders.Path("plugin"));
  videoPost->Remove();
  BaseVideoPost::Free(videoPost);
  const RendererSessionState& state = RendererSessionState::GetLoaded();
  EXPECT_EQ(state.joinedPluginPath, shaders);
  EXPECT_EQ(state.pluginFolders, (std::set<std::string>{Canonical(shaders)}));
}

TEST_F(RendererSearchPathsTest, OnlyTheRenderSettingsChangeThePluginPaths) {
  const std::string first = folders.AddFolder("first");
  SetRenderSettingsFolders(first);
  RendererSessionState::GetLoaded();
  EXPECT_FALSE(State().PluginPathsChanged());
  AddModule("late", folders.AddFolder("module"));
  EXPECT_FALSE(State().PluginPathsChanged());
  SetRenderSettingsFolders(folders.AddFolder("second"));
  EXPECT_TRUE(State().PluginPathsChanged());
}

TEST_F(RendererSearchPathsTest, ResetEmptiesTheSetsUntilTheNextLoadingGet) {
  SetRenderSettingsFolders(folders.AddFolder("first"));
  RendererSessionState::GetLoaded();
  State().Reset();
  EXPECT_FALSE(State().loaded);
  EXPECT_TRUE(RendererSessionState::Get(false).pluginFolders.empty());
  EXPECT_FALSE(RendererSessionState::Get(true).pluginFolders.empty());
}

TEST_F(RendererSearchPathsTest, TheFirstBeginSetsUpAndLoadsTheCore) {
  const std::string plugins = folders.AddFolder("plugins");
  folders.AddFile("plugins/nodes.mtd", "node persp_camera\nc4d_label STRING \"Camera\"\n");
  SetRenderSettingsFolders(plugins);
  Module* module = AddModule("ext", plugins);
  const std::string missing = folders.Path("gone/missing.mtd");
  module->AddMetadataFile(missing.c_str());
  // A module's own metadata file may live outside every plug-in folder.
  const std::string moduleFile = folders.AddFile("meta/ext.mtd", "node sphere\nc4d_label STRING \"Ball\"\n");
  module->AddMetadataFile(moduleFile.c_str());

  RendererLogSettings settings;
  settings.consoleCallback = true;
  settings.logMask = OX_LOG_ALL;
  settings.statsEnabled = true;
  settings.statsFile = "/tmp/stats.json";
  settings.statsMode = 2;
  settings.profileEnabled = true;
  settings.profileFile = "/tmp/profile.json";
  const int beginsBefore = OxTestingBeginCount();
  BeginRendererSession(0, true, true, &settings);
  BeginRendererSession(0, true, true, nullptr);

  EXPECT_EQ(OxTestingBeginCount(), beginsBefore + 1);
  const std::string app = OxTestingAppString();
  EXPECT_EQ(app.size(), 32u);
  EXPECT_EQ(app.find_first_not_of("0123456789abcdef"), std::string::npos) << app;
  EXPECT_EQ(OxTestingStatsFile(), "/tmp/stats.json");
  EXPECT_EQ(OxTestingStatsMode(), 2);
  EXPECT_EQ(OxTestingProfileFile(), "/tmp/profile.json");
  const std::vector<std::string> loaded = OxTestingPluginFolders();
  EXPECT_NE(std::find(loaded.begin(), loaded.end(), Canonical(plugins)), loaded.end());

  const OtNodeEntry* display = OxNodeEntryLookUp(OtString("driver_c4d_display"));
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(OxNodeEntryGetType(display), OX_NODE_DRIVER);
  EXPECT_NE(OxNodeEntryLookUpParameter(display, OtString("render_data_ptr")), nullptr);

  // The missing module file is reported and the rest still loads.
  const std::vector<std::string> lines = hosttest::ConsoleLines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.find("Failed to load meta data file: " + missing) != std::string::npos;
  }));
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.find("Loading renderer plug-ins from " + Canonical(plugins)) != std::string::npos;
  }));
  // Metadata files are the plug-in's to load: those of the plug-in folders and the module's.
  OtString label;
  EXPECT_TRUE(OxMetaDataGetStr(OxNodeEntryLookUp(OtString("persp_camera")), OtString(), OtString("c4d_label"), &label));
  EXPECT_STREQ(label.c_str(), "Camera");
  EXPECT_TRUE(OxMetaDataGetStr(OxNodeEntryLookUp(OtString("sphere")), OtString(), OtString("c4d_label"), &label));
  EXPECT_STREQ(label.c_str(), "Ball");
}

TEST_F(RendererSearchPathsTest, ABeginWithoutMetadataLoadsNoMetadataFile) {
  const std::string plugins = folders.AddFolder("plugins");
  folders.AddFile("plugins/nodes.mtd", "node persp_camera\nc4d_label STRING \"Unloaded\"\n");
  SetRenderSettingsFolders(plugins);
  BeginRendererSession(0, true, false, nullptr);
  const std::vector<std::string> loaded = OxTestingPluginFolders();
  EXPECT_NE(std::find(loaded.begin(), loaded.end(), Canonical(plugins)), loaded.end());
  OtString label;
  OxMetaDataGetStr(OxNodeEntryLookUp(OtString("persp_camera")), OtString(), OtString("c4d_label"), &label);
  EXPECT_STRNE(label.c_str(), "Unloaded");
}

TEST_F(RendererSearchPathsTest, ChangedPluginFoldersReloadOnceTheLastSessionEnds) {
  hostapp::PluginModules::Get().Add("tamrik-test", folders.Root(), TestPluginEntry);
  hostapp::PluginModules::Get().StartAll();
  // Building the menus at start read the renderer's folders of that moment.
  RendererSessionState::Get(false).Reset();

  const std::string first = folders.AddFolder("first");
  folders.AddFile("first/first.mtd", "node persp_camera\nc4d_label STRING \"First\"\n");
  const std::string second = folders.AddFolder("second");
  folders.AddFile("second/second.mtd", "node persp_camera\nc4d_label STRING \"Second\"\n");
  SetRenderSettingsFolders(first);

  BeginRendererSession(1, true, true, nullptr);  // an interactive render holds the core
  EXPECT_EQ(State().pluginFolders.count(Canonical(first)), 1u);

  SetRenderSettingsFolders(second);
  RequestRendererReload();
  EXPECT_FALSE(State().noReloadPending);  // waits for the session
  EXPECT_EQ(State().pluginFolders.count(Canonical(first)), 1u);

  EndRendererSession();  // the last end repeats the request, which now reloads
  EXPECT_TRUE(State().noReloadPending);
  EXPECT_TRUE(State().loaded);
  EXPECT_EQ(State().pluginFolders.count(Canonical(second)), 1u);
  EXPECT_EQ(State().pluginFolders.count(Canonical(first)), 0u);
  EXPECT_EQ(State().metadataFiles.count(Canonical(second) + "/second.mtd"), 1u);

  // The reload rebuilds the AOV registry at once; the node entries build again on their next
  // use, from the new folder's metadata.
  EXPECT_TRUE(C4DOxAovs::GetInstance(false)->IsBuilt());
  C4DOxNodeEntries* entries = C4DOxNodeEntries::GetInstance(true);
  ASSERT_TRUE(entries->IsBuilt());
  const NodeEntryInfo* camera = entries->Find(static_cast<Int32>(HashName("persp_camera")));
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->label, "Second");
  EXPECT_FALSE(OxOstrelIsActive());

  // Unchanged paths: the request does nothing.
  RequestRendererReload();
  EXPECT_TRUE(State().noReloadPending);
  hostapp::PluginModules::Get().EndAll();
}

// Every begin of the core loads the plug-in folders again (the core forgets them when it
// ends), but each folder is named once per process, and again only once it changed.
TEST_F(RendererSearchPathsTest, EachPluginFolderIsNamedOnceUntilItChanges) {
  const std::string plugins = folders.AddFolder("named");
  SetRenderSettingsFolders(plugins);
  const auto named = [&] {
    const std::vector<std::string> lines = hosttest::ConsoleLines();
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find("Loading renderer plug-ins from " + Canonical(plugins)) != std::string::npos;
    });
  };
  hosttest::ClearConsole();
  for (int run = 0; run < 3; ++run) {
    BeginRendererSession(0, true, true, nullptr);
    const std::vector<std::string> loaded = OxTestingPluginFolders();
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), Canonical(plugins)), loaded.end()) << "loaded in run " << run;
    EndRendererSession();
  }
  EXPECT_EQ(named(), 1);
  // A library added changes the folder: it is named with the next load.
  std::filesystem::last_write_time(plugins, std::filesystem::last_write_time(plugins) + std::chrono::seconds(2));
  BeginRendererSession(0, true, true, nullptr);
  EndRendererSession();
  EXPECT_EQ(named(), 2);
}

// The last session ending on a render's thread leaves a waiting reload to the main thread:
// it resets the registries and builds the menus there, when the host delivers the message.
TEST_F(RendererSearchPathsTest, AReloadWaitingWhenARenderThreadEndsRunsOnTheMainThread) {
  hostapp::PluginModules::Get().Add("tamrik-test", folders.Root(), TestPluginEntry);
  hostapp::PluginModules::Get().StartAll();
  RendererSessionState::Get(false).Reset();
  const std::string first = folders.AddFolder("first");
  const std::string second = folders.AddFolder("second");
  SetRenderSettingsFolders(first);
  BeginRendererSession(1, true, true, nullptr);
  SetRenderSettingsFolders(second);
  RequestRendererReload();
  ASSERT_FALSE(State().noReloadPending);

  std::thread render([] { EndRendererSession(); });
  render.join();
  EXPECT_FALSE(State().noReloadPending) << "nothing reloaded on the render's thread";
  EXPECT_EQ(State().pluginFolders.count(Canonical(first)), 1u);

  // The plug-in's message plug-in, as its start registers it, takes the posted request.
  ASSERT_TRUE(RegisterOstrelMessage());
  hostapp::DeliverSpecialEvents();
  EXPECT_TRUE(State().noReloadPending);
  EXPECT_EQ(State().pluginFolders.count(Canonical(second)), 1u);
  EXPECT_EQ(State().pluginFolders.count(Canonical(first)), 0u);
  hostapp::PluginModules::Get().EndAll();
}

}  // namespace renderer_search_paths_test
