#pragma once
// Process-wide state of the core stand-in: the session, the universes, and what the core
// records of calls that have no visible effect here (read by the testing controls).
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "core_internal.h"

namespace ox {

struct RecordedPayload {
  std::string name;
  OtParamValueMap* values = nullptr;  // a copy, owned
  int flags = 0;
};
struct RecordedProfile {
  std::string scope;
  const OtNode* node = nullptr;
  uint64_t elapsed = 0;
};
struct RecordedDeviceSelection {
  const OtRenderSession* session = nullptr;
  int device_type = -1;  // -1: automatic
  std::vector<unsigned> ids;
};
struct RecordedCacheFlush {
  const OtUniverse* universe = nullptr;
  int flags = 0;
};
// Options of one OxSceneWrite call, as the caller passed them.
struct RecordedSceneWrite {
  std::string path;
  int mask = 0;
  bool binary = false;
  bool open_procs = false;
  float frame = 0.0f;
  bool append = false;
  bool written = false;
};
struct FakeDevice {
  unsigned id = 0;
  std::string name;
  unsigned total_mb = 0, free_mb = 0;
  std::string driver;  // the driver's version text; empty when unknown
};

struct CoreState {
  std::recursive_mutex mutex;
  bool active = false;
  int mode = 0;
  int begin_count = 0;  // OxBegin calls that began the core
  std::string app_string;
  std::chrono::steady_clock::time_point begin_time = std::chrono::steady_clock::now();
  std::vector<OtUniverse*> universes;
  OtUniverse* default_universe = nullptr;

  std::vector<std::string> plugin_folders;
  std::vector<std::string> plugin_libraries;
  std::string stats_file, profile_file;
  int stats_mode = 0;
  bool error_reporting = true;
  int qmr_dialog_mode = -1;  // -1 never asked, 0 disabled, else the mode shown
  std::vector<std::pair<std::string, std::string>> product_metadata;
  std::vector<RecordedPayload> payloads;
  std::vector<RecordedProfile> profiles;
  std::vector<RecordedDeviceSelection> device_selections;
  std::vector<RecordedCacheFlush> cache_flush_calls;
  std::vector<FakeDevice> gpus;
  int fail_metadata_loads = 0;  // testing: the next N metadata loads fail
  int fail_cache_flushes = 0;   // testing: the next N cache flushes fail
  int fail_scene_writes = 0;    // testing: the next N scene writes fail
  std::vector<RecordedSceneWrite> scene_writes;
  std::atomic<int> link_calls{0};    // OxNodeLinkOutput / OxNodeLink calls
  std::atomic<int> unlink_calls{0};  // OxNodeUnlink calls
};

CoreState& Core();

// Universe and node internals used across units.
OtUniverse* NewUniverseLocked(CoreState& core);
OtUniverse* DefaultUniverse();
OtUniverse* Resolve(const OtUniverse* universe);
void DestroyUniverse(OtUniverse* universe);
OtNode* CreateNodeIn(OtUniverse* universe, const OtNodeEntry* entry, OtString name);

// Installed node types (entries.cpp).
OtNodeEntry* InstallEntry(std::unique_ptr<OtNodeEntry> entry);
void FinishInstall(OtNodeEntry* entry);
bool UninstallEntry(const char* name);
std::vector<std::string> InstalledEntryNames();
int EntryTableErrors();
// Reads one more entry table (the format of entries/entry_table.h); its errors.
int AddEntryTable(const char* name, const char* text);
// Reads the entry table of a plug-in library (the table file beside it, in the entry-table
// format); its entries report the library as their file. Answers the number of errors.
int AddPluginEntryTable(const std::string& library, const std::string& table_path, const char* text);

// Messages: the warnings a session counts against its limit, from its begin to its end.
void BeginMessageSession();
void EndMessageSession();
// Back to the settings of a fresh process (registered callbacks stay).
void ResetMessageSettings();

}  // namespace ox
