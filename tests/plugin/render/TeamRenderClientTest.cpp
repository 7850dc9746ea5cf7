// The Team Render client of a split frame against a scripted server: the pixels it sends are
// those of an ordinary render of the same rectangles; failures, retries, waiting and the
// hand-back of buckets whose pixels were lost.
#include <gtest/gtest.h>

#include <cstring>

#include "c4d_netrender.h"
#include "host_testing_hair.h"
#include "host_testing_netrender.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/render/Renderer.h"
#include "plugin/util/ids/HashName.h"
#include "support/ScriptedTeamRenderServer.h"
#include "support/SphereScene.h"

namespace team_render_client_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using testsupport::kSceneHeight;
using testsupport::kSceneWidth;
using testsupport::ScriptedTeamRenderServer;

// Ids count row by row from 0 to 8, so id 5 is column 2, row 1. The pixel test has the 3 columns,
// the size 16 and the 9 buckets written out as numbers; change them together with this grid.
constexpr TeamRenderLayout kGrid{16, 16, 3, 3};  // 48 × 36: the bottom row is 4 pixels high

// Adds a fake network to the sphere scene: net describes the client's side and
// ScriptedTeamRenderServer answers at the server's node and keeps each request. Tests either run
// render() as a whole or call single steps of the client with a job from ClientJob.
class TeamRenderClientTest : public testsupport::SphereSceneTest {
protected:
  void SetUp() override {
    SphereSceneTest::SetUp();
    // Created first, because both the client's data and the scripted server must carry the same
    // id.
    serverId.CreateId();
    net.service = hosttest::MakeNetRenderService({});
    net.singleFrame = true;
    net.clientNodeId.CreateId();
    net.serverNodeId = serverId;
    server = std::make_unique<ScriptedTeamRenderServer>(serverId, kGrid);
    // The server cuts its grid with the options client and server share.
    videoPost->GetDataInstance()->SetInt32(static_cast<Int32>(HashName("options.bucket_size")), kGrid.bucketWidth);
    // The thread count decides how many buckets the client asks for at a time, so the tests see
    // requests for 2. It is set outside the fixture, hence the 0 in TearDown.
    hosttest::SetCurrentThreadCount(2);
  }
  void TearDown() override {
    // The server gives up its node before the network fake behind it is reset.
    server.reset();
    renderer.reset();
    hosttest::SetCurrentThreadCount(0);
    hosttest::SetFakeSleepClock(false);
    hosttest::ResetNetRender();
    SphereSceneTest::TearDown();
  }
  // A Team Render frame prepared as the video post prepares it.
  void PrepareClientFrame(bool split) {
    // For a split frame the net data is attached before the frame is prepared. For a whole frame
    // it is attached afterwards with singleFrame false, so render() does see net data and must
    // still not contact the server.
    net.singleFrame = split;
    call.netData = split ? &net : nullptr;
    PrepareFrame(*renderer, RenderContext::kTeamRender);
    if (!split) call.netData = &net;  // an animation frame of a Team Render client renders whole
  }
  // A job as the client path fills it before it asks for buckets.
  TeamRenderBucketJob ClientJob() {
    // Leaves the buckets and AOV layers empty for the test to fill. renderThreads matches the
    // thread count of SetUp and is the upper limit for ids in one reply.
    TeamRenderBucketJob job;
    job.call = &call;
    job.regionWidth = kSceneWidth;
    job.regionHeight = kSceneHeight;
    job.layout = kGrid;
    job.renderThreads = 2;
    return job;
  }
  bool Logged(const std::string& text) const {
    for (const std::string& message : Messages())
      if (message.find(text) != std::string::npos) return true;
    return false;
  }

  C4DUuid serverId;
  NetRenderData net;
  std::unique_ptr<Renderer> renderer = std::make_unique<Renderer>();
  std::unique_ptr<ScriptedTeamRenderServer> server;
};

TEST_F(TeamRenderClientTest, SentPixelsEqualTheOrdinaryRender) {
  // The reference: the same frame rendered whole.
  PrepareClientFrame(false);
  ASSERT_EQ(renderer->render(), 0);
  // The rows are copied out, because the same bitmap is overwritten for the second render.
  std::vector<std::vector<float>> reference;
  for (Int32 y = 0; y < kSceneHeight; ++y) reference.push_back(ImageRow(y));
  EXPECT_TRUE(server->Requests().empty());

  // Fills the image with -1, so pixels left over from the reference render cannot be sent and pass
  // as fresh ones.
  std::vector<float> cleared(static_cast<size_t>(kSceneWidth) * 4, -1.0f);
  for (Int32 y = 0; y < kSceneHeight; ++y) image->SetLine(0, y, kSceneWidth, cleared.data());
  PrepareClientFrame(true);
  ASSERT_EQ(renderer->render(), 0);
  // The buckets are drawn and transformed as they come: the whole frame's modes (beauty
  // through the drawing thread, AOVs transformed at close) are not the split frame's.
  const DisplayDriverData* display = renderer->GetContext()->GetOwnDisplayData();
  EXPECT_EQ(display->colorTransformMode, 0);
  EXPECT_EQ(display->queueMode, 0);
  EXPECT_EQ(display->renderCall, nullptr);

  const auto layouts = server->RequestsOf(kTeamRenderLayoutMessage);
  ASSERT_EQ(layouts.size(), 1u);
  // The layout request carries no information: 16 zero bytes, the same size as the reply.
  EXPECT_EQ(layouts[0].bytes, std::vector<UChar>(16, 0));
  EXPECT_TRUE(layouts[0].sender == net.clientNodeId);
  for (const auto& request : server->RequestsOf(kTeamRenderBucketRequestMessage))
    EXPECT_EQ(request.bytes, ScriptedTeamRenderServer::Ints({2, 0, 0, 0, 0, 0})) << "two threads: two buckets a time";
  EXPECT_TRUE(server->RequestsOf(kTeamRenderClientStatusMessage).empty()) << "a finished frame sends no status";
  EXPECT_EQ(server->Delivered().size(), 9u);

  int buckets = 0, covered = 0;
  for (const auto& message : server->RequestsOf(kTeamRenderBucketPixelsMessage)) {
    const auto& bytes = message.bytes;
    // The message holds the bucket count at byte 0, the length of the pixel data at byte 16, 24
    // bytes for each bucket from byte 32, and then the pixels of the buckets one after another.
    const Int32 count = ScriptedTeamRenderServer::IntAt(bytes, 0);
    const Int32 length = ScriptedTeamRenderServer::IntAt(bytes, 16);
    ASSERT_EQ(bytes.size(), 32u + 24u * count + length);
    // Runs on through all buckets of the message and is not set back between them; the check after
    // the loop proves that no byte is left over.
    size_t offset = 32 + 24 * static_cast<size_t>(count);
    for (Int32 i = 0; i < count; ++i) {
      TeamRenderBucket bucket;
      // Copies the six 32-bit fields as they lie in the message, so the struct must stay 24 bytes
      // with the order id, x range, y range, byte count.
      std::memcpy(&bucket, bytes.data() + 32 + 24 * i, sizeof bucket);
      const Int32 column = bucket.id % 3, row = bucket.id / 3;
      EXPECT_EQ(bucket.xMin, 16 * column);
      EXPECT_EQ(bucket.xMax, 16 * column + 16);
      EXPECT_EQ(bucket.yMin, 16 * row);
      // The bottom row would end at 48 and is cut at 36. Its buckets hold 16 x 4 pixels of 16
      // bytes, 1024 bytes, against 4096 for a full one.
      EXPECT_EQ(bucket.yMax, std::min(16 * row + 16, kSceneHeight));
      EXPECT_EQ(bucket.byteCount, (bucket.xMax - bucket.xMin) * (bucket.yMax - bucket.yMin) * 16);
      for (Int32 y = bucket.yMin; y < bucket.yMax; ++y)
        for (Int32 x = bucket.xMin; x < bucket.xMax; ++x)
          for (int k = 0; k < 4; ++k) {
            float sent = 0;
            // Copied rather than cast, since the byte buffer promises no alignment for floats.
            std::memcpy(&sent, bytes.data() + offset, 4);
            offset += 4;
            ASSERT_NEAR(sent, reference[y][x * 4 + k], 1e-5f) << "bucket " << bucket.id << " at " << x << "," << y;
            // Counts a pixel once, at its alpha channel, if it is more than half covered.
            covered += k == 3 && sent > 0.5f;
          }
      ++buckets;
    }
    EXPECT_EQ(offset, bytes.size());
  }
  EXPECT_EQ(buckets, 9);
  // 48 x 36 / 20 is 86, so more than 86 pixels must show the sphere; without this two empty images
  // would count as equal.
  EXPECT_GT(covered, kSceneWidth * kSceneHeight / 20) << "the sphere is in the pixels";
  // Each assignment was marked at the server before it rendered.
  EXPECT_EQ(server->RequestsOf(kTeamRenderBucketMarksMessage).size(), server->RequestsOf(kTeamRenderBucketPixelsMessage).size());
}

TEST_F(TeamRenderClientTest, AovLayersFollowTheRgbaBlockAndMissingOnesAreZero) {
  PrepareClientFrame(true);
  TeamRenderBucketJob job = ClientJob();
  job.aovLayerIds = {static_cast<Int32>(HashName("N")), static_cast<Int32>(HashName("Z"))};
  // Only N gets a host buffer; Z is requested without one to show what is sent in its place.
  const Int32 normals = render->AllocateBufferFX(VPBUFFER_POSTEFFECT, String("N"), 32, true);
  renderer->GetContext()->GetOwnDisplayData()->aovLayers[job.aovLayerIds[0]] = normals;
  std::vector<float> row(static_cast<size_t>(kSceneWidth) * 3, 0.5f);
  render->GetBuffer(VPBUFFER_POSTEFFECT, normals)->SetLine(0, 0, kSceneWidth, row.data());
  job.buckets = {{0, 0, 16, 0, 16, 0}};
  ASSERT_TRUE(renderer->SendBucketPixels(job));
  const auto sent = server->RequestsOf(kTeamRenderBucketPixelsMessage);
  ASSERT_EQ(sent.size(), 1u);
  const auto& bytes = sent[0].bytes;
  // Each pixel has 10 floats, 4 for RGBA and 3 for each of the two layers: 16 x 16 x 10 x 4 =
  // 10240 bytes.
  ASSERT_EQ(ScriptedTeamRenderServer::IntAt(bytes, 16), 16 * 16 * 10 * 4);
  ASSERT_EQ(bytes.size(), 32u + 24u + 10240u);
  auto floatAt = [&](size_t index) {
    float value = 0;
    // The floats begin at byte 56, after the 32-byte header and a single 24-byte bucket entry.
    std::memcpy(&value, bytes.data() + 56 + 4 * index, 4);
    return value;
  };
  // Layers are whole blocks, not interleaved by pixel: RGBA fills floats 0 to 1023, N starts at
  // 1024 and Z at 1792. Within N, one bucket row is 16 x 3 = 48 floats.
  const size_t normalsBlock = 16 * 16 * 4, depthBlock = normalsBlock + 16 * 16 * 3;
  EXPECT_FLOAT_EQ(floatAt(normalsBlock), 0.5f);           // N, first row
  EXPECT_FLOAT_EQ(floatAt(normalsBlock + 16 * 3), 0.0f);  // N, second row: never written
  EXPECT_FLOAT_EQ(floatAt(depthBlock), 0.0f);             // Z has no host buffer: zeros
  // The test entered only N in the map, so the entry for Z was added while sending.
  EXPECT_EQ(renderer->GetContext()->GetOwnDisplayData()->aovLayers.count(job.aovLayerIds[1]), 1u);
}

TEST_F(TeamRenderClientTest, SendsAreTriedFourTimesHalfASecondApart) {
  PrepareClientFrame(true);
  TeamRenderBucketJob job = ClientJob();
  hosttest::SetFakeSleepClock(true);
  // Only the difference is compared, so sleep counted earlier does not matter.
  const Int64 slept = hosttest::SleptMilliseconds();
  // Four failures use up all four tries with three waits of 500 ms between them, 1500 in total.
  // The last code differs from the others to show that the log names the final failure.
  hosttest::FailNetRenderSends({7, 7, 7, 8});
  EXPECT_FALSE(renderer->RequestBucketLayout(job));
  EXPECT_EQ(hosttest::SleptMilliseconds() - slept, 1500);
  EXPECT_TRUE(Logged("[tamrik] Failed to send data 1056550 to Team Render Server: 8"));
  EXPECT_TRUE(server->Requests().empty());

  hosttest::FailNetRenderSends({7, 7});
  EXPECT_TRUE(renderer->RequestBucketLayout(job)) << "the third try arrives";
  EXPECT_EQ(job.layout.columns, 3);
}

TEST_F(TeamRenderClientTest, RepliesFromThePeerAreChecked) {
  PrepareClientFrame(true);
  TeamRenderBucketJob job = ClientJob();
  server->Answer(kTeamRenderLayoutMessage, [](const auto&) { return ScriptedTeamRenderServer::Ints({16, 16, 3}); });
  EXPECT_FALSE(renderer->RequestBucketLayout(job)) << "12 bytes are no layout";
  server->Answer(kTeamRenderLayoutMessage, [](const auto&) { return std::vector<UChar>{}; });
  EXPECT_FALSE(renderer->RequestBucketLayout(job));
  EXPECT_TRUE(Logged("[tamrik] Invalid response from Team Render Server"));
  // This reply has the right 16 bytes, so only the check of its values can reject it.
  server->Answer(kTeamRenderLayoutMessage, [](const auto&) { return ScriptedTeamRenderServer::Ints({16, 0, 3, 3}); });
  EXPECT_FALSE(renderer->RequestBucketLayout(job)) << "a bucket height of 0";

  server->Answer(kTeamRenderBucketRequestMessage,
                 [](const auto&) { return ScriptedTeamRenderServer::Assignment(false, {1, 2, 3}); });
  EXPECT_FALSE(renderer->RequestBuckets(job)) << "three ids for two threads";
  auto truncated = ScriptedTeamRenderServer::Assignment(false, {1, 2});
  // The reply still announces two ids but is two bytes too short to hold them.
  truncated.resize(truncated.size() - 2);
  server->Answer(kTeamRenderBucketRequestMessage, [=](const auto&) { return truncated; });
  EXPECT_FALSE(renderer->RequestBuckets(job));
  EXPECT_TRUE(job.buckets.empty());
}

TEST_F(TeamRenderClientTest, NoBucketYetMeansWaitAndAskAgain) {
  int asked = 0;
  server->Answer(kTeamRenderBucketRequestMessage, [&](const auto&) {
    ++asked;
    // The first two answers say "not finished" with no ids, the third says "finished". The client
    // therefore waits twice, 200 ms each, which gives the 400 below.
    return ScriptedTeamRenderServer::Assignment(asked >= 3, {});
  });
  hosttest::SetFakeSleepClock(true);
  const Int64 slept = hosttest::SleptMilliseconds();
  PrepareClientFrame(true);
  ASSERT_EQ(renderer->render(), 0);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(hosttest::SleptMilliseconds() - slept, 400);
  EXPECT_TRUE(server->RequestsOf(kTeamRenderBucketMarksMessage).empty()) << "nothing rendered";
}

TEST_F(TeamRenderClientTest, FailuresAreReportedToTheServer) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    Int32 status;  // 0: none
  };
  // The first two cases must each send status 1 exactly once. A stop by the host is not a failure
  // and sends nothing.
  const std::vector<Case> cases = {
      {"no layout", [&] { server->Answer(kTeamRenderLayoutMessage, [](const auto&) { return std::vector<UChar>{}; }); }, 1},
      {"no bucket answer",
       [&] { server->Answer(kTeamRenderBucketRequestMessage, [](const auto&) { return std::vector<UChar>{}; }); }, 1},
      {"stopped by the host", [&] { hostThread.stop = true; }, 0},
  };
  for (const Case& c : cases) {
    server.reset();  // the node is free before the next script takes it
    server = std::make_unique<ScriptedTeamRenderServer>(serverId, kGrid);
    hostThread.stop = false;
    // Runs after the new server exists, because the lambdas reach it through the fixture's member
    // and would otherwise script the old one.
    c.arrange();
    PrepareClientFrame(true);
    // The result is left unchecked on purpose of the table: it compares only what the server is
    // told.
    renderer->render();
    const auto statuses = server->RequestsOf(kTeamRenderClientStatusMessage);
    if (c.status == 0) {
      EXPECT_TRUE(statuses.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(statuses.size(), 1u) << c.what;
    EXPECT_EQ(statuses[0].bytes, ScriptedTeamRenderServer::Ints({c.status})) << c.what;
  }
  hostThread.stop = false;
}

TEST_F(TeamRenderClientTest, LostPixelsAreHandedBackToTheServer) {
  PrepareClientFrame(true);
  TeamRenderBucketJob job = ClientJob();
  job.buckets = {{4, 16, 32, 16, 32, 0}};
  hosttest::SetFakeSleepClock(true);
  // The four failures are spent on the four tries for the pixels; the status message is the next
  // send and gets through.
  hosttest::FailNetRenderSends({7, 7, 7, 7});
  EXPECT_TRUE(renderer->SendBucketPixels(job)) << "the client goes on asking for buckets";
  const auto statuses = server->RequestsOf(kTeamRenderClientStatusMessage);
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_EQ(statuses[0].bytes, ScriptedTeamRenderServer::Ints({2})) << "status 2: the server queues them again";
}

TEST_F(TeamRenderClientTest, BucketsAreClampedToTheRegion) {
  PrepareClientFrame(true);
  TeamRenderBucketJob job = ClientJob();
  job.regionX = 4;
  job.regionY = 2;
  job.regionWidth = 40;  // ends at 44
  job.regionHeight = 20;  // ends at 22
  job.layout = {16, 16, 4, 2};
  // Only the ids are given; the rectangles are worked out from the region and the layout. Id 2 is
  // column 2, row 0: x from 4 + 32 = 36 to 52, cut to 44. Id 3 would start at 52 and shrinks to
  // 44..44. Id 5 is column 1, row 1: y from 18 to 34, cut to 22.
  job.buckets = {{2, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0}, {5, 0, 0, 0, 0, 0}};
  renderer->RenderAssignedBuckets(job);  // no session outside a job: only the marks matter here
  const auto marks = server->RequestsOf(kTeamRenderBucketMarksMessage);
  ASSERT_EQ(marks.size(), 1u);
  // An empty bucket is still marked, so the server hears about each id it handed out.
  EXPECT_EQ(marks[0].bytes, ScriptedTeamRenderServer::Ints({3, 0, 0, 0,  //
                                                            2, 36, 44, 2, 18, 0,  // clamped at the right
                                                            3, 44, 44, 2, 18, 0,  // wholly outside: empty
                                                            5, 20, 36, 18, 22, 0}));  // clamped at the bottom
  // The clamped rectangles are written back into the job, and a width of 0 gives 0 bytes whatever
  // the number of layers.
  EXPECT_EQ(TeamRenderBucketByteCount(job.buckets[1], 2), 0);
}

}  // namespace

}  // namespace team_render_client_test
