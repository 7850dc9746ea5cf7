// Messages: console, log file and registered callbacks.
#include <algorithm>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>
#include <unistd.h>

#include "core_internal.h"
#include "core_state.h"

namespace ox {
namespace {

struct Callback {
  OxMsgCallback fn = nullptr;
  int mask = 0;
  void* user = nullptr;
};

// One mutex guards all of this. It is not recursive, so code that holds it must not emit a
// message.
struct MessageState {
  std::mutex mutex;
  std::map<unsigned, Callback> callbacks;
  // Calls of each callback in progress, by id and calling thread: a deregistration waits for
  // them (except its own thread's), so no call reaches a callback's data after it returned.
  std::multimap<unsigned, std::thread::id> calling;
  std::condition_variable called;
  // Starts at 1 because registration answers 0 when it refuses a null callback.
  unsigned next_id = 1;
  int console_flags = OX_LOG_WARNINGS | OX_LOG_ERRORS;
  // An entry here overrides the global flags for its universe, even when its value is 0.
  std::map<const OtUniverse*, int> universe_console_flags;
  int log_file_flags = 0;
  std::map<const OtUniverse*, int> universe_log_file_flags;
  std::string log_file_name;
  std::ofstream log_file;
  // Negative means no limit. With a limit of 2, the first two warnings of a session see counts 0
  // and 1 and pass; the third sees 2 and is dropped everywhere, callbacks included.
  int max_warnings = -1;
  int warnings = 0;  // of the running session
  bool in_session = false;
};

MessageState& State() {
  static MessageState state;
  return state;
}

const char* LevelName(int severity) {
  switch (severity) {
    case OX_SEVERITY_WARNING: return "WARNING ";
    case OX_SEVERITY_ERROR: return "ERROR   ";
    default: return "";
  }
}

// The caller holds the state's mutex while the map is read.
int FlagsFor(const std::map<const OtUniverse*, int>& per_universe, int global, const OtUniverse* u) {
  auto it = per_universe.find(u);
  return it == per_universe.end() ? global : it->second;
}

}  // namespace

void ResetMessageSettings() {
  MessageState& s = State();
  std::lock_guard lock(s.mutex);
  s.console_flags = OX_LOG_WARNINGS | OX_LOG_ERRORS;
  s.universe_console_flags.clear();
  s.log_file_flags = 0;
  s.universe_log_file_flags.clear();
  if (s.log_file.is_open()) s.log_file.close();
  s.log_file_name.clear();
  s.max_warnings = -1;
  s.warnings = 0;
  s.in_session = false;
}

void BeginMessageSession() {
  MessageState& s = State();
  std::lock_guard lock(s.mutex);
  s.warnings = 0;
  s.in_session = true;
}

void EndMessageSession() {
  MessageState& s = State();
  std::lock_guard lock(s.mutex);
  s.warnings = 0;
  s.in_session = false;
}

// Works in two stages: under the lock it writes the console and log file and copies the matching
// callbacks, then it calls them without the lock. A callback may therefore emit messages or change
// registrations itself.
void EmitMessage(int mask, int severity, const OtUniverse* universe, const char* text) {
  MessageState& s = State();
  std::vector<Callback> targets;
  std::vector<unsigned> ids;
  std::string line;
  {
    std::lock_guard lock(s.mutex);
    // The limit counts the warnings of a session: between sessions none is dropped.
    if (severity == OX_SEVERITY_WARNING && s.in_session && s.max_warnings >= 0 && s.warnings++ >= s.max_warnings)
      return;
    const auto elapsed = std::chrono::steady_clock::now() - Core().begin_time;
    const long secs = long(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
    char stamp[32];
    // Time since the core began: 3725 seconds print as 01:02:05. Hours are not wrapped at 24.
    std::snprintf(stamp, sizeof stamp, "%02ld:%02ld:%02ld ", secs / 3600, (secs / 60) % 60, secs % 60);
    line = std::string(stamp) + LevelName(severity) + "| " + (text ? text : "");
    // Written under the lock, so lines from several threads stay whole and come in the same order
    // in the console and the log file.
    if (mask & FlagsFor(s.universe_console_flags, s.console_flags, universe)) std::fprintf(stderr, "%s\n", line.c_str());
    if (s.log_file.is_open() && (mask & FlagsFor(s.universe_log_file_flags, s.log_file_flags, universe)))
      s.log_file << line << '\n' << std::flush;
    for (auto& [id, cb] : s.callbacks)
      if (cb.mask & mask) {
        // A copy, because the map may change once the lock is released; a mask changed meanwhile
        // counts from the next message.
        targets.push_back(cb);
        ids.push_back(id);
        // Noted before the lock is released. Otherwise a deregistration could find no call in
        // progress and return just before this thread makes one.
        s.calling.emplace(id, std::this_thread::get_id());
      }
  }
  if (targets.empty()) return;
  // Stays null for a message without a universe, so callbacks must expect that. The map is
  // destroyed after the last call and must not be kept.
  OtParamValueMap* metadata = nullptr;
  if (universe) {
    metadata = OxParamValueMap();
    OxParamValueMapSetPtr(metadata, "universe", const_cast<OtUniverse*>(universe));
  }
  // Callbacks run on the emitting thread, one after another in the order of their ids, and hold up
  // that thread until they return.
  for (const Callback& cb : targets) cb.fn(mask, severity, line.c_str(), metadata, cb.user);
  OxParamValueMapDestroy(metadata);
  {
    std::lock_guard lock(s.mutex);
    for (const unsigned id : ids) {
      auto [first, last] = s.calling.equal_range(id);
      // Removes one entry only. A callback that emits a message can be entered again on the same
      // thread, which leaves two equal entries, and each level must take away just its own. The
      // break is also needed because the erased iterator cannot be advanced.
      for (auto it = first; it != last; ++it)
        if (it->second == std::this_thread::get_id()) {
          s.calling.erase(it);
          break;
        }
    }
  }
  // Wakes every waiting deregistration, as each may wait for a different id; each checks its own
  // condition again.
  s.called.notify_all();
}

void EmitMessagef(int mask, int severity, const OtUniverse* universe, const char* format, ...) {
  // Longer texts are cut to 4095 characters and the closing null.
  char buf[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  EmitMessage(mask, severity, universe, buf);
}

}  // namespace ox

namespace {
void Emit(int mask, int severity, const char* format, va_list args) {
  char buf[4096];
  std::vsnprintf(buf, sizeof buf, format ? format : "", args);
  ox::EmitMessage(mask, severity, nullptr, buf);
}
}  // namespace

// A va_list has to be started in the variadic function itself, so each level gets its own small
// function around the shared Emit.
#define OX_DEFINE_MSG(fn, mask, severity) \
  void fn(const char* format, ...) {      \
    va_list args;                         \
    va_start(args, format);               \
    Emit(mask, severity, format, args);   \
    va_end(args);                         \
  }
OX_DEFINE_MSG(OxMsgInfo, OX_LOG_INFO, OX_SEVERITY_INFO)
OX_DEFINE_MSG(OxMsgDebug, OX_LOG_DEBUG, OX_SEVERITY_DEBUG)
OX_DEFINE_MSG(OxMsgWarning, OX_LOG_WARNINGS, OX_SEVERITY_WARNING)
OX_DEFINE_MSG(OxMsgError, OX_LOG_ERRORS, OX_SEVERITY_ERROR)
#undef OX_DEFINE_MSG

unsigned OxMsgRegisterCallback(OxMsgCallback callback, int mask, void* user_data) {
  if (!callback) return 0;
  ox::MessageState& s = ox::State();
  std::lock_guard lock(s.mutex);
  const unsigned id = s.next_id++;
  s.callbacks[id] = {callback, mask, user_data};
  return id;
}
// Erases first, so that no later message picks the callback up, then waits for the calls already
// running. The wait releases the mutex, which those calls need to sign off. A caller must not hold
// a lock that the callback takes, or both wait forever.
void OxMsgDeregisterCallback(unsigned id) {
  ox::MessageState& s = ox::State();
  std::unique_lock lock(s.mutex);
  s.callbacks.erase(id);
  s.called.wait(lock, [&] {
    auto [first, last] = s.calling.equal_range(id);
    return std::all_of(first, last, [](const auto& call) { return call.second == std::this_thread::get_id(); });
  });
}
void OxMsgSetCallbackMask(unsigned id, int mask) {
  ox::MessageState& s = ox::State();
  std::lock_guard lock(s.mutex);
  auto it = s.callbacks.find(id);
  if (it != s.callbacks.end()) it->second.mask = mask;
}
// An unknown id answers 0, the same as a callback registered with an empty mask.
int OxMsgGetCallbackMask(unsigned id) {
  ox::MessageState& s = ox::State();
  std::lock_guard lock(s.mutex);
  auto it = s.callbacks.find(id);
  return it == s.callbacks.end() ? 0 : it->second.mask;
}

void OxMsgSetConsoleFlags(const OtUniverse* universe, int flags) {
  ox::MessageState& s = ox::State();
  std::lock_guard lock(s.mutex);
  if (universe) s.universe_console_flags[universe] = flags;
  else {
    // Setting the global flags also drops the per-universe ones: a universe set to its own flags
    // earlier follows the global value again until it is set anew.
    s.console_flags = flags;
    s.universe_console_flags.clear();
  }
}
int OxMsgGetConsoleFlags(const OtUniverse* universe) {
  ox::MessageState& s = ox::State();
  std::lock_guard lock(s.mutex);
  return ox::FlagsFor(s.universe_console_flags, s.console_flags, universe);
}
void OxMsgSetLogFileName(const char* path) {
  ox::MessageState& s = ox::State();
  std::lock_guard lock(s.mutex);
  // Closes the old file first, so a null or empty path simply ends file logging. A new path is
  // truncated, even if it names the same file.
  if (s.log_file.is_open()) s.log_file.close();
  s.log_file_name = path ? path : "";
  if (!s.log_file_name.empty()) {
    s.log_file.open(s.log_file_name, std::ios::out | std::ios::trunc);
    // Goes straight to stderr, because emitting a message here would lock the mutex this thread
    // already holds.
    if (!s.log_file) std::fprintf(stderr, "cannot open log file %s\n", s.log_file_name.c_str());
  }
}
void OxMsgSetLogFileFlags(const OtUniverse* universe, int flags) {
  ox::MessageState& s = ox::State();
  std::lock_guard lock(s.mutex);
  if (universe) s.universe_log_file_flags[universe] = flags;
  else {
    s.log_file_flags = flags;
    s.universe_log_file_flags.clear();
  }
}
int OxMsgGetLogFileFlags(const OtUniverse* universe) {
  ox::MessageState& s = ox::State();
  std::lock_guard lock(s.mutex);
  return ox::FlagsFor(s.universe_log_file_flags, s.log_file_flags, universe);
}
void OxMsgSetMaxWarnings(int count) {
  ox::MessageState& s = ox::State();
  std::lock_guard lock(s.mutex);
  // Applies at once, also within a session. Warnings are counted only while a limit is set, so
  // those passed before under no limit do not use it up.
  s.max_warnings = count;
}
std::size_t OxMsgUtilGetUsedMemory() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    // The second number is the resident size in pages: 2560 pages of 4096 bytes make 10485760
    // bytes. When the file cannot be opened or read, the answer is 0.
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return std::size_t(resident) * std::size_t(sysconf(_SC_PAGESIZE));
}
