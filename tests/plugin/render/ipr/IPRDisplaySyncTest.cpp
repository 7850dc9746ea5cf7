#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "IprFixture.h"

namespace ipr_display_sync_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

class IPRDisplaySyncTest : public IprTest {
 protected:
  void SetUp() override {
    IprTest::SetUp();
    area->SetImageSize(8, 4);
    redraws = hosttest::UserAreaRedrawRequests(*area);
  }
  Int32 NewRedraws() {
    const Int32 now = hosttest::UserAreaRedrawRequests(*area);
    const Int32 added = now - redraws;
    redraws = now;
    return added;
  }
  static Int32 Count(const std::vector<Int32>& values, Int32 value) {
    return static_cast<Int32>(std::count(values.begin(), values.end(), value));
  }
  // Moves the sync's clock; the timeout threads whose 50 ms it ends have finished on return.
  void AdvanceMs(double ms) {
    clock.AdvanceMs(ms);
    sync->ClockMoved();
  }
  Int32 redraws = 0;
};

TEST_F(IPRDisplaySyncTest, TwoUnforcedRedrawsWithinAThirtiethRepaintOnce) {
  sync->Redraw(false);
  EXPECT_EQ(NewRedraws(), 1);
  clock.AdvanceMs(20);
  sync->Redraw(false);
  EXPECT_EQ(NewRedraws(), 0);
  sync->Redraw(true);
  EXPECT_EQ(NewRedraws(), 1);
  clock.AdvanceMs(34);
  sync->Redraw(false);
  EXPECT_EQ(NewRedraws(), 1);
}

TEST_F(IPRDisplaySyncTest, ViewportModeRedrawsBecomeEvents) {
  area->viewportMode = true;
  sync->Redraw(true);
  EXPECT_EQ(NewRedraws(), 0);
  EXPECT_EQ(IprEvents(), std::vector<Int32>{kIprEventViewportRedraw});
}

// Update requests are posted as events only off the main thread (the test's thread is not
// the host's main thread here, as for the scene hook's calls from render threads).
TEST_F(IPRDisplaySyncTest, RefusedRequestIsSentOnceByThePassEnd) {
  sync->BeginPass();
  bool granted = true;
  std::thread([&] { granted = sync->RequestUpdate(false); }).join();
  EXPECT_FALSE(granted);
  EXPECT_TRUE(sync->IsUpdatePending());
  std::thread([&] { sync->PassReady(0); }).join();
  EXPECT_EQ(Count(IprEvents(), kIprEventApplyChanges), 1);
  AdvanceMs(50);  // the timeout finds the request sent
  EXPECT_EQ(Count(IprEvents(), kIprEventApplyChanges), 1);
  EXPECT_TRUE(sync->IsReady());
  // Ready: granted at once.
  std::thread([&] { granted = sync->RequestUpdate(false); }).join();
  EXPECT_TRUE(granted);
  EXPECT_EQ(Count(IprEvents(), kIprEventApplyChanges), 2);
}

TEST_F(IPRDisplaySyncTest, RefusedRequestIsSentOnceByTheTimeout) {
  sync->BeginPass();
  std::thread([&] { EXPECT_FALSE(sync->RequestUpdate(false)); }).join();
  AdvanceMs(49.9);
  EXPECT_EQ(Count(IprEvents(), kIprEventApplyChanges), 0) << "before its 50 ms";
  AdvanceMs(0.1);
  EXPECT_EQ(Count(IprEvents(), kIprEventApplyChanges), 1);
  EXPECT_GE(NewRedraws(), 1);  // the timeout's forced redraw
  std::thread([&] { sync->PassReady(0); }).join();
  EXPECT_EQ(Count(IprEvents(), kIprEventApplyChanges), 1);
}

// Render A's timeout ends while render B's request waits: only B's own timeout sends it.
TEST_F(IPRDisplaySyncTest, AnOlderRendersTimeoutSendsNothing) {
  sync->BeginPass();  // render A
  std::thread([&] { EXPECT_FALSE(sync->RequestUpdate(false)); }).join();
  AdvanceMs(30);
  sync->BeginPass();  // render B clears A's request
  std::thread([&] { EXPECT_FALSE(sync->RequestUpdate(false)); }).join();
  AdvanceMs(25);  // A's timeout has ended, B's has not
  EXPECT_EQ(Count(IprEvents(), kIprEventApplyChanges), 0);
  EXPECT_TRUE(sync->IsUpdatePending());
  AdvanceMs(25);
  EXPECT_EQ(Count(IprEvents(), kIprEventApplyChanges), 1);
  EXPECT_EQ(sync->GetPassCounter(), 2u);
}

TEST_F(IPRDisplaySyncTest, DisabledGrantsEverythingWithoutPostingOnTheMainThread) {
  sync->ToggleEnabled();
  sync->BeginPass();
  EXPECT_EQ(sync->GetTimeoutThreadCount(), 0u);
  EXPECT_FALSE(sync->IsFirstFlushPending());
  // The fixture's thread stands for the main thread when the host says so.
  if (GeIsMainThread()) {
    EXPECT_TRUE(sync->RequestUpdate(false));
    EXPECT_TRUE(IprEvents().empty());
  }
  std::thread([&] { EXPECT_TRUE(sync->RequestUpdate(false)); }).join();
  EXPECT_TRUE(IprEvents().empty());
  sync->Redraw(false);
  sync->Redraw(false);
  EXPECT_EQ(NewRedraws(), 2);
}

TEST_F(IPRDisplaySyncTest, FirstFlushWaitsTwoHundredMillisecondsOfTheClock) {
  IPRBuffer* rgba = area->GetCurrentBuffer();
  Fill(rgba, 0.2f, 0.4f, 0.6f, 1.0f);
  sync->BeginPass();
  clock.AdvanceMs(150);
  sync->Redraw(true);
  EXPECT_TRUE(sync->IsFirstFlushPending());
  EXPECT_FALSE(rgba->shown);
  clock.AdvanceMs(51);
  sync->Redraw(false);
  EXPECT_FALSE(sync->IsFirstFlushPending());
  EXPECT_TRUE(rgba->shown);
  EXPECT_FLOAT_EQ(static_cast<const float*>(area->GetView()->data)[1], 0.4f);
}

TEST_F(IPRDisplaySyncTest, InterruptedPassFlushesTheWholeBufferIntoTheViewBitmap) {
  IPRBuffer* rgba = area->GetCurrentBuffer();
  Fill(rgba, 0.0f, 1.0f, 0.0f, 1.0f);
  area->filter.on = false;
  sync->BeginPass();
  std::thread([&] { sync->PassReady(6); }).join();
  std::uint16_t r = 0, g = 0, b = 0;
  area->GetViewBitmap()->GetPixel(7, 3, &r, &g, &b);
  EXPECT_EQ(g, 255);
  EXPECT_TRUE(sync->IsReady());
}

// The window makes and frees areas (start, close) under the display lock's write side while
// the render's threads end passes and redraw: an area is used only under the read side.
// A sanitizer build shows a use of a freed area here.
TEST_F(IPRDisplaySyncTest, PassEndsAndRedrawsMeetAreasBeingMadeAndFreed) {
  std::atomic<bool> done{false};
  std::atomic<int> rounds{0};
  std::thread render([&] {
    while (!done) {
      sync->PassReady(6);
      sync->Redraw(true);
      sync->RedrawNow();
      ++rounds;
    }
  });
  while (rounds.load() == 0) std::this_thread::yield();
  DisplayDriverData* shared = Shared();
  for (int i = 0; i < 300; ++i) {
    auto made = std::make_unique<IPRImageArea>();
    made->SetImageSize(8, 4);
    Fill(made->GetCurrentBuffer(), 0.2f, 0.4f, 0.6f, 1.0f);
    {
      const std::unique_lock write(shared->displayStateLock);
      shared->imageArea = made.get();
    }
    std::this_thread::yield();
    made.reset();  // forgets itself in the shared data under the write side
    EXPECT_EQ(shared->ReadImageArea(), nullptr);
  }
  done = true;
  render.join();
}

TEST_F(IPRDisplaySyncTest, ReapFreesOnlyEndedThreads) {
  sync->BeginPass();
  AdvanceMs(20);
  sync->BeginPass();
  EXPECT_EQ(sync->GetTimeoutThreadCount(), 2u);
  sync->ReapTimeoutThreads();
  EXPECT_EQ(sync->GetTimeoutThreadCount(), 2u) << "both still wait";
  AdvanceMs(30);
  sync->ReapTimeoutThreads();
  EXPECT_EQ(sync->GetTimeoutThreadCount(), 1u) << "the first one's timeout ended";
  AdvanceMs(20);
  sync->ReapTimeoutThreads();
  EXPECT_EQ(sync->GetTimeoutThreadCount(), 0u);
}

// A sync freed while its timeout threads wait ends them at once and sends nothing.
TEST_F(IPRDisplaySyncTest, FreeingTheSyncEndsItsWaitingThreadsWithoutSending) {
  sync->BeginPass();
  std::thread([&] { EXPECT_FALSE(sync->RequestUpdate(false)); }).join();
  Shared()->displaySync = nullptr;
  sync.reset();
  EXPECT_EQ(Count(IprEvents(), kIprEventApplyChanges), 0);
}

}  // namespace

}  // namespace ipr_display_sync_test
