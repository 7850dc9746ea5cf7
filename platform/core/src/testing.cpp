// The test-only controls of ox_testing.h.
#include "ox_testing.h"

#include "core_state.h"

namespace {
// Runs a callable on the shared core state while holding its mutex, which nearly every control
// below uses to read or change that state. The auto return type drops references, so a getter's
// string or vector is copied out before the lock is released. The callable must not call Locked
// again, as the mutex is already held.
template <class F>
auto Locked(F f) {
  ox::CoreState& core = ox::Core();
  std::lock_guard lock(core.mutex);
  return f(core);
}
}  // namespace

void OxTestingReset() {
  // An open session is ended before its universes are destroyed. These steps run before Locked
  // takes the mutex, so the functions they call are free to lock it themselves.
  if (OxOstrelIsActive()) OxEnd();
  for (OtUniverse* u : ox::AllUniverses()) OxUniverseDestroy(u);
  ox::ResetMessageSettings();
  ox::ResetColorManagement();
  Locked([](ox::CoreState& c) {
    // Clearing the vector would only drop the handles, so each map is destroyed first.
    for (auto& p : c.payloads) OxParamValueMapDestroy(p.values);
    c.payloads.clear();
    c.profiles.clear();
    c.device_selections.clear();
    c.cache_flush_calls.clear();
    c.gpus.clear();
    c.product_metadata.clear();
    c.plugin_folders.clear();
    c.plugin_libraries.clear();
    c.app_string.clear();
    c.stats_file.clear();
    c.profile_file.clear();
    c.stats_mode = 0;
    c.error_reporting = true;
    // Unlike stats_mode, which goes back to 0, this mode's reset value is -1.
    c.qmr_dialog_mode = -1;
    c.fail_metadata_loads = 0;
    c.begin_count = 0;
    return 0;
  });
}

// Sets the counter rather than adding to it: a call with 3 and then one with 1 leaves 1, and 0
// cancels what is pending.
void OxTestingFailNextMetadataLoads(int count) {
  Locked([&](ox::CoreState& c) { return c.fail_metadata_loads = count; });
}
void OxTestingAddGpu(unsigned id, const char* name, unsigned total_mb, unsigned free_mb) {
  Locked([&](ox::CoreState& c) {
    // A null name is stored as an empty string. Ids are not compared with earlier entries, so
    // adding id 0 twice leaves two GPUs, in call order.
    c.gpus.push_back({id, name ? name : "", total_mb, free_mb});
    return 0;
  });
}
// Empties only the GPU list; OxTestingReset does this along with everything else.
void OxTestingClearGpus() {
  Locked([](ox::CoreState& c) {
    c.gpus.clear();
    return 0;
  });
}
int OxTestingEntryTableErrors() { return ox::EntryTableErrors(); }
int OxTestingAddEntryTable(const char* name, const char* text) { return ox::AddEntryTable(name, text); }
int OxTestingColorManagerListQueries() { return ox::ColorManagerListQueries(); }

std::string OxTestingAppString() { return Locked([](ox::CoreState& c) { return c.app_string; }); }
int OxTestingBeginCount() { return Locked([](ox::CoreState& c) { return c.begin_count; }); }
std::vector<std::string> OxTestingPluginFolders() { return Locked([](ox::CoreState& c) { return c.plugin_folders; }); }
std::vector<std::string> OxTestingPluginLibraries() {
  return Locked([](ox::CoreState& c) { return c.plugin_libraries; });
}
std::string OxTestingStatsFile() { return Locked([](ox::CoreState& c) { return c.stats_file; }); }
int OxTestingStatsMode() { return Locked([](ox::CoreState& c) { return c.stats_mode; }); }
std::string OxTestingProfileFile() { return Locked([](ox::CoreState& c) { return c.profile_file; }); }
bool OxTestingErrorReportingEnabled() { return Locked([](ox::CoreState& c) { return c.error_reporting; }); }
int OxTestingQMRDialogMode() { return Locked([](ox::CoreState& c) { return c.qmr_dialog_mode; }); }
std::vector<std::pair<std::string, std::string>> OxTestingProductMetadata() {
  return Locked([](ox::CoreState& c) { return c.product_metadata; });
}
// The values handle is passed on without cloning the map, and OxTestingReset destroys that map, so
// don't use it after a reset.
std::vector<OxTestingPayload> OxTestingPayloads() {
  return Locked([](ox::CoreState& c) {
    std::vector<OxTestingPayload> out;
    for (auto& p : c.payloads) out.push_back({p.name, p.values, p.flags});
    return out;
  });
}
std::vector<OxTestingProfileScope> OxTestingProfileScopes() {
  return Locked([](ox::CoreState& c) {
    std::vector<OxTestingProfileScope> out;
    for (auto& p : c.profiles) out.push_back({p.scope, p.node, p.elapsed});
    return out;
  });
}
std::vector<OxTestingDeviceSelection> OxTestingDeviceSelections() {
  return Locked([](ox::CoreState& c) {
    std::vector<OxTestingDeviceSelection> out;
    for (auto& s : c.device_selections) out.push_back({s.session, s.device_type, s.ids});
    return out;
  });
}
std::vector<OxTestingCacheFlush> OxTestingCacheFlushes() {
  return Locked([](ox::CoreState& c) {
    std::vector<OxTestingCacheFlush> out;
    for (auto& f : c.cache_flush_calls) out.push_back({f.universe, f.flags});
    return out;
  });
}
int OxTestingUniverseCount() { return Locked([](ox::CoreState& c) { return int(c.universes.size()); }); }
