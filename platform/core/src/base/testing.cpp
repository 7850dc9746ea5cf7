// The test-only controls of ox_testing.h.
#include "ox_testing.h"
#include "ox_testing_scene.h"
#include "ox_testing_nodes.h"
#include "ox_testing_procedural.h"
#include "ox_testing_hold.h"

#include <atomic>
#include <thread>

#include "core_internal.h"
#include "core_state.h"

namespace {
// Runs f on the core state with the mutex held. The result is returned by value and is built
// before the lock is released, so callers get a snapshot that later changes to the core do not
// touch.
template <class F>
auto Locked(F f) {
  ox::CoreState& core = ox::Core();
  std::lock_guard lock(core.mutex);
  return f(core);
}
}  // namespace

// Brings the core back to a known state between tests. Pending test controls are lifted first so
// that they do not interfere with the teardown, then the session and universes go, and the
// recorded calls and settings are cleared last.
void OxTestingReset() {
  OxTestingReleaseRenders();
  OxTestingRefuseNextAllocations(0);
  OxTestingFailNextNodes(nullptr, 0);
  // OxEnd warns when the core is not active, hence the check.
  if (OxOstrelIsActive()) OxEnd();
  // Catches universes that are still listed when no session was active to end.
  for (OtUniverse* u : ox::AllUniverses()) OxUniverseDestroy(u);
  ox::ResetMessageSettings();
  ox::ResetColorManagement();
  ox::ResetCoreThreadCount();
  ox::ResetVolumeQueries();
  ox::ResetOslRecords();
  ox::ResetParameterWrites();
  OxTestingSetVersion(nullptr);
  Locked([](ox::CoreState& c) {
    // The records hold plain pointers to map copies made by OxQMRSendPayload, so the maps must be
    // destroyed before the list is cleared. Maps handed out by OxTestingPayloads become invalid
    // here.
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
    // Differs from the 0 that OxQMRDisableDialogWindow stores, so a test can tell "disabled" from
    // "never called".
    c.qmr_dialog_mode = -1;
    c.fail_metadata_loads = 0;
    c.fail_cache_flushes = 0;
    c.fail_scene_writes = 0;
    c.scene_writes.clear();
    OxTestingResetProceduralExpansions();
    c.begin_count = 0;
    c.link_calls = 0;
    c.unlink_calls = 0;
    return 0;
  });
}

// The count replaces the earlier one and does not add to it: 2 followed by 1 leaves 1, and 0
// cancels. The two setters below work the same way.
void OxTestingFailNextMetadataLoads(int count) {
  Locked([&](ox::CoreState& c) { return c.fail_metadata_loads = count; });
}
void OxTestingFailNextCacheFlushes(int count) {
  Locked([&](ox::CoreState& c) { return c.fail_cache_flushes = count; });
}
void OxTestingFailNextSceneWrites(int count) {
  Locked([&](ox::CoreState& c) { return c.fail_scene_writes = count; });
}
std::vector<OxTestingSceneWrite> OxTestingSceneWrites() {
  return Locked([](ox::CoreState& c) {
    std::vector<OxTestingSceneWrite> out;
    for (const ox::RecordedSceneWrite& w : c.scene_writes)
      out.push_back({w.path, w.mask, w.binary, w.open_procs, w.frame, w.append, w.written});
    return out;
  });
}
void OxTestingAddGpu(unsigned id, const char* name, unsigned total_mb, unsigned free_mb, const char* driver) {
  Locked([&](ox::CoreState& c) {
    c.gpus.push_back({id, name ? name : "", total_mb, free_mb, driver ? driver : ""});
    return 0;
  });
}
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
// Only the list is copied: the value maps still belong to the core, so callers must not destroy
// them or use them after OxTestingReset.
std::vector<OxTestingPayload> OxTestingPayloads() {
  return Locked([](ox::CoreState& c) {
    std::vector<OxTestingPayload> out;
    for (auto& p : c.payloads) out.push_back({p.name, p.values, p.flags});
    return out;
  });
}
// The node pointers are those passed to OxProfileUpdate and may outlive their nodes; compare them,
// but do not follow them once a node is destroyed.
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

// Plays the renderer's part for a driver: Open once, then PrepareBucket and ProcessBucket for each
// bucket, then Close once. Methods the driver leaves null are skipped, and a null node or one
// without driver methods does nothing. With more than one thread, `values` is called from several
// threads at once and must allow that.
void OxTestingFeedDriver(OtNode* driver, const std::vector<OxTestingFeedOutput>& outputs, int width, int height,
                         const std::vector<OxTestingFeedBucket>& buckets, int threads, OxTestingFeedValues values,
                         void* user) {
  const OtNodeEntry* entry = driver ? OxNodeGetNodeEntry(driver) : nullptr;
  if (!entry || !entry->has_driver_methods) return;
  const OxDriverMethods& m = entry->driver;
  // Builds a fresh output list for each call, so threads share no iterator. Without a bucket, as
  // for Open and Close, the outputs carry names and types but null data.
  auto iterator = [&](const OxTestingFeedBucket* bucket) {
    OtOutputIterator iter;
    for (size_t i = 0; i < outputs.size(); ++i)
      iter.outputs.push_back({OtString(outputs[i].name), outputs[i].pixel_type,
                              bucket ? values(static_cast<int>(i), *bucket, user) : nullptr});
    return iter;
  };
  // The upper bounds are inclusive: 640 x 480 gives 0, 0, 639, 479.
  const OtBBox2 window{0, 0, width - 1, height - 1};
  if (m.Open) {
    OtOutputIterator iter = iterator(nullptr);
    m.Open(driver, &iter, window, window, 64);
  }
  // Shared by the workers: each fetch-and-increment hands out a different index, so a bucket is
  // processed exactly once, though which thread gets it varies.
  std::atomic<size_t> next{0};
  auto work = [&](int thread) {
    for (size_t i = next++; i < buckets.size(); i = next++) {
      const OxTestingFeedBucket& b = buckets[i];
      if (m.PrepareBucket) m.PrepareBucket(driver, b.x, b.y, b.width, b.height, static_cast<uint16_t>(thread));
      if (m.ProcessBucket) {
        OtOutputIterator iter = iterator(&b);
        m.ProcessBucket(driver, &iter, nullptr, b.x, b.y, b.width, b.height, static_cast<uint16_t>(thread));
      }
    }
  };
  std::vector<std::thread> pool;
  // The calling thread is worker 0, so 4 threads start 3 more, and a count of 1 or less runs all
  // buckets on the caller.
  for (int t = 1; t < threads; ++t) pool.emplace_back(work, t);
  work(0);
  // Close must not run while a bucket is still being processed, so the workers are joined first.
  for (std::thread& t : pool) t.join();
  if (m.Close) {
    OtOutputIterator iter = iterator(nullptr);
    m.Close(driver, &iter);
  }
}

int OxTestingCoreThreadCount() { return ox::CoreThreadsStarted(); }
int OxTestingLastOslCompileThread() { return ox::LastOslCompileThread(); }

// The link counters are atomic and are read without the mutex.
int OxTestingLinkCalls() { return ox::Core().link_calls.load(); }
int OxTestingUnlinkCalls() { return ox::Core().unlink_calls.load(); }
