#pragma once
// Test-only controls of the core stand-in: failure injection, fake devices, and what the
// core recorded of calls without a visible effect. The plug-in never includes this header.
#pragma GCC visibility push(default)
#include <functional>
#include <string>
#include <vector>

#include "ox/ox.h"
#include "ox_testing_render.h"
#include "ox_testing_vdb.h"

// Ends the core if it is active, destroys every universe, restores the message settings
// (registered callbacks stay) and forgets every recorded call, fake device and failure, and
// every colour configuration read.
void OxTestingReset();
// The version OxGetVersion reports (null: the stand-in's own, "7.3.4.1"); OxTestingReset
// restores it.
void OxTestingSetVersion(const char* version);

// The next `count` calls of OxMalloc return null, as when memory runs out.
void OxTestingRefuseNextAllocations(int count);
// The next `count` calls of OxMetaDataLoadFile fail (with an error message).
void OxTestingFailNextMetadataLoads(int count);
// The next `count` calls of OxUniverseCacheFlush fail (with an error message); they are
// recorded all the same.
void OxTestingFailNextCacheFlushes(int count);
// GPU devices the core reports (none by default), with their driver's version text (null:
// unknown).
void OxTestingAddGpu(unsigned id, const char* name, unsigned total_mb, unsigned free_mb, const char* driver = nullptr);
void OxTestingClearGpus();

// Errors found while reading the built-in node entry table (0 when it is clean).
int OxTestingEntryTableErrors();
// Adds the entries of a table text (format of entries/entry_table.h) for the rest of the
// process; an entry whose name is known already is replaced in lookups. Answers the number
// of malformed lines.
int OxTestingAddEntryTable(const char* name, const char* text);

// Recorded state and calls.
std::string OxTestingAppString();
int OxTestingBeginCount();  // OxBegin calls that started the core
long OxTestingLiveAllocationCount();  // blocks of OxMalloc not yet given to OxFree
std::vector<std::string> OxTestingPluginFolders();
std::vector<std::string> OxTestingPluginLibraries();
std::string OxTestingStatsFile();
int OxTestingStatsMode();
std::string OxTestingProfileFile();
bool OxTestingErrorReportingEnabled();
int OxTestingQMRDialogMode();  // -1 never asked, 0 disabled
std::vector<std::pair<std::string, std::string>> OxTestingProductMetadata();

struct OxTestingPayload {
  std::string name;
  const OtParamValueMap* values;  // owned by the core until OxTestingReset; null when none
  int flags;
};
std::vector<OxTestingPayload> OxTestingPayloads();

struct OxTestingProfileScope {
  std::string scope;
  const OtNode* node;
  uint64_t elapsed;
};
std::vector<OxTestingProfileScope> OxTestingProfileScopes();

struct OxTestingDeviceSelection {
  const OtRenderSession* session;
  int device_type;  // -1: automatic
  std::vector<unsigned> ids;
};
std::vector<OxTestingDeviceSelection> OxTestingDeviceSelections();

// Every OxUniverseCacheFlush call of a known universe (or of none), also those refused while
// a render of its universe (for none: of any universe) builds or renders.
struct OxTestingCacheFlush {
  const OtUniverse* universe;  // as passed (null: the default universe)
  int flags;
};
std::vector<OxTestingCacheFlush> OxTestingCacheFlushes();

// Calls of the colour-manager list queries (families, colour spaces and their names) since
// the last reset.
int OxTestingColorManagerListQueries();

// Core threads started by OxThreadCreate since the last reset.
int OxTestingCoreThreadCount();
// Where the last "code" of an "osl" node was read: -1 none since the last reset, 0 on a
// thread of the caller's, 1 on a core thread.
int OxTestingLastOslCompileThread();

// Calls of OxNodeLinkOutput (OxNodeLink included) and of OxNodeUnlink since the last reset,
// failed ones too.
int OxTestingLinkCalls();
int OxTestingUnlinkCalls();

// Parameter writes (set or reset through the OxNodeSet* calls) of a node since the last
// reset, and the nodes alive that were written to (a destroyed node is no longer named).
int OxTestingParameterWrites(const OtNode* node);
std::vector<const OtNode*> OxTestingWrittenNodes();
void OxTestingResetParameterWrites();
// Calls back, on the writing thread, whenever that parameter of that node is written; one
// watch at a time (a null callback removes it). OxTestingReset removes it too.
void OxTestingWatchParameter(const OtNode* node, const char* param, std::function<void()> callback);

// Number of universes alive.
int OxTestingUniverseCount();

// Volume files. Writes a small OpenVDB file: one grid per name, float or vector (vector
// voxels (1, 0, 0)), every voxel of the inclusive index box active (value 1), with the given
// uniform voxel size. Answers false when the file cannot be written.
struct OxTestingVolumeGrid {
  std::string name;
  bool vector = false;
  int min[3] = {0, 0, 0};
  int max[3] = {0, 0, 0};
  double voxel_size = 1.0;
};
bool OxTestingWriteVolumeFile(const std::string& path, const std::vector<OxTestingVolumeGrid>& grids);

// Volume-file queries since the last reset, in call order.
struct OxTestingVolumeQuery {
  std::string path;
  int kind;  // 1 grid names, 2 bounding box
  std::vector<std::string> grids;  // the names asked for (bounding box)
  bool on_core_thread;
  bool session_active;
};
std::vector<OxTestingVolumeQuery> OxTestingVolumeQueries();
// Arrays made by the core and not yet destroyed (any caller's).
long OxTestingLiveArrayCount();
#pragma GCC visibility pop
