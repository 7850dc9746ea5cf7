// Buffers of a display driver's bucket drawing, kept from one bucket to the next: the
// scratch sets that drawing converts into (a thread leases one per bucket and hands it back)
// and the pixel copies of queued buckets (handed back once drawn). A render's later buckets
// and frames so reuse as many buffers as were in use at once, instead of making and first
// touching new ones for every bucket.
#pragma once
#include <memory>
#include <mutex>
#include <vector>

// One drawing's buffers; their contents are whatever the last bucket left.
struct BucketScratch {
  std::vector<float> pixels;  // the bucket converted into the layer's layout
  std::vector<float> alpha;   // one row of alpha for the alpha layer
  std::vector<float> packed;  // temporary of the host's display transform

  // At least `count` values in `buffer` (grown, never shrunk); its data.
  static float* Reserve(std::vector<float>& buffer, size_t count);
};

class BucketBufferPool {
public:
  // A scratch set on loan; back to its pool when the lease ends.
  class Lease {
  public:
    Lease(BucketBufferPool& pool, std::unique_ptr<BucketScratch> scratch)
        : _pool(pool), _scratch(std::move(scratch)) {}
    ~Lease() { _pool.ReturnScratch(std::move(_scratch)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    BucketScratch& operator*() const { return *_scratch; }
    BucketScratch* operator->() const { return _scratch.get(); }

  private:
    BucketBufferPool& _pool;
    std::unique_ptr<BucketScratch> _scratch;
  };

  // A set of this pool's, or a new one when every set is on loan. Any thread.
  Lease TakeScratch();
  // Scratch sets made, on loan or not.
  size_t ScratchCount() const;

  // An empty buffer for a bucket's pixel copy, with the room of an earlier copy when one is
  // spare. Any thread.
  std::vector<unsigned char> TakeCopy();
  // Pixel copies that are done with.
  void ReturnCopy(std::vector<unsigned char>&& copy);
  size_t SpareCopyCount() const;

private:
  void ReturnScratch(std::unique_ptr<BucketScratch> scratch);

  mutable std::mutex _mutex;  // guards every member below
  std::vector<std::unique_ptr<BucketScratch>> _freeScratch;
  size_t _scratchCount = 0;
  std::vector<std::vector<unsigned char>> _spareCopies;
};
