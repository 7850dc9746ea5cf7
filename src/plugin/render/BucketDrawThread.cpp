#include "plugin/render/BucketDrawThread.h"

#include "plugin/render/BucketDrawing.h"

BucketDrawThread::~BucketDrawThread() { End(true); }

void BucketDrawThread::Queue(DriverBucket&& bucket) {
  bucket.values = bucket.copy.data();
  Key key(bucket.name.str(), bucket.x, bucket.y);
  std::lock_guard lock(_mutex);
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
    drawing.swap(_queue);
  }
  // Buckets of one batch have distinct keys: they never write the same pixels.
  for (auto& [key, bucket] : drawing) {
    if (_local) DrawBucket(bucket, _local);
  }
}

void BucketDrawThread::Main() {
  while (!_stop.load()) {
    Draw();
    GeSleep(100);
  }
  Draw();
}
