/*
 * Runs the document services on a small scene and checks their results, including those for null
 * arguments and absent data. Most tests build objects and settings on the `doc` of DocTest, then
 * query a service, often comparing pointers because the returned containers are live and written
 * through. The last two groups use state that lives outside a document, the world preferences and
 * the simulated net render service, so they clear or reset it around their checks.
 */
#include <gtest/gtest.h>

#include "support/DocFixture.h"
#include "c4d_basedraw.h"
#include "c4d_general.h"
#include "c4d_netrender.h"
#include "c4d_renderdata.h"
#include "c4d_takes.h"
#include "c4d_videopost.h"
#include "host_testing.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/documents/RenderSettingsQueries.h"

namespace document_services_test {  // this file's helpers and tests, apart from its neighbours'

using namespace doc_fixture;

class DocumentServicesTest : public DocTest {
protected:
  // Hands out the live container by reference, so a value set here is seen by the next
  // GetRenderFrameRange call. The document must have active render data, since both pointers are
  // dereferenced.
  BaseContainer& Settings() { return *doc->GetActiveRenderData()->GetDataInstance(); }
};

TEST_F(DocumentServicesTest, VideoPostContainerIsMadeOnce) {
  // The render data may already hold other video posts, so the test compares the count before and
  // after instead of expecting a fixed number.
  const Int32 count = [&] {
    Int32 n = 0;
    for (BaseVideoPost* vp = doc->GetActiveRenderData()->GetFirstVideoPost(); vp; vp = vp->GetNext()) ++n;
    return n;
  }();
  // With false as the last argument nothing may be created, which the lookup on the next line
  // confirms.
  EXPECT_EQ(GetVideoPostContainer(kRendererVideoPostId, doc, false), nullptr);
  EXPECT_EQ(FindVideoPost(kRendererVideoPostId, doc), nullptr);
  BaseContainer* created = GetVideoPostContainer(kRendererVideoPostId, doc, true);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(GetVideoPostContainer(kRendererVideoPostId, doc, true), created);
  BaseVideoPost* vp = FindVideoPost(kRendererVideoPostId, doc);
  ASSERT_NE(vp, nullptr);
  EXPECT_EQ(vp->GetDataInstance(), created);
  Int32 after = 0;
  for (BaseVideoPost* v = doc->GetActiveRenderData()->GetFirstVideoPost(); v; v = v->GetNext()) ++after;
  EXPECT_EQ(after, count + 1);
  EXPECT_EQ(FindVideoPostInRenderData(kRendererVideoPostId, nullptr), nullptr);

  // The pointer leads to the video post's own data, so setting the device here is enough for both
  // document queries to report GPU rendering.
  created->SetInt32(kRenderDeviceId, 1);
  EXPECT_TRUE(IsGpuRenderDeviceOfDocument(doc));
  EXPECT_TRUE(UsesGpuRenderingOfDocument(doc));
}

TEST_F(DocumentServicesTest, FrameRanges) {
  doc->SetFps(25);
  Int32 first, last, step, mode;
  Settings().SetInt32(RDATA_FRAMESEQUENCE, 0);
  Settings().SetTime(RDATA_FRAMEFROM, BaseTime(0.0));
  Settings().SetTime(RDATA_FRAMETO, BaseTime(2.0));
  Settings().SetInt32(RDATA_FRAMESTEP, 3);
  // Times become frames through the document rate: 2.0 s at 25 fps gives 50.
  GetRenderFrameRange(doc, first, last, step, mode);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 50);
  EXPECT_EQ(step, 3);
  EXPECT_EQ(mode, 0);

  // This time is 49.999 / 25 s, or 49.999 frames at 25 fps. The expected 49 shows that the
  // fraction is cut off, not rounded up to 50.
  Settings().SetTime(RDATA_FRAMETO, BaseTime(49.999, 25.0));
  GetRenderFrameRange(doc, first, last, step, mode);
  EXPECT_EQ(last, 49);

  // Mode 1 uses the current time for both ends, 1.0 s * 25 = 25, and reports step 1 although the
  // settings still hold 3.
  Settings().SetInt32(RDATA_FRAMESEQUENCE, 1);
  doc->SetTime(BaseTime(1.0));
  GetRenderFrameRange(doc, first, last, step, mode);
  EXPECT_EQ(first, 25);
  EXPECT_EQ(last, 25);
  EXPECT_EQ(step, 1);

  // Mode 2 uses the document's time limits, 0.4 s * 25 = 10 and 4.0 s * 25 = 100, and takes the
  // step from the settings again.
  Settings().SetInt32(RDATA_FRAMESEQUENCE, 2);
  doc->SetMinTime(BaseTime(0.4));
  doc->SetMaxTime(BaseTime(4.0));
  GetRenderFrameRange(doc, first, last, step, mode);
  EXPECT_EQ(first, 10);
  EXPECT_EQ(last, 100);
  EXPECT_EQ(step, 3);

  // An unhandled mode sets both ends and the step to -1 but still passes the raw mode back.
  Settings().SetInt32(RDATA_FRAMESEQUENCE, 7);
  GetRenderFrameRange(doc, first, last, step, mode);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(last, -1);
  EXPECT_EQ(step, -1);
  EXPECT_EQ(mode, 7);

  // The mode was 7 after the previous call, so reading 0 proves that the outputs are written for a
  // null document too.
  GetRenderFrameRange(nullptr, first, last, step, mode);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(mode, 0);
}

TEST_F(DocumentServicesTest, SelectionAndNames) {
  BaseObject* a = Add(Onull, "A");
  BaseObject* b = Add(Onull, "B");
  doc->SetActiveObject(a);
  EXPECT_TRUE(IsObjectSelected(doc, a));
  EXPECT_FALSE(IsObjectSelected(doc, b));
  EXPECT_FALSE(IsObjectSelected(nullptr, a));

  // The accepted form is "c4d@", eight digits, an underscore and six digits. The next four names
  // each break one part of it: the separator, a digit, the length of the tail, the case of the
  // prefix.
  const std::pair<const char*, bool> names[] = {{"c4d@12345678_123456", true},  {"c4d@12345678-123456", false},
                                                {"c4d@1234567x_123456", false}, {"c4d@12345678_1234567", false},
                                                {"C4D@12345678_123456", false}, {"scene.c4d", false}};
  for (const auto& [name, generated] : names) {
    doc->SetDocumentName(Filename(name));
    EXPECT_EQ(IsGeneratedDocumentName(doc), generated) << name;
  }
  EXPECT_FALSE(IsGeneratedDocumentName(nullptr));
}

TEST_F(DocumentServicesTest, DocumentPluginSettingsAndLights) {
  EXPECT_EQ(GetDocumentPluginSettings(doc, false), nullptr);
  BaseContainer* settings = GetDocumentPluginSettings(doc, true);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->GetCount(), 0);
  EXPECT_EQ(GetDocumentPluginSettings(doc, true), settings);
  EXPECT_EQ(GetDocumentPluginSettings(nullptr, true), nullptr);

  BaseObject* group = Add(Onull, "Group");
  BaseObject* inner = Add(Onull, "Inner", group);
  // The light sits below Group, Inner and Level3, so a search of the top levels alone would miss
  // it.
  BaseObject* deepLight = Add(Olight, "Deep", Add(Onull, "Level3", inner));
  BaseObject* meshLight = Add(Opolygon, "MeshLight");
  Add(Ocamera, "Cam");
  // The polygon object counts as a light because of this tag, so the tag must exist before the
  // lights are collected.
  ASSERT_NE(meshLight->MakeTag(kMeshLightTagId), nullptr);
  std::vector<BaseObject*> lights;
  CollectLightObjects(doc, lights);
  // Comparing whole vectors also fixes the order, here that of the object tree, and shows that the
  // camera is left out.
  EXPECT_EQ(lights, (std::vector<BaseObject*>{deepLight, meshLight}));
  EXPECT_FALSE(IsLightObject(nullptr));
}

TEST_F(DocumentServicesTest, ViewCameras) {
  BaseDraw* view = doc->GetRenderBaseDraw();
  ASSERT_NE(view, nullptr);
  // Without a scene camera the view looks through its own camera.
  BaseObject* editor = GetRenderViewCamera(doc);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor, view->GetEditorCamera());

  BaseObject* camera = Add(Ocamera, "Cam");
  view->SetSceneCamera(camera);
  EXPECT_EQ(GetRenderViewCamera(doc), camera);
  EXPECT_EQ(GetActiveViewCamera(doc), camera);

  // A rig: a generator whose cache holds the camera two levels deep.
  BaseObject* rig = Add(kPlainGenerator, "Rig");
  BaseObject* cacheTop = Free(Onull, "Top");
  BaseObject* inner = Free(Onull, "Inner", cacheTop);
  BaseObject* rigCamera = Free(Ocamera, "RigCam", inner);
  rig->SetCache(cacheTop);
  // The scene camera is now the generator, which is no camera itself, so the search has to descend
  // its cache from Top through Inner to RigCam.
  view->SetSceneCamera(rig);
  EXPECT_EQ(GetRenderViewCamera(doc), rigCamera);
  // Detach the camera from the cache before freeing it, so that the tree keeps no link to a dead
  // object. With no camera left in the cache, the rig itself is returned.
  rigCamera->Remove();
  BaseObject::Free(rigCamera);
  EXPECT_EQ(GetRenderViewCamera(doc), rig);
}

TEST_F(DocumentServicesTest, TakesAndFrameRecords) {
  TakeData* takes = doc->GetTakeData();
  BaseTake* close = takes->AddTake(String("Close"));
  BaseTake* wide = takes->AddTake(String("Wide"));
  takes->AddTake(String("Nested"), wide);
  EXPECT_EQ(FindTakeByName(doc, String("Wide")), wide);
  EXPECT_EQ(FindTakeByName(doc, String("Nested")), nullptr);  // only directly below the main take
  EXPECT_EQ(FindTakeByName(doc, String()), nullptr);
  SelectTakeByName(doc, String("Close"));
  EXPECT_EQ(takes->GetCurrentTake(), close);
  // An unknown name leaves the current take as it was instead of going back to the main take.
  SelectTakeByName(doc, String("Missing"));
  EXPECT_EQ(takes->GetCurrentTake(), close);

  doc->SetFps(25);
  doc->SetTime(BaseTime(2.0));
  auto shared = std::make_shared<int>(7);
  RenderFrameInfo info;
  // Frame -1 means the current time, 2.0 s * 25 = 50, while `index` keeps the -1 as passed. The
  // null settings are replaced by the container of the active render data.
  InitRenderFrameInfo(info, doc, nullptr, -1, shared, nullptr, 3);
  EXPECT_EQ(info.frame, 50);
  EXPECT_EQ(info.take, close);
  EXPECT_EQ(info.renderData, doc->GetActiveRenderData());
  EXPECT_EQ(info.settings, doc->GetActiveRenderData()->GetDataInstance());
  EXPECT_EQ(shared.use_count(), 2);
  EXPECT_EQ(info.index, -1);
  EXPECT_EQ(info.value, 3);
  BaseContainer own;
  // Filling the same record again with a null pointer releases its share, so the count drops from
  // 2 to 1. The settings are held by address, so `own` must outlive their use through `info`.
  InitRenderFrameInfo(info, doc, &own, 12, nullptr, nullptr, 0);
  EXPECT_EQ(info.frame, 12);
  EXPECT_EQ(info.settings, &own);
  EXPECT_EQ(shared.use_count(), 1);
}

TEST_F(DocumentServicesTest, SceneChangeMessages) {
  BaseDraw* view = doc->GetActiveBaseDraw();
  view->SetViewOpen(true);
  // While the view is open the changed message does not count, but the recalculated message does.
  EXPECT_FALSE(IsSceneChangeMessage(kDocumentChangedMessage, nullptr, doc));
  EXPECT_TRUE(IsSceneChangeMessage(kDocumentRecalculatedMessage, nullptr, doc));
  // Closing the view makes the changed message count as well.
  view->SetViewOpen(false);
  EXPECT_TRUE(IsSceneChangeMessage(kDocumentChangedMessage, nullptr, doc));
  EXPECT_FALSE(IsSceneChangeMessage(12, nullptr, doc));
  EXPECT_FALSE(IsSceneChangeMessage(kDocumentRecalculatedMessage, nullptr, nullptr));
}

TEST(PluginSettings, StoredOnceInTheWorldPreferences) {
  BaseContainer* world = GetWorldContainerInstance();
  ASSERT_NE(world, nullptr);
  // Earlier code in the process may have filled this entry, so it is removed first. Without the
  // parent container the lookup gives null and does not add one.
  world->RemoveData(30006);
  EXPECT_EQ(GetPluginSettingsContainer(1034460), nullptr);
  world->SetContainer(30006, BaseContainer());
  BaseContainer* settings = GetPluginSettingsContainer(1034460);
  ASSERT_NE(settings, nullptr);
  // The value is written through the returned pointer and read back from the world container
  // below, which proves that the pointer is no detached copy.
  settings->SetInt32(1, 42);
  EXPECT_EQ(GetPluginSettingsContainer(1034460), settings);
  EXPECT_EQ(world->GetContainerInstance(30006)->GetContainer(1034460).GetInt32(1), 42);
}

class NetRenderClients : public testing::Test {
protected:
  // The service and the library switch belong to the simulated host, not to the fixture, so they
  // would otherwise carry over into later tests.
  void TearDown() override { hosttest::ResetNetRender(); }
  static C4DUuid NewId() {
    C4DUuid id;
    id.CreateId();
    return id;
  }
};

TEST_F(NetRenderClients, OnlyEnabledClientsWithBothStateBitsAreListed) {
  constexpr Int32 kOnline = NETRENDER_CLIENTSTATE_ONLINE, kAvailable = NETRENDER_CLIENTSTATE_AVAILABLE;
  const C4DUuid first = NewId(), busy = NewId();
  NetRenderService* service = hosttest::MakeNetRenderService({
      {true, kOnline | kAvailable, first},
      {true, kOnline, NewId()},                                      // not available
      {true, kAvailable, NewId()},                                   // not online
      {false, kOnline | kAvailable, NewId()},                        // switched off
      {true, kOnline | kAvailable | NETRENDER_CLIENTSTATE_BUSY, busy},  // other bits do not matter
      {true, kOnline | kAvailable, C4DUuid()},                      // no identifier
  });
  // The key already present must survive, because the function appends to the list. The client
  // without an identifier is listed too, under the hash of an empty one.
  std::vector<UInt64> keys = {42};
  GetNetRenderClientNames(service, keys);
  EXPECT_EQ(keys, (std::vector<UInt64>{42, first.GetHashCode(), busy.GetHashCode(), C4DUuid().GetHashCode()}));
  // If both hashes were equal, the comparison above could not tell a mixed-up client from the
  // right one.
  EXPECT_NE(first.GetHashCode(), busy.GetHashCode());
}

TEST_F(NetRenderClients, NothingWithoutServiceClientsOrLibrary) {
  std::vector<UInt64> keys;
  GetNetRenderClientNames(nullptr, keys);
  GetNetRenderClientNames(hosttest::MakeNetRenderService({}), keys);
  // This client qualifies, as the final check shows, so the empty result before it is due to the
  // library being unavailable.
  NetRenderService* service = hosttest::MakeNetRenderService({{true, 9, NewId()}});
  hosttest::SetNetRenderLibraryAvailable(false);
  GetNetRenderClientNames(service, keys);
  EXPECT_TRUE(keys.empty());
  hosttest::SetNetRenderLibraryAvailable(true);
  GetNetRenderClientNames(service, keys);
  EXPECT_EQ(keys.size(), 1u);
}

}  // namespace document_services_test
