#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "c4d.h"
#include "host_testing_app.h"

namespace thread_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Runs until asked to stop; counts its rounds.
class Worker : public C4DThread {
 public:
  ~Worker() override { End(true); }
  void Main() override {
    onMainThread = GeIsMainThread();
    while (!TestBreak()) {
      ++rounds;
      GeSleep(1);
    }
  }
  std::atomic<int> rounds{0};
  std::atomic<bool> onMainThread{true};
};

TEST(C4DThread, EndWithWaitStopsAndJoinsTheThread) {
  Worker worker;
  ASSERT_TRUE(worker.Start());
  EXPECT_FALSE(worker.Start());  // already running
  while (worker.rounds == 0) std::this_thread::yield();
  worker.End(true);
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_FALSE(worker.onMainThread);
  // A stopped thread can run again.
  ASSERT_TRUE(worker.Start());
  worker.End(true);
  EXPECT_FALSE(worker.IsRunning());
}

class Once : public C4DThread {
 public:
  void Main() override { ran = true; }
  bool ran = false;
};

TEST(C4DThread, SynchronousStartRunsOnTheCaller) {
  Once once;
  ASSERT_TRUE(once.Start(THREADMODE::SYNCHRONOUS));
  EXPECT_TRUE(once.ran);
  EXPECT_FALSE(once.IsRunning());
}

// Ends its thread before its members go, as derived classes must.
class EndedOnce : public Once {
 public:
  ~EndedOnce() override { End(true); }
};

// A finished thread stays counted until something joins it: a restart, End or the end of
// the object.
TEST(C4DThread, FinishedThreadsCountUntilJoined) {
  const Int32 before = hosttest::UnjoinedThreadCount();
  {
    EndedOnce once;
    ASSERT_TRUE(once.Start());
    while (once.IsRunning()) std::this_thread::yield();
    EXPECT_EQ(hosttest::UnjoinedThreadCount(), before + 1);
    ASSERT_TRUE(once.Start());
    EXPECT_EQ(hosttest::UnjoinedThreadCount(), before + 1) << "the first run was joined";
    once.End(true);
    EXPECT_EQ(hosttest::UnjoinedThreadCount(), before);
    ASSERT_TRUE(once.Start());
  }
  EXPECT_EQ(hosttest::UnjoinedThreadCount(), before);
}

class AskedByHost : public C4DThread {
 public:
  void Main() override {}
  Bool TestDBreak() override { return true; }
};

TEST(C4DThread, TestBreakAsksTheDerivedClassToo) {
  AskedByHost thread;
  EXPECT_TRUE(thread.TestBreak());
}

TEST(MainThread, IsTheThreadThatLoadedTheHost) {
  EXPECT_TRUE(GeIsMainThread());
  bool other = true;
  std::thread([&] { other = GeIsMainThread(); }).join();
  EXPECT_FALSE(other);
}

TEST(ParallelForDynamic, RunsEveryIndexExactlyOnce) {
  constexpr Int kCount = 2000;
  std::vector<std::atomic<int>> seen(kCount);
  ParallelForDynamic(0, kCount, [&](Int i) { seen[static_cast<size_t>(i)]++; });
  for (Int i = 0; i < kCount; ++i) ASSERT_EQ(seen[static_cast<size_t>(i)].load(), 1) << i;
  int calls = 0;
  ParallelForDynamic(5, 5, [&](Int) { ++calls; });  // an empty range runs nothing
  ParallelForDynamic(3, 4, [&](Int i) { calls += static_cast<int>(i); });
  EXPECT_EQ(calls, 3);
}

TEST(JobRef, CopiesShareTheCancellation) {
  JobRef none;
  EXPECT_FALSE(none);
  EXPECT_FALSE(none.IsCancelled());
  none.Cancel();  // nothing to cancel
  JobRef job = JobRef::Create();
  const JobRef copy = job;
  EXPECT_TRUE(copy);
  EXPECT_FALSE(copy.IsCancelled());
  job.Cancel();
  EXPECT_TRUE(copy.IsCancelled());
}

}  // namespace

}  // namespace thread_test
