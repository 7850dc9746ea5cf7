// In a program of its own: the renderer and imager video posts here are test recorders.
// Core messages handled on the main thread: every payload freed, the operator link, the
// latest-release forward, light-group changes reaching the imagers, and the scene-hook
// tracking bracket.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "c4d.h"
#include "host_testing.h"
#include "ox/ox.h"
#include "ox_testing.h"
#include "plugin/entry/OstrelMessage.h"
#include "plugin/render/SceneHookMessages.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/ids/PluginIds.h"

namespace hostapp {
// Post queues one event, calls this and expects 1 back, so the handler has already run by the time
// the next line of a test looks at its effects.
Int32 DeliverSpecialEvents();
}

namespace {

// Every request an element of these test types receives: (element type, request code).
std::vector<std::pair<Int32, Int32>>& Requests() {
  // Built on first use and shared by all tests in the program, so SetUp has to clear it or one
  // test would see the requests of another.
  static std::vector<std::pair<Int32, Int32>> requests;
  return requests;
}
std::vector<std::string>& LightGroupNames() {
  static std::vector<std::string> names;
  return names;
}

// Registered under both the renderer and the imager id. The node's type stored with each request
// is therefore what tells which of the two was reached.
struct RecordingVideoPost : VideoPostData {
  static NodeData* Alloc() { return NewObjClear<RecordingVideoPost>(); }
  Bool Message(GeListNode* node, Int32 type, void* data) override {
    // Other messages, and requests without data, are answered but not recorded, so the lists hold
    // nothing but requests.
    if (type != MSG_OSTREL_REQUEST || !data) return true;
    const auto* request = static_cast<BaseContainer*>(data);
    const Int32 code = request->GetInt32(OSTREL_REQUEST_CODE);
    Requests().emplace_back(static_cast<BaseList2D*>(node)->GetType(), code);
    void* payload = request->GetVoid(OSTREL_REQUEST_ARG1);
    // The code decides how the untyped payload is read: a rename carries a LightGroupRename, and
    // any other non-null payload is taken for a String. A request with a different payload type
    // needs its own branch here. A null payload leaves its request on record but adds no name.
    if (code == kLightGroupRenamedCode && payload) {
      const auto* rename = static_cast<LightGroupRename*>(payload);
      // The text is copied out at once, because the payload belongs to the sender and is gone
      // after the delivery. Renaming "key" to "rim" is stored as "key>rim".
      LightGroupNames().push_back(rename->oldName + ">" + rename->newName);
    } else if (payload) {
      LightGroupNames().push_back(static_cast<String*>(payload)->GetUtf8());
    }
    return true;
  }
};

struct PlainObject : ObjectData {
  static NodeData* Alloc() { return NewObjClear<PlainObject>(); }
};

// Answers the tracking messages and counts them.
struct TrackingHook : SceneHookData {
  static NodeData* Alloc() { return NewObjClear<TrackingHook>(); }
  Bool Message(GeListNode*, Int32 type, void*) override {
    if (type == kSceneHookTrackingOff) ++offs;
    if (type == kSceneHookTrackingOn) ++ons;
    // The off message is answered with true and the on message with false, although both are
    // counted.
    return type == kSceneHookTrackingOff;
  }
  // Static because the host creates the hook itself; the test reads the counts without needing the
  // instance.
  static inline int offs = 0;
  static inline int ons = 0;
};

// A worker that counts its ends and destructions.
struct CountingThread : C4DThread {
  // Main runs on this object, so the thread must have stopped before any part of it is destroyed.
  // End(true) asks it to stop and waits; the count goes up after that.
  ~CountingThread() override {
    End(true);
    ++destroyed;
  }
  // Does not return until it is told to end, so the worker is still running when the message with
  // its address arrives.
  void Main() override {
    while (!TestBreak()) GeSleep(1);
  }
  // Static so that it can be read after the thread object has been deleted.
  static inline int destroyed = 0;
};

class CoreMessages : public ::testing::Test {
protected:
  // Leftovers of earlier tests go first: plug-ins, documents, queued events, then the recorded
  // lists. The element types must be registered before a test allocates one by its id.
  void SetUp() override {
    HostTestResetRegistry();
    HostTestResetDocuments();
    hosttest::ResetEvents();
    Requests().clear();
    LightGroupNames().clear();
    ASSERT_TRUE(RegisterVideoPostPlugin(kRendererVideoPostId, String("Renderer"), 0, &RecordingVideoPost::Alloc,
                                        String(), 0, 0));
    ASSERT_TRUE(RegisterVideoPostPlugin(kOstrelImagerVideoPostId, String("Imager"), 0, &RecordingVideoPost::Alloc,
                                        String(), 0, 0));
    ASSERT_TRUE(RegisterObjectPlugin(kOstrelOperatorObjectId, String("Operator"), 0, &PlainObject::Alloc, String(),
                                     nullptr, 0));
    ASSERT_TRUE(RegisterOstrelMessage());
  }
  void TearDown() override {
    HostTestResetDocuments();
    HostTestResetRegistry();
  }

  // The payload's address travels as the event's second number. Exactly one delivery is expected,
  // so an event left in the queue from before would also fail here. Payloads that the handler
  // frees must come from the matching allocator: OxMalloc, new or BaseLink::Alloc.
  static void Post(Int32 id, UInt64 code, const void* payload) {
    ASSERT_TRUE(SpecialEventAdd(id, code, reinterpret_cast<UInt64>(payload)));
    ASSERT_EQ(hostapp::DeliverSpecialEvents(), 1);
  }

  // The render data owns the video post once it is inserted, so callers use the returned pointer
  // but do not free it.
  static BaseVideoPost* AddVideoPost(RenderData* rd, Int32 type) {
    BaseVideoPost* vp = BaseVideoPost::Alloc(type);
    rd->InsertVideoPostLast(vp);
    return vp;
  }
};

TEST_F(CoreMessages, IsTheRegisteredMessagePlugin) {
  const BasePlugin* plugin = FindPlugin(kOstrelMessageId, PLUGINTYPE_COREMESSAGE);
  ASSERT_NE(plugin, nullptr);
  auto* handler = static_cast<MessageData*>(plugin->GetPluginStructure());
  EXPECT_EQ(handler->GetTimer(), 120000);
  // An id that no test here posts, with an empty container, must still be answered with true.
  EXPECT_TRUE(handler->CoreMessage(4711, BaseContainer()));
}

TEST_F(CoreMessages, SceneExportTextsAreFreedWhateverTheirCode) {
  // Taken before the first allocation. Checking against it inside the loop ties a leaked text to
  // the code that left it behind.
  const long live = OxTestingLiveAllocationCount();
  for (UInt64 code : {UInt64(1001), UInt64(1002), UInt64(0)}) {
    // Allocated with OxMalloc so that the text shows up in the live allocation count.
    char* text = static_cast<char*>(OxMalloc(256));
    std::strcpy(text, "Exporting 3 of 7");
    Post(kSceneExportDialogId, code, text);
    EXPECT_EQ(OxTestingLiveAllocationCount(), live) << code;
  }
  Post(kSceneExportDialogId, 1001, nullptr);  // an empty text
  EXPECT_EQ(OxTestingLiveAllocationCount(), live);
}

TEST_F(CoreMessages, ThreadsAreEndedAndDeleted) {
  CountingThread::destroyed = 0;
  // Not deleted here: the pointer passes to the handler with the post. Its destructor ends the
  // loop in Main and raises the count from 0 to 1; the null post afterwards must leave it at 1.
  auto* thread = new CountingThread();
  ASSERT_TRUE(thread->Start());
  Post(kOstrelMessageId, kEndThreadCode, thread);
  EXPECT_EQ(CountingThread::destroyed, 1);
  Post(kOstrelMessageId, kEndThreadCode, nullptr);
  EXPECT_EQ(CountingThread::destroyed, 1);
}

TEST_F(CoreMessages, LatestReleaseReachesTheActiveRenderer) {
  BaseDocument* doc = GetActiveDocument();
  Post(kOstrelMessageId, kLatestReleaseCode, nullptr);  // no renderer: nothing
  EXPECT_TRUE(Requests().empty());
  AddVideoPost(doc->GetActiveRenderData(), kRendererVideoPostId);
  Post(kOstrelMessageId, kLatestReleaseCode, nullptr);
  EXPECT_EQ(Requests(), (std::vector<std::pair<Int32, Int32>>{{kRendererVideoPostId, 1073}}));
}

TEST_F(CoreMessages, OperatorLinkNamesTheFirstRenderableOperator) {
  BaseDocument* doc = GetActiveDocument();
  BaseVideoPost* renderer = AddVideoPost(doc->GetActiveRenderData(), kRendererVideoPostId);
  // Appends as the last child by naming the parent's current last child as predecessor. That keeps
  // siblings in the order of the calls, which the search order checked below depends on.
  auto add = [doc](Int32 type, BaseObject* parent) {
    BaseObject* op = BaseObject::Alloc(type);
    doc->InsertObject(op, parent, parent ? parent->GetDownLast() : nullptr);
    return op;
  };
  // A stale link from before is cleared when the document has no operator.
  renderer->GetDataInstance()->SetLink(kOperatorLinkId, renderer);
  Post(kOstrelMessageId, kOperatorLinkCode, nullptr);
  EXPECT_EQ(renderer->GetDataInstance()->GetLink(kOperatorLinkId, doc), nullptr);

  // Top-level objects in order, each with its children depth first; ones that do not render
  // are skipped.
  BaseObject* group = add(Onull, nullptr);
  // The tree becomes group with the children disabled and nested, and deep below nested. The
  // search meets disabled first, passes over it because its render mode is off, goes down into
  // nested and stops at deep.
  BaseObject* disabled = add(kOstrelOperatorObjectId, group);
  disabled->SetRenderMode(MODE_OFF);
  BaseObject* nested = add(Onull, group);
  BaseObject* deep = add(kOstrelOperatorObjectId, nested);
  // The search is tried directly on the branch first, then through the message, so a failure shows
  // whether the search or the linking went wrong.
  EXPECT_EQ(FindRenderableOperatorObject(group), deep);
  Post(kOstrelMessageId, kOperatorLinkCode, nullptr);
  EXPECT_EQ(renderer->GetDataInstance()->GetLink(kOperatorLinkId, doc), deep);
}

TEST_F(CoreMessages, LightGroupChangesReachEveryImagerAndAreFreed) {
  BaseDocument* doc = GetActiveDocument();
  RenderData* first = doc->GetActiveRenderData();
  AddVideoPost(first, kOstrelImagerVideoPostId);
  AddVideoPost(first, kRendererVideoPostId);
  // Placed below the first render data, so its imager is reached just when the handler also walks
  // down into children.
  RenderData* child = RenderData::Alloc();
  doc->InsertRenderData(child, first);
  AddVideoPost(child, kOstrelImagerVideoPostId);

  // The handler takes over these new objects. Both imagers read the same payload, so it can be
  // freed only after the last of them has been told.
  Post(kLightManagerId, kLightGroupRenamedCode, new LightGroupRename{"key", "rim"});
  Post(kLightManagerId, kLightGroupAddedCode, new String("fill"));
  Post(kLightManagerId, kLightGroupRemovedCode, new String("back"));
  Post(kLightManagerId, kLightGroupAddedCode, nullptr);
  // Four posts to two imagers make eight requests, with the renderer's video post left out. Rename
  // arrives as 1087, added as 1088 and removed as 1089. The last pair comes from the null payload,
  // which is still forwarded but gives no name, hence six names below.
  const std::vector<std::pair<Int32, Int32>> imagers = {
      {kOstrelImagerVideoPostId, 1087}, {kOstrelImagerVideoPostId, 1087}, {kOstrelImagerVideoPostId, 1088},
      {kOstrelImagerVideoPostId, 1088}, {kOstrelImagerVideoPostId, 1089}, {kOstrelImagerVideoPostId, 1089},
      {kOstrelImagerVideoPostId, 1088}, {kOstrelImagerVideoPostId, 1088}};
  EXPECT_EQ(Requests(), imagers);
  EXPECT_EQ(LightGroupNames(), (std::vector<std::string>{"key>rim", "key>rim", "fill", "fill", "back", "back"}));

  // The light manager's own refresh messages are not for the imagers; their payload is not ours.
  Requests().clear();
  // A variable on the stack: a handler that tried to free this payload would be releasing memory
  // that was never allocated.
  int untouched = 5;
  Post(kLightManagerId, 1067, &untouched);
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(untouched, 5);
}

TEST_F(CoreMessages, NodeMaterialPreviewLinksAreFreed) {
  const Int32 live = hosttest::LiveAllocatedLinks();
  BaseLink* link = BaseLink::Alloc();
  ASSERT_EQ(hosttest::LiveAllocatedLinks(), live + 1);
  Post(kOstrelMessageId, kNodeMaterialPreviewCode, link);
  EXPECT_EQ(hosttest::LiveAllocatedLinks(), live);
  Post(kOstrelMessageId, kNodeMaterialPreviewCode, nullptr);
  EXPECT_EQ(hosttest::LiveAllocatedLinks(), live);
}

TEST_F(CoreMessages, SceneHookBracketStopsAndRestartsTracking) {
  BaseSceneHook* hook = nullptr;
  // No scene hook in the document: false, the out parameter untouched.
  EXPECT_FALSE(SendSceneHookMessage(hook));
  EXPECT_EQ(hook, nullptr);
  // With no hook found the pointer is still null, and ending the bracket with it must do nothing.
  EndSceneHookMessage(nullptr);

  ASSERT_TRUE(RegisterSceneHookPlugin(kOstrelSceneHookId, String("Hook"), 0, &TrackingHook::Alloc, 3000, 0));
  // The current document was made before the hook was registered and has none. A fresh one is
  // needed for the hook to be found, and the counters are zeroed after it exists.
  HostTestResetDocuments();
  TrackingHook::offs = TrackingHook::ons = 0;
  EXPECT_TRUE(SendSceneHookMessage(hook));
  ASSERT_NE(hook, nullptr);
  EXPECT_EQ(hook, GetActiveDocument()->FindSceneHook(kOstrelSceneHookId));
  EXPECT_EQ(TrackingHook::offs, 1);
  EndSceneHookMessage(hook);
  EXPECT_EQ(TrackingHook::ons, 1);
}

}  // namespace
