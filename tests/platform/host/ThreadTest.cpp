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

// Loops run by the host's workers may start loops of their own, and several threads may run
// loops at once: every index of every loop still runs exactly once, and no loop waits forever.
TEST(ParallelForDynamic, NestedAndConcurrentLoopsRunEveryIndexOnce) {
  constexpr Int kOuter = 16;
  constexpr Int kInner = 64;
  constexpr int kCallers = 3;
  std::vector<std::atomic<int>> seen(static_cast<size_t>(kCallers * kOuter * kInner));
  auto loop = [&](int caller) {
    ParallelForDynamic(0, kOuter, [&](Int outer) {
      ParallelForDynamic(0, kInner, [&](Int inner) {
        seen[static_cast<size_t>((caller * kOuter + outer) * kInner + inner)]++;
      });
    });
  };
  std::vector<std::thread> callers;
  for (int c = 1; c < kCallers; ++c) callers.emplace_back(loop, c);
  loop(0);
  for (std::thread& t : callers) t.join();
  for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i].load(), 1) << i;
}

// Threads that end and start short loops back to back on the host's workers: a loop that
// closes while another thread's loop has already begun leaves that loop's work in place.
TEST(ParallelForDynamic, ShortLoopsFromSeveralThreadsEachRunWhole) {
  constexpr int kCallers = 4;
  constexpr int kRounds = 3000;
  std::atomic<bool> whole{true};
  auto loops = [&] {
    for (int round = 0; round < kRounds; ++round) {
      const Int count = 2 + round % 7;
      std::vector<std::atomic<int>> seen(static_cast<size_t>(count));
      ParallelForDynamic(0, count, [&](Int i) { seen[static_cast<size_t>(i)]++; });
      for (const auto& s : seen)
        if (s.load() != 1) whole = false;
    }
  };
  std::vector<std::thread> callers;
  for (int c = 1; c < kCallers; ++c) callers.emplace_back(loops);
  loops();
  for (std::thread& t : callers) t.join();
  EXPECT_TRUE(whole.load());
}

// A loop returns only once every body has ended, also those run by other threads.
TEST(ParallelForDynamic, ReturnsAfterTheLastBody) {
  for (int round = 0; round < 20; ++round) {
    std::atomic<int> running{0};
    std::atomic<int> done{0};
    ParallelForDynamic(0, 8, [&](Int) {
      ++running;
      std::this_thread::yield();
      --running;
      ++done;
    });
    ASSERT_EQ(done.load(), 8);
    ASSERT_EQ(running.load(), 0);
  }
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
