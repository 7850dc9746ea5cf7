// The bucket-drawing thread of a job record: core bucket threads queue copies of finished
// buckets, the thread draws them into the host render's layers every 100 ms, and once more
// after it is asked to stop, so that nothing queued is lost.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "c4d.h"
#include "c4d_thread.h"
#include "ox/ox.h"

struct DisplayDriverLocalData;

// One bucket of one output: the core's pixel type and width × height values of it, row after
// row from the top. A queued bucket owns a copy of the values.
struct DriverBucket {
  OtString name;
  int pixelType = 0;
  int x = 0, y = 0, width = 0, height = 0;
  const void* values = nullptr;  // the core's own values, or data() of copy
  std::vector<unsigned char> copy;
};

class BucketDrawThread : public C4DThread {
public:
  BucketDrawThread() = default;
  ~BucketDrawThread() override;

  // Set by the driver's open before Start; the thread draws with that driver's state.
  void SetLocalData(DisplayDriverLocalData* local) { _local = local; }
  // Asking to stop wakes the thread at once, so that a closing driver does not wait out
  // the pause between two draws.
  void SetStopRequested(bool on);
  bool IsStopRequested() const { return _stop.load(); }

  // Stores a bucket (taking its values' copy); a bucket of the same output at the same
  // origin replaces the older one. Called from several core bucket threads at once.
  void Queue(DriverBucket&& bucket);
  // Draws and releases every queued bucket.
  void Draw();
  size_t QueuedCount();

  void Main() override;
  const Char* GetThreadName() override { return "BucketDrawThread"; }

private:
  // Output name, y, x: two outputs or origins never share a key; the buckets of one row of
  // buckets follow each other from left to right.
  using Key = std::tuple<OtString, int, int>;
  using Queued = std::map<Key, DriverBucket>;

  std::mutex _mutex;  // guards _queue and _spareNodes
  Queued _queue;
  // Entries of drawn buckets, taken by the next ones queued: no allocation per bucket.
  std::vector<Queued::node_type> _spareNodes;
  DisplayDriverLocalData* _local = nullptr;
  std::atomic<bool> _stop{true};
  std::mutex _wakeMutex;  // with _wake: the pause between draws, cut short by a stop request
  std::condition_variable _wake;
};
