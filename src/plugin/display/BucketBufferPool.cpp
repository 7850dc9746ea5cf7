/*
 * Keeps two stacks of idle buffers under one mutex, handing out the one returned last. New scratch
 * sets are allocated after the lock is released, so other threads do not wait for that.
 */
#include "plugin/display/BucketBufferPool.h"

float* BucketScratch::Reserve(std::vector<float>& buffer, size_t count) {
  // Compares size, not capacity: a buffer of 300 values asked for 120 stays at 300.
  if (buffer.size() < count) buffer.resize(count);
  return buffer.data();
}

BucketBufferPool::Lease BucketBufferPool::TakeScratch() {
  {
    std::lock_guard lock(_mutex);
    if (!_freeScratch.empty()) {
      std::unique_ptr<BucketScratch> scratch = std::move(_freeScratch.back());
      _freeScratch.pop_back();
      return Lease(*this, std::move(scratch));
    }
    ++_scratchCount;
  }
  return Lease(*this, std::make_unique<BucketScratch>());
}

size_t BucketBufferPool::ScratchCount() const {
  std::lock_guard lock(_mutex);
  return _scratchCount;
}

void BucketBufferPool::ReturnScratch(std::unique_ptr<BucketScratch> scratch) {
  if (!scratch) return;
  std::lock_guard lock(_mutex);
  _freeScratch.push_back(std::move(scratch));
}

std::vector<unsigned char> BucketBufferPool::TakeCopy() {
  std::vector<unsigned char> copy;
  {
    std::lock_guard lock(_mutex);
    if (!_spareCopies.empty()) {
      // Swapping takes over the storage without copying; the clear below drops the old bytes but
      // keeps the capacity.
      copy.swap(_spareCopies.back());
      _spareCopies.pop_back();
    }
  }
  copy.clear();
  return copy;
}

void BucketBufferPool::ReturnCopy(std::vector<unsigned char>&& copy) {
  // A vector without storage, such as one already moved from, would only fill the list with
  // nothing to reuse.
  if (copy.capacity() == 0) return;
  std::lock_guard lock(_mutex);
  _spareCopies.push_back(std::move(copy));
}

size_t BucketBufferPool::SpareCopyCount() const {
  std::lock_guard lock(_mutex);
  return _spareCopies.size();
}
