/*
 * Checks that special events posted from any thread reach message plugins on the main thread, and
 * that commands are called by their id. A recorder plugin appends what its CoreMessage hears to
 * one shared list, and the tests read that list after DeliverSpecialEvents or RunMainLoopStep has
 * drained the queue. The list, the event queue, the plugin registry and the command's counters
 * outlive a single test, so a test has to reset those it counts on before it registers or posts.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "c4d.h"
#include "c4d_basedraw.h"
#include "host_testing.h"
#include "hostapp/host.h"

namespace events_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

struct Delivery {
  Int32 id;
  Int64 p1;
  void* p2;
  bool onMainThread;
};
std::vector<Delivery> g_deliveries;

class Recorder : public MessageData {
 public:
  Bool CoreMessage(Int32 id, const BaseContainer& bc) override {
    // The thread is asked for inside the call, so the entry tells where the event was delivered,
    // not where it was posted.
    g_deliveries.push_back({id, bc.GetInt64(BFM_CORE_PAR1), bc.GetVoid(BFM_CORE_PAR2), GeIsMainThread()});
    return true;
  }
};

TEST(SpecialEvents, PostedAnywhereDeliveredOnTheMainThread) {
  hosttest::ResetEvents();
  g_deliveries.clear();
  ASSERT_TRUE(RegisterMessagePlugin(1037879, "recorder", 0, new Recorder()));
  // Static storage lets the captureless lambda name the variable and keeps its address valid after
  // the worker has ended.
  static int payload = 7;
  std::thread worker([] { SpecialEventAdd(1037879, 1052, reinterpret_cast<UInt64>(&payload)); });
  // Joining before the second post fixes the order: the worker's event is entry 0, the main
  // thread's entry 1.
  worker.join();
  // This id is not the recorder's own, yet the recorder is expected to hear it too; the omitted
  // second parameter must arrive as a null pointer.
  SpecialEventAdd(1032533, 1001);
  EXPECT_TRUE(g_deliveries.empty());  // nothing before the host's main loop runs
  EXPECT_EQ(hosttest::PendingSpecialEventCount(), 2);

  // Off the main thread the queue is left alone.
  Int32 deliveredElsewhere = -1;
  // The count starts at -1, so the 0 below can only come from the call itself.
  std::thread([&] { deliveredElsewhere = hostapp::DeliverSpecialEvents(); }).join();
  EXPECT_EQ(deliveredElsewhere, 0);

  EXPECT_EQ(hostapp::DeliverSpecialEvents(), 2);
  ASSERT_EQ(g_deliveries.size(), 2u);
  EXPECT_EQ(g_deliveries[0].id, 1037879);
  EXPECT_EQ(g_deliveries[0].p1, 1052);
  EXPECT_EQ(g_deliveries[0].p2, &payload);
  EXPECT_TRUE(g_deliveries[0].onMainThread);
  EXPECT_EQ(g_deliveries[1].id, 1032533);
  EXPECT_EQ(g_deliveries[1].p2, nullptr);
  EXPECT_EQ(hostapp::DeliverSpecialEvents(), 0);
}

class Counter : public CommandData {
 public:
  Bool Execute(BaseDocument*, GeDialog*) override {
    ++executed;
    return true;
  }
  Bool ExecuteSubID(BaseDocument*, Int32 subid, GeDialog*) override {
    lastSubId = subid;
    return subid == 3;
  }
  // The counters are static because the test keeps no pointer to the instance it registers.
  static inline int executed = 0;
  static inline int lastSubId = 0;
};

TEST(Commands, CallCommandRunsTheRegisteredCommand) {
  HostTestResetRegistry();
  Counter::executed = 0;
  ASSERT_TRUE(RegisterCommandPlugin(1034280, "Flush", 0, nullptr, "", new Counter()));
  EXPECT_FALSE(RegisterCommandPlugin(1034281, "Nothing", 0, nullptr, "", nullptr));
  EXPECT_TRUE(CallCommand(1034280));
  EXPECT_EQ(Counter::executed, 1);
  EXPECT_TRUE(CallCommand(1034280, 3));
  // Sub-id 4 reaches ExecuteSubID, as lastSubId shows, and the false is that method's own answer
  // passed back.
  EXPECT_FALSE(CallCommand(1034280, 4));
  EXPECT_EQ(Counter::lastSubId, 4);
  CommandData defaults;
  EXPECT_EQ(defaults.GetState(nullptr, nullptr), CMD_ENABLED);
  EXPECT_FALSE(defaults.ExecuteSubID(nullptr, 1, nullptr));
}

// A document shown in an open view is redrawn after a change, which the windows hear as
// 'drcl' after 604; with the view closed only 604 comes.
TEST(MainLoop, AnOpenViewFollowsAChangeWithTheRecalculatedMessage) {
  hosttest::ResetEvents();
  HostTestResetRegistry();
  g_deliveries.clear();
  ASSERT_TRUE(RegisterMessagePlugin(1037880, "recorder", 0, new Recorder()));
  BaseDocument* doc = GetActiveDocument();
  ASSERT_NE(doc, nullptr);
  BaseDraw* view = doc->GetActiveBaseDraw();
  ASSERT_NE(view, nullptr);
  // Hands over the ids heard since the last call and empties the list, so the second expectation
  // sees two ids and not three.
  const auto delivered = [] {
    std::vector<Int32> ids;
    for (const Delivery& delivery : g_deliveries) ids.push_back(delivery.id);
    g_deliveries.clear();
    return ids;
  };
  EventAdd();
  hostapp::RunMainLoopStep();
  EXPECT_EQ(delivered(), std::vector<Int32>{hostapp::kDocumentChangedEvent});
  view->SetViewOpen(true);
  EventAdd();
  hostapp::RunMainLoopStep();
  // The view belongs to the active document, which this test did not create, so it is closed
  // again.
  view->SetViewOpen(false);
  EXPECT_EQ(delivered(), (std::vector<Int32>{hostapp::kDocumentChangedEvent, hostapp::kDocumentRecalculatedEvent}));
  HostTestResetRegistry();
  hosttest::ResetEvents();
}

}  // namespace

}  // namespace events_test
