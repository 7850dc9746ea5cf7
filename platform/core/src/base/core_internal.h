#pragma once
// Inner data of the core stand-in, shared by its units (never installed, never seen by the
// plug-in). Render units build on these structures.
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "ox/ox.h"

namespace ox {

struct ArrayDeleter {
  void operator()(OtArray* array) const { OxArrayDestroy(array); }
};
using ArrayPtr = std::unique_ptr<OtArray, ArrayDeleter>;

// One typed value: scalars in `raw`, strings in `str`, arrays owned in `array`.
struct Value {
  uint8_t type = OX_TYPE_NONE;  // OX_TYPE_ARRAY when an array is held
  alignas(8) unsigned char raw[sizeof(OtMatrix)] = {};
  OtString str;
  ArrayPtr array;

  template <class T>
  T As() const {
    static_assert(sizeof(T) <= sizeof(raw));
    T t;
    std::memcpy(&t, raw, sizeof(T));
    return t;
  }
  template <class T>
  void Put(uint8_t t, const T& v) {
    static_assert(sizeof(T) <= sizeof(raw));
    array.reset();
    str = OtString();
    std::memset(raw, 0, sizeof(raw));
    type = t;
    std::memcpy(raw, &v, sizeof(T));
  }
  void PutStr(OtString s) {
    Put<int>(OX_TYPE_STRING, 0);
    str = s;
  }
  void PutArray(OtArray* a) {
    Put<int>(OX_TYPE_ARRAY, 0);
    array.reset(a);
  }
  Value Clone() const;
};

// Converts a scalar value to `want` (numbers into each other, NODE/POINTER, ENUM from its
// index). False when the types do not convert.
bool ConvertScalar(const Value& in, uint8_t want, Value& out);

}  // namespace ox

namespace ox {
// Growing a vector with this allocator leaves the new bytes as they come from the heap:
// array data that its maker writes whole is written once, not cleared first.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <class U>
  UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using ArrayBytes = std::vector<unsigned char, UninitializedAllocator<unsigned char>>;
}  // namespace ox

struct OtArray {
  OtArray();
  ~OtArray();
  OtArray(const OtArray&) = delete;
  OtArray& operator=(const OtArray&) = delete;
  uint32_t elements = 0;
  uint8_t keys = 0;
  uint8_t type = OX_TYPE_NONE;
  ox::ArrayBytes data;  // elements × keys values of the type's size
  mutable std::atomic<int> maps{0};
};

struct OtParamEntry {
  OtString name;
  uint8_t type = OX_TYPE_NONE;
  uint8_t array_type = OX_TYPE_NONE;  // element type of ARRAY parameters
  ox::Value default_value;            // of `type` (ENUM: INT index; ARRAY: the default array)
  std::vector<OtString> enum_values;
  int index = 0;                      // position in the entry's list
  mutable OtParamValue public_default;  // filled on first OxParamGetDefault
  mutable std::once_flag public_default_once;
};

struct OtNodeEntry {
  OtString name;
  int type = 0;
  int derived_type = 0;
  uint8_t output_type = OX_TYPE_NONE;
  std::vector<std::unique_ptr<OtParamEntry>> params;
  std::vector<std::unique_ptr<OtParamEntry>> outputs;  // named outputs, if several
  std::string filename;                                // plug-in file, empty for built-ins
  std::string version;
  // Custom types (OxNodeEntryInstall); both tables are copies owned by the entry.
  bool installed = false;
  OxCommonMethods common;
  OxDriverMethods driver;
  bool has_driver_methods = false;
  void* plugin_data = nullptr;

  const OtParamEntry* FindParam(OtString param_name) const;
};

struct OtUserParamEntry {
  OtString name;
  uint8_t category = OX_USERDEF_CONSTANT;
  uint8_t type = OX_TYPE_NONE;
  uint8_t array_type = OX_TYPE_NONE;
};

namespace ox {
struct ParamSlot {
  Value value;
  bool set = false;  // set since creation (scene files write only these)
};
struct UserParam {
  OtUserParamEntry decl;
  ParamSlot slot;
  bool companion = false;  // the "<name>idxs" array of an indexed parameter
};
struct Link {
  OtNode* source = nullptr;
  int output_index = -1;  // -1: the main output
  int component = -1;     // -1: the whole output
};
}  // namespace ox

struct OtNode {
  OtUniverse* universe = nullptr;
  const OtNodeEntry* entry = nullptr;
  OtString name;
  const OtNode* parent = nullptr;
  bool disabled = false;
  void* local_data = nullptr;
  bool driver_multiple_outputs = false;
  std::vector<ox::ParamSlot> params;                    // parallel to entry->params
  std::vector<std::unique_ptr<ox::UserParam>> user_params;  // in declaration order
  std::map<std::string, ox::Link> links;                // by input as written ("p", "p.r", "p[2]")
  uint64_t serial = 0;                                  // creation order in the universe
  // Parameter writes since the last reset, for the tests: kept on the node, which a write
  // has at hand, rather than in one locked table every write of every node went through.
  std::atomic<int> parameter_writes{0};
};

struct OtUniverse {
  mutable std::recursive_mutex mutex;  // guards the node list
  std::vector<std::unique_ptr<OtNode>> nodes;  // creation order; nodes[0] is the options node
  OtNode* options = nullptr;
  uint64_t next_serial = 0;
  int cache_flushes = 0;               // OR of the flags flushed so far
  OtNode* target_operator = nullptr;
  OtRenderSession* render_session = nullptr;  // set by the render units
  // By renders: each procedural's file and whether its nodes were loaded.
  std::map<const OtNode*, std::pair<std::string, bool>> expanded_procedurals;
};

// Outputs handed to drivers by a render.
struct OtOutputIterator {
  struct Output {
    OtString name;
    int pixel_type = OX_TYPE_RGBA;
    const void* data = nullptr;  // bucket values inside ProcessBucket
  };
  std::vector<Output> outputs;
  size_t next = 0;
};
struct OtSampleIterator {};

namespace ox {

// Node entries: built-in table plus installed types. Pointers stay valid for the process.
const OtNodeEntry* FindEntry(OtString name);
std::vector<const OtNodeEntry*> AllEntries();

// Messages with a universe (metadata "universe") and an explicit mask.
void EmitMessage(int mask, int severity, const OtUniverse* universe, const char* text);
// Whether a render session of the universe (null: of any universe) is building or rendering.
bool IsRenderRunningOn(const OtUniverse* universe);
void EmitMessagef(int mask, int severity, const OtUniverse* universe, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Calls of a custom node type's methods (nothing for built-in types).
void CallNodeInitialize(OtNode* node);
void CallNodeUpdate(OtNode* node);
void CallNodeFinish(OtNode* node);

// Called first when a universe is destroyed (render units end its render session there).
using UniverseHook = void (*)(OtUniverse* universe);
void SetUniverseDestroyHook(UniverseHook hook);
// Called at OxEnd before the universes go (render units stop their renders).
using CoreHook = void (*)();
void SetCoreEndHook(CoreHook hook);

// Counts a parameter write for the tests and calls a watch on (node, parameter).
void RecordParameterWrite(const OtNode* node, OtString param);
void ResetParameterWrites();
// OSL nodes (osl.cpp): whether a parameter is the "code" of an "osl" node, and reading its
// code's parameter list into the node's entry (after the code was stored).
bool IsOslCode(const OtNode* node, const OtParamEntry* param);
void CompileOslCode(OtNode* node);
// -1 before any read of OSL code, 0 when the last one ran outside a core thread, 1 on one.
int LastOslCompileThread();
void ResetOslRecords();

// Core threads (thread.cpp): whether the caller runs on one, and how many were started.
bool OnCoreThread();
int CoreThreadsStarted();
void ResetCoreThreadCount();
// Forgets the recorded volume-file queries.
void ResetVolumeQueries();

// Every universe alive (for OxEnd and the render units).
std::vector<OtUniverse*> AllUniverses();

// Colour management: forgets every configuration read; the list calls since the last reset.
void ResetColorManagement();
int ColorManagerListQueries();

// Parameter access by name: the slot of an entry or user parameter, with its type.
struct ParamRef {
  ParamSlot* slot = nullptr;
  uint8_t type = OX_TYPE_NONE;
  uint8_t array_type = OX_TYPE_NONE;
  const OtParamEntry* entry_param = nullptr;    // null for user parameters
  const OtUserParamEntry* user_param = nullptr;
};
ParamRef FindParamRef(const OtNode* node, OtString name);
// The zero value of a type (identity matrix, empty string, empty array of `array_type`).
Value ZeroValue(uint8_t type, uint8_t array_type = OX_TYPE_NONE);

// Loads the files of the universe's procedurals into it (procedural.cpp); called by renders.
void ExpandProceduralsForRender(OtUniverse* universe);
// Whether a render loaded the procedural's file in its place.
bool WasProceduralExpanded(const OtNode* procedural);
}  // namespace ox
// Sets the count of OxTestingProceduralExpansionCount to 0 (OxTestingReset).
void OxTestingResetProceduralExpansions();
