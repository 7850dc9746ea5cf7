// The server's watch over the clients of a split Team Render frame: vanished clients give
// their buckets back to the front of the queue, the error text appears only while watched
// clients are all offline, and the finished check ignores clients without a flag.
#include <gtest/gtest.h>


#include "c4d_bitmap.h"
#include "host_testing_netrender.h"
#include "plugin/render/ClientDiagnoseThread.h"
#include "plugin/util/host/HostConversions.h"

namespace client_diagnose_thread_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

constexpr Int32 kOnline = NETRENDER_CLIENTSTATE_ONLINE | NETRENDER_CLIENTSTATE_AVAILABLE;

C4DUuid NewId() {
  C4DUuid id;
  id.CreateId();
  return id;
}

class ClientDiagnoseThreadTest : public ::testing::Test {
protected:
  void SetUp() override {
    picture = BaseBitmap::Alloc();
    picture->Init(8, 8);
    job.picture = picture;
  }
  void TearDown() override {
    thread.RequestStop();
    thread.End(true);
    BaseBitmap::Free(picture);
    hosttest::ResetNetRender();
  }
  // One look of the watch at the clients, on the test's thread: a stop asked before Main
  // lets it return after that look.
  void LookOnce() {
    thread.SetServerJob(&job);
    thread.RequestStop();
    thread.Main();
  }
  std::string PictureText() const {
    return StringToStdString(picture->GetData(BASEBITMAP_DATA_STATUSTEXT, GeData(String())).GetString());
  }

  BaseBitmap* picture = nullptr;
  TeamRenderServerJob job;
  ClientDiagnoseThread thread;
};

TEST_F(ClientDiagnoseThreadTest, AStopBeforeTheWatchFirstRunsEndsIt) {
  thread.SetServerJob(&job);
  thread.RequestStop();
  thread.Main();  // returns after one look instead of watching on
  EXPECT_TRUE(thread.IsStopRequested());
}

TEST_F(ClientDiagnoseThreadTest, CollectedWorkGoesInFrontInItsOrder) {
  thread.SetServerJob(&job);
  job.pendingBuckets = {7, 8};
  job.undeliveredBuckets = {{1, {3, 1, 2}}, {2, {5}}};
  thread.CollectClientWork(1);
  EXPECT_EQ(job.pendingBuckets, (std::deque<Int32>{3, 1, 2, 7, 8}));
  EXPECT_EQ(job.undeliveredBuckets.count(1), 0u);
  thread.CollectClientWork(99);  // unknown: nothing changes
  EXPECT_EQ(job.pendingBuckets.size(), 5u);
  EXPECT_EQ(job.undeliveredBuckets.size(), 1u);
  EXPECT_STREQ(thread.GetThreadName(), "OstrelClientDiagnoseThread");
}

TEST_F(ClientDiagnoseThreadTest, HasAllClientsCountsOnlyOnlineClientsWithAFlag) {
  const C4DUuid a = NewId(), b = NewId(), offline = NewId();
  job.service = hosttest::MakeNetRenderService({{true, kOnline, a}, {true, kOnline, b}, {true, 0, offline}});
  thread.SetServerJob(&job);
  job.finishedClients = {{a.GetHashCode(), true}, {offline.GetHashCode(), false}};
  EXPECT_TRUE(thread.HasAllClients()) << "b is online without a flag; the offline client does not count";
  job.finishedClients[b.GetHashCode()] = false;
  EXPECT_FALSE(thread.HasAllClients());
  job.finishedClients[b.GetHashCode()] = true;
  EXPECT_TRUE(thread.HasAllClients());
}

TEST_F(ClientDiagnoseThreadTest, VanishedClientsGiveTheirBucketsBack) {
  const C4DUuid present = NewId(), gone = NewId();
  job.service = hosttest::MakeNetRenderService({{true, kOnline, present}});
  job.pendingBuckets = {9};
  job.undeliveredBuckets = {{present.GetHashCode(), {1, 2}}, {gone.GetHashCode(), {4, 3}}};
  LookOnce();
  EXPECT_EQ(job.pendingBuckets, (std::deque<Int32>{4, 3, 9}));
  EXPECT_EQ(job.undeliveredBuckets.count(present.GetHashCode()), 1u);
  EXPECT_EQ(PictureText(), "") << "a watched client is still online";
}

TEST_F(ClientDiagnoseThreadTest, NoClientOnlineShowsTheError) {
  const C4DUuid gone = NewId();
  job.service = hosttest::MakeNetRenderService({{true, NETRENDER_CLIENTSTATE_ONLINE, gone}});  // not available
  job.undeliveredBuckets = {{gone.GetHashCode(), {0}}};
  LookOnce();
  EXPECT_EQ(PictureText(), ClientDiagnoseThread::kNoClientsText);
  EXPECT_EQ(job.pendingBuckets, (std::deque<Int32>{0}));
}

TEST_F(ClientDiagnoseThreadTest, AnEmptyWatchWritesNoError) {
  job.service = hosttest::MakeNetRenderService({});
  LookOnce();
  EXPECT_EQ(PictureText(), "");
}

}  // namespace

}  // namespace client_diagnose_thread_test
