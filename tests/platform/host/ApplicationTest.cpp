/*
 * Checks the host's application services by scripting what the user or system would do, calling
 * the public function, then reading back what the host recorded. Dialogs, popup menus, file
 * selections, preferences, libraries, folders and script running are state shared by the whole
 * process, so the tests reset it or put it back. Scripted answers must be queued before the call
 * that uses them. Two tests run a Python script on a second thread and join it before they read
 * its results or free it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "c4d.h"
#include "host_testing.h"
#include "hostapp/host.h"
#include "support/TempFolderTree.h"

namespace application_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

class Application : public ::testing::Test {
 protected:
  void SetUp() override {
    hosttest::ResetUserInterface();
    hosttest::ResetLibrariesAndPreferences();
    hosttest::ClearConsole();
  }
};

TEST_F(Application, MessageBoxesAnswerScriptedOrFirstButton) {
  EXPECT_EQ(MessageDialog("Render failed!", GEMB_OK | GEMB_ICONEXCLAMATION), GEMB_R_OK);
  EXPECT_TRUE(QuestionDialog("Continue?"));
  // A scripted answer serves the next box. The question before it had none queued and so took its
  // first button, yes.
  hosttest::ScriptDialogAnswer(GEMB_R_NO);
  EXPECT_FALSE(QuestionDialog("Create a copy?"));
  const auto shown = hosttest::Dialogs();
  ASSERT_EQ(shown.size(), 3u);
  // The whole type equals the icon flag because GEMB_OK adds no bits of its own.
  EXPECT_EQ(shown[0].type, GEMB_ICONEXCLAMATION);
  EXPECT_EQ(shown[0].text, "Render failed!");
  // The mask keeps the low four bits, which hold the button set, so icon bits that QuestionDialog
  // may add do not matter.
  EXPECT_EQ(shown[2].type & 15, GEMB_YESNO);
  EXPECT_TRUE(hosttest::ConsoleLines().empty());  // message boxes are not console lines
}

TEST_F(Application, PopupMenusAndFileSelectorsFollowTheScript) {
  BaseContainer menu;
  menu.SetString(1000, "First");
  menu.SetString(1001, "Second");
  // With nothing scripted the menu acts as if closed without a choice and returns 0, which is why
  // the entries use other ids.
  EXPECT_EQ(ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu), 0);
  hosttest::ScriptPopupAnswer(1001);
  EXPECT_EQ(ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu, POPUP_EXECUTECOMMANDS), 1001);
  ASSERT_EQ(hosttest::Popups().size(), 2u);
  EXPECT_EQ(hosttest::Popups()[1].menu.GetString(1001), String("Second"));
  // The plain number pins the flag's value as well as its passage into the record.
  EXPECT_EQ(hosttest::Popups()[1].flags, 8);

  Filename file;
  EXPECT_FALSE(FileSelect(file, FILESELECTTYPE_IMAGES, FILESELECT_LOAD, "Select texture"));
  // Answers queue up and are used in order: the next call gets the path, and the one after gets
  // nullopt, which means cancelled.
  hosttest::ScriptFileSelection(std::string("/textures/wood.png"));
  hosttest::ScriptFileSelection(std::nullopt);
  EXPECT_TRUE(FileSelect(file, FILESELECTTYPE_IMAGES, FILESELECT_LOAD, "Select texture"));
  EXPECT_EQ(file.GetString(), String("/textures/wood.png"));
  EXPECT_FALSE(FileSelect(file, FILESELECTTYPE_ANYTHING, FILESELECT_SAVE, "Select material file"));
  // Cancelled calls are recorded too: one unanswered, one answered and one cancelled make three,
  // so index 2 is the save dialog.
  ASSERT_EQ(hosttest::FileSelections().size(), 3u);
  EXPECT_EQ(hosttest::FileSelections()[2].title, "Select material file");
  EXPECT_EQ(hosttest::FileSelections()[2].mode, FILESELECT_SAVE);
}

TEST_F(Application, StatusBarAndAddresses) {
  StatusSetText("Exporting...");
  StatusSetBar(40);
  EXPECT_EQ(hosttest::StatusText(), "Exporting...");
  EXPECT_EQ(hosttest::StatusBar(), 40);
  StatusClear();
  EXPECT_EQ(hosttest::StatusText(), "");
  EXPECT_TRUE(GeOpenHTML("https://example.invalid/help"));
  EXPECT_EQ(hosttest::OpenedAddresses(), std::vector<std::string>{"https://example.invalid/help"});
}

// A library table with one entry beyond the base, so its size differs from a bare C4DLibrary and
// the size checks have something to measure.
struct TestLibrary : C4DLibrary {
  Int32 (*answer)() = nullptr;
};

TEST_F(Application, LibrariesAreFoundByIdAndSize) {
  // Static because the host keeps the pointer and not a copy: CheckLib below returns this very
  // address, which must outlive the function.
  static TestLibrary library;
  library.answer = [] { return 42; };
  ASSERT_TRUE(InstallLibrary(1059525, &library, 3, sizeof(TestLibrary)));
  // Installing writes the version and size into the caller's table, and the size is what later
  // lookups are measured against.
  EXPECT_EQ(library.version, 3);
  EXPECT_EQ(library.size, static_cast<Int32>(sizeof(TestLibrary)));
  EXPECT_FALSE(InstallLibrary(1059525, &library, 4, sizeof(TestLibrary)));  // id taken
  EXPECT_FALSE(InstallLibrary(1059526, nullptr, 1, 8));

  C4DLibrary* cache = nullptr;
  // The second argument is how many bytes of the table the caller relies on. A successful lookup
  // also fills the cache pointer.
  EXPECT_EQ(CheckLib(1059525, sizeof(TestLibrary), &cache), &library);
  EXPECT_EQ(cache, &library);
  EXPECT_EQ(CheckLib(1059525, sizeof(TestLibrary) + 8, nullptr), nullptr);  // too small for the caller
  // A cached table is held to the offset too.
  EXPECT_EQ(CheckLib(1059525, sizeof(TestLibrary) + 8, &cache), nullptr);
  // The refusal above concerned only the larger offset, so a request that fits still succeeds with
  // the same cache variable.
  EXPECT_EQ(CheckLib(1059525, sizeof(TestLibrary), &cache), &library);

  // A miss is not remembered: a table installed after a first lookup is found.
  // (1999428: no library of the host's own.)
  C4DLibrary* missing = nullptr;
  EXPECT_EQ(CheckLib(1999428, 0, &missing), nullptr);
  EXPECT_EQ(missing, nullptr);
  static TestLibrary late;
  ASSERT_TRUE(InstallLibrary(1999428, &late, 1, sizeof(TestLibrary)));
  EXPECT_EQ(CheckLib(1999428, 0, &missing), &late);
  EXPECT_EQ(missing, &late);

  // Arms a single refusal for this id. The second attempt succeeding also shows that the failed
  // one did not take the id.
  hosttest::FailLibraryInstall(1038998);
  static TestLibrary refused;
  EXPECT_FALSE(InstallLibrary(1038998, &refused, 1, sizeof(TestLibrary)));
  EXPECT_TRUE(InstallLibrary(1038998, &refused, 1, sizeof(TestLibrary)));  // only once
}

TEST_F(Application, PluginPreferencesLiveInTheWorldContainer) {
  EXPECT_EQ(GetWorldPluginData(1036062), nullptr);
  BaseContainer prefs;
  prefs.SetInt32(1001, 1000161);
  ASSERT_TRUE(SetWorldPluginData(1036062, prefs, false));
  BaseContainer* stored = GetWorldPluginData(1036062);
  ASSERT_NE(stored, nullptr);
  stored->SetInt32(1001, 1000167);  // an instance: changes stay
  BaseContainer more;
  more.SetBool(1400, true);
  // Passing true merges: this container holds only 1400, so 1001 keeps the 1000167 written through
  // the instance above.
  SetWorldPluginData(1036062, more, true);
  // Reaches the same settings by the other route, from the world container through WPREF_PLUGINS
  // to the plug-in's id.
  const BaseContainer* plugins = GetWorldContainerInstance()->GetContainerInstance(WPREF_PLUGINS);
  ASSERT_NE(plugins, nullptr);
  const BaseContainer* own = plugins->GetContainerInstance(1036062);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetInt32(1001), 1000167);
  EXPECT_TRUE(own->GetBool(1400));
}

// A script run on another thread snapshots and updates the world preferences while this
// thread changes the plug-in settings through the host: both changes are kept, and the two
// never touch the preferences at once (a thread checker reports no race).
TEST_F(Application, AScriptOnAnotherThreadAndPluginSettingsChangesShareTheWorldPreferences) {
  BaseList2D* script = BaseList2D::Alloc(ID_PYTHONSCRIPT);
  ASSERT_NE(script, nullptr);
  script->GetDataInstance()->SetString(PYTHONSCRIPT_TEXT,
                                       String("import c4d\n"
                                              "world = c4d.GetWorldContainerInstance()\n"
                                              "world.InsData(1036099, c4d.BaseContainer())\n"
                                              "world.GetContainerInstance(1036099).SetString(1, 'from the script')\n"));
  std::atomic<bool> done{false};
  // A plain bool is enough here: the runner writes it, and this thread reads it only after the
  // join.
  bool ran = false;
  std::thread runner([&] {
    ran = script->Message(MSG_SCRIPT_EXECUTE);
    done = true;
  });
  Int32 last = 0;
  // Keeps replacing the plug-in settings for as long as the script runs, so that its snapshot and
  // its update fall among these writes.
  while (!done) {
    BaseContainer settings;
    settings.SetInt32(1001, ++last);
    SetWorldPluginData(1036062, settings, false);
    std::this_thread::yield();
  }
  runner.join();
  BaseList2D::Free(script);
  ASSERT_TRUE(ran) << "python3 could not be started";
  const BaseContainer* stored = GetWorldContainerInstance()->GetContainerInstance(1036099);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->GetString(1).GetUtf8(), "from the script");
  ASSERT_NE(GetWorldPluginData(1036062), nullptr);
  // The last write must survive. If the script took its snapshot at 5 and this thread went on to
  // 9, putting the whole snapshot back would leave 5 here.
  EXPECT_EQ(GetWorldPluginData(1036062)->GetInt32(1001), last);
}

// As the host ends it stops the scripts still running: a plug-in that waits at its end for the
// thread that runs one (a release check waiting on the network) no longer holds up the end.
TEST_F(Application, TheHostsEndStopsTheScriptsStillRunning) {
  const TempFolderTree folder;
  const std::string ready = folder.Path("ready");
  // The named pipe is the meeting point of the two sides: opening either end blocks until the
  // other is opened, so no timed wait is needed.
  ASSERT_EQ(mkfifo(ready.c_str(), 0600), 0);
  BaseList2D* script = BaseList2D::Alloc(ID_PYTHONSCRIPT);
  ASSERT_NE(script, nullptr);
  script->GetDataInstance()->SetString(PYTHONSCRIPT_TEXT, String("import time\n"
                                                                 "with open('" + ready + "', 'w') as ready:\n"
                                                                 "    ready.write('running')\n"
                                                                 "time.sleep(3600)\n"));
  // Runs on its own thread because the message returns only when the script has ended, and this
  // one sleeps for an hour.
  std::thread runner([&] { script->Message(MSG_SCRIPT_EXECUTE); });
  {
    // Opening the pipe waits for the script to open it: then it runs.
    std::ifstream in(ready);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "running");
  }
  // Must come before the join, which would otherwise wait for the script's sleep to finish.
  hosttest::StopRunningScripts();
  runner.join();
  // Until the host starts again no script runs; then they do.
  script->GetDataInstance()->SetString(PYTHONSCRIPT_TEXT, String("print('again')\n"));
  script->Message(MSG_SCRIPT_EXECUTE);
  // Reads the console afresh at each call and ends every line with a newline, so a search for
  // "again\n" matches only at the end of a line.
  const auto console = [] {
    std::string text;
    for (const std::string& line : hosttest::ConsoleLines()) text += line + "\n";
    return text;
  };
  EXPECT_NE(console().find("host: the script is not run: the host is ending"), std::string::npos) << console();
  hosttest::AllowScripts();
  script->Message(MSG_SCRIPT_EXECUTE);
  EXPECT_NE(console().find("again\n"), std::string::npos) << console();
  // Freed only now, after the runner has joined and the last run is over, since both use this
  // object.
  BaseList2D::Free(script);
}

TEST_F(Application, TheWorldPreferencesHoldThePluginSettingsAndEveryPagesContainer) {
  constexpr Int32 kPage = 1999301;
  // The registry is cleared before the preferences, because a reset keeps a container for each
  // registered page and one left from earlier would spoil the null check on kPage.
  HostTestResetRegistry();
  hosttest::ResetLibrariesAndPreferences();
  // This pointer is used again after the later reset, so a reset must empty the world container in
  // place and not replace it.
  BaseContainer* world = GetWorldContainerInstance();
  ASSERT_NE(world->GetContainerInstance(WPREF_PLUGINS), nullptr);
  EXPECT_EQ(world->GetContainerInstance(kPage), nullptr);
  ASSERT_TRUE(RegisterPrefsPage(kPage, [] { return static_cast<PrefsDialogObject*>(NewObjClear<PrefsDialogObject>()); },
                                String("Page"), String(), 0, 0));
  ASSERT_NE(world->GetContainerInstance(kPage), nullptr);
  world->GetContainerInstance(kPage)->SetInt32(1, 5);
  world->GetContainerInstance(WPREF_PLUGINS)->SetContainer(1034460, BaseContainer());
  // A reset leaves the host's own containers, empty.
  hosttest::ResetLibrariesAndPreferences();
  ASSERT_NE(world->GetContainerInstance(kPage), nullptr);
  // A missing id reads as 0, so the 5 stored above is gone although the page's container is still
  // there.
  EXPECT_EQ(world->GetContainerInstance(kPage)->GetInt32(1), 0);
  ASSERT_NE(world->GetContainerInstance(WPREF_PLUGINS), nullptr);
  EXPECT_EQ(GetWorldPluginData(1034460), nullptr);
  HostTestResetRegistry();
}

TEST_F(Application, VersionFoldersAndArguments) {
  EXPECT_GE(GetC4DVersion(), 2024400);
  hosttest::SetVersion(2025000);
  hosttest::SetVersionType(VERSIONTYPE_NET_CLIENT);
  EXPECT_EQ(GetC4DVersion(), 2025000);
  EXPECT_EQ(GeGetVersionType(), VERSIONTYPE_NET_CLIENT);

  hosttest::SetHostFolderRoot("/tmp/hostroot");
  // The last part of the path stays 2024 even though the version was just set to 2025000.
  EXPECT_EQ(GeGetStartupWritePath().GetString(), String("/tmp/hostroot/prefs/2024"));
  EXPECT_EQ(GeGetC4DPath(C4D_PATH_STARTUPWRITE).GetString(), GeGetStartupWritePath().GetString());
  EXPECT_EQ(GeGetStartupPath().GetString(), String("/tmp/hostroot/app"));
  // An id that names no known folder gives an empty filename.
  EXPECT_TRUE(GeGetC4DPath(0).IsEmpty());

  C4DCommandLineArgs args;
  hostapp::SetCommandLineArgs({});
  // An empty list counts as having no arguments, and the call reports false.
  EXPECT_FALSE(GetCommandLineArgs(args));
  hostapp::SetCommandLineArgs({"host", "-ostrelLogLevel", "2"});
  ASSERT_TRUE(GetCommandLineArgs(args));
  // The program name counts as the first argument, so the option is at index 1 and its value at
  // index 2.
  ASSERT_EQ(args.argc, 3);
  EXPECT_STREQ(args.argv[1], "-ostrelLogLevel");
}

// The installation's library: the shipped files are laid down, a changed one is put back and
// a file of the installation's own is kept.
TEST(HostInstallation, LaysTheShippedLibraryIntoTheInstallation) {
  TempFolderTree tree;
  // This test has no fixture, so it remembers the startup folder in order to put the root back at
  // its end.
  const std::string previous = GeGetStartupPath().GetString().GetUtf8();
  hosttest::SetHostFolderRoot(tree.Root());
  const std::string sphere = tree.Path("app/library/materialpreview/Ostrel Sphere.c4d");
  // Placed before the first install and compared after the second, so it has to survive both.
  const std::string own = tree.AddFile("app/library/materialpreview/Studio.c4d", "{}");
  ASSERT_TRUE(hostapp::InstallShippedLibrary());
  // A file that cannot be opened reads as an empty string, so a missing one fails the search for
  // the name below.
  const auto contents = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string shipped = contents(sphere);
  EXPECT_NE(shipped.find("\"name\": \"Ostrel Sphere\""), std::string::npos) << shipped;
  EXPECT_TRUE(std::filesystem::is_regular_file(tree.Path("app/library/materialpreview/Ostrel Texture.c4d")));
  // The temporary stream closes at the end of this statement, so the changed text is on disk
  // before the library is installed again.
  std::ofstream(sphere, std::ios::trunc) << "changed";
  ASSERT_TRUE(hostapp::InstallShippedLibrary());
  EXPECT_EQ(contents(sphere), shipped);
  EXPECT_EQ(contents(own), "{}");
  // The startup path is the root plus "app", so its parent is the root: "/tmp/hostroot/app" gives
  // back "/tmp/hostroot".
  hosttest::SetHostFolderRoot(std::filesystem::path(previous).parent_path().string());
}

}  // namespace

}  // namespace application_test
