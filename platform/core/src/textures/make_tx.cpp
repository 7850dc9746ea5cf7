// Make-tx: jobs run the image tool "maketx" as child processes, from an argument vector
// (never through a shell), on a pool of workers. The tool reads the core's colour
// configuration and writes one thread's worth of work per job, so the pool's size is the
// number of jobs that run at once.
#include "ox/make_tx.h"
#include "ox/params.h"
#include "ox/texture.h"
#include "ox/universe.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ox_testing_maketx.h"
#include "texture_internal.h"

extern char** environ;

namespace {

struct Job {
  std::string source;
  std::string options;
  std::string colorConfig;  // the configuration of the submitting universe's colour manager
  int status = OX_MAKETX_PENDING;
  pid_t pid = 0;
  bool aborted = false;
};

struct MakeTxState {
  std::mutex mutex;
  std::condition_variable work;     // a job waits, or the pool shrinks
  std::condition_variable ended;    // a job of the batch ended
  std::condition_variable released; // the testing hold was released
  std::condition_variable heldMore; // a run came to wait at the testing hold
  std::vector<std::shared_ptr<Job>> batch;
  std::deque<std::shared_ptr<Job>> waiting;
  unsigned endedCount = 0;  // jobs of the batch that ended
  unsigned seenEnded = 0;   // ended jobs a wait has answered for
  bool batchOver = false;
  std::vector<int> statuses;
  std::vector<const char*> sources;
  unsigned workers = 0;        // running worker threads
  unsigned wantedWorkers = 0;  // 0: one per processor core
  bool hold = false;
  unsigned held = 0;
  std::vector<OxTestingMakeTxRun> runs;
};

// Lives as long as the process: workers may still wait on it while statics are destroyed.
MakeTxState& State() {
  static auto* state = new MakeTxState;
  return *state;
}

unsigned PoolSize(const MakeTxState& s) {
  if (s.wantedWorkers) return s.wantedWorkers;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores ? cores : 1;
}

// The option text's arguments (see make_tx.h); nothing when a quote is never closed.
std::optional<std::vector<std::string>> SplitOptions(const std::string& text) {
  std::vector<std::string> arguments;
  std::string current;
  bool inArgument = false, quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
        current += text[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        current += c;
      }
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (inArgument) arguments.push_back(current);
      current.clear();
      inArgument = false;
    } else {
      inArgument = true;
      if (c == '"')
        quoted = true;
      else
        current += c;
    }
  }
  if (quoted) return std::nullopt;
  if (inArgument) arguments.push_back(current);
  return arguments;
}

constexpr const char* kOutputOption = "-o";

// The output the options name with "-o", if any.
std::optional<std::string> NamedOutput(const std::vector<std::string>& options) {
  for (std::size_t i = 0; i + 1 < options.size(); ++i)
    if (options[i] == kOutputOption) return options[i + 1];
  return std::nullopt;
}

// Without "-o" the output is the core's .tx name of the source for the conversion's spaces.
std::string OutputOf(const std::vector<std::string>& options, const std::string& source) {
  if (std::optional<std::string> named = NamedOutput(options)) return *named;
  std::string from, to;
  for (std::size_t i = 0; i + 2 < options.size(); ++i) {
    if (options[i] == "--colorconvert") {
      from = options[i + 1];
      to = options[i + 2];
    }
  }
  return OxTextureGetTxFileName(OtString(source), from.empty() ? OtString() : OtString(from),
                                to.empty() ? OtString() : OtString(to), nullptr)
      .str();
}

bool HasUpdateFlag(const std::vector<std::string>& options) {
  for (const std::string& option : options)
    if (option == "-u") return true;
  return false;
}

std::optional<std::filesystem::file_time_type> WriteTime(const std::string& path) {
  std::error_code error;
  const auto time = std::filesystem::last_write_time(path, error);
  if (error) return std::nullopt;
  return time;
}

// The tool writes into "<stem>.temp<suffix>" beside its output and renames it at the end.
void RemovePartialOutput(const std::string& output) {
  std::filesystem::path temp(output);
  temp.replace_extension(".temp" + std::filesystem::path(output).extension().string());
  std::error_code error;
  std::filesystem::remove(temp, error);
  std::filesystem::remove(output, error);
}

pid_t Spawn(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : 0;
}

void Finish(MakeTxState& s, Job& job, int status) {
  if (job.status == OX_MAKETX_PENDING) job.status = status;
  ++s.endedCount;
  s.ended.notify_all();
}

void RunJob(MakeTxState& s, std::unique_lock<std::mutex>& lock, const std::shared_ptr<Job>& job) {
  while (s.hold && !job->aborted) {
    ++s.held;
    s.heldMore.notify_all();
    s.released.wait(lock);
    --s.held;
  }
  if (job->aborted) return;  // counted as ended by the abort
  const auto options = SplitOptions(job->options);
  if (!options) {
    Finish(s, *job, OX_MAKETX_FAILED);
    return;
  }
  std::vector<std::string> arguments = {"maketx"};
  arguments.insert(arguments.end(), options->begin(), options->end());
  arguments.insert(arguments.end(), {"--threads", "1"});
  if (!job->colorConfig.empty()) arguments.insert(arguments.end(), {"--colorconfig", job->colorConfig});
  const std::string output = OutputOf(*options, job->source);
  // The tool's own default name drops the colour space the core's name carries: the output
  // is always named, so the file written is the one reported.
  if (!NamedOutput(*options)) arguments.insert(arguments.end(), {kOutputOption, output});
  arguments.insert(arguments.end(), {"--sattrib", ox::kTxSourceAttribute, std::filesystem::path(job->source).filename().string(),
                                     "--sattrib", ox::kTxOptionsAttribute, job->options, job->source});
  const auto before = WriteTime(output);
  s.runs.push_back({job->source, job->options, arguments});
  job->pid = Spawn(arguments);
  if (!job->pid) {
    Finish(s, *job, OX_MAKETX_FAILED);
    return;
  }
  const pid_t pid = job->pid;
  lock.unlock();
  int waitStatus = 0;
  while (waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
  }
  lock.lock();
  job->pid = 0;
  if (job->aborted) {
    RemovePartialOutput(output);
    s.ended.notify_all();  // the abort waits for the killed tools
    return;
  }
  const bool made = WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0;
  const bool kept = made && HasUpdateFlag(*options) && before && WriteTime(output) == before;
  Finish(s, *job, made ? (kept ? OX_MAKETX_KEPT : OX_MAKETX_MADE) : OX_MAKETX_FAILED);
}

void Worker() {
  MakeTxState& s = State();
  std::unique_lock lock(s.mutex);
  for (;;) {
    s.work.wait(lock, [&] { return !s.waiting.empty() || s.workers > PoolSize(s); });
    if (s.workers > PoolSize(s)) break;
    std::shared_ptr<Job> job = s.waiting.front();
    s.waiting.pop_front();
    RunJob(s, lock, job);
  }
  --s.workers;
}

void EnsureWorkers(MakeTxState& s) {
  while (s.workers < PoolSize(s)) {
    ++s.workers;
    std::thread(Worker).detach();
  }
}

void HandOut(MakeTxState& s, const int*& statuses, const char* const*& sources, unsigned& submitted) {
  s.statuses.clear();
  s.sources.clear();
  for (const auto& job : s.batch) {
    s.statuses.push_back(job->status);
    s.sources.push_back(job->source.c_str());
  }
  statuses = s.statuses.data();
  sources = s.sources.data();
  submitted = static_cast<unsigned>(s.batch.size());
}

}  // namespace

void OxMakeTx(const char* source, const char* options, const OtUniverse* universe) {
  // The universe's colour manager names the configuration of "--colorconvert"; read now,
  // while the caller holds the universe.
  const OtNode* settings = universe ? OxUniverseGetOptions(universe) : nullptr;
  const auto* colorManager = settings ? static_cast<const OtNode*>(OxNodeGetPtr(settings, "color_manager")) : nullptr;
  std::string colorConfig = ox::ColorConfigPathOf(colorManager);
  MakeTxState& s = State();
  const std::lock_guard lock(s.mutex);
  if (s.batchOver) {
    s.batch.clear();
    s.endedCount = s.seenEnded = 0;
    s.batchOver = false;
  }
  auto job = std::make_shared<Job>();
  job->source = source ? source : "";
  job->options = options ? options : "";
  job->colorConfig = std::move(colorConfig);
  s.batch.push_back(job);
  s.waiting.push_back(job);
  EnsureWorkers(s);
  s.work.notify_one();
}

unsigned OxMakeTxWaitJob(const int*& statuses, const char* const*& sources, unsigned& submitted) {
  MakeTxState& s = State();
  std::unique_lock lock(s.mutex);
  const auto running = [&] {
    unsigned count = 0;
    for (const auto& job : s.batch) count += job->status == OX_MAKETX_PENDING;
    return count;
  };
  // A caller polls its own stop flag between waits: none lasts longer than a quarter second.
  if (running() > 0) s.ended.wait_for(lock, std::chrono::milliseconds(250), [&] { return s.endedCount > s.seenEnded; });
  s.seenEnded = s.endedCount;
  HandOut(s, statuses, sources, submitted);
  const unsigned remaining = running();
  if (remaining == 0) s.batchOver = true;
  return remaining;
}

void OxMakeTxAbort(const int*& statuses, const char* const*& sources, unsigned& submitted) {
  MakeTxState& s = State();
  std::unique_lock lock(s.mutex);
  s.waiting.clear();
  for (const auto& job : s.batch) {
    if (job->status != OX_MAKETX_PENDING) continue;
    job->aborted = true;
    job->status = OX_MAKETX_FAILED;
    if (job->pid) kill(job->pid, SIGKILL);
  }
  s.released.notify_all();
  // The killed tools' partial files are gone before the abort returns.
  s.ended.wait(lock, [&] {
    for (const auto& job : s.batch)
      if (job->pid) return false;
    return true;
  });
  HandOut(s, statuses, sources, submitted);
  s.batchOver = true;
}

void OxTestingSetMakeTxWorkers(unsigned count) {
  MakeTxState& s = State();
  const std::lock_guard lock(s.mutex);
  s.wantedWorkers = count;
  s.work.notify_all();
}

void OxTestingHoldMakeTx(bool hold) {
  MakeTxState& s = State();
  const std::lock_guard lock(s.mutex);
  s.hold = hold;
  if (!hold) s.released.notify_all();
}

unsigned OxTestingHeldMakeTxRuns() {
  MakeTxState& s = State();
  const std::lock_guard lock(s.mutex);
  return s.held;
}

bool OxTestingWaitHeldMakeTxRuns(unsigned count, unsigned timeoutMs) {
  MakeTxState& s = State();
  std::unique_lock lock(s.mutex);
  return s.heldMore.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return s.held >= count; });
}

std::vector<OxTestingMakeTxRun> OxTestingMakeTxRuns() {
  MakeTxState& s = State();
  const std::lock_guard lock(s.mutex);
  return s.runs;
}

void OxTestingClearMakeTxRuns() {
  MakeTxState& s = State();
  const std::lock_guard lock(s.mutex);
  s.runs.clear();
}
