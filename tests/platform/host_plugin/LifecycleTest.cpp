// The host's side of a plug-in's life cycle: the entry point's checks and counts (module
// loaded in process) and the order of calls the `host` program makes.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "c4d.h"
#include "host_testing.h"
#include "support/ProgramRun.h"
#include "support/TempFolderTree.h"

namespace {

// Tests a plug-in module from two sides. The LoadedPlugin tests load the shared library into this
// process, call its c4d_main entry point directly and read what the plug-in printed from the
// captured console. The HostProgram tests start the host as a separate program and judge it by its
// exit status and output lines. The in-process tests expect entry counts that start at zero, so
// the fixture opens the module before a test and closes it afterwards.
class LoadedPlugin : public ::testing::Test {
 protected:
  // The console is cleared before dlopen so that lines of an earlier test are not counted.
  // RTLD_NOW resolves the functions the module needs at load time, so a missing one fails here
  // with the dlerror text and not in the middle of a later call.
  void SetUp() override {
    hosttest::ClearConsole();
    handle_ = dlopen(LIFECYCLE_PLUGIN_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    entry_ = reinterpret_cast<C4DMainFunction>(dlsym(handle_, "c4d_main"));
    ASSERT_NE(entry_, nullptr);
  }
  // gtest runs TearDown even after a failed ASSERT in SetUp, so the handle may still be null.
  void TearDown() override {
    if (handle_) dlclose(handle_);
  }

  // The entry point takes the host version by address. Here that is the address of the by-value
  // parameter, which lives only as long as the call.
  Int32 InitSys(Int32 version) { return entry_(C4DPL_INIT_SYS, const_cast<char*>("/plugins/lifecycle"), nullptr, &version); }
  // The message id travels as the pointer value itself, not as a pointer to an id; intptr_t gives
  // it the width of a pointer first.
  Int32 Message(Int32 id) { return entry_(C4DPL_MESSAGE, reinterpret_cast<void*>(static_cast<std::intptr_t>(id)), nullptr, nullptr); }
  // Compares whole lines, so "lifecycle: message 1000" does not also match a longer line that
  // starts with it.
  static int Count(const std::string& line) {
    const auto lines = hosttest::ConsoleLines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }

  void* handle_ = nullptr;
  C4DMainFunction entry_ = nullptr;
};

// Other modules may be declared in this process too, so the test counts one id and not the total.
TEST_F(LoadedPlugin, DeclaresItsModuleOnceWhenLoaded) {
  std::vector<std::string> ids;
  for (Int32 i = 0; i < GetDeclaredModuleCount(); ++i) ids.emplace_back(GetDeclaredModuleId(i));
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "com.example.lifecycle"), 1);
}

TEST_F(LoadedPlugin, RefusesOldHostsAndMissingVersion) {
  // One below 2024400, the version accepted further down, which pins the limit from both sides.
  EXPECT_EQ(InitSys(2024399), C4DPL_ERROR_VERSION);
  EXPECT_EQ(entry_(C4DPL_INIT_SYS, nullptr, nullptr, nullptr), C4DPL_ERROR_VERSION);
  // Nothing of the plug-in runs after a refusal.
  EXPECT_EQ(entry_(C4DPL_INIT, nullptr, nullptr, nullptr), C4DPL_ERROR_VERSION);
  // A refused module answers with the version error, not with the -1 of an unhandled message.
  EXPECT_EQ(Message(1000), C4DPL_ERROR_VERSION);
  EXPECT_EQ(entry_(C4DPL_END, nullptr, nullptr, nullptr), 1);
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
  // A refused first call does not count: a later, valid one does the work.
  EXPECT_EQ(InitSys(2024400), 1);
  EXPECT_EQ(entry_(C4DPL_INIT, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(Count("lifecycle: start"), 1);
}

// Ends are balanced against C4DPL_INIT_SYS calls, not C4DPL_INIT: two of the former give a count
// of 2, the first end leaves 1 and prints nothing, and the second reaches 0 and runs PluginEnd.
TEST_F(LoadedPlugin, CountsInitialisationsAndEnds) {
  EXPECT_EQ(InitSys(2025000), 1);
  EXPECT_EQ(InitSys(2000000), 1);  // later calls do no work, not even the check
  EXPECT_EQ(entry_(C4DPL_INIT, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(entry_(C4DPL_END, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(Count("lifecycle: end"), 0);
  EXPECT_EQ(entry_(C4DPL_END, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(Count("lifecycle: end"), 1);
  EXPECT_EQ(entry_(C4DPL_END, nullptr, nullptr, nullptr), 1);  // surplus end: nothing
  EXPECT_EQ(Count("lifecycle: end"), 1);
}

// The entry point turns PluginMessage's true into 1 and its false into -1. Messages get through
// after C4DPL_INIT_SYS alone, without C4DPL_INIT.
TEST_F(LoadedPlugin, MessagesAnswerOneWhenHandled) {
  ASSERT_EQ(InitSys(2024400), 1);
  EXPECT_EQ(Message(1060001), 1);
  EXPECT_EQ(Message(1000), -1);
  EXPECT_EQ(Count("lifecycle: message 1000"), 1);
}

using testsupport::ProgramRun;
using testsupport::RunHost;

// Drops the host's own lines and keeps the order of the rest. rfind with position 0 tests the
// start of the line only.
std::vector<std::string> LifecycleLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.rfind("lifecycle: ", 0) == 0) out.push_back(l);
  return out;
}

TEST(HostProgram, DrivesThePluginThroughItsLifeCycle) {
  const ProgramRun run = RunHost({"-plugins", LIFECYCLE_PLUGINS_DIR, "-take", "value"});
  EXPECT_EQ(run.status, 0);
  // The full sequence is compared, so an extra, missing or reordered call fails. 1060001 follows
  // the start line directly because PluginStart sends it itself. The five arguments include the
  // program's path as the first.
  const std::vector<std::string> expected = {
      "lifecycle: message 1",
      "lifecycle: start",
      "lifecycle: message 1060001",
      "lifecycle: message 1000",
      "lifecycle: message 1001188",
      "lifecycle: message 450000215",
      "lifecycle: message 1002 with 5 arguments",
      std::string("lifecycle: argument ") + TAMRIK_HOST_EXE,
      "lifecycle: argument -plugins",
      std::string("lifecycle: argument ") + LIFECYCLE_PLUGINS_DIR,
      "lifecycle: argument -take",
      "lifecycle: argument value",
      "lifecycle: message 1001",
      "lifecycle: message 1001084",
      "lifecycle: end",
  };
  EXPECT_EQ(LifecycleLines(run.lines), expected);
}

// An export asked for that no module took (the renderer's plug-in is not there) did nothing:
// the run says so and fails, and the modules still end as usual.
TEST(HostProgram, AJobNoPluginTakesFailsTheRun) {
  TempFolderTree folder;
  const std::string exported = folder.MissingPath("cube.osc");
  const ProgramRun run = RunHost({"-plugins", LIFECYCLE_PLUGINS_DIR, "-ostrelBakeTexture", "size=64", "-ostrelSceneExport",
                                  "scene=cube.json;filename=" + exported});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(std::count(run.lines.begin(), run.lines.end(),
                       "host: no plug-in took -ostrelBakeTexture from the command line (no module of \"" +
                           std::string(LIFECYCLE_PLUGINS_DIR) + "\" runs its job); nothing of it was done"),
            1);
  EXPECT_EQ(LifecycleLines(run.lines).back(), "lifecycle: end");
  EXPECT_FALSE(std::filesystem::exists(exported));
}

TEST(HostProgram, ReportsAMissingPluginsFolder) {
  TempFolderTree folder;
  const ProgramRun run = RunHost({"-plugins", folder.MissingPath("plugins")});
  // Must stop the test here, since front() on an empty vector is undefined.
  ASSERT_FALSE(run.lines.empty());
  EXPECT_NE(run.lines.front().find("does not exist"), std::string::npos);
}

}  // namespace
