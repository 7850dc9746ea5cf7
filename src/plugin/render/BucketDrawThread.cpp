/*
 * Draws buckets on a thread of its own. Queue collects them under the queue mutex; Main has Draw
 * take the whole batch and draw it in parallel, then pauses up to 100 ms. A stop request cuts that
 * pause short.
 */
#include "plugin/render/BucketDrawThread.h"

#include <chrono>
#include <vector>

#include "plugin/render/BucketDrawing.h"
#include "plugin/render/C4DDisplayDriver.h"

BucketDrawThread::~BucketDrawThread() { End(true); }

void BucketDrawThread::Queue(DriverBucket&& bucket) {
  bucket.values = bucket.copy.data();
  Key key(bucket.name.str(), bucket.x, bucket.y);
  std::lock_guard lock(_mutex);
  // A newer bucket with the same name and position replaces the one still waiting.
  _queue.insert_or_assign(std::move(key), std::move(bucket));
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
    // Swapping the batch out keeps the lock short, so Queue is not blocked while buckets are
    // drawn.
    drawing.swap(_queue);
  }
  if (!_local) return;
  // Buckets of one batch have distinct keys: they never write the same pixels.
  std::vector<DriverBucket*> list;
  list.reserve(drawing.size());
  for (auto& [key, bucket] : drawing) list.push_back(&bucket);
  ParallelForDynamic(0, static_cast<Int>(list.size()), [&](Int i) {
    DriverBucket* bucket = list[static_cast<size_t>(i)];
    DrawBucket(*bucket, _local);
    bucket->values = nullptr;
  });
  // The pixel copies are done with: they take the next buckets' values.
  for (DriverBucket* bucket : list) _local->buffers.ReturnCopy(std::move(bucket->copy));
}

void BucketDrawThread::SetStopRequested(bool on) {
  {
    // Set under the wake mutex so that the notification cannot fall between Main's check of the
    // flag and its sleep.
    std::lock_guard lock(_wakeMutex);
    _stop.store(on);
  }
  if (on) _wake.notify_all();
}

void BucketDrawThread::Main() {
  while (!_stop.load()) {
    Draw();
    std::unique_lock lock(_wakeMutex);
    _wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return _stop.load(); });
  }
  // Draws what was queued after the loop's last Draw.
  Draw();
}
