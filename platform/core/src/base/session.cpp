// The core session and the calls the core only records here.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core_internal.h"
#include "core_state.h"
#include "ox_testing.h"

namespace ox {

namespace {
// Run by OxEnd before any universe is destroyed; null means no hook.
CoreHook g_core_end_hook = nullptr;
}

CoreState& Core() {
  static auto* core = new CoreState;  // kept to the end of the process: callers outlive statics
  return *core;
}

void SetCoreEndHook(CoreHook hook) { g_core_end_hook = hook; }

}  // namespace ox

void OxSetAppString(const char* app) {
  ox::CoreState& core = ox::Core();
  std::lock_guard lock(core.mutex);
  core.app_string = app ? app : "";
}

// A second call while active changes nothing: mode, count and start time stay those of the first.
void OxBegin(int mode) {
  ox::CoreState& core = ox::Core();
  std::lock_guard lock(core.mutex);
  if (core.active) {
    OxMsgWarning("OxBegin: the core is already active");
    return;
  }
  core.active = true;
  core.mode = mode;
  ++core.begin_count;
  core.begin_time = std::chrono::steady_clock::now();
  ox::BeginMessageSession();
}

// Teardown runs in a fixed order: hook, universes, node entries, message session, then the active
// flag. The mutex is taken only for short steps and is free while the hook and DestroyUniverse
// run, so both can lock it themselves.
void OxEnd() {
  ox::CoreState& core = ox::Core();
  std::vector<OtUniverse*> universes;
  {
    std::lock_guard lock(core.mutex);
    if (!core.active) {
      OxMsgWarning("OxEnd: the core is not active");
      return;
    }
  }
  if (ox::g_core_end_hook) ox::g_core_end_hook();
  {
    std::lock_guard lock(core.mutex);
    // A copy is walked, so the core's own list can change during destruction without upsetting the
    // loop.
    universes = core.universes;
  }
  // Goes from the last universe in the list to the first.
  for (auto it = universes.rbegin(); it != universes.rend(); ++it) ox::DestroyUniverse(*it);
  // Types installed with methods and the entries of plug-in libraries' tables leave; the
  // universes are gone, so no node of a table entry is left to finish.
  for (const std::string& name : ox::InstalledEntryNames())
    if (!OxNodeEntryUninstall(name.c_str())) ox::UninstallEntry(name.c_str());
  ox::EndMessageSession();
  std::lock_guard lock(core.mutex);
  // Cleared last, so OxOstrelIsActive still answers true during the hook and the teardown.
  // Emptying the library list lets the next session load the same files again.
  core.active = false;
  core.plugin_folders.clear();
  core.plugin_libraries.clear();
}

bool OxOstrelIsActive() {
  ox::CoreState& core = ox::Core();
  std::lock_guard lock(core.mutex);
  return core.active;
}

// OxEnd leaves the mode alone, so after a session this still gives the mode of the last OxBegin.
int OxGetSessionMode() {
  ox::CoreState& core = ox::Core();
  std::lock_guard lock(core.mutex);
  return core.mode;
}

// Takes folders separated by ';' only. A missing folder gives a warning and the rest are still
// handled.
void OxLoadPlugins(const char* path) {
  if (!path) return;
  namespace fs = std::filesystem;
  std::stringstream folders(path);
  std::string folder;
  while (std::getline(folders, folder, ';')) {
    if (folder.empty()) continue;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
      OxMsgWarning("OxLoadPlugins: no such folder: %s", folder.c_str());
      continue;
    }
    std::vector<fs::path> files;
    for (const auto& item : fs::directory_iterator(folder, ec))
      if (item.is_regular_file(ec)) files.push_back(item.path());
    // Directory iteration has no specified order; sorting makes libraries register in the same
    // order on each run.
    std::sort(files.begin(), files.end());
    std::vector<fs::path> newLibraries;
    {
      ox::CoreState& core = ox::Core();
      // The lock covers only the bookkeeping. New libraries are gathered in a local list so that
      // their tables are read and added after it is released.
      std::lock_guard lock(core.mutex);
      core.plugin_folders.push_back(folder);
      for (const fs::path& f : files) {
        if (f.extension() != ".so") continue;
        if (std::find(core.plugin_libraries.begin(), core.plugin_libraries.end(), f.string()) != core.plugin_libraries.end())
          continue;  // loaded once per core session
        core.plugin_libraries.push_back(f.string());
        newLibraries.push_back(f);
      }
    }
    // A library's node entries are listed in the entry table beside it ("<name>.entries").
    for (const fs::path& library : newLibraries) {
      fs::path table = library;
      // "/p/foo.so" gives "/p/foo.entries". A library without a readable table stays recorded but
      // adds no entries.
      table.replace_extension(".entries");
      std::ifstream in(table, std::ios::binary);
      if (!in) continue;
      std::stringstream text;
      text << in.rdbuf();
      ox::AddPluginEntryTable(library.string(), table.string(), text.str().c_str());
    }
  }
}

void OxStatsSetFileName(const char* path) {
  ox::CoreState& core = ox::Core();
  std::lock_guard lock(core.mutex);
  core.stats_file = path ? path : "";
}
void OxStatsSetMode(int mode) {
  ox::CoreState& core = ox::Core();
  std::lock_guard lock(core.mutex);
  core.stats_mode = mode;
}
void OxProfileSetFileName(const char* path) {
  ox::CoreState& core = ox::Core();
  std::lock_guard lock(core.mutex);
  core.profile_file = path ? path : "";
}

// Gives 0 while no profile file is set, else steady-clock nanoseconds. The clock's epoch is
// arbitrary, so only the difference of two readings means anything.
uint64_t OxProfileCounter() {
  ox::CoreState& core = ox::Core();
  std::lock_guard lock(core.mutex);
  if (core.profile_file.empty()) return 0;
  return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch()).count());
}

void OxProfileUpdate(uint64_t before, uint64_t after, const char* scope_name, const OtNode* node) {
  ox::CoreState& core = ox::Core();
  std::lock_guard lock(core.mutex);
  // A reversed pair counts as 0: with before 5 and after 3 the unsigned subtraction would wrap to
  // a huge number.
  core.profiles.push_back({scope_name ? scope_name : "", node, after >= before ? after - before : 0});
}

void OxQMRSendPayload(OtString name, const OtParamValueMap* values, int flags) {
  ox::CoreState& core = ox::Core();
  std::lock_guard lock(core.mutex);
  // The map is copied, so the record does not depend on the caller's map. The core owns the copy
  // until OxTestingReset destroys it.
  core.payloads.push_back({name.str(), values ? OxParamValueMapCopy(values) : nullptr, flags});
}
void OxQMRAddProductMetadata(OtString key, OtString value) {
  ox::CoreState& core = ox::Core();
  std::lock_guard lock(core.mutex);
  core.product_metadata.emplace_back(key.str(), value.str());
}
void OxQMRDisplayDialogWindow(int mode) {
  ox::CoreState& core = ox::Core();
  std::lock_guard lock(core.mutex);
  core.qmr_dialog_mode = mode;
}
void OxQMRDisableDialogWindow() {
  ox::CoreState& core = ox::Core();
  std::lock_guard lock(core.mutex);
  core.qmr_dialog_mode = 0;
}
void OxErrorReportingSetEnabled(bool enabled) {
  ox::CoreState& core = ox::Core();
  std::lock_guard lock(core.mutex);
  core.error_reporting = enabled;
}

namespace {
std::string g_reportedVersion;  // set by tests; empty: the stand-in's own
}  // namespace

// The pointer to a version set by a test holds only until the next OxTestingSetVersion call.
const char* OxGetVersion() { return g_reportedVersion.empty() ? OxGetVersionString() : g_reportedVersion.c_str(); }

void OxTestingSetVersion(const char* version) { g_reportedVersion = version ? version : ""; }
const char* OxGetCopyrightNotices(int full) {
  return full ? "Ostrel core stand-in. Uses zlib, OpenImageIO and OpenColorIO under their own licences."
              : "Ostrel core stand-in.";
}
