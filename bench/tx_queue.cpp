// Converting textures to .tx through the job queue: one create job of 64 textures (256 × 256
// PNGs) on the generator thread, whose files the core converts side by side on N workers
// (N = the processor cores), against the baseline: the same 64 make-tx runs, with the
// argument vectors the queue's runs used, one after another. Each is a benchmark of its own,
// so that scripts/bench.sh interleaves their repetitions and both see the same load of the
// machine (the baseline takes six times as long as the queue: measured back to back, the two
// saw different loads). Outputs are removed outside the timings.
// The speed-up (baseline time / queue time) is at least 0.7 x N: the baseline reports its time
// per core (its time / N), the queue its time.
// Goal: OneAfterAnother64:per_core_s >= 0.7 x CreateJobOf64:queue_s
// Also measured, as the machine's own ceiling: the same runs started N at a time with nothing
// but posix_spawn and waitpid. Each run is CPU-bound (the tool's start spends most of its
// half second linking its libraries), so on a machine whose cores other work holds, no queue
// reaches 0.7 x N: the ceiling then says how much of the machine the runs could have. The
// queue's own cost is what it adds to that ceiling.
// Goal: CreateJobOf64 <= 1.2 x SideBySide64
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "c4d.h"
#include "ox_testing_maketx.h"
#include "plugin/textures/TxJobManager.h"

extern char** environ;

namespace {

constexpr int kTextures = 64;
constexpr int kSide = 256;

struct Folder {
  Folder() {
    root = std::filesystem::temp_directory_path() / ("tx_queue_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(root);
    BaseBitmap* bitmap = BaseBitmap::Alloc();
    bitmap->Init(kSide, kSide, 24);
    for (int i = 0; i < kTextures; ++i) {
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) bitmap->SetPixel(x, y, (x + i) % 256, (y * 3) % 256, (x ^ y) % 256);
      const std::string path = (root / ("t" + std::to_string(i) + ".png")).string();
      bitmap->Save(Filename(String(path)), FILTER_PNG);
      sources.push_back(path);
    }
    BaseBitmap::Free(bitmap);
  }
  ~Folder() { std::filesystem::remove_all(root); }
  void RemoveOutputs() const {
    for (const auto& entry : std::filesystem::directory_iterator(root))
      if (entry.path().extension() == ".tx") std::filesystem::remove(entry.path());
  }
  std::filesystem::path root;
  std::vector<std::string> sources;
};

struct Finished {
  static void Callback(TxJobStatus status, void*, void* self) {
    if (status != TxJobStatus::Finished) return;
    auto* finished = static_cast<Finished*>(self);
    const std::lock_guard lock(finished->mutex);
    finished->done = true;
    finished->changed.notify_all();
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
};

double RunQueue(const Folder& folder) {
  TxJob job;
  for (const std::string& source : folder.sources) {
    auto asset = std::make_unique<OstrelTextureAsset>();
    asset->colorSpace = "raw";
    AssetScanState state;
    asset->Resolve(Filename(String(source)), &state);
    job.assets.push_back(std::move(asset));
  }
  Finished finished;
  job.Setup(nullptr, TxJobAction::Create, false, false, false, &Finished::Callback, &finished);
  job.customOptions = String("--oiio");
  const auto start = std::chrono::steady_clock::now();
  TxJobManager::Get().AddJob(job);
  TxJobManager::Get().StartThread();
  std::unique_lock lock(finished.mutex);
  finished.changed.wait(lock, [&] { return finished.done; });
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Starts one run with its output silenced; 0 when it could not be started.
pid_t Start(const OxTestingMakeTxRun& run) {
  std::vector<char*> argv;
  for (const std::string& argument : run.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The runs, at most `atOnce` of them running at any time.
double RunSideBySide(const std::vector<OxTestingMakeTxRun>& runs, unsigned atOnce) {
  const auto start = std::chrono::steady_clock::now();
  unsigned running = 0;
  for (const OxTestingMakeTxRun& run : runs) {
    if (running == atOnce) {
      int status = 0;
      if (waitpid(-1, &status, 0) > 0) --running;
    }
    if (Start(run)) ++running;
  }
  for (int status = 0; running > 0 && waitpid(-1, &status, 0) > 0; --running) {
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

unsigned Workers() { return std::max(1u, std::thread::hardware_concurrency()); }

const Folder& Textures() {
  static const Folder folder;
  return folder;
}

// The argument vectors of the queue's runs, recorded from one untimed queue run when no timed
// one has recorded them yet.
std::vector<OxTestingMakeTxRun>& Runs() {
  static std::vector<OxTestingMakeTxRun> runs;
  return runs;
}

double QueueAndRecord() {
  OxTestingClearMakeTxRuns();
  const double seconds = RunQueue(Textures());
  Runs() = OxTestingMakeTxRuns();
  Textures().RemoveOutputs();
  return seconds;
}

const std::vector<OxTestingMakeTxRun>& RecordedRuns() {
  if (Runs().empty()) QueueAndRecord();
  return Runs();
}

void CreateJobOf64(benchmark::State& state) {
  double seconds = 0.0;
  for (auto _ : state) {
    seconds = QueueAndRecord();
    state.SetIterationTime(seconds);
  }
  state.counters["N"] = Workers();
  state.counters["queue_s"] = seconds;
}

void OneAfterAnother64(benchmark::State& state) {
  const std::vector<OxTestingMakeTxRun>& runs = RecordedRuns();
  double seconds = 0.0;
  for (auto _ : state) {
    seconds = RunSideBySide(runs, 1);
    Textures().RemoveOutputs();
    state.SetIterationTime(seconds);
  }
  state.counters["per_core_s"] = seconds / Workers();
}

void SideBySide64(benchmark::State& state) {
  const std::vector<OxTestingMakeTxRun>& runs = RecordedRuns();
  double seconds = 0.0;
  for (auto _ : state) {
    seconds = RunSideBySide(runs, Workers());
    Textures().RemoveOutputs();
    state.SetIterationTime(seconds);
  }
}

BENCHMARK(CreateJobOf64)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(OneAfterAnother64)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SideBySide64)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
