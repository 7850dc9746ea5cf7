// The render video post as the server of a split Team Render frame: the frame's set-up, the
// clients' messages (checked as outside input), concurrent clients, and the saved images.
#include <gtest/gtest.h>
#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "support/ColorManagerFixture.h"
#include "support/RendererElements.h"
#include "c4d_bitmap.h"
#include "c4d_colorspace.h"
#include "c4d_customdata.h"
#include "c4d_memory.h"
#include "c4d_netrender.h"
#include "c4d_netrenderjob.h"
#include "host_testing_app.h"
#include "host_testing_netrender.h"
#include "host_testing_netrenderjob.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/videopost/OstrelRenderer.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/ids/HashName.h"

namespace ostrel_renderer_team_render_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

namespace fs = std::filesystem;

// Bare object type without behaviour, so that objects with the driver id can be allocated when no
// plugin is registered under that id.
struct BareObject : ObjectData {
  static NodeData* Alloc() { return NewObjClear<BareObject>(); }
};

C4DUuid NewId() {
  C4DUuid id;
  id.CreateId();
  return id;
}

// Drives the renderer in process as the server, with two online clients and a 40x20 frame. A
// bucket size of 16 gives 3 columns and 2 rows, so ids run from 0 to 5; buckets at the right and
// bottom edges are cut to what is left of the frame.
class TeamRenderServer : public ColorManagerTest {
protected:
  void SetUp() override {
    ColorManagerTest::SetUp();
    hosttest::ResetUserInterface();
    clientA = NewId();
    clientB = NewId();
    const Int32 online = NETRENDER_CLIENTSTATE_ONLINE | NETRENDER_CLIENTSTATE_AVAILABLE;
    // The service has to come first: the job is made on it, and `data` then points to both.
    service = hosttest::MakeNetRenderService({{true, online, clientA}, {true, online, clientB}});
    job = hosttest::MakeNetRenderJob(service);
    data.service = service;
    data.singleFrame = true;
    data.frameTime = BaseTime(0.0);
    data.frameRate = 30;
    data.frameWidth = 40;
    data.frameHeight = 20;
    data.job = job;
    frame = MultipassBitmap::Alloc(40, 20, COLORMODE_RGBf);
    // Options are keyed by the hash of their name. Init() reads them, so a test that wants another
    // bucket size must set it before calling Init().
    settings->SetInt32(static_cast<Int32>(HashName("options.bucket_size")), 16);
    settings->SetInt32(static_cast<Int32>(HashName("options.bucket_scanning")), 0);
    RenderSettings().SetBool(5036, true);
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("team_render_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    // The watcher thread belongs to the renderer, which Server() reaches through `videoPost`. It
    // has to be stopped and waited for before the base class tears down, and before the frame and
    // the job go.
    Server().GetClientDiagnoseThread().RequestStop();
    Server().GetClientDiagnoseThread().End(true);
    ColorManagerTest::TearDown();
    MultipassBitmap::Free(frame);
    hosttest::ResetNetRenderJobs();
    hosttest::ResetNetRender();
    hosttest::ResetUserInterface();
    // Undoes the version type that the declined-drivers test sets, since that value is global to
    // the test host.
    hosttest::SetVersionType(0);
    fs::remove_all(dir);
  }

  OstrelRenderer& Server() { return *videoPost->GetNodeData<OstrelRenderer>(); }
  // Returns the live container of the active render data. Bind the result to a reference: writes
  // to a copy would not reach the document.
  BaseContainer& RenderSettings() { return *doc->GetActiveRenderData()->GetDataInstance(); }
  // A true result does not mean the frame was accepted: a declined frame and one with an empty
  // render area return true as well. Those tests look at the job's recorded states instead.
  bool Init() { return Server().InitTeamRenderFrame(videoPost, doc, job, 2, &data, frame); }

  // Sends a message as the client would; the reply's bytes.
  std::vector<unsigned char> Send(const C4DUuid& sender, Int32 id, const std::vector<unsigned char>& payload,
                                  bool* answered = nullptr) {
    NetRenderMessage message{id, sender, static_cast<Int32>(payload.size()), nullptr};
    // The message takes a non-const pointer, hence the cast. An empty payload is sent as null,
    // because data() of an empty vector need not be null.
    message.data = payload.empty() ? nullptr : const_cast<unsigned char*>(payload.data());
    NetRenderMessage reply;
    const Bool ok = Server().HandleTeamRenderMessage(videoPost, sender, message, &reply);
    if (answered) *answered = ok;
    std::vector<unsigned char> bytes;
    // The reply buffer is the caller's to release, so its bytes are copied out before HostFree().
    // No reply data gives an empty vector.
    if (reply.data) bytes.assign(static_cast<unsigned char*>(reply.data), static_cast<unsigned char*>(reply.data) + reply.size);
    HostFree(reply.data);
    return bytes;
  }
  // Packs the values as consecutive 4-byte integers in the machine's own byte order, which fits
  // because both ends of the exchange run in this process.
  static std::vector<unsigned char> Ints(std::vector<Int32> values) {
    std::vector<unsigned char> bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
  }
  // Copies instead of casting, as the offset may not be aligned for an Int32. The caller must make
  // sure that four bytes exist there.
  static Int32 IntAt(const std::vector<unsigned char>& bytes, size_t offset) {
    Int32 v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
  }
  // Asks for buckets: the indices given, and the all-arrived flag.
  std::vector<Int32> Request(const C4DUuid& sender, Int32 wanted, bool* allArrived = nullptr) {
    // A request is 24 bytes long: the wanted count in the first four, the rest zero.
    std::vector<unsigned char> request(24, 0);
    std::memcpy(request.data(), &wanted, 4);
    const std::vector<unsigned char> reply = Send(sender, kTeamRenderBucketRequestMessage, request);
    std::vector<Int32> ids;
    // A reply shorter than its 24-byte header counts as no buckets and leaves `allArrived`
    // untouched, so callers must initialise the flag themselves.
    if (reply.size() < 24) return ids;
    if (allArrived) *allArrived = reply[4] != 0;
    // The flag sits at byte 4, the number of ids at byte 8, and the ids follow the header: three
    // ids are read at bytes 24, 28 and 32.
    for (Int32 i = 0; i < IntAt(reply, 8); ++i) ids.push_back(IntAt(reply, 24 + 4 * static_cast<size_t>(i)));
    return ids;
  }
  // Sends the pixels of buckets filled with one RGBA value, rectangles from the grid.
  void SendBuckets(const C4DUuid& sender, const std::vector<Int32>& ids, const float rgba[4]) {
    // The rectangles come from the server's own grid, so this needs a frame that Init() has set
    // up.
    const TeamRenderGrid& grid = Server().GetTeamRenderState().grid;
    std::vector<Int32> records;
    std::vector<float> pixels;
    for (Int32 id : ids) {
      Int32 x0, x1, y0, y1;
      // x1 and y1 are exclusive. Bucket 0 covers 0 to 16 both ways, which makes 256 pixels.
      grid.CellOf(id, x0, x1, y0, y1);
      const Int32 count = (x1 - x0) * (y1 - y0);
      // Six integers per bucket, the last being its size in bytes at 16 per pixel (four floats).
      // Bucket 0 gives {0, 0, 16, 0, 16, 4096}.
      records.insert(records.end(), {id, x0, x1, y0, y1, count * 16});
      for (Int32 i = 0; i < count; ++i) pixels.insert(pixels.end(), rgba, rgba + 4);
    }
    // Eight integers, of which the first is the bucket count and the fifth the size of all pixels
    // in bytes. A message with one full bucket is 32 + 24 + 4096 = 4152 bytes long.
    std::vector<Int32> header = {static_cast<Int32>(ids.size()), 0, 0, 0, static_cast<Int32>(pixels.size() * 4), 0, 0, 0};
    std::vector<unsigned char> message = Ints(header);
    const std::vector<unsigned char> recordBytes = Ints(records);
    // All records go before all pixels, and the pixel blocks keep the order of the records.
    message.insert(message.end(), recordBytes.begin(), recordBytes.end());
    const auto* p = reinterpret_cast<const unsigned char*>(pixels.data());
    message.insert(message.end(), p, p + pixels.size() * 4);
    Send(sender, kTeamRenderBucketPixelsMessage, message);
  }
  // Reads one pixel back from the frame. Despite the mode's name the floats come as red, green,
  // blue, alpha, so index 3 is the alpha.
  std::vector<float> Pixel(Int32 x, Int32 y) {
    std::vector<float> rgba(4);
    frame->GetPixelCnt(x, y, 1, rgba.data(), COLORMODE_ARGBf);
    return rgba;
  }

  C4DUuid clientA, clientB;
  NetRenderService* service = nullptr;
  NetRenderJob* job = nullptr;
  // Handed out by address, to Init() and to the client calls, so it has to live as long as the
  // fixture.
  NetRenderData data;
  // Owned by the fixture. It starts as plain RGB; Init() adds the alpha channel when the render
  // settings ask for one.
  MultipassBitmap* frame = nullptr;
  fs::path dir;
};

TEST_F(TeamRenderServer, HandsOutTheGridBucketByBucketToKnownClientsOnly) {
  ASSERT_TRUE(Init());
  // The layout reply is bucket width and height, then columns and rows: 40 / 16 rounds up to 3 and
  // 20 / 16 to 2.
  EXPECT_EQ(Send(clientA, kTeamRenderLayoutMessage, {}), Ints({16, 16, 3, 2}));
  EXPECT_EQ(Request(clientA, 4), (std::vector<Int32>{0, 1, 2, 3}));
  bool allArrived = true;
  EXPECT_EQ(Request(clientB, 5, &allArrived), (std::vector<Int32>{4, 5}));  // 5 wanted, 2 left
  // Handing out the last bucket is not the end of the frame, as no pixels have come back yet.
  EXPECT_FALSE(allArrived);
  EXPECT_TRUE(Request(NewId(), 3).empty());  // no client of the job
  ASSERT_NE(frame->FindUserID(2000), nullptr);
  EXPECT_EQ(frame->FindUserID(2000)->GetName().GetUtf8(), "alpha");
  EXPECT_EQ(frame->GetChannelCount(), 4);  // the render settings ask for alpha
}

TEST_F(TeamRenderServer, PixelsArriveOnlyFromTheClientTheBucketWasHandedTo) {
  ASSERT_TRUE(Init());
  EXPECT_EQ(Request(clientA, 1), std::vector<Int32>{0});
  const float red[4] = {1.0f, 0.5f, 0.25f, 0.5f};
  // Bucket 0 is out with client A, so the same message from B must leave the frame black.
  SendBuckets(clientB, {0}, red);  // not B's bucket
  EXPECT_EQ(Pixel(0, 0), (std::vector<float>{0, 0, 0, 0}));
  SendBuckets(clientA, {0}, red);
  EXPECT_EQ(Pixel(0, 0), (std::vector<float>{1.0f, 0.5f, 0.25f, 0.5f}));
  // The last pixel inside bucket 0; (16, 0) below is the first one outside it, so a rectangle that
  // is off by one shows up.
  EXPECT_EQ(Pixel(15, 15), (std::vector<float>{1.0f, 0.5f, 0.25f, 0.5f}));
  EXPECT_EQ(Pixel(16, 0), (std::vector<float>{0, 0, 0, 0}));
  float alpha[3] = {};
  ASSERT_TRUE(frame->FindUserID(2000)->GetLine(3, 3, 1, alpha));
  EXPECT_EQ(std::vector<float>(alpha, alpha + 3), (std::vector<float>{0.5f, 0.5f, 0.5f}));
  // One bucket of six is 16.7 %, shown rounded as 17.
  EXPECT_EQ(frame->GetData(BASEBITMAP_DATA_STATUSTEXT, GeData()).GetString().GetUtf8(), "Team Rendering... (17 %)");
  SendBuckets(clientA, {0}, red);  // again: delivered already
  // A repeated delivery must not count twice, or the frame would seem complete while buckets are
  // still missing.
  EXPECT_EQ(Server().GetTeamRenderState().done.size(), 1u);
}

TEST_F(TeamRenderServer, TheFrameEndsWhenEveryBucketArrivedNotWhenTheQueueIsEmpty) {
  ASSERT_TRUE(Init());
  const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  const std::vector<Int32> a = Request(clientA, 3);
  const std::vector<Int32> b = Request(clientB, 3);
  SendBuckets(clientA, a, grey);
  // Starts as true so that the false expected below must have come from the reply.
  bool allArrived = true;
  EXPECT_TRUE(Request(clientA, 3, &allArrived).empty());  // the queue is empty, B's buckets are out
  EXPECT_FALSE(allArrived);
  SendBuckets(clientB, b, grey);
  Request(clientA, 3, &allArrived);
  EXPECT_TRUE(allArrived);
  // The other client has to hear of the end too, not just the one whose request came first after
  // the last delivery.
  Request(clientB, 3, &allArrived);
  EXPECT_TRUE(allArrived);
  const auto progress = hosttest::GetNetRenderJobRecord(job).progress;
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), (std::pair<Int32, Float>{1, 1.0}));
  EXPECT_EQ(Pixel(39, 19), (std::vector<float>{0.5f, 0.5f, 0.5f, 1.0f}));
}

TEST_F(TeamRenderServer, BucketsWhosePixelsNeverCameAreHandedOutAgain) {
  ASSERT_TRUE(Init());
  EXPECT_EQ(Request(clientA, 2), (std::vector<Int32>{0, 1}));
  // The client's pixel message was lost; it asks for work again.
  EXPECT_EQ(Request(clientA, 3), (std::vector<Int32>{0, 1, 2}));
  EXPECT_EQ(Request(clientB, 6), (std::vector<Int32>{3, 4, 5}));
  // Of the buckets it holds, those it delivers are done; the others go out again first.
  const float white[4] = {1, 1, 1, 1};
  SendBuckets(clientA, {0}, white);
  // Bucket 0 has arrived and drops out; bucket 1 is still held by A and comes before anything new.
  EXPECT_EQ(Request(clientA, 1), (std::vector<Int32>{1}));
}

TEST_F(TeamRenderServer, AStoppedClientGivesItsBucketsBackAFailedOneFailsTheJob) {
  ASSERT_TRUE(Init());
  EXPECT_EQ(Request(clientA, 2), (std::vector<Int32>{0, 1}));
  // Status 2 is a client that stopped: its buckets 0 and 1 return to the front of the queue, where
  // B gets them ahead of bucket 2.
  Send(clientA, kTeamRenderClientStatusMessage, Ints({2}));
  EXPECT_EQ(Request(clientB, 3), (std::vector<Int32>{0, 1, 2}));
  hosttest::ClearConsole();
  // Status 1 is a failure, which ends the whole job with state 1007 instead of passing the buckets
  // on.
  Send(clientB, kTeamRenderClientStatusMessage, Ints({1}));
  EXPECT_EQ(hosttest::GetNetRenderJobRecord(job).states, (std::vector<std::pair<Int32, bool>>{{1007, true}}));
  EXPECT_TRUE(Server().GetClientDiagnoseThread().IsStopRequested()) << "a failed client stops the watcher";
}

TEST_F(TeamRenderServer, TheUserMayDeclineAFrameWithoutItsDriversAndImagers) {
  // Plugin registrations outlast a single test, so the type is registered only if the id is still
  // free.
  if (!FindPlugin(kOstrelDriverObjectId))
    RegisterObjectPlugin(kOstrelDriverObjectId, String("driver"), 0, &BareObject::Alloc, String(), nullptr, 0);
  for (const char* name : {"d1", "d2", "d3", "d4"}) {
    BaseObject* driver = BaseObject::Alloc(kOstrelDriverObjectId);
    driver->SetName(String(name));
    driver->GetDataInstance()->SetInt32(101, static_cast<Int32>(HashName("driver_exr")));
    // Inserting without parent or predecessor puts the object at the top of the document, so the
    // drivers end up as d4, d3, d2, d1. The dialog names the first three and shows the fourth as
    // dots.
    doc->InsertObject(driver, nullptr, nullptr);
  }
  hosttest::SetVersionType(10);
  // The answer must be in place before Init(), which opens the dialog and needs it at once.
  hosttest::ScriptDialogAnswer(GEMB_R_NO);
  hosttest::ClearConsole();
  EXPECT_TRUE(Init());
  const auto dialogs = hosttest::Dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text,
            "Ostrel drivers are not supported in single frame Team Render and they will be skipped:\n"
            "  - d4\n  - d3\n  - d2\n  ...\n\nDo you want to continue?");
  EXPECT_EQ(hosttest::GetNetRenderJobRecord(job).states, (std::vector<std::pair<Int32, bool>>{{1017, true}}));
  // Declining leaves the state without a frame, and the job gets 1017 rather than the failure
  // state 1007.
  EXPECT_EQ(Server().GetTeamRenderState().frame, nullptr);
  const auto lines = hosttest::ConsoleLines();
  const std::string warning = "[tamrik] WARNING Skip 'd4' because Ostrel drivers are not supported in single frame Team Render";
  EXPECT_NE(std::find(lines.begin(), lines.end(), warning), lines.end());
}

TEST_F(TeamRenderServer, AnEmptyRenderAreaRefusesTheFrame) {
  RenderSettings().SetBool(RDATA_RENDERREGION, true);
  // Left 30 and right 10 leave no width in a frame of 40 pixels.
  RenderSettings().SetInt32(RDATA_RENDERREGION_LEFT, 30);
  RenderSettings().SetInt32(RDATA_RENDERREGION_RIGHT, 10);
  // A size of 0 cannot divide the frame into cells, so the set-up meets two unusable values at
  // once.
  settings->SetInt32(static_cast<Int32>(HashName("options.bucket_size")), 0);
  EXPECT_TRUE(Init());
  EXPECT_EQ(hosttest::GetNetRenderJobRecord(job).states, (std::vector<std::pair<Int32, bool>>{{1007, true}}));
  // Even a client known to the job gets no buckets from a refused frame.
  EXPECT_TRUE(Request(clientA, 4).empty());
}

TEST_F(TeamRenderServer, ClientsOnTheirOwnThreadsAssembleTheWholeFrame) {
  settings->SetInt32(static_cast<Int32>(HashName("options.bucket_size")), 4);  // 50 buckets
  ASSERT_TRUE(Init());
  // Plays one client: ask, send marks, deliver, until the server says that all has arrived. The
  // limit on rounds makes a frame that never completes fail the checks below instead of hanging
  // the test.
  auto client = [this](C4DUuid id, float value) {
    const float rgba[4] = {value, value, value, 1.0f};
    for (int rounds = 0; rounds < 100000; ++rounds) {
      // Fresh in each round, because Request() does not write it when the reply is too short.
      bool allArrived = false;
      const std::vector<Int32> ids = Request(id, 3, &allArrived);
      if (allArrived) return;
      Send(id, kTeamRenderBucketMarksMessage, Ints({0, 0, 0, 0}));
      // Nothing to hand out while the other client still holds buckets; let it run and ask again.
      if (ids.empty())
        std::this_thread::yield();
      else
        SendBuckets(id, ids, rgba);
    }
  };
  std::thread a(client, clientA, 0.25f);
  std::thread b(client, clientB, 0.75f);
  // Both threads must have ended before the state and the pixels are read here without a lock.
  a.join();
  b.join();
  EXPECT_EQ(Server().GetTeamRenderState().done.size(), 50u);
  // A step of 3 is smaller than the bucket edge of 4, so every bucket is sampled. Only alpha is
  // compared: both clients send 1 there, while the colour depends on who got the bucket.
  for (Int32 y = 0; y < 20; y += 3)
    for (Int32 x = 0; x < 40; x += 3) EXPECT_EQ(Pixel(x, y)[3], 1.0f) << x << "," << y;
}

TEST_F(TeamRenderServer, SavesTheImageItsAlphaAndOneFilePerLayer) {
  ASSERT_TRUE(Init());
  // Added after Init(), so these layers join the alpha channel that the set-up created.
  MultipassBitmap* diffuse = frame->AddLayer(nullptr, COLORMODE_RGBf);
  diffuse->SetUserID(2003);
  diffuse->SetName(String("diffuse"));
  MultipassBitmap* hostile = frame->AddLayer(nullptr, COLORMODE_RGBf);
  hostile->SetUserID(2004);
  // A layer name becomes part of a file name, so its path characters must not lead out of the
  // target folder.
  hostile->SetName(String("../up"));
  BaseContainer& rd = RenderSettings();
  rd.SetInt32(5016, 1);  // with frame 0: no frame number in the names
  rd.SetBool(5076, true);
  rd.SetInt32(5033, FILTER_PNG);
  // SetUp() creates neither `out` nor `mp`; saving has to make the folders itself.
  rd.SetFilename(5041, Filename(String((dir / "out" / "shot").string())));
  rd.SetBool(5039, true);  // a separate alpha file
  rd.SetBool(5200, true);
  rd.SetInt32(5203, FILTER_PNG);
  rd.SetFilename(5206, Filename(String((dir / "mp" / "pass").string())));
  rd.SetBool(5210, true);
  Server().SaveReceivedImages(videoPost);
  EXPECT_TRUE(fs::exists(dir / "out" / "shot.png"));
  EXPECT_TRUE(fs::exists(dir / "out" / "A_shot.png"));
  EXPECT_TRUE(fs::exists(dir / "mp" / "pass_alpha_1.png"));
  // The number at the end follows the layer's user id: 2000 gives 1, 2003 gives 4 and 2004 gives
  // 5.
  EXPECT_TRUE(fs::exists(dir / "mp" / "pass_diffuse_4.png"));
  EXPECT_TRUE(fs::exists(dir / "mp" / "pass___up_5.png"));  // stays in its folder
  // Saving without trouble records no state on the job; a failed save would add 1007.
  EXPECT_TRUE(hosttest::GetNetRenderJobRecord(job).states.empty());
  EXPECT_EQ(frame->GetData(BASEBITMAP_DATA_STATE, GeData()).GetInt32(), 2);
}

// The regular image's bit depth is the render settings' parameter as the user set it in the
// attribute manager: 16 bits give a 16-bit file, no value an 8-bit one.
TEST_F(TeamRenderServer, TheImageTakesTheBitDepthOfTheRenderSettings) {
  struct Case {
    const char* name;
    Int32 depth;  // -1: not set
    OIIO::TypeDesc expected;
  };
  // The unset case has to run first: the render settings persist from one round to the next, and a
  // depth set once would stay.
  for (const Case& c : {Case{"unset", -1, OIIO::TypeDesc::UINT8}, Case{"sixteen", 1, OIIO::TypeDesc::UINT16}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Init());
    RenderData* renderData = doc->GetActiveRenderData();
    BaseContainer& rd = RenderSettings();
    rd.SetInt32(5016, 1);
    rd.SetBool(5076, true);
    rd.SetInt32(5033, FILTER_PNG);
    rd.SetFilename(5041, Filename(String((dir / c.name).string())));
    if (c.depth >= 0) {
      // Goes through SetParameter() with the user interaction flag, so the value takes the route
      // of a user's edit and not that of a direct container write.
      ASSERT_TRUE(renderData->SetParameter(DescID(5077), GeData(c.depth), DESCFLAGS_SET_USERINTERACTION));
    }
    Server().SaveReceivedImages(videoPost);
    // The format is read from the written file itself. open() gives null if the file is missing,
    // hence the check before it is used.
    auto in = OIIO::ImageInput::open((dir / (std::string(c.name) + ".png")).string());
    ASSERT_TRUE(in);
    EXPECT_EQ(in->spec().format, c.expected);
  }
}

TEST_F(TeamRenderServer, AFrameWhoseFilesWereNotWrittenFailsTheJob) {
  ASSERT_TRUE(Init());
  fs::create_directories(dir / "blocked");
  // A regular file stands where the target path needs a folder, so neither the folder nor the
  // image can be created.
  std::ofstream(dir / "blocked" / "file") << "";
  BaseContainer& rd = RenderSettings();
  rd.SetBool(5076, true);
  rd.SetInt32(5033, FILTER_PNG);
  rd.SetFilename(5041, Filename(String((dir / "blocked" / "file" / "shot").string())));  // below a file
  hosttest::ClearConsole();
  Server().SaveReceivedImages(videoPost);
  const auto lines = hosttest::ConsoleLines();
  ASSERT_FALSE(lines.empty());
  // rfind() with position 0 tests for a prefix; the rest of the line is left open.
  EXPECT_EQ(lines.back().rfind("[tamrik] ERROR | Failed to save image: ", 0), 0u) << lines.back();
  EXPECT_EQ(hosttest::GetNetRenderJobRecord(job).states, (std::vector<std::pair<Int32, bool>>{{1007, true}}));
}

// With OCIO colour management an 8-bit image goes through the view transform only when the
// output profile is sRGB; a linear output profile keeps the rendering values. The clients'
// buffers are linear: the host's colour manager leaves the view to the host.
TEST_F(TeamRenderServer, TheOutputProfileDecidesOnTheViewTransformOfEightBitImages) {
  videoPost->GetDataInstance()->SetInt32(kColorManagerKindId, EntryIds::kColorManagerC4d);
  BaseContainer& colour = DocumentColorSettings();
  colour.SetInt32(DOCUMENT_COLOR_MANAGEMENT, 1);
  colour.SetFilename(DOCUMENT_OCIO_CONFIG, Filename((kSupportConfigs + "families.ocio").c_str()));
  colour.SetString(DOCUMENT_OCIO_RENDER_COLORSPACE, String("ACEScg"));
  colour.SetString(DOCUMENT_OCIO_DISPLAY_COLORSPACE, String("sRGB"));
  colour.SetString(DOCUMENT_OCIO_VIEW_TRANSFORM, String("ACES 1.0 SDR-video"));
  const OcioConverter* converter = GetDocumentOcioConverter(doc);
  ASSERT_NE(converter, nullptr);
  const Vector32 rendered(0.2f, 0.5f, 0.1f);
  Vector32 viewed = rendered;
  // The expected colour comes from the host's own converter, so the test holds no numbers that
  // depend on the configuration.
  converter->TransformColors(&viewed, 1, COLORSPACETRANSFORMATION_OCIO_RENDERING_TO_VIEW);
  for (int c = 0; c < 3; ++c) viewed[c] = std::clamp(viewed[c], 0.0f, 1.0f);  // as an 8-bit file holds it
  // The sRGB transfer curve: a linear 0.5 becomes about 0.735. It gives the linear case its
  // expected values, as the colours read back from that file are encoded without the view
  // transform.
  const auto encoded = [](float v) { return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f; };

  struct Case {
    const char* name;
    const ColorProfile* profile;
    Vector32 expected;
  };
  const Case cases[] = {
      {"srgb", ColorProfile::GetDefaultSRGB(), viewed},
      {"linear", ColorProfile::GetDefaultLinearRGB(), Vector32(encoded(0.2f), encoded(0.5f), encoded(0.1f))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Init());
    const std::vector<float> row(40 * 4, 0.0f);
    for (Int32 y = 0; y < 20; ++y) {
      std::vector<float> pixels = row;
      for (Int32 x = 0; x < 40; ++x) {
        pixels[x * 4] = rendered.x;
        pixels[x * 4 + 1] = rendered.y;
        pixels[x * 4 + 2] = rendered.z;
        pixels[x * 4 + 3] = 1.0f;
      }
      // Fills the frame directly instead of through bucket messages. Every pixel has the same
      // colour, so any position will do for the read-back.
      frame->SetPixelCnt(0, y, 40, pixels.data(), COLORMODE_ARGBf);
    }
    BaseContainer& rd = RenderSettings();
    rd.SetInt32(5016, 1);
    rd.SetBool(5076, true);
    rd.SetInt32(5033, FILTER_PNG);
    rd.SetInt32(5077, 0);
    rd.SetFilename(5041, Filename(String((dir / c.name).string())));
    ColorProfileData output;
    output.SetProfile(c.profile);
    // This profile is the one setting that differs between the two cases, apart from the file
    // name.
    rd.SetData(28507, GeData(CUSTOMDATATYPE_COLORPROFILE, output));
    Server().SaveReceivedImages(videoPost);

    BaseBitmap* saved = BaseBitmap::Alloc();
    ASSERT_EQ(saved->InitFromFile(Filename(String((dir / (std::string(c.name) + ".png")).string()))), IMAGERESULT_OK);
    Float32 r = 0, g = 0, b = 0;
    saved->GetPixelFloat(20, 10, &r, &g, &b);
    BaseBitmap::Free(saved);
    // One step of an 8-bit channel is allowed for rounding.
    EXPECT_NEAR(r, c.expected.x, 1.0 / 255);
    EXPECT_NEAR(g, c.expected.y, 1.0 / 255);
    EXPECT_NEAR(b, c.expected.z, 1.0 / 255);
  }
  // The two really differ: the check above can tell them apart.
  EXPECT_GT(std::abs(viewed.x - encoded(0.2f)) + std::abs(viewed.z - encoded(0.1f)), 4.0f / 255);
}

// A document whose OCIO configuration cannot be used: the frame goes on without a converter,
// and the log says why.
TEST_F(TeamRenderServer, AnUnusableOcioConfigurationIsLoggedWithTheHostsReason) {
  BaseContainer& colour = DocumentColorSettings();
  colour.SetInt32(DOCUMENT_COLOR_MANAGEMENT, 1);
  // The file is never created in the test's folder, so loading the configuration must fail.
  colour.SetFilename(DOCUMENT_OCIO_CONFIG, Filename((dir / "missing.ocio").string().c_str()));
  hosttest::ClearConsole();
  ASSERT_TRUE(Init());
  EXPECT_EQ(Server().GetTeamRenderState().ocioConverter, nullptr);
  const std::string prefix = "[tamrik] ERROR | Failed to initialize OCIO converter: ";
  const auto lines = hosttest::ConsoleLines();
  // Other lines may be logged during set-up, so the message is searched for by its prefix and not
  // expected at a fixed place.
  const auto logged = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  ASSERT_NE(logged, lines.end());
  EXPECT_NE(logged->find("missing.ocio"), std::string::npos) << *logged;
}

TEST(TeamRenderUnpremultiply, StraightAlphaDividesByAlphaExceptWhereItIsZeroOrOne) {
  MultipassBitmap* bitmap = MultipassBitmap::Alloc(3, 1, COLORMODE_RGBf);
  bitmap->AddChannel(true, false);
  // Three pixels with alpha 0.5, 0 and 1. The first is divided, 0.2 / 0.5 = 0.4; the others must
  // stay as they are, since dividing by 0 has no usable result and dividing by 1 changes nothing.
  const float row[12] = {0.2f, 0.4f, 0.1f, 0.5f, 0.3f, 0.3f, 0.3f, 0.0f, 0.6f, 0.6f, 0.6f, 1.0f};
  bitmap->SetPixelCnt(0, 0, 3, row, COLORMODE_ARGBf);
  OstrelRenderer::UnpremultiplyFrameBitmap(bitmap, true, false);
  float out[12];
  bitmap->GetPixelCnt(0, 0, 3, out, COLORMODE_ARGBf);
  EXPECT_NEAR(out[0], 0.4f, 1e-6);
  EXPECT_NEAR(out[1], 0.8f, 1e-6);
  EXPECT_NEAR(out[2], 0.2f, 1e-6);
  // Compared exactly, unlike the divided pixel above, because an untouched value has no rounding
  // error.
  EXPECT_EQ(out[4], 0.3f);
  EXPECT_EQ(out[8], 0.6f);
  MultipassBitmap::Free(bitmap);
}

}  // namespace

namespace {

TEST_F(TeamRenderServer, DenoisingImagersNeedTheWholeFrame) {
  // The imager types must be registered before the default denoiser can be created.
  renderer_elements::RegisterRendererElements();
  ASSERT_TRUE(OstrelRenderer::ApplyDefaultDenoiser(doc->GetActiveRenderData()));
  const std::vector<BaseList2D*> imagers = OstrelRenderer::CollectFullFrameImagers(doc);
  ASSERT_EQ(imagers.size(), 1u);
  // A client of a split frame renders without it.
  VideoPostStruct call;
  call.doc = doc;
  // SetUp() marks this data as a single split frame; that is how the client learns that it renders
  // just a part.
  call.netData = &data;
  RenderContext context;
  context.SetDocument(doc);
  Server().PrepareTeamRenderClient(&context, &call);
  EXPECT_TRUE(imagers[0]->GetBit(BIT_VPDISABLED));
}

// A whole-frame imager bound to file drivers only leaves the split frame alone: those drivers are
// switched off there, and only what reaches the display is warned about and disabled.
TEST_F(TeamRenderServer, OnlyWholeFrameImagersThatReachTheDisplayAreLeftOut) {
  renderer_elements::RegisterRendererElements();
  BaseObject* display = renderer_elements::AllocDriver("display", "driver_c4d_display");
  BaseObject* exr = renderer_elements::AllocDriver("exr", "driver_exr");
  doc->InsertObject(display, nullptr, nullptr);
  doc->InsertObject(exr, nullptr, nullptr);
  struct Row {
    const char* name;
    std::vector<BaseObject*> drivers;  // empty: every driver
    bool leftOut;
  };
  // The mixed row shows that one display driver in the list is enough for the imager to be left
  // out.
  const std::vector<Row> rows = {{"every", {}, true}, {"exr only", {exr}, false}, {"exr and display", {exr, display}, true}};
  std::vector<BaseVideoPost*> imagers;
  for (const Row& row : rows) {
    // Hides the fixture's member of the same name; AllocImager() points it at the new imager's own
    // container.
    BaseContainer* settings = nullptr;
    imagers.push_back(renderer_elements::AllocImager(row.name, "imager_denoiser_oidn", &settings));
    if (!row.drivers.empty()) {
      InExcludeData list;
      for (BaseObject* driver : row.drivers) list.InsertObject(driver, 0);
      // Mode 1 goes with the list of drivers set below. The row without drivers keeps the default
      // and so applies to every driver.
      settings->SetInt32(IMAGER_DRIVER_MODE, 1);
      settings->SetData(IMAGER_DRIVERS, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));
    }
    doc->GetActiveRenderData()->InsertVideoPostLast(imagers.back());
  }
  VideoPostStruct call;
  call.doc = doc;
  call.netData = &data;
  RenderContext context;
  context.SetDocument(doc);
  // A single call judges all three imagers, so their results must not influence one another.
  Server().PrepareTeamRenderClient(&context, &call);
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(imagers[i]->GetBit(BIT_VPDISABLED), rows[i].leftOut) << rows[i].name;
}

}  // namespace

}  // namespace ostrel_renderer_team_render_test
