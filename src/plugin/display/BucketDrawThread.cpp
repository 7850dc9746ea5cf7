#include "plugin/display/BucketDrawThread.h"

#include <chrono>
#include <mutex>
#include <vector>

#include "plugin/display/BucketDrawing.h"
#include "plugin/display/C4DDisplayDriver.h"

namespace {

// The core's bucket threads queue every few microseconds and hold the lock for well under
// one: a short spin on a held lock costs less than the system's sleep and wake-up.
std::unique_lock<std::mutex> LockQueue(std::mutex& mutex) {
  constexpr int kSpins = 256;
  for (int i = 0; i < kSpins; ++i) {
    if (mutex.try_lock()) return std::unique_lock(mutex, std::adopt_lock);
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  return std::unique_lock(mutex);
}

// Queued buckets that end the pause between draws early: a batch the host's workers draw
// while its copies are still fresh in the caches, and the bucket threads keep rendering.
constexpr size_t kWakeCount = 32;

}  // namespace

// The loop ends on its stop request alone: a render that failed part-way (an allocation the
// memory limit refused) never asked for it, and the join here once waited for ever.
BucketDrawThread::~BucketDrawThread() {
  SetStopRequested(true);
  End(true);
}

void BucketDrawThread::Queue(DriverBucket&& bucket) {
  bucket.values = bucket.copy.data();
  Key key(bucket.name, bucket.y, bucket.x);
  std::vector<unsigned char> replaced;  // the copy of an older bucket at the same place
  bool wake = false;
  {
    const std::unique_lock lock = LockQueue(_mutex);
    if (const auto found = _queue.find(key); found != _queue.end()) {
      // A bucket's marks never take the place of its pixels still waiting: the pixels are
      // drawn, and the newer ones that follow the marks replace them.
      if (bucket.pixelType == kBucketMarksOnly && found->second.pixelType != kBucketMarksOnly) return;
      replaced.swap(found->second.copy);
      found->second = std::move(bucket);
    } else if (!_spareNodes.empty()) {
      Queued::node_type node = std::move(_spareNodes.back());
      _spareNodes.pop_back();
      node.key() = key;
      node.mapped() = std::move(bucket);
      _queue.insert(std::move(node));
    } else {
      _queue.emplace(key, std::move(bucket));
    }
    wake = _queue.size() == kWakeCount;
  }
  if (wake) {
    // Taken and let go, so that the thread is either before its check of the queue or
    // already waiting: the wake-up is not lost.
    { const std::lock_guard lock(_wakeMutex); }
    _wake.notify_one();
  }
  if (_local) _local->buffers.ReturnCopy(std::move(replaced));
}

size_t BucketDrawThread::QueuedCount() {
  std::lock_guard lock(_mutex);
  return _queue.size();
}

void BucketDrawThread::Draw() {
  std::map<Key, DriverBucket> drawing;
  {
    std::lock_guard lock(_mutex);
    if (_queue.empty()) return;
    drawing.swap(_queue);
  }
  if (!_local) return;
  // Buckets of one batch have distinct keys: they never write the same pixels. A thread
  // draws a run of neighbours along a row of buckets: they write the same rows of a layer,
  // so each run stays on the memory pages its first bucket reached instead of a new page
  // for every row of every bucket.
  constexpr size_t kRun = 8;
  std::vector<DriverBucket*> list;
  std::vector<size_t> runs;  // where each run starts in the list
  list.reserve(drawing.size());
  const Key* previous = nullptr;
  for (auto& [key, bucket] : drawing) {
    if (!previous || std::get<0>(key) != std::get<0>(*previous) || std::get<1>(key) != std::get<1>(*previous) ||
        list.size() - runs.back() == kRun)
      runs.push_back(list.size());
    list.push_back(&bucket);
    previous = &key;
  }
  runs.push_back(list.size());
  ParallelForDynamic(0, static_cast<Int>(runs.size()) - 1, [&](Int run) {
    for (size_t i = runs[static_cast<size_t>(run)]; i < runs[static_cast<size_t>(run) + 1]; ++i) {
      DrawBucket(*list[i], _local);
      list[i]->values = nullptr;
    }
  });
  // The pixel copies are done with: they take the next buckets' values, and the entries the
  // next buckets.
  for (DriverBucket* bucket : list) _local->buffers.ReturnCopy(std::move(bucket->copy));
  std::lock_guard lock(_mutex);
  while (!drawing.empty()) _spareNodes.push_back(drawing.extract(drawing.begin()));
}

void BucketDrawThread::SetStopRequested(bool on) {
  {
    std::lock_guard lock(_wakeMutex);
    _stop.store(on);
  }
  if (on) _wake.notify_all();
}

void BucketDrawThread::Main() {
  while (!_stop.load()) {
    Draw();
    std::unique_lock lock(_wakeMutex);
    _wake.wait_for(lock, std::chrono::milliseconds(100),
                   [this] { return _stop.load() || QueuedCount() >= kWakeCount; });
  }
  Draw();
}
