// The network-render send call: the target handles its own copy of the request, the reply
// comes back as a new block the caller owns, and failures deliver nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "c4d_memory.h"
#include "c4d_netrender.h"
#include "host_testing_netrender.h"

namespace net_render_send_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Sends messages through NetRenderSendMessage to a node that a test sets up as a callback, and
// checks the result code and the reply. The callback fills a reply block from the host's
// allocator, and the test that receives it releases it with HostFree. Nodes and planned failures
// are kept by the host, so TearDown resets them after each test.
class NetRenderSendTest : public ::testing::Test {
protected:
  void SetUp() override {
    server.CreateId();
    client.CreateId();
    service = hosttest::MakeNetRenderService({});
  }
  void TearDown() override { hosttest::ResetNetRender(); }

  C4DUuid server, client;
  NetRenderService* service = nullptr;
};

TEST_F(NetRenderSendTest, TargetAnswersWithItsOwnCopies) {
  const void* seenData = nullptr;
  // The callback captures locals by reference, so it may run only while this test's frame is
  // alive; the send below happens within it.
  hosttest::SetNetRenderNode(server, [&](const NetRenderMessage& request, NetRenderMessage& reply) {
    seenData = request.data;
    EXPECT_EQ(request.id, 77);
    EXPECT_TRUE(request.sender == client);
    ASSERT_EQ(request.size, 4);
    Int32 value = 0;
    std::memcpy(&value, request.data, 4);
    reply.size = 4;
    reply.data = HostAllocClear(4);
    // The payload 21 comes back as 42, which shows that the reply was worked out from the
    // request's content.
    value *= 2;
    std::memcpy(reply.data, &value, 4);
  });
  Int32 payload = 21;
  NetRenderMessage request{77, client, 4, &payload};
  NetRenderMessage reply;
  ASSERT_EQ(NetRenderSendMessage(service, server, request, reply), NETRENDER_SEND_DELIVERED);
  // The contents matched inside the callback, so a different address means the node was given a
  // copy.
  EXPECT_NE(seenData, static_cast<const void*>(&payload));
  ASSERT_EQ(reply.size, 4);
  Int32 answer = 0;
  std::memcpy(&answer, reply.data, 4);
  EXPECT_EQ(answer, 42);
  HostFree(reply.data);
}

TEST_F(NetRenderSendTest, UndeliverableSendsLeaveTheReplyEmpty) {
  hosttest::SetNetRenderNode(server, [](const NetRenderMessage&, NetRenderMessage& reply) {
    reply.size = 1;
    reply.data = HostAllocClear(1);
  });
  NetRenderMessage request{1, client, 0, nullptr};
  NetRenderMessage reply;
  C4DUuid nobody;
  nobody.CreateId();
  EXPECT_EQ(NetRenderSendMessage(service, nobody, request, reply), NETRENDER_SEND_NOTARGET);
  EXPECT_EQ(reply.data, nullptr);
  // The planned codes are used up in order, one per send: 5, then 7, and the third send reaches
  // the node.
  hosttest::FailNetRenderSends({5, 7});
  EXPECT_EQ(NetRenderSendMessage(service, server, request, reply), 5);
  EXPECT_EQ(NetRenderSendMessage(service, server, request, reply), 7);
  EXPECT_EQ(reply.size, 0);
  EXPECT_EQ(NetRenderSendMessage(service, server, request, reply), NETRENDER_SEND_DELIVERED);
  EXPECT_EQ(reply.size, 1);
  HostFree(reply.data);
}

}  // namespace

}  // namespace net_render_send_test
