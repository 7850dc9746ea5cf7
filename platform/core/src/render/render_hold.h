#pragma once
// The render threads' side of OxTestingHoldRendersAfterBuckets (ox_testing_hold.h).

namespace ox::render {

// Lives on a render thread for the time it works on a pass's buckets.
class HoldScope {
public:
  HoldScope();
  ~HoldScope();
  HoldScope(const HoldScope&) = delete;
  HoldScope& operator=(const HoldScope&) = delete;
};

// The thread has handed a bucket to the drivers: it waits here while a hold is due.
void HoldAfterBucket();

}  // namespace ox::render
